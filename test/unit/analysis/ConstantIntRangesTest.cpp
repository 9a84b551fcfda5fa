// Range construction and lattice ops

#include "zolm/Analysis/IntRange/ConstantIntRanges.h"

#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace zolm;
using quarn::APInt;

namespace {

// Checks integer ranges that carry an unsigned and a signed interval over the same bits, mostly at
// width 8. Signed literals become 8-bit values, ranges are built or combined from them, and the
// printed form of both intervals is compared with a string. Further tests cover constants,
// emptiness, equality and the bit width chosen for a type.
APInt i8(int64_t v) { return APInt(8, uint64_t(v), /*isSigned=*/true); }

std::string str(const ConstantIntRanges &r) {
  std::string out;
  quarn::raw_string_ostream os(out);
  os << r;
  // Flushing before the return makes sure text still held by the stream has reached `out`.
  os.flush();
  return out;
}

struct RangeCase {
  const char *name;
  ConstantIntRanges ranges;
  const char *expected;
};

TEST(ConstantIntRangesTest, ConstructionTable) {
  // A bound that crosses a wrap point widens the other interval to its full range: signed -3..5
  // covers the bit patterns 253..255 and 0..5, hence unsigned 0..255. Without a crossing the ends
  // map directly, 200 - 256 = -56 and 250 - 256 = -6. Intersection works per interval and does not
  // tighten one by the other, so its unsigned part stays 0..9 beside signed 0..5.
  const RangeCase cases[] = {
      {"max range", ConstantIntRanges::maxRange(8), "unsigned(0, 255) signed(-128, 127)"},
      {"max range i1", ConstantIntRanges::maxRange(1), "unsigned(0, 1) signed(-1, 0)"},
      {"max range of width 0", ConstantIntRanges::maxRange(0), "unsigned(0, 0) signed(0, 0)"},
      {"constant", ConstantIntRanges::constant(i8(-3)), "unsigned(253, 253) signed(-3, -3)"},
      {"signed, both non-negative", ConstantIntRanges::fromSigned(i8(2), i8(5)),
       "unsigned(2, 5) signed(2, 5)"},
      {"signed, both negative", ConstantIntRanges::fromSigned(i8(-5), i8(-2)),
       "unsigned(251, 254) signed(-5, -2)"},
      {"signed across zero", ConstantIntRanges::fromSigned(i8(-3), i8(5)),
       "unsigned(0, 255) signed(-3, 5)"},
      {"unsigned below the sign bit", ConstantIntRanges::fromUnsigned(i8(2), i8(5)),
       "unsigned(2, 5) signed(2, 5)"},
      {"unsigned across the sign bit", ConstantIntRanges::range(i8(100), i8(200), false),
       "unsigned(100, 200) signed(-128, 127)"},
      {"unsigned above the sign bit", ConstantIntRanges::range(i8(200), i8(250), false),
       "unsigned(200, 250) signed(-56, -6)"},
      {"union", ConstantIntRanges::constant(i8(3)).rangeUnion(ConstantIntRanges::constant(i8(-1))),
       "unsigned(3, 255) signed(-1, 3)"},
      {"intersection",
       ConstantIntRanges::fromSigned(i8(-3), i8(5))
           .intersection(ConstantIntRanges::fromSigned(i8(0), i8(9))),
       "unsigned(0, 9) signed(0, 5)"},
  };
  for (const RangeCase &c : cases)
    EXPECT_EQ(str(c.ranges), c.expected) << c.name;
}

TEST(ConstantIntRangesTest, ConstantValueAndEmptiness) {
  EXPECT_EQ(ConstantIntRanges::constant(i8(7)).getConstantValue(), std::optional<APInt>(i8(7)));
  EXPECT_EQ(ConstantIntRanges::fromSigned(i8(1), i8(2)).getConstantValue(), std::nullopt);
  // The signed interval alone can pin the value.
  ConstantIntRanges pinned(i8(0), i8(-1), i8(5), i8(5));
  // Here `i8(-1)` is the unsigned maximum 255, so the unsigned interval is the full 0..255 and
  // says nothing about the value.
  EXPECT_EQ(pinned.getConstantValue(), std::optional<APInt>(i8(5)));

  ConstantIntRanges disjoint = ConstantIntRanges::fromSigned(i8(0), i8(3)).intersection(
      ConstantIntRanges::fromSigned(i8(5), i8(9)));
  // The larger minimum is 5 and the smaller maximum is 3, so the bounds cross and no value is
  // left.
  EXPECT_TRUE(disjoint.isEmpty());
  EXPECT_FALSE(ConstantIntRanges::maxRange(8).isEmpty());

  EXPECT_EQ(ConstantIntRanges::constant(i8(1)), ConstantIntRanges::fromUnsigned(i8(1), i8(1)));
  EXPECT_NE(ConstantIntRanges::constant(i8(1)), ConstantIntRanges::constant(i8(2)));
  // Ranges of different widths compare unequal, although both are the full range of their width.
  EXPECT_NE(ConstantIntRanges::maxRange(8), ConstantIntRanges::maxRange(16));
}

TEST(ConstantIntRangesTest, StorageBitwidth) {
  ZolmContext ctx;
  Type index = IndexType::get(&ctx);
  // This local hides the helper function `i8` for the rest of the test.
  Type i8 = IntegerType::get(&ctx, 8);
  // Index counts as 64 bits, vectors and memrefs take the width of their element type, and float
  // types, bare or as elements, give 0.
  const std::pair<Type, unsigned> cases[] = {
      {index, 64},
      {IntegerType::get(&ctx, 32), 32},
      {IntegerType::get(&ctx, 1), 1},
      {VectorType::get({4}, i8), 8},
      {MemRefType::get({ShapedType::kDynamic}, index), 64},
      {Float32Type::get(&ctx), 0},
      {VectorType::get({2}, Float32Type::get(&ctx)), 0},
  };
  for (const auto &[type, width] : cases)
    EXPECT_EQ(ConstantIntRanges::getStorageBitwidth(type), width);
}

} // namespace
