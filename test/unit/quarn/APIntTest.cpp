// Arbitrary-width integer tests
//
// Widths up to 128 are checked against a reference on unsigned __int128 over
// random and edge values; wider values are checked through algebraic
// identities and text round trips.

#include "quarn/APInt.h"
#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace quarn;

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

// Shifting a 128-bit value by 128 is undefined, so the full width needs its own case.
u128 maskOf(unsigned w) { return w == 128 ? ~u128(0) : (u128(1) << w) - 1; }
u128 wrap(u128 v, unsigned w) { return v & maskOf(w); }
// Sign-extends by filling the bits above the width: for w = 8, 0xFE has bit 7 set and becomes -2.
// Width 0 returns early, because w - 1 would wrap round to a huge shift count.
i128 toSigned(u128 v, unsigned w) {
  if (w == 0) return 0;
  v = wrap(v, w);
  bool neg = (v >> (w - 1)) & 1;
  return neg ? i128(v | ~maskOf(w)) : i128(v);
}

// Words go in lowest first. Two are passed even for narrow widths, so the constructor has to
// ignore the part beyond w.
APInt make(unsigned w, u128 v) {
  uint64_t words[2] = {uint64_t(v), uint64_t(v >> 64)};
  return APInt(w, ArrayRef<uint64_t>(words, 2));
}
// Reads at most the low 128 bits; anything above is silently dropped, so wider values have to be
// checked in another way.
u128 value(const APInt &a) {
  const uint64_t *w = a.getRawData();
  u128 v = w[0];
  if (a.getNumWords() > 1) v |= u128(w[1]) << 64;
  return v;
}

// An independent reference for APInt::toString, built from plain 128-bit arithmetic. Digits come
// out lowest first and are therefore inserted at the front.
std::string decimal(u128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v) {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  }
  return s;
}
std::string decimalSigned(i128 v) {
  // Negating in unsigned arithmetic keeps the minimum correct: -2^127 has no positive i128
  // counterpart, but 0 - u128(-2^127) is 2^127.
  return v < 0 ? "-" + decimal(u128(0) - u128(v)) : decimal(u128(v));
}

// The widths sit on, just below and just above the 64-bit word boundary, where carries and masks
// of the top word change. 128 is the most the reference can hold.
const unsigned kWidths[] = {1, 7, 8, 63, 64, 65, 100, 127, 128};

/// Random and edge values of the width.
std::vector<u128> samples(unsigned w, std::mt19937_64 &rng) {
  u128 m = maskOf(w);
  // In order: zero, one, the unsigned maximum, the signed maximum, the signed minimum, two, and
  // one below the unsigned maximum. At width 1 several of these coincide.
  std::vector<u128> s = {0, 1, m, m >> 1, (m >> 1) + 1, 2 & m, (m - 1) & m};
  for (int i = 0; i < 24; ++i) {
    u128 r = (u128(rng()) << 64) | rng();
    // Mix in small magnitudes so that division and shifts see them.
    if (i % 3 == 0) r >>= unsigned(rng() % 128);
    s.push_back(wrap(r, w));
  }
  return s;
}

// The parameter is the bit width.
class APIntReference : public ::testing::TestWithParam<unsigned> {};

