// The public helpers for passes: index conversions, subscripts, the terminated body and the collector.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Arith/ConstantOps.h"

#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using PublicFunctionsTest = VectorTest;

TEST_F(PublicFunctionsTest, IntegersOfConstantValuesAndAttributes) {
  // The element type of the empty array selects the overload; a bare pair of braces would fit
  // both.
  EXPECT_TRUE(getAsIntegers(quarn::ArrayRef<Value>()).empty());
  EXPECT_TRUE(getAsIntegers(quarn::ArrayRef<OpFoldResult>()).empty());
  Value a = arith::ConstantIndexOp::create(builder, loc, 3);
  Value b = arith::ConstantIndexOp::create(builder, loc, -8);
  // The repeated value shows that the order is kept and duplicates are not merged.
  quarn::SmallVector<Value> values = {a, b, a};
  EXPECT_EQ(getAsIntegers(values), (quarn::SmallVector<int64_t>{3, -8, 3}));
  // The attributes differ in width, and each is widened with its sign: the 32-bit -2 comes out as
  // -2, not as 4294967294.
  quarn::SmallVector<OpFoldResult> attrs = {builder.getIndexAttr(5), builder.getI64IntegerAttr(-1),
                                            builder.getI32IntegerAttr(-2)};
  EXPECT_EQ(getAsIntegers(attrs), (quarn::SmallVector<int64_t>{5, -1, -2}));
}

TEST_F(PublicFunctionsTest, ValuesMakeOneConstantPerAttribute) {
  // Counted before value(index()) is called, so the final total of two more ops also requires that
  // helper to add nothing to the block.
  size_t before = block->getOperations().size();
  EXPECT_TRUE(getAsValues(builder, loc, {}).empty());
  EXPECT_EQ(block->getOperations().size(), before);

  Value v = value(index());
  // Covers each kind of element: an attribute, a value, an attribute equal to the first, and a
  // null entry.
  quarn::SmallVector<OpFoldResult> mixed = {builder.getIndexAttr(4), v, builder.getIndexAttr(4),
                                            OpFoldResult()};
  quarn::SmallVector<Value> values = getAsValues(builder, loc, mixed);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[1], v);
  // The null entry keeps its slot as a null value, so results and inputs line up by index.
  EXPECT_FALSE(values[3]);
  auto first = values[0].getDefiningOp<arith::ConstantIndexOp>();
  auto second = values[2].getDefiningOp<arith::ConstantIndexOp>();
  // Both casts must have succeeded before value() is called on them.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first.value(), 4);
  EXPECT_EQ(second.value(), 4);
  // Distinct ops, created in element order at the insertion point.
  EXPECT_NE(first.getOperation(), second.getOperation());
  EXPECT_EQ(first->getNextNode(), second.getOperation());
  // Four elements but two new ops: the value is passed through and the null entry creates nothing.
  EXPECT_EQ(block->getOperations().size(), before + 2);
}

TEST_F(PublicFunctionsTest, Subscripts) {
  EXPECT_EQ(getVectorSubscriptType(builder), builder.getI64Type());
  ArrayAttr attr = getVectorSubscriptAttr(builder, {1, -1, 7});
  // Integers without a written type parse as i64, so this equality fixes the element type as well
  // as the numbers.
  EXPECT_EQ(Attribute(attr), zolm::parseAttribute("[1, -1, 7]", &ctx));
  EXPECT_EQ(getVectorSubscriptAttr(builder, {}).size(), 0u);
}

TEST_F(PublicFunctionsTest, TerminatedBodyIsOneEmptyYield) {
  // A marker op to insert in front of. If the yield went to the end of the block instead, front()
  // would not find it.
  Operation *first = VectorScaleOp::create(builder, loc).getOperation();
  builder.setInsertionPoint(first);
  buildTerminatedBody(builder, loc);
  Operation &yield = block->front();
  EXPECT_TRUE(quarn::isa<YieldOp>(&yield));
  EXPECT_EQ(yield.getNumOperands(), 0u);
  // The marker follows directly, so exactly one op was inserted before it.
  EXPECT_EQ(yield.getNextNode(), first);
}

// The expected debug names contain the pattern classes' names and their anonymous namespace, so
// renaming or moving a class means updating this table. The order of the rows matters too.
TEST_F(PublicFunctionsTest, CollectorAddsThePatternsInOrderWithTheBenefit) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"(anonymous namespace)::CreateMaskFolder", "vector.create_mask"},
      {"(anonymous namespace)::MaskedLoadFolder", "vector.maskedload"},
      {"(anonymous namespace)::MaskedStoreFolder", "vector.maskedstore"},
      {"(anonymous namespace)::GatherFolder", "vector.gather"},
      {"(anonymous namespace)::ScatterFolder", "vector.scatter"},
      {"(anonymous namespace)::ExpandLoadFolder", "vector.expandload"},
      {"(anonymous namespace)::CompressStoreFolder", "vector.compressstore"},
      {"(anonymous namespace)::StridedSliceConstantMaskFolder", "vector.extract_strided_slice"},
      {"(anonymous namespace)::TransposeFolder", "vector.transpose"},
  };
  RewritePatternSet patterns(&ctx);
  populateVectorToVectorCanonicalizationPatterns(patterns, 2);
  // Has to be an ASSERT: the loop below indexes the expected rows by position and would run past
  // the end if there were more patterns.
  ASSERT_EQ(patterns.size(), expected.size());
  size_t i = 0;
  for (const auto &pattern : patterns) {
    EXPECT_EQ(pattern->getDebugName().str(), expected[i].first);
    ASSERT_TRUE(pattern->getRootKind().has_value());
    EXPECT_EQ(pattern->getRootKind()->getStringRef().str(), expected[i].second);
    EXPECT_EQ(pattern->getBenefit().getBenefit(), 2u);
    EXPECT_TRUE(pattern->getDebugLabels().empty());
    ++i;
  }
  // A second call appends the patterns again without merging them, so the set grows from 9 to 18.
  populateVectorToVectorCanonicalizationPatterns(patterns, 2);
  EXPECT_EQ(patterns.size(), 2 * expected.size());
}

} // namespace
} // namespace vector
} // namespace zolm
