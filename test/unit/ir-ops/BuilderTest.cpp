// Insertion points, listeners, createOrFold

#include "IRFixture.h"
#include "TestOps.h"

#include "zolm/IR/IRMapping.h"

using namespace zolm;
using namespace zolm::test;

namespace {

// Checks where the op builder puts new ops, what a listener hears, and what createOrFold leaves in
// the block for a given fold outcome. Most tests add IR through the builder and then look at the
// block, often by its op names joined in one string, which checks presence and order together. The
// fold tests set `behaviour` on the dialect before building, because the fold acts on it at that
// moment.
class BuilderTest : public IRFixture {
protected:
  BuilderTest() { dialect = ctx.getOrLoadDialect<TestOpsDialect>(); }
  TestOpsDialect *dialect;
};

TEST_F(BuilderTest, InsertionPointsAndGuard) {
  Operation *a = op("test.a");
  Operation *c = op("test.c");
  builder.setInsertionPoint(c);
  op("test.b");
  builder.setInsertionPointAfter(c);
  op("test.d");
  builder.setInsertionPointToStart(body);
  op("test.start");
  EXPECT_EQ(names(*body), "test.start test.a test.b test.c test.d");

  {
    // The guard saves the current point, which is just behind test.start because inserting an op
    // leaves the point after it.
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointAfter(a);
    op("test.guarded");
    // Without an insertion point the op is created in no block, so no block will delete it and the
    // test has to destroy it.
    builder.clearInsertionPoint();
    Operation *detached = op("test.detached");
    EXPECT_EQ(detached->getBlock(), nullptr);
    detached->destroy();
  }
  // Restored to the start of the block, after "test.start".
  EXPECT_EQ(builder.getInsertionBlock(), body);
  op("test.restored");
  EXPECT_EQ(names(*body), "test.start test.restored test.a test.guarded test.b test.c test.d");

  Value v = def("test.value");
  builder.setInsertionPointAfterValue(v);
  op("test.aftervalue");
  EXPECT_EQ(v.getDefiningOp()->getNextNode()->getName().getStringRef(), "test.aftervalue");
}

TEST_F(BuilderTest, CreateBlockMovesTheInsertionPoint) {
  Operation *holder = op("test.holder", {}, {}, 1);
  Region &region = holder->getRegion(0);
  Block *second = builder.createBlock(&region, {}, {i32, i64}, {loc, loc});
  EXPECT_EQ(builder.getInsertionBlock(), second);
  EXPECT_EQ(builder.getInsertionPoint(), second->end());
  EXPECT_EQ(second->getNumArguments(), 2u);
  EXPECT_EQ(second->getArgument(1).getType(), i64);
  // Passing a block instead of a region puts the new one in front of it, so the block created
  // later becomes the region's first.
  Block *first = builder.createBlock(second);
  EXPECT_EQ(&region.front(), first);
  EXPECT_EQ(region.getNumBlocks(), 2u);
  op("test.in.first");
  EXPECT_EQ(names(*first), "test.in.first");
}

struct RecordingListener : OpBuilder::Listener {
  void notifyOperationInserted(Operation *op, OpBuilder::InsertPoint) override {
    events += "op:" + op->getName().getStringRef().str() + " ";
  }
  void notifyBlockInserted(Block *, Region *, Region::iterator) override { events += "block "; }
  std::string events;
};

TEST_F(BuilderTest, ListenerSeesInsertionsAndClones) {
  RecordingListener listener;
  builder.setListener(&listener);
  Operation *holder = op("test.holder", {}, {}, 1);
  builder.createBlock(&holder->getRegion(0));
  op("test.inner");
  EXPECT_EQ(listener.events, "op:test.holder block op:test.inner ");

  listener.events.clear();
  // The point is still inside the holder's own block; it goes back to `body` so that the copy
  // lands beside the holder, not within it.
  builder.setInsertionPointToEnd(body);
  builder.clone(*holder);
  // A clone reports in another order than step-by-step building: the nested block comes before the
  // holder, and the inner op after it.
  EXPECT_EQ(listener.events, "block op:test.holder op:test.inner ");
  // The listener is a local and dies before the fixture's builder, so it is detached here.
  builder.setListener(nullptr);
}

TEST_F(BuilderTest, CreateOrFoldOutcomes) {
  // This constant stays in the block for all cases: it is the operand of the fold, the prefix cut
  // from the names and the stop mark of the clean-up.
  Value operand = builder.create<ConstOp>(loc, TypeRange(i64), ValueRange(),
                                          builder.getI64IntegerAttr(1))
                      ->getResult(0);
  Attribute five = builder.getI64IntegerAttr(5);
  struct Case {
    const char *what;
    FoldBehaviour behaviour;
    const char *expectedOps; // of the block after the initial constant
  };
  Case cases[] = {
      {"no fold keeps the op", {FoldBehaviour::NoFold, {}}, "tops.fold"},
      {"in-place fold keeps the op", {FoldBehaviour::InPlace, {}}, "tops.fold"},
      {"a value replaces the op", {FoldBehaviour::ToOperand, {}}, ""},
      {"an attribute is materialised", {FoldBehaviour::ToAttr, five}, "tops.const"},
      {"an attribute that cannot be materialised keeps the op",
       {FoldBehaviour::ToAttr, builder.getStringAttr("no")}, "tops.fold"},
  };
  for (const Case &c : cases) {
    dialect->behaviour = c.behaviour;
    Value result = builder.createOrFold<FoldOp>(loc, TypeRange(i64), ValueRange(operand));
    // A materialised attribute gives `tops.const tops.const`; cutting ten characters leaves a
    // space and the second name. If the operand replaced the op nothing is left, and substr(1) on
    // an empty string would throw, hence the check.
    std::string rest = names(*body).substr(std::string("tops.const").size());
    if (!rest.empty())
      rest = rest.substr(1);
    EXPECT_EQ(rest, c.expectedOps) << c.what;
    Operation *producer = result.getDefiningOp();
    switch (c.behaviour.kind) {
    case FoldBehaviour::ToOperand:
      EXPECT_EQ(result, operand) << c.what;
      break;
    case FoldBehaviour::ToAttr:
      // Two cases share this kind: the integer becomes a constant, while the string cannot and
      // falls through to the check that the op was kept.
      if (quarn::isa<IntegerAttr>(c.behaviour.attr)) {
        EXPECT_EQ(producer->getName().getStringRef(), "tops.const");
        EXPECT_EQ(TestOpModel::props(producer).value, five);
        break;
      }
      [[fallthrough]];
    default:
      EXPECT_EQ(producer->getName().getStringRef(), "tops.fold") << c.what;
    }
    // Clear everything after the first constant.
    while (&body->back() != operand.getDefiningOp()) {
      body->back().dropAllUses();
      body->back().erase();
    }
  }
}

TEST_F(BuilderTest, FoldSeesConstantOperands) {
  // The fold hook receives the attribute of constant-like producers and null
  // for other operands.
  Value constant = builder.create<ConstOp>(loc, TypeRange(i64), ValueRange(),
                                           builder.getI64IntegerAttr(4))
                       ->getResult(0);
  Value other = def();
  std::vector<Attribute> seen;
  // The hook still runs when told not to fold, and records the operand attributes through the
  // pointer to `seen`.
  dialect->behaviour = {FoldBehaviour::NoFold, {}, &seen};
  builder.createOrFold<FoldOp>(loc, TypeRange(i64), ValueRange({constant, other}));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], builder.getI64IntegerAttr(4));
  EXPECT_FALSE(seen[1]);

  quarn::SmallVector<OpFoldResult, 1> results;
  EXPECT_TRUE(quarn::failed(other.getDefiningOp()->fold(results))) << "unregistered ops do not fold";
}