TEST_P(APIntReference, ArithmeticMatchesReference) {
  unsigned w = GetParam();
  // Seeding with the width keeps each instance reproducible while giving each width its own
  // values.
  std::mt19937_64 rng(w);
  auto vals = samples(w, rng);
  for (u128 a : vals) {
    for (u128 b : vals) {
      APInt x = make(w, a), y = make(w, b);
      // The reference may itself wrap at 2^128: 2^w divides 2^128, so masking afterwards still
      // gives the right result modulo 2^w.
      ASSERT_EQ(value(x + y), wrap(a + b, w));
      ASSERT_EQ(value(x - y), wrap(a - b, w));
      ASSERT_EQ(value(x * y), wrap(a * b, w));
      ASSERT_EQ(value(x & y), a & b);
      ASSERT_EQ(value(x | y), a | b);
      ASSERT_EQ(value(x ^ y), a ^ b);
      ASSERT_EQ(x.ult(y), a < b);
      ASSERT_EQ(x.ule(y), a <= b);
      ASSERT_EQ(x.ugt(y), a > b);
      ASSERT_EQ(x.uge(y), a >= b);
      i128 sa = toSigned(a, w), sb = toSigned(b, w);
      ASSERT_EQ(x.slt(y), sa < sb);
      ASSERT_EQ(x.sle(y), sa <= sb);
      ASSERT_EQ(x.sgt(y), sa > sb);
      ASSERT_EQ(x.sge(y), sa >= sb);
      ASSERT_EQ(x == y, a == b);
      // A zero divisor is undefined for the reference, so those pairs are skipped.
      if (b != 0) {
        ASSERT_EQ(value(x.udiv(y)), a / b);
        ASSERT_EQ(value(x.urem(y)), a % b);
        // i128 division overflows for (min / -1) at width 128 only.
        bool minByMinusOne = w == 128 && sa == toSigned(u128(1) << 127, 128) && sb == -1;
        // Below 128 bits the same case stays in the test: at width 8, -128 / -1 is 128 in the
        // reference, which wraps to 0x80, so sdiv has to return -128 again.
        if (!minByMinusOne) {
          ASSERT_EQ(value(x.sdiv(y)), wrap(u128(sa / sb), w)) << decimal(a) << " / " << decimal(b);
          // C++ division truncates towards zero and the remainder takes the dividend's sign: -7 %
          // 2 is -1.
          ASSERT_EQ(value(x.srem(y)), wrap(u128(sa % sb), w));
        }
      }
    }
  }
}

TEST_P(APIntReference, OverflowFlagsMatchReference) {
  unsigned w = GetParam();
  // Exact sums need one bit more than the width, exact products twice the
  // width; the reference has 128 bits.
  bool checkSums = w < 128, checkProducts = w <= 64;
  std::mt19937_64 rng(w + 1000);
  auto vals = samples(w, rng);
  // For w = 8 these are -128 and 127.
  i128 smin = toSigned(u128(1) << (w - 1), w), smax = i128(maskOf(w) >> 1);
  auto signedFits = [&](i128 v) { return v >= smin && v <= smax; };
  for (u128 a : vals) {
    for (u128 b : vals) {
      APInt x = make(w, a), y = make(w, b);
      i128 sa = toSigned(a, w), sb = toSigned(b, w);
      // One flag is reused for all the calls and never reset in between, so each operation must
      // also write false when nothing overflows.
      bool ov = false;
      ASSERT_EQ(value(x.uadd_ov(y, ov)), wrap(a + b, w));
      // At 128 bits the reference sum wraps too, so a carry shows up as a sum smaller than one of
      // its operands.
      ASSERT_EQ(ov, w == 128 ? a + b < a : a + b > maskOf(w));
      ASSERT_EQ(value(x.usub_ov(y, ov)), wrap(a - b, w));
      // An unsigned subtraction overflows exactly when it has to borrow.
      ASSERT_EQ(ov, a < b);
      if (checkSums) {
        ASSERT_EQ(value(x.sadd_ov(y, ov)), wrap(a + b, w));
        ASSERT_EQ(ov, !signedFits(sa + sb));
        ASSERT_EQ(value(x.ssub_ov(y, ov)), wrap(a - b, w));
        ASSERT_EQ(ov, !signedFits(sa - sb));
      }
      if (checkProducts) {
        ASSERT_EQ(value(x.smul_ov(y, ov)), wrap(a * b, w));
        ASSERT_EQ(ov, !signedFits(sa * sb));
        ASSERT_EQ(value(x.umul_ov(y, ov)), wrap(a * b, w));
        ASSERT_EQ(ov, a * b > maskOf(w));
      }
    }
  }
}

