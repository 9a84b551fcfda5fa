// Interface lookup, models and defaults

#include "OpDefTestSupport.h"

#include "TestAttributes.h"

#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/Interfaces/InlinerInterface.h"
#include "zolm/Interfaces/PromisedInterfaces.h"

namespace zolm {
namespace test {
namespace {

using InterfacesTest = OpDefTest;

TEST_F(InterfacesTest, LookupByKindAndDefaults) {
  Type f32 = builder.getF32Type();
  auto prop = PropFormsOp::create(builder, loc, value(f32), ValueRange{}, uint64_t(1));
  // The cast asks whether the op's kind implements the interface; the interface is not a base
  // class of the operation.
  EXPECT_TRUE(quarn::isa<MemoryEffectOpInterface>(prop.getOperation()));
  EXPECT_TRUE(quarn::isa<InferTypeOpInterface>(prop.getOperation()));
  EXPECT_FALSE(quarn::isa<VectorTransferOpInterface>(prop.getOperation()));
  auto speculatable = quarn::cast<ConditionallySpeculatable>(prop.getOperation());
  EXPECT_EQ(speculatable.getSpeculatability(), Speculation::Speculatable);
  // Purity needs both halves checked around it: the op may be speculated and it has no memory
  // effects.
  EXPECT_TRUE(isPure(prop));
  // Nothing uses the result and the op has no effects, so it could be removed.
  EXPECT_TRUE(wouldOpBeTriviallyDead(prop));

  // Interface handles from op handles, and back.
  MemoryEffectOpInterface effects(prop);
  EXPECT_TRUE(effects.hasNoEffect());
  EXPECT_EQ(effects.getOperation(), prop.getOperation());
  EXPECT_TRUE(quarn::isa<PropFormsOp>(effects.getOperation()));

  // Unregistered ops implement nothing.
  OperationState state(loc, "test.unknown");
  Operation *unknown = builder.create(state);
  // The dialect is loaded, but this name is not registered in it, so there is no interface table
  // to search.
  EXPECT_FALSE(quarn::isa<MemoryEffectOpInterface>(unknown));
  // An op about which nothing is known must not be treated as free of effects, or passes could
  // move or delete it wrongly.
  EXPECT_FALSE(isMemoryEffectFree(unknown));
}

TEST_F(InterfacesTest, EffectInstancesAndSingletons) {
  Type f32 = builder.getF32Type();
  // Two distinct values of the same type, so the identity check on the first effect can tell the
  // operands apart.
  Value a = value(f32), b = value(f32);
  OperationState state(loc, "test.effects");
  state.addOperands({a, b});
  state.addTypes(f32);
  Operation *op = builder.create(state);
  quarn::SmallVector<MemoryEffects::EffectInstance> effects;
  quarn::cast<MemoryEffectOpInterface>(op).getEffects(effects);
  ASSERT_EQ(effects.size(), 3u);
  EXPECT_EQ(effects[0].getEffect(), MemoryEffects::Read::get());
  EXPECT_EQ(effects[0].getValue(), a);
  // The effect records the operand slot and not just the value. That matters when one value is
  // passed twice, since the value alone would not say which use is meant.
  EXPECT_EQ(effects[0].getOpOperand(), &op->getOpOperand(0));
  EXPECT_EQ(effects[0].getResource(), SideEffects::DefaultResource::get());
  EXPECT_EQ(effects[1].getEffect(), MemoryEffects::Write::get());
  EXPECT_EQ(effects[2].getValue(), op->getResult(0));
  // The effect on the result names a resource of its own, unlike the read, which falls on the
  // default one.
  EXPECT_EQ(effects[2].getResource()->getName(), "AutomaticAllocationScope");
  // Effects are singletons, so `classof` can tell their kinds apart from the object alone.
  EXPECT_TRUE(MemoryEffects::Write::classof(effects[1].getEffect()));
  EXPECT_FALSE(MemoryEffects::Write::classof(effects[0].getEffect()));
  // The allocation is the third instance, the one attached to the result; the query searches the
  // list for a kind of effect.
  EXPECT_TRUE(quarn::cast<MemoryEffectOpInterface>(op).hasEffect<MemoryEffects::Allocate>());
  EXPECT_FALSE(isMemoryEffectFree(op));
  EXPECT_FALSE(isSpeculatable(op));
}

TEST_F(InterfacesTest, RecursiveEffectsLookIntoTheBody) {
  OperationState state(loc, "test.region");
  Region *body = state.addRegion();
  body->push_back(new Block());
  // `body` belongs to the state, so from here on the block is reached through the created
  // operation.
  Operation *region = builder.create(state);
  OpBuilder inner(&ctx);
  inner.setInsertionPointToEnd(&region->getRegion(0).front());
  YieldOp::create(inner, loc);
  // The body holds only a terminator, so the enclosing op counts as free of effects.
  EXPECT_TRUE(isMemoryEffectFree(region));
  // Inserting at the start keeps the yield last, where a terminator has to be.
  inner.setInsertionPointToStart(&region->getRegion(0).front());
  Type f32 = builder.getF32Type();
  OperationState effects(loc, "test.effects");
  effects.addOperands({value(f32), value(f32)});
  effects.addTypes(f32);
  inner.create(effects);
  // The same operation now gives the opposite answer: it depends on the current body, so a result
  // obtained before a change to the region must not be reused.
  EXPECT_FALSE(isMemoryEffectFree(region));
  std::optional<quarn::SmallVector<MemoryEffects::EffectInstance>> all = getEffectsRecursively(region);
  ASSERT_TRUE(all.has_value());
  // The nested op reports three effects on its own, as the previous test shows, so the region op
  // and the yield add none.
  EXPECT_EQ(all->size(), 3u);
  // The masking interface of test.region finds the op before the terminator.
  auto masking = quarn::cast<vector::MaskingOpInterface>(region);
  EXPECT_FALSE(masking.getMaskableOp()) << "test.effects is not maskable";
}

TEST_F(InterfacesTest, TransferMaskableAndUnrollDefaults) {
  Type f32 = builder.getF32Type();
  Value base = value(MemRefType::get({8, 16}, f32));
  // For two dimensions and one result this map is (d0, d1) -> (d1): the vector runs along the last
  // dimension of the 8x16 buffer.
  AffineMap map = AffineMap::getMinorIdentityMap(2, 1, &ctx);
  auto op = SegmentsOp::create(builder, loc, TypeRange{vec({4})}, base,
                               ValueRange{value(index()), value(index())}, value(f32), map);
  auto transfer = quarn::cast<VectorTransferOpInterface>(op.getOperation());
  EXPECT_EQ(transfer.getBase(), base);
  EXPECT_EQ(transfer.getIndices().size(), 2u);
  EXPECT_FALSE(transfer.getMask());
  EXPECT_EQ(transfer.getTransferRank(), 1u);
  // The base has rank 2 and the map one result, which leaves 2 - 1 = 1 leading dimension.
  EXPECT_EQ(transfer.getLeadingShapedRank(), 1u);
  // No `in_bounds` was given, and an absent entry counts as possibly out of bounds.
  EXPECT_TRUE(transfer.hasOutOfBoundsDim());
  // One size per dimension of the base: d0 does not occur in the map and gives 1, d1 carries the
  // vector and gives its length 4.
  EXPECT_EQ(transfer.getTransferChunkAccessed(), (quarn::SmallVector<int64_t>{1, 4}));
  EXPECT_FALSE(transfer.hasBroadcastDim());
  EXPECT_EQ(op.getShapedType(), quarn::cast<ShapedType>(base.getType()));
  // Written straight into the op's record. The interface handle refers to the same operation, so
  // it sees the change without being made anew.
  op.getProperties().in_bounds = builder.getBoolArrayAttr({true});
  EXPECT_FALSE(transfer.hasOutOfBoundsDim());

  auto maskable = quarn::cast<vector::MaskableOpInterface>(op.getOperation());
  // The mask has the shape of the vector, with one bit per element.
  EXPECT_EQ(maskable.getExpectedMaskType(), vec({4}, builder.getI1Type()));
  EXPECT_TRUE(maskable.supportsPassthru());
  EXPECT_FALSE(maskable.isMasked());

  auto unroll = quarn::cast<VectorUnrollOpInterface>(op.getOperation());
  EXPECT_EQ(unroll.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4}));

