// The operation folder on its own: where constants go, when they are shared,
// and that a fold that cannot be completed leaves nothing behind.
#include "RewriteTestSupport.h"

#include "zolm/Rewrite/FoldUtils.h"

namespace zolm::rewritetest {
namespace {

// Drives an OperationFolder directly, without the greedy driver, over small parsed modules. The
// fixture hands the folder a recording listener, so a test can check both the resulting IR and the
// exact order of the reported changes. Constants reach the folder either from the IR, through
// insertKnownConstant, or by being made during tryToFold and getOrCreateConstant. Ops are looked
// up by name and index in the module as it currently stands, so the same lookup can return a
// different op once a fold has erased one.
class FolderTest : public RewriteTest {
protected:
  FolderTest() : listener(&context), folder(&context, &listener) {}

  // The generic form bypasses custom op syntax, so comparing two dumps as text reveals leftover
  // ops as well as changed operands.
  std::string printed() {
    std::string text;
    quarn::raw_string_ostream os(text);
    module->print(os, OpPrintingFlags().printGenericOpForm());
    return text;
  }
  // Each visited op adds its comparison result, 0 or 1. The walk enters nested regions, so their
  // ops count too.
  unsigned count(quarn::StringRef name) {
    unsigned n = 0;
    module->walk([&](Operation *op) { n += op->getName().getStringRef() == name; });
    return n;
  }

  // Must stay declared before folder: members are built in declaration order and destroyed in
  // reverse, so the listener exists for the folder's whole lifetime.
  RecordingListener listener;
  OperationFolder folder;
};

// The test_rewrite dialect materialises test.constant ops: its constant 3
// must be the test dialect's existing one.
TEST_F(FolderTest, MaterialisedConstantsMeetKnownOnesOfAnotherDialect) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %three = "test.constant"() <{value = 3 : i64}> {tag = "three"} : () -> i64
  %one = "test.constant"() <{value = 1 : i64}> : () -> i64
  %two = "test.constant"() <{value = 2 : i64}> : () -> i64
  %sum = "test_rewrite.add"(%one, %two) : (i64, i64) -> i64
  "test_rewrite.store"(%sum) : (i64) -> ()
  %again = "test_rewrite.add"(%two, %one) : (i64, i64) -> i64
  "test_rewrite.store"(%again) : (i64) -> ()
}) : () -> ()
)"));
  // The three values differ, so each insert returns true and erases nothing, which keeps the
  // indices valid during the loop.
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_TRUE(folder.insertKnownConstant(find("test.constant", i)));
  Operation *three = find("test.constant");
  // 1 + 2 gives 3, which is already registered, so the store is pointed at %three and the add is
  // erased. The identical lookup on the next line therefore finds the second add.
  EXPECT_TRUE(quarn::succeeded(folder.tryToFold(find("test_rewrite.add"))));
  EXPECT_TRUE(quarn::succeeded(folder.tryToFold(find("test_rewrite.add"))));
  // No fourth constant was made. %one and %two have lost their users but remain, since folding an
  // op does not clean up its operands.
  EXPECT_EQ(count("test.constant"), 3u);
  EXPECT_EQ(find("test_rewrite.store")->getOperand(0), three->getResult(0));
  EXPECT_EQ(find("test_rewrite.store", 1)->getOperand(0), three->getResult(0));
  // A constant parsed from the IR counts as the folder's own once it has been registered.
  EXPECT_TRUE(folder.isFolderOwnedConstant(three));
}

TEST_F(FolderTest, ConstantsGoToTheNearestIsolatedRegion) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %o = "test_rewrite.opaque"() : () -> i64
  "test.region"() ({
    %c = "test.constant"() <{value = 4 : i64}> {tag = "inner"} : () -> i64
    "test_rewrite.store"(%c) : (i64) -> ()
    "test.yield"() : () -> ()
  }) : () -> ()
  "test.isolated"() ({
    %x = "test.constant"() <{value = 1 : i64}> : () -> i64
    %y = "test_rewrite.add"(%x, %x) : (i64, i64) -> i64
    "test_rewrite.store"(%y) : (i64) -> ()
  }) : () -> ()
}) : () -> ()
)"));
  Block &outer = find("test.isolated")->getRegion(0).front();
  // The constant of the non-isolated region moves up, to the very start.
  Operation *inner = find("test.constant");
  // %c starts inside test.region, which is not isolated, so it is moved out to the isolated op
  // around it, ahead of %o.
  EXPECT_TRUE(folder.insertKnownConstant(inner));
  EXPECT_EQ(&outer.front(), inner);
  // The fold inside the nested isolated op stays inside it.
  Block &nested = find("test.isolated", 1)->getRegion(0).front();
  // %x was never registered; the fold still sees that it is constant and computes 1 + 1 = 2.
  EXPECT_TRUE(quarn::succeeded(folder.tryToFold(find("test_rewrite.add"))));
  auto two = quarn::dyn_cast<test::ConstantOp>(&nested.front());
  ASSERT_TRUE(two);
  EXPECT_EQ(quarn::cast<IntegerAttr>(two.getValue()).getInt(), 2);
  // These are the moved 4, the now unused 1 and the new 2.
  EXPECT_EQ(count("test.constant"), 3u);
}

