// The rewriter: what its listener hears for each kind of change, and where
// match-failure reasons go.
#include "RewriteTestSupport.h"

#include "zolm/IR/Builders.h"
#include "zolm/Rewrite/FrozenRewritePatternSet.h"
#include "zolm/Rewrite/PatternApplicator.h"

namespace zolm::rewritetest {
namespace {

using test::ConstantOp;
using test::rewrite::AddOp;

// The tags end up in the recorded events, so an op from this text can be told from one the
// rewriter made, which has none. The add uses the constant twice and the store is the add's only
// user; several expected event lists depend on those counts.
constexpr const char *kStraightLine = R"(
"test.isolated"() ({
  %0 = "test.constant"() <{value = 1 : i64}> {tag = "c1"} : () -> i64
  %1 = "test_rewrite.add"(%0, %0) {tag = "a"} : (i64, i64) -> i64
  "test_rewrite.store"(%1) {tag = "s"} : (i64) -> ()
}) : () -> ()
)";

class RewriterTest : public RewriteTest {
protected:
  // The rewriter keeps notifying the listener it is given here, so the listener is declared first:
  // it is built before the rewriter and destroyed after it.
  RewriterTest() : listener(&context), rewriter(&context, &listener) {}
  RecordingListener listener;
  IRRewriter rewriter;
};

TEST_F(RewriterTest, ReplaceOpTellsOfTheUsersBeforeTheErasure) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *add = find("test_rewrite.add");
  Operation *constant = find("test.constant");
  // Passing an op as the replacement means its results take over. The store is the only user, so
  // there is one "modified" between the announcement and the erasure.
  rewriter.replaceOp(add, constant);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"replaced test_rewrite.add a", "modified test_rewrite.store s",
                                      "erased test_rewrite.add a"}));
  EXPECT_EQ(find("test_rewrite.store")->getOperand(0), constant->getResult(0));
}

TEST_F(RewriterTest, ReplaceOpWithNewOpAnnouncesTheNewOpFirst) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *add = find("test_rewrite.add");
  Value c1 = find("test.constant")->getResult(0);
  // The new op is created at the insertion point, so this puts it before the store that is going
  // to use it.
  rewriter.setInsertionPoint(add);
  AddOp replacement = rewriter.replaceOpWithNewOp<AddOp>(add, c1, c1);
  ASSERT_TRUE(replacement);
  // The first event has no tag because the new add does not inherit attributes from the old one.
  // The remaining three are those of a plain replaceOp.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"inserted test_rewrite.add", "replaced test_rewrite.add a",
                                      "modified test_rewrite.store s", "erased test_rewrite.add a"}));
  EXPECT_EQ(find("test_rewrite.store")->getOperand(0), replacement->getResult(0));
}

// Users go before the values they use, nested ops before their parent, and
// each op is intact when the listener hears of it.
TEST_F(RewriterTest, EraseOpGoesInsideOutAndBackToFront) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  "test.region"() ({
    %0 = "test.constant"() <{value = 2 : i64}> {tag = "inner_c"} : () -> i64
    "test_rewrite.store"(%0) {tag = "inner_s"} : (i64) -> ()
    "test.yield"() : () -> ()
  }) {tag = "r"} : () -> ()
}) : () -> ()
)"));
  // The block is walked from its end: the yield, then the store, then the constant, which by then
  // has no user left. The emptied block follows, and the op that held it comes last.
  rewriter.eraseOp(find("test.region"));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"erased test.yield", "erased test_rewrite.store inner_s",
                                      "erased test.constant inner_c", "erased block",
                                      "erased test.region r"}));
  // Only the erased op's own block went. The block around it stays, now empty.
  EXPECT_TRUE(find("test.isolated")->getRegion(0).front().empty());
}

TEST_F(RewriterTest, InPlaceChangesAreToldOnceAndCancelledOnesNot) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *store = find("test_rewrite.store");
  Value c1 = find("test.constant")->getResult(0);
  // The change happens inside the callback, and the rewriter sends one notification for the whole
  // call.
  rewriter.modifyOpInPlace(store, [&] { store->setOperand(0, c1); });
  // A start has to be closed by either a finalize or a cancel. Cancelling sends nothing, so the
  // event list still holds only the change made above.
  rewriter.startOpModification(store);
  rewriter.cancelOpModification(store);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"modified test_rewrite.store s"}));
}

