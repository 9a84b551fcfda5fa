// Affine expression handles and queries
//
// Storage, leaf builders, structural queries, rewriting and printing. The
// simplifying operators live in AffineSimplify.cpp.


#include "AffineDetail.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/Casting.h"
#include "quarn/raw_ostream.h"

#include <absl/container/flat_hash_map.h>

#include <cassert>
#include <cstdint>
#include <limits>
#include <numeric>

using namespace zolm;
using namespace zolm::detail;
using quarn::ArrayRef;


// Storage


AffineBinaryOpExprStorage *
AffineBinaryOpExprStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                     const KeyTy &key) {
  // The node is placed in memory from the uniquer's allocator, so nothing here frees it.
  auto *storage = new (allocator.allocate<AffineBinaryOpExprStorage>()) AffineBinaryOpExprStorage();
  storage->kind = std::get<0>(key);
  storage->lhs = std::get<1>(key);
  storage->rhs = std::get<2>(key);
  // The sum is formed in 64 bits so that two saturated operands cannot wrap. A shared operand
  // counts once per occurrence: the size is that of the tree, not the number of distinct nodes.
  uint64_t size = 1 + uint64_t(storage->lhs.getImpl()->treeSize) + storage->rhs.getImpl()->treeSize;
  storage->treeSize = uint32_t(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
  storage->symbolic = storage->lhs.getImpl()->symbolic && storage->rhs.getImpl()->symbolic;
  // The key carries no context, so the node takes it from an operand. Leaves have none to ask and
  // get theirs from the callback passed to the uniquer.
  storage->context = storage->lhs.getContext();
  return storage;
}

AffineDimExprStorage *AffineDimExprStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                                      const KeyTy &key) {
  auto *storage = new (allocator.allocate<AffineDimExprStorage>()) AffineDimExprStorage();
  storage->kind = std::get<0>(key);
  storage->position = std::get<1>(key);
  // A symbol is symbolic and a dimension is not; binary nodes combine this flag from their
  // operands.
  storage->symbolic = storage->kind == AffineExprKind::SymbolId;
  return storage;
}

AffineConstantExprStorage *
AffineConstantExprStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                     const KeyTy &key) {
  auto *storage = new (allocator.allocate<AffineConstantExprStorage>()) AffineConstantExprStorage();
  storage->kind = AffineExprKind::Constant;
  // Tree size 1 and the symbolic flag keep their defaults, which already fit a constant.
  storage->constant = key;
  return storage;
}

void zolm::detail::ensureAffineStorageRegistered(StorageUniquer &uniquer, TypeID kind) {
  // Registration is idempotent and the probe is one shared lock; doing it on
  // first use keeps the context free of any knowledge of affine storage.
  if (!uniquer.isParametricStorageRegistered(kind))
    uniquer.registerParametricStorageType<void>(kind); // the storage type is not used
}

// The key is the kind and both operand handles in order, so d0 + s0 and s0 + d0 passed here would
// become two nodes. Putting operands in canonical order is up to the caller.
AffineExpr zolm::detail::getRawAffineBinaryOpExpr(AffineExprKind kind, AffineExpr lhs,
                                                  AffineExpr rhs) {
  assert(lhs && rhs && "binary affine expression with a null operand");
  assert(lhs.getContext() == rhs.getContext() && "operands from different contexts");
  StorageUniquer &uniquer = lhs.getContext()->getStorageUniquer();
  const TypeID id = TypeID::get<AffineBinaryOpExprStorage>();
  ensureAffineStorageRegistered(uniquer, id);
  // The initialisation callback is empty because construct already sets the context.
  return uniquer.get<AffineBinaryOpExprStorage>({}, id, kind, lhs, rhs);
}

// Dimensions and symbols share one storage type and one registration; the kind in the key keeps d0
// and s0 apart.
static AffineExpr getDimOrSymbol(AffineExprKind kind, unsigned position, ZolmContext *context) {
  assert(context && "affine expression without a context");
  StorageUniquer &uniquer = context->getStorageUniquer();
  const TypeID id = TypeID::get<AffineDimExprStorage>();
  ensureAffineStorageRegistered(uniquer, id);
  // The callback fills in the context, which is not in the key and which construct cannot know.
  return uniquer.get<AffineDimExprStorage>(
      [context](AffineDimExprStorage *storage) { storage->context = context; }, id, kind,
      position);
}

AffineExpr zolm::getAffineDimExpr(unsigned position, ZolmContext *context) {
  return getDimOrSymbol(AffineExprKind::DimId, position, context);
}

