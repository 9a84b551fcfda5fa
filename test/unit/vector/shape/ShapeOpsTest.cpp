// The reshaping ops where IR cannot reach: the order test, the builders that infer, position and
// property hooks, interface answers, and the pattern lists with their names.
#include "VectorTestSupport.h"

#include "zolm/IR/PatternMatch.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"
#include "zolm/Interfaces/VectorInterfaces.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

#include <iterator>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using ShapeOpsTest = VectorTest;

// The names are copied into std::string because the patterns and the context die when the function
// returns. The context is declared first so that it outlives the pattern set. Root kind is
// dereferenced without a test, so this helper suits only ops whose patterns all name a root; that
// root must be the op itself.
template <typename OpT> std::vector<std::string> patternNames() {
  ZolmContext ctx;
  RewritePatternSet patterns(&ctx);
  OpT::getCanonicalizationPatterns(patterns, &ctx);
  std::vector<std::string> names;
  for (const auto &pattern : patterns) {
    EXPECT_EQ(pattern->getBenefit().getBenefit(), 1u);
    EXPECT_EQ(pattern->getRootKind()->getStringRef(), OpT::getOperationName());
    names.push_back(pattern->getDebugName().str());
  }
  return names;
}

TEST_F(ShapeOpsTest, KeepsNonUnitDimOrder) {
  // Only the relative order of the non-unit dimensions counts. For 3x1x4 the permutation {2, 0, 1}
  // visits the non-unit dimensions as 2 then 0, which is reversed, so the answer is false. For
  // 4x1x1 only dimension 0 is non-unit, so swapping the other two changes nothing. An empty
  // permutation keeps the order trivially.
  struct Row {
    std::vector<int64_t> permutation;
    VectorType type;
    bool keeps;
  } rows[] = {
      {{1, 0}, vec({1, 4}), true},
      {{1, 0}, vec({2, 4}), false},
      // A scalable [1] dimension holds vscale elements: it is not a unit dimension.
      {{1, 0}, vec({1, 4}, f32(), {true, false}), false},
      {{0, 2, 1}, vec({4, 1, 1}), true},
      {{2, 0, 1}, vec({3, 1, 4}), false},
      {{}, vec({}), true},
  };
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(keepsNonUnitDimOrder(rows[i].permutation, rows[i].type), rows[i].keeps) << "row " << i;
}

TEST_F(ShapeOpsTest, TransposeInfersDimensionsAndFlags) {
  Value v = value(vec({4, 2}, f32(), {true, false}));
  // Result dimension i is source dimension permutation[i], and the scalable flag moves with the
  // size: [4]x2 under {1, 0} becomes 2x[4].
  TransposeOp op = TransposeOp::create(builder, loc, v, quarn::ArrayRef<int64_t>{1, 0});
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getType(), vec({2, 4}, f32(), {false, true}));
  EXPECT_EQ(std::vector<int64_t>(op.getPermutation().begin(), op.getPermutation().end()),
            (std::vector<int64_t>{1, 0}));
  EXPECT_EQ(verifyText(op.getOperation()), "");
  // The setter does not infer the result type again. It stays 2x[4] while the identity permutation
  // now calls for [4]x2, so the verifier stops at dimension 0, where 2 meets 4.
  op.setPermutation({0, 1});
  EXPECT_EQ(verifyText(op.getOperation()), "'vector.transpose' op dimension size mismatch at: 0");
  // The answer is still 2 and 4 under the identity permutation, so the unroll shape follows the
  // result type, not the source's 4 and 2.
  EXPECT_EQ(op.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{2, 4}));
}

