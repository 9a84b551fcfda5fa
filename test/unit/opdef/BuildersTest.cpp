// create, generic builders, creation, folds

#include "OpDefTestSupport.h"

#include "zolm/IR/OpFoldResult.h"

namespace zolm {
namespace test {
namespace {

using BuildersTest = OpDefTest;

TEST_F(BuildersTest, CreateForwardsToBuildAndInfers) {
  Value source = value(builder.getF32Type());
  // No result type is passed here, so the F32 type checked below has to come from inference, as
  // the only F32 operand is `source`. The trailing 7 is the plain integer for `pos`, which the
  // builder wraps in an attribute.
  auto op = PropFormsOp::create(builder, loc, source, ValueRange{value(index())}, uint64_t(7));
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getPos(), 7u);
  EXPECT_EQ(op.getResult().getType(), builder.getF32Type());
  EXPECT_EQ(op.getIndices().size(), 1u);
  // Defaults are filled at creation; the read default stays absent.
  EXPECT_EQ(op.getMode(), "fast");
  // The two getters of the op differ on an absent field: the attribute getter returns null, while
  // the value getter substitutes false. The adaptor's attribute getter substitutes too, as
  // AdaptorsOverValuesAndAttributes checks, so the two are not interchangeable.
  EXPECT_FALSE(op.getNontemporalAttr());
  EXPECT_FALSE(op.getNontemporal());
  EXPECT_EQ(op.getAlignment(), std::nullopt);
  EXPECT_EQ(&block->back(), op.getOperation()) << "inserted at the builder's point";