AffineExpr zolm::getAffineSymbolExpr(unsigned position, ZolmContext *context) {
  return getDimOrSymbol(AffineExprKind::SymbolId, position, context);
}

AffineExpr zolm::getAffineConstantExpr(int64_t constant, ZolmContext *context) {
  assert(context && "affine expression without a context");
  StorageUniquer &uniquer = context->getStorageUniquer();
  const TypeID id = TypeID::get<AffineConstantExprStorage>();
  ensureAffineStorageRegistered(uniquer, id);
  return uniquer.get<AffineConstantExprStorage>(
      [context](AffineConstantExprStorage *storage) { storage->context = context; }, id,
      constant);
}

// Gives d0 to d(count-1) in order, so element i can stand for dimension i in a replacement list.
quarn::SmallVector<AffineExpr, 4> zolm::getAffineDimExprs(unsigned count, ZolmContext *context) {
  quarn::SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(count);
  for (unsigned i = 0; i < count; ++i) exprs.push_back(getAffineDimExpr(i, context));
  return exprs;
}

quarn::SmallVector<AffineExpr, 4> zolm::getAffineSymbolExprs(unsigned count,
                                                             ZolmContext *context) {
  quarn::SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(count);
  for (unsigned i = 0; i < count; ++i) exprs.push_back(getAffineSymbolExpr(i, context));
  return exprs;
}

quarn::SmallVector<AffineExpr, 4> zolm::getAffineConstantExprs(ArrayRef<int64_t> constants,
                                                               ZolmContext *context) {
  quarn::SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(constants.size());
  for (int64_t c : constants) exprs.push_back(getAffineConstantExpr(c, context));
  return exprs;
}


// Handles


ZolmContext *AffineExpr::getContext() const { return expr->context; }
AffineExprKind AffineExpr::getKind() const { return expr->kind; }

// True only for a constant node of that value. A null handle compares unequal to every integer
// instead of being dereferenced.
bool AffineExpr::operator==(int64_t value) const {
  auto constant = quarn::dyn_cast_or_null<AffineConstantExpr>(*this);
  return constant && constant.getValue() == value;
}

AffineBinaryOpExpr::AffineBinaryOpExpr(const ImplType *ptr) : AffineExpr(ptr) {}
// The cast is unchecked: the handle has to hold a binary node, which callers establish through
// getKind or dyn_cast.
AffineExpr AffineBinaryOpExpr::getLHS() const {
  return static_cast<const ImplType *>(expr)->lhs;
}
AffineExpr AffineBinaryOpExpr::getRHS() const {
  return static_cast<const ImplType *>(expr)->rhs;
}

AffineDimExpr::AffineDimExpr(const ImplType *ptr) : AffineExpr(ptr) {}
unsigned AffineDimExpr::getPosition() const {
  return static_cast<const ImplType *>(expr)->position;
}

AffineSymbolExpr::AffineSymbolExpr(const ImplType *ptr) : AffineExpr(ptr) {}
unsigned AffineSymbolExpr::getPosition() const {
  return static_cast<const ImplType *>(expr)->position;
}

AffineConstantExpr::AffineConstantExpr(const ImplType *ptr) : AffineExpr(ptr) {}
int64_t AffineConstantExpr::getValue() const {
  return static_cast<const ImplType *>(expr)->constant;
}


// Queries


bool AffineExpr::isSymbolicOrConstant() const { return expr->symbolic; }

// A product needs a constant factor, and a division or remainder a constant right side. So d0 * 2
// + s0 qualifies, while d0 * s0 and d0 mod s0 do not.
bool AffineExpr::isPureAffine() const {
  switch (getKind()) {
  case AffineExprKind::Constant:
  case AffineExprKind::SymbolId:
  case AffineExprKind::DimId:
    return true;
  case AffineExprKind::Add: {
    auto bin = AffineBinaryOpExpr(*this);
    return bin.getLHS().isPureAffine() && bin.getRHS().isPureAffine();
  }
  case AffineExprKind::Mul: {
    auto bin = AffineBinaryOpExpr(*this);
    return bin.getLHS().isPureAffine() && bin.getRHS().isPureAffine() &&
           (quarn::isa<AffineConstantExpr>(bin.getLHS()) ||
            quarn::isa<AffineConstantExpr>(bin.getRHS()));
  }
  case AffineExprKind::FloorDiv:
  case AffineExprKind::CeilDiv:
  case AffineExprKind::Mod: {
    auto bin = AffineBinaryOpExpr(*this);
    return bin.getLHS().isPureAffine() && quarn::isa<AffineConstantExpr>(bin.getRHS());
  }
  }
  return false;
}

