// Interval arithmetic over the signed and unsigned readings.

#include "IntRangeInference.h"

#include <algorithm>
#include <functional>

namespace zolm {
namespace arith {
namespace detail {

namespace {
using quarn::APInt;

// Bounds an integer result from the two intervals each operand range carries, one read as unsigned
// and one as signed. The arithmetic and bitwise functions check the widths, then try an exact fold
// of two constants, and only then work on interval ends. Add, subtract and multiply compute both
// readings separately and join them, so a wrap in one reading leaves the bounds of the other
// intact. And, or, min/max and the extensions reason in a single reading and build the answer from
// it. Comparisons give a one-bit range. No state is kept between calls.
const APInt &umin(const APInt &a, const APInt &b) { return a.ult(b) ? a : b; }
const APInt &umax(const APInt &a, const APInt &b) { return a.ugt(b) ? a : b; }
const APInt &smin(const APInt &a, const APInt &b) { return a.slt(b) ? a : b; }
const APInt &smax(const APInt &a, const APInt &b) { return a.sgt(b) ? a : b; }

// APInt arithmetic and comparisons need equal widths, so the two-operand functions test this
// before combining any bounds and turn a mismatch into nullopt.
bool sameWidth(const Ranges &lhs, const Ranges &rhs) {
  return lhs.getBitWidth() == rhs.getBitWidth();
}

/// Both constant: the exact (wrapped) result.
std::optional<Ranges> foldConstants(const Ranges &lhs, const Ranges &rhs,
                                    APInt (*fn)(const APInt &, const APInt &)) {
  // Two constants that wrap still have one known result: for i8, 200 + 100 gives exactly 44, while
  // the unsigned interval path would widen to [0, 255].
  std::optional<APInt> a = lhs.getConstantValue(), b = rhs.getConstantValue();
  if (!a || !b) return std::nullopt;
  return Ranges::constant(fn(*a, *b));
}

/// The bounds [lo, hi] unless an end overflowed, else the whole interval.
Ranges unsignedOrFull(const APInt &lo, const APInt &hi, bool overflow) {
  unsigned width = lo.getBitWidth();
  // A wrapped end can land below the other one or leave out reachable values, so one overflow
  // discards both ends.
  if (overflow) return Ranges::range(APInt::getZero(width), APInt::getAllOnes(width), false);
  return Ranges::range(lo, hi, false);
}
Ranges signedOrFull(const APInt &lo, const APInt &hi, bool overflow) {
  unsigned width = lo.getBitWidth();
  // For i8 this whole interval is [-128, 127].
  if (overflow)
    return Ranges::range(APInt::getSignedMinValue(width), APInt::getSignedMaxValue(width), true);
  return Ranges::range(lo, hi, true);
}
/// The unsigned interval of one and the signed interval of the other.
Ranges combine(const Ranges &unsignedPart, const Ranges &signedPart) {
  // Each part is precise only in its own reading, so its bounds for the other reading are dropped
  // here.
  return Ranges(unsignedPart.umin(), unsignedPart.umax(), signedPart.smin(), signedPart.smax());
}
} // namespace

std::optional<Ranges> inferAdd(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) += b; }))
    return exact;
  bool uLo = false, uHi = false, sLo = false, sHi = false;
  // A sum grows with both operands, so low + low and high + high bound it. For i8, [100, 120] +
  // [10, 20] is [110, 140] unsigned; signed, 140 exceeds 127, so that reading becomes full.
  APInt ulo = lhs.umin().uadd_ov(rhs.umin(), uLo), uhi = lhs.umax().uadd_ov(rhs.umax(), uHi);
  APInt slo = lhs.smin().sadd_ov(rhs.smin(), sLo), shi = lhs.smax().sadd_ov(rhs.smax(), sHi);
  return combine(unsignedOrFull(ulo, uhi, uLo || uHi), signedOrFull(slo, shi, sLo || sHi));
}