TEST_F(FolderTest, DuplicatesAreMergedIntoTheFirst) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a = "test.constant"() <{value = 5 : i64}> {tag = "first"} : () -> i64
  "test_rewrite.store"(%a) : (i64) -> ()
  %b = "test.constant"() <{value = 5 : i64}> {tag = "second"} : () -> i64
  "test_rewrite.store"(%b) : (i64) -> ()
  %c = "test.constant"() <{value = 5 : i32}> {tag = "other_type"} : () -> i32
}) : () -> ()
)"));
  Operation *first = find("test.constant");
  EXPECT_TRUE(folder.insertKnownConstant(first));
  // False means that the op was a duplicate and is gone: its uses were moved to the first constant
  // and it was erased, so the caller must not touch it again.
  EXPECT_FALSE(folder.insertKnownConstant(find("test.constant", 1)));
  // The uses are redirected before the erase, so the erased op has no users left.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"replaced test.constant second", "modified test_rewrite.store",
                                      "erased test.constant second"}));
  // With the second constant erased, index 1 now names the i32 one. The type is part of the
  // identity, so 5 : i32 is registered separately from 5 : i64.
  EXPECT_TRUE(folder.insertKnownConstant(find("test.constant", 1)));
  EXPECT_EQ(count("test.constant"), 2u);
  EXPECT_EQ(find("test_rewrite.store", 1)->getOperand(0), first->getResult(0));
  // Forgotten constants are no longer shared.
  folder.notifyRemoval(first);
  EXPECT_FALSE(folder.isFolderOwnedConstant(first));
}

// The integer half of the fold materialises, the string half does not: the
// op stays and no constant is left over.
TEST_F(FolderTest, AFoldThatCannotBeMaterialisedLeavesTheIRAsItWas) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a, %b = "test_rewrite.half"() : () -> (i64, i64)
  "test_rewrite.store"(%a) : (i64) -> ()
  %c = "test_rewrite.opaque"() : () -> i64
  "test_rewrite.store"(%c) : (i64) -> ()
}) : () -> ()
)"));
  std::string before = printed();
  // Starts as true so that the check below shows tryToFold resetting it even when the fold fails.
  bool inPlace = true;
  EXPECT_TRUE(quarn::failed(folder.tryToFold(find("test_rewrite.half"), &inPlace)));
  EXPECT_FALSE(inPlace);
  // This op has no fold at all, so it fails without any listener event, unlike the half-completed
  // fold above.
  EXPECT_TRUE(quarn::failed(folder.tryToFold(find("test_rewrite.opaque"))));
  EXPECT_EQ(printed(), before);
  // The listener saw the constant come and go.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"inserted test.constant", "erased test.constant"}));
}

TEST_F(FolderTest, InPlaceFoldsAndOperandOrder) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %x = "test_rewrite.opaque"() : () -> i64
  %c = "test.constant"() <{value = 7 : i64}> : () -> i64
  %sum = "test_rewrite.add"(%c, %x) : (i64, i64) -> i64
  %f1 = "test_rewrite.forward"(%x) : (i64) -> i64
  %f2 = "test_rewrite.forward"(%f1) : (i64) -> i64
  "test_rewrite.store"(%sum) : (i64) -> ()
  "test_rewrite.store"(%f2) : (i64) -> ()
}) : () -> ()
)"));
  Value x = find("test_rewrite.opaque")->getResult(0);
  // A commutative op gets its constant last: an in-place change.
  Operation *add = find("test_rewrite.add");
  bool inPlace = false;
  // %c and %x swap places. The add cannot be computed, because %x is not constant, so the op
  // itself stays.
  EXPECT_TRUE(quarn::succeeded(folder.tryToFold(add, &inPlace)));
  EXPECT_TRUE(inPlace);
  EXPECT_EQ(add->getOperand(0), x);
  // The constant is already last, so nothing is left to change. Reporting success again would make
  // a caller that folds until failure loop forever.
  EXPECT_TRUE(quarn::failed(folder.tryToFold(add)));
  // forward(forward(x)) reads x in place.
  Operation *outer = find("test_rewrite.forward", 1);
  // %f2 now reads %x directly. %f1 loses its only user but is not erased.
  EXPECT_TRUE(quarn::succeeded(folder.tryToFold(outer, &inPlace)));
  EXPECT_TRUE(inPlace);
  EXPECT_EQ(outer->getOperand(0), x);
  // In-place folds report only a modification, with no replacement or erase, and the failed second
  // attempt on the add reports nothing.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"modified test_rewrite.add",
                                                       "modified test_rewrite.forward"}));
}

TEST_F(FolderTest, GetOrCreateConstantSharesOnePerValueAndType) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %o = "test_rewrite.opaque"() : () -> i64
  "test.region"() ({
    "test_rewrite.store"(%o) : (i64) -> ()
    "test.yield"() : () -> ()
  }) : () -> ()
}) : () -> ()
)"));
  Block *inner = &find("test.region")->getRegion(0).front();
  Dialect *dialect = context.getLoadedDialect("test_rewrite");
  Builder builder(&context);
  Type i64 = builder.getI64Type();
  // The request names the block inside test.region, but the constant lands at the start of the
  // enclosing isolated op's block, where it is visible to both.
  Value first = folder.getOrCreateConstant(inner, dialect, builder.getI64IntegerAttr(6), i64);
  Value again = folder.getOrCreateConstant(inner, dialect, builder.getI64IntegerAttr(6), i64);
  // Two null values would also compare equal, so this has to hold before the comparison means
  // anything.
  ASSERT_TRUE(first);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.getDefiningOp(), &find("test.isolated")->getRegion(0).front().front());
  // Not materialisable by the dialect: nothing.
  EXPECT_FALSE(folder.getOrCreateConstant(inner, dialect, builder.getStringAttr("no"), i64));
  // The two equal requests share one op, and the rejected string attribute leaves none behind.
  EXPECT_EQ(count("test.constant"), 1u);
}

} // namespace
} // namespace zolm::rewritetest
