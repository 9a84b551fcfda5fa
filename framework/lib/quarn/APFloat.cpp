// Binary floating-point values
//
// Every supported format has at most 53 significand bits and an exponent
// range inside double's, so each value converts to double exactly. Rounding
// into a format is done here on integers (round-to-nearest-even and the
// directed modes); arithmetic runs in double and is rounded once (exact for
// these formats, see the header).

#include "quarn/APFloat.h"
#include "quarn/raw_ostream.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace quarn {

// Stores a floating-point value as a raw bit pattern plus a pointer to its format, and builds each
// operation from the same pieces. Bits are taken apart by decode, rounded on integers by
// roundToFormat and reassembled by Layout::encode; conversions between formats and from integers
// end in that rounding step. Arithmetic widens both operands to double, computes there, and comes
// back through fromDouble. Formats are recognised by the address of these constants, not by their
// contents, so a copied descriptor would not compare as the same format.
static constexpr fltSemantics semIEEEhalf{"IEEEhalf", 16, 11, 15, -14};
static constexpr fltSemantics semBFloat{"BFloat", 16, 8, 127, -126};
static constexpr fltSemantics semFloatTF32{"FloatTF32", 19, 11, 127, -126};
static constexpr fltSemantics semIEEEsingle{"IEEEsingle", 32, 24, 127, -126};
static constexpr fltSemantics semIEEEdouble{"IEEEdouble", 64, 53, 1023, -1022};

const fltSemantics &APFloat::IEEEhalf() { return semIEEEhalf; }
const fltSemantics &APFloat::BFloat() { return semBFloat; }
const fltSemantics &APFloat::FloatTF32() { return semFloatTF32; }
const fltSemantics &APFloat::IEEEsingle() { return semIEEEsingle; }
const fltSemantics &APFloat::IEEEdouble() { return semIEEEdouble; }

namespace {

/// The fields of one format's bit pattern.
struct Layout {
  // The precision counts the implicit leading bit, so one bit fewer is stored as the fraction, and
  // that bit's place in the width goes to the sign. For half (16 bits, precision 11) this gives 10
  // fraction bits, 5 exponent bits and a bias of 15.
  unsigned fractionBits, exponentBits, width;
  uint64_t fractionMask, exponentMask; // exponentMask: all-ones biased exponent
  int bias;
  explicit Layout(const fltSemantics &sem)
      : fractionBits(sem.precision - 1), exponentBits(sem.sizeInBits - sem.precision),
        width(sem.sizeInBits), fractionMask((uint64_t(1) << (sem.precision - 1)) - 1),
        exponentMask((uint64_t(1) << (sem.sizeInBits - sem.precision)) - 1), bias(sem.maxExponent) {}