std::optional<Ranges> inferSub(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) -= b; }))
    return exact;
  bool uLo = false, uHi = false, sLo = false, sHi = false;
  // A difference is smallest when the most is taken away, so the ends of rhs are crossed. [0, 10]
  // - [1, 3] borrows at the low end unsigned and becomes full, while signed it stays [-3, 9].
  APInt ulo = lhs.umin().usub_ov(rhs.umax(), uLo), uhi = lhs.umax().usub_ov(rhs.umin(), uHi);
  APInt slo = lhs.smin().ssub_ov(rhs.smax(), sLo), shi = lhs.smax().ssub_ov(rhs.smin(), sHi);
  return combine(unsignedOrFull(ulo, uhi, uLo || uHi), signedOrFull(slo, shi, sLo || sHi));
}

std::optional<Ranges> inferMul(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) *= b; }))
    return exact;
  bool uLo = false, uHi = false;
  // Unsigned factors are never negative, so the product grows with both and the two matching ends
  // are enough.
  APInt ulo = lhs.umin().umul_ov(rhs.umin(), uLo), uhi = lhs.umax().umul_ov(rhs.umax(), uHi);
  // Signed products reach their extremes at the corners of the box.
  bool sOverflow = false;
  // A negative factor reverses the order, so any corner can be an extreme: [-3, 2] * [-5, 4] has
  // corners 15, -12, -10 and 8, giving [-12, 15].
  const APInt *lhsEnds[] = {&lhs.smin(), &lhs.smax()};
  const APInt *rhsEnds[] = {&rhs.smin(), &rhs.smax()};
  // Both are empty only until the first corner; the loops visit four corners, so the dereferences
  // below have values.
  std::optional<APInt> slo, shi;
  for (const APInt *a : lhsEnds) {
    for (const APInt *b : rhsEnds) {
      bool overflow = false;
      APInt product = a->smul_ov(*b, overflow);
      // The flag gathers over the corners because a single wrapped product makes the comparisons
      // below meaningless; signedOrFull then ignores both ends.
      sOverflow = sOverflow || overflow;
      if (!slo || product.slt(*slo)) slo = product;
      if (!shi || product.sgt(*shi)) shi = product;
    }
  }
  return combine(unsignedOrFull(ulo, uhi, uLo || uHi), signedOrFull(*slo, *shi, sOverflow));
}

// The result cannot exceed either operand, so the smaller upper bound holds: [8, 12] & [0, 5]
// gives [0, 5]. The lower bound is 0 because the operands may share no set bits.
std::optional<Ranges> inferAnd(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) &= b; }))
    return exact;
  // Clearing bits never makes a value larger.
  return Ranges::fromUnsigned(APInt::getZero(lhs.getBitWidth()), umin(lhs.umax(), rhs.umax()));
}

// The result is at least as large as either operand, so the larger lower bound holds: for i8, [4,
// 9] | [16, 20] gives [16, 255].
std::optional<Ranges> inferOr(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) |= b; }))
    return exact;
  // Setting bits never makes a value smaller.
  return Ranges::fromUnsigned(umax(lhs.umin(), rhs.umin()), APInt::getAllOnes(lhs.getBitWidth()));
}

std::optional<Ranges> inferXor(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  if (auto exact =
          foldConstants(lhs, rhs, [](const APInt &a, const APInt &b) { return APInt(a) ^= b; }))
    return exact;
  // Xor can set and clear bits alike, so it is not monotonic in its operands and the intervals are
  // not used; only two constants give a tighter answer.
  return Ranges::maxRange(lhs.getBitWidth());
}

// Min and max are monotonic in both operands, so applying the op to the lows and to the highs
// gives the bounds: [1, 10] with [4, 6] has minimum [1, 6] and maximum [4, 10]. Nothing can wrap,
// so no overflow check is needed.
std::optional<Ranges> inferMinS(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  return Ranges::fromSigned(smin(lhs.smin(), rhs.smin()), smin(lhs.smax(), rhs.smax()));
}
std::optional<Ranges> inferMaxS(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  return Ranges::fromSigned(smax(lhs.smin(), rhs.smin()), smax(lhs.smax(), rhs.smax()));
}
std::optional<Ranges> inferMinU(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  return Ranges::fromUnsigned(umin(lhs.umin(), rhs.umin()), umin(lhs.umax(), rhs.umax()));
}
std::optional<Ranges> inferMaxU(const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  return Ranges::fromUnsigned(umax(lhs.umin(), rhs.umin()), umax(lhs.umax(), rhs.umax()));
}

