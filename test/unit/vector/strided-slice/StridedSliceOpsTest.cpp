// The strided-slice ops where IR cannot reach: builder rows and result-type inference, the list
// accessors, property and adaptor texts, the in-place fold through an insert chain, and the pattern
// lists.
#include "VectorTestSupport.h"

#include "zolm/IR/PatternMatch.h"

#include <iterator>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using StridedSliceOpsTest = VectorTest;

// Turns an array attribute into plain integers so that a mismatch is easy to read. Every entry
// must be an IntegerAttr, since the cast does not allow another kind; an empty list gives an empty
// vector.
std::vector<int64_t> valuesOf(ArrayAttr list) {
  std::vector<int64_t> values;
  for (Attribute entry : list) values.push_back(quarn::cast<IntegerAttr>(entry).getInt());
  return values;
}

TEST_F(StridedSliceOpsTest, ExtractMainBuilderInfersTheResult) {
  // Offsets and sizes cover only leading dimensions, and the rest are taken whole. In the first
  // row sizes {2, 4} replace the 4 and 8 of 4x8x16 and the trailing 16 is kept, giving 2x4x16.
  // With empty lists nothing is sliced and the result type equals the source type.
  struct Row {
    VectorType source;
    std::vector<int64_t> offsets, sizes;
    VectorType result;
  } rows[] = {
      {vec({4, 8, 16}), {0, 2}, {2, 4}, vec({2, 4, 16})},
      {vec({4}), {}, {}, vec({4})},
      // A sliced scalable dimension keeps its flag.
      {vec({4, 8}, f32(), {true, false}), {0}, {2}, vec({2, 8}, f32(), {true, false})},
  };
  for (const Row &row : rows) {
    // The stride list has to be as long as the offsets, so it is sized from them and filled with
    // ones; for the empty row it is empty too.
    std::vector<int64_t> strides(row.offsets.size(), 1);
    auto op = ExtractStridedSliceOp::create(builder, loc, value(row.source),
                                            quarn::ArrayRef<int64_t>(row.offsets),
                                            quarn::ArrayRef<int64_t>(row.sizes),
                                            quarn::ArrayRef<int64_t>(strides));
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getType(), row.result);
    EXPECT_EQ(valuesOf(op.getOffsets()), row.offsets);
    EXPECT_EQ(valuesOf(op.getSizes()), row.sizes);
    EXPECT_EQ(valuesOf(op.getStrides()), strides);
    // The free inference function is given the op's own lists and must agree with the type the
    // builder chose.
    EXPECT_EQ(inferStridedSliceOpResultType(row.source, op.getOffsets(), op.getSizes(),
                                            op.getStrides()),
              row.result);
  }
}

TEST_F(StridedSliceOpsTest, ExtractAttributeBuildersAndAccessors) {
  Value source = value(vec({4, 8}));
  ArrayAttr offsets = builder.getI64ArrayAttr({1, 2});
  ArrayAttr sizes = builder.getI64ArrayAttr({2, 4});
  ArrayAttr strides = builder.getI64ArrayAttr({1, 1});
  Type result = vec({2, 4});
  ImplicitLocOpBuilder implicit(loc, builder);
  // Three builder forms with an explicit result type: a single Type, a TypeRange, and an
  // ImplicitLocOpBuilder that brings its own location. Each must store the very attributes it was
  // given.
  ExtractStridedSliceOp ops[] = {
      ExtractStridedSliceOp::create(builder, loc, result, source, offsets, sizes, strides),
      ExtractStridedSliceOp::create(builder, loc, TypeRange(result), source, offsets, sizes, strides),
      ExtractStridedSliceOp::create(implicit, result, source, offsets, sizes, strides),
  };
  for (ExtractStridedSliceOp op : ops) {
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getOffsets(), offsets);
    EXPECT_EQ(op.getSizes(), sizes);
    EXPECT_EQ(op.getStrides(), strides);
    EXPECT_FALSE(op.hasNonUnitStrides());
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  // The list form appends to what the caller already holds.
  quarn::SmallVector<int64_t, 4> appended = {9};
  // The 9 put in beforehand must survive in front of the offsets 1 and 2. A caller that reuses a
  // vector has to clear it first.
  ops[0].getOffsets(appended);
  EXPECT_EQ(std::vector<int64_t>(appended.begin(), appended.end()), (std::vector<int64_t>{9, 1, 2}));
  // One stride other than 1 is enough for the query to answer true. This change comes after the
  // loop, which expects unit strides on the same op.
  ops[0].setStridesAttr(builder.getI64ArrayAttr({1, 2}));
  EXPECT_TRUE(ops[0].hasNonUnitStrides());
}