  // Nothing is masked here: callers must pass a fraction without the implicit bit and a biased
  // exponent that fits, or the fields would run into each other.
  uint64_t encode(bool sign, uint64_t biasedExponent, uint64_t fraction) const {
    uint64_t bits = (biasedExponent << fractionBits) | fraction;
    if (sign) bits |= uint64_t(1) << (width - 1);
    return bits;
  }
};

/// A finite value as significand * 2^exponent, or a special.
struct Decoded {
  enum Kind { Zero, Finite, Infinity, NaN } kind;
  bool sign;
  uint64_t significand; // Finite: the integer significand; NaN: the fraction
  int exponent;
};

// Half 0x3E00 has biased exponent 15 and fraction 512, so it decodes to significand 1536 and
// exponent 15 - 15 - 10 = -10, which is 1536 / 1024 = 1.5.
Decoded decode(const fltSemantics &sem, uint64_t bits) {
  Layout l(sem);
  bool sign = (bits >> (l.width - 1)) & 1;
  uint64_t biased = (bits >> l.fractionBits) & l.exponentMask;
  uint64_t fraction = bits & l.fractionMask;
  if (biased == l.exponentMask)
    return {fraction ? Decoded::NaN : Decoded::Infinity, sign, fraction, 0};
  if (biased == 0) {
    if (fraction == 0) return {Decoded::Zero, sign, 0, 0};
    // Denormals have no implicit bit and share the exponent of the smallest normals. In half,
    // pattern 1 is 1 * 2^(-14 - 10) = 2^-24.
    return {Decoded::Finite, sign, fraction, sem.minExponent - int(l.fractionBits)};
  }
  return {Decoded::Finite, sign, fraction | (uint64_t(1) << l.fractionBits),
          int(biased) - l.bias - int(l.fractionBits)};
}

struct Rounded {
  uint64_t bits;
  APFloat::opStatus status;
};

/// Whether to round the kept magnitude up, given the discarded part
/// (compared against half an ulp) and the rounding mode.
bool roundUp(APFloat::roundingMode rm, bool sign, bool keptOdd, int vsHalf, bool inexact) {
  using RM = APFloat::roundingMode;
  switch (rm) {
  // On a tie the even neighbour wins: a kept value of 2 stays 2, while 3 goes up to 4.
  case RM::NearestTiesToEven: return vsHalf > 0 || (vsHalf == 0 && keptOdd);
  case RM::NearestTiesToAway: return vsHalf >= 0;
  case RM::TowardZero: return false;
  // Directed modes ignore the distance to half an ulp; any discarded amount moves the value, but
  // only towards the side the mode names.
  case RM::TowardPositive: return inexact && !sign;
  case RM::TowardNegative: return inexact && sign;
  }
  return false;
}

/// Rounds sign * (significand + sticky) * 2^exponent into the format, where
/// `sticky` stands for a non-zero amount below the significand's last bit.
Rounded roundToFormat(const fltSemantics &sem, bool sign, uint64_t significand, int exponent,
                      bool sticky, APFloat::roundingMode rm) {
  Layout l(sem);
  int p = int(sem.precision);
  if (significand == 0) {
    // Only a sticky remainder is left: far below the smallest denormal.
    if (!sticky) return {l.encode(sign, 0, 0), APFloat::opOK};
    bool up = roundUp(rm, sign, false, -1, true);
    return {l.encode(sign, 0, up ? 1 : 0), APFloat::opStatus(APFloat::opUnderflow | APFloat::opInexact)};
  }
  int msb = 63 - std::countl_zero(significand);
  int unbiased = exponent + msb;
  // Exponent of the last kept bit: precision p for normals, fixed for
  // denormals.
  int quantum = std::max(unbiased, sem.minExponent) - (p - 1);
  // Number of low bits to discard. Integer 2049 into half: msb 11, quantum 11 - 10 = 1, shift 1,
  // kept 1024, remainder 1 equal to half. The tie keeps the even 1024, giving 2048. For 2051 the
  // kept 1025 is odd, so it becomes 1026, giving 2052.
  int shift = quantum - exponent;
  uint64_t kept;
  bool inexact;
  if (shift <= 0) {
    kept = significand << -shift; // fits: the value has at most p bits
    inexact = sticky;
    if (inexact && roundUp(rm, sign, kept & 1, -1, true)) ++kept;
  } else {
    int vsHalf;
    // The whole significand lies below half of the last kept bit. This case and shift == 64 are
    // split off because shifting a 64-bit integer by 64 or more is undefined in C++.
    if (shift > 64) {
      kept = 0;
      vsHalf = -1;
      inexact = true;
    } else {
      kept = shift == 64 ? 0 : significand >> shift;
      uint64_t rest = shift == 64 ? significand : significand & ((uint64_t(1) << shift) - 1);
      uint64_t half = uint64_t(1) << (shift - 1);
      // A remainder of exactly half is a true tie only without sticky; with it, the value lies
      // just above the midpoint.
      vsHalf = rest > half ? 1 : rest < half ? -1 : (sticky ? 1 : 0);
      inexact = rest != 0 || sticky;
    }
    if (inexact && roundUp(rm, sign, kept & 1, vsHalf, inexact)) ++kept;
  }
  // Only 2^p can reach this, so halving loses no bit. 65520 into half keeps 2047, a tie on an odd
  // value, which rounds to 2048 and becomes 1024 with quantum 6. The exponent is then 16, above
  // 15, so the overflow branch below yields infinity.
  if (kept >> p) { // rounding carried into a new binade
    kept >>= 1;
    ++quantum;
  }
  unsigned status = inexact ? APFloat::opInexact : APFloat::opOK;
  if (kept == 0) {
    if (inexact) status |= APFloat::opUnderflow;
    return {l.encode(sign, 0, 0), APFloat::opStatus(status)};
  }
  // The implicit bit's position decides, after rounding. A denormal that rounds up to 2^(p-1)
  // therefore becomes the smallest normal: in half, 1024 at quantum -24 gives exponent -14, biased
  // 1.
  bool normal = kept >> (p - 1);
  int resultExponent = quantum + (p - 1);
  if (normal && resultExponent > sem.maxExponent) {
    // Overflow: infinity, or the largest finite value when rounding away
    // from infinity.
    using RM = APFloat::roundingMode;
    bool toInf = rm == RM::NearestTiesToEven || rm == RM::NearestTiesToAway ||
                 (rm == RM::TowardPositive && !sign) || (rm == RM::TowardNegative && sign);
    status = APFloat::opOverflow | APFloat::opInexact;
    if (toInf) return {l.encode(sign, l.exponentMask, 0), APFloat::opStatus(status)};
    return {l.encode(sign, l.exponentMask - 1, l.fractionMask), APFloat::opStatus(status)};
  }
  if (!normal) {
    // Underflow is raised only when the small result is also inexact; an exactly represented
    // denormal reports no exception.
    if (inexact) status |= APFloat::opUnderflow;
    return {l.encode(sign, 0, kept), APFloat::opStatus(status)};
  }
  return {l.encode(sign, uint64_t(resultExponent + l.bias), kept & l.fractionMask),
          APFloat::opStatus(status)};
}

/// A NaN of the target format keeping sign and the top of the payload, quiet.
uint64_t convertNaN(const fltSemantics &from, const fltSemantics &to, bool sign, uint64_t fraction,
                    bool *losesInfo) {
  Layout lf(from), lt(to);
  uint64_t payload;
  bool lost;
  if (lt.fractionBits >= lf.fractionBits) {
    payload = fraction << (lt.fractionBits - lf.fractionBits);
    lost = false;
  } else {
    unsigned drop = lf.fractionBits - lt.fractionBits;
    // Narrowing keeps the high payload bits, so the quiet bit, the top of the fraction, lands on
    // the top of the new fraction.
    payload = fraction >> drop;
    lost = (fraction & ((uint64_t(1) << drop) - 1)) != 0;
  }
  uint64_t quietBit = uint64_t(1) << (lt.fractionBits - 1);
  // This test must come before the quiet bit is set. Setting it also keeps the fraction non-zero:
  // a payload whose kept bits are all zero would otherwise encode infinity.
  if (!(payload & quietBit)) lost = true; // a signaling NaN becomes quiet
  payload |= quietBit;
  if (losesInfo) *losesInfo = lost;
  return lt.encode(sign, lt.exponentMask, payload & lt.fractionMask);
}

uint64_t doubleBits(double d) { return std::bit_cast<uint64_t>(d); }

} // namespace


