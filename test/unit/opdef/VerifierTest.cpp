// Trait order, invariant checks, region checks

#include "OpDefTestSupport.h"

namespace zolm {
namespace test {
namespace {

// Builds ops that may break their own rules and compares the whole text of verifyText with the
// expected one. An empty text means that the op verified.
class VerifierTest : public OpDefTest {
protected:
  /// A test.prop_forms op from pieces (no inference, nothing checked).
  Operation *propForms(quarn::ArrayRef<Value> operands, quarn::ArrayRef<Type> results,
                       quarn::ArrayRef<NamedAttribute> attrs) {
    OperationState state(loc, "test.prop_forms");
    state.addOperands(operands);
    state.addTypes(results);
    state.addAttributes(attrs);
    return builder.create(state);
  }
  // The attribute that test.prop_forms requires. Cases that aim at a later check must include it,
  // or they would stop at the missing attribute.
  NamedAttribute pos(int64_t v) { return builder.getNamedAttr("pos", builder.getI64IntegerAttr(v)); }
};

// Pins down which check speaks first: structural counts, then attributes, then operand and result
// groups, then the type predicate, and last the op's own verify. Several cases hold two faults on
// purpose to show the order.
TEST_F(VerifierTest, InvariantCheckTexts) {
  // f fits the leading source operand and i the variadic index group after it; t, an i32, is the
  // misfit for that group.
  Value f = value(builder.getF32Type()), i = value(index()), t = value(i32());
  Type f32 = builder.getF32Type();
  struct Case {
    const char *what;
    std::vector<Value> operands;
    std::vector<Type> results;
    std::vector<NamedAttribute> attrs;
    const char *expected;
  };
  // The variadic case counts over all operands: in {f, i, t} the bad t is the second of its group,
  // yet it is called #2 because the source is #0. The limit on pos is exclusive, so 100 itself
  // fails.
  const std::vector<Case> cases = {
      {"valid", {f, i}, {f32}, {pos(1)}, ""},
      {"structural count first", {}, {f32}, {}, "'test.prop_forms' op expected 1 or more operands, but found 0"},
      {"missing required", {f}, {f32}, {}, "'test.prop_forms' op requires attribute 'pos'"},
      // Declaration order: pos is checked before alignment although it comes later in the record.
      {"checkers in declaration order",
       {f},
       {f32},
       {builder.getNamedAttr("pos", builder.getI32IntegerAttr(1)),
        builder.getNamedAttr("alignment", builder.getI64IntegerAttr(3))},
       "'test.prop_forms' op attribute 'pos' failed to satisfy constraint: 64-bit signless integer attribute"},
      {"attribute before operands",
       {f, t},
       {f32},
       {pos(1), builder.getNamedAttr("alignment", builder.getI64IntegerAttr(3))},
       "'test.prop_forms' op attribute 'alignment' failed to satisfy constraint: 64-bit signless "
       "integer attribute whose value is positive and whose value is a power of two > 0"},
      {"variadic value named by its position", {f, i, t}, {f32}, {pos(1)},
       "'test.prop_forms' op operand #2 must be index, but got i32"},
      {"predicate after groups", {f}, {i32()}, {pos(1)},
       "'test.prop_forms' op failed to verify that all of {source, result} have same type"},
      {"own verify last", {f}, {f32}, {pos(100)}, "'test.prop_forms' op expects pos below 100, but got 100"},
  };
  for (const Case &c : cases) {
    Operation *op = propForms(c.operands, c.results, c.attrs);
    EXPECT_EQ(verifyText(op), c.expected) << c.what;
    // Removes the op, so that each case is verified without leftovers from the one before.
    op->erase();
  }
}

TEST_F(VerifierTest, OptionalGroupTexts) {
  Value v = value(vec({4})), s = value(builder.getF32Type());
  Type f32 = builder.getF32Type();
  OperationState state(loc, "test.optional_operand");
  // One operand fills the leading slot, and the optional group takes the remaining 3 - 1 = 2, one
  // more than it may hold.
  state.addOperands({v, s, s});
  state.addTypes(f32);
  Operation *op = builder.create(state);
  EXPECT_EQ(verifyText(op),
            "'test.optional_operand' op operand group starting at #1 requires 0 or 1 element, but found 2");
  op->erase();

  // An optional result group (test.segments) with two results.
  Value base = value(MemRefType::get({4}, f32));
  // The typed create function takes the result types as given, so two of them get through to the
  // verifier.
  auto segments = SegmentsOp::create(builder, loc, TypeRange{vec({4}), vec({4})}, base,
                                     ValueRange{value(index())}, s,
                                     AffineMap::getMinorIdentityMap(1, 1, &ctx));
  EXPECT_EQ(verifyText(segments),
            "'test.segments' op result group starting at #0 requires 0 or 1 element, but found 2");
}

// The count checks come before the rules about content: test.elementwise with a single operand is
// told about the count, and test.child is told about its operand although it also stands outside
// test.region.
TEST_F(VerifierTest, StructuralTraitTexts) {
  Type f32 = builder.getF32Type();
  Value a = value(vec({4})), b = value(vec({8}));
  struct Case {
    const char *name;
    std::vector<Value> operands;
    std::vector<Type> results;
    unsigned regions;
    const char *expected;
  };
  // The last three rows cover the shape rule: two vectors of lengths 4 and 8, a scalar operand
  // beside a vector result, and vector operands with a scalar result.
  const std::vector<Case> cases = {
      {"test.yield", {}, {f32}, 0, "'test.yield' op expected 0 results, but found 1"},
      {"test.yield", {}, {}, 1, "'test.yield' op expected 0 regions, but found 1"},
      {"test.region", {}, {}, 2, "'test.region' op expected 1 region, but found 2"},
      {"test.two_results", {}, {f32}, 0, "'test.two_results' op expected 2 results, but found 1"},
      {"test.elementwise", {a}, {vec({4})}, 0, "'test.elementwise' op expected 2 operands, but found 1"},
      {"test.view", {}, {f32}, 0, "'test.view' op expected 1 operand, but found 0"},
      {"test.child", {a}, {}, 0, "'test.child' op expected 0 operands, but found 1"},
      {"test.elementwise", {a, b}, {vec({4})}, 0,
       "'test.elementwise' op expects all non-scalar operands and results to have the same shape, "
       "but found vector<4xf32> and vector<8xf32>"},
      {"test.elementwise", {a, value(f32)}, {vec({4})}, 0,
       "'test.elementwise' op expects every operand to be non-scalar when a result is, but operand #1 is f32"},
      {"test.elementwise", {a, a}, {f32}, 0,
       "'test.elementwise' op expects a non-scalar result when operand #0 is non-scalar"},
  };
  for (const Case &c : cases) {
    OperationState state(loc, c.name);
    state.addOperands(c.operands);
    state.addTypes(c.results);
    // These regions have no blocks, which is enough here because only their number is under test.
    for (unsigned r = 0; r < c.regions; ++r) state.addRegion();
    Operation *op = builder.create(state);
    EXPECT_EQ(verifyText(op), c.expected) << c.name;
    op->erase();
  }
}

// The sizes are stored apart from the operand list, so they can be changed without touching the
// operands. The verifier has to compare the two.
TEST_F(VerifierTest, SegmentSizeTexts) {
  Type f32 = builder.getF32Type();
  Value base = value(MemRefType::get({4}, f32)), i = value(index()), pad = value(f32);
  auto op = SegmentsOp::create(builder, loc, TypeRange{}, base, ValueRange{i}, pad,
                               AffineMap::getMinorIdentityMap(1, 1, &ctx));
  EXPECT_EQ(verifyText(op), "");
  // These sizes add up to 1, which is also wrong for 3 operands, but the negative entry is
  // reported first.
  op.getProperties().operandSegmentSizes = {1, -1, 1, 0};
  EXPECT_EQ(verifyText(op),
            "'test.segments' op expected operand segment #1 to have a non-negative size, but found -1");
  // Now each size is valid by itself, and only the total 1 + 2 + 1 + 0 = 4 disagrees with the 3
  // operands.
  op.getProperties().operandSegmentSizes = {1, 2, 1, 0};
  EXPECT_EQ(verifyText(op), "'test.segments' op expected operand segment sizes to add up to the 3 "
                            "operands, but they add up to 4");
}

// Moves one region op through a series of broken and valid states. Each step undoes or completes
// the previous one, so the order of the steps matters.
TEST_F(VerifierTest, TerminatorsParentsAndRegions) {
  // test.yield anywhere but last in its block.
  auto yield = YieldOp::create(builder, loc);
  auto after = YieldOp::create(builder, loc);
  EXPECT_EQ(verifyText(yield), "'test.yield' op must be the last operation of its block");
  EXPECT_EQ(verifyText(after), "");
  // Both yields are removed before the next part, which leaves no terminator in front of the ops
  // created later.
  after->erase();
  yield->erase();

  // A region op: empty body accepted by SingleBlock, rejected by the region constraint.
  OperationState state(loc, "test.region");
  // Adds a region without blocks. SingleBlock allows 0 or 1 blocks, while the constraint on body
  // wants exactly 1, so only the latter objects.
  state.addRegion();
  Operation *region = builder.create(state);
  EXPECT_EQ(verifyText(region), "'test.region' op region #0 ('body') failed to verify constraint: "
                                "region with 1 blocks");

  // A body without the implicit terminator; then with a stray terminator.
  Block *body = new Block();
  region->getRegion(0).push_back(body);
  OpBuilder inner(&ctx);
  inner.setInsertionPointToEnd(body);
  // Makes the block non-empty but leaves it without a terminator, so the message can name the op
  // it ends with.
  auto child = ChildOp::create(inner, loc);
  EXPECT_EQ(verifyText(region), "'test.region' op expects every block of region #0 to end with a "
                                "terminator, but block #0 ends with 'test.child'");
  // Goes in after the child, so the block now ends with its terminator and both the region op and
  // the child verify.
  YieldOp::create(inner, loc);
  EXPECT_EQ(verifyText(region), "");
  EXPECT_EQ(verifyText(child), "");

  // A second block (SingleBlock) and block arguments (NoRegionArguments).
  body->addArgument(builder.getF32Type(), loc);
  EXPECT_EQ(verifyText(region), "'test.region' op expects region #0 to have no arguments, but found 1");
  // Takes the argument away again, so that the next message can only come from the second block.
  body->eraseArgument(0);
  Block *second = new Block();
  region->getRegion(0).push_back(second);
  // The new block is empty and has no terminator either, but the block count is checked before the
  // terminator rule.
  EXPECT_EQ(verifyText(region), "'test.region' op expects region #0 to have 0 or 1 blocks, but found 2");
  second->erase();

  // HasParent: a child outside test.region.
  auto orphan = ChildOp::create(builder, loc);
  EXPECT_EQ(verifyText(orphan), "'test.child' op must be nested directly in 'test.region'");
  orphan->erase();

  // Region-level check after the body: results must match the yielded types.
  OperationState typed(loc, "test.region");
  // The op declares one f32 result while its yield passes no values. The body is otherwise well
  // formed, so verification gets as far as comparing these types.
  typed.addTypes(builder.getF32Type());
  Region *typedBody = typed.addRegion();
  typedBody->push_back(new Block());
  OpBuilder typedBuilder(&ctx);
  typedBuilder.setInsertionPointToEnd(&typedBody->front());
  YieldOp::create(typedBuilder, loc);
  Operation *typedRegion = builder.create(typed);
  EXPECT_EQ(verifyText(typedRegion), "'test.region' op expects the yielded types to match the result types");
}

TEST_F(VerifierTest, ImplicitTerminatorIsCheckedAtRegionLevel) {
  // A block ending in another terminator kind passes the generic rule but
  // not SingleBlockImplicitTerminator<test.yield>.
  OperationState outer(loc, "test.region");
  Region *body = outer.addRegion();
  body->push_back(new Block());
  OperationState inner(loc, "test.foreign_terminator");
  // Created detached and placed by hand, because the fixture's builder would insert it at its own
  // insertion point instead of in this body.
  Operation *foreign = Operation::create(inner);
  body->front().push_back(foreign);
  Operation *op = builder.create(outer);
  EXPECT_EQ(verifyText(op), "'test.region' op expects region #0 to end with 'test.yield', but found "
                            "'test.foreign_terminator'");
}

// Isolation is judged by where an operand is defined. The value outside is made before the
// isolated op and belongs to no block within it.
TEST_F(VerifierTest, IsolatedFromAboveAndNoTerminator) {
  Value outside = value(builder.getF32Type());
  OperationState state(loc, "test.isolated");
  Region *body = state.addRegion();
  body->push_back(new Block());
  Operation *isolated = builder.create(state);
  EXPECT_EQ(verifyText(isolated), "") << "NoTerminator: an empty block is fine";
  OperationState user(loc, "test.user");
  user.addOperands(outside);
  isolated->getRegion(0).front().push_back(Operation::create(user));
  EXPECT_EQ(verifyText(isolated), "'test.isolated' op expects region #0 to be isolated from above, but "
                                  "'test.user' uses a value defined outside it");
  // Nested users are reported before the op that holds them.
  isolated->getRegion(0).front().front().erase();
  // Both the holder and the op nested in it use the outside value, so the reported name shows
  // which one is visited first.
  OperationState holder(loc, "test.holder");
  holder.addOperands(outside);
  holder.addRegion()->push_back(new Block());
  Operation *held = Operation::create(holder);
  OperationState inner(loc, "test.inner_user");
  inner.addOperands(outside);
  held->getRegion(0).front().push_back(Operation::create(inner));
  isolated->getRegion(0).front().push_back(held);
  EXPECT_EQ(verifyText(isolated), "'test.isolated' op expects region #0 to be isolated from above, but "
                                  "'test.inner_user' uses a value defined outside it");
}

TEST_F(VerifierTest, InferredTypesAreComparedAtRegionLevel) {
  OperationState state(loc, "test.infer_index");
  state.addTypes(builder.getF32Type());
  Operation *op = builder.create(state);
  EXPECT_EQ(verifyText(op), "'test.infer_index' op expected the inferred result types (index) to be "
                            "compatible with the result types (f32)");
  // Correcting the type in place is enough, since the verifier runs the inference anew on each
  // call.
  op->getResult(0).setType(index());
  EXPECT_EQ(verifyText(op), "");
  // Inference that fails reports at the op's location.
  for (int i = 0; i < 3; ++i) op->insertOperands(op->getNumOperands(), {value(index())});
  // Three operands exceed the limit of 2. The text lacks the usual op prefix because it comes from
  // the inference function and not from the comparison of types.
  EXPECT_EQ(verifyText(op), "expected at most 2 operands to infer from");
}

// The base operand acts as the init. A buffer is written in place and allows no results; a tensor
// needs exactly one result, of the same type. In the last case the count is right, but
// vector<4xf32> is not tensor<4xf32>.
TEST_F(VerifierTest, DestinationStyleRule) {
  Type f32 = builder.getF32Type();
  Value pad = value(f32), i = value(index());
  AffineMap map = AffineMap::getMinorIdentityMap(1, 1, &ctx);
  Value buffer = value(MemRefType::get({4}, f32));
  Value tensor = value(RankedTensorType::get({4}, f32));
  struct Case {
    Value base;
    std::vector<Type> results;
    const char *expected;
  };
  const std::vector<Case> cases = {
      {buffer, {}, ""},
      {buffer, {vec({4})}, "'test.segments' op expected no results when every init is a buffer, but found 1"},
      {tensor, {}, "'test.segments' op expected one result per tensor init (1), but found 0"},
      {tensor, {vec({4})}, "'test.segments' op expected result #0 to have the type of its init "
                           "tensor<4xf32>, but found vector<4xf32>"},
  };
  for (const Case &c : cases) {
    // The result types come straight from the table and are not derived from the base, which makes
    // the mismatched cases possible.
    auto op = SegmentsOp::create(builder, loc, TypeRange(c.results), c.base, ValueRange{i}, pad, map);
    EXPECT_EQ(verifyText(op), c.expected);
    op->erase();
  }
}

TEST_F(VerifierTest, UnregisteredOpsAreNotCheckedButTheirRegionsAre) {
  OperationState state(loc, "test.not_registered");
  state.addRegion()->push_back(new Block());
  Operation *op = builder.create(state);
  // Checks the premise: if this name were registered, the test would no longer show how unknown
  // ops are treated.
  EXPECT_FALSE(op->isRegistered());
  OpBuilder inner(&ctx);
  inner.setInsertionPointToEnd(&op->getRegion(0).front());
  auto yield = YieldOp::create(inner, loc);
  YieldOp::create(inner, loc);
  EXPECT_EQ(verifyText(op), "'test.yield' op must be the last operation of its block");
  // With the first yield gone the other one is last in its block. The empty text that follows
  // shows that the unregistered op itself raises no complaint.
  yield->erase();
  EXPECT_EQ(verifyText(op), "");
}

} // namespace
} // namespace test
} // namespace zolm