// Covers products at widths where the 128-bit reference cannot hold the exact result, using
// factors that land on or next to the limits.
TEST(APInt, WideMultiplyOverflowFlags) {
  struct Row {
    unsigned width;
    const char *a, *b;
    bool signedOverflow, unsignedOverflow;
  } rows[] = {
      // 2^32 * 2^32 = 2^64: fits 65 bits unsigned, not signed.
      {65, "4294967296", "4294967296", true, false},
      {65, "-4294967296", "4294967296", false, true}, // -2^64 is the signed minimum
      {65, "-4294967296", "-4294967296", true, true},
      {128, "18446744073709551616", "9223372036854775808", true, false}, // 2^127
      {128, "-18446744073709551616", "9223372036854775808", false, true},
      {128, "18446744073709551616", "18446744073709551616", true, true}, // 2^128
      {128, "-1", "-1", false, true},
  };
  for (const Row &r : rows) {
    APInt a = *APInt::fromString(r.width, r.a), b = *APInt::fromString(r.width, r.b);
    bool so = false, uo = false;
    APInt sp = a.smul_ov(b, so), up = a.umul_ov(b, uo);
    // The flagged operations still return the wrapped product, whatever the flag says.
    EXPECT_TRUE(sp == a * b && up == a * b);
    EXPECT_EQ(so, r.signedOverflow) << r.a << " * " << r.b;
    EXPECT_EQ(uo, r.unsignedOverflow) << r.a << " * " << r.b;
  }
  bool ov = false;
  (void)APInt::getSignedMaxValue(128).sadd_ov(APInt(128, 1), ov);
  // Signed sums at width 128 are not covered by the reference test. The maximum plus 1, the
  // minimum minus 1 and the minimum plus -1 each step just over a limit.
  EXPECT_TRUE(ov);
  (void)APInt::getSignedMinValue(128).ssub_ov(APInt(128, 1), ov);
  EXPECT_TRUE(ov);
  (void)APInt::getSignedMinValue(128).sadd_ov(APInt::getAllOnes(128), ov);
  EXPECT_TRUE(ov);
}