TEST_F(RewriterTest, ReplacingUsesModifiesEachUser) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *add = find("test_rewrite.add");
  Value c1 = find("test.constant")->getResult(0);
  Value sum = add->getResult(0);
  // Replacing a value with itself is no change, so not even the add that uses it twice is
  // reported.
  rewriter.replaceAllUsesWith(c1, c1);
  EXPECT_TRUE(listener.events.empty());
  // Both operands of the add change; the add is told each time.
  rewriter.setInsertionPoint(add);
  // Created ahead of the add so that it is defined before its new user. This sends an insertion
  // event of its own, hence the clear that follows.
  Value other = ConstantOp::create(rewriter, rewriter.getUnknownLoc(), c1.getType(),
                                   rewriter.getI64IntegerAttr(7))
                    ->getResult(0);
  listener.events.clear();
  rewriter.replaceAllUsesWith(c1, other);
  // Notification is per operand, not per op: the add has two uses of the constant and is listed
  // twice.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"modified test_rewrite.add a",
                                                       "modified test_rewrite.add a"}));
  listener.events.clear();
  // Starts out true so that a false afterwards can only have been written by the call.
  bool allReplaced = true;
  // The sum has one use and the predicate turns it down. Nothing is replaced, so nobody is
  // notified.
  rewriter.replaceUsesWithIf(sum, other, [](OpOperand &) { return false; }, &allReplaced);
  EXPECT_FALSE(allReplaced);
  EXPECT_TRUE(listener.events.empty());
}

// An insertion point anchored at a moved op stays where the op stood.
TEST_F(RewriterTest, MovingAnOpKeepsTheInsertionPointInPlace) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *store = find("test_rewrite.store");
  Operation *constant = find("test.constant");
  // The store is both the anchor of the insertion point and the op about to move. If the point
  // followed it, the next op would be created at the front of the block.
  rewriter.setInsertionPoint(store);
  rewriter.moveOpBefore(store, constant);
  Value c1 = constant->getResult(0);
  ConstantOp::create(rewriter, rewriter.getUnknownLoc(), c1.getType(), rewriter.getI64IntegerAttr(9));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"moved test_rewrite.store s", "inserted test.constant"}));
  Block &block = *store->getBlock();
  EXPECT_EQ(&block.front(), store);
  // The block now reads store, first constant, add, new constant. Skipping one match finds the new
  // constant, and it stands last, where the store used to be.
  EXPECT_EQ(&block.back(), find("test.constant", 1));
}

TEST_F(RewriterTest, InlineBlockBeforeReplacesArgumentsAndMovesEachOp) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *store = find("test_rewrite.store");
  Value c1 = find("test.constant")->getResult(0);
  Region scratch;
  Block *source = new Block();
  // The region takes ownership of the block here. Inlining erases the block again, so the region
  // is empty by the time it goes out of scope.
  scratch.push_back(source);
  BlockArgument arg = source->addArgument(c1.getType(), rewriter.getUnknownLoc());
  {
    // A separate builder without a listener fills the block, which keeps this setup out of the
    // recorded events.
    OpBuilder builder(&context);
    builder.setInsertionPointToEnd(source);
    builder.create<AddOp>(rewriter.getUnknownLoc(), arg, arg);
  }
  // The values stand in for the block's arguments one for one. The argument is used twice by the
  // add, giving two "modified" events before the op is moved out and the emptied block is erased.
  rewriter.inlineBlockBefore(source, store, ValueRange(c1));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"modified test_rewrite.add", "modified test_rewrite.add",
                                      "moved test_rewrite.add", "erased block"}));
  EXPECT_TRUE(scratch.empty());
  // Inlined ops land directly before the given op, so the store's predecessor is the moved add.
  Operation *inlined = store->getPrevNode();
  ASSERT_TRUE(inlined && quarn::isa<AddOp>(inlined));
  EXPECT_EQ(inlined->getOperand(0), c1);
  EXPECT_EQ(inlined->getOperand(1), c1);
}

