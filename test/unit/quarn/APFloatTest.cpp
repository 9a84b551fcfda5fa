// Binary floating-point tests
//
// The 16-bit formats are checked exhaustively (every bit pattern and every
// halfway point between neighbours); f32 against the hardware's own
// round-to-nearest-even conversions and arithmetic.

#include "quarn/APFloat.h"
#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

using namespace quarn;

namespace {

// Patterns are right-aligned in a uint64_t. Every format used here is at most 64 bits wide, so
// fromBits and bitsOf undo each other without loss.
APFloat fromBits(const fltSemantics &sem, uint64_t bits) {
  return APFloat(sem, APInt(APFloat::getSizeInBits(sem), bits));
}
// Comparing patterns is stricter than comparing values: it tells -0 from +0 and one NaN from
// another.
uint64_t bitsOf(const APFloat &f) { return f.bitcastToAPInt().getZExtValue(); }
// No rounding mode is passed. The halfway rows in the tables below pin the one used to nearest,
// ties to even.
uint64_t roundBits(const fltSemantics &sem, double d) { return bitsOf(APFloat::fromDouble(sem, d)); }

// Half keeps 10 fraction bits, so the step above 1.0 is 2^-10 and 1 + 2^-11 is an exact tie
// between 0x3C00 and 0x3C01.
TEST(APFloat, RoundingFromDoubleIntoHalf) {
  const fltSemantics &h = APFloat::IEEEhalf();
  struct Row {
    // Ties only test anything if the input is exact. 1 + 2^-11 + 2^-40 needs 41 significant bits,
    // which a double's 53 can hold.
    double value;
    uint64_t bits;
  } rows[] = {
      {1.0, 0x3C00},
      {-2.0, 0xC000},
      {0.1, 0x2E66},
      {65504.0, 0x7BFF},                   // largest finite
      {65519.99, 0x7BFF},                  // just below the halfway point to 2^16
      {65520.0, 0x7C00},                   // halfway: ties to even overflows to inf
      {1e10, 0x7C00},
      {-1e10, 0xFC00},
      {1.0 + 0x1p-11, 0x3C00},             // halfway, round down to even
      {1.0 + 3 * 0x1p-11, 0x3C02},         // halfway, round up to even
      {1.0 + 0x1p-11 + 0x1p-40, 0x3C01},   // just above halfway
      {0x1p-14, 0x0400},                   // smallest normal
      {0x1p-14 - 0x1p-25, 0x0400},         // halfway between largest denormal and smallest normal
      {0x1p-14 - 0x1p-24, 0x03FF},         // largest denormal
      {0x1p-24, 0x0001},                   // smallest denormal
      {0x1p-25, 0x0000},                   // halfway to zero: even is zero
      {0x1p-25 * 1.0000001, 0x0001},
      {3 * 0x1p-25, 0x0002},               // halfway between 1 and 2 denormal ulps
      {-0x1p-26, 0x8000},                  // underflows to -0
      {0.0, 0x0000},
      {-0.0, 0x8000},
      {std::numeric_limits<double>::infinity(), 0x7C00},
      {-std::numeric_limits<double>::infinity(), 0xFC00},
      {std::numeric_limits<double>::quiet_NaN(), 0x7E00},
      {std::numeric_limits<double>::denorm_min(), 0x0000},
  };
  for (const Row &r : rows) EXPECT_EQ(roundBits(h, r.value), r.bits) << r.value;
}

// BFloat keeps 7 fraction bits, so ties near 1.0 sit at odd multiples of 2^-8. The largest finite
// value is 2^128 - 2^120 and the overflow boundary is 2^128 - 2^119. The largest float, 2^128 -
// 2^104, lies above that and becomes infinity.
TEST(APFloat, RoundingFromDoubleIntoBFloat) {
  const fltSemantics &b = APFloat::BFloat();
  struct Row {
    double value;
    uint64_t bits;
  } rows[] = {
      {1.0, 0x3F80},
      {0.1, 0x3DCD},
      {1.0 + 0x1p-8, 0x3F80},                        // halfway, down to even
      {1.0 + 3 * 0x1p-8, 0x3F82},                    // halfway, up to even
      {double(std::numeric_limits<float>::max()), 0x7F80}, // above bf16's halfway to 2^128
      {0x1.FEp127, 0x7F7F},                          // largest finite
      {0x1p-126, 0x0080},                            // smallest normal
      {0x1p-133, 0x0001},                            // smallest denormal
      {0x1p-134, 0x0000},                            // halfway to zero
      {3 * 0x1p-134, 0x0002},
      {-0.0, 0x8000},
      {-std::numeric_limits<double>::infinity(), 0xFF80},
      {std::numeric_limits<double>::quiet_NaN(), 0x7FC0},
  };
  for (const Row &r : rows) EXPECT_EQ(roundBits(b, r.value), r.bits) << r.value;
}

/// Every pattern round-trips through double; every halfway point between
/// neighbouring finite values rounds to the even one, and a hair either side
/// rounds to the nearer one.
void checkExhaustively(const fltSemantics &sem) {
  unsigned width = APFloat::getSizeInBits(sem);
  // The sign is the top bit of the format, not of the uint64_t. For a 19-bit format it is bit 18.
  uint64_t signBit = uint64_t(1) << (width - 1);
  // Infinity's pattern directly follows that of the largest finite value. The patterns 0 to inf -
  // 1 are therefore the non-negative finite values in ascending order, which the second loop
  // relies on.
  uint64_t inf = bitsOf(APFloat::getInf(sem));
  for (uint64_t bits = 0; bits < (uint64_t(1) << width); ++bits) {
    APFloat f = fromBits(sem, bits);
    // Only non-NaN patterns are compared, so nothing is required here of a NaN's payload after the
    // trip through double.
    if (f.isNaN()) continue;
    ASSERT_EQ(roundBits(sem, f.convertToDouble()), bits);
  }
  for (uint64_t bits = 0; bits < inf; ++bits) {
    double lo = fromBits(sem, bits).convertToDouble();
    // Above the largest finite value the next neighbour is taken as the power of two where the
    // exponent range ends, since a midpoint with infinity would be useless. For half, lo is 65504
    // and hi is 65536, so mid is 65520, the point from which values round to infinity.
    double hi = bits + 1 == inf ? std::ldexp(1.0, APFloat::semanticsMaxExponent(sem) + 1)
                                : fromBits(sem, bits + 1).convertToDouble();
    double mid = lo + (hi - lo) / 2; // exact: the formats are far narrower than double
    // Neighbouring patterns differ by one, so exactly one of the two has a clear low bit. For the
    // last pair of half, 0x7BFF and 0x7C00, the even one is infinity.
    uint64_t even = (bits & 1) ? bits + 1 : bits;
    for (uint64_t sign : {uint64_t(0), signBit}) {
      // The sign is applied after nextafter has moved the midpoint, so "towards 0" and "towards
      // 1e300" mean smaller and larger magnitude for negative values too.
      double s = sign ? -1.0 : 1.0;
      // ORing in the sign works because no pattern up to infinity uses that bit. With bits 0 and a
      // negative sign, the expected result of the tie is -0.
      ASSERT_EQ(roundBits(sem, s * mid), even | sign) << std::hex << bits;
      // One double step off the midpoint is the smallest deviation a double input can have, so a
      // conversion that drops low bits before deciding the tie fails here.
      ASSERT_EQ(roundBits(sem, s * std::nextafter(mid, 0.0)), bits | sign) << std::hex << bits;
      ASSERT_EQ(roundBits(sem, s * std::nextafter(mid, 1e300)), (bits + 1) | sign) << std::hex << bits;
    }
  }
}

TEST(APFloat, HalfIsExhaustivelyCorrect) { checkExhaustively(APFloat::IEEEhalf()); }
TEST(APFloat, BFloatIsExhaustivelyCorrect) { checkExhaustively(APFloat::BFloat()); }
TEST(APFloat, TF32IsExhaustivelyCorrect) { checkExhaustively(APFloat::FloatTF32()); }

TEST(APFloat, SingleMatchesHardwareConversionAndArithmetic) {
  // A fixed seed repeats the same sequence on each run, so a failing case can be reproduced.
  std::mt19937_64 rng(42);
  const fltSemantics &f = APFloat::IEEEsingle();
  // A random 11-bit exponent field mostly falls outside f32's range, so the bulk of these inputs
  // round to zero or infinity. Rounding inside the range depends on randomFloatNear.
  auto randomDouble = [&] {
    // Random bit patterns cover denormals, huge values, NaN and infinity.
    return std::bit_cast<double>(rng());
  };
  auto randomFloatNear = [&] {
    // Exponents around f32's range, including its denormals.
    double m = double(rng() >> 11) * 0x1p-53;
    // The scale exponent runs from -160 to 139, past both ends of f32's range, which goes from
    // 2^-149 to just under 2^128.
    return float(std::ldexp(m, int(rng() % 300) - 160));
  };
  for (int i = 0; i < 200000; ++i) {
    // Odd rounds take raw patterns. Even rounds take a float and enlarge it by at most 4 * 2^-30,
    // far less than half an f32 step, so the result must round back to that float.
    double d = i % 2 ? randomDouble() : double(randomFloatNear()) * (1 + 0x1p-30 * double(rng() % 5));
    float expected = float(d);
    // NaN inputs are left out, so the test does not depend on which NaN pattern the hardware
    // produces.
    if (std::isnan(d)) continue;
    ASSERT_EQ(roundBits(f, d), std::bit_cast<uint32_t>(expected)) << d;
  }
  for (int i = 0; i < 100000; ++i) {
    float a = randomFloatNear(), b = randomFloatNear();
    // randomFloatNear never returns a negative number. Flipping b half the time makes x + y cancel
    // as well as accumulate, and gives products and quotients of both signs.
    if (rng() & 1) b = -b;
    APFloat x(a), y(b);
    ASSERT_EQ(bitsOf(x + y), std::bit_cast<uint32_t>(a + b)) << a << " + " << b;
    ASSERT_EQ(bitsOf(x - y), std::bit_cast<uint32_t>(a - b)) << a << " - " << b;
    ASSERT_EQ(bitsOf(x * y), std::bit_cast<uint32_t>(a * b)) << a << " * " << b;
    // This is false for -0 as well as +0. Division by zero is checked with its status in
    // HalfArithmeticRoundsOnce.
    if (b != 0) {
      ASSERT_EQ(bitsOf(x / y), std::bit_cast<uint32_t>(a / b)) << a << " / " << b;
      // mod changes its object and returns a status, so the lambda works on a copy and x stays
      // intact. std::fmod is exact and takes the sign of a, which makes it a bit-for-bit
      // reference.
      ASSERT_EQ(bitsOf([&] { APFloat r = x; (void)r.mod(y); return r; }()),
                std::bit_cast<uint32_t>(std::fmod(a, b)));
    }
  }
}

// The arithmetic methods change r in place and return the status of that call, so r is reloaded
// before each case.
TEST(APFloat, HalfArithmeticRoundsOnce) {
  const fltSemantics &h = APFloat::IEEEhalf();
  // These are 1.0 and the next half above it, 1 + 2^-10. Adding 2^-11 to either one gives an exact
  // tie.
  APFloat one = fromBits(h, 0x3C00), next = fromBits(h, 0x3C01);
  APFloat halfUlp = APFloat::fromDouble(h, 0x1p-11);
  APFloat r = one;
  EXPECT_EQ(r.add(halfUlp), APFloat::opInexact);
  EXPECT_EQ(bitsOf(r), 0x3C00u); // tie to even
  r = next;
  EXPECT_EQ(r.add(halfUlp), APFloat::opInexact);
  // The tie is now between 0x3C01 and 0x3C02, so the even choice is upwards. Together with the
  // case before, this rules out both plain truncation and always rounding ties up.
  EXPECT_EQ(bitsOf(r), 0x3C02u);
  r = one;
  EXPECT_EQ(r.add(one), APFloat::opOK);
  EXPECT_EQ(bitsOf(r), 0x4000u);
  APFloat big = APFloat::getLargest(h);
  r = big;
  // 0x4000 is 2.0, and 65504 * 2 is beyond 65520, where rounding reaches infinity. Status values
  // are flags, and overflow comes together with inexact.
  EXPECT_EQ(r.multiply(fromBits(h, 0x4000)), APFloat::opOverflow | APFloat::opInexact);
  EXPECT_TRUE(r.isPosInfinity());
  r = one;
  // The infinity from dividing by zero counts as exact, so neither overflow nor inexact is
  // reported.
  EXPECT_EQ(r.divide(APFloat::getZero(h)), APFloat::opDivByZero);
  EXPECT_TRUE(r.isPosInfinity());
  r = APFloat::getInf(h);
  EXPECT_EQ(r.subtract(APFloat::getInf(h)), APFloat::opInvalidOp);
  EXPECT_TRUE(r.isNaN());
  r = APFloat::getSmallest(h);
  // 2^-24 / 2 is halfway between zero and the smallest denormal. The tie goes to the even pattern,
  // zero, and the lost value is reported as underflow and inexact.
  EXPECT_EQ(r.divide(fromBits(h, 0x4000)), APFloat::opUnderflow | APFloat::opInexact);
  EXPECT_TRUE(r.isPosZero());
}

TEST(APFloat, SpecialValuesAndClassification) {
  for (const fltSemantics *sem : {&APFloat::IEEEhalf(), &APFloat::BFloat(), &APFloat::FloatTF32(),
                                  &APFloat::IEEEsingle(), &APFloat::IEEEdouble()}) {
    // The checks below run once per format on the same source lines; the trace adds the format's
    // name to a failure.
    SCOPED_TRACE(sem->name);
    APFloat pz = APFloat::getZero(*sem), nz = APFloat::getZero(*sem, true);
    EXPECT_TRUE(pz.isPosZero() && nz.isNegZero());
    EXPECT_FALSE(pz.bitwiseIsEqual(nz));
    // The two zeros are numerically equal although their patterns differ, so compare and
    // bitwiseIsEqual cannot stand in for each other.
    EXPECT_EQ(pz.compare(nz), APFloat::cmpEqual);
    APFloat nan = APFloat::getQNaN(*sem);
    EXPECT_TRUE(nan.isNaN() && !nan.isSignaling() && !nan.isInfinity());
    // A NaN is unordered even against itself, yet bitwise equal to itself. Code that needs to find
    // a NaN again has to use the bitwise test.
    EXPECT_EQ(nan.compare(nan), APFloat::cmpUnordered);
    EXPECT_TRUE(nan.bitwiseIsEqual(nan));
    EXPECT_TRUE(APFloat::getInf(*sem, true).isNegInfinity());
    EXPECT_TRUE(APFloat::getSmallest(*sem).isDenormal());
    EXPECT_TRUE(APFloat::getSmallestNormalized(*sem).isNormal());
    EXPECT_TRUE(APFloat::getLargest(*sem).isFinite());
    EXPECT_EQ(APFloat::getOne(*sem).convertToDouble(), 1.0);
    EXPECT_EQ(APFloat::getOne(*sem, true).convertToDouble(), -1.0);
    // Formats are identified by address, so a value must refer to the very same semantics object
    // that the accessor returns.
    EXPECT_EQ(&APFloat::getZero(*sem).getSemantics(), sem);
    EXPECT_TRUE(APFloat::getOne(*sem).isInteger());
    EXPECT_EQ(hash_value(APFloat::getOne(*sem)), hash_value(APFloat::getOne(*sem)));
    // Hashing follows bitwiseIsEqual, not compare: the zeros compare equal but hash differently.
    EXPECT_NE(hash_value(pz), hash_value(nz));
  }
  EXPECT_EQ(APFloat::getSizeInBits(APFloat::FloatTF32()), 19u);
  // Precision counts the implicit leading bit: 7 stored fraction bits plus 1.
  EXPECT_EQ(APFloat::semanticsPrecision(APFloat::BFloat()), 8u);
  EXPECT_DOUBLE_EQ(APFloat::getLargest(APFloat::IEEEhalf()).convertToDouble(), 65504.0);
}

TEST(APFloat, ConvertBetweenFormats) {
  // It starts as true so that the false expected after the widening conversion proves that convert
  // wrote it.
  bool losesInfo = true;
  APFloat f = APFloat::fromDouble(APFloat::IEEEhalf(), 0.1);
  EXPECT_EQ(f.convert(APFloat::IEEEsingle(), APFloat::rmNearestTiesToEven, &losesInfo), APFloat::opOK);
  EXPECT_FALSE(losesInfo);
  // The same half value is widened by the hardware through double, as an independent reference.
  EXPECT_EQ(bitsOf(f), std::bit_cast<uint32_t>(float(APFloat::fromDouble(APFloat::IEEEhalf(), 0.1).convertToDouble())));
  APFloat d(0.1);
  // This overload takes no rounding mode; the result matches the nearest-even pattern for 0.1 in
  // the first test.
  EXPECT_EQ(d.convert(APFloat::IEEEhalf(), &losesInfo), APFloat::opInexact);
  EXPECT_TRUE(losesInfo);
  EXPECT_EQ(bitsOf(d), 0x2E66u);
  // Directed rounding of 1 + 2^-11 + tiny into half.
  for (auto [rm, expected] : {std::pair{APFloat::rmTowardZero, 0x3C00u},
                              std::pair{APFloat::rmTowardPositive, 0x3C01u},
                              std::pair{APFloat::rmTowardNegative, 0x3C00u},
                              std::pair{APFloat::rmNearestTiesToAway, 0x3C01u}}) {
    // The value is the exact midpoint of 0x3C00 and 0x3C01, so rounding ties away from zero gives
    // 0x3C01, where ties to even would give 0x3C00.
    APFloat v(1.0 + 0x1p-11);
    (void)v.convert(APFloat::IEEEhalf(), rm, &losesInfo);
    EXPECT_EQ(bitsOf(v), expected);
  }
  APFloat huge(1e300);
  // Overflow is reported even though the result stays finite, so a caller cannot infer infinity
  // from the flag.
  EXPECT_EQ(huge.convert(APFloat::IEEEsingle(), APFloat::rmTowardZero, &losesInfo),
            APFloat::opOverflow | APFloat::opInexact);
  EXPECT_EQ(bitsOf(huge), 0x7F7FFFFFu); // toward zero saturates at the largest value
  // A NaN stays a quiet NaN with its sign.
  APFloat nan = APFloat::getQNaN(APFloat::IEEEdouble(), true);
  (void)nan.convert(APFloat::BFloat(), APFloat::rmNearestTiesToEven, &losesInfo);
  // The pattern is the sign, an all-ones exponent and the top fraction bit, which marks a NaN as
  // quiet.
  EXPECT_EQ(bitsOf(nan), 0xFFC0u);
  // An all-ones exponent with a non-zero fraction is a NaN, and a clear top fraction bit makes it
  // signaling.
  APFloat signaling = fromBits(APFloat::IEEEsingle(), 0x7F800001);
  EXPECT_TRUE(signaling.isSignaling());
  (void)signaling.convert(APFloat::IEEEhalf(), APFloat::rmNearestTiesToEven, &losesInfo);
  // Converting quiets the NaN. Its only payload bit is the lowest of 23 and has no place in half's
  // 10 fraction bits, so losesInfo is set.
  EXPECT_TRUE(signaling.isNaN() && !signaling.isSignaling());
  EXPECT_TRUE(losesInfo);
}

TEST(APFloat, IntegerConversions) {
  struct Row {
    double value;
    unsigned width;
    bool isSigned;
    APFloat::opStatus status;
    // Not compared when the status is opInvalidOp, nor for 2^70, which does not fit an int64_t and
    // is checked separately.
    int64_t expected;
  } rows[] = {
      {2.5, 32, true, APFloat::opInexact, 2},  {-2.5, 32, true, APFloat::opInexact, -2},
      {127.0, 8, true, APFloat::opOK, 127},    {128.0, 8, true, APFloat::opInvalidOp, 0},
      {-128.0, 8, true, APFloat::opOK, -128},  {255.0, 8, false, APFloat::opOK, 255},
      {-1.0, 8, false, APFloat::opInvalidOp, 0}, {-0.5, 8, false, APFloat::opInexact, 0},
      {0x1p70, 128, true, APFloat::opOK, 0},   {std::nan(""), 32, true, APFloat::opInvalidOp, 0},
  };
  for (const Row &r : rows) {
    APInt result(r.width, 0);
    bool exact = false;
    // Range is judged after truncation: -0.5 becomes 0 and is merely inexact for an unsigned
    // target, while -1.0 is invalid.
    EXPECT_EQ(APFloat(r.value).convertToInteger(result, r.isSigned, APFloat::rmTowardZero, &exact), r.status)
        << r.value;
    if (r.value == 0x1p70) {
      EXPECT_TRUE(result == APInt::getOneBitSet(128, 70));
    } else if (r.status != APFloat::opInvalidOp) {
      // Sign extension followed by truncation to the width lets one int64_t column serve signed
      // and unsigned rows: -2 fills 32 bits, and 255 gives 0xFF in 8.
      EXPECT_TRUE(result == APInt(r.width, uint64_t(r.expected), true)) << r.value;
    }
    EXPECT_EQ(exact, r.status == APFloat::opOK) << r.value;
  }
  APFloat f = APFloat::getZero(APFloat::IEEEsingle());
  // The object's own format decides the rounding. 16777217 is 2^24 + 1 and needs 25 bits; f32 has
  // 24, so it ties between 2^24 and 2^24 + 2 and goes to the even one.
  EXPECT_EQ(f.convertFromAPInt(APInt(32, 16777217), false, APFloat::rmNearestTiesToEven), APFloat::opInexact);
  EXPECT_EQ(f.convertToDouble(), 16777216.0);
  // With the signed flag set, the 8-bit pattern 0x80 is read as -128 and not 128.
  EXPECT_EQ(f.convertFromAPInt(APInt(8, 0x80), true, APFloat::rmNearestTiesToEven), APFloat::opOK);
  EXPECT_EQ(f.convertToDouble(), -128.0);
  // 2^150 + half an ulp rounds to even; a low bit far below the kept 64
  // (seen only as sticky) tips it up.
  APFloat d(0.0);
  // Doubles near 2^150 are 2^98 apart, so adding 2^97 gives an exact tie.
  APInt tie = APInt::getOneBitSet(200, 150) + APInt::getOneBitSet(200, 97);
  EXPECT_EQ(d.convertFromAPInt(tie, false, APFloat::rmNearestTiesToEven), APFloat::opInexact);
  EXPECT_EQ(d.convertToDouble(), std::ldexp(1.0, 150));
  EXPECT_EQ(d.convertFromAPInt(tie + 1, false, APFloat::rmNearestTiesToEven), APFloat::opInexact);
  EXPECT_EQ(d.convertToDouble(), std::ldexp(1.0, 150) + std::ldexp(1.0, 98));
  // The same integer is far above f32's largest value, just under 2^128, so it overflows there.
  EXPECT_EQ(f.convertFromAPInt(tie, false, APFloat::rmNearestTiesToEven), APFloat::opOverflow | APFloat::opInexact);
  EXPECT_TRUE(f.isPosInfinity());
}

TEST(APFloat, ShortestTextRoundTripsEveryHalfAndBFloatValue) {
  for (const fltSemantics *sem : {&APFloat::IEEEhalf(), &APFloat::BFloat()}) {
    for (uint64_t bits = 0; bits < 0x10000; ++bits) {
      APFloat f = fromBits(*sem, bits);
      if (!f.isFinite()) continue;
      std::string text = f.toString();
      // Finite text carries a point even for whole numbers, so it cannot be mistaken for an
      // integer.
      ASSERT_NE(text.find('.'), std::string::npos) << text;
      std::optional<APFloat> back = APFloat::fromString(*sem, text);
      ASSERT_TRUE(back.has_value()) << text;
      // The bitwise test also requires the sign of zero to survive.
      ASSERT_TRUE(back->bitwiseIsEqual(f)) << sem->name << " " << std::hex << bits << " " << text;
    }
  }
}

TEST(APFloat, ShortestTextRoundTripsSingleAndDouble) {
  std::mt19937_64 rng(3);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = rng();
    // One draw serves both formats: the double takes all 64 bits and the single the upper 32.
    APFloat d = fromBits(APFloat::IEEEdouble(), bits), f = fromBits(APFloat::IEEEsingle(), bits >> 32);
    for (const APFloat &v : {d, f}) {
      if (!v.isFinite()) continue;
      std::string text = v.toString();
      std::optional<APFloat> back = APFloat::fromString(v.getSemantics(), text);
      ASSERT_TRUE(back && back->bitwiseIsEqual(v)) << text;
    }
  }
}