TEST_P(APIntReference, ShiftsCountsAndWidthChanges) {
  unsigned w = GetParam();
  std::mt19937_64 rng(w + 2000);
  for (u128 a : samples(w, rng)) {
    APInt x = make(w, a);
    i128 sa = toSigned(a, w);
    // Counts at and beyond the width are included. They have a defined result in APInt but not for
    // built-in integers, so the reference handles them separately.
    for (unsigned s : {0u, 1u, w / 2, w - 1, w, w + 5}) {
      u128 shl = s >= w ? 0 : wrap(a << s, w);
      u128 lshr = s >= w ? 0 : a >> s;
      // Shifting everything out leaves copies of the sign: all ones for negative values, zero
      // otherwise.
      u128 ashr = s >= w ? (sa < 0 ? maskOf(w) : 0) : wrap(u128(sa >> s), w);
      ASSERT_EQ(value(x.shl(s)), shl) << "shl " << s;
      ASSERT_EQ(value(x.lshr(s)), lshr) << "lshr " << s;
      ASSERT_EQ(value(x.ashr(s)), ashr) << "ashr " << s;
    }
    // The index of the highest set bit plus one. Zero has no active bits and therefore w leading
    // zeros.
    unsigned active = 0;
    for (u128 v = a; v; v >>= 1) ++active;
    ASSERT_EQ(x.getActiveBits(), active);
    ASSERT_EQ(x.countLeadingZeros(), w - active);
    // The scan stops at the width, so zero has w trailing zeros.
    unsigned tz = 0;
    while (tz < w && !((a >> tz) & 1)) ++tz;
    ASSERT_EQ(x.countTrailingZeros(), tz);
    unsigned pop = 0;
    // v & (v - 1) clears the lowest set bit, so the loop runs once per set bit.
    for (u128 v = a; v; v &= v - 1) ++pop;
    ASSERT_EQ(x.popcount(), pop);
    // Zero is not a power of two, while the signed minimum, with its single set bit, is.
    ASSERT_EQ(x.isPowerOf2(), pop == 1);
    ASSERT_EQ(x.isNegative(), sa < 0);
    ASSERT_EQ(x.isStrictlyPositive(), sa > 0);
    ASSERT_EQ(x.isZero(), a == 0);
    ASSERT_EQ(x.isOne(), a == 1);
    ASSERT_EQ(x.isAllOnes(), a == maskOf(w));
    // Significant bits: the smallest n holding sa as a signed n-bit value.
    unsigned sig = 1;
    while (sig < w && !(sa >= -(i128(1) << (sig - 1)) && sa < (i128(1) << (sig - 1)))) ++sig;
    // The sign bit is counted: 0 and -1 need one bit, 127 and -128 need eight.
    ASSERT_EQ(x.getSignificantBits(), sig);
    // A uint64_t can only represent the value if its active bits fit. The signed accessor below
    // depends on the significant bits instead, so a wide -1 is still read.
    if (active <= 64) {
      ASSERT_EQ(x.getZExtValue(), uint64_t(a));
    }
    if (sig <= 64) {
      ASSERT_EQ(x.getSExtValue(), int64_t(sa));
    }

    for (unsigned to : {w, w + 1, 128u, 200u}) {
      if (to < w) continue;
      APInt z = x.zext(to), s = x.sext(to);
      ASSERT_EQ(z.getBitWidth(), to);
      // value() sees 128 bits at most, so the larger targets are checked only by truncating back
      // and by the sign.
      if (to <= 128) {
        ASSERT_EQ(value(z), a);
        ASSERT_EQ(value(s), wrap(u128(sa), to));
      }
      ASSERT_TRUE(z.trunc(w) == x);
      ASSERT_TRUE(s.trunc(w) == x);
      ASSERT_EQ(s.isNegative(), sa < 0);
    }
    // Half of width 1 would be 0, so 1 is used instead.
    for (unsigned to : {1u, w / 2 ? w / 2 : 1, w}) {
      if (to > w) continue;
      ASSERT_EQ(value(x.trunc(to)), wrap(a, to));
    }
    ASSERT_EQ(x.toString(10, false), decimal(a));
    ASSERT_EQ(x.toString(10, true), decimalSigned(sa));
    ASSERT_EQ(value(*APInt::fromString(w, decimal(a))), a);
    // Signed and unsigned spellings parse to the same bits: at width 8, "255" and "-1" both give
    // 0xFF.
    ASSERT_EQ(value(*APInt::fromString(w, decimalSigned(sa))), a);
    ASSERT_EQ(value(*APInt::fromString(w, x.toString(16, false), 16)), a);
    ASSERT_EQ(value(*APInt::fromString(w, x.toString(2, false), 2)), a);
  }
}

// Runs each TEST_P of this suite once per width, including those defined above with other tests in
// between.
INSTANTIATE_TEST_SUITE_P(Widths, APIntReference, ::testing::ValuesIn(kWidths));

TEST(APInt, ConstructionFromSignedValueExtendsIntoWideWords) {
  // The sign fills the second word as well; without the flag, as in the next case, that word is
  // zero and only 64 bits are active.
  APInt minusOne(128, uint64_t(-1), /*isSigned=*/true);
  EXPECT_TRUE(minusOne.isAllOnes());
  EXPECT_EQ(minusOne.getSExtValue(), -1);
  APInt unsignedMax(128, uint64_t(-1), /*isSigned=*/false);
  EXPECT_EQ(unsignedMax.getActiveBits(), 64u);
  EXPECT_FALSE(unsignedMax.isNegative());
  // Construction truncates to the width.
  EXPECT_EQ(APInt(8, 0x1ff).getZExtValue(), 0xffu);
  EXPECT_EQ(APInt(1, 3).getZExtValue(), 1u);
  // At width 1 the only bit is the sign bit, so 1 reads as -1 when signed.
  EXPECT_EQ(APInt(1, 1).getSExtValue(), -1);
}