// Construction


APFloat::APFloat(double value) : sem(&semIEEEdouble), bits(64, doubleBits(value)) {}
APFloat::APFloat(float value) : sem(&semIEEEsingle), bits(32, std::bit_cast<uint32_t>(value)) {}

// The value keeps the address of the semantics, so the descriptor must outlive it.
APFloat::APFloat(const fltSemantics &semantics, const APInt &pattern) : sem(&semantics), bits(pattern) {
  assert(pattern.getBitWidth() == semantics.sizeInBits && "bit pattern of the wrong width");
}

static APFloat::opStatus roundInto(const fltSemantics &to, const fltSemantics &from, uint64_t fromBits,
                                   APFloat::roundingMode rm, uint64_t &result, bool *losesInfo) {
  Decoded d = decode(from, fromBits);
  Layout lt(to);
  switch (d.kind) {
  case Decoded::NaN:
    // A NaN conversion returns opOK even when payload bits are dropped or a signaling NaN is
    // quieted; only losesInfo tells.
    result = convertNaN(from, to, d.sign, d.significand, losesInfo);
    return APFloat::opOK;
  case Decoded::Infinity:
    result = lt.encode(d.sign, lt.exponentMask, 0);
    if (losesInfo) *losesInfo = false;
    return APFloat::opOK;
  case Decoded::Zero:
    result = lt.encode(d.sign, 0, 0);
    if (losesInfo) *losesInfo = false;
    return APFloat::opOK;
  case Decoded::Finite: break;
  }
  Rounded r = roundToFormat(to, d.sign, d.significand, d.exponent, false, rm);
  result = r.bits;
  if (losesInfo) *losesInfo = (r.status & APFloat::opInexact) != 0;
  return r.status;
}

// The status is dropped, so losesInfo is the caller's only sign of rounding or overflow: 65520
// into half silently becomes infinity when it is null.
APFloat APFloat::fromDouble(const fltSemantics &semantics, double value, bool *losesInfo) {
  uint64_t result;
  (void)roundInto(semantics, semIEEEdouble, doubleBits(value), rmNearestTiesToEven, result, losesInfo);
  return APFloat(&semantics, APInt(semantics.sizeInBits, result));
}

