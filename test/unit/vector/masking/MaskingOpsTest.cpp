// The masking ops and helpers where IR cannot reach: builder rows, property hooks and their texts, the
// multiplier query, pattern names and benefits, the accessors and interface answers of vector.mask, and
// where maskOperation leaves the mask and the builder.
#include "VectorTestSupport.h"

#include "masking/MaskingPatterns.h"

#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/IR/Region.h"
#include "zolm/Interfaces/MaskableOpInterface.h"

#include <optional>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using MaskingOpsTest = VectorTest;

// Checks the mask-creating ops, vector.mask, vector.yield and the helpers around them, mostly by
// building ops in the fixture's block and reading back operands, properties and verifier texts.
// Creation does not verify, which lets the tests build ill-formed masks and inspect the message
// afterwards. Diagnostics are collected by the fixture and cleared whenever they are read, so each
// expected text belongs to the call just before it. The maskOperation test depends on the order of
// ops in the block and on where the builder stands. This helper copies the mask sizes for list
// comparison.
std::vector<int64_t> sizesOf(ConstantMaskOp op) {
  quarn::ArrayRef<int64_t> sizes = op.getMaskDimSizes();
  return std::vector<int64_t>(sizes.begin(), sizes.end());
}

TEST_F(MaskingOpsTest, ConstantMaskKindBuilder) {
  struct Row {
    VectorType type;
    ConstantMaskKind kind;
    std::vector<int64_t> sizes;
    bool verifies;
  } rows[] = {
      {vec({4, 3}, i1()), ConstantMaskKind::AllSet, {4, 3}, true},
      {vec({4, 3}, i1()), ConstantMaskKind::NoneSet, {0, 0}, true},
      // Base sizes for scalable dimensions.
      {vec({2, 8}, i1(), {false, true}), ConstantMaskKind::AllSet, {2, 8}, true},
      // A 0-D type gets an empty list either way, which the verifier rejects.
      {vec({}, i1()), ConstantMaskKind::AllSet, {}, false},
      {vec({}, i1()), ConstantMaskKind::NoneSet, {}, false},
  };
  // The kind is turned into one entry per dimension: the dimension's size for AllSet, zero for
  // NoneSet. For 4x3 that gives {4, 3} or {0, 0}. A 0-d type has no dimension to take an entry
  // from, yet the verifier wants exactly one, so callers with a 0-d mask need to pass the list {1}
  // or {0} themselves.
  for (const Row &row : rows) {
    ConstantMaskOp op = ConstantMaskOp::create(builder, loc, row.type, row.kind);
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getType(), row.type);
    EXPECT_EQ(sizesOf(op), row.sizes);
    EXPECT_EQ(verifyText(op.getOperation()).empty(), row.verifies);
  }
  EXPECT_EQ(verifyText(ConstantMaskOp::create(builder, loc, vec({}, i1()), ConstantMaskKind::AllSet)
                           .getOperation()),
            "array attr must have length 1 for 0-D vectors");
}

TEST_F(MaskingOpsTest, ConstantMaskListAndAttributeBuilders) {
  Type type = vec({4, 3}, i1());
  quarn::SmallVector<int64_t, 2> sizes = {2, 3};
  DenseI64ArrayAttr attr = builder.getDenseI64ArrayAttr(sizes);
  ConstantMaskOp ops[] = {
      ConstantMaskOp::create(builder, loc, type, quarn::ArrayRef<int64_t>(sizes)),
      ConstantMaskOp::create(builder, loc, type, attr),
      ConstantMaskOp::create(builder, loc, TypeRange(type), attr),
      ConstantMaskOp::create(builder, loc, TypeRange(type), quarn::ArrayRef<int64_t>(sizes)),
  };
  for (ConstantMaskOp op : ops) {
    ASSERT_TRUE(op);
    // Equal lists give the same uniqued attribute, so this comparison shows that the list forms
    // and the attribute forms store the same property.
    EXPECT_EQ(op.getMaskDimSizesAttr(), attr);
    EXPECT_EQ(op.getType(), type);
    EXPECT_EQ(verifyText(op.getOperation()), "");
  }
  // The form other subsystems call: a vector type and a list of sizes.
  ConstantMaskOp fromVectorType = ConstantMaskOp::create(builder, loc, vec({4, 3}, i1()), sizes);
  ASSERT_TRUE(fromVectorType);
  EXPECT_EQ(fromVectorType.getMaskDimSizesAttr(), attr);
  // The setter swaps the property on the existing op; the array holds handles, so the op in the
  // block changes too.
  ops[0].setMaskDimSizes({4, 3});
  EXPECT_EQ(sizesOf(ops[0]), (std::vector<int64_t>{4, 3}));
  ImplicitLocOpBuilder implicit(loc, builder);
  EXPECT_TRUE(ConstantMaskOp::create(implicit, type, attr));
}