TEST_F(StridedSliceOpsTest, InsertBuildersTakeTheDestinationType) {
  Value small = value(vec({2}));
  Value dest = value(vec({2, 4}));
  // Offsets count the destination's dimensions and strides the source's, hence two against one.
  // The vector of 2 goes into row 1 at columns 2 and 3, which just fits, as 2 + 2 equals the width
  // 4.
  ArrayAttr offsets = builder.getI64ArrayAttr({1, 2});
  ArrayAttr strides = builder.getI64ArrayAttr({1});
  // The first form builds its attributes from integer lists, and the loop below compares them with
  // the i64 array attributes given to the others. The first two forms get no result type and must
  // take it from dest.
  InsertStridedSliceOp ops[] = {
      InsertStridedSliceOp::create(builder, loc, small, dest, quarn::ArrayRef<int64_t>({1, 2}),
                                   quarn::ArrayRef<int64_t>({1})),
      InsertStridedSliceOp::create(builder, loc, small, dest, offsets, strides),
      InsertStridedSliceOp::create(builder, loc, dest.getType(), small, dest, offsets, strides),
      InsertStridedSliceOp::create(builder, loc, TypeRange(dest.getType()), small, dest, offsets,
                                   strides),
  };
  for (InsertStridedSliceOp op : ops) {
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getType(), dest.getType());
    EXPECT_EQ(op.getOffsets(), offsets);
    EXPECT_EQ(op.getStrides(), strides);
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  // Inference needs the destination operand, and fails silently without it.
  quarn::SmallVector<Type, 1> types;
  // Attributes and properties are left empty on purpose, which shows that inference uses the
  // operands alone. With only the small vector there is no second operand to read the type from.
  EXPECT_TRUE(quarn::failed(InsertStridedSliceOp::inferReturnTypes(
      &ctx, loc, ValueRange(small), DictionaryAttr(), PropertyRef(), RegionRange(), types)));
  // The failure is told only through the return value; a caller that wants a message has to emit
  // its own.
  EXPECT_EQ(takeDiagnostics(), "");
  EXPECT_TRUE(quarn::succeeded(InsertStridedSliceOp::inferReturnTypes(
      &ctx, loc, ValueRange({small, dest}), DictionaryAttr(), PropertyRef(), RegionRange(), types)));
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0], dest.getType());
}

using StridedSliceOpsDeathTest = StridedSliceOpsTest;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is why this test
// uses the alias. Each EXPECT_DEATH runs its statement in a child process, so the stop does not
// end the test program.
TEST_F(StridedSliceOpsDeathTest, GenericBuildersStop) {
  Value small = value(vec({2}));
  NamedAttribute bad(builder.getStringAttr("offsets"), builder.getI64IntegerAttr(0));
  // The offsets entry is an integer instead of an array, so the generic builder cannot turn the
  // attributes into properties. It returns no status, so it stops the program.
  EXPECT_DEATH(ExtractStridedSliceOp::create(builder, loc, TypeRange(vec({2})), ValueRange(small),
                                             quarn::ArrayRef<NamedAttribute>(bad)),
               "Property conversion failed\\.");
  // This is the one-operand case that inferReturnTypes refuses quietly; through the generic
  // builder the same failure is fatal. The backslashes are needed because the expected text is a
  // regular expression.
  EXPECT_DEATH(InsertStridedSliceOp::create(builder, loc, ValueRange(small),
                                            quarn::ArrayRef<NamedAttribute>()),
               "Failed to infer result type\\(s\\)\\.");
}