TEST(APFloat, TextSpelling) {
  struct Row {
    // The text depends on the format as much as on the value: 65504 in half is printed as
    // 6.55e+04, because halves there are 32 apart and 65500 already reads back as 65504.
    const fltSemantics &sem;
    double value;
    const char *text;
  } rows[] = {
      {APFloat::IEEEdouble(), 1.0, "1.0"},     {APFloat::IEEEdouble(), -0.0, "-0.0"},
      {APFloat::IEEEdouble(), 0.1, "0.1"},     {APFloat::IEEEdouble(), 1.5e10, "1.5e+10"},
      {APFloat::IEEEdouble(), 1e-5, "1.0e-05"}, {APFloat::IEEEdouble(), 100.0, "100.0"},
      {APFloat::IEEEsingle(), 0.1, "0.1"},     {APFloat::IEEEsingle(), 3.4028234663852886e38, "3.4028235e+38"},
      {APFloat::IEEEhalf(), 0.1, "0.1"},       {APFloat::IEEEhalf(), 65504.0, "6.55e+04"},
      {APFloat::IEEEhalf(), 1.0 / 3, "0.3333"}, {APFloat::IEEEhalf(), 0x1p-24, "6.0e-08"},
      {APFloat::BFloat(), 0.1, "0.1"},         {APFloat::BFloat(), 1e10, "1.0e+10"},
      {APFloat::IEEEhalf(), std::numeric_limits<double>::infinity(), "inf"},
      {APFloat::IEEEsingle(), -std::numeric_limits<double>::infinity(), "-inf"},
      {APFloat::BFloat(), std::nan(""), "nan"},
  };
  for (const Row &r : rows) EXPECT_EQ(APFloat::fromDouble(r.sem, r.value).toString(), r.text) << r.value;
  std::string text;
  raw_string_ostream os(text);
  os << APFloat(2.5) << " " << APFloat::fromDouble(APFloat::IEEEhalf(), -2.0);
  // The string is read while the stream is alive and without a flush, so output must have reached
  // it by then.
  EXPECT_EQ(text, "2.5 -2.0");
}

