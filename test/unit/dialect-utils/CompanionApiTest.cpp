// C++ entry points of the memref, tensor and affine dialects that IR alone
// cannot reach: constant differences, cast bubbling and folding helpers,
// value-bounds models, and the slice builders.

#include "CompanionTestSupport.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"
#include "zolm/IR/Verifier.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

namespace zolm {
namespace testing {
namespace {

using Set = ValueBoundsConstraintSet;

// Turns a failure into std::nullopt, so one EXPECT_EQ can compare a known constant or the lack of
// one. The analysis calls below return FailureOr, which would otherwise need a success check
// before each dereference.
std::optional<int64_t> answer(quarn::FailureOr<int64_t> result) {
  return quarn::succeeded(result) ? std::optional<int64_t>(*result) : std::nullopt;
}

// Each test parses its IR into a module held by an OwnedOp, picks values out of the first function
// through the static helpers of the fixture, and then calls the C++ entry point directly. The
// Value and Operation handles point into that module, so the OwnedOp has to outlive them.
class CompanionApiTest : public CompanionTest {};

TEST_F(CompanionApiTest, ConstantDeltaAfterComposition) {
  OwnedOp parsed = parse(R"(
    func.func @f(%i: index, %j: index) -> (index, index, index, index, index, index, index, index, index) {
      %c3 = arith.constant 3 : index
      %a = affine.apply affine_map<(d0) -> (d0 + 4)>(%i)
      %b = affine.apply affine_map<(d0)[s0] -> (d0 * 2 + s0)>(%a)[%j]
      %c = affine.apply affine_map<(d0, d1) -> (d0 * 2 + d1 + 1)>(%i, %j)
      %f1 = affine.apply affine_map<(d0) -> (d0 floordiv 4)>(%i)
      %f2 = affine.apply affine_map<(d0) -> (d0 floordiv 4 + 2)>(%i)
      %k = affine.apply affine_map<(d0)[s0] -> (d0 + s0)>(%i)[%c3]
      %add = arith.addi %i, %c3 : index
      func.return %i, %a, %b, %c, %f1, %f2, %k, %add, %j : index, index, index, index, index, index, index, index, index
    })");
  ASSERT_TRUE(parsed);
  // The numbers are operand positions of func.return in the text above, not the order in which the
  // ops are written. Reordering the return list without changing them silently binds the wrong
  // values, since all of them have index type.
  Value i = returned(parsed.get(), 0), a = returned(parsed.get(), 1), b = returned(parsed.get(), 2);
  Value c = returned(parsed.get(), 3), f1 = returned(parsed.get(), 4), f2 = returned(parsed.get(), 5);
  Value k = returned(parsed.get(), 6), add = returned(parsed.get(), 7), j = returned(parsed.get(), 8);
  struct Case {
    const char *what;
    Value lhs, rhs;
    std::optional<int64_t> delta;
  };
  // Each delta is lhs minus rhs, which is why swapping %a and %i turns 4 into -4. In the division
  // case both sides contain the same i floordiv 4, which cancels and leaves 2. For %k the constant
  // operand %c3 is substituted for the symbol, giving i + 3 - i = 3. b - i is i + j + 8, which
  // still depends on the arguments, so no constant exists. %add also equals i + 3, but arith.addi
  // is not looked through and its result stays an unknown of its own.
  Case cases[] = {
      {"same value", i, i, 0},
      {"one application", a, i, 4},
      {"other order", i, a, -4},
      {"through a chain", b, c, 7},  // 2(i + 4) + j - (2i + j + 1)
      {"equal divisions cancel", f2, f1, 2},
      {"constant operand", k, i, 3},
      {"unrelated", i, j, std::nullopt},
      {"not linear in the difference", b, i, std::nullopt},
      // Only applications are composed; the arith model is the analysis's.
      {"arith is a leaf", add, i, std::nullopt},
  };
  for (const Case &cs : cases)
    EXPECT_EQ(answer(affine::fullyComposeAndComputeConstantDelta(cs.lhs, cs.rhs)), cs.delta)
        << cs.what;
  // A null Value must come back as a failure rather than be dereferenced.
  EXPECT_FALSE(answer(affine::fullyComposeAndComputeConstantDelta(Value(), i)).has_value());
}

TEST_F(CompanionApiTest, CanonicalizeMapAndOperands) {
  OwnedOp parsed = parse(R"(
    func.func @f(%i: index, %j: index) -> (index, index) {
      %c2 = arith.constant 2 : index
      %a = affine.apply affine_map<(d0) -> (d0 * 3)>(%i)
      func.return %a, %c2 : index, index
    })");
  ASSERT_TRUE(parsed);
  Value a = returned(parsed.get(), 0), c2 = returned(parsed.get(), 1);
  Value i = body(parsed.get()).getArgument(0), j = body(parsed.get()).getArgument(1);
  AffineExpr d0, d1, d2;
  bindDims(&ctx, d0, d1, d2);
  // (d0, d1, d2) -> (d0 + d1 * 2 + d2) of (%a, %j, %c2): %a composes, 2 goes in.
  AffineMap map = AffineMap::get(3, 0, {d0 + d1 * 2 + d2}, &ctx);
  // Operands bind to the map's dimensions by position: d0 is %a, d1 is %j and d2 is %c2. The call
  // takes both the map and this list by reference and has to update them together, because each
  // remaining dimension must still have its operand.
  quarn::SmallVector<Value, 4> operands = {a, j, c2};
  ASSERT_TRUE(affine::canonicalizeMapAndOperands(map, operands));
  // With %a = 3i the sum d0 + 2 * d1 + d2 becomes 3i + 2j + 2. The constant no longer needs a
  // dimension, so three inputs shrink to two, and %i takes the place of %a in the operand list.
  EXPECT_EQ(map, AffineMap::get(2, 0, {d0 * 3 + d1 * 2 + 2}, &ctx));
  EXPECT_EQ(std::vector<Value>(operands.begin(), operands.end()), (std::vector<Value>{i, j}));
  // Already canonical: nothing changes.
  EXPECT_FALSE(affine::canonicalizeMapAndOperands(map, operands));
  // Without composition the application stays an operand.
  map = AffineMap::get(1, 0, {d0 + 1}, &ctx);
  operands = {a};
  // The return value reports whether anything changed. With composition on, %a would be replaced
  // by %i and the map would become d0 * 3 + 1, so false here shows that the flag was honoured.
  EXPECT_FALSE(affine::canonicalizeMapAndOperands(map, operands, /*composeProducers=*/false));
  // A map whose operand count disagrees is left alone.
  operands = {a, j};
  // The map is still the one-dimensional d0 + 1 from the previous step, now paired with two
  // operands. The call must return false instead of indexing dimensions that do not exist.
  EXPECT_FALSE(affine::canonicalizeMapAndOperands(map, operands));
}

// The function returns sizes obtained in different ways, and the queries below relate them to the
// index arguments %n and %m. Since those arguments have no known value, a delta of 0 can only come
// from the bounds model of the op in between, not from constant folding.
TEST_F(CompanionApiTest, ValueBoundsModels) {
  OwnedOp parsed = parse(R"(
    func.func @f(%n: index, %m: index, %t: tensor<8x?xf32>) -> (index, index, index, index, index, index, index, index, index) {
      %c0 = arith.constant 0 : index
      %c1 = arith.constant 1 : index
      %a = affine.apply affine_map<(d0)[s0] -> (d0 * 2 + s0 + 1)>(%n)[%m]
      %alloc = memref.alloc(%n) : memref<4x?xf32>
      %d = memref.dim %alloc, %c1 : memref<4x?xf32>
      %e = tensor.empty(%m) : tensor<?xf32>
      %ed = tensor.dim %e, %c0 : tensor<?xf32>
      %s = tensor.extract_slice %t[0, 0] [1, %n] [1, 1] : tensor<8x?xf32> to tensor<?xf32>
      %sd = tensor.dim %s, %c0 : tensor<?xf32>
      %c4 = arith.constant 4 : index
      %d0 = memref.dim %alloc, %c0 : memref<4x?xf32>
      func.return %a, %n, %m, %d, %ed, %sd, %d0, %c4, %c1 : index, index, index, index, index, index, index, index, index
    })");
  ASSERT_TRUE(parsed);
  Operation *root = parsed.get();
  Value a = returned(root, 0), n = returned(root, 1), m = returned(root, 2);
  Value d = returned(root, 3), ed = returned(root, 4), sd = returned(root, 5);
  Value d0 = returned(root, 6);
  // affine.apply: a = 2n + m + 1, so a - m - n - n = 1.
  AffineMap diff = AffineMap::get(0, 3, getAffineSymbolExpr(0, &ctx) - getAffineSymbolExpr(1, &ctx) -
                                            getAffineSymbolExpr(2, &ctx) * 2);
  // Symbols bind to the value list in order, so s0 is %a, s1 is %m and s2 is %n. Swapping %m and
  // %n in the list would leave n - m + 1, which has no constant bound.
  EXPECT_EQ(answer(Set::computeConstantBound(presburger::BoundType::EQ,
                                             Set::Variable(diff, quarn::ArrayRef<Value>{a, m, n}))),
            1);
  // memref.dim of memref.alloc: the size operand.
  EXPECT_EQ(answer(Set::computeConstantDelta(d, n)), 0);
  // Dimension 0 of memref<4x?xf32> is static, so its size comes from the type and no operand of
  // the alloc is involved.
  EXPECT_EQ(answer(Set::computeConstantBound(presburger::BoundType::EQ, Set::Variable(d0))), 4);
  // tensor.dim of tensor.empty, and of a rank-reducing extract_slice.
  EXPECT_EQ(answer(Set::computeConstantDelta(ed, m)), 0);
  // The slice takes sizes [1, %n] and drops the unit dimension, so dimension 0 of the result
  // corresponds to position 1 of the size list. A model that ignored the rank reduction would
  // compare %n with 1 here.
  EXPECT_EQ(answer(Set::computeConstantDelta(sd, n)), 0);
  // Shaped values directly: the slice's dimension 0 is %n, the alloc's 1 is %n.
  Value slice = first<tensor::ExtractSliceOp>(root).getResult();
  Value alloc = first<memref::AllocOp>(root).getMemref();
  // The last two arguments select a dimension of the first and of the second value. Index values,
  // as in the calls above, need no such selection.
  EXPECT_EQ(answer(Set::computeConstantDelta(slice, alloc, int64_t(0), int64_t(1))), 0);
}

// The cast %c has two users that differ in their result type, and %p is a base that no cast
// produces. The refused cases run first and must leave the IR alone, so the final rewrite of
// test.read still starts from the parsed operands.
TEST_F(CompanionApiTest, BubbleDownMemorySpaceCast) {
  OwnedOp parsed = parse(R"(
    func.func @f(%m: memref<4xf32, 1>, %p: memref<4xf32>) {
      %c = memref.memory_space_cast %m : memref<4xf32, 1> to memref<4xf32>
      %v = "test.read"(%c) : (memref<4xf32>) -> vector<4xf32>
      %r = "test.view"(%c) : (memref<4xf32>) -> memref<4xf32>
      "test.write"(%p) : (memref<4xf32>) -> ()
      func.return
    })");
  ASSERT_TRUE(parsed);
  Operation *root = parsed.get();
  Value source = body(root).getArgument(0);
  Operation *read = firstNamed(root, "test.read");
  Operation *view = firstNamed(root, "test.view");
  Operation *write = firstNamed(root, "test.write");
  // A result that is a memref would carry the memory space: no change.
  MemorySpaceCastBubbleResult refused =
      detail::bubbleDownInPlaceMemorySpaceCastImpl(view->getOpOperand(0), view->getResults());
  // Failure alone is not enough: the operand must also still be the cast, because a half-done
  // update would leave test.view reading memory space 1 while its result type claims the default
  // one.
  EXPECT_TRUE(quarn::failed(refused));
  EXPECT_NE(view->getOperand(0), source);
  // A base that is no cast: no change.
  EXPECT_TRUE(quarn::failed(detail::bubbleDownInPlaceMemorySpaceCastImpl(write->getOpOperand(0), {})));
  // A vector result does not depend on the base's memory space.
  MemorySpaceCastBubbleResult bubbled =
      detail::bubbleDownInPlaceMemorySpaceCastImpl(read->getOpOperand(0), read->getResults());
  // The result has two layers. The outer one says whether the rewrite applied, and the optional
  // inside would hold values to replace the op's results with. It must be checked in this order,
  // since the inner layer exists only on success.
  ASSERT_TRUE(quarn::succeeded(bubbled));
  EXPECT_FALSE(bubbled->has_value()) << "an in-place update has no replacement values";
  // The operand is now %m itself, of type memref<4xf32, 1>; the vector result keeps its type.
  EXPECT_EQ(read->getOperand(0), source);
}

TEST_F(CompanionApiTest, CastFoldingHelpers) {
  OwnedOp parsed = parse(R"(
    func.func @f(%m: memref<4xf32>, %t: tensor<4xf32>, %u: tensor<?xf32>) {
      %mc = memref.cast %m : memref<4xf32> to memref<?xf32>
      %tc = tensor.cast %t : tensor<4xf32> to tensor<?xf32>
      %uc = tensor.cast %u : tensor<?xf32> to tensor<4xf32>
      "test.use"(%mc, %mc) : (memref<?xf32>, memref<?xf32>) -> ()
      "test.tensors"(%tc, %uc) : (tensor<?xf32>, tensor<4xf32>) -> ()
      func.return
    })");
  ASSERT_TRUE(parsed);
  Operation *root = parsed.get();
  Value m = body(root).getArgument(0), t = body(root).getArgument(1);
  Operation *use = firstNamed(root, "test.use");
  // Both operands of test.use are this same cast result, so passing it as the excluded value
  // leaves nothing to fold and the call reports failure.
  Value cast = use->getOperand(0);
  // An operand equal to `inner` keeps the cast.
  EXPECT_TRUE(quarn::failed(memref::foldMemRefCast(use, cast)));
  EXPECT_EQ(use->getOperand(0), cast);
  // Without an excluded value a single call replaces both uses. The further call below then finds
  // block arguments instead of casts and fails, so success means that something changed, and a
  // caller repeating the fold until failure stops.
  EXPECT_TRUE(quarn::succeeded(memref::foldMemRefCast(use)));
  EXPECT_EQ(use->getOperand(0), m);
  EXPECT_EQ(use->getOperand(1), m);
  EXPECT_TRUE(quarn::failed(memref::foldMemRefCast(use)));

  // Only the cast that forgets static sizes folds into its user.
  Operation *tensors = firstNamed(root, "test.tensors");
  // Saved before the fold so that the check afterwards can tell an untouched operand from a
  // replaced one.
  Value claiming = tensors->getOperand(1);
  // One foldable operand is enough for success. %tc turns tensor<4xf32> into tensor<?xf32>, so
  // reading %t directly gives the user a more precise type. %uc goes from an unknown size to 4,
  // and removing it would lose that 4, so operand 1 stays.
  EXPECT_TRUE(quarn::succeeded(tensor::foldTensorCast(tensors)));
  EXPECT_EQ(tensors->getOperand(0), t);
  EXPECT_EQ(tensors->getOperand(1), claiming);
  auto claimingCast = claiming.getDefiningOp<tensor::CastOp>();
  // The two queries are opposites for this cast: its result type knows more than its source, so it
  // may move into the op producing the source but not into a user. A null CastOp is answered with
  // false.
  EXPECT_FALSE(tensor::CastOp::canFoldIntoConsumerOp(claimingCast));
  EXPECT_TRUE(tensor::CastOp::canFoldIntoProducerOp(claimingCast));
  EXPECT_FALSE(tensor::CastOp::canFoldIntoConsumerOp(tensor::CastOp()));
}

TEST_F(CompanionApiTest, SliceBuildersAndInterface) {
  OwnedOp parsed = parse(R"(
    func.func @f(%t: tensor<8x?xf32>, %o: index) {
      "test.anchor"() : () -> ()
      func.return
    })");
  ASSERT_TRUE(parsed);
  Value source = body(parsed.get()).getArgument(0), o = body(parsed.get()).getArgument(1);
  // New ops go in front of the anchor, inside the function body, where the block arguments %t and
  // %o are visible to them. They belong to the parsed module and are destroyed with it.
  builder.setInsertionPoint(firstNamed(parsed.get(), "test.anchor"));
  IntegerType i64 = builder.getI64Type();
  // A static entry can be given as an i64 or as an index attribute. The lists below mix both on
  // purpose, so the builders are shown to accept either one.
  auto attr = [&](int64_t value) { return OpFoldResult(IntegerAttr::get(i64, value)); };
  auto index = [&](int64_t value) { return OpFoldResult(builder.getIndexAttr(value)); };

  // Inferred result type, mixed static and dynamic entries.
  quarn::SmallVector<OpFoldResult, 4> offsets = {OpFoldResult(o), index(0)};
  quarn::SmallVector<OpFoldResult, 4> sizes = {attr(1), attr(4)};
  quarn::SmallVector<OpFoldResult, 4> strides = {attr(1), attr(2)};
  auto inferred = tensor::ExtractSliceOp::create(builder, loc, source, quarn::ArrayRef<OpFoldResult>(offsets),
                                                 quarn::ArrayRef<OpFoldResult>(sizes),
                                                 quarn::ArrayRef<OpFoldResult>(strides));
  // Inference takes the sizes 1 and 4 as the result shape and keeps the unit dimension. Dropping
  // it needs the explicit result type used next.
  EXPECT_EQ(Type(inferred.getType()), zolm::parseType("tensor<1x4xf32>", &ctx));
  // An explicit rank-reducing result type.
  Type reduced = zolm::parseType("tensor<4xf32>", &ctx);
  auto slice = tensor::ExtractSliceOp::create(builder, loc, reduced, source, offsets, sizes, strides);
  ASSERT_TRUE(quarn::succeeded(verify(slice.getOperation()))) << takeDiagnostics();
  // Only %o becomes an operand. The static list keeps one entry per dimension, with kDynamic
  // marking the place where an operand is to be read, so {%o, 0} is stored as {kDynamic, 0} plus
  // one operand.
  EXPECT_EQ(slice.getOffsets().size(), 1u);
  EXPECT_EQ(slice.getStaticOffsets(), (quarn::ArrayRef<int64_t>{ShapedType::kDynamic, 0}));
  quarn::SmallVector<bool, 4> dropped = slice.getDroppedDims();
  // Source sizes [1, 4] against the result tensor<4xf32>: dimension 0 is the one left out.
  EXPECT_EQ(std::vector<bool>(dropped.begin(), dropped.end()), (std::vector<bool>{true, false}));
  // Through the interface: entries as values and i64 attributes.
  auto view = quarn::cast<OffsetSizeAndStrideOpInterface>(slice.getOperation());
  auto mixedOffsets = view.getMixedOffsets();
  ASSERT_EQ(mixedOffsets.size(), 2u);
  EXPECT_EQ(mixedOffsets[0], OpFoldResult(o));
  // This entry was passed in as an index attribute but is read back as i64, because the op stores
  // plain integers and the interface rebuilds the attributes. Code comparing mixed entries must
  // expect the i64 form.
  EXPECT_EQ(mixedOffsets[1], attr(0));
  // The offset %o is not known to be zero, and the second stride is 2, so both queries answer
  // false. An unknown entry counts as not matching.
  EXPECT_FALSE(view.hasZeroOffset());
  EXPECT_FALSE(view.hasUnitStride());
  EXPECT_FALSE(slice.hasZeroOffset());
  EXPECT_FALSE(slice.hasUnitStride());
  quarn::SmallVector<OpFoldResult, 4> zeros = {index(0), attr(0)}, ones = {attr(1), index(1)};
  auto origin = tensor::ExtractSliceOp::create(builder, loc, source, zeros, sizes, ones);
  EXPECT_TRUE(origin.hasZeroOffset());
  EXPECT_TRUE(origin.hasUnitStride());
  EXPECT_TRUE(quarn::cast<OffsetSizeAndStrideOpInterface>(origin.getOperation()).hasUnitStride());

  // The insertion of the slice back, through its create function.
  auto insert = tensor::InsertSliceOp::create(builder, loc, slice.getResult(), source,
                                              slice.getMixedOffsets(), slice.getMixedSizes(),
                                              slice.getMixedStrides());
  ASSERT_TRUE(quarn::succeeded(verify(insert.getOperation()))) << takeDiagnostics();
  // The result has the type of the destination, tensor<8x?xf32>, not that of the inserted slice.
  // The destination is also the single init reported by the interface below.
  EXPECT_EQ(insert.getType(), quarn::cast<RankedTensorType>(source.getType()));
  EXPECT_EQ(insert.getSourceMutable().size(), 1u);
  EXPECT_EQ(quarn::cast<DestinationStyleOpInterface>(insert.getOperation()).getNumDpsInits(), 1u);

  // Replacing the lists in place keeps operands, lists and segments in step.
  slice.setMixedOffsetsSizesStrides({attr(2), OpFoldResult(o)}, sizes, strides);
  // The dynamic entry has moved from dimension 0 to dimension 1 while the number of offset
  // operands stays at one. Operand count alone would not reveal a stale static list, so the
  // position of kDynamic is checked as well.
  EXPECT_EQ(slice.getStaticOffsets(), (quarn::ArrayRef<int64_t>{2, ShapedType::kDynamic}));
  EXPECT_EQ(slice.getOffsets().size(), 1u);
  EXPECT_EQ(slice.getOffsets()[0], o);
  // The segments are source, offsets, sizes and strides. Sizes and strides are all static here and
  // contribute no operands.
  EXPECT_EQ(slice.getOperandSegmentSizes(), (quarn::ArrayRef<int32_t>{1, 1, 0, 0}));
}

TEST_F(CompanionApiTest, DimBuilderMakesTheIndexConstant) {
  OwnedOp parsed = parse(R"(
    func.func @f(%m: memref<4x?xf32>, %t: tensor<?xf32>) {
      "test.anchor"() : () -> ()
      func.return
    })");
  ASSERT_TRUE(parsed);
  builder.setInsertionPoint(firstNamed(parsed.get(), "test.anchor"));
  // The dimension is passed as a plain integer although the op takes its index as an operand, so
  // the builder has to supply that operand itself. getConstantIndex reads the number back through
  // it.
  auto memrefDim = memref::DimOp::create(builder, loc, body(parsed.get()).getArgument(0), int64_t(1));
  auto tensorDim = tensor::DimOp::create(builder, loc, body(parsed.get()).getArgument(1), int64_t(0));
  EXPECT_EQ(memrefDim.getConstantIndex(), 1);
  EXPECT_EQ(tensorDim.getConstantIndex(), 0);
  // Verifies the whole module rather than the two dim ops, so the constants added by the builders
  // are covered too.
  EXPECT_TRUE(quarn::succeeded(verify(parsed.get()))) << takeDiagnostics();
}

} // namespace
} // namespace testing
} // namespace zolm