// Width 0 has a single value, zero. Any input truncates to it, and the text "1" is rejected
// because it does not fit.
TEST(APInt, ZeroWidth) {
  APInt i0(0, 0);
  EXPECT_EQ(i0.getBitWidth(), 0u);
  EXPECT_TRUE(i0.isZero());
  EXPECT_EQ(i0.getZExtValue(), 0u);
  EXPECT_EQ(i0.getSExtValue(), 0);
  EXPECT_EQ(i0.getActiveBits(), 0u);
  EXPECT_EQ(i0.toString(), "0");
  EXPECT_TRUE(i0.zext(8).isZero());
  EXPECT_TRUE(APInt(0, 5) == i0);
  EXPECT_TRUE(APInt::fromString(0, "0").has_value());
  EXPECT_FALSE(APInt::fromString(0, "1").has_value());
}

TEST(APInt, SpecialValues) {
  struct Row {
    unsigned width;
    const char *signedMin, *signedMax, *unsignedMax;
  } rows[] = {
      {1, "-1", "0", "1"},
      {8, "-128", "127", "255"},
      {64, "-9223372036854775808", "9223372036854775807", "18446744073709551615"},
      {65, "-18446744073709551616", "18446744073709551615", "36893488147419103231"},
      {128, "-170141183460469231731687303715884105728", "170141183460469231731687303715884105727",
       "340282366920938463463374607431768211455"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.width);
    EXPECT_EQ(APInt::getSignedMinValue(r.width).toString(10, true), r.signedMin);
    EXPECT_EQ(APInt::getSignedMaxValue(r.width).toString(10, true), r.signedMax);
    EXPECT_EQ(APInt::getMaxValue(r.width).toString(10, false), r.unsignedMax);
    EXPECT_EQ(APInt::getAllOnes(r.width).toString(10, true), "-1");
    EXPECT_TRUE(APInt::getSignedMinValue(r.width).isMinSignedValue());
    EXPECT_TRUE(APInt::getSignedMaxValue(r.width).isMaxSignedValue());
    EXPECT_TRUE(APInt::getZero(r.width).isZero());
    // The extremes parse back, one past them does not.
    EXPECT_TRUE(APInt::fromString(r.width, r.signedMin).has_value());
    // Text without a minus sign may use the full unsigned range, so width 8 accepts everything
    // from -128 to 255.
    EXPECT_TRUE(APInt::fromString(r.width, r.unsignedMax).has_value());
    // Widening by one bit first keeps the addition from wrapping to 0: for width 8 this yields
    // 256.
    APInt past = APInt::getMaxValue(r.width).zext(r.width + 1) + 1;
    EXPECT_FALSE(APInt::fromString(r.width, past.toString(10, false)).has_value());
    // The magnitude of the signed minimum is 2^(width-1); one more does not fit.
    APInt belowMin = APInt::getSignedMinValue(r.width).zext(r.width + 1) + 1;
    EXPECT_FALSE(APInt::fromString(r.width, "-" + belowMin.toString(10, false)).has_value());
  }
}

TEST(APInt, FromStringRejectsMalformedText) {
  const char *bad[] = {"", "-", "+", "12a", " 1", "1 ", "--1", "0x", "1.5", "+-1"};
  for (const char *text : bad) EXPECT_FALSE(APInt::fromString(32, text).has_value()) << text;
  // The 0x prefix is optional in base 16. The bare "0x" in the list above is parsed in the default
  // base and rejected.
  EXPECT_EQ(APInt::fromString(32, "0x1F", 16)->getZExtValue(), 31u);
  EXPECT_EQ(APInt::fromString(32, "1f", 16)->getZExtValue(), 31u);
  EXPECT_EQ(APInt::fromString(32, "+42")->getZExtValue(), 42u);
  EXPECT_EQ(APInt::fromString(8, "-1")->getZExtValue(), 255u);
  EXPECT_EQ(APInt::fromString(64, "-1")->getSExtValue(), -1);
  // The digit 2 does not exist in base 2, and base 1 is refused altogether.
  EXPECT_FALSE(APInt::fromString(8, "12", 2).has_value());
  EXPECT_FALSE(APInt::fromString(8, "1", 1).has_value());
}