std::optional<Ranges> inferCmp(CmpIPredicate pred, const Ranges &lhs, const Ranges &rhs) {
  if (!sameWidth(lhs, rhs)) return std::nullopt;
  // Whether `lhs pred rhs` holds for all values, for none, or is open.
  auto decide = [&](CmpIPredicate p) -> std::optional<bool> {
    switch (p) {
    case CmpIPredicate::slt:
      // True needs the largest lhs below the smallest rhs; false needs the smallest lhs at or
      // above the largest rhs. [0, 4] < [5, 9] is true, but [0, 5] < [5, 9] stays open because 5 <
      // 5 fails while 0 < 5 holds.
      if (lhs.smax().slt(rhs.smin())) return true;
      if (lhs.smin().sge(rhs.smax())) return false;
      return std::nullopt;
    case CmpIPredicate::sle:
      // Touching ends now count as true: [0, 5] <= [5, 9] holds for all pairs.
      if (lhs.smax().sle(rhs.smin())) return true;
      if (lhs.smin().sgt(rhs.smax())) return false;
      return std::nullopt;
    case CmpIPredicate::ult:
      if (lhs.umax().ult(rhs.umin())) return true;
      if (lhs.umin().uge(rhs.umax())) return false;
      return std::nullopt;
    case CmpIPredicate::ule:
      if (lhs.umax().ule(rhs.umin())) return true;
      if (lhs.umin().ugt(rhs.umax())) return false;
      return std::nullopt;
    default:
      return std::nullopt;
    }
  };
  std::optional<bool> result;
  switch (pred) {
  case CmpIPredicate::eq:
  case CmpIPredicate::ne: {
    std::optional<APInt> a = lhs.getConstantValue(), b = rhs.getConstantValue();
    // Being apart in one reading is enough to prove the values differ, since equal bit patterns
    // are equal in both.
    bool disjoint = lhs.smax().slt(rhs.smin()) || rhs.smax().slt(lhs.smin()) ||
                    lhs.umax().ult(rhs.umin()) || rhs.umax().ult(lhs.umin());
    if (a && b)
      result = *a == *b;
    else if (disjoint)
      result = false;
    // The result was worked out for eq, so ne flips it; an open result stays open.
    if (result && pred == CmpIPredicate::ne) result = !*result;
    break;
  }
  case CmpIPredicate::slt:
  case CmpIPredicate::sle:
  case CmpIPredicate::ult:
  case CmpIPredicate::ule:
    result = decide(pred);
    break;
  case CmpIPredicate::sgt:
  case CmpIPredicate::sge:
  case CmpIPredicate::ugt:
  case CmpIPredicate::uge:
    // a > b is !(a <= b), a >= b is !(a < b).
    result = decide(invertPredicate(pred));
    // Only a decided answer may be negated; nullopt must still end in the full one-bit range.
    if (result) result = !*result;
    break;
  }
  if (result) return Ranges::constant(APInt(1, *result ? 1 : 0));
  return Ranges::maxRange(1);
}

// Sign extension keeps signed order, so the extended signed ends still bound the value.
Ranges inferSignExtend(const Ranges &value, unsigned width) {
  return Ranges::fromSigned(value.smin().sext(width), value.smax().sext(width));
}

// Zero extension keeps unsigned order, so the unsigned ends are the ones to widen.
Ranges inferZeroExtend(const Ranges &value, unsigned width) {
  return Ranges::fromUnsigned(value.umin().zext(width), value.umax().zext(width));
}

Ranges inferTruncate(const Ranges &value, unsigned width) {
  // The low bits keep the order of the values only when no value loses a
  // high bit that matters in the reading.
  if (value.smin().isSignedIntN(width) && value.smax().isSignedIntN(width))
    return Ranges::fromSigned(value.smin().trunc(width), value.smax().trunc(width));
  // Values that fail the signed test may still fit unsigned: truncating i16 [0, 200] to i8 keeps
  // [0, 200], though 200 is above 127. [0, 300] fits neither way and gives the full range.
  if (value.umax().isIntN(width))
    return Ranges::fromUnsigned(value.umin().trunc(width), value.umax().trunc(width));
  return Ranges::maxRange(width);
}

} // namespace detail
} // namespace arith
} // namespace zolm
