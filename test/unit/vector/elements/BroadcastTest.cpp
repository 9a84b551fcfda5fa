// The broadcast check, the stretched unit dimensions of a broadcast, and the builder of broadcasts to
// arbitrary new dimensions.
#include "VectorTestSupport.h"

#include <vector>

namespace zolm {
namespace vector {
namespace {

using BroadcastTest = VectorTest;

TEST_F(BroadcastTest, BroadcastCheck) {
  const VectorDim kUntouched{-7, true};
  struct Row {
    Type source;
    VectorType dest;
    BroadcastCheck expected;
    VectorDim sourceDim, destDim;
  } rows[] = {
      {f32(), vec({4}), BroadcastCheck::Ok, kUntouched, kUntouched},
      {vec({}), vec({2, 3}), BroadcastCheck::Ok, kUntouched, kUntouched},
      {vec({1}), vec({4}, f32(), {true}), BroadcastCheck::Ok, kUntouched, kUntouched},
      {vec({1}), vec({1}), BroadcastCheck::Ok, kUntouched, kUntouched},
      {vec({1}, f32(), {true}), vec({4}, f32(), {true}), BroadcastCheck::DimMismatch, {1, true}, {4, true}},
      {vec({4}), vec({4}, f32(), {true}), BroadcastCheck::DimMismatch, {4, false}, {4, true}},
      {vec({4}, f32(), {true}), vec({4}), BroadcastCheck::DimMismatch, {4, true}, {4, false}},
      {vec({1}, f32(), {true}), vec({1}), BroadcastCheck::DimMismatch, {1, true}, {1, false}},
      // The first mismatch counted from the source's leading dimension.
      {vec({2, 5}), vec({7, 3, 3}), BroadcastCheck::DimMismatch, {2, false}, {3, false}},
      {vec({4, 1}), vec({4}), BroadcastCheck::SourceRankTooHigh, kUntouched, kUntouched},
      {builder.getI32Type(), vec({4}), BroadcastCheck::SourceNotVector, kUntouched, kUntouched},
      {MemRefType::get({4}, f32()), vec({4}), BroadcastCheck::SourceNotVector, kUntouched, kUntouched},
  };
  for (const Row &row : rows) {
    std::pair<VectorDim, VectorDim> mismatch{kUntouched, kUntouched};
    EXPECT_EQ(isBroadcastableTo(row.source, row.dest, &mismatch), row.expected);
    EXPECT_EQ(mismatch.first.size, row.sourceDim.size);
    EXPECT_EQ(mismatch.first.scalable, row.sourceDim.scalable);
    EXPECT_EQ(mismatch.second.size, row.destDim.size);
    EXPECT_EQ(mismatch.second.scalable, row.destDim.scalable);
    // Without a place for the pair the answer is the same.
    EXPECT_EQ(isBroadcastableTo(row.source, row.dest), row.expected);
  }
  // A null destination is allowed with a source that is not a vector.
  EXPECT_EQ(isBroadcastableTo(f32(), VectorType()), BroadcastCheck::SourceNotVector);
}

TEST_F(BroadcastTest, BroadcastedUnitDims) {
  auto dims = [&](Type source, VectorType result) {
    BroadcastOp op = BroadcastOp::create(builder, loc, Type(result), value(source));
    std::vector<int64_t> out;
    for (int64_t dim : op.computeBroadcastedUnitDims()) out.push_back(dim);
    return out;
  };
  EXPECT_EQ(dims(vec({1, 4}), vec({2, 3, 4})), std::vector<int64_t>{1});
  EXPECT_EQ(dims(vec({1, 1, 4}), vec({2, 3, 4})), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(dims(f32(), vec({2, 3})), std::vector<int64_t>{});
  EXPECT_EQ(dims(vec({3}), vec({2, 3})), std::vector<int64_t>{});
}

TEST_F(BroadcastTest, CreateOrFoldToArbitraryDims) {
  auto build = [&](Value source, std::vector<int64_t> shape, std::vector<int64_t> newDims) {
    quarn::SetVector<int64_t> dims;
    for (int64_t dim : newDims) dims.insert(dim);
    return BroadcastOp::createOrFoldBroadcastOp(builder, source, shape, dims);
  };

  // New dimensions in the middle: broadcast in front, then a transpose moves them.
  Value result = build(value(vec({2, 4})), {1, 2, 3, 4, 5}, {0, 2, 4});
  ASSERT_TRUE(result);
  EXPECT_EQ(result.getType(), Type(vec({1, 2, 3, 4, 5})));
  auto transpose = result.getDefiningOp<TransposeOp>();
  ASSERT_TRUE(transpose);
  EXPECT_EQ(transpose.getPermutation(), quarn::ArrayRef<int64_t>({0, 3, 1, 4, 2}));
  auto broadcast = transpose.getVector().getDefiningOp<BroadcastOp>();
  ASSERT_TRUE(broadcast);
  EXPECT_EQ(broadcast.getType(), vec({1, 3, 5, 2, 4}));

  // Leading new dimensions need no transpose.
  result = build(value(vec({2, 4})), {3, 5, 2, 4}, {0, 1});
  ASSERT_TRUE(result.getDefiningOp<BroadcastOp>());
  EXPECT_EQ(result.getType(), Type(vec({3, 5, 2, 4})));

  // A scalar broadcasts directly, and a same-type broadcast folds away.
  Value scalar = value(f32());
  result = build(scalar, {2, 3}, {0, 1});
  ASSERT_TRUE(result.getDefiningOp<BroadcastOp>());
  EXPECT_EQ(result.getType(), Type(vec({2, 3})));
  Value same = value(vec({2, 3}));
  EXPECT_EQ(build(same, {2, 3}, {}), same);

  // A caller breaking the contract gets no value rather than an ill-formed transpose.
  size_t opsBefore = block->getOperations().size();
  EXPECT_FALSE(build(value(vec({2, 4})), {3, 2, 5}, {0}));
  EXPECT_FALSE(build(value(vec({2, 4})), {2, 4}, {7}));
  EXPECT_EQ(block->getOperations().size(), opsBefore);
}

} // namespace
} // namespace vector
} // namespace zolm