// createOrFold through a rewriter: the listener hears only of ops that stay,
// and of a materialised constant that has to go again.
TEST_F(RewriterTest, CreateOrFoldTellsTheListenerOnlyWhatStays) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *store = find("test_rewrite.store");
  Value c1 = find("test.constant")->getResult(0);
  Type i64 = c1.getType();
  rewriter.setInsertionPoint(store);

  // To a value: nothing new.
  Value folded = rewriter.createOrFold<test::rewrite::FoldFirstOp>(
      rewriter.getUnknownLoc(), TypeRange(i64), ValueRange(c1));
  EXPECT_EQ(folded, c1);
  EXPECT_TRUE(listener.events.empty());

  // To an attribute: only the constant.
  Value sum = rewriter.createOrFold<AddOp>(rewriter.getUnknownLoc(), c1, c1);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"inserted test.constant"}));
  EXPECT_TRUE(quarn::isa<ConstantOp>(sum.getDefiningOp()));

  // Half materialisable: the constant comes and goes, the op stays.
  listener.events.clear();
  quarn::SmallVector<Value, 2> results;
  rewriter.createOrFold<test::rewrite::HalfOp>(results, rewriter.getUnknownLoc(),
                                               TypeRange({i64, i64}), ValueRange());
  // One of the two results can be made a constant and the other cannot. As the fold is taken whole
  // or not at all, the constant is erased again before the real op is inserted.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"inserted test.constant", "erased test.constant",
                                      "inserted test_rewrite.half"}));
  ASSERT_EQ(results.size(), 2u);
  // Even the result that had a constant for a moment must come from the op, not from the erased
  // constant.
  EXPECT_TRUE(quarn::isa<test::rewrite::HalfOp>(results[0].getDefiningOp()));
}

// The same through a plain builder: a listener that saw the constant inserted must see it erased, or
// a worklist built from its notifications would keep a dangling op.
TEST_F(RewriterTest, BuilderCreateOrFoldTellsTheListenerOfATakenBackConstant) {
  ASSERT_TRUE(parse(kStraightLine));
  Operation *store = find("test_rewrite.store");
  Type i64 = find("test.constant")->getResult(0).getType();
  // Built from an op, the builder inserts before it and reports to the listener directly, with no
  // rewriter in between.
  OpBuilder builder(store, &listener);
  quarn::SmallVector<Value, 2> results;
  builder.createOrFold<test::rewrite::HalfOp>(results, builder.getUnknownLoc(), TypeRange({i64, i64}),
                                              ValueRange());
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"inserted test.constant", "erased test.constant",
                                      "inserted test_rewrite.half"}));
}

/// An op class no dialect registers.
class NeverRegisteredOp : public Op<NeverRegisteredOp, OpTrait::ZeroRegions, OpTrait::ZeroResults> {
public:
  using Op::Op;
  // createOrFold looks the op up by this name, and no dialect loaded by the fixture provides it.
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.never_registered"; }
  static void build(OpBuilder &, OperationState &) {}
};

TEST_F(RewriterTest, CreateOrFoldOfAnUnregisteredKindStops) {
  ASSERT_TRUE(parse(kStraightLine));
  rewriter.setInsertionPoint(find("test_rewrite.store"));
  quarn::SmallVector<Value, 1> results;
  // The statement runs in a child process that has to die, so the test goes on afterwards. The
  // message must contain the op's name, which tells the user what to register.
  EXPECT_DEATH(rewriter.createOrFold<NeverRegisteredOp>(results, rewriter.getUnknownLoc()),
               "test_rewrite.never_registered");
}