  // updateStartingPosition replaces base, indices (segment follows) and map.
  Value newBase = value(MemRefType::get({8}, f32));
  AffineMap newMap = AffineMap::getMinorIdentityMap(1, 1, &ctx);
  PatternRewriter rewriter(&ctx);
  transfer.updateStartingPosition(rewriter, newBase, ValueRange{value(index())},
                                  builder.getAffineMapAttr(newMap));
  EXPECT_EQ(op.getBase(), newBase);
  // The sizes were {1, 2, 1, 0}; replacing two indices by one must lower the second entry, or the
  // operands behind it would be assigned to the wrong segments. Base rank, index count and map
  // dimensions all go from 2 to 1 together.
  EXPECT_EQ(op.getOperandSegmentSizes().vec(), (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(op.getPermutationMap(), newMap);
}

TEST_F(InterfacesTest, OffsetsSizesStridesAndIntegerRanges) {
  Type f32 = builder.getF32Type();
  auto op = SegmentsOp::create(builder, loc, TypeRange{}, value(MemRefType::get({4}, f32)),
                               ValueRange{value(index())}, value(f32),
                               AffineMap::getMinorIdentityMap(1, 1, &ctx));
  auto slices = quarn::cast<OffsetSizeAndStrideOpInterface>(op.getOperation());
  EXPECT_TRUE(slices.hasUnitStride());
  // An offset known only at run time cannot be claimed to be zero.
  EXPECT_FALSE(slices.hasZeroOffset()) << "the offset is a value";
  EXPECT_EQ(slices.getMixedSizes().size(), 1u);

  OperationState state(loc, "test.infer_index");
  state.addOperands({value(index()), value(index())});
  state.addTypes(index());
  Operation *infer = builder.create(state);
  std::optional<ConstantIntRanges> result;
  ConstantIntRanges unknown = ConstantIntRanges::maxRange(64);
  // One range per operand, each covering all 64-bit values, so the inference learns nothing from
  // its inputs.
  ConstantIntRanges args[] = {unknown, unknown};
  quarn::cast<InferIntRangeInterface>(infer).inferResultRanges(
      args, [&](Value v, const ConstantIntRanges &r) {
        EXPECT_EQ(v, infer->getResult(0));
        result = r;
      });
  // The range arrives only through the callback; an empty optional here would mean that it was not
  // called.
  ASSERT_TRUE(result.has_value());
  // The inputs are unbounded, so the limit of 2 comes from the op itself.
  EXPECT_EQ(result->umax(), quarn::APInt(64, 2));
}

TEST_F(InterfacesTest, DestinationStyleHelpers) {
  Type f32 = builder.getF32Type();
  Type tensor = RankedTensorType::get({4}, f32);
  auto op = SegmentsOp::create(builder, loc, TypeRange{}, value(tensor), ValueRange{value(index())},
                               value(f32), AffineMap::getMinorIdentityMap(1, 1, &ctx));
  auto dps = quarn::cast<DestinationStyleOpInterface>(op.getOperation());
  // The base, operand 0, is the destination; the index and the F32 value are the two inputs
  // counted below.
  EXPECT_EQ(dps.getNumDpsInits(), 1u);
  EXPECT_TRUE(dps.isDpsInit(&op->getOpOperand(0)));
  EXPECT_TRUE(dps.isDpsInput(&op->getOpOperand(1)));
  EXPECT_EQ(dps.getDpsInputOperands().size(), 2u);
  // The base is a tensor here and no operand is a buffer, so the two semantics checks must
  // disagree.
  EXPECT_TRUE(dps.hasPureTensorSemantics());
  EXPECT_FALSE(dps.hasPureBufferSemantics());
  // A destination is normally tied to a result; this op was built with none, so the lookup gives
  // null.
  EXPECT_FALSE(dps.getTiedOpResult(&op->getOpOperand(0))) << "no results";
}

TEST_F(InterfacesTest, IndexingMapVerifyTexts) {
  AffineExpr d0 = getAffineDimExpr(0, &ctx), d1 = getAffineDimExpr(1, &ctx);
  // Over loops (d0, d1), `ij` selects both, `j` only d1 and `i` only d0.
  AffineMap ij = AffineMap::get(2, 0, {d0, d1}, &ctx), j = AffineMap::get(2, 0, {d1}, &ctx);
  AffineMap i = AffineMap::get(2, 0, {d0}, &ctx);
  Value m48 = value(vec({4, 8})), v8 = value(vec({8})), v4 = value(vec({4})), v5 = value(vec({5}));
  struct Case {
    std::vector<Value> operands;
    std::vector<AffineMap> maps;
    const char *expected;
  };
  // The first case is valid, with the shapes of a matrix-vector product: 4x8, 8 and 4 give d0 = 4
  // and d1 = 8. The others break one rule each: three maps for two operands; a map with two
  // results for an operand of rank 1; maps that leave d0 out, so its range cannot be derived; and
  // a size of 5 where the matrix already set d0 to 4.
  const std::vector<Case> cases = {
      {{m48, v8, v4}, {ij, j, i}, ""},
      {{m48, v8}, {ij, j, i}, "'test.indexing' op expected one indexing map per operand (2), but found 3"},
      {{m48, v8, v4}, {ij, ij, i}, "'test.indexing' op expected indexing map #1 to have 1 results (the rank "
                                   "of operand #1), but found 2"},
      {{v8, v4}, {j, j}, "'test.indexing' op expected the concatenated indexing maps to be invertible"},
      {{m48, v8, v5}, {ij, j, i}, "'test.indexing' op expected dimension #0 of operand #2 to be 4 (the "
                                  "range of loop d0), but found 5"},
  };
  for (const Case &c : cases) {
    OperationState state(loc, "test.indexing");
    state.addOperands(c.operands);
    state.getOrAddProperties<IndexingOpProperties>().indexing_maps =
        builder.getAffineMapArrayAttr(c.maps);
    Operation *op = builder.create(state);
    EXPECT_EQ(verifyText(op), c.expected);
    auto iface = quarn::cast<IndexingMapOpInterface>(op);
    // Loop ranges are read only for the valid case, where the maps and shapes agree.
    if (!*c.expected) {
      EXPECT_EQ(iface.getStaticLoopRanges(), (quarn::SmallVector<int64_t, 4>{4, 8}));
    }
    op->erase();
  }
}

TEST_F(InterfacesTest, AlignmentFastMathViewAndNames) {
  OperationState state(loc, "test.aligned");
  state.getOrAddProperties<AlignedOpProperties>().alignment = builder.getI64IntegerAttr(16);
  // Both calls return the same record, so the alignment set just before is kept.
  state.getOrAddProperties<AlignedOpProperties>().fastmath = builder.getUnitAttr();
  Operation *aligned = builder.create(state);
  EXPECT_EQ(quarn::cast<AlignmentAttrOpInterface>(aligned).getMaybeAlign(), quarn::MaybeAlign(16));
  auto fastmath = quarn::cast<arith::ArithFastMathInterface>(aligned);
  EXPECT_EQ(fastmath.getFastMathAttrName(), "fastmath");
  EXPECT_EQ(fastmath.getFastMathFlagsAttr(), builder.getUnitAttr());
  EXPECT_TRUE(failed(quarn::cast<MemorySpaceCastConsumerOpInterface>(aligned).bubbleDownCasts(builder)));
  // Set by name, yet it reaches the stored property that the interface reads. An alignment of 0 is
  // reported as no alignment rather than as a value.
  aligned->setAttr("alignment", builder.getI64IntegerAttr(0));
  EXPECT_FALSE(quarn::cast<AlignmentAttrOpInterface>(aligned).getMaybeAlign().has_value());

  Type f32 = builder.getF32Type();
  Value source = value(f32);
  OperationState view(loc, "test.view");
  view.addOperands(source);
  view.addTypes(f32);
  Operation *viewOp = builder.create(view);
  auto viewLike = quarn::cast<ViewLikeOpInterface>(viewOp);
  EXPECT_EQ(viewLike.getViewSource(), source);
  EXPECT_EQ(viewLike.getViewDest(), viewOp->getResult(0));

  OperationState two(loc, "test.two_results");
  two.addTypes({f32, f32});
  Operation *twoOp = builder.create(two);
  std::vector<std::string> names;
  quarn::cast<OpAsmOpInterface>(twoOp).getAsmResultNames(
      [&](Value, quarn::StringRef name) { names.push_back(name.str()); });
  EXPECT_EQ(names, (std::vector<std::string>{"res1", "res2"}));
  EXPECT_TRUE(quarn::cast<OpAsmOpInterface>(twoOp).getDefaultDialect().empty());

  auto yield = YieldOp::create(builder, loc, ValueRange{source});
  auto terminator = quarn::cast<RegionBranchTerminatorOpInterface>(yield.getOperation());
  // The yield forwards its single operand, which is therefore the one successor operand.
  EXPECT_EQ(terminator.getSuccessorOperands().size(), 1u);
}

namespace {
/// An unroll shape attached from outside the op class.
struct ElementwiseUnrollModel
    : VectorUnrollOpInterface::ExternalModel<ElementwiseUnrollModel, ElementwiseOp> {
  // The model lives outside the op class, so it is handed the operation as an argument. It ignores
  // it and returns a fixed shape, which the test below recognises.
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll(Operation *) const {
    return quarn::SmallVector<int64_t, 4>{2, 2};
  }
};
} // namespace

TEST_F(InterfacesTest, ExternalModelsSettlePromises) {
  auto *dialect = ctx.getLoadedDialect<TestDialect>();
  TypeID elementwise = TypeID::get<ElementwiseOp>();
  // The dialect has declared that an implementation will come from elsewhere; attaching one
  // withdraws the promise.
  EXPECT_TRUE(dialect->hasPromisedInterface(elementwise, VectorUnrollOpInterface::getInterfaceID()));
  EXPECT_TRUE(dialect->hasPromisedInterface(TypeID::get<SegmentsOp>(), promised::subsetOpInterface()));
  // Attaching changes the op kind within this context. Every test has its own fixture and context,
  // so the model does not leak into other tests.
  ElementwiseOp::attachInterface<ElementwiseUnrollModel>(ctx);
  EXPECT_FALSE(dialect->hasPromisedInterface(elementwise, VectorUnrollOpInterface::getInterfaceID()));

  Value a = value(vec({4}));
  OperationState state(loc, "test.elementwise");
  state.addOperands({a, a});
  state.addTypes(vec({4}));
  Operation *op = builder.create(state);
  auto unroll = quarn::dyn_cast<VectorUnrollOpInterface>(op);
  ASSERT_TRUE(unroll);
  // The operands have shape {4}, so {2, 2} can come only from the attached model.
  EXPECT_EQ(unroll.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{2, 2}));
}

TEST_F(InterfacesTest, PromisedInterfaceIdsComeFromTheirNames) {
  // The id is derived from the qualified name as text, so the spelling has to match the
  // interface's exactly.
  EXPECT_EQ(promised::bufferizableOpInterface(),
            TypeID::getFromName("zolm::bufferization::BufferizableOpInterface"));
  EXPECT_NE(promised::subsetOpInterface(), promised::subsetInsertionOpInterface());
  EXPECT_NE(promised::memrefIndexedAccessOpInterface(), promised::convertToQuarnPatternInterface());
  EXPECT_NE(promised::subsetExtractionOpInterface(), promised::subsetOpInterface());
}

TEST_F(InterfacesTest, InlinerDefaultsAndOverrides) {
  auto *dialect = ctx.getLoadedDialect<TestDialect>();
  auto *inliner = dialect->getRegisteredInterface<DialectInlinerInterface>();
  ASSERT_TRUE(inliner);
  auto yield = YieldOp::create(builder, loc);
  IRMapping mapping;
  EXPECT_TRUE(inliner->isLegalToInline(yield, nullptr, false, mapping));
  // This overload takes two operations instead of an operation and a region, and it gives the
  // opposite answer.
  EXPECT_FALSE(inliner->isLegalToInline(yield, yield, false));
  EXPECT_TRUE(inliner->shouldAnalyzeRecursively(yield));
  Value v = value(builder.getF32Type());
  // The argument comes back as the same value, with no conversion op in between.
  EXPECT_EQ(inliner->handleArgument(builder, yield, yield, v, DictionaryAttr()), v);
  // Null means that no conversion was built, even though the requested type equals the value's
  // own.
  EXPECT_EQ(inliner->materializeCallConversion(builder, v, builder.getF32Type(), loc), nullptr);
}

TEST_F(InterfacesTest, AttributeInterfaces) {
  Attribute seven = SevenAttr::get(&ctx);
  ASSERT_TRUE(quarn::isa<TagAttrInterface>(seven));
  EXPECT_EQ(quarn::cast<TagAttrInterface>(seven).getTag(), 7);
  EXPECT_FALSE(quarn::isa<TagAttrInterface>(builder.getUnitAttr()));
  // The integer holds the same number 7, but what counts is the attribute's class and not its
  // value.
  EXPECT_FALSE(quarn::dyn_cast<TagAttrInterface>(builder.getI64IntegerAttr(7)));
}

namespace {
// Has the signature that the registry expects of an extension. The op must already be registered
// when this runs, since attaching to an unregistered one is fatal.
void attachUnrollModel(ZolmContext *ctx, TestDialect *) {
  ElementwiseOp::attachInterface<ElementwiseUnrollModel>(*ctx);
}
} // namespace

// Does not use the fixture, whose constructor loads the dialect: this test has to see the context
// before that happens.
TEST(InterfaceExtensionTest, RegistryExtensionsAttachWhenTheDialectLoads) {
  DialectRegistry registry;
  registry.insert<TestDialect>();
  registry.addExtension<TestDialect>(&attachUnrollModel);
  registry.addExtension<TestDialect>(&attachUnrollModel); // the same identity: kept once
  EXPECT_EQ(registry.getExtensions().size(), 1u);
  ZolmContext ctx(registry);
  // Putting a dialect into the registry only makes it available; its ops are registered when it is
  // loaded.
  EXPECT_FALSE(RegisteredOperationName::lookup("test.elementwise", &ctx)) << "nothing loaded yet";
  ctx.getOrLoadDialect<TestDialect>();
  OperationName loaded("test.elementwise", &ctx);
  EXPECT_TRUE(loaded.hasInterface<VectorUnrollOpInterface>());
  // An extension settles the promise in the same way as a direct call to `attachInterface`.
  EXPECT_FALSE(ctx.getLoadedDialect<TestDialect>()->hasPromisedInterface(
      TypeID::get<ElementwiseOp>(), VectorUnrollOpInterface::getInterfaceID()));
}

using InterfacesDeathTest = InterfacesTest;

TEST_F(InterfacesDeathTest, AttachingToAnUnregisteredOpIsFatal) {
  // A context without the test dialect, so the op's name has no registration to attach to.
  ZolmContext bare;
  EXPECT_DEATH(ElementwiseOp::attachInterface<ElementwiseUnrollModel>(bare),
               "Attempting to attach an interface to an unregistered operation test\\.elementwise\\.");
}

} // namespace
} // namespace test
} // namespace zolm