/// |value| as an unsigned number (INT64_MIN included).
static uint64_t magnitude(int64_t value) {
  // Subtracting in unsigned arithmetic avoids negating INT64_MIN as a signed number, which would
  // overflow.
  return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
}

/// A divisor as a positive int64: 2^63 does not fit and is replaced by 2^62,
/// which divides it, so the answer stays a true divisor.
static int64_t toDivisor(uint64_t value) {
  return value > uint64_t(std::numeric_limits<int64_t>::max()) ? int64_t(1) << 62 : int64_t(value);
}

// Works from structure alone. For d0 * 6 + 4 the product gives 1 * 6 = 6, the constant gives 4,
// and the sum gives gcd(6, 4) = 2. The constant 0 reports 0, which gcd treats as neutral.
int64_t AffineExpr::getLargestKnownDivisor() const {
  switch (getKind()) {
  case AffineExprKind::Constant:
    return toDivisor(magnitude(AffineConstantExpr(*this).getValue()));
  case AffineExprKind::DimId:
  case AffineExprKind::SymbolId:
  case AffineExprKind::FloorDiv:
  case AffineExprKind::CeilDiv:
    // Rounding division can lose every factor: 6 floordiv 4 is 1, although 6 is divisible by 6.
    // Leaves may take any value, so they promise nothing beyond 1 either.
    return 1;
  case AffineExprKind::Mul: {
    auto bin = AffineBinaryOpExpr(*this);
    uint64_t l = uint64_t(bin.getLHS().getLargestKnownDivisor());
    uint64_t r = uint64_t(bin.getRHS().getLargestKnownDivisor());
    uint64_t product;
    if (__builtin_mul_overflow(l, r, &product)) return toDivisor(std::max(l, r));
    return toDivisor(product);
  }
  case AffineExprKind::Add:
  case AffineExprKind::Mod: {
    // x mod y = x - y * floor(x / y): whatever divides x and y divides it.
    auto bin = AffineBinaryOpExpr(*this);
    return std::gcd(bin.getLHS().getLargestKnownDivisor(), bin.getRHS().getLargestKnownDivisor());
  }
  }
  return 1;
}

// False means that the structure does not show it, not that it cannot hold. The sign of the factor
// plays no part.
bool AffineExpr::isMultipleOf(int64_t factor) const {
  // Handled first because the remainder below cannot be taken by zero; only the constant 0 counts
  // as a multiple of 0.
  if (factor == 0) return *this == 0;
  uint64_t divisor = uint64_t(getLargestKnownDivisor());
  // The constant 0 reports 0 and is a multiple of everything.
  return divisor == 0 || divisor % magnitude(factor) == 0;
}

// Tests whether the dimension occurs in the tree, without asking whether the value really varies
// with it.
bool AffineExpr::isFunctionOfDim(unsigned position) const {
  if (auto dim = quarn::dyn_cast<AffineDimExpr>(*this)) return dim.getPosition() == position;
  if (auto bin = quarn::dyn_cast<AffineBinaryOpExpr>(*this))
    return bin.getLHS().isFunctionOfDim(position) || bin.getRHS().isFunctionOfDim(position);
  return false;
}

bool AffineExpr::isFunctionOfSymbol(unsigned position) const {
  if (auto sym = quarn::dyn_cast<AffineSymbolExpr>(*this)) return sym.getPosition() == position;
  if (auto bin = quarn::dyn_cast<AffineBinaryOpExpr>(*this))
    return bin.getLHS().isFunctionOfSymbol(position) || bin.getRHS().isFunctionOfSymbol(position);
  return false;
}

// Operands are visited before the node that uses them, left before right. Nothing is remembered,
// so a shared sub-expression is visited once per occurrence.
void AffineExpr::walk(quarn::function_ref<void(AffineExpr)> callback) const {
  if (auto bin = quarn::dyn_cast<AffineBinaryOpExpr>(*this)) {
    bin.getLHS().walk(callback);
    bin.getRHS().walk(callback);
  }
  callback(*this);
}


// Rewriting


namespace {
/// Rebuilds an expression bottom-up through the simplifying operators,
/// mapping leaves with `leafFn`. Shared sub-expressions are rebuilt once.
class ExprRebuilder {
public:
  // The function_ref does not own its callable, so the lambda has to outlive the rebuilder;
  // callers below keep it in a named local.
  explicit ExprRebuilder(quarn::function_ref<AffineExpr(AffineExpr)> leafFn) : leafFn(leafFn) {}

