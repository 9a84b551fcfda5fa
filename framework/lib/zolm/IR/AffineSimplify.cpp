// Canonicalising affine operators
//
// Every binary expression is built here, and always in canonical form (see
// AffineExpr.h). The linear part of an expression is handled as a list of
// (atom, coefficient) terms plus a constant: atoms are dimensions, symbols,
// divisions, non-constant products and remainders that cannot be expanded.
// A remainder `x mod c` by a positive constant is expanded while flattening
// into `x - c * (x floordiv c)`, so sums that differ only in how they spell
// a remainder flatten to the same list; the remainders are put back when the
// list is turned into an expression.
//
// Coefficients are accumulated in 128 bits so that the outcome does not depend
// on the order of the terms; a result that does not fit in 64 bits makes the
// operator keep its operands unfolded (never wrapped).


#include "AffineDetail.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"

#include "quarn/Casting.h"
#include "quarn/MathExtras.h"
#include "quarn/SmallVector.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>

using namespace zolm;
using namespace zolm::detail;
using quarn::ArrayRef;
using quarn::SmallVector;
using quarn::SmallVectorImpl;

namespace {

using Int128 = __int128;

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

bool fitsInt64(Int128 value) { return value >= kInt64Min && value <= kInt64Max; }

std::optional<int64_t> getConstantValue(AffineExpr expr) {
  if (auto c = quarn::dyn_cast<AffineConstantExpr>(expr)) return c.getValue();
  return std::nullopt;
}

struct Term {
  AffineExpr base;
  int64_t coeff;
};

/// A merged linear form: distinct atoms in canonical order, no zero
/// coefficients.
struct LinearForm {
  SmallVector<Term, 8> terms;
  int64_t constant = 0;
};

/// Terms collected before merging.
struct Accumulator {
  SmallVector<std::pair<AffineExpr, Int128>, 8> terms;
  Int128 constant = 0;
};

/// The constant coefficient of a Mul by a constant, split off: (x, c) for
/// `x * c` with a non-constant x, (e, 1) otherwise.
std::pair<AffineExpr, int64_t> splitCoefficient(AffineExpr expr) {
  if (expr.getKind() == AffineExprKind::Mul) {
    auto bin = AffineBinaryOpExpr(expr);
    if (auto c = getConstantValue(bin.getRHS()); c && !quarn::isa<AffineConstantExpr>(bin.getLHS()))
      return {bin.getLHS(), *c};
  }
  return {expr, 1};
}

/// Every constant factor of a product peeled off: the base is no Mul by a
/// constant. Nothing when the factors' product overflows.
std::optional<std::pair<AffineExpr, int64_t>> peelCoefficients(AffineExpr expr) {
  int64_t factor = 1;
  for (;;) {
    auto [base, c] = splitCoefficient(expr);
    if (base == expr) return std::make_pair(expr, factor);
    std::optional<int64_t> product = quarn::checkedMul(factor, c);
    if (!product) return std::nullopt;
    factor = *product;
    expr = base;
  }
}

/// A remainder that flattening expands: `x mod c` with c >= 2.
bool isExpandableMod(AffineExpr expr, AffineExpr &lhs, int64_t &divisor) {
  if (expr.getKind() != AffineExprKind::Mod) return false;
  auto bin = AffineBinaryOpExpr(expr);
  auto c = getConstantValue(bin.getRHS());
  if (!c || *c < 2) return false;
  lhs = bin.getLHS();
  divisor = *c;
  return true;
}

/// Adds `scale * expr` to `acc`. Fails when a scale overflows 64 bits.
bool flattenInto(AffineExpr expr, int64_t scale, Accumulator &acc) {
  switch (expr.getKind()) {
  case AffineExprKind::Constant:
    acc.constant += Int128(scale) * AffineConstantExpr(expr).getValue();
    return true;
  case AffineExprKind::Add: {
    auto bin = AffineBinaryOpExpr(expr);
    return flattenInto(bin.getLHS(), scale, acc) && flattenInto(bin.getRHS(), scale, acc);
  }
  case AffineExprKind::Mul: {
    auto bin = AffineBinaryOpExpr(expr);
    if (auto c = getConstantValue(bin.getRHS())) {
      auto product = quarn::checkedMul(scale, *c);
      return product && flattenInto(bin.getLHS(), *product, acc);
    }
    break;
  }
  case AffineExprKind::Mod: {
    AffineExpr lhs;
    int64_t divisor;
    if (!isExpandableMod(expr, lhs, divisor)) break;
    // The dividend of a canonical remainder has no term that the divisor
    // divides, no factor in common with it and a constant in [0, divisor),
    // so its canonical quotient is the plain `lhs floordiv divisor` node
    // (what putting the remainder back looks for). Building the node
    // directly, not through the operator, keeps flattening linear.
    AffineExpr quotient = getRawAffineBinaryOpExpr(AffineExprKind::FloorDiv, lhs,
                                                   AffineBinaryOpExpr(expr).getRHS());
    auto quotientScale = quarn::checkedMul(scale, -divisor);
    return quotientScale && flattenInto(lhs, scale, acc) &&
           flattenInto(quotient, *quotientScale, acc);
  }
  default:
    break;
  }
  acc.terms.emplace_back(expr, Int128(scale));
  return true;
}

/// Sorts and merges the collected terms. Fails when a merged coefficient or
/// the constant does not fit in 64 bits.
std::optional<LinearForm> merge(Accumulator &acc) {
  std::sort(acc.terms.begin(), acc.terms.end(),
            [](const auto &a, const auto &b) { return termPrecedes(a.first, b.first); });
  LinearForm form;
  for (size_t i = 0; i < acc.terms.size();) {
    AffineExpr base = acc.terms[i].first;
    Int128 sum = 0;
    for (; i < acc.terms.size() && acc.terms[i].first == base; ++i) sum += acc.terms[i].second;
    if (!fitsInt64(sum)) return std::nullopt;
    if (sum != 0) form.terms.push_back({base, int64_t(sum)});
  }
  if (!fitsInt64(acc.constant)) return std::nullopt;
  form.constant = int64_t(acc.constant);
  return form;
}

std::optional<LinearForm> flatten(AffineExpr expr, int64_t scale = 1) {
  Accumulator acc;
  if (!flattenInto(expr, scale, acc)) return std::nullopt;
  return merge(acc);
}

bool sameSign(int64_t a, int64_t b) { return (a < 0) == (b < 0); }

Term *findTerm(LinearForm &form, AffineExpr base) {
  for (Term &t : form.terms)
    if (t.base == base) return &t;
  return nullptr;
}

/// `x mod c` for the quotient node `x floordiv c`, computed once per node:
/// the remainder's own dividend may hold quotients again, and recomputing
/// them at every level of such nesting would take exponential time.
AffineExpr getRemainderOfQuotient(AffineBinaryOpExpr quotient, int64_t divisor) {
  auto *storage = static_cast<AffineBinaryOpExprStorage *>(quotient.getImpl());
  if (AffineExprStorage *cached = storage->remainder.load(std::memory_order_acquire))
    return AffineExpr(cached);
  // Concurrent first uses compute the same uniqued node; either store wins.
  AffineExpr remainder = quotient.getLHS() % divisor;
  storage->remainder.store(remainder.getImpl(), std::memory_order_release);
  return remainder;
}

/// Puts remainders back: `m * x - m * c * (x floordiv c)` becomes
/// `m * (x mod c)` when the terms of `m * x` are all present (with the same
/// signs and at least the same magnitudes). Quotients are tried from the
/// largest down, so a remainder whose dividend holds another quotient is
/// rebuilt before that inner one is consumed.
void reconstructRemainders(LinearForm &form) {
  SmallVector<AffineExpr, 4> candidates;
  for (const Term &t : form.terms) {
    if (t.base.getKind() != AffineExprKind::FloorDiv) continue;
    auto c = getConstantValue(AffineBinaryOpExpr(t.base).getRHS());
    if (c && *c >= 2) candidates.push_back(t.base);
  }
  if (candidates.empty()) return;
  std::sort(candidates.begin(), candidates.end(), [](AffineExpr a, AffineExpr b) {
    if (a.getImpl()->treeSize != b.getImpl()->treeSize)
      return a.getImpl()->treeSize > b.getImpl()->treeSize;
    return compareAffineExprs(a, b) < 0;
  });

  bool changed = false;
  for (AffineExpr quotient : candidates) {
    Term *qTerm = findTerm(form, quotient);
    if (!qTerm || qTerm->coeff == 0) continue;
    auto bin = AffineBinaryOpExpr(quotient);
    int64_t divisor = *getConstantValue(bin.getRHS());
    if (qTerm->coeff % divisor != 0) continue;
    int64_t m = -(qTerm->coeff / divisor);
    std::optional<LinearForm> dividend = flatten(bin.getLHS());
    if (!dividend) continue;

    // Check first, then change, so a failed match leaves the form intact.
    bool matches = true;
    for (const Term &t : dividend->terms) {
      auto need = quarn::checkedMul(m, t.coeff);
      Term *have = findTerm(form, t.base);
      if (!need || !have || !sameSign(have->coeff, *need) ||
          (*need < 0 ? have->coeff > *need : have->coeff < *need)) {
        matches = false;
        break;
      }
    }
    if (!matches) continue;
    auto constantPart = quarn::checkedMul(m, dividend->constant);
    std::optional<int64_t> newConstant =
        constantPart ? quarn::checkedSub(form.constant, *constantPart) : std::nullopt;
    if (!newConstant) continue;
    AffineExpr remainder = getRemainderOfQuotient(bin, divisor);
    if (remainder.getKind() != AffineExprKind::Mod) continue;

    for (const Term &t : dividend->terms) findTerm(form, t.base)->coeff -= m * t.coeff;
    form.constant = *newConstant;
    findTerm(form, quotient)->coeff = 0;
    form.terms.push_back({remainder, m});
    changed = true;
  }
  if (!changed) return;
  quarn::erase_if(form.terms, [](const Term &t) { return t.coeff == 0; });
  std::sort(form.terms.begin(), form.terms.end(),
            [](const Term &a, const Term &b) { return termPrecedes(a.base, b.base); });
}

/// The canonical expression of a merged linear form.
AffineExpr buildCanonical(LinearForm form, ZolmContext *context) {
  reconstructRemainders(form);
  AffineExpr result;
  for (const Term &t : form.terms) {
    AffineExpr term =
        t.coeff == 1
            ? t.base
            : getRawAffineBinaryOpExpr(AffineExprKind::Mul, t.base,
                                       getAffineConstantExpr(t.coeff, context));
    result = result ? getRawAffineBinaryOpExpr(AffineExprKind::Add, result, term) : term;
  }
  if (form.constant != 0 || !result) {
    AffineExpr constant = getAffineConstantExpr(form.constant, context);
    result = result ? getRawAffineBinaryOpExpr(AffineExprKind::Add, result, constant) : constant;
  }
  return result;
}

/// gcd of |coefficients|, |constant| and `divisor` (> 0).
int64_t commonFactor(const LinearForm &form, int64_t divisor) {
  uint64_t g = uint64_t(divisor);
  auto mag = [](int64_t v) { return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v); };
  for (const Term &t : form.terms) g = std::gcd(g, mag(t.coeff));
  g = std::gcd(g, mag(form.constant));
  return int64_t(g); // divides divisor, so it fits
}

