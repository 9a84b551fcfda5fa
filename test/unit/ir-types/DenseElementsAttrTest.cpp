// Dense constants

#include "TestHelpers.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

#include <gtest/gtest.h>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;
using test::printed;

namespace {

// Checks dense constants: how elements are stored and read back, which inputs are refused, how
// they print and how they change shape. A constant is built from a shaped type plus either a list
// of values or a single value, and an unfit pair gives null. A constant whose elements are all
// equal is a splat, and several rules depend on that, among them those for scalable vectors and
// for resizing. The fixture supplies the context, the element types and a helper that turns plain
// numbers into integer attributes.
class DenseElementsAttrTest : public ::testing::Test {
protected:
  // The element type is passed separately from the shaped type, so a test can make the two
  // disagree on purpose.
  std::vector<Attribute> ints(Type type, std::vector<int64_t> values) {
    std::vector<Attribute> result;
    for (int64_t v : values) result.push_back(IntegerAttr::get(type, v));
    return result;
  }

  // The element types below are built from this context, so it has to be initialised first.
  ZolmContext ctx;
  Type i1 = IntegerType::get(&ctx, 1);
  Type i32 = IntegerType::get(&ctx, 32);
  Type i64 = IntegerType::get(&ctx, 64);
  // One bit more than a 64-bit word, so its elements cannot be handled as plain 64-bit integers.
  Type i65 = IntegerType::get(&ctx, 65);
  Type f32 = Float32Type::get(&ctx);
};

TEST_F(DenseElementsAttrTest, RowMajorValuesAndRandomAccess) {
  auto type = RankedTensorType::get({2, 3}, i32);
  DenseElementsAttr attr = DenseElementsAttr::get(type, ints(i32, {1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(attr);
  EXPECT_FALSE(attr.isSplat());
  EXPECT_EQ(attr.getNumElements(), 6);
  EXPECT_EQ(attr.getType(), ShapedType(type));
  EXPECT_EQ(attr.getElementType(), i32);
  auto values = attr.getValues<int64_t>();
  EXPECT_EQ(std::vector<int64_t>(values.begin(), values.end()),
            (std::vector<int64_t>{1, 2, 3, 4, 5, 6}));
  // Elements are numbered row by row: with shape 2x3, index 4 is row 1, column 1, which holds 5.
  EXPECT_EQ(values[4], 5);
  EXPECT_EQ(*(values.begin() + 2), 3);
  EXPECT_EQ(values.end() - values.begin(), 6);
  // The same data can be read as int64_t, APInt or Attribute; the last rebuilds an attribute with
  // the element type, here i32.
  EXPECT_EQ(attr.getValues<APInt>()[5].getZExtValue(), 6u);
  EXPECT_EQ(attr.getValues<Attribute>()[0], Attribute(IntegerAttr::get(i32, 1)));
  EXPECT_TRUE(quarn::isa<DenseIntElementsAttr>(Attribute(attr)));
  EXPECT_FALSE(quarn::isa<DenseFPElementsAttr>(Attribute(attr)));
  EXPECT_TRUE(quarn::isa<TypedAttr>(Attribute(attr)));
  EXPECT_EQ(quarn::cast<TypedAttr>(Attribute(attr)).getType(), Type(type));
}

TEST_F(DenseElementsAttrTest, SplatsExpandAndEqualElementsBecomeSplats) {
  auto type = VectorType::get({4}, f32);
  // A single attribute in place of a list asks for a splat over the whole shape.
  DenseElementsAttr splat = DenseElementsAttr::get(type, Attribute(FloatAttr::get(f32, 1.0)));
  ASSERT_TRUE(splat);
  EXPECT_TRUE(splat.isSplat());
  EXPECT_EQ(splat.getSplatValue<double>(), 1.0);
  EXPECT_EQ(splat.getSplatValue<FloatAttr>(), FloatAttr::get(f32, 1.0));
  auto values = splat.getValues<double>();
  // Iterating over a splat still yields one value per element, four here, so callers need no
  // special case.
  EXPECT_EQ(std::vector<double>(values.begin(), values.end()), (std::vector<double>(4, 1.0)));
  std::vector<Attribute> same(4, FloatAttr::get(f32, 1.0));
  // Four equal elements given as a list collapse to the same uniqued attribute as the splat, so
  // equality does not depend on how the constant was built.
  EXPECT_EQ(DenseElementsAttr::get(type, same), splat);

  // Splats of scalable vectors are fine; anything else is not.
  auto scalable = VectorType::get({4}, f32, {true});
  EXPECT_TRUE(DenseElementsAttr::get(scalable, Attribute(FloatAttr::get(f32, 1.0))));
  std::vector<Attribute> mixed = {FloatAttr::get(f32, 1.0), FloatAttr::get(f32, 2.0),
                                  FloatAttr::get(f32, 3.0), FloatAttr::get(f32, 4.0)};
  // The real length of a scalable vector is a multiple of 4 that is not known here, so four
  // different values cannot describe all its elements.
  EXPECT_FALSE(DenseElementsAttr::get(scalable, mixed));

  DenseElementsAttr bools = DenseElementsAttr::get(VectorType::get({3}, i1), true);
  ASSERT_TRUE(bools);
  EXPECT_TRUE(bools.isSplat());
  // Reads the last element rather than the first, to show that a splat expands for bool too.
  EXPECT_TRUE(bools.getValues<bool>()[2]);
}

// Each line breaks one rule and expects null. Element attributes must have exactly the element
// type of the shape, with no null among them, and their number must fit.
TEST_F(DenseElementsAttrTest, UnfitValuesGiveNull) {
  auto type = VectorType::get({2}, i32);
  EXPECT_FALSE(DenseElementsAttr::get(type, ints(i32, {1, 2, 3})));           // wrong count
  EXPECT_FALSE(DenseElementsAttr::get(type, ints(i64, {1, 2})));              // other type
  EXPECT_FALSE(DenseElementsAttr::get(type, std::vector<Attribute>{
                                                IntegerAttr::get(i32, 1), StringAttr::get(&ctx, "x")}));
  EXPECT_FALSE(DenseElementsAttr::get(type, std::vector<Attribute>{IntegerAttr::get(i32, 1),
                                                                   Attribute()}));
  EXPECT_FALSE(DenseElementsAttr::get(type, Attribute(FloatAttr::get(f32, 1.0))));
  EXPECT_FALSE(DenseElementsAttr::get(type, true));                          // not i1
  // One value for two elements would be taken as a splat, so the count is not the problem; the
  // 64-bit width is, because the element type is i32.
  EXPECT_FALSE(DenseElementsAttr::get(type, quarn::ArrayRef<APInt>{APInt(64, 1)}));
  EXPECT_FALSE(DenseElementsAttr::get(VectorType::get({2}, f32),
                                      quarn::ArrayRef<APFloat>{APFloat::fromDouble(APFloat::IEEEdouble(), 1.0)}));
  // A dynamic dimension gives no element count to fill, so not even a single value is accepted.
  EXPECT_FALSE(DenseElementsAttr::get(RankedTensorType::get({kDynamic}, i32), ints(i32, {1})));
  // Count and element type both fit here; it is the memref type itself that is refused.
  EXPECT_FALSE(DenseElementsAttr::get(MemRefType::get({2}, i32), ints(i32, {1, 2})));
  EXPECT_FALSE(DenseElementsAttr::get(RankedTensorType::get({2}, ComplexType::get(f32)),
                                      std::vector<Attribute>{}));
  EXPECT_FALSE(DenseElementsAttr::get(ShapedType(), ints(i32, {1})));
}

TEST_F(DenseElementsAttrTest, WideAndZeroAndRankZeroElements) {
  // All 65 bits are set, so a value cut to 64 bits would no longer compare as the same.
  APInt big = APInt::getAllOnes(65);
  DenseElementsAttr wide =
      DenseElementsAttr::get(VectorType::get({2}, i65), quarn::ArrayRef<APInt>{big, APInt(65, 3)});
  ASSERT_TRUE(wide);
  EXPECT_TRUE(APInt::isSameValue(wide.getValues<APInt>()[0], big));
  EXPECT_EQ(wide.getValues<APInt>()[1].getZExtValue(), 3u);

  // A zero dimension means no elements, and the empty list is the right count for it. The result
  // is valid, not null, and prints with nothing between the brackets.
  DenseElementsAttr none = DenseElementsAttr::get(VectorType::get({0}, i32), ints(i32, {}));
  ASSERT_TRUE(none);
  EXPECT_EQ(none.getNumElements(), 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(printed(Attribute(none)), "dense<> : vector<0xi32>");

  // With no dimensions the element count is the empty product, 1, and the value prints without
  // square brackets.
  DenseElementsAttr scalar = DenseElementsAttr::get(VectorType::get({}, i32), ints(i32, {9}));
  ASSERT_TRUE(scalar);
  EXPECT_EQ(scalar.getNumElements(), 1);
  EXPECT_EQ(printed(Attribute(scalar)), "dense<9> : vector<i32>");
}

TEST_F(DenseElementsAttrTest, Printing) {
  // Brackets follow the shape, one level per dimension, so 2x1x2 gives three levels even though
  // the middle one holds a single item. Splats print one bare value whatever the shape. Signedness
  // comes from the type: the 8-bit pattern 255 prints as 255 for ui8, while an index with all bits
  // set prints as -1.
  struct Case {
    DenseElementsAttr attr;
    const char *text;
  } cases[] = {
      {DenseElementsAttr::get(VectorType::get({2}, i32), ints(i32, {1, 2})),
       "dense<[1, 2]> : vector<2xi32>"},
      {DenseElementsAttr::get(RankedTensorType::get({2, 2}, i32), ints(i32, {1, 2, 3, 4})),
       "dense<[[1, 2], [3, 4]]> : tensor<2x2xi32>"},
      {DenseElementsAttr::get(VectorType::get({2, 1, 2}, i64), ints(i64, {1, -2, 3, 4})),
       "dense<[[[1, -2]], [[3, 4]]]> : vector<2x1x2xi64>"},
      {DenseElementsAttr::get(VectorType::get({4}, f32), Attribute(FloatAttr::get(f32, 1.0))),
       "dense<1.0> : vector<4xf32>"},
      {DenseElementsAttr::get(VectorType::get({4}, f32, {true}), Attribute(FloatAttr::get(f32, 0.5))),
       "dense<0.5> : vector<[4]xf32>"},
      {DenseElementsAttr::get(VectorType::get({2}, i1), quarn::ArrayRef<bool>{true, false}),
       "dense<[true, false]> : vector<2xi1>"},
      {DenseElementsAttr::get(VectorType::get({2}, IntegerType::get(&ctx, 8, IntegerType::Unsigned)),
                              quarn::ArrayRef<APInt>{APInt(8, 255), APInt(8, 1)}),
       "dense<[255, 1]> : vector<2xui8>"},
      {DenseElementsAttr::get(VectorType::get({2}, IndexType::get(&ctx)),
                              quarn::ArrayRef<APInt>{APInt(64, -1, true), APInt(64, 2)}),
       "dense<[-1, 2]> : vector<2xindex>"},
  };
  for (const Case &c : cases) {
    // Stops at a null attribute before it is printed, and adds the expected text to the message so
    // that the row can be identified.
    ASSERT_TRUE(c.attr) << c.text;
    EXPECT_EQ(printed(Attribute(c.attr)), c.text);
  }
}

TEST_F(DenseElementsAttrTest, ReshapeKeepsElements) {
  DenseElementsAttr flat = DenseElementsAttr::get(VectorType::get({4}, i32), ints(i32, {1, 2, 3, 4}));
  DenseElementsAttr square = flat.reshape(VectorType::get({2, 2}, i32));
  ASSERT_TRUE(square);
  EXPECT_EQ(printed(Attribute(square)), "dense<[[1, 2], [3, 4]]> : vector<2x2xi32>");
  // Going to 2x2 and back returns the same uniqued attribute, so reshaping loses nothing.
  EXPECT_EQ(square.reshape(VectorType::get({4}, i32)), flat);
  // The three refusals differ: 3 elements instead of 4, another element type, and a scalable shape
  // for a constant that is not a splat.
  EXPECT_FALSE(flat.reshape(VectorType::get({3}, i32)));
  EXPECT_FALSE(flat.reshape(VectorType::get({4}, i64)));
  EXPECT_FALSE(flat.reshape(VectorType::get({4}, i32, {true})));

  // One value for four elements is accepted and makes a splat of 7.
  DenseElementsAttr splat = DenseElementsAttr::get(VectorType::get({4}, i32), ints(i32, {7}));
  EXPECT_TRUE(splat.reshape(VectorType::get({4}, i32, {true})));
  // Unlike reshape, this may change the element count, here from 4 to 9, since one repeated value
  // fills any number of places.
  DenseElementsAttr resized = splat.resizeSplat(VectorType::get({3, 3}, i32));
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized.getNumElements(), 9);
  EXPECT_EQ(resized.getSplatValue<int64_t>(), 7);
  // The source holds 1, 2, 3 and 4, so there is no single value to repeat and the result is null.
  EXPECT_FALSE(flat.resizeSplat(VectorType::get({3}, i32)));
}

} // namespace