APFloat APFloat::getZero(const fltSemantics &s, bool negative) {
  return APFloat(&s, APInt(s.sizeInBits, Layout(s).encode(negative, 0, 0)));
}
APFloat APFloat::getInf(const fltSemantics &s, bool negative) {
  Layout l(s);
  return APFloat(&s, APInt(s.sizeInBits, l.encode(negative, l.exponentMask, 0)));
}
APFloat APFloat::getQNaN(const fltSemantics &s, bool negative) {
  Layout l(s);
  return APFloat(&s, APInt(s.sizeInBits, l.encode(negative, l.exponentMask, uint64_t(1) << (l.fractionBits - 1))));
}
// The all-ones exponent is reserved for infinity and NaN, so the largest finite value sits one
// below it with a full fraction: in half, 2047 * 2^5 = 65504.
APFloat APFloat::getLargest(const fltSemantics &s, bool negative) {
  Layout l(s);
  return APFloat(&s, APInt(s.sizeInBits, l.encode(negative, l.exponentMask - 1, l.fractionMask)));
}
APFloat APFloat::getSmallest(const fltSemantics &s, bool negative) {
  return APFloat(&s, APInt(s.sizeInBits, Layout(s).encode(negative, 0, 1)));
}
APFloat APFloat::getSmallestNormalized(const fltSemantics &s, bool negative) {
  return APFloat(&s, APInt(s.sizeInBits, Layout(s).encode(negative, 1, 0)));
}
APFloat APFloat::getOne(const fltSemantics &s, bool negative) {
  Layout l(s);
  return APFloat(&s, APInt(s.sizeInBits, l.encode(negative, uint64_t(l.bias), 0)));
}


// Classification and conversion


static Decoded decodeSelf(const fltSemantics &sem, const APInt &bits) {
  // The low word holds the whole pattern, since no format here is wider than 64 bits.
  return decode(sem, bits.getLowWord());
}

bool APFloat::isZero() const { return decodeSelf(*sem, bits).kind == Decoded::Zero; }
bool APFloat::isNaN() const { return decodeSelf(*sem, bits).kind == Decoded::NaN; }
bool APFloat::isInfinity() const { return decodeSelf(*sem, bits).kind == Decoded::Infinity; }
bool APFloat::isSignaling() const {
  Decoded d = decodeSelf(*sem, bits);
  // The quiet bit is the top fraction bit, at precision - 2 (bit 9 in half); a NaN with it clear
  // is signaling.
  return d.kind == Decoded::NaN && !((d.significand >> (sem->precision - 2)) & 1);
}
bool APFloat::isNormal() const {
  Decoded d = decodeSelf(*sem, bits);
  // decode sets bit precision - 1 for normals only, so this one bit separates them from denormals.
  // Zero has its own kind and is neither.
  return d.kind == Decoded::Finite && ((d.significand >> (sem->precision - 1)) & 1);
}
bool APFloat::isDenormal() const {
  Decoded d = decodeSelf(*sem, bits);
  return d.kind == Decoded::Finite && !((d.significand >> (sem->precision - 1)) & 1);
}

double APFloat::convertToDouble() const {
  // Doubles return their bits untouched, so even a signaling NaN keeps its pattern here; from the
  // other formats it comes out quiet.
  if (sem == &semIEEEdouble) return std::bit_cast<double>(bits.getLowWord());
  uint64_t result;
  (void)roundInto(semIEEEdouble, *sem, bits.getLowWord(), rmNearestTiesToEven, result, nullptr);
  return std::bit_cast<double>(result);
}

float APFloat::convertToFloat() const {
  uint64_t result;
  (void)roundInto(semIEEEsingle, *sem, bits.getLowWord(), rmNearestTiesToEven, result, nullptr);
  return std::bit_cast<float>(uint32_t(result));
}

bool APFloat::isInteger() const {
  if (!isFinite()) return false;
  double d = convertToDouble();
  return std::trunc(d) == d;
}

APFloat::opStatus APFloat::convert(const fltSemantics &to, roundingMode rm, bool *losesInfo) {
  uint64_t result;
  // The old format and bits are both inputs to the rounding, so they may be overwritten only after
  // it.
  opStatus status = roundInto(to, *sem, bits.getLowWord(), rm, result, losesInfo);
  sem = &to;
  bits = APInt(to.sizeInBits, result);
  return status;
}