LinearForm divideExactly(const LinearForm &form, int64_t factor) {
  LinearForm result;
  for (const Term &t : form.terms) result.terms.push_back({t.base, t.coeff / factor});
  result.constant = form.constant / factor;
  return result;
}


// The operators


AffineExpr simplifyAdd(AffineExpr lhs, AffineExpr rhs) {
  Accumulator acc;
  if (flattenInto(lhs, 1, acc) && flattenInto(rhs, 1, acc))
    if (std::optional<LinearForm> form = merge(acc))
      return buildCanonical(std::move(*form), lhs.getContext());
  // Unfoldable (overflow): keep the operands, constant on the right.
  if (quarn::isa<AffineConstantExpr>(lhs) && !quarn::isa<AffineConstantExpr>(rhs))
    std::swap(lhs, rhs);
  return getRawAffineBinaryOpExpr(AffineExprKind::Add, lhs, rhs);
}

AffineExpr simplifyMul(AffineExpr lhs, AffineExpr rhs) {
  ZolmContext *context = lhs.getContext();
  std::optional<int64_t> lc = getConstantValue(lhs), rc = getConstantValue(rhs);
  if (lc && rc) {
    if (auto product = quarn::checkedMul(*lc, *rc)) return getAffineConstantExpr(*product, context);
    return getRawAffineBinaryOpExpr(AffineExprKind::Mul, lhs, rhs);
  }
  if (lc) {
    std::swap(lhs, rhs);
    std::swap(lc, rc);
  }
  if (rc) {
    if (*rc == 1) return lhs;
    if (*rc == 0) return getAffineConstantExpr(0, context);
    if (std::optional<LinearForm> form = flatten(lhs, *rc))
      return buildCanonical(std::move(*form), context);
    return getRawAffineBinaryOpExpr(AffineExprKind::Mul, lhs, rhs);
  }

  // A product of two non-constants: constant factors move outside, a
  // symbolic factor goes to the right, otherwise the structural order. When
  // the factors cannot be multiplied, the operands stay as given (so that
  // rebuilding the node gives it back).
  auto peeledA = peelCoefficients(lhs), peeledB = peelCoefficients(rhs);
  std::optional<int64_t> factor =
      peeledA && peeledB ? quarn::checkedMul(peeledA->second, peeledB->second) : std::nullopt;
  if (!factor) return getRawAffineBinaryOpExpr(AffineExprKind::Mul, lhs, rhs);
  AffineExpr a = peeledA->first, b = peeledB->first;
  bool aSymbolic = a.isSymbolicOrConstant(), bSymbolic = b.isSymbolicOrConstant();
  if ((aSymbolic && !bSymbolic) || (aSymbolic == bSymbolic && compareAffineExprs(b, a) < 0))
    std::swap(a, b);
  AffineExpr product = getRawAffineBinaryOpExpr(AffineExprKind::Mul, a, b);
  return *factor == 1 ? product : simplifyMul(product, getAffineConstantExpr(*factor, context));
}

