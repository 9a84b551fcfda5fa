// vector.extract where IR cannot reach: the builder rows, the mixed position, the property texts, the
// pattern list, and folds on IR that the other ops' folds would rewrite first.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/PatternMatch.h"

#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using ExtractOpTest = VectorTest;

// Exercises the create forms of vector.extract, its position accessors, property hooks,
// canonicalization list and one direct fold call. The inferring forms derive the result type from
// source and position, the typed forms take it as given, and verifyText shows whether the verifier
// agrees. A position is stored as a static list plus operands for the entries marked kDynamic, and
// the tests read both sides. This helper copies the static list for whole-list comparison.
std::vector<int64_t> positionOf(ExtractOp op) {
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  return std::vector<int64_t>(position.begin(), position.end());
}

TEST_F(ExtractOpTest, InferringBuilders) {
  Value matrix = value(vec({2, 3}));
  Value scalableRows = value(vec({2, 4}, f32(), {false, true}));
  Value zeroD = value(vec({}));
  Value index = value(this->index());
  struct Row {
    ExtractOp op;
    std::vector<int64_t> position;
    unsigned numDynamic;
    Type result;
  } rows[] = {
      // Only the source: the first element, as a scalar.
      {ExtractOp::create(builder, loc, matrix), {0, 0}, 0, f32()},
      {ExtractOp::create(builder, loc, zeroD), {}, 0, f32()},
      {ExtractOp::create(builder, loc, scalableRows, int64_t(1)), {1}, 0, vec({4}, f32(), {true})},
      {ExtractOp::create(builder, loc, scalableRows, quarn::ArrayRef<int64_t>({1, 3})), {1, 3}, 0, f32()},
      {ExtractOp::create(builder, loc, matrix, OpFoldResult(index)), {kDynamic}, 1, vec({3})},
      {ExtractOp::create(builder, loc, matrix,
                         quarn::ArrayRef<OpFoldResult>({builder.getIndexAttr(1), index})),
       {1, kDynamic}, 1, f32()},
      {ExtractOp::create(builder, loc, matrix, ValueRange(index), quarn::ArrayRef<int64_t>({kDynamic, 1})),
       {kDynamic, 1}, 1, f32()},
      {ExtractOp::create(builder, loc, matrix, ValueRange(), builder.getDenseI64ArrayAttr({1})), {1}, 0,
       vec({3})},
  };
  // The ops were all created while the table was initialized, so they sit in the block together. A
  // position of length k removes the k leading dimensions: [1] on vector<2x[4]xf32> leaves
  // vector<[4]xf32>, with the scalable flag kept, and a position as long as the rank leaves the
  // scalar f32. numDynamic equals the number of kDynamic entries in the list.
  for (const Row &row : rows) {
    ASSERT_TRUE(row.op);
    EXPECT_EQ(positionOf(row.op), row.position);
    EXPECT_EQ(row.op.getDynamicPosition().size(), row.numDynamic);
    EXPECT_EQ(row.op.getResult().getType(), row.result);
    EXPECT_EQ(verifyText(row.op.getOperation()), "");
  }
}

TEST_F(ExtractOpTest, TypedBuilders) {
  Value matrix = value(vec({2, 3}));
  DenseI64ArrayAttr position = builder.getDenseI64ArrayAttr({1, 2});
  ExtractOp ops[] = {
      ExtractOp::create(builder, loc, f32(), matrix, ValueRange(), position),
      ExtractOp::create(builder, loc, TypeRange(f32()), matrix, ValueRange(), position),
      ExtractOp::create(builder, loc, f32(), matrix, ValueRange(), quarn::ArrayRef<int64_t>({1, 2})),
      ExtractOp::create(builder, loc, TypeRange(f32()), matrix, ValueRange(),
                        quarn::ArrayRef<int64_t>({1, 2})),
  };
  for (ExtractOp op : ops) {
    ASSERT_TRUE(op);
    // Attributes are uniqued in the context, so the forms that take a plain list {1, 2} must end
    // up with the very attribute that was built by hand.
    EXPECT_EQ(op.getStaticPositionAttr(), position);
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  // The given type is taken as it is; verification compares it with the inferred one.
  ExtractOp wrong = ExtractOp::create(builder, loc, i1(), matrix, ValueRange(), position);
  EXPECT_EQ(verifyText(wrong.getOperation()),
            "'vector.extract' op failed to verify that operand and result have same element type");
  ImplicitLocOpBuilder implicit(loc, builder);
  EXPECT_TRUE(ExtractOp::create(implicit, matrix));
}

TEST_F(ExtractOpTest, TooLongPositionInfersZeroDAndReportsItFirst) {
  // The position has two entries for a source of rank 1. Inference answers vector<f32> instead of
  // failing, so an op exists to verify, and the complaint about the 0-d result is the only text
  // that comes out.
  ExtractOp op = ExtractOp::create(builder, loc, value(vec({4})), quarn::ArrayRef<int64_t>({1, 0}));
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getResult().getType(), vec({}));
  EXPECT_EQ(verifyText(op.getOperation()), "expected a scalar instead of a 0-d vector as the result type");
}