APFloat::opStatus APFloat::convertFromAPInt(const APInt &value, bool isSigned, roundingMode rm) {
  bool sign = isSigned && value.isNegative();
  // Negating the most negative value wraps to the same bits, which read as unsigned are the right
  // magnitude: i8 -128 gives 0x80, that is 128.
  APInt magnitude = sign ? -value : value;
  uint64_t significand;
  int exponent = 0;
  bool sticky = false;
  unsigned active = magnitude.getActiveBits();
  if (active <= 64) {
    significand = active ? magnitude.getLowWord() : 0;
  } else {
    // Wider magnitudes keep their top 64 bits, and sticky records whether any bit below them was
    // set. 2^64 + 1 has 65 active bits, so shift is 1, the significand 2^63, the exponent 1 and
    // sticky true.
    unsigned shift = active - 64;
    significand = magnitude.lshr(shift).getLowWord();
    sticky = magnitude.countTrailingZeros() < shift;
    exponent = int(shift);
  }
  Rounded r = roundToFormat(*sem, sign, significand, exponent, sticky, rm);
  bits = APInt(sem->sizeInBits, r.bits);
  return r.status;
}

APFloat::opStatus APFloat::convertToInteger(APInt &result, bool isSigned, roundingMode rm,
                                            bool *isExact) const {
  unsigned width = result.getBitWidth();
  if (isExact) *isExact = false;
  Decoded d = decodeSelf(*sem, bits);
  if (d.kind == Decoded::NaN || d.kind == Decoded::Infinity) {
    result = APInt(width, 0);
    return opInvalidOp;
  }
  if (d.kind == Decoded::Zero) {
    result = APInt(width, 0);
    if (isExact) *isExact = true;
    return opOK;
  }
  // Integer part of the magnitude, rounded by rm.
  unsigned wide = std::max(width, 64u + unsigned(std::max(d.exponent, 0))) + 2;
  // Wide enough for a 64-bit significand shifted left by the exponent, with spare bits on top, so
  // the range check sees the full magnitude before anything is cut off.
  APInt magnitude(wide, 0);
  bool inexact = false;
  if (d.exponent >= 0) {
    magnitude = APInt(wide, d.significand).shl(unsigned(d.exponent));
  } else {
    // Half 2.5 is 1280 * 2^-9: shift 9 keeps 2 with remainder 256, exactly half, so nearest-even
    // gives 2. For 3.5, kept is 3 with the same tie, which gives 4.
    unsigned shift = unsigned(-d.exponent);
    uint64_t kept = shift >= 64 ? 0 : d.significand >> shift;
    int vsHalf;
    if (shift > 64) {
      vsHalf = -1;
    } else {
      uint64_t rest = shift == 64 ? d.significand : d.significand & ((uint64_t(1) << shift) - 1);
      uint64_t half = uint64_t(1) << (shift - 1);
      vsHalf = rest > half ? 1 : rest < half ? -1 : 0;
      inexact = rest != 0;
    }
    // The value is non-zero though no integer bit is kept, so a directed mode can still round it
    // to 1.
    if (shift > 64) inexact = true;
    APInt k(wide, kept);
    if (inexact && roundUp(rm, d.sign, kept & 1, vsHalf, true)) ++k;
    magnitude = std::move(k);
  }
  // Range check against the target width.
  bool fits;
  if (isSigned) {
    unsigned active = magnitude.getActiveBits();
    // A signed magnitude needs fewer active bits than the width, except for the most negative
    // value: -128 fits i8 because 128 has 8 active bits and 7 trailing zeros, while +128 does not.
    fits = width && (active < width ||
                     (d.sign && active == width && magnitude.countTrailingZeros() == width - 1));
  } else {
    // A negative value fits an unsigned target only if it rounded to zero: -0.5 towards zero gives
    // 0 and is inexact, while -1.0 is rejected.
    fits = (!d.sign || magnitude.isZero()) && magnitude.getActiveBits() <= width;
  }
  // Out-of-range values give zero with opInvalidOp; they are not clamped to the nearest limit.
  if (!fits) {
    result = APInt(width, 0);
    return opInvalidOp;
  }
  APInt value = magnitude.trunc(width);
  if (d.sign) value.negate();
  result = std::move(value);
  if (isExact) *isExact = !inexact;
  return inexact ? opInexact : opOK;
}


// Arithmetic