// A forwarding listener passes every notification on, rewrite ones only to
// a rewrite listener.
TEST_F(RewriterTest, ForwardingListenerPassesEverythingOn) {
  ASSERT_TRUE(parse(kStraightLine));
  // Events travel from the rewriter to this listener and on to the recording one, so whatever is
  // recorded has passed through the forwarder.
  RewriterBase::ForwardingListener forwarding(&listener);
  IRRewriter forwarded(&context, &forwarding);
  Operation *store = find("test_rewrite.store");
  Value c1 = find("test.constant")->getResult(0);
  forwarded.setInsertionPoint(store);
  // This also takes away the add's last use, which is what allows the add to be erased on the next
  // line.
  forwarded.modifyOpInPlace(store, [&] { store->setOperand(0, c1); });
  forwarded.eraseOp(find("test_rewrite.add"));
  forwarded.create<AddOp>(forwarded.getUnknownLoc(), c1, c1);
  // Reporting a match failure returns failure itself, so a pattern can return the call directly.
  EXPECT_TRUE(quarn::failed(forwarded.notifyMatchFailure(store, "why")));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"modified test_rewrite.store s", "erased test_rewrite.add a",
                                      "inserted test_rewrite.add", "reason why"}));
  // Forwarding to a plain builder listener drops the rewrite notifications.
  OpBuilder::Listener plain;
  RewriterBase::ForwardingListener toPlain(&plain);
  IRRewriter quiet(&context, &toPlain);
  // There is nothing to compare here: the modification notice reaches the forwarder, finds no
  // rewrite listener behind it and has to be dropped without harm.
  quiet.modifyOpInPlace(store, [] {});
}


// Match failures


class MatchFailureTest : public RewriteTest {};

// The reasons reach the listener, in the order the patterns were tried, and
// never the diagnostic engine.
TEST_F(MatchFailureTest, ReasonsReachOnlyTheListener) {
  // The op lists the patterns that shall decline it. PickLow is not among them, so it is the first
  // that can succeed.
  ASSERT_TRUE(parse(R"(
"test_rewrite.pick"() {decline = ["high_first", "high_second", "mid"]} : () -> ()
)"));
  // Installed before any pattern runs, so a reason that reached the diagnostic engine by mistake
  // would be caught here and fail the last check.
  CapturingDiagnosticHandler diagnostics(&context);
  RewritePatternSet patterns(&context);
  test::rewrite::PickOp::getCanonicalizationPatterns(patterns, &context);
  FrozenRewritePatternSet frozen(std::move(patterns));
  PatternApplicator applicator(frozen);
  RecordingListener listener(&context);
  PatternRewriter rewriter(&context, &listener);
  const RewritePattern *applied = applicator.matchAndRewrite(find("test_rewrite.pick"), rewriter);
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->getDebugName(), "(anonymous namespace)::PickLow");
  // Each attempt is bracketed by a begin and an outcome, with the reason in between. The
  // successful one shows its change to the op in that place, and nothing is tried after it.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{
                "begin (anonymous namespace)::PickHighFirst", "reason the op declines 'high_first'",
                "failure (anonymous namespace)::PickHighFirst",
                "begin (anonymous namespace)::PickHighSecond", "reason the op declines 'high_second'",
                "failure (anonymous namespace)::PickHighSecond",
                "begin (anonymous namespace)::PickMid", "reason the op declines 'mid'",
                "failure (anonymous namespace)::PickMid", "begin (anonymous namespace)::PickLow",
                "modified test_rewrite.pick", "success (anonymous namespace)::PickLow"}));
  EXPECT_TRUE(diagnostics.empty());
}

TEST_F(MatchFailureTest, WithoutAListenerTheReasonIsNeverBuilt) {
  ASSERT_TRUE(parse(R"("test_rewrite.pick"() : () -> ())"));
  Operation *pick = find("test_rewrite.pick");
  CapturingDiagnosticHandler diagnostics(&context);
  bool built = false;
  // A listener that only hears insertions is no rewrite listener either.
  OpBuilder::Listener insertionsOnly;
  // The cast gives both list elements the same type. A bare nullptr next to a pointer would leave
  // the type of the list undeducible.
  for (OpBuilder::Listener *listener : {static_cast<OpBuilder::Listener *>(nullptr), &insertionsOnly}) {
    PatternRewriter rewriter(&context, listener);
    // The callback writes the reason only when someone is there to read it, so patterns can put
    // costly text into it. The result is a failure either way.
    quarn::LogicalResult result = rewriter.notifyMatchFailure(pick, [&](Diagnostic &diag) {
      built = true;
      diag << "never";
    });
    EXPECT_TRUE(quarn::failed(result));
    EXPECT_TRUE(quarn::failed(rewriter.notifyMatchFailure(pick->getLoc(), "plain text")));
  }
  EXPECT_FALSE(built);
  EXPECT_TRUE(diagnostics.empty());
}

} // namespace
} // namespace zolm::rewritetest