/// `(x * y) op y` for a non-constant divisor y: the factor other than y, with
/// any constant coefficient of the product; null when `lhs` has no such form.
AffineExpr cancelSymbolicFactor(AffineExpr lhs, AffineExpr divisor) {
  auto [base, coeff] = splitCoefficient(lhs);
  if (base.getKind() != AffineExprKind::Mul) return AffineExpr();
  auto bin = AffineBinaryOpExpr(base);
  AffineExpr other;
  if (bin.getRHS() == divisor) other = bin.getLHS();
  else if (bin.getLHS() == divisor) other = bin.getRHS();
  else return AffineExpr();
  return other * coeff;
}

enum class Rounding { Floor, Ceil };

AffineExpr simplifyDiv(AffineExprKind kind, AffineExpr lhs, AffineExpr rhs) {
  ZolmContext *context = lhs.getContext();
  const Rounding rounding = kind == AffineExprKind::FloorDiv ? Rounding::Floor : Rounding::Ceil;
  auto raw = [&] { return getRawAffineBinaryOpExpr(kind, lhs, rhs); };
  auto divide = [rounding](int64_t n, int64_t d) {
    return rounding == Rounding::Floor ? quarn::divideFloorSigned(n, d)
                                       : quarn::divideCeilSigned(n, d);
  };

  std::optional<int64_t> rc = getConstantValue(rhs);
  if (!rc) {
    if (AffineExpr quotient = cancelSymbolicFactor(lhs, rhs)) return quotient;
    return raw();
  }
  int64_t c = *rc;
  if (c == 0) return raw();
  if (std::optional<int64_t> lc = getConstantValue(lhs)) {
    if (*lc == kInt64Min && c == -1) return raw();
    return getAffineConstantExpr(divide(*lc, c), context);
  }
  if (c == 1) return lhs;
  if (c < 0) return raw();

  // (x ceildiv a) ceildiv b == x ceildiv (a * b) for positive a and b. The
  // same holds for floordiv, but merging those would hide the quotient that
  // `(x floordiv a) mod b` expands to.
  if (kind == AffineExprKind::CeilDiv && lhs.getKind() == kind) {
    auto inner = AffineBinaryOpExpr(lhs);
    std::optional<int64_t> a = getConstantValue(inner.getRHS());
    if (a && *a > 0)
      if (auto ab = quarn::checkedMul(*a, c))
        return getAffineBinaryOpExpr(kind, inner.getLHS(), getAffineConstantExpr(*ab, context));
  }

  std::optional<LinearForm> form = flatten(lhs);
  if (!form) return raw();
  // (g * x) / (g * c) == x / c.
  if (int64_t g = commonFactor(*form, c); g > 1)
    return getAffineBinaryOpExpr(kind, buildCanonical(divideExactly(*form, g), context),
                                 getAffineConstantExpr(c / g, context));

  // Terms that c divides leave the division: (c * q + r) / c == q + r / c.
  // So does the constant's multiple of c, leaving a constant in [0, c): a
  // quotient's dividend then matches that of the remainder `x mod c`, which
  // reduces its constant the same way.
  LinearForm quotient, rest;
  for (const Term &t : form->terms)
    (t.coeff % c == 0 ? quotient : rest).terms.push_back(t);
  if (rest.terms.empty()) {
    quotient = divideExactly(quotient, c);
    quotient.constant = divide(form->constant, c);
    return buildCanonical(std::move(quotient), context);
  }
  int64_t constantQuotient = quarn::divideFloorSigned(form->constant, c);
  if (quotient.terms.empty() && constantQuotient == 0) return raw();
  rest.constant = quarn::modSigned(form->constant, c);
  AffineExpr restExpr = buildCanonical(std::move(rest), context);
  quotient = divideExactly(quotient, c);
  quotient.constant = constantQuotient;
  return buildCanonical(std::move(quotient), context) +
         getAffineBinaryOpExpr(kind, restExpr, rhs);
}