namespace {
enum class BinOp { Add, Sub, Mul, Div, Mod };

/// The double result and whether computing it in double was inexact. The
/// error terms are exact in round-to-nearest when no overflow occurs.
double computeInDouble(BinOp op, double a, double b, bool &inexact) {
  double r = 0;
  inexact = false;
  switch (op) {
  case BinOp::Add:
  case BinOp::Sub: {
    double bb = op == BinOp::Add ? b : -b;
    r = a + bb;
    // With an infinite or NaN sum the error terms would be meaningless; binaryOp detects overflow
    // from the operands and the result instead.
    if (std::isfinite(r)) {
      // TwoSum: the exact rounding error of a + bb.
      double a1 = r - bb, b1 = r - a1;
      // The parentheses matter: algebraically this is zero, so compiling with floating-point
      // reassociation enabled would lose the rounding error.
      double err = (a - a1) + (bb - b1);
      inexact = err != 0;
    }
    break;
  }
  case BinOp::Mul:
    r = a * b;
    // fma does not round the product before subtracting r, so the difference shows what the plain
    // multiplication rounded away.
    if (std::isfinite(r)) inexact = std::fma(a, b, -r) != 0;
    break;
  case BinOp::Div:
    r = a / b;
    if (std::isfinite(r) && b != 0) inexact = std::fma(-r, b, a) != 0;
    break;
  // fmod is exact, so inexact stays false. A zero divisor gives NaN, which binaryOp turns into
  // opInvalidOp.
  case BinOp::Mod: r = std::fmod(a, b); break;
  }
  return r;
}
} // namespace

static APFloat::opStatus binaryOp(APFloat &lhs, const APFloat &rhs, BinOp op, APFloat::roundingMode rm) {
  assert(&lhs.getSemantics() == &rhs.getSemantics() && "operands of different formats");
  // The mode is only checked, never applied: the arithmetic below uses the host's double
  // operations.
  assert(rm == APFloat::rmNearestTiesToEven && "only round-to-nearest-even arithmetic is supported");
  (void)rm;
  const fltSemantics &sem = lhs.getSemantics();
  double a = lhs.convertToDouble(), b = rhs.convertToDouble();
  bool inexact;
  double r = computeInDouble(op, a, b, inexact);
  unsigned status = APFloat::opOK;
  bool operandNaN = std::isnan(a) || std::isnan(b);
  // Invalid means a NaN made from operands that were not NaN, such as inf - inf or 0 / 0; a NaN
  // merely passed along does not raise it.
  if (std::isnan(r) && !operandNaN) status |= APFloat::opInvalidOp;
  if (op == BinOp::Div && b == 0 && std::isfinite(a) && a != 0) status |= APFloat::opDivByZero;
  bool losesInfo = false;
  APFloat result = APFloat::fromDouble(sem, r, &losesInfo);
  if (std::isinf(r) && std::isfinite(a) && std::isfinite(b) && !(status & APFloat::opDivByZero))
    status |= APFloat::opOverflow | APFloat::opInexact;
  // Overflow may appear only on narrowing: in half, 65504 + 65504 = 131008 is finite in double but
  // becomes infinity here. The test above covers overflow in double itself.
  if (result.isInfinity() && !std::isinf(r)) status |= APFloat::opOverflow | APFloat::opInexact;
  if ((inexact || losesInfo) && !result.isNaN()) {
    status |= APFloat::opInexact;
    // Half 2^-24 * 0.5 is exactly 2^-25 in double, then ties to zero in half, so losesInfo raises
    // both inexact and underflow.
    if (result.isDenormal() || result.isZero()) status |= APFloat::opUnderflow;
  }
  // Written last, after rhs has been read, so a value may be its own right operand.
  lhs = result;
  return APFloat::opStatus(status);
}

APFloat::opStatus APFloat::add(const APFloat &rhs, roundingMode rm) { return binaryOp(*this, rhs, BinOp::Add, rm); }
APFloat::opStatus APFloat::subtract(const APFloat &rhs, roundingMode rm) {
  return binaryOp(*this, rhs, BinOp::Sub, rm);
}
APFloat::opStatus APFloat::multiply(const APFloat &rhs, roundingMode rm) {
  return binaryOp(*this, rhs, BinOp::Mul, rm);
}
APFloat::opStatus APFloat::divide(const APFloat &rhs, roundingMode rm) {
  return binaryOp(*this, rhs, BinOp::Div, rm);
}
APFloat::opStatus APFloat::mod(const APFloat &rhs) {
  return binaryOp(*this, rhs, BinOp::Mod, rmNearestTiesToEven);
}