  AffineExpr rebuild(AffineExpr expr) {
    // The hook runs before any descent, so it can replace a whole sub-tree. Its result is not
    // visited again, which makes replacements simultaneous: d0 and d1 can be swapped in one pass.
    if (AffineExpr leaf = leafFn(expr)) return leaf;
    auto bin = quarn::dyn_cast<AffineBinaryOpExpr>(expr);
    // A leaf the hook declined stays as it is.
    if (!bin) return expr;
    // Small trees share little; skipping the table avoids its allocation.
    const bool memoize = expr.getImpl()->treeSize >= kMemoThreshold;
    if (memoize)
      if (auto it = memo.find(expr); it != memo.end()) return it->second;
    AffineExpr lhs = rebuild(bin.getLHS());
    AffineExpr rhs = rebuild(bin.getRHS());
    // Every node rebuilds to itself from its own operands.
    AffineExpr result = lhs == bin.getLHS() && rhs == bin.getRHS()
                            ? expr
                            : getAffineBinaryOpExpr(expr.getKind(), lhs, rhs);
    // Stored after both operands are done. The recursion may grow the table, so no iterator into
    // it is held across those calls.
    if (memoize) memo.emplace(expr, result);
    return result;
  }

private:
  // Compared with the tree size, which counts repeats, so a heavily shared expression reaches the
  // table even with few distinct nodes.
  static constexpr uint32_t kMemoThreshold = 16;
  /// Returns the replacement of `expr` or null to descend into it.
  quarn::function_ref<AffineExpr(AffineExpr)> leafFn;
  // The entries depend on leafFn, so the table lives only as long as one rewrite.
  absl::flat_hash_map<AffineExpr, AffineExpr> memo;
};
} // namespace

// Positions past the end of a list stay unchanged, so an empty list leaves that kind alone. With
// dimensions [d1, d0], d0 floordiv 2 + d1 becomes d1 floordiv 2 + d0, up to the order the
// operators choose.
AffineExpr AffineExpr::replaceDimsAndSymbols(ArrayRef<AffineExpr> dimReplacements,
                                             ArrayRef<AffineExpr> symReplacements) const {
  auto leafFn = [&](AffineExpr e) -> AffineExpr {
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(e))
      return dim.getPosition() < dimReplacements.size() ? dimReplacements[dim.getPosition()] : e;
    if (auto sym = quarn::dyn_cast<AffineSymbolExpr>(e))
      return sym.getPosition() < symReplacements.size() ? symReplacements[sym.getPosition()] : e;
    // Null makes the rebuilder descend into binary nodes and keep constants.
    return AffineExpr();
  };
  return ExprRebuilder(leafFn).rebuild(*this);
}

AffineExpr AffineExpr::replaceDims(ArrayRef<AffineExpr> dimReplacements) const {
  return replaceDimsAndSymbols(dimReplacements, {});
}

AffineExpr AffineExpr::replaceSymbols(ArrayRef<AffineExpr> symReplacements) const {
  return replaceDimsAndSymbols({}, symReplacements);
}

// Matches whole nodes by handle, outermost first. Since the replacement is not searched again,
// replacing d0 by d0 + 1 ends after one step.
AffineExpr AffineExpr::replace(AffineExpr from, AffineExpr to) const {
  auto leafFn = [&](AffineExpr e) -> AffineExpr {
    if (e == from) return to;
    return quarn::isa<AffineBinaryOpExpr>(e) ? AffineExpr() : e;
  };
  return ExprRebuilder(leafFn).rebuild(*this);
}

// Dimensions from offset up to numDims move up by shift. With numDims 3, shift 2 and offset 1, d0
// stays while d1 becomes d3 and d2 becomes d4. Dimensions at numDims or above are left alone.
AffineExpr AffineExpr::shiftDims(unsigned numDims, unsigned shift, unsigned offset) const {
  quarn::SmallVector<AffineExpr, 4> dims;
  dims.reserve(numDims);
  for (unsigned i = 0; i < numDims; ++i)
    dims.push_back(getAffineDimExpr(i < offset ? i : i + shift, getContext()));
  return replaceDims(dims);
}