AffineExpr simplifyMod(AffineExpr lhs, AffineExpr rhs) {
  ZolmContext *context = lhs.getContext();
  auto raw = [&] { return getRawAffineBinaryOpExpr(AffineExprKind::Mod, lhs, rhs); };

  std::optional<int64_t> rc = getConstantValue(rhs);
  if (!rc) {
    // (x * y) mod y == 0.
    if (cancelSymbolicFactor(lhs, rhs)) return getAffineConstantExpr(0, context);
    return raw();
  }
  int64_t c = *rc;
  // A remainder is defined for positive divisors only; keep anything else.
  if (c < 1) return raw();
  if (std::optional<int64_t> lc = getConstantValue(lhs))
    return getAffineConstantExpr(quarn::modSigned(*lc, c), context);
  if (c == 1) return getAffineConstantExpr(0, context);

  std::optional<LinearForm> form = flatten(lhs);
  if (!form) return raw();
  // (g * x) mod (g * c) == g * (x mod c).
  if (int64_t g = commonFactor(*form, c); g > 1)
    return (buildCanonical(divideExactly(*form, g), context) % (c / g)) * g;

  // Terms that c divides vanish; the constant reduces into [0, c). Flattening
  // expanded any inner `x mod (k * c)`, so it reduces to `x mod c` here.
  LinearForm rest;
  for (const Term &t : form->terms)
    if (t.coeff % c != 0) rest.terms.push_back(t);
  rest.constant = quarn::modSigned(form->constant, c);
  if (rest.terms.empty()) return getAffineConstantExpr(rest.constant, context);
  AffineExpr restExpr = buildCanonical(std::move(rest), context);
  if (restExpr == lhs) return raw();
  return restExpr % c;
}

} // namespace