TEST(APInt, WideValuesSatisfyDivisionIdentities) {
  std::mt19937_64 rng(7);
  // 129 and 1000 leave the top word partly used (1 and 40 bits), so unused high bits must be
  // cleared; 256 and 1024 fill it.
  for (unsigned w : {129u, 256u, 1000u, 1024u}) {
    for (int i = 0; i < 20; ++i) {
      SmallVector<uint64_t, 16> wa, wb;
      for (unsigned k = 0; k < APInt::getNumWords(w); ++k) wa.push_back(rng());
      // Divisors of various sizes, including ones that need long division.
      unsigned divisorWords = 1 + unsigned(rng() % APInt::getNumWords(w));
      for (unsigned k = 0; k < divisorWords; ++k) wb.push_back(rng());
      // b may get fewer words than its width needs; the missing high words count as zero.
      APInt a(w, wa), b(w, wb);
      if (b.isZero()) continue;
      APInt q = a.udiv(b), r = a.urem(b);
      ASSERT_TRUE(r.ult(b));
      // Neither check is enough alone: q = 0 with r = a satisfies the identity, and only r < b
      // rules that out.
      ASSERT_TRUE(q * b + r == a);
      APInt sq = a.sdiv(b), sr = a.srem(b);
      ASSERT_TRUE(sq * b + sr == a);
      // A non-zero signed remainder takes the sign of the dividend, and its magnitude stays below
      // the divisor's.
      ASSERT_TRUE(sr.isZero() || sr.isNegative() == a.isNegative());
      ASSERT_TRUE(sr.abs().ult(b.abs()));
      ASSERT_EQ(*APInt::fromString(w, a.toString(10, false)), a);
      ASSERT_EQ(*APInt::fromString(w, a.toString(10, true)), a);
      ASSERT_EQ(*APInt::fromString(w, a.toString(16, false), 16), a);
      // The round trip clears the top 70 bits. As 70 is 64 + 6, it moves by a whole word and by
      // bits within a word.
      ASSERT_TRUE(a.shl(70).lshr(70) == (a & APInt::getLowBitsSet(w, w - 70)));
      ASSERT_TRUE((a - b) + b == a);
      ASSERT_TRUE(a.zext(w + 64).trunc(w) == a);
    }
  }
}

TEST(APInt, WideDecimalText) {
  // 2^200 and -(2^200).
  APInt p = APInt::getOneBitSet(256, 200);
  EXPECT_EQ(p.toString(10, false), "1606938044258990275541962092341162602522202993782792835301376");
  EXPECT_EQ((-p).toString(10, true), "-1606938044258990275541962092341162602522202993782792835301376");
  // 10^40 - 1 crosses the per-chunk digit boundary without dropping zeros.
  APInt ten40 = *APInt::fromString(200, "10000000000000000000000000000000000000000");
  EXPECT_EQ((ten40 - 1).toString(10, false), std::string(40, '9'));
  // 10^40 is 2^40 * 5^40, so the hex text ends in exactly 40 / 4 = 10 zeros, which must all be
  // printed.
  EXPECT_EQ(ten40.toString(16, false), "1d6329f1c35ca4bfabb9f5610000000000");
}