TEST_F(StridedSliceOpsTest, PropertyAndAdaptorTexts) {
  auto names = [](quarn::ArrayRef<quarn::StringRef> list) {
    return std::vector<std::string>(list.begin(), list.end());
  };
  EXPECT_EQ(names(ExtractStridedSliceOp::getAttributeNames()),
            (std::vector<std::string>{"offsets", "sizes", "strides"}));
  EXPECT_EQ(names(InsertStridedSliceOp::getAttributeNames()),
            (std::vector<std::string>{"offsets", "strides"}));

  ExtractStridedSliceOp::Properties props;
  // A dense i64 array is not the array attribute that this property takes, even though both hold
  // integers, so the conversion refuses it and prints the value in its dense form.
  NamedAttribute dense(builder.getStringAttr("sizes"), builder.getDenseI64ArrayAttr({1}));
  EXPECT_TRUE(quarn::failed(ExtractStridedSliceOp::setPropertiesFromAttr(
      props, DictionaryAttr::get(&ctx, {dense}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "Invalid attribute `sizes` in property conversion: array<i64: 1>");

  // All three lists are still unset in props, yet only offsets is reported: the check stops at the
  // first missing attribute.
  ExtractStridedSliceOpAdaptor missing(ValueRange{}, DictionaryAttr::get(&ctx, {}), props,
                                       RegionRange());
  EXPECT_TRUE(quarn::failed(missing.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.extract_strided_slice' op requires attribute 'offsets'");

  InsertStridedSliceOp::Properties insertProps;
  // The offsets are valid so that the check gets past them and reaches the strides, whose 32-bit
  // entries are the only fault.
  insertProps.offsets = builder.getI64ArrayAttr({0});
  insertProps.strides = builder.getI32ArrayAttr({1});
  InsertStridedSliceOpAdaptor wrongWidth(ValueRange{}, DictionaryAttr::get(&ctx, {}), insertProps,
                                         RegionRange());
  EXPECT_TRUE(quarn::failed(wrongWidth.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.insert_strided_slice' op attribute 'strides' failed to "
                               "satisfy constraint: 64-bit integer array attribute");
}

TEST_F(StridedSliceOpsTest, FoldThroughAnInsertUpdatesInPlace) {
  Value inserted = value(vec({2, 8}));
  Value dest = value(vec({4, 8}));
  // The 2x8 value covers rows 1 and 2 of the 4x8 destination. The extract below takes row 2 alone,
  // which lies wholly inside it, so the destination's own rows do not matter to the result.
  auto insert = InsertStridedSliceOp::create(builder, loc, inserted, dest,
                                             quarn::ArrayRef<int64_t>({1, 0}),
                                             quarn::ArrayRef<int64_t>({1, 1}));
  auto extract = ExtractStridedSliceOp::create(builder, loc, insert.getResult(),
                                               quarn::ArrayRef<int64_t>({2}),
                                               quarn::ArrayRef<int64_t>({1}),
                                               quarn::ArrayRef<int64_t>({1}));
  // One null entry for the single operand tells the fold that the source is not a known constant.
  quarn::SmallVector<Attribute, 1> constants(1);
  OpFoldResult first = extract.fold(ExtractStridedSliceOp::FoldAdaptor(constants, extract));
  // Returning the op's own result is how a fold says that it changed the op in place instead of
  // finding a replacement value.
  EXPECT_EQ(quarn::dyn_cast_if_present<Value>(first), Value(extract.getResult()));
  EXPECT_EQ(extract.getSource(), inserted);
  // The offset is rebased to the inserted value: row 2 of the destination minus the insert offset
  // 1 is row 1 of the 2x8 source.
  EXPECT_EQ(valuesOf(extract.getOffsets()), (std::vector<int64_t>{1}));
  EXPECT_EQ(verifyText(extract.getOperation()), "");
}

TEST_F(StridedSliceOpsTest, PatternListsInOrder) {
  // Joins the debug name and the root op into one string, so a pattern registered for the wrong op
  // fails the same comparison. The root kind is dereferenced unchecked, so each pattern must have
  // one.
  auto namesOf = [](const RewritePatternSet &patterns) {
    std::vector<std::string> names;
    for (const auto &pattern : patterns) {
      EXPECT_EQ(pattern->getBenefit().getBenefit(), 1u);
      names.push_back(pattern->getDebugName().str() + " @" +
                      pattern->getRootKind()->getStringRef().str());
    }
    return names;
  };
  RewritePatternSet extract(&ctx), insert(&ctx);
  ExtractStridedSliceOp::getCanonicalizationPatterns(extract, &ctx);
  InsertStridedSliceOp::getCanonicalizationPatterns(insert, &ctx);
  const std::string e = " @vector.extract_strided_slice", i = " @vector.insert_strided_slice";
  // The order is part of the expectation, and so is the length, because whole vectors are
  // compared.
  EXPECT_EQ(namesOf(extract),
            (std::vector<std::string>{"(anonymous namespace)::StridedSliceFolder" + e,
                                      "(anonymous namespace)::StridedSliceCreateMaskFolder" + e,
                                      "(anonymous namespace)::StridedSliceConstantMaskFolder" + e,
                                      "(anonymous namespace)::StridedSliceBroadcast" + e,
                                      "(anonymous namespace)::StridedSliceSplat" + e,
                                      "(anonymous namespace)::ContiguousExtractStridedSliceToExtract" + e}));
  EXPECT_EQ(namesOf(insert),
            (std::vector<std::string>{"(anonymous namespace)::FoldInsertStridedSliceSplat" + i,
                                      "(anonymous namespace)::FoldInsertStridedSliceOfExtract" + i,
                                      "(anonymous namespace)::InsertStridedSliceConstantFolder" + i}));

  // The collector adds the constant-mask folder eighth, with the caller's benefit.
  RewritePatternSet collected(&ctx);
  populateVectorToVectorCanonicalizationPatterns(collected, 3);
  // The ASSERT keeps std::next below within the set.
  ASSERT_GE(collected.size(), 8u);
  // Seven steps from the beginning reach the eighth pattern. The seven before it are the
  // create-mask folder and the six memory folders that MemoryOpsTest pins, so a pattern added
  // among those shifts this position as well.
  const auto &eighth = *std::next(collected.begin(), 7);
  EXPECT_EQ(eighth->getDebugName().str(), "(anonymous namespace)::StridedSliceConstantMaskFolder");
  // The same folder has benefit 1 in the op's own list above and 3 here, so the number comes from
  // the caller and not from the pattern.
  EXPECT_EQ(eighth->getBenefit().getBenefit(), 3u);
}

} // namespace
} // namespace vector
} // namespace zolm