  // The implicit-location form uses the builder's location.
  Location named = builder.getNameLoc("here");
  ImplicitLocOpBuilder implicit(named, builder);
  auto other = PropFormsOp::create(implicit, source, ValueRange{}, uint64_t(2));
  EXPECT_EQ(other.getLoc(), named);
  EXPECT_EQ(verifyText(other), "");
}

TEST_F(BuildersTest, CreateGivesANullOpWhenTheKindIsNotRegistered) {
  // This context loads no test dialect, so the yield kind has no registration here. Unregistered
  // dialects have to be allowed for the operation to be created at all.
  ZolmContext bare;
  bare.allowUnregisteredDialects();
  OpBuilder bareBuilder(&bare);
  // Declared after `bare`, so the block is destroyed before the context its contents refer to.
  auto block2 = std::make_unique<Block>();
  bareBuilder.setInsertionPointToEnd(block2.get());
  Location bareLoc = UnknownLoc::get(&bare);
  auto op = YieldOp::create(bareBuilder, bareLoc);
  // A null handle does not mean that nothing happened: the generic operation was still built and
  // inserted. It can therefore be reached only through the block, which is how it is inspected and
  // erased below.
  EXPECT_FALSE(op);
  ASSERT_FALSE(block2->empty());
  EXPECT_FALSE(block2->front().isRegistered());
  block2->front().erase();
}

TEST_F(BuildersTest, GenericBuilderConvertsAttributesAndMovesInherentOnes) {
  Value source = value(builder.getF32Type());
  // `pos` is a field of the op's property record and `tag` is not, so one list exercises both
  // paths: the first entry is converted into the record, the second stays in the discardable
  // dictionary.
  NamedAttribute attrs[] = {builder.getNamedAttr("pos", builder.getI64IntegerAttr(4)),
                            builder.getNamedAttr("tag", builder.getUnitAttr())};
  auto op = PropFormsOp::create(builder, loc, TypeRange{builder.getF32Type()}, ValueRange{source},
                                quarn::ArrayRef<NamedAttribute>(attrs));
  EXPECT_EQ(op.getPos(), 4u);
  // Inherent entries leave the discardable dictionary.
  EXPECT_FALSE(op->getDiscardableAttr("pos"));
  EXPECT_TRUE(op->getDiscardableAttr("tag"));
  // The general lookup still finds `pos` after it moved into the record, so callers need not know
  // where an attribute is stored.
  EXPECT_EQ(op->getAttr("pos"), builder.getI64IntegerAttr(4));

  // The properties form copies the record.
  PropFormsOpProperties props;
  props.pos = builder.getI64IntegerAttr(9);
  props.mode = builder.getStringAttr("slow");
  auto copy = PropFormsOp::create(builder, loc, TypeRange{builder.getF32Type()}, ValueRange{source},
                                  props, quarn::ArrayRef<NamedAttribute>());
  // Changed after creation on purpose: the op keeps 9, which shows that it holds its own record
  // and not a reference to `props`.
  props.pos = builder.getI64IntegerAttr(10);
  EXPECT_EQ(copy.getPos(), 9u);
  EXPECT_EQ(copy.getMode(), "slow");

  // The inferring generic forms need no result types.
  auto inferred = PropFormsOp::create(builder, loc, ValueRange{source},
                                      quarn::ArrayRef<NamedAttribute>(attrs, 1));
  // The array above was cut to length 1, so this op got `pos` without `tag`; the F32 type again
  // follows from the operand.
  EXPECT_EQ(inferred.getResult().getType(), builder.getF32Type());
  auto index = InferIndexOp::create(builder, loc, ValueRange{}, quarn::ArrayRef<NamedAttribute>());
  EXPECT_EQ(index.getResult().getType(), builder.getIndexType());
}

TEST_F(BuildersTest, StateAttributeEntryWinsOverRecordClause) {
  // I-3: the record is copied first, then inherent entries of the list.
  OperationState state(loc, "test.prop_forms");
  state.addOperands(value(builder.getF32Type()));
  state.addTypes(builder.getF32Type());
  // The record says 1 and the attribute list says 2 for the same field. The op ends up with 2, so
  // a caller that fills both must expect the list to override the record.
  state.getOrAddProperties<PropFormsOpProperties>().pos = builder.getI64IntegerAttr(1);
  state.addAttribute("pos", builder.getI64IntegerAttr(2));
  auto op = quarn::cast<PropFormsOp>(builder.create(state));
  EXPECT_EQ(op.getPos(), 2u);
}

TEST_F(BuildersTest, SettersAndMutableSegments) {
  Type f32 = builder.getF32Type();
  auto op = PropFormsOp::create(builder, loc, value(f32), ValueRange{}, uint64_t(1));
  // The setter takes a plain integer and stores it as a 64-bit integer attribute, which is what
  // the attribute getter returns next.
  op.setPos(42);
  EXPECT_EQ(op.getPosAttr(), builder.getI64IntegerAttr(42));
  op.setAlignment(8);
  EXPECT_EQ(op.getAlignment(), std::optional<uint64_t>(8));
  // Passing nullopt removes the attribute instead of storing a placeholder, so the field is absent
  // again.
  op.setAlignment(std::nullopt);
  EXPECT_FALSE(op.getAlignmentAttr());
  op.getIndicesMutable().append(ValueRange{value(index()), value(index())});
  EXPECT_EQ(op.getIndices().size(), 2u);

  auto segments = SegmentsOp::create(builder, loc, TypeRange{}, value(MemRefType::get({4, 4}, f32)),
                                     ValueRange{value(index()), value(index())}, value(f32),
                                     AffineMap::getMinorIdentityMap(2, 1, &ctx), value(vec({4}, builder.getI1Type())));
  // The sizes follow operand order: one base, two indices, one F32 value and one mask, five
  // operands in total.
  EXPECT_EQ(segments.getOperandSegmentSizes().vec(), (std::vector<int32_t>{1, 2, 1, 1}));
  EXPECT_TRUE(segments.getMask());
  // Dropping the mask through its mutable range rewrites the sizes.
  segments.getMaskMutable().clear();
  // Only the last size drops to 0. The sum is now 1 + 2 + 1 + 0 = 4, in step with the four
  // operands left, so the op still verifies.
  EXPECT_EQ(segments.getOperandSegmentSizes().vec(), (std::vector<int32_t>{1, 2, 1, 0}));
  EXPECT_FALSE(segments.getMask());
  EXPECT_EQ(verifyText(segments), "");
}

TEST_F(BuildersTest, AdaptorsOverValuesAndAttributes) {
  Type f32 = builder.getF32Type();
  Value source = value(f32), i = value(index());
  auto op = PropFormsOp::create(builder, loc, source, ValueRange{i}, uint64_t(3));
  PropFormsOpAdaptor adaptor(op);
  EXPECT_EQ(adaptor.getSource(), source);
  EXPECT_EQ(adaptor.getIndices().size(), 1u);
  EXPECT_EQ(adaptor.getPos(), 3u);
  EXPECT_TRUE(adaptor.getOperationNameIfKnown().has_value());
  // The read default is substituted by the adaptor's attribute getter.
  EXPECT_EQ(adaptor.getNontemporalAttr(), builder.getBoolAttr(false));

  // Over constant operands, as a fold sees them.
  Attribute constants[] = {builder.getF32FloatAttr(1.0f), Attribute()};
  PropFormsOpGenericAdaptor<quarn::ArrayRef<Attribute>> foldAdaptor(constants, op);
  EXPECT_EQ(foldAdaptor.getSource(), constants[0]);
  // The null entry still counts as an operand, so the segment has size 1 although nothing is known
  // about its value.
  EXPECT_EQ(foldAdaptor.getIndices().size(), 1u);

  // From pieces without a dictionary there is no op name.
  PropFormsOpAdaptor pieces(ValueRange{source}, DictionaryAttr(), PropFormsOpProperties());
  EXPECT_FALSE(pieces.getOperationNameIfKnown().has_value());
  // The record is empty, so the required `pos` is reported first. The message names the op even
  // though the adaptor has no operation name to give.
  EXPECT_TRUE(failed(pieces.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'test.prop_forms' op requires attribute 'pos'");
  PropFormsOpProperties badAlignment;
  // Without `pos` the verifier would stop at the missing attribute, as above, and the alignment
  // check would not show.
  badAlignment.pos = builder.getI64IntegerAttr(1);
  // 6 is positive but no power of two, so it meets the first half of the constraint and breaks the
  // second.
  badAlignment.alignment = builder.getI64IntegerAttr(6);
  PropFormsOpAdaptor bad(ValueRange{source}, builder.getDictionaryAttr({}), badAlignment);
  EXPECT_TRUE(failed(bad.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'test.prop_forms' op attribute 'alignment' failed to satisfy constraint: "
                               "64-bit signless integer attribute whose value is positive and whose "
                               "value is a power of two > 0");
  // Ops without properties always pass.
  EXPECT_TRUE(succeeded(OpGenericAdaptor<ElementwiseOp, ValueRange>(ValueRange{}).verify(loc)));
}

TEST_F(BuildersTest, FoldHookForms) {
  // The hook is fetched from the registered name, so the first part of this test calls it directly
  // instead of through `Operation::fold`.
  OperationName::Impl *optional = OperationName("test.optional_operand", &ctx).getImpl();
  Value v = value(vec({4}));
  Type f32 = builder.getF32Type();
  OperationState state(loc, "test.optional_operand");
  state.addOperands({v, value(f32)});
  state.addTypes(f32);
  Operation *op = builder.create(state);
  quarn::SmallVector<OpFoldResult> results;
  Attribute one = builder.getF32FloatAttr(1.0f);
  Attribute noConstants[] = {Attribute(), Attribute()};
  // With no constant operand there is nothing to fold to. `results` must stay empty on failure,
  // because the size check below expects exactly one entry after the next call.
  EXPECT_TRUE(failed(optional->foldHook(op, noConstants, results)));
  Attribute withAcc[] = {Attribute(), one};
  ASSERT_TRUE(succeeded(optional->foldHook(op, withAcc, results)));
  ASSERT_EQ(results.size(), 1u);
  // The fold hands back the constant of the second operand itself.
  EXPECT_EQ(results[0].getAttribute(), one);

  // Multi-result form: one replacement per result.
  OperationState two(loc, "test.two_results");
  Value a = value(f32), b = value(i32());
  two.addOperands({a, b});
  two.addTypes({f32, i32()});
  Operation *twoOp = builder.create(two);
  // The vector still holds the result of the earlier fold, which would make the count below 3
  // instead of 2.
  results.clear();
  // Both constants are null and the fold still succeeds, because its replacements are existing
  // operands rather than constants: result 1 becomes `b`.
  ASSERT_TRUE(succeeded(twoOp->fold({Attribute(), Attribute()}, results)));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[1].getValue(), b);

  // Ops without a fold answer failure.
  results.clear();
  Operation *yield = YieldOp::create(builder, loc);
  EXPECT_TRUE(failed(yield->fold({}, results)));
}

TEST_F(BuildersTest, ImplicitTerminatorsAreAddedWhereMissing) {
  using Implicit = OpTrait::SingleBlockImplicitTerminator<YieldOp>::Impl<RegionOp>;
  // The op is built from a raw state with an empty region, so no builder adds a terminator before
  // the trait's function is called.
  OperationState state(loc, "test.region");
  state.addRegion();
  Operation *op = builder.create(state);
  Region &region = op->getRegion(0);
  // An empty region gets a block ending in the terminator.
  Implicit::ensureTerminator(region, builder, loc);
  ASSERT_TRUE(region.hasOneBlock());
  ASSERT_EQ(region.front().getOperations().size(), 1u);
  EXPECT_TRUE(quarn::isa<YieldOp>(&region.front().back()));
  // A block already ending in a terminator is left alone.
  Implicit::ensureTerminator(region, builder, loc);
  EXPECT_EQ(region.front().getOperations().size(), 1u);
  // A block ending in another op gets one after it.
  region.front().back().erase();
  // A separate builder inserts into the region, so the fixture's builder keeps its place and the
  // last check of this test stays meaningful.
  OpBuilder inner(&ctx);
  inner.setInsertionPointToEnd(&region.front());
  ChildOp::create(inner, loc);
  Implicit::ensureTerminator(region, builder, loc);
  // The child op plus the terminator added after it.
  EXPECT_EQ(region.front().getOperations().size(), 2u);
  EXPECT_TRUE(quarn::isa<YieldOp>(&region.front().back()));
  EXPECT_EQ(verifyText(op), "");
  // The builder's own insertion point is unchanged.
  EXPECT_EQ(builder.getInsertionBlock(), block.get());
}

TEST_F(BuildersTest, TraitQueriesByTypeID) {
  auto yield = YieldOp::create(builder, loc);
  EXPECT_TRUE(yield->hasTrait<OpTrait::IsTerminator>());
  EXPECT_TRUE(yield->hasTrait<OpTrait::ReturnLike>());
  EXPECT_FALSE(yield->hasTrait<OpTrait::ConstantLike>());
  // Traits can be asked of a name alone; no operation has to be built.
  OperationName elementwise("test.elementwise", &ctx);
  // The bundle answers for the traits it stands for.
  EXPECT_TRUE(elementwise.hasTrait<OpTrait::ElementwiseMappable>());
  EXPECT_TRUE(elementwise.hasTrait<OpTrait::Elementwise>());
  EXPECT_TRUE(elementwise.hasTrait<OpTrait::Vectorizable>());
  EXPECT_TRUE(OperationName("test.constant", &ctx).hasTrait<OpTrait::ConstantLike>());
  // The same question is answered at compile time from the op class, without a context or a
  // registration.
  static_assert(ElementwiseOp::hasTrait<OpTrait::Elementwise>());
  static_assert(!YieldOp::hasTrait<OpTrait::Elementwise>());
}

using BuildersDeathTest = BuildersTest;

// GoogleTest runs suites whose names end in `DeathTest` before the others, which is why the
// fixture gets a second name. Each statement runs in a child process, so the block of this process
// is left as it was. The expected texts are regular expressions, hence the escaped dots and
// parentheses.
TEST_F(BuildersDeathTest, FatalTexts) {
  Value source = value(builder.getF32Type());
  // `pos` takes an integer attribute, so a string under that name cannot be converted into the
  // record.
  NamedAttribute wrong[] = {builder.getNamedAttr("pos", builder.getStringAttr("x"))};
  EXPECT_DEATH(PropFormsOp::create(builder, loc, TypeRange{builder.getF32Type()}, ValueRange{source},
                                   quarn::ArrayRef<NamedAttribute>(wrong)),
               "Property conversion failed\\.");
  EXPECT_DEATH(PropFormsOp::create(builder, loc, ValueRange{}, quarn::ArrayRef<NamedAttribute>()),
               "Failed to infer result type\\(s\\)\\.");
  Value i = value(index());
  // The same op infers its type from zero operands in an earlier test; three are refused, and the
  // message gives the op name and the count.
  EXPECT_DEATH(InferIndexOp::create(builder, loc, i, i, i),
               "failed to infer the result types of 'test.infer_index' from 3 operand\\(s\\)");
}

} // namespace
} // namespace test
} // namespace zolm