bool zolm::detail::canScaleLinearly(AffineExpr expr, int64_t scale) {
  return flatten(expr, scale).has_value();
}


// Public operators


AffineExpr zolm::getAffineBinaryOpExpr(AffineExprKind kind, AffineExpr lhs, AffineExpr rhs) {
  assert(lhs && rhs && "binary affine expression with a null operand");
  switch (kind) {
  case AffineExprKind::Add: return simplifyAdd(lhs, rhs);
  case AffineExprKind::Mul: return simplifyMul(lhs, rhs);
  case AffineExprKind::Mod: return simplifyMod(lhs, rhs);
  case AffineExprKind::FloorDiv:
  case AffineExprKind::CeilDiv: return simplifyDiv(kind, lhs, rhs);
  default: break;
  }
  assert(false && "not a binary affine expression kind");
  return AffineExpr();
}

AffineExpr AffineExpr::operator+(AffineExpr other) const { return simplifyAdd(*this, other); }
AffineExpr AffineExpr::operator+(int64_t value) const {
  return simplifyAdd(*this, getAffineConstantExpr(value, getContext()));
}
AffineExpr AffineExpr::operator*(AffineExpr other) const { return simplifyMul(*this, other); }
AffineExpr AffineExpr::operator*(int64_t value) const {
  return simplifyMul(*this, getAffineConstantExpr(value, getContext()));
}
AffineExpr AffineExpr::operator-() const { return *this * -1; }
AffineExpr AffineExpr::operator-(AffineExpr other) const { return *this + (-other); }
AffineExpr AffineExpr::operator-(int64_t value) const {
  return *this + (-getAffineConstantExpr(value, getContext()));
}
AffineExpr AffineExpr::floorDiv(AffineExpr other) const {
  return simplifyDiv(AffineExprKind::FloorDiv, *this, other);
}
AffineExpr AffineExpr::floorDiv(int64_t value) const {
  return floorDiv(getAffineConstantExpr(value, getContext()));
}
AffineExpr AffineExpr::ceilDiv(AffineExpr other) const {
  return simplifyDiv(AffineExprKind::CeilDiv, *this, other);
}
AffineExpr AffineExpr::ceilDiv(int64_t value) const {
  return ceilDiv(getAffineConstantExpr(value, getContext()));
}
AffineExpr AffineExpr::operator%(AffineExpr other) const { return simplifyMod(*this, other); }
AffineExpr AffineExpr::operator%(int64_t value) const {
  return simplifyMod(*this, getAffineConstantExpr(value, getContext()));
}