// Works on the sign bit alone, so zeros and NaNs change sign too and nothing is rounded.
void APFloat::changeSign() { bits.flipBit(sem->sizeInBits - 1); }
void APFloat::clearSign() { bits.clearBit(sem->sizeInBits - 1); }
void APFloat::copySign(const APFloat &rhs) {
  if (isNegative() != rhs.isNegative()) changeSign();
}

APFloat::cmpResult APFloat::compare(const APFloat &rhs) const {
  assert(sem == rhs.sem && "comparing values of different formats");
  // Widening to double is exact, so the order is that of the original values. Both zeros compare
  // equal, which is why totalLess treats them separately.
  double a = convertToDouble(), b = rhs.convertToDouble();
  if (std::isnan(a) || std::isnan(b)) return cmpUnordered;
  if (a < b) return cmpLessThan;
  if (a > b) return cmpGreaterThan;
  return cmpEqual;
}

/// -0.0 orders below +0.0.
static bool totalLess(const APFloat &a, const APFloat &b) {
  if (a.isZero() && b.isZero()) return a.isNegative() && !b.isNegative();
  return a.compare(b) == APFloat::cmpLessThan;
}

APFloat minnum(const APFloat &a, const APFloat &b) {
  // A single NaN is ignored in favour of the other operand; if both are NaN, b is returned. On
  // equal values the result is a.
  if (a.isNaN()) return b;
  if (b.isNaN()) return a;
  return totalLess(b, a) ? b : a;
}
APFloat maxnum(const APFloat &a, const APFloat &b) {
  if (a.isNaN()) return b;
  if (b.isNaN()) return a;
  return totalLess(a, b) ? b : a;
}
APFloat minimum(const APFloat &a, const APFloat &b) {
  // Here a NaN operand wins and is returned with its own sign and payload, the first one if both
  // are NaN.
  if (a.isNaN()) return a;
  if (b.isNaN()) return b;
  return totalLess(b, a) ? b : a;
}
APFloat maximum(const APFloat &a, const APFloat &b) {
  if (a.isNaN()) return a;
  if (b.isNaN()) return b;
  return totalLess(a, b) ? b : a;
}
APFloat minimumnum(const APFloat &a, const APFloat &b) { return minnum(a, b); }
APFloat maximumnum(const APFloat &a, const APFloat &b) { return maxnum(a, b); }


// Text


/// Decides between overflow and underflow for a decimal that from_chars
/// reported out of range: the sign of its decimal magnitude.
static bool decimalIsHuge(StringRef digits) {
  // Positions count digits only, not the point. "1e400" has its point after 1 digit, its first
  // non-zero digit at 0 and exponent 400, so 401 > 0 means huge. "0.001e-400" gives 1 - 3 - 400,
  // which is tiny.
  int64_t pointPos = -1, firstNonZero = -1, index = 0;
  size_t i = 0;
  for (; i < digits.size(); ++i) {
    char c = digits[i];
    if (c == '.') {
      pointPos = index;
      continue;
    }
    if (c == 'e' || c == 'E') break;
    if (c != '0' && firstNonZero < 0) firstNonZero = index;
    ++index;
  }
  if (pointPos < 0) pointPos = index;
  if (firstNonZero < 0) return false;
  int64_t exponent = 0;
  if (i < digits.size()) {
    StringRef e = digits.substr(i + 1);
    bool negative = e.consume_front("-");
    if (!negative) (void)e.consume_front("+");
    for (char c : e) {
      // The cap keeps a long run of exponent digits from overflowing the 64-bit integer.
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), int64_t(1) << 40);
    }
    if (negative) exponent = -exponent;
  }
  return pointPos - firstNonZero + exponent > 0;
}

