// Builders of the element ops that IR cannot reach: the position forms of vector.insert, inferred result
// types of vector.shuffle and vector.to_elements, and the exact texts of checks without the op prefix.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Arith/ConstantOps.h"

#include <vector>

namespace zolm {
namespace vector {
namespace {

using ElementBuildersTest = VectorTest;

// Covers the builders of vector.insert, vector.shuffle and vector.to_elements by creating ops on
// block arguments of the needed types, reading back positions or inferred result types, and
// verifying the result. An ill-formed position or mask does not stop creation; the error shows up
// only in the text that verifyText returns. This helper copies the static position into a
// std::vector so that whole lists can be compared.
std::vector<int64_t> positionOf(InsertOp op) {
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  return std::vector<int64_t>(position.begin(), position.end());
}

TEST_F(ElementBuildersTest, InsertPositionForms) {
  Value f = value(f32());
  Value row = value(vec({4}));
  Value dest = value(vec({2, 4}));
  Value i = value(index());

  // Without a position the insert goes to the first element, one zero per dimension of the
  // destination: {0, 0} for vector<2x4>.
  InsertOp zeros = InsertOp::create(builder, loc, f, dest);
  EXPECT_EQ(positionOf(zeros), (std::vector<int64_t>{0, 0}));
  InsertOp list = InsertOp::create(builder, loc, f, dest, quarn::ArrayRef<int64_t>({1, 3}));
  EXPECT_EQ(positionOf(list), (std::vector<int64_t>{1, 3}));
  // A single index uses up only the leading dimension, so the inserted value has to be a whole
  // vector<4> row.
  InsertOp one = InsertOp::create(builder, loc, row, dest, int64_t(1));
  EXPECT_EQ(positionOf(one), std::vector<int64_t>{1});

  // Values become dynamic entries and operands, in order.
  OpFoldResult mixed[] = {OpFoldResult(i), OpFoldResult(builder.getI64IntegerAttr(2))};
  InsertOp dynamic = InsertOp::create(builder, loc, f, dest, quarn::ArrayRef<OpFoldResult>(mixed));
  // The static list keeps one entry per position: kDynamic marks the slot filled by the next
  // dynamic operand, here `i`, and 2 stays literal. getMixedPosition merges both lists back in
  // that order.
  EXPECT_EQ(positionOf(dynamic), (std::vector<int64_t>{kDynamic, 2}));
  ASSERT_EQ(dynamic.getDynamicPosition().size(), 1u);
  EXPECT_EQ(dynamic.getDynamicPosition()[0], i);
  EXPECT_TRUE(dynamic.hasDynamicPosition());
  EXPECT_FALSE(list.hasDynamicPosition());
  quarn::SmallVector<OpFoldResult> back = dynamic.getMixedPosition();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], OpFoldResult(i));
  EXPECT_EQ(back[1], OpFoldResult(builder.getI64IntegerAttr(2)));

  for (InsertOp op : {zeros, list, one, dynamic}) {
    EXPECT_EQ(op.getType(), Type(vec({2, 4})));
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
}

TEST_F(ElementBuildersTest, ZeroDTextsCarryNoPrefix) {
  InsertOp op = InsertOp::create(builder, loc, value(vec({})), value(vec({4})),
                                 quarn::ArrayRef<int64_t>({1}));
  EXPECT_EQ(verifyText(op.getOperation()),
            "expected a scalar instead of a 0-d vector as the source operand");
}

TEST_F(ElementBuildersTest, ShuffleInfersResultType) {
  struct Row {
    VectorType v1, v2;
    std::vector<int64_t> mask;
    VectorType result;
  } rows[] = {
      {vec({4}), vec({2}), {5, 0, 1}, vec({3})},
      {vec({2, 3}), vec({1, 3}), {2, 0}, vec({2, 3})},
      {vec({}), vec({}), {1, 0}, vec({2})},
  };
  // Mask entries count through the leading dimension of v1 and then v2. With sizes 4 and 2, entry
  // 5 is the last element of v2. The result's leading size is the mask length, and trailing
  // dimensions are kept, so mask {2, 0} on rows of 3 gives vector<2x3>. A 0-d input counts as one
  // element.
  for (const Row &row : rows) {
    ShuffleOp op = ShuffleOp::create(builder, loc, value(row.v1), value(row.v2),
                                     quarn::ArrayRef<int64_t>(row.mask));
    EXPECT_EQ(op.getType(), row.result);
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  // An empty mask still infers a leading size of 1; verification rejects the mask.
  ShuffleOp empty = ShuffleOp::create(builder, loc, value(vec({4})), value(vec({4})),
                                      quarn::ArrayRef<int64_t>());
  EXPECT_EQ(empty.getType(), vec({1}));
  EXPECT_EQ(verifyText(empty.getOperation()), "'vector.shuffle' op invalid mask length");
}

TEST_F(ElementBuildersTest, ToElementsInfersOneResultPerElement) {
  // The result count is the product of the dimensions, 2 * 3 = 6, and a 0-d vector still holds one
  // element.
  ToElementsOp split = ToElementsOp::create(builder, loc, value(vec({2, 3})));
  EXPECT_EQ(split->getNumResults(), 6u);
  for (Value element : split.getElements()) EXPECT_EQ(element.getType(), f32());
  ToElementsOp scalar = ToElementsOp::create(builder, loc, value(vec({})));
  EXPECT_EQ(scalar->getNumResults(), 1u);

  // A rebuild from the pieces has the source's type and verifies.
  FromElementsOp rebuilt =
      FromElementsOp::create(builder, loc, Type(vec({6})), ValueRange(split.getElements()));
  EXPECT_EQ(verifyText(rebuilt.getOperation()), "");
  EXPECT_EQ(verifyText(split.getOperation()), "");
}

} // namespace
} // namespace vector
} // namespace zolm