// Re-simplification and flat forms


AffineExpr zolm::simplifyAffineExpr(AffineExpr expr, unsigned numDims, unsigned numSymbols) {
  // The operators leave nothing to simplify: every node, kept-unfolded ones
  // included, is the canonical form of its operands.
  (void)numDims;
  (void)numSymbols;
  return expr;
}

static quarn::LogicalResult flattenToColumns(AffineExpr expr, unsigned numDims,
                                             unsigned numSymbols,
                                             SmallVectorImpl<int64_t> &flattened,
                                             SmallVectorImpl<AffineExpr> *localExprs) {
  std::optional<LinearForm> form = flatten(expr);
  if (!form) return quarn::failure();
  const size_t firstLocal = localExprs ? localExprs->size() : 0;
  SmallVector<std::pair<size_t, int64_t>, 8> localCoeffs;
  SmallVector<int64_t, 8> columns(numDims + numSymbols, 0);
  for (const Term &t : form->terms) {
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(t.base); dim && dim.getPosition() < numDims) {
      columns[dim.getPosition()] = t.coeff;
      continue;
    }
    if (auto sym = quarn::dyn_cast<AffineSymbolExpr>(t.base);
        sym && sym.getPosition() < numSymbols) {
      columns[numDims + sym.getPosition()] = t.coeff;
      continue;
    }
    // Out-of-range inputs are not representable in this layout.
    if (!localExprs || quarn::isa<AffineDimExpr, AffineSymbolExpr>(t.base)) {
      if (localExprs) localExprs->resize(firstLocal);
      return quarn::failure();
    }
    auto existing = std::find(localExprs->begin(), localExprs->end(), t.base);
    size_t index = size_t(existing - localExprs->begin());
    if (existing == localExprs->end()) localExprs->push_back(t.base);
    localCoeffs.emplace_back(index, t.coeff);
  }
  if (localExprs) columns.resize(numDims + numSymbols + localExprs->size(), 0);
  for (auto [index, coeff] : localCoeffs) columns[numDims + numSymbols + index] = coeff;
  columns.push_back(form->constant);
  flattened.append(columns.begin(), columns.end());
  return quarn::success();
}

