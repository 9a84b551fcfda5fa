// Uniqued affine expressions
//
// An `AffineExpr` is a pointer-sized handle to an expression over dimensions
// (`d0`, `d1`, ...), symbols (`s0`, ...) and 64-bit constants, combined with
// `+`, `*`, `floordiv`, `ceildiv` and `mod`. Expressions are uniqued in their
// context and built only through the simplifying operators below, so every
// expression is kept in one canonical form and equal forms are the same
// handle:
//
//  * a sum is a left-leaning chain of terms `t1 + t2 + ... + c`: terms with
//    equal bases are merged, zero terms dropped, terms that involve
//    dimensions come before purely symbolic ones (each group in a fixed
//    structural order: dims and symbols by position, then compound terms),
//    and the constant comes last;
//  * a constant factor sits on the right (`d0 * 4`) and is distributed over
//    sums (`(d0 + 1) * 2` is `d0 * 2 + 2`); `x * 1` is `x`, `x * 0` is `0`;
//  * `x - q * (x floordiv q)` is `x mod q`; divisions and remainders by a
//    positive constant split off the terms that the divisor divides, keep
//    the constant of the dividend in [0, divisor) (`(d0 + 5) floordiv 4` is
//    `(d0 + 1) floordiv 4 + 1`), reduce common factors and fold nested
//    ceildivs.
//
// Constant folding never wraps: an operation whose result does not fit in
// 64 bits (or divides by zero) is kept unfolded. Expressions live as long as
// their context.

#ifndef ZOLM_IR_AFFINEEXPR_H
#define ZOLM_IR_AFFINEEXPR_H

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class AffineMap;
class ZolmContext;

namespace detail {
struct AffineExprStorage;
struct AffineBinaryOpExprStorage;
struct AffineDimExprStorage;
struct AffineConstantExprStorage;
} // namespace detail

enum class AffineExprKind {
  Add,
  /// A product; at least one side is a constant in a pure affine expression.
  Mul,
  /// Remainder in [0, rhs) for a positive rhs.
  Mod,
  FloorDiv,
  CeilDiv,
  LAST_AFFINE_BINARY_OP = CeilDiv,
  Constant,
  DimId,
  SymbolId,
};

class AffineExpr {
public:
  using ImplType = detail::AffineExprStorage;

  constexpr AffineExpr() = default;
  /* implicit */ AffineExpr(const ImplType *expr) : expr(const_cast<ImplType *>(expr)) {}

  bool operator==(AffineExpr other) const { return expr == other.expr; }
  bool operator!=(AffineExpr other) const { return expr != other.expr; }
  /// True when this is the constant `value`.
  bool operator==(int64_t value) const;
  bool operator!=(int64_t value) const { return !(*this == value); }
  explicit operator bool() const { return expr != nullptr; }
  bool operator!() const { return expr == nullptr; }

  ZolmContext *getContext() const;
  AffineExprKind getKind() const;

  void print(quarn::raw_ostream &os) const;
  /// Prints to stderr with a newline (debugging).
  void dump() const;

  /// No dimension occurs in the expression.
  bool isSymbolicOrConstant() const;
  /// Multiplications have a constant side and divisions/remainders a
  /// constant divisor throughout.
  bool isPureAffine() const;
  /// A positive (or 0, for the constant 0) number known to divide every
  /// value of the expression.
  int64_t getLargestKnownDivisor() const;
  bool isMultipleOf(int64_t factor) const;
  bool isFunctionOfDim(unsigned position) const;
  bool isFunctionOfSymbol(unsigned position) const;

  /// Visits every sub-expression, operands before the expression itself.
  void walk(quarn::function_ref<void(AffineExpr)> callback) const;