// The symbol counterpart of shiftDims, with the same bounds; dimensions are not touched.
AffineExpr AffineExpr::shiftSymbols(unsigned numSymbols, unsigned shift, unsigned offset) const {
  quarn::SmallVector<AffineExpr, 4> symbols;
  symbols.reserve(numSymbols);
  for (unsigned i = 0; i < numSymbols; ++i)
    symbols.push_back(getAffineSymbolExpr(i < offset ? i : i + shift, getContext()));
  return replaceSymbols(symbols);
}

// Dimension i becomes result i of the map: d0 * 2 composed with (d0, d1) -> (d1) gives d1 * 2.
// Symbols are not renumbered, so s0 here and s0 in the map become the same symbol.
AffineExpr AffineExpr::compose(AffineMap map) const {
  return replaceDimsAndSymbols(map.getResults(), {});
}


// Ordering


static int kindRank(AffineExprKind kind) {
  // This ranking is fixed apart from the enum's own values. Changing it reorders canonical terms
  // and therefore printed text.
  switch (kind) {
  case AffineExprKind::DimId: return 0;
  case AffineExprKind::SymbolId: return 1;
  case AffineExprKind::Constant: return 2;
  case AffineExprKind::Mul: return 3;
  case AffineExprKind::FloorDiv: return 4;
  case AffineExprKind::CeilDiv: return 5;
  case AffineExprKind::Mod: return 6;
  case AffineExprKind::Add: return 7;
  }
  return 8;
}

int zolm::detail::compareAffineExprs(AffineExpr a, AffineExpr b) {
  // Besides answering equality, this cuts off the recursion at shared operands. Past this point
  // nodes of equal kind must differ somewhere, because equal ones share a handle.
  if (a == b) return 0;
  int rankA = kindRank(a.getKind()), rankB = kindRank(b.getKind());
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  switch (a.getKind()) {
  case AffineExprKind::DimId:
  case AffineExprKind::SymbolId: {
    // Both kinds can be read through one cast because they use the same storage type.
    unsigned pa = static_cast<const AffineDimExprStorage *>(a.getImpl())->position;
    unsigned pb = static_cast<const AffineDimExprStorage *>(b.getImpl())->position;
    // Equal positions are impossible here, so one comparison settles the order.
    return pa < pb ? -1 : 1;
  }
  case AffineExprKind::Constant:
    return AffineConstantExpr(a).getValue() < AffineConstantExpr(b).getValue() ? -1 : 1;
  default: {
    auto binA = AffineBinaryOpExpr(a), binB = AffineBinaryOpExpr(b);
    // The left operand decides first: d0 * 2 and d0 * 3 agree there, and 2 < 3 then puts d0 * 2
    // ahead.
    if (int c = compareAffineExprs(binA.getLHS(), binB.getLHS())) return c;
    return compareAffineExprs(binA.getRHS(), binB.getRHS());
  }
  }
}


// Printing

//
// `+` binds weaker than `*`, `floordiv`, `ceildiv` and `mod`, which bind
// equally and associate to the left; a unary minus applies to one operand.
// Operands of the strong operators are parenthesised whenever they are
// compound, so the text never depends on finer precedence rules. A term
// `x * -c` of a sum prints as a subtraction. The parser rebuilds through the
// same operators, and since the printed expression is canonical, it reads
// back to the identical handle.

namespace {
// Weak prints a compound expression bare; Strong wraps it in parentheses.
enum class Binding { Weak, Strong };
} // namespace

// Declared ahead because printStrongOperand calls it and is in turn called by it.
static void printExpr(AffineExpr expr, quarn::raw_ostream &os, Binding binding);

// Signs print as `-x` and `a - x * c` only where reading them back, as
// `x * -1` and `a + (x * c) * -1`, rebuilds the very node: for products the
// operators made (the factor scales x linearly). A product kept unfolded for
// overflow prints as what it is, `x * -c`.

/// `x * -1` for a non-constant x (the canonical negation).
static bool isNegation(AffineExpr expr, AffineExpr &operand) {
  if (expr.getKind() != AffineExprKind::Mul) return false;
  auto bin = AffineBinaryOpExpr(expr);
  if (bin.getRHS() != -1 || quarn::isa<AffineConstantExpr>(bin.getLHS()) ||
      !canScaleLinearly(bin.getLHS(), -1))
    return false;
  // Written only on success; on a false return the caller's handle is unchanged.
  operand = bin.getLHS();
  return true;
}

