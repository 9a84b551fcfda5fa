// The transfer ops where IR cannot reach: the default map and mask type as functions, the builders'
// defaults and results, the interface answers and the property hooks of the segment sizes.
#include "VectorTestSupport.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/Dialect/Func/FuncOps.h"
#include "zolm/Dialect/MemRef/MemRefDialect.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/Interfaces/DestinationStyleOpInterface.h"

#include <string>

namespace zolm {
namespace vector {
namespace {

using TransferOpsTest = VectorTest;

// The text must be a complete `affine_map<...>` attribute, because the parse result is cast with
// no check for failure.
AffineMap mapOf(ZolmContext &ctx, const char *text) {
  return quarn::cast<AffineMapAttr>(parseAttribute(text, &ctx)).getValue();
}

// The mask lists the source dimensions that the map uses, in source order, each with the extent of
// the vector dimension it feeds. In the first row d2 takes 4 and d0 takes 8, so the mask is 8x4,
// and the unused d1 leaves no trace. The scalable row shows that `[4]` travels with its dimension
// when the order is swapped.
TEST_F(TransferOpsTest, MaskTypeInference) {
  struct Row {
    const char *map;
    const char *vector;
    const char *mask; // "" when the map has no mask type
  } rows[] = {
      {"affine_map<(d0, d1, d2) -> (d2, d0)>", "vector<4x8xf32>", "vector<8x4xi1>"},
      // Broadcast dimensions have no mask dimension.
      {"affine_map<(d0, d1) -> (0, d1)>", "vector<2x4xf32>", "vector<4xi1>"},
      {"affine_map<(d0, d1) -> (d1, d0)>", "vector<[4]x8xf32>", "vector<8x[4]xi1>"},
      // Nothing used: one fixed lane.
      {"affine_map<() -> ()>", "vector<f32>", "vector<1xi1>"},
      {"affine_map<() -> (0)>", "vector<[1]xf32>", "vector<1xi1>"},
      // Maps that do not invert, or do not match the vector's rank.
      {"affine_map<(d0, d1) -> (d0 + d1)>", "vector<4xf32>", ""},
      {"affine_map<(d0) -> (d0)>", "vector<2x4xf32>", ""},
  };
  for (const Row &row : rows) {
    auto vectorType = quarn::cast<VectorType>(parseType(row.vector, &ctx));
    // A null type is the answer for a map without a mask type; it is not an error that would print
    // a diagnostic here.
    VectorType mask = inferTransferOpMaskType(vectorType, mapOf(ctx, row.map));
    std::string text;
    // Only a non-null type is printed, so a null answer leaves the text empty and matches the ""
    // of its row.
    if (mask) {
      quarn::raw_string_ostream os(text);
      os << mask;
    }
    EXPECT_EQ(text, row.mask) << row.map << " " << row.vector;
  }
}

// The default map ties the vector dimensions to the last source dimensions, so a 2-D source read
// into a 1-D vector gives d1. In the element vector row the vector has rank 2 and the element has
// rank 1, which leaves one dimension to map. A rank-0 source separates `vector<1xf32>`, which gets
// a constant 0 result, from `vector<f32>`, which gets no result at all.
TEST_F(TransferOpsTest, DefaultMap) {
  struct Row {
    const char *source;
    const char *vector;
    const char *map;
  } rows[] = {
      {"memref<?x?xf32>", "vector<4xf32>", "affine_map<(d0, d1) -> (d1)>"},
      {"memref<f32>", "vector<1xf32>", "affine_map<() -> (0)>"},
      {"tensor<f32>", "vector<f32>", "affine_map<() -> ()>"},
      // An element vector covers the trailing vector dimensions.
      {"memref<?x?xvector<4xi8>>", "vector<2x8xi8>", "affine_map<(d0, d1) -> (d1)>"},
      // Too few source dimensions: what fits, for verification to refuse.
      {"memref<?xf32>", "vector<2x4xf32>", "affine_map<(d0) -> (d0)>"},
  };
  for (const Row &row : rows) {
    auto source = quarn::cast<ShapedType>(parseType(row.source, &ctx));
    auto vectorType = quarn::cast<VectorType>(parseType(row.vector, &ctx));
    // Both maps are built in the same context, which comparing them with == relies on.
    EXPECT_EQ(getTransferMinorIdentityMap(source, vectorType), mapOf(ctx, row.map)) << row.source;
  }
}

TEST_F(TransferOpsTest, ReadBuildersFillDefaults) {
  // The memref has rank 2, so the builders must be given two indices; the same index value serves
  // for both.
  Value base = value(parseType("memref<?x?xf32>", &ctx));
  Value i = value(index());
  // No padding: a poison of the element type is made first.
  TransferReadOp read = TransferReadOp::create(builder, loc, vec({4}), base, ValueRange{i, i},
                                               std::optional<Value>());
  ASSERT_TRUE(read);
  Operation *padding = read.getPadding().getDefiningOp();
  ASSERT_TRUE(padding);
  EXPECT_EQ(padding->getName().getStringRef(), "ub.poison");
  // The poison has to sit directly before the read in the same block, so that it dominates its
  // use.
  EXPECT_EQ(padding->getNextNode(), read.getOperation());
  EXPECT_EQ(read.getPadding().getType(), f32());
  EXPECT_EQ(read.getPermutationMap(), mapOf(ctx, "affine_map<(d0, d1) -> (d1)>"));
  // There is one flag for each vector dimension, not for each source dimension, hence a single
  // false for this 1-D vector.
  EXPECT_EQ(read.getInBounds(), builder.getBoolArrayAttr({false}));
  // The segments are base, indices, padding and mask. Two indices and no mask give 1, 2, 1, 0,
  // which adds up to the four operands present.
  EXPECT_EQ(quarn::ArrayRef<int32_t>(read.getOperandSegmentSizes()),
            quarn::ArrayRef<int32_t>({1, 2, 1, 0}));
  // An empty text means that the verifier had nothing to report, so the filled-in defaults form a
  // valid op together.
  EXPECT_EQ(verifyText(read.getOperation()), "");

  // Given flags and a mask are kept.
  Value pad = value(f32());
  // The mask has one i1 for each of the four lanes, which is the type that the map below asks for.
  Value mask = value(vec({4}, i1()));
  TransferReadOp masked = TransferReadOp::create(
      builder, loc, Type(vec({4})), base, ValueRange{i, i},
      AffineMapAttr::get(mapOf(ctx, "affine_map<(d0, d1) -> (d1)>")), pad, mask,
      builder.getBoolArrayAttr({true}));
  // The mask is the fifth operand and turns the last segment from 0 to 1; the other three segments
  // stay as in the unmasked read.
  EXPECT_EQ(quarn::ArrayRef<int32_t>(masked.getOperandSegmentSizes()),
            quarn::ArrayRef<int32_t>({1, 2, 1, 1}));
  EXPECT_EQ(masked.getMask(), mask);
  EXPECT_EQ(verifyText(masked.getOperation()), "");
}

// A tensor is a value, so writing to it yields a new tensor of the same type. A memref is changed
// in place and the op has no result. The same vector and index are used for both, so the base type
// alone decides the result count.
TEST_F(TransferOpsTest, WriteBuildersGiveTensorsOneResult) {
  Value v = value(vec({4}));
  Value i = value(index());
  Value tensor = value(parseType("tensor<8xf32>", &ctx));
  Value memref = value(parseType("memref<8xf32>", &ctx));
  // The array ref passed to the builder does not own its elements, so the flags live in a local
  // array that outlasts the call.
  bool flags[] = {true};
  TransferWriteOp onTensor =
      TransferWriteOp::create(builder, loc, v, tensor, ValueRange{i}, quarn::ArrayRef<bool>(flags));
  TransferWriteOp onMemref = TransferWriteOp::create(builder, loc, v, memref, ValueRange{i});
  ASSERT_TRUE(onTensor && onMemref);
  EXPECT_EQ(onTensor->getNumResults(), 1u);
  EXPECT_EQ(onTensor->getResult(0).getType(), tensor.getType());
  EXPECT_EQ(onMemref->getNumResults(), 0u);
  // The flags given to the tensor write are kept, while the memref write, built without flags,
  // falls back to one false.
  EXPECT_EQ(onTensor.getInBounds(), builder.getBoolArrayAttr({true}));
  EXPECT_EQ(onMemref.getInBounds(), builder.getBoolArrayAttr({false}));
  // A write has its own segment order: vector, base, indices and mask. It has no padding, so the
  // first 1 here is the vector and not the base.
  EXPECT_EQ(quarn::ArrayRef<int32_t>(onMemref.getOperandSegmentSizes()),
            quarn::ArrayRef<int32_t>({1, 1, 1, 0}));
  EXPECT_EQ(verifyText(onTensor.getOperation()), "");
  EXPECT_EQ(verifyText(onMemref.getOperation()), "");
}

// One read and one write on each kind of base cover the four combinations. The expected answers
// are then computed from two facts, whether the op is a read and whether its base is a memref.
TEST_F(TransferOpsTest, InterfaceAnswers) {
  // The op pointers collected below point into this module, so it has to stay alive until the end
  // of the test.
  OwnedModule module(parse(R"(
func.func @f(%m: memref<8xf32>, %t: tensor<8xf32>, %i: index, %p: f32, %v: vector<4xf32>) -> tensor<8xf32> {
  %a = vector.transfer_read %m[%i], %p : memref<8xf32>, vector<4xf32>
  %b = vector.transfer_read %t[%i], %p : tensor<8xf32>, vector<4xf32>
  vector.transfer_write %v, %m[%i] : vector<4xf32>, memref<8xf32>
  %w = vector.transfer_write %v, %t[%i] : vector<4xf32>, tensor<8xf32>
  func.return %w : tensor<8xf32>
})"));
  ASSERT_TRUE(module.op) << takeDiagnostics();
  struct Seen {
    Operation *op;
    bool onMemRef;
  };
  quarn::SmallVector<Seen> transfers;
  module.op->walk([&](Operation *op) {
    // The base is operand 0 of a read but operand 1 of a write, where the vector to be written
    // comes first.
    if (quarn::isa<TransferReadOp, TransferWriteOp>(op))
      transfers.push_back({op, quarn::isa<MemRefType>(op->getOperand(quarn::isa<TransferReadOp>(op) ? 0 : 1).getType())});
  });
  // The count guards the loop below, which would pass without checking anything if the walk had
  // found no transfers.
  ASSERT_EQ(transfers.size(), 4u);
  for (const Seen &seen : transfers) {
    bool isRead = quarn::isa<TransferReadOp>(seen.op);
    auto speculatable = quarn::cast<ConditionallySpeculatable>(seen.op).getSpeculatability();
    // A transfer on a memref touches memory and must not be moved to where it might not have run,
    // while one on a tensor has no such effect.
    EXPECT_EQ(speculatable, seen.onMemRef ? Speculation::NotSpeculatable : Speculation::Speculatable);
    // One read or write of the base, on memrefs only.
    quarn::SmallVector<MemoryEffects::EffectInstance> effects;
    quarn::cast<MemoryEffectOpInterface>(seen.op).getEffects(effects);
    // This has to be a fatal check, since the lines below index the first effect.
    ASSERT_EQ(effects.size(), seen.onMemRef ? 1u : 0u);
    if (seen.onMemRef) {
      // The effect is tied to the base operand itself, whose number differs between reads and
      // writes just as in the walk above.
      EXPECT_EQ(effects[0].getOpOperand()->getOperandNumber(), isRead ? 0u : 1u);
      EXPECT_EQ(quarn::isa<MemoryEffects::Read>(effects[0].getEffect()), isRead);
      EXPECT_EQ(quarn::isa<MemoryEffects::Write>(effects[0].getEffect()), !isRead);
    }
    auto dps = quarn::cast<DestinationStyleOpInterface>(seen.op);
    // The destination of a write is its single init, and a read has no destination operand.
    EXPECT_EQ(dps.getNumDpsInits(), isRead ? 0u : 1u);
    auto maskable = quarn::cast<MaskableOpInterface>(seen.op);
    // A masked-off lane of a read needs a value from somewhere, which a passthru can give; a write
    // produces no lanes to fill.
    EXPECT_EQ(maskable.supportsPassthru(), isRead);
    EXPECT_EQ(maskable.getExpectedMaskType(), vec({4}, i1()));
    auto unroll = quarn::cast<VectorUnrollOpInterface>(seen.op);
    // Unrolling goes by the vector's shape, {4}, and not by the 8 elements of the base.
    EXPECT_EQ(unroll.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4}));
  }
}

// The first part drives one properties object through several hooks, so the order of the steps
// matters: sizes set by one step are what the next ones expect to find.
TEST_F(TransferOpsTest, SegmentSizeHooks) {
  TransferReadOp::Properties props;
  props.operandSegmentSizes = {1, 2, 1, 0};
  // The strict conversion knows no segment-size key.
  Attribute dict = parseAttribute(
      "{in_bounds = [false], permutation_map = affine_map<(d0, d1) -> (d1)>, "
      "operandSegmentSizes = array<i32: 1, 2, 1, 0>}",
      &ctx);
  // The other two keys are well formed, so the segment-size key is the only reason for this
  // failure.
  EXPECT_TRUE(quarn::failed(TransferReadOp::setPropertiesFromParsedAttr(props, dict, emitter())));
  EXPECT_EQ(takeDiagnostics(), "unknown key 'operandSegmentSizes' when parsing properties dictionary");
  // The older spelling is read, and also answered by name.
  Attribute legacy = parseAttribute("{operand_segment_sizes = array<i32: 1, 3, 1, 1>}", &ctx);
  // The dictionary holds nothing but the sizes and is still accepted, so this hook does not insist
  // on the flags or the map. The sizes are now 1, 3, 1, 1.
  EXPECT_TRUE(quarn::succeeded(TransferReadOp::setPropertiesFromAttr(props, legacy, emitter())));
  EXPECT_EQ(TransferReadOp::getInherentAttr(&ctx, props, "operand_segment_sizes"),
            std::optional<Attribute>(builder.getDenseI32ArrayAttr({1, 3, 1, 1})));
  // A list of the wrong length leaves the sizes alone.
  TransferReadOp::setInherentAttr(props, "operandSegmentSizes", builder.getDenseI32ArrayAttr({1, 1, 1}));
  // Three entries cannot fill four segments, so the values from the older spelling above are still
  // in place.
  EXPECT_EQ(props.operandSegmentSizes, (std::array<int32_t, 4>{1, 3, 1, 1}));
  // Bad sizes name the field.
  Attribute bad = parseAttribute("{operandSegmentSizes = [1, 2]}", &ctx);
  TransferWriteOp::Properties writeProps;
  EXPECT_TRUE(quarn::failed(TransferWriteOp::setPropertiesFromAttr(writeProps, bad, emitter())));
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the message and leaves its tail open.
  EXPECT_EQ(takeDiagnostics().rfind("for `operandSegmentSizes`: ", 0), 0u);

  // The adaptor checks the required fields in record order, then the flags' kind.
  TransferWriteOp::Properties adaptorProps;
  // Both required fields are missing here, and only the first, `in_bounds`, is reported. The
  // operand range is empty, so the attribute checks must not depend on operands.
  EXPECT_TRUE(quarn::failed(TransferWriteOpAdaptor(ValueRange(), DictionaryAttr(), adaptorProps).verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.transfer_write' op requires attribute 'in_bounds'");
  // An i64 integer is not a boolean even when its value is 1. The map is set as well, so that the
  // missing-field check passes and the kind check is reached.
  adaptorProps.in_bounds = builder.getArrayAttr({builder.getI64IntegerAttr(1)});
  adaptorProps.permutation_map = AffineMapAttr::get(mapOf(ctx, "affine_map<(d0) -> (d0)>"));
  EXPECT_TRUE(quarn::failed(TransferWriteOpAdaptor(ValueRange(), DictionaryAttr(), adaptorProps).verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.transfer_write' op attribute 'in_bounds' failed to satisfy "
                               "constraint: 1-bit boolean array attribute");
}

TEST_F(TransferOpsTest, CastBubblingAndNewStart) {
  // The dialect has to be in the context before parsing, because the text below contains one of
  // its ops.
  ctx.getOrLoadDialect<memref::MemRefDialect>();
  OwnedModule module(parse(R"(
func.func @f(%m: memref<8xf32, 1>, %n: memref<16x8xf32>, %t: tensor<8xf32>, %i: index, %p: f32, %v: vector<4xf32>) {
  %c = memref.memory_space_cast %m : memref<8xf32, 1> to memref<8xf32>
  %a = vector.transfer_read %c[%i], %p : memref<8xf32>, vector<4xf32>
  vector.transfer_write %v, %c[%i] : vector<4xf32>, memref<8xf32>
  %b = vector.transfer_read %t[%i], %p : tensor<8xf32>, vector<4xf32>
  func.return
})"));
  ASSERT_TRUE(module.op) << takeDiagnostics();
  quarn::SmallVector<Operation *> transfers;
  Value source, other;
  module.op->walk([&](Operation *op) {
    if (quarn::isa<TransferReadOp, TransferWriteOp>(op)) transfers.push_back(op);
    // Arguments 0 and 1 are `%m`, the source of the cast, and `%n`, the 2-D memref used later as
    // the new base.
    if (auto func = quarn::dyn_cast<func::FuncOp>(op)) {
      source = func->getRegion(0).front().getArgument(0);
      other = func->getRegion(0).front().getArgument(1);
    }
  });
  ASSERT_EQ(transfers.size(), 3u);
  // On buffers the base takes the cast's source in place; a tensor transfer declines.
  for (Operation *op : {transfers[0], transfers[1]}) {
    MemorySpaceCastBubbleResult result =
        quarn::cast<MemorySpaceCastConsumerOpInterface>(op).bubbleDownCasts(builder);
    ASSERT_TRUE(quarn::succeeded(result));
    // The result has two layers: success says that the cast was absorbed, and an empty optional
    // says that the op was updated in place and there are no replacement values.
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(quarn::cast<VectorTransferOpInterface>(op).getBase(), source);
  }
  EXPECT_TRUE(quarn::failed(
      quarn::cast<MemorySpaceCastConsumerOpInterface>(transfers[2]).bubbleDownCasts(builder)));

  // A new start replaces base, indices and map together; the segment sizes follow the indices.
  auto read = quarn::cast<TransferReadOp>(transfers[0]);
  // The index is fetched before the update, since that call rewrites the operand list it is read
  // from.
  Value i = read.getIndices()[0];
  IRRewriter rewriter(&ctx);
  AffineMapAttr map = AffineMapAttr::get(mapOf(ctx, "affine_map<(d0, d1) -> (d1)>"));
  // The old transfer has one index and a map over d0, while the new base has rank 2. Base, indices
  // and map must therefore change in one call, or the op would be inconsistent.
  quarn::cast<VectorTransferOpInterface>(transfers[0]).updateStartingPosition(rewriter, other,
                                                                             ValueRange{i, i}, map);
  EXPECT_EQ(read.getBase(), other);
  EXPECT_EQ(read.getIndices().size(), 2u);
  // The index segment grew from 1 to 2. With the old count, the second index would be taken for
  // the padding.
  EXPECT_EQ(quarn::ArrayRef<int32_t>(read.getOperandSegmentSizes()),
            quarn::ArrayRef<int32_t>({1, 2, 1, 0}));
  EXPECT_EQ(read.getPermutationMapAttr(), map);
  EXPECT_EQ(verifyText(read.getOperation()), "");
}

} // namespace
} // namespace vector
} // namespace zolm