TEST(APFloat, FromString) {
  const fltSemantics &d = APFloat::IEEEdouble(), &s = APFloat::IEEEsingle(), &h = APFloat::IEEEhalf();
  EXPECT_EQ(bitsOf(*APFloat::fromString(s, "1.5")), 0x3FC00000u);
  EXPECT_EQ(bitsOf(*APFloat::fromString(s, "+1.5")), 0x3FC00000u);
  EXPECT_EQ(bitsOf(*APFloat::fromString(h, "0.1")), 0x2E66u);
  // -65520 is halfway between half's largest magnitude and 2^16, so parsing rounds it to
  // -infinity, as fromDouble does.
  EXPECT_EQ(bitsOf(*APFloat::fromString(h, "-65520")), 0xFC00u);
  EXPECT_EQ(bitsOf(*APFloat::fromString(s, "16777217")), 0x4B800000u); // ties to even
  // The fraction lifts the value just above the midpoint of 16777216 and 16777218, so digits that
  // far down must still influence the rounding.
  EXPECT_EQ(bitsOf(*APFloat::fromString(s, "16777217.000001")), 0x4B800001u); // no double rounding
  EXPECT_TRUE(APFloat::fromString(d, "1e400")->isPosInfinity());
  EXPECT_TRUE(APFloat::fromString(d, "-1e400")->isNegInfinity());
  EXPECT_TRUE(APFloat::fromString(d, "1e-400")->isPosZero());
  EXPECT_TRUE(APFloat::fromString(d, "-1e-400")->isNegZero());
  EXPECT_TRUE(APFloat::fromString(s, "1e39")->isPosInfinity());
  EXPECT_TRUE(APFloat::fromString(s, "-1e-50")->isNegZero());
  EXPECT_TRUE(APFloat::fromString(d, "0.00000000001e-400")->isPosZero());
  EXPECT_TRUE(APFloat::fromString(d, "-0")->isNegZero());
  // An empty result is turned into 1, which fails the comparison instead of being dereferenced.
  // The value itself is far below half of 2^-149 and must become +0.
  EXPECT_EQ(APFloat::fromString(s, "4.9e-324") ? bitsOf(*APFloat::fromString(s, "4.9e-324")) : 1u, 0u);
  EXPECT_EQ(APFloat::fromString(d, "4.9e-324")->convertToDouble(), std::numeric_limits<double>::denorm_min());
  EXPECT_TRUE(APFloat::fromString(h, "inf")->isPosInfinity());
  EXPECT_TRUE(APFloat::fromString(h, "-nan")->isNaN());
  // The whole text must be consumed: surrounding spaces, a second sign, a hex prefix, or an
  // exponent without digits each reject it.
  for (const char *bad : {"", "-", "abc", "1.5x", "0x1p3", "--1", "+-1", " 1", "1 ", "1e", "."})
    EXPECT_FALSE(APFloat::fromString(d, bad).has_value()) << bad;
}