TEST_F(ExtractOpTest, MixedPositionAndSetters) {
  Value index = value(this->index());
  // The static list {-1, kDynamic} needs one operand, because only the kDynamic entry consumes
  // one; -1 is an ordinary static entry and comes back as a constant.
  ExtractOp op = ExtractOp::create(builder, loc, value(vec({2, 3, 4})), ValueRange(index),
                                   quarn::ArrayRef<int64_t>({-1, kDynamic}));
  quarn::SmallVector<OpFoldResult, 4> mixed = op.getMixedPosition();
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(getConstantIntValue(mixed[0]), -1);
  EXPECT_EQ(mixed[1].getValue(), index);
  EXPECT_TRUE(op.hasDynamicPosition());
  // The setter replaces the static list alone. The dynamic operand stays although no entry refers
  // to it any more, so a caller that changes which entries are dynamic has to update the operands
  // as well. The op is not verified after this point.
  op.setStaticPosition({1, 2});
  EXPECT_EQ(positionOf(op), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(op.getDynamicPositionMutable().size(), 1u);
}

TEST_F(ExtractOpTest, PropertyTexts) {
  ASSERT_EQ(ExtractOp::getAttributeNames().size(), 1u);
  EXPECT_EQ(ExtractOp::getAttributeNames()[0], "static_position");
  ExtractOp::Properties props;
  NamedAttribute entry(builder.getStringAttr("static_position"), builder.getStringAttr("x"));
  EXPECT_TRUE(quarn::failed(
      ExtractOp::setPropertiesFromAttr(props, DictionaryAttr::get(&ctx, {entry}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "Invalid attribute `static_position` in property conversion: \"x\"");
  // The failed conversion left `props` without a position, so the adaptor, which also gets an
  // empty dictionary, reports the attribute as missing.
  ExtractOpAdaptor adaptor(ValueRange{}, DictionaryAttr::get(&ctx, {}), props, RegionRange());
  EXPECT_TRUE(quarn::failed(adaptor.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.extract' op requires attribute 'static_position'");
}

TEST_F(ExtractOpTest, InferenceDeclinesANonVectorSource) {
  ExtractOp::Properties props;
  // The position is valid and empty, so the f32 source is the only reason left for inference to
  // fail. It does so without a diagnostic and without touching `types`.
  props.static_position = builder.getDenseI64ArrayAttr({});
  Value scalar = value(f32());
  quarn::SmallVector<Type, 1> types;
  EXPECT_TRUE(quarn::failed(ExtractOp::inferReturnTypes(&ctx, std::nullopt, ValueRange(scalar),
                                                        DictionaryAttr(), PropertyRef(&props),
                                                        RegionRange(), types)));
  EXPECT_TRUE(types.empty());
  EXPECT_EQ(takeDiagnostics(), "");
}

TEST_F(ExtractOpTest, PatternList) {
  RewritePatternSet patterns(&ctx);
  ExtractOp::getCanonicalizationPatterns(patterns, &ctx);
  const char *classes[] = {"ExtractOpFromBroadcast", "ExtractOpFromCreateMask", "ExtractOpFromConstantMask",
                           "ExtractToShapeCast", "FoldExtractFromInsertUnitDim"};
  // Seven patterns are expected but only the first five are compared by name, in registration
  // order. The last two are checked for root and benefit only, so a new pattern placed among the
  // first five shifts the names and fails the test.
  ASSERT_EQ(patterns.size(), 7u);
  size_t i = 0;
  for (const auto &pattern : patterns) {
    if (i < std::size(classes)) {
      EXPECT_EQ(pattern->getDebugName().str(), std::string("(anonymous namespace)::") + classes[i]);
    }
    ASSERT_TRUE(pattern->getRootKind().has_value());
    EXPECT_EQ(pattern->getRootKind()->getStringRef(), "vector.extract");
    EXPECT_EQ(pattern->getBenefit().getBenefit(), 1u);
    ++i;
  }
}

// The insert's own fold turns an insert at a poison position into poison before the extract is
// visited, so the extract's fold meets one only when called directly.
TEST_F(ExtractOpTest, FoldDoesNotTakeAPoisonInsertPositionForAMatch) {
  Value dest = value(vec({4, 4}));
  InsertOp insert = InsertOp::create(builder, loc, value(f32()), dest, quarn::ArrayRef<int64_t>({2, -1}));
  ASSERT_TRUE(insert);
  // The extract at [2] reads the row that the insert at [2, -1] writes into. Its position is a
  // prefix of the insert's, so the fold has to look at the poison entry before it may step past
  // the insert or use its value.
  ExtractOp extract = ExtractOp::create(builder, loc, insert.getResult(), int64_t(2));
  ASSERT_TRUE(extract);
  // One entry per operand; a null attribute tells the fold that the source is not a known
  // constant.
  Attribute operands[] = {Attribute()};
  OpFoldResult result = extract.fold(ExtractOp::FoldAdaptor(quarn::ArrayRef<Attribute>(operands), extract));
  // A null result means no replacement. A fold may also change the op in place, so the source is
  // checked to be still the insert.
  EXPECT_FALSE(result);
  EXPECT_EQ(extract.getSource(), insert.getResult());
  EXPECT_EQ(verifyText(extract.getOperation()), "");
}

} // namespace
} // namespace vector
} // namespace zolm