/// The factor c > 0 of a term `x * -c` that a sum prints as `- x * c`; 0
/// when the term prints as it is.
static int64_t getSubtractedFactor(AffineExpr term) {
  if (term.getKind() != AffineExprKind::Mul) return 0;
  auto bin = AffineBinaryOpExpr(term);
  auto factor = quarn::dyn_cast<AffineConstantExpr>(bin.getRHS());
  // INT64_MIN is excluded because its negation does not fit in 64 bits. For d1 * -3 the result is
  // 3, and since a real factor is positive, 0 is free to mean no.
  if (!factor || factor.getValue() >= 0 ||
      factor.getValue() == std::numeric_limits<int64_t>::min() ||
      quarn::isa<AffineConstantExpr>(bin.getLHS()) ||
      !canScaleLinearly(bin.getLHS(), factor.getValue()))
    return 0;
  return -factor.getValue();
}

static void printStrongOperand(AffineExpr expr, quarn::raw_ostream &os) {
  printExpr(expr, os, Binding::Strong);
}

static void printExpr(AffineExpr expr, quarn::raw_ostream &os, Binding binding) {
  // Leaves return before the binding is looked at, so they never get parentheses, not even a
  // negative constant.
  switch (expr.getKind()) {
  case AffineExprKind::DimId:
    os << 'd' << AffineDimExpr(expr).getPosition();
    return;
  case AffineExprKind::SymbolId:
    os << 's' << AffineSymbolExpr(expr).getPosition();
    return;
  case AffineExprKind::Constant:
    os << AffineConstantExpr(expr).getValue();
    return;
  default:
    break;
  }

  auto bin = AffineBinaryOpExpr(expr);
  AffineExpr lhs = bin.getLHS(), rhs = bin.getRHS();
  const bool parens = binding == Binding::Strong;
  if (parens) os << '(';

  AffineExpr negated;
  // Tested before the general product case, so that d0 * -1 prints as -d0.
  if (isNegation(expr, negated)) {
    os << '-';
    printStrongOperand(negated, os);
  } else if (expr.getKind() == AffineExprKind::Add) {
    // Sums read from the left, so a sum on the left needs no parentheses.
    printExpr(lhs, os, Binding::Weak);
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t factor = 0;
    AffineExpr subtracted;
    auto constant = quarn::dyn_cast<AffineConstantExpr>(rhs);
    // INT64_MIN cannot be negated; it falls through to the last branch and prints after a plus
    // sign with its own minus.
    if (constant && constant.getValue() < 0 && constant.getValue() != kMin) {
      os << " - " << -constant.getValue();
    } else if (isNegation(rhs, subtracted)) {
      os << " - ";
      // `a - b floordiv 2` already means `a - (b floordiv 2)`; only a sum or
      // another negation needs parentheses.
      AffineExpr inner;
      // Without parentheses, d0 - (d1 + d2) would read back as d0 - d1 + d2, a different
      // expression.
      bool needParens =
          subtracted.getKind() == AffineExprKind::Add || isNegation(subtracted, inner);
      printExpr(subtracted, os, needParens ? Binding::Strong : Binding::Weak);
    } else if ((factor = getSubtractedFactor(rhs)) != 0) {
      os << " - ";
      // Only the magnitude follows the operand, since the sign is already printed: d0 + d1 * -3
      // comes out as d0 - d1 * 3.
      printStrongOperand(AffineBinaryOpExpr(rhs).getLHS(), os);
      os << " * " << factor;
    } else {
      os << " + ";
      // A sum on the right keeps its parentheses, since reading from the left would regroup it
      // into another tree.
      printExpr(rhs, os, rhs.getKind() == AffineExprKind::Add ? Binding::Strong : Binding::Weak);
    }
  } else {
    // Both sides print as strong operands, so a remainder of a quotient comes out as (d0 floordiv
    // 4) mod 3.
    printStrongOperand(lhs, os);
    switch (expr.getKind()) {
    case AffineExprKind::Mul: os << " * "; break;
    case AffineExprKind::FloorDiv: os << " floordiv "; break;
    case AffineExprKind::CeilDiv: os << " ceildiv "; break;
    case AffineExprKind::Mod: os << " mod "; break;
    default: break;
    }
    printStrongOperand(rhs, os);
  }

  if (parens) os << ')';
}

void AffineExpr::print(quarn::raw_ostream &os) const {
  // A null handle prints a marker, because printExpr would dereference it.
  if (!expr) {
    os << "<<NULL AFFINE EXPR>>";
    return;
  }
  printExpr(*this, os, Binding::Weak);
}

void AffineExpr::dump() const {
  print(quarn::errs());
  quarn::errs() << '\n';
}