TEST_F(ShapeOpsTest, TransposePropertyTexts) {
  ASSERT_EQ(TransposeOp::getAttributeNames().size(), 1u);
  EXPECT_EQ(TransposeOp::getAttributeNames()[0], "permutation");
  TransposeOp::Properties props;
  // An integer attribute stands where an integer array is needed, so the conversion has to refuse
  // it by kind.
  NamedAttribute entry(builder.getStringAttr("permutation"), builder.getI64IntegerAttr(1));
  EXPECT_TRUE(quarn::failed(
      TransposeOp::setPropertiesFromAttr(props, DictionaryAttr::get(&ctx, {entry}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "Invalid attribute `permutation` in property conversion: 1 : i64");
  // The failed conversion left props without a permutation, so the adaptor built on the same
  // object reports the attribute as missing rather than malformed.
  TransposeOpAdaptor adaptor(ValueRange{}, DictionaryAttr::get(&ctx, {}), props, RegionRange());
  EXPECT_TRUE(quarn::failed(adaptor.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.transpose' op requires attribute 'permutation'");
}

TEST_F(ShapeOpsTest, TypeCastInfersOneVectorInTheSameMemorySpace) {
  Attribute space = builder.getI64IntegerAttr(1);
  // The memref shape moves in front of the element's vector shape: three elements of vector<2xi8>
  // become a rank-0 memref holding one vector<3x2xi8>. The memory space is passed along, and a
  // nonzero one is used so that losing it would show.
  Value m = value(MemRefType::get({3}, vec({2}, builder.getI8Type()), Attribute(), space));
  TypeCastOp op = TypeCastOp::create(builder, loc, m);
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getType(), MemRefType::get({}, vec({3, 2}, builder.getI8Type()), Attribute(), space));
  EXPECT_EQ(verifyText(op.getOperation()), "");
  auto view = quarn::cast<ViewLikeOpInterface>(op.getOperation());
  // The view interface must return the operand and the result themselves, so that code following
  // views can walk from one to the other.
  EXPECT_EQ(view.getViewSource(), m);
  EXPECT_EQ(view.getViewDest(), op.getResult());
}

TEST_F(ShapeOpsTest, InterleaveAndDeinterleaveInferTypes) {
  // Interleaving doubles the last dimension and keeps the scalable flags, so 2x[4] gives 2x[8]. A
  // rank-0 vector has no last dimension to double and becomes a vector of 2.
  struct Row {
    VectorType input, interleaved;
  } rows[] = {
      {vec({}), vec({2})},
      {vec({2, 4}, f32(), {false, true}), vec({2, 8}, f32(), {false, true})},
  };
  for (const Row &row : rows) {
    Value v = value(row.input);
    InterleaveOp op = InterleaveOp::create(builder, loc, v, v);
    EXPECT_EQ(op.getType(), row.interleaved);
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  Value v = value(vec({8}, f32(), {true}));
  DeinterleaveOp op = DeinterleaveOp::create(builder, loc, v);
  // Each result has half of the last dimension, 8 to 4, and stays scalable.
  EXPECT_EQ(op.getRes1().getType(), vec({4}, f32(), {true}));
  EXPECT_EQ(op.getRes2().getType(), vec({4}, f32(), {true}));
  EXPECT_EQ(op.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4}));
  std::vector<std::string> names;
  auto asmNames = quarn::cast<OpAsmOpInterface>(op.getOperation());
  asmNames.getAsmResultNames([&](Value result, quarn::StringRef name) {
    // The suffix records which result came with the name, so swapped names would fail even if both
    // names were reported.
    names.push_back(name.str() + (result == op.getRes1() ? "#0" : "#1"));
  });
  EXPECT_EQ(names, (std::vector<std::string>{"res1#0", "res2#1"}));
}

TEST_F(ShapeOpsTest, ScalablePositions) {
  Value source = value(vec({16}, f32(), {true}));
  ScalableExtractOp extract =
      ScalableExtractOp::create(builder, loc, Type(vec({4})), source, uint64_t(8));
  // The position is read back as an unsigned number but stored as an i64 attribute.
  EXPECT_EQ(extract.getPos(), 8u);
  EXPECT_EQ(extract.getPosAttr().getType(), builder.getI64Type());
  // A negative position reads as its unsigned 64 bits.
  extract.setPos(uint64_t(-4));
  // The bits survive the round trip: -4 goes in as 18446744073709551612 and the signed reading
  // gives -4 again. The verifier accepts it, as the next check shows.
  EXPECT_EQ(extract.getPosAttr().getValue().getSExtValue(), -4);
  EXPECT_EQ(verifyText(extract.getOperation()), "");

  Value store = value(vec({4}));
  ScalableInsertOp insert = ScalableInsertOp::create(builder, loc, store, source, uint64_t(4));
  // The result type is that of the scalable destination, not of the four-lane vector being
  // inserted.
  EXPECT_EQ(insert.getType(), source.getType());
  EXPECT_EQ(verifyText(insert.getOperation()), "");

  ScalableInsertOp::Properties props;
  // Writing the property directly gets around the builder, which takes a plain integer, and so
  // allows an i32 position. The adaptor has no operands because this check looks only at the
  // attribute.
  props.pos = IntegerAttr::get(builder.getI32Type(), 4);
  ScalableInsertOpAdaptor adaptor(ValueRange{}, DictionaryAttr::get(&ctx, {}), props, RegionRange());
  EXPECT_TRUE(quarn::failed(adaptor.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.scalable.insert' op attribute 'pos' failed to satisfy "
                               "constraint: 64-bit signless integer attribute");
}

TEST_F(ShapeOpsTest, PatternLists) {
  // Comparing whole vectors pins the order as well as the names, so inserting, removing or
  // reordering a pattern needs a matching change here. Benefit and root op are checked inside
  // patternNames.
  EXPECT_EQ(patternNames<ShapeCastOp>(),
            (std::vector<std::string>{"(anonymous namespace)::ShapeCastCreateMaskFolderTrailingOneDim",
                                      "(anonymous namespace)::ShapeCastBroadcastFolder",
                                      "(anonymous namespace)::FoldShapeCastOfFromElements"}));
  EXPECT_EQ(patternNames<TransposeOp>(),
            (std::vector<std::string>{"(anonymous namespace)::FoldTransposeCreateMask",
                                      "(anonymous namespace)::FoldTransposeShapeCast",
                                      "(anonymous namespace)::TransposeFolder",
                                      "(anonymous namespace)::FoldTransposeSplat",
                                      "(anonymous namespace)::FoldTransposeFromElements",
                                      "(anonymous namespace)::FoldTransposeBroadcast"}));
  EXPECT_EQ(patternNames<InterleaveOp>(),
            (std::vector<std::string>{"(anonymous namespace)::InterleaveDeinterleaveFolder"}));
}

} // namespace
} // namespace vector
} // namespace zolm