TEST(APInt, BitFieldOperations) {
  APInt v(128, 0);
  // Bits 56 to 71 straddle the word boundary: the low byte 0xef lands at the top of word 0 and
  // 0xbe at the bottom of word 1.
  v.insertBits(APInt(16, 0xbeef), 56);
  EXPECT_EQ(v.extractBits(16, 56).getZExtValue(), 0xbeefu);
  EXPECT_EQ(v.getRawData()[0], uint64_t(0xef) << 56);
  EXPECT_EQ(v.getRawData()[1], 0xbeu);
  APInt hi(8, 0xab), lo(8, 0xcd);
  // The object that concat is called on supplies the high bits.
  EXPECT_EQ(hi.concat(lo).getZExtValue(), 0xabcdu);
  // 0x81 is 1000 0001. Rotating left carries the top bit round to bit 0, giving 0000 0011;
  // rotating right carries bit 0 to the top, giving 1100 0000.
  EXPECT_EQ(APInt(8, 0x81).rotl(1).getZExtValue(), 0x03u);
  EXPECT_EQ(APInt(8, 0x81).rotr(1).getZExtValue(), 0xc0u);
  // The seven ones occupy bits 63 to 69, so the count has to continue from the partial top word
  // into the word below.
  EXPECT_EQ(APInt::getHighBitsSet(70, 7).countLeadingOnes(), 7u);
  EXPECT_EQ(APInt::getLowBitsSet(70, 66).countTrailingOnes(), 66u);
  EXPECT_EQ(APInt(130, 1).shl(129).countLeadingOnes(), 1u);
  EXPECT_EQ(APInt::getAllOnes(130).countLeadingOnes(), 130u);
}

TEST(APInt, ShiftOverflowFlags) {
  struct Row {
    unsigned width;
    int64_t value;
    unsigned amount;
    bool signedOverflow, unsignedOverflow;
  } rows[] = {
      {8, 1, 6, false, false}, {8, 1, 7, true, false}, {8, 1, 8, true, true},
      {8, -1, 7, false, true}, {8, 0, 20, false, false}, {65, 1, 64, true, false},
  };
  for (const Row &r : rows) {
    // Sign extension makes the value -1 all ones at any width.
    APInt v(r.width, uint64_t(r.value), true);
    bool so = false, uo = false;
    (void)v.sshl_ov(r.amount, so);
    (void)v.ushl_ov(r.amount, uo);
    // Signed overflow means the result no longer represents value * 2^amount: in 8 bits 1 << 7
    // overflows, but -1 << 7 is -128 and fits. Unsigned overflow means set bits were shifted out.
    // Zero overflows in neither sense, even for a count beyond the width.
    EXPECT_EQ(so, r.signedOverflow) << r.width << " " << r.value << " << " << r.amount;
    EXPECT_EQ(uo, r.unsignedOverflow) << r.width << " " << r.value << " << " << r.amount;
  }
  bool ov = false;
  (void)APInt::getSignedMinValue(65).sdiv_ov(APInt::getAllOnes(65), ov);
  // The quotient is 2^64, one more than the signed maximum of 65 bits.
  EXPECT_TRUE(ov);
}

TEST(APInt, CopyMoveAndStreaming) {
  APInt wide = APInt::getOneBitSet(200, 150);
  APInt copy = wide;
  APInt moved = std::move(copy);
  EXPECT_TRUE(moved == wide);
  APInt narrow(8, 5);
  // The assignment has to replace both the width and the storage; a result still 8 bits wide could
  // not equal wide.
  narrow = wide; // narrow to wide storage
  EXPECT_TRUE(narrow == wide);
  narrow = APInt(8, 3); // and back
  EXPECT_EQ(narrow.getZExtValue(), 3u);
  std::string text;
  raw_string_ostream os(text);
  os << APInt(8, 200) << " ";
  APInt(8, 200).print(os, /*isSigned=*/false);
  // The stream operator prints as signed, so 200 in 8 bits appears as 200 - 256 = -56; print lets
  // the caller choose.
  EXPECT_EQ(text, "-56 200");
  EXPECT_EQ(hash_value(APInt(65, 7)), hash_value(APInt(65, 7)));
  // The width takes part in the hash, so equal numbers of different widths are told apart.
  EXPECT_NE(hash_value(APInt(65, 7)), hash_value(APInt(64, 7)));
}

} // namespace