  /// Replaces dimension i by dimReplacements[i] and symbol j by
  /// symReplacements[j] and re-simplifies; positions past the end of a list
  /// stay as they are.
  AffineExpr replaceDimsAndSymbols(quarn::ArrayRef<AffineExpr> dimReplacements,
                                   quarn::ArrayRef<AffineExpr> symReplacements) const;
  AffineExpr replaceDims(quarn::ArrayRef<AffineExpr> dimReplacements) const;
  AffineExpr replaceSymbols(quarn::ArrayRef<AffineExpr> symReplacements) const;
  /// Replaces every occurrence of the sub-expression `expr` by `replacement`.
  AffineExpr replace(AffineExpr expr, AffineExpr replacement) const;
  /// Renumbers dimensions [offset, numDims) to [offset + shift, numDims + shift).
  AffineExpr shiftDims(unsigned numDims, unsigned shift, unsigned offset = 0) const;
  AffineExpr shiftSymbols(unsigned numSymbols, unsigned shift, unsigned offset = 0) const;

  AffineExpr operator+(int64_t value) const;
  AffineExpr operator+(AffineExpr other) const;
  AffineExpr operator-() const;
  AffineExpr operator-(int64_t value) const;
  AffineExpr operator-(AffineExpr other) const;
  AffineExpr operator*(int64_t value) const;
  AffineExpr operator*(AffineExpr other) const;
  AffineExpr floorDiv(int64_t value) const;
  AffineExpr floorDiv(AffineExpr other) const;
  AffineExpr ceilDiv(int64_t value) const;
  AffineExpr ceilDiv(AffineExpr other) const;
  AffineExpr operator%(int64_t value) const;
  AffineExpr operator%(AffineExpr other) const;

  /// The expression with its dimensions replaced by the results of `map`
  /// (the expression applied after the map).
  AffineExpr compose(AffineMap map) const;

  const void *getAsOpaquePointer() const { return expr; }
  static AffineExpr getFromOpaquePointer(const void *pointer) {
    return AffineExpr(static_cast<const ImplType *>(pointer));
  }
  ImplType *getImpl() const { return expr; }

  template <typename H> friend H AbslHashValue(H h, AffineExpr e) {
    return H::combine(std::move(h), e.expr);
  }

protected:
  ImplType *expr = nullptr;
};

/// `lhs op rhs` for the five binary kinds.
class AffineBinaryOpExpr : public AffineExpr {
public:
  using ImplType = detail::AffineBinaryOpExprStorage;
  AffineBinaryOpExpr() = default;
  /* implicit */ AffineBinaryOpExpr(const ImplType *ptr);
  explicit AffineBinaryOpExpr(AffineExpr expr) : AffineExpr(expr) {}
  AffineExpr getLHS() const;
  AffineExpr getRHS() const;
  static bool classof(AffineExpr expr) {
    return expr.getKind() <= AffineExprKind::LAST_AFFINE_BINARY_OP;
  }
};

class AffineDimExpr : public AffineExpr {
public:
  using ImplType = detail::AffineDimExprStorage;
  AffineDimExpr() = default;
  /* implicit */ AffineDimExpr(const ImplType *ptr);
  explicit AffineDimExpr(AffineExpr expr) : AffineExpr(expr) {}
  unsigned getPosition() const;
  static bool classof(AffineExpr expr) { return expr.getKind() == AffineExprKind::DimId; }
};

class AffineSymbolExpr : public AffineExpr {
public:
  using ImplType = detail::AffineDimExprStorage;
  AffineSymbolExpr() = default;
  /* implicit */ AffineSymbolExpr(const ImplType *ptr);
  explicit AffineSymbolExpr(AffineExpr expr) : AffineExpr(expr) {}
  unsigned getPosition() const;
  static bool classof(AffineExpr expr) { return expr.getKind() == AffineExprKind::SymbolId; }
};

class AffineConstantExpr : public AffineExpr {
public:
  using ImplType = detail::AffineConstantExprStorage;
  AffineConstantExpr() = default;
  /* implicit */ AffineConstantExpr(const ImplType *ptr);
  explicit AffineConstantExpr(AffineExpr expr) : AffineExpr(expr) {}
  int64_t getValue() const;
  static bool classof(AffineExpr expr) { return expr.getKind() == AffineExprKind::Constant; }
};

AffineExpr getAffineDimExpr(unsigned position, ZolmContext *context);
AffineExpr getAffineSymbolExpr(unsigned position, ZolmContext *context);
AffineExpr getAffineConstantExpr(int64_t constant, ZolmContext *context);
/// `lhs kind rhs` through the simplifying operator of that kind.
AffineExpr getAffineBinaryOpExpr(AffineExprKind kind, AffineExpr lhs, AffineExpr rhs);

