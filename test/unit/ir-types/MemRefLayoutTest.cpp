// Strides, offsets, canonical layouts

#include "TestHelpers.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

using namespace zolm;
using test::printed;

namespace {

// Checks how a memref layout, given as an affine map or as a strided attribute, is turned into one
// stride per dimension and an offset, and how the unit-stride query, canonicalization and the
// affine-map view treat it. The fixture keeps one context with the f32 type and a few affine
// expressions built in it, and two builders that wrap a map or a stride list into a memref type.
// The tests feed such types to the queries and compare the answers with values worked out by hand.
class MemRefLayoutTest : public ::testing::Test {
protected:
  // The map takes its dimension count from the rank of the shape, so the result expression may use
  // only that many dims and numSymbols symbols.
  MemRefType withMap(std::vector<int64_t> shape, unsigned numSymbols, AffineExpr result) {
    return MemRefType::get(shape, f32,
                           AffineMapAttr::get(AffineMap::get(unsigned(shape.size()), numSymbols, result)));
  }
  MemRefType withStrides(std::vector<int64_t> shape, int64_t offset, std::vector<int64_t> strides) {
    return MemRefType::get(shape, f32, StridedLayoutAttr::get(&ctx, offset, strides));
  }

  // Stays the first field: members are initialized in declaration order, and the ones below are
  // built in this context.
  ZolmContext ctx;
  Type f32 = Float32Type::get(&ctx);
  AffineExpr d0 = getAffineDimExpr(0, &ctx), d1 = getAffineDimExpr(1, &ctx);
  AffineExpr s0 = getAffineSymbolExpr(0, &ctx);
};

TEST_F(MemRefLayoutTest, StridesAndOffsets) {
  // Without a layout, a stride is the product of the sizes to its right: {3, 4, 5} gives 4 * 5 =
  // 20, then 5, then 1. An unknown size spoils only the strides to its left, so {?, 4} keeps {4,
  // 1}. In a map, the factor of a dim is its stride and the remaining terms are the offset; a
  // symbol in either place makes that value dynamic.
  struct Case {
    MemRefType type;
    std::vector<int64_t> strides;
    int64_t offset;
  } cases[] = {
      {MemRefType::get({3, 4, 5}, f32), {20, 5, 1}, 0},
      {MemRefType::get({kDynamic, 4}, f32), {4, 1}, 0},
      {MemRefType::get({4, kDynamic}, f32), {kDynamic, 1}, 0},
      {MemRefType::get({}, f32), {}, 0},
      {withStrides({4, 4}, 7, {1, 8}), {1, 8}, 7},
      {withStrides({4}, kDynamic, {kDynamic}), {kDynamic}, kDynamic},
      {withMap({4, 4}, 0, d0 * 8 + d1 + 3), {8, 1}, 3},
      {withMap({4, 4}, 1, d0 * s0 + d1), {kDynamic, 1}, 0},
      {withMap({4, 4}, 1, d1 * 4 + d0 + s0), {1, 4}, kDynamic},
      {withMap({8}, 0, d0 + 1), {1}, 1},
  };
  for (const Case &c : cases) {
    quarn::SmallVector<int64_t, 4> strides;
    // No row expects this start value, so an offset that was never written shows up as a mismatch.
    int64_t offset = -123;
    ASSERT_TRUE(quarn::succeeded(getStridesAndOffset(c.type, strides, offset))) << printed(c.type);
    EXPECT_EQ(std::vector<int64_t>(strides.begin(), strides.end()), c.strides) << printed(c.type);
    EXPECT_EQ(offset, c.offset) << printed(c.type);
  }
}

TEST_F(MemRefLayoutTest, NonStridedMapsFail) {
  quarn::SmallVector<int64_t, 4> strides;
  int64_t offset;
  // For d0 = 0, 1, 2, 3 the map yields 0, 0, 1, 1, so no constant step exists that could serve as
  // a stride.
  EXPECT_TRUE(quarn::failed(getStridesAndOffset(withMap({8}, 0, d0.floorDiv(2)), strides, offset)));
  MemRefType twoResults = MemRefType::get(
      {4, 4}, f32, AffineMapAttr::get(AffineMap::get(2, 0, {d1, d0}, &ctx)));
  EXPECT_TRUE(quarn::failed(getStridesAndOffset(twoResults, strides, offset)));
  // A layout without readable strides answers false here instead of failing.
  EXPECT_FALSE(twoResults.isLastDimUnitStride());
}

TEST_F(MemRefLayoutTest, LastDimUnitStride) {
  // With rank 0 there is no last dimension to break the rule, so the answer is true.
  EXPECT_TRUE(MemRefType::get({}, f32).isLastDimUnitStride());
  // A dynamic last size does no harm, because the innermost stride is 1 whatever the size.
  EXPECT_TRUE(MemRefType::get({4, kDynamic}, f32).isLastDimUnitStride());
  EXPECT_TRUE(withStrides({4, 4}, kDynamic, {kDynamic, 1}).isLastDimUnitStride());
  EXPECT_FALSE(withStrides({4, 4}, 0, {1, 4}).isLastDimUnitStride());
  EXPECT_FALSE(withStrides({4}, 0, {kDynamic}).isLastDimUnitStride());
  EXPECT_TRUE(isLastDimUnitStride(withMap({4, 4}, 0, d0 * 4 + d1)));
}

TEST_F(MemRefLayoutTest, CanonicalizeStridedLayout) {
  MemRefType plain = MemRefType::get({3, 4}, f32);
  // The default strides of {3, 4} are {4, 1} with offset 0, so the explicit layout adds nothing
  // and is dropped.
  EXPECT_EQ(withStrides({3, 4}, 0, {4, 1}).canonicalizeStridedLayout(), plain);
  EXPECT_EQ(MemRefType::canonicalizeStridedLayout(withMap({3, 4}, 0, d0 * 4 + d1)), plain);
  // The strides are the default ones, but the offset of 1 alone is enough to keep the layout.
  MemRefType offsetOne = withStrides({3, 4}, 1, {4, 1});
  EXPECT_EQ(offsetOne.canonicalizeStridedLayout(), offsetOne);
  // A dynamic size makes the outer stride unknown, so it is not the identity.
  MemRefType dynamic = withStrides({3, kDynamic}, 0, {kDynamic, 1});
  EXPECT_EQ(dynamic.canonicalizeStridedLayout(), dynamic);
  EXPECT_EQ(plain.canonicalizeStridedLayout(), plain);
}

TEST_F(MemRefLayoutTest, LayoutViews) {
  MemRefType strided = withStrides({4}, 0, {1});
  EXPECT_TRUE(strided.getLayout().isIdentity());
  // This is plain row-major addressing, yet its map folds two dims into the single result d0 * 4 +
  // d1, so it is not an identity map.
  EXPECT_FALSE(withStrides({4, 4}, 0, {4, 1}).getLayout().isIdentity());
  // offset s0 + d0 * s1 + d1, evaluated at d0 = 2, d1 = 3, s0 = 10, s1 = 5.
  AffineMap map = StridedLayoutAttr::get(&ctx, kDynamic, {kDynamic, 1}).getAffineMap();
  EXPECT_EQ(map.getNumDims(), 2u);
  // Each dynamic value takes one symbol, here the offset and the outer stride; the constant stride
  // 1 takes none.
  EXPECT_EQ(map.getNumSymbols(), 2u);
  // The operands list the dims first and then the symbols: 10 + 2 * 5 + 3 = 23.
  EXPECT_EQ(map.compose(quarn::ArrayRef<int64_t>{2, 3, 10, 5})[0], 23);
  // A null layout knows neither a context nor a rank, so both are passed in.
  EXPECT_EQ(MemRefLayoutAttr().getAffineMap(&ctx, 2), AffineMap::getMultiDimIdentityMap(2, &ctx));
}

} // namespace