TEST_F(BuilderTest, ImplicitLocBuilderCarriesItsLocation) {
  Location here = FileLineColLoc::get(&ctx, "f.zir", 2, 3);
  ImplicitLocOpBuilder implicit(here, builder);
  PropOp prop = implicit.create<PropOp>(TypeRange(), ValueRange());
  EXPECT_EQ(prop->getLoc(), here);
  EXPECT_EQ(prop->getBlock(), body);
  implicit.setLoc(loc);
  EXPECT_EQ(implicit.getLoc(), loc);
}

TEST_F(BuilderTest, ZeroAttributes) {
  Type f32 = builder.getF32Type();
  Type index = builder.getIndexType();
  VectorType vecI32 = VectorType::get({4}, i32);
  VectorType vecF32 = VectorType::get({2, 2}, f32);
  EXPECT_EQ(Attribute(builder.getZeroAttr(i32)), Attribute(builder.getIntegerAttr(i32, 0)));
  EXPECT_EQ(Attribute(builder.getZeroAttr(index)), Attribute(builder.getIndexAttr(0)));
  auto floatZero = quarn::cast<FloatAttr>(Attribute(builder.getZeroAttr(f32)));
  EXPECT_TRUE(floatZero.getValue().isZero());
  // A value of -0.0 also passes isZero, so the sign needs a check of its own.
  EXPECT_FALSE(floatZero.getValue().isNegative()) << "float zero is +0.0";
  auto splat = quarn::cast<DenseElementsAttr>(Attribute(builder.getZeroAttr(vecI32)));
  EXPECT_TRUE(splat.isSplat());
  EXPECT_EQ(splat.getType(), vecI32);
  EXPECT_EQ(splat.getSplatValue<Attribute>(), Attribute(builder.getIntegerAttr(i32, 0)));
  EXPECT_TRUE(quarn::cast<DenseElementsAttr>(Attribute(builder.getZeroAttr(vecF32))).isSplat());
  // Types without a zero attribute yield null: here the none type and a tensor of complex
  // elements.
  EXPECT_FALSE(builder.getZeroAttr(builder.getNoneType()));
  EXPECT_FALSE(builder.getZeroAttr(RankedTensorType::get({2}, ComplexType::get(f32))));
}

using BuilderDeathTest = BuilderTest;

// GoogleTest runs suites whose names end in DeathTest first. The dying statement runs in a child
// process, so the second check can still use the builder.
TEST_F(BuilderDeathTest, CreatingAnUnregisteredOpIsFatal) {
  EXPECT_DEATH(builder.create<UnregisteredOp>(loc, TypeRange(), ValueRange()),
               "Building op `tops.unregistered` but it isn't known in this ZolmContext");
  EXPECT_DEATH(builder.createOrFold<UnregisteredOp>(loc, TypeRange(i32), ValueRange()),
               "Building op `tops.unregistered` but it isn't known in this ZolmContext");
}

} // namespace