/// d0 .. d(count-1), s0 .. s(count-1), and constants, as lists.
quarn::SmallVector<AffineExpr, 4> getAffineDimExprs(unsigned count, ZolmContext *context);
quarn::SmallVector<AffineExpr, 4> getAffineSymbolExprs(unsigned count, ZolmContext *context);
quarn::SmallVector<AffineExpr, 4> getAffineConstantExprs(quarn::ArrayRef<int64_t> constants,
                                                         ZolmContext *context);

inline AffineExpr operator+(int64_t value, AffineExpr expr) { return expr + value; }
inline AffineExpr operator*(int64_t value, AffineExpr expr) { return expr * value; }
inline AffineExpr operator-(int64_t value, AffineExpr expr) { return -expr + value; }

/// Binds the given handles to d0, d1, ... (or s0, ...) of `context`:
/// `AffineExpr d0, d1; bindDims(ctx, d0, d1);`.
template <typename... Exprs> void bindDims(ZolmContext *context, Exprs &...exprs) {
  unsigned position = 0;
  ((exprs = getAffineDimExpr(position++, context)), ...);
}
template <typename... Exprs> void bindSymbols(ZolmContext *context, Exprs &...exprs) {
  unsigned position = 0;
  ((exprs = getAffineSymbolExpr(position++, context)), ...);
}

/// The simplified form of `expr`, an expression over `numDims` dimensions
/// and `numSymbols` symbols. Since construction keeps every expression
/// canonical, that is `expr` itself; the function exists for callers that
/// simplify explicitly.
AffineExpr simplifyAffineExpr(AffineExpr expr, unsigned numDims, unsigned numSymbols);

/// Writes the linear form of `expr` into `flattened` (appended):
/// one coefficient per dimension, then per symbol, then the constant. Fails
/// (appending nothing) when `expr` is not a linear combination of dimensions
/// and symbols: semi-affine products, and divisions or remainders that do not
/// simplify away.
quarn::LogicalResult getFlattenedAffineExpr(AffineExpr expr, unsigned numDims,
                                            unsigned numSymbols,
                                            quarn::SmallVectorImpl<int64_t> &flattened);
/// The same with local columns: every other term (a division, a
/// semi-affine product, a remainder by a non-constant) becomes a local
/// column whose expression is appended to `localExprs` (remainders by a
/// positive constant `x mod c` are written as `x - c * (x floordiv c)`). The
/// layout is [dims][symbols][locals][constant]. Fails only when a
/// coefficient overflows 64 bits.
quarn::LogicalResult getFlattenedAffineExpr(AffineExpr expr, unsigned numDims,
                                            unsigned numSymbols,
                                            quarn::SmallVectorImpl<int64_t> &flattened,
                                            quarn::SmallVectorImpl<AffineExpr> &localExprs);

/// The inverse of flattening: `flatExprs` holds numDims + numSymbols +
/// localExprs.size() + 1 coefficients.
AffineExpr getAffineExprFromFlatForm(quarn::ArrayRef<int64_t> flatExprs, unsigned numDims,
                                     unsigned numSymbols, quarn::ArrayRef<AffineExpr> localExprs,
                                     ZolmContext *context);
AffineExpr getAffineExprFromFlatForm(quarn::ArrayRef<int64_t> flatExprs, unsigned numDims,
                                     unsigned numSymbols, ZolmContext *context);

inline quarn::raw_ostream &operator<<(quarn::raw_ostream &os, AffineExpr expr) {
  expr.print(os);
  return os;
}

inline quarn::hash_code hash_value(AffineExpr expr) {
  return quarn::hash_value(expr.getAsOpaquePointer());
}

} // namespace zolm

template <> struct std::hash<zolm::AffineExpr> {
  size_t operator()(zolm::AffineExpr expr) const noexcept {
    return std::hash<const void *>()(expr.getAsOpaquePointer());
  }
};

#endif // ZOLM_IR_AFFINEEXPR_H