std::optional<APFloat> APFloat::fromString(const fltSemantics &semantics, StringRef text) {
  bool negative = false;
  StringRef body = text;
  if (body.consume_front("-")) negative = true;
  else (void)body.consume_front("+");
  // from_chars accepts a leading minus itself, so without this test "+-1" would parse as a number.
  if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;

  // No case folding takes place: only the spellings listed are accepted. "NaN" parses, while "nAn"
  // falls through to the character check and is rejected.
  StringRef lower = body;
  if (lower == "inf" || lower == "infinity" || lower == "Inf" || lower == "INF")
    return getInf(semantics, negative);
  if (lower == "nan" || lower == "NaN" || lower == "NAN") return getQNaN(semantics, negative);
  // Only plain decimal digits, a point and an exponent from here on.
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
      return std::nullopt;

  auto finish = [&](auto parsed, std::errc ec, const char *end) -> std::optional<APFloat> {
    // The entire text must be consumed. Checking this first also means decimalIsHuge only sees a
    // complete, well-formed number.
    if (end != body.end()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
      return decimalIsHuge(body) ? getInf(semantics, negative) : getZero(semantics, negative);
    }
    if (ec != std::errc()) return std::nullopt;
    // The sign was stripped before parsing, so it is applied here; negating also turns a parsed
    // "-0" into -0.0.
    if (negative) parsed = -parsed;
    if constexpr (std::is_same_v<decltype(parsed), float>)
      return APFloat(parsed);
    else if (&semantics == &semIEEEdouble)
      return APFloat(parsed);
    else
      return fromDouble(semantics, parsed);
  };
  // Parsing straight to float rounds the decimal once, directly to single precision.
  if (&semantics == &semIEEEsingle) {
    float value = 0;
    auto [end, ec] = std::from_chars(body.begin(), body.end(), value, std::chars_format::general);
    return finish(value, ec, end);
  }
  double value = 0;
  auto [end, ec] = std::from_chars(body.begin(), body.end(), value, std::chars_format::general);
  return finish(value, ec, end);
}

/// Makes a decimal read as a float: "1" -> "1.0", "1e+10" -> "1.0e+10".
static void ensureFloatSpelling(SmallVectorImpl<char> &out, size_t start) {
  bool hasPoint = false;
  // Without an exponent this stays at the end, so ".0" is appended there. Scanning begins at start
  // because the buffer may already hold the caller's text.
  size_t ePos = out.size();
  for (size_t i = start; i < out.size(); ++i) {
    if (out[i] == '.') hasPoint = true;
    if (out[i] == 'e' && ePos == out.size()) ePos = i;
  }
  if (hasPoint) return;
  static const char suffix[] = {'.', '0'};
  out.insert(out.begin() + ptrdiff_t(ePos), suffix, suffix + 2);
}

void APFloat::toString(SmallVectorImpl<char> &out) const {
  Decoded d = decodeSelf(*sem, bits);
  auto append = [&](StringRef s) { out.append(s.begin(), s.end()); };
  // The sign and payload of a NaN are not printed, so text does not preserve them.
  if (d.kind == Decoded::NaN) return append("nan");
  if (d.kind == Decoded::Infinity) return append(d.sign ? "-inf" : "inf");
  if (d.kind == Decoded::Zero) return append(d.sign ? "-0.0" : "0.0");

  char buffer[64];
  size_t start = out.size();
  std::to_chars_result result;
  if (sem == &semIEEEdouble) {
    result = std::to_chars(buffer, buffer + sizeof(buffer), convertToDouble());
  } else if (sem == &semIEEEsingle) {
    result = std::to_chars(buffer, buffer + sizeof(buffer), convertToFloat());
  } else {
    // The shortest precision whose correctly rounded decimal reads back to
    // this value (the double holds the value exactly).
    double value = convertToDouble();
    // Half 0.1 is stored as 0.0999755859375; one digit prints "0.1", which rounds back to the same
    // bits, so the loop stops at once. The bound of 17 ends it in any case, as 17 significant
    // digits identify every double.
    for (int precision = 1;; ++precision) {
      result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general,
                             precision);
      double back = 0;
      std::from_chars(buffer, result.ptr, back, std::chars_format::general);
      if (fromDouble(*sem, back).bitwiseIsEqual(*this) || precision >= 17) break;
    }
  }
  out.append(buffer, result.ptr);
  ensureFloatSpelling(out, start);
}

std::string APFloat::toString() const {
  SmallVector<char, 32> buffer;
  toString(buffer);
  return std::string(buffer.data(), buffer.size());
}

void APFloat::print(raw_ostream &os) const {
  SmallVector<char, 32> buffer;
  toString(buffer);
  os.write(buffer.data(), buffer.size());
}

raw_ostream &operator<<(raw_ostream &os, const APFloat &value) {
  value.print(os);
  return os;
}

hash_code hash_value(const APFloat &value) {
  // The format's address is part of the hash, so equal bit patterns in different formats hash
  // different inputs, and results need not match between runs. The two zeros differ in bits and so
  // also hash different inputs.
  return hash_combine(static_cast<const void *>(value.sem), hash_value(value.bits));
}

} // namespace quarn