TEST(APFloat, MinMaxFamilies) {
  APFloat nan = APFloat::getQNaN(APFloat::IEEEsingle()), one(1.0f), two(2.0f);
  APFloat pz = APFloat::getZero(APFloat::IEEEsingle()), nz = APFloat::getZero(APFloat::IEEEsingle(), true);
  // minnum and maxnum ignore a quiet NaN and return the number, whereas minimum and maximum pass
  // the NaN on.
  EXPECT_TRUE(minnum(nan, one).bitwiseIsEqual(one));
  EXPECT_TRUE(maxnum(one, nan).bitwiseIsEqual(one));
  EXPECT_TRUE(minimum(nan, one).isNaN());
  EXPECT_TRUE(maximum(one, nan).isNaN());
  // These order -0 below +0. The result has to be checked bitwise, since compare treats the zeros
  // as equal.
  EXPECT_TRUE(minimum(pz, nz).bitwiseIsEqual(nz));
  EXPECT_TRUE(maximum(nz, pz).bitwiseIsEqual(pz));
  EXPECT_TRUE(maxnum(one, two).bitwiseIsEqual(two));
  EXPECT_TRUE(minimumnum(two, one).bitwiseIsEqual(one));
  EXPECT_TRUE(maximumnum(nan, two).bitwiseIsEqual(two));
}

} // namespace