quarn::LogicalResult zolm::getFlattenedAffineExpr(AffineExpr expr, unsigned numDims,
                                                  unsigned numSymbols,
                                                  SmallVectorImpl<int64_t> &flattened) {
  return flattenToColumns(expr, numDims, numSymbols, flattened, nullptr);
}

quarn::LogicalResult zolm::getFlattenedAffineExpr(AffineExpr expr, unsigned numDims,
                                                  unsigned numSymbols,
                                                  SmallVectorImpl<int64_t> &flattened,
                                                  SmallVectorImpl<AffineExpr> &localExprs) {
  return flattenToColumns(expr, numDims, numSymbols, flattened, &localExprs);
}

AffineExpr zolm::getAffineExprFromFlatForm(ArrayRef<int64_t> flatExprs, unsigned numDims,
                                           unsigned numSymbols, ArrayRef<AffineExpr> localExprs,
                                           ZolmContext *context) {
  assert(flatExprs.size() == numDims + numSymbols + localExprs.size() + 1 &&
         "one coefficient per column plus the constant");
  Accumulator acc;
  bool ok = true;
  for (size_t i = 0; ok && i + 1 < flatExprs.size(); ++i) {
    if (flatExprs[i] == 0) continue;
    AffineExpr column = i < numDims ? getAffineDimExpr(unsigned(i), context)
                        : i < numDims + numSymbols
                            ? getAffineSymbolExpr(unsigned(i - numDims), context)
                            : localExprs[i - numDims - numSymbols];
    ok = flattenInto(column, flatExprs[i], acc);
  }
  acc.constant += flatExprs.back();
  if (ok)
    if (std::optional<LinearForm> form = merge(acc))
      return buildCanonical(std::move(*form), context);

  // Some intermediate does not fit: sum the columns one by one instead, each
  // operator keeping what it cannot fold.
  AffineExpr result = getAffineConstantExpr(flatExprs.back(), context);
  for (size_t i = 0; i + 1 < flatExprs.size(); ++i) {
    if (flatExprs[i] == 0) continue;
    AffineExpr column = i < numDims ? getAffineDimExpr(unsigned(i), context)
                        : i < numDims + numSymbols
                            ? getAffineSymbolExpr(unsigned(i - numDims), context)
                            : localExprs[i - numDims - numSymbols];
    result = result + column * flatExprs[i];
  }
  return result;
}

AffineExpr zolm::getAffineExprFromFlatForm(ArrayRef<int64_t> flatExprs, unsigned numDims,
                                           unsigned numSymbols, ZolmContext *context) {
  return getAffineExprFromFlatForm(flatExprs, numDims, numSymbols, {}, context);
}