TEST_F(MaskingOpsTest, IsAllOnesMask) {
  struct Row {
    VectorType type;
    std::vector<int64_t> sizes;
    bool allOnes;
  } rows[] = {
      {vec({4, 3}, i1()), {4, 3}, true},
      {vec({4, 3}, i1()), {4, 2}, false},
      {vec({4, 3}, i1()), {0, 0}, false},
      {vec({4}, i1(), {true}), {4}, true},
      {vec({}, i1()), {1}, true},
      {vec({}, i1()), {0}, false},
  };
  for (const Row &row : rows) {
    // A mask is all ones only if every entry reaches its dimension: {4, 2} on 4x3 leaves out the
    // last column. For a scalable dimension the entry is compared with the base size, and a 0-d
    // mask is decided by its single entry, 1 or 0.
    ConstantMaskOp op = ConstantMaskOp::create(builder, loc, Type(row.type),
                                               quarn::ArrayRef<int64_t>(row.sizes));
    EXPECT_EQ(op.isAllOnesMask(), row.allOnes) << print(op.getOperation());
  }
}

TEST_F(MaskingOpsTest, ConstantMaskPropertyHooks) {
  EXPECT_EQ(ConstantMaskOp::getAttributeNames().size(), 1u);
  EXPECT_EQ(ConstantMaskOp::getAttributeNames()[0], "mask_dim_sizes");
  ConstantMaskOp::Properties props;
  StringAttr text = builder.getStringAttr("x");
  NamedAttribute entry(builder.getStringAttr("mask_dim_sizes"), text);
  // The entry has the right name but holds a string, so the conversion fails on the attribute's
  // kind. The next call passes the string itself and fails earlier, because it is no dictionary at
  // all.
  EXPECT_TRUE(quarn::failed(ConstantMaskOp::setPropertiesFromAttr(
      props, DictionaryAttr::get(&ctx, {entry}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "Invalid attribute `mask_dim_sizes` in property conversion: \"x\"");
  EXPECT_TRUE(quarn::failed(ConstantMaskOp::setPropertiesFromAttr(props, text, emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected DictionaryAttr to set properties");
  // The adaptor reports a missing property with the op name spelled out.
  ConstantMaskOpAdaptor adaptor(ValueRange{}, DictionaryAttr::get(&ctx, {}), props, RegionRange());
  EXPECT_TRUE(quarn::failed(adaptor.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.constant_mask' op requires attribute 'mask_dim_sizes'");
}

using MaskingOpsDeathTest = MaskingOpsTest;

// This generic form has no way to return an error, so a property of the wrong kind ends the
// process. EXPECT_DEATH runs the statement in a child process, which leaves this test's block
// untouched. The separate suite name ending in DeathTest makes googletest run it ahead of the
// other suites.
TEST_F(MaskingOpsDeathTest, GenericBuilderStopsOnAWrongKind) {
  NamedAttribute bad(builder.getStringAttr("mask_dim_sizes"), builder.getI64IntegerAttr(4));
  EXPECT_DEATH(ConstantMaskOp::create(builder, loc, TypeRange(vec({4}, i1())), ValueRange{},
                                      quarn::ArrayRef<NamedAttribute>(bad)),
               "Property conversion failed\\.");
}

TEST_F(MaskingOpsTest, ConstantMaskGenericBuilders) {
  Type type = vec({4}, i1());
  NamedAttribute sizes(builder.getStringAttr("mask_dim_sizes"), builder.getDenseI64ArrayAttr({2}));
  NamedAttribute tag(builder.getStringAttr("tag"), builder.getUnitAttr());
  // Inherent entries go to the properties, the rest stay discardable.
  ConstantMaskOp fromList = ConstantMaskOp::create(builder, loc, TypeRange(type), ValueRange{},
                                                   quarn::ArrayRef<NamedAttribute>({sizes, tag}));
  ASSERT_TRUE(fromList);
  EXPECT_EQ(sizesOf(fromList), (std::vector<int64_t>{2}));
  // The two lookups show the split: "tag" is found among the discardable attributes, while
  // mask_dim_sizes has moved into the properties and must not be present twice.
  EXPECT_TRUE(fromList->getDiscardableAttr("tag"));
  EXPECT_FALSE(fromList->getDiscardableAttr("mask_dim_sizes"));
  ConstantMaskOp::Properties props;
  props.mask_dim_sizes = builder.getDenseI64ArrayAttr({4});
  // With a properties record the sizes come from the record, and the attribute list carries only
  // discardable entries.
  ConstantMaskOp fromRecord = ConstantMaskOp::create(builder, loc, TypeRange(type), ValueRange{},
                                                     props, quarn::ArrayRef<NamedAttribute>(tag));
  ASSERT_TRUE(fromRecord);
  EXPECT_EQ(sizesOf(fromRecord), (std::vector<int64_t>{4}));
  EXPECT_TRUE(fromRecord.isAllOnesMask());
}

TEST_F(MaskingOpsTest, CreateMaskFoldResultBuilder) {
  Value n = value(index());
  OpFoldResult bounds[] = {builder.getIndexAttr(3), n};
  Location at = NameLoc::get(builder.getStringAttr("at"));
  // The op gets a location different from the fixture's so that the check on the constant below
  // can tell which of the two was used.
  CreateMaskOp op = CreateMaskOp::create(builder, at, vec({4, 3}, i1()),
                                         quarn::ArrayRef<OpFoldResult>(bounds));
  ASSERT_TRUE(op);
  ASSERT_EQ(op->getNumOperands(), 2u);
  // An attribute becomes an index constant at the op's location; a value is used as it is.
  auto constant = op->getOperand(0).getDefiningOp<arith::ConstantIndexOp>();
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant.value(), 3);
  EXPECT_EQ(constant->getLoc(), at);
  EXPECT_EQ(Value(op->getOperand(1)), n);
  EXPECT_EQ(verifyText(op.getOperation()), "");

  // The form other subsystems call: a vector type and a list of values.
  quarn::SmallVector<Value, 2> values = {n, n};
  CreateMaskOp fromValues = CreateMaskOp::create(builder, loc, vec({4, 3}, i1()), values);
  ASSERT_TRUE(fromValues);
  EXPECT_EQ(fromValues->getNumOperands(), 2u);
  // A 0-d mask still takes one bound, which decides its only element.
  CreateMaskOp plain = CreateMaskOp::create(builder, loc, Type(vec({}, i1())), ValueRange{n});
  EXPECT_EQ(plain.getMaskDimSizes().size(), 1u);
  EXPECT_EQ(verifyText(plain.getOperation()), "");
  // Appending through the mutable range grows the operand list of the existing op and leaves its
  // type alone, so the op that verified a moment ago now breaks the one-operand rule.
  plain.getMaskDimSizesMutable().append(ValueRange{n});
  EXPECT_EQ(verifyText(plain.getOperation()),
            "'vector.create_mask' op must specify exactly one operand for 0-D create_mask");
}

TEST_F(MaskingOpsTest, ConstantVscaleMultiplier) {
  Value vscale = VectorScaleOp::create(builder, loc);
  Value four = arith::ConstantIndexOp::create(builder, loc, 4);
  Value n = value(index());
  // Each product is a real op in the block, because the query works from the op that defines the
  // value.
  auto mul = [&](Value a, Value b) -> Value { return arith::MulIOp::create(builder, loc, a, b); };
  struct Row {
    const char *what;
    Value value;
    std::optional<int64_t> expected;
  } rows[] = {
      {"vscale", vscale, 1},
      {"vscale * 4", mul(vscale, four), 4},
      {"4 * vscale", mul(four, vscale), 4},
      {"vscale * vscale", mul(vscale, vscale), std::nullopt},
      {"vscale * n", mul(vscale, n), std::nullopt},
      {"n * 4", mul(n, four), std::nullopt},
      {"constant", four, std::nullopt},
      {"argument", n, std::nullopt},
  };
  // The answer is the constant k in vscale * k, with the operands in either order, and 1 for
  // vscale alone. Two vscale factors, or a factor that is not constant, leave no such k; neither
  // does a value without vscale in it, such as n * 4 or the plain constant 4.
  for (const Row &row : rows) EXPECT_EQ(getConstantVscaleMultiplier(row.value), row.expected) << row.what;
}

TEST_F(MaskingOpsTest, PatternNamesRootsAndBenefits) {
  struct Row {
    const char *name;
    const char *root;
    unsigned benefit;
  };
  // Compares a set with its rows in registration order. The size is asserted first because rows[i]
  // would otherwise run past the end. An ASSERT inside a lambda leaves only the lambda, so the
  // remaining sets are still compared.
  auto expectPatterns = [](const RewritePatternSet &patterns, std::vector<Row> rows) {
    ASSERT_EQ(patterns.size(), rows.size());
    size_t i = 0;
    for (const auto &pattern : patterns) {
      EXPECT_EQ(pattern->getDebugName().str(), rows[i].name);
      ASSERT_TRUE(pattern->getRootKind().has_value());
      EXPECT_EQ(pattern->getRootKind()->getStringRef().str(), rows[i].root);
      EXPECT_EQ(pattern->getBenefit().getBenefit(), rows[i].benefit);
      EXPECT_TRUE(pattern->getDebugLabels().empty());
      ++i;
    }
  };
  RewritePatternSet createMask(&ctx), mask(&ctx), collected(&ctx);
  CreateMaskOp::getCanonicalizationPatterns(createMask, &ctx);
  expectPatterns(createMask, {{"(anonymous namespace)::CreateMaskFolder", "vector.create_mask", 1}});
  // The class's name is kept as spelled, Canonialize and all.
  MaskOp::getCanonicalizationPatterns(mask, &ctx);
  expectPatterns(mask, {{"CanonializeEmptyMaskOp", "vector.mask", 1}});
  // The benefit given here ends up on the pattern, 3 instead of the 1 that the canonicalization
  // list uses, so a caller can rank the folder against its own patterns.
  populateCreateMaskFolder(collected, 3);
  expectPatterns(collected, {{"(anonymous namespace)::CreateMaskFolder", "vector.create_mask", 3}});
}

TEST_F(MaskingOpsTest, MaskAccessorsAndInterface) {
  // Not verified: vector.vscale stands in for a maskable op, which only the accessors look at.
  OwnedModule module(parse("func.func @f(%m: vector<4xi1>, %p: index, %v: vector<4xf32>) {\n"
                           "  %a = vector.mask %m, %p { %x = vector.vscale\n vector.yield %x : index }"
                           " : vector<4xi1> -> index\n"
                           "  %b = vector.mask %m { vector.yield %v : vector<4xf32> } : vector<4xi1> -> vector<4xf32>\n"
                           "  func.return\n}",
                           /*verifyAfterParse=*/false));
  ASSERT_TRUE(module.op) << takeDiagnostics();
  std::vector<MaskOp> masks;
  module.op->walk([&](Operation *op) {
    if (auto mask = quarn::dyn_cast<MaskOp>(op)) masks.push_back(mask);
  });
  ASSERT_EQ(masks.size(), 2u);
  // The walk meets the masks in the order of the text, so the first is %a and the second %b.
  MaskOp withOp = masks[0], forwarding = masks[1];

  ASSERT_TRUE(withOp.getMaskableOp());
  EXPECT_TRUE(quarn::isa<VectorScaleOp>(withOp.getMaskableOp()));
  EXPECT_TRUE(withOp.hasPassthru());
  // The mask is operand 0 and the optional pass-through value is operand 1, so the presence of the
  // second operand is what hasPassthru reports.
  EXPECT_EQ(withOp.getPassthru(), Value(withOp->getOperand(1)));
  EXPECT_EQ(withOp.getMask(), Value(withOp->getOperand(0)));
  // A body of only the terminator has no masked op.
  EXPECT_EQ(forwarding.getMaskableOp(), nullptr);
  EXPECT_FALSE(forwarding.hasPassthru());
  EXPECT_FALSE(forwarding.getPassthru());

  // The same questions are asked again through the interface, which is how code that does not know
  // MaskOp sees it. The answers have to agree, including the null ones for the forwarding mask.
  auto masking = quarn::dyn_cast<MaskingOpInterface>(withOp.getOperation());
  ASSERT_TRUE(masking);
  EXPECT_EQ(masking.getMask(), withOp.getMask());
  EXPECT_TRUE(masking.hasPassthru());
  EXPECT_EQ(masking.getPassthru(), withOp.getPassthru());
  auto forwardingInterface = quarn::dyn_cast<MaskingOpInterface>(forwarding.getOperation());
  ASSERT_TRUE(forwardingInterface);
  EXPECT_FALSE(forwardingInterface.getPassthru());
  EXPECT_FALSE(forwardingInterface.getMaskableOp());
}

TEST_F(MaskingOpsTest, MaskPropertyHooksAcceptOnlyAnEmptyDictionary) {
  EmptyProperties props;
  EXPECT_TRUE(quarn::succeeded(
      MaskOp::setPropertiesFromParsedAttr(props, DictionaryAttr::get(&ctx, {}), emitter())));
  NamedAttribute entry(builder.getStringAttr("x"), builder.getI64IntegerAttr(1));
  // There is no property that could take "x", so an unknown key is an error here and is not
  // silently dropped.
  EXPECT_TRUE(quarn::failed(
      MaskOp::setPropertiesFromParsedAttr(props, DictionaryAttr::get(&ctx, {entry}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "unknown key 'x' when parsing properties dictionary");
  EXPECT_TRUE(quarn::failed(
      MaskOp::setPropertiesFromParsedAttr(props, builder.getI64IntegerAttr(1), emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected DictionaryAttr to set properties");
}

TEST_F(MaskingOpsTest, MaskOperationTakesTheOpsPlace) {
  Value mask = value(vec({4}, i1()));
  Value passthru = value(index());
  // Neighbours on both sides make the position of the new mask visible: it has to end up between
  // `before` and `after`.
  Operation *before = VectorScaleOp::create(builder, loc).getOperation();
  Operation *target = VectorScaleOp::create(builder, loc).getOperation();
  Operation *after = VectorScaleOp::create(builder, loc).getOperation();
  Value targetResult = target->getResult(0);

  // Without a mask nothing moves.
  builder.setInsertionPoint(target);
  // A null mask means "not masked": the op itself is returned, still in its block, so callers can
  // use the result without checking for a mask first.
  EXPECT_EQ(maskOperation(builder, target, Value()), target);
  EXPECT_EQ(target->getBlock(), block.get());

  // Anchored at the op that moves: the mask takes its place, and so does the insertion point.
  Operation *masked = maskOperation(builder, target, mask, passthru);
  auto maskOp = quarn::dyn_cast_or_null<MaskOp>(masked);
  ASSERT_TRUE(maskOp);
  EXPECT_EQ(masked->getPrevNode(), before);
  EXPECT_EQ(masked->getNextNode(), after);
  EXPECT_EQ(builder.getInsertionBlock(), block.get());
  EXPECT_EQ(&*builder.getInsertionPoint(), after);
  EXPECT_EQ(masked->getNumOperands(), 2u);
  EXPECT_EQ(maskOp.getPassthru(), passthru);
  // The mask has one result for each result of the masked op, with the same type.
  ASSERT_EQ(masked->getNumResults(), 1u);
  EXPECT_EQ(masked->getResult(0).getType(), index());
  // The body: the op, then vector.yield of its results; the op's own result is not redirected.
  EXPECT_EQ(maskOp.getMaskableOp(), target);
  Operation &yield = maskOp.getMaskRegion().front().back();
  EXPECT_TRUE(quarn::isa<YieldOp>(&yield));
  ASSERT_EQ(yield.getNumOperands(), 1u);
  // The yield has to go on using the op's own result. If uses were redirected to the mask's result
  // here, the body would depend on the op that contains it. Replacing outside uses is left to the
  // caller.
  EXPECT_EQ(Value(yield.getOperand(0)), targetResult);

  // Without results and without a pass-through value: a result-less mask, an operand-less yield.
  Operation *store = PrintOp::create(builder, loc, PrintPunctuation::Comma).getOperation();
  // Takes the builder away from the op that is about to be masked.
  builder.setInsertionPointToEnd(block.get());
  Operation *maskedStore = maskOperation(builder, store, mask);
  ASSERT_TRUE(quarn::isa<MaskOp>(maskedStore));
  // The mask is the only operand, since no pass-through value was given.
  EXPECT_EQ(maskedStore->getNumOperands(), 1u);
  EXPECT_EQ(maskedStore->getNumResults(), 0u);
  EXPECT_EQ(quarn::cast<MaskOp>(maskedStore).getMaskRegion().front().back().getNumOperands(), 0u);
  // The new mask is built where the builder stands. It is now the last op, past `after`, although
  // the print op stood before `after`; a caller that wants the mask in the op's old place sets the
  // insertion point to that op first, as above.
  EXPECT_EQ(&block->back(), maskedStore);
}

TEST_F(MaskingOpsTest, YieldBuilders) {
  Value v = value(f32());
  YieldOp empty = YieldOp::create(builder, loc);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getNumOperands(), 0u);
  // The same value may be yielded more than once, and each use is an operand of its own. Neither
  // yield is verified, as both sit directly in the free block and not in a vector.mask body.
  YieldOp withValues = YieldOp::create(builder, loc, ValueRange{v, v});
  ASSERT_TRUE(withValues);
  EXPECT_EQ(withValues->getNumOperands(), 2u);
}

} // namespace
} // namespace vector
} // namespace zolm
