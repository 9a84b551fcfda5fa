// The greedy driver's configuration: traversal order, folding off, limits,
// scope, and the user's listener.
#include "RewriteTestSupport.h"

#include "zolm/Rewrite/Canonicalizer.h"
#include "zolm/Rewrite/GreedyPatternRewriteDriver.h"

namespace zolm::rewritetest {
namespace {

class DriverTest : public RewriteTest {
protected:
  FrozenRewritePatternSet canonicalPatterns() {
    RewritePatternSet patterns(&context);
    populateCanonicalizationPatterns(&context, patterns);
    return FrozenRewritePatternSet(std::move(patterns));
  }
  Block &isolatedBlock(unsigned index = 0) {
    return find("test.isolated", index)->getRegion(0).front();
  }
  /// The `picked` tags of the pick ops in pre-order.
  std::vector<std::string> picked() {
    std::vector<std::string> tags;
    module->walk<WalkOrder::PreOrder>([&](Operation *op) {
      if (auto tag = op->getAttrOfType<StringAttr>("picked"))
        tags.push_back(tag.getValue().str());
    });
    return tags;
  }
  int64_t bumpCount() {
    return find("test_rewrite.bump")->getAttrOfType<IntegerAttr>("count").getInt();
  }
};

// The order the patterns are tried in shows the traversal: program order,
// or its reverse with nested ops before their parent.
TEST_F(DriverTest, TopDownAndBottomUp) {
  const char *text = R"(
"test.isolated"() ({
  "test_rewrite.pick"() {tag = "first"} : () -> ()
  "test.region"() ({
    "test_rewrite.pick"() {tag = "nested"} : () -> ()
    "test.yield"() : () -> ()
  }) : () -> ()
  "test_rewrite.pick"() {tag = "last"} : () -> ()
}) : () -> ()
)";
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    ASSERT_TRUE(parse(text));
    RecordingListener listener(&context);
    GreedyRewriteConfig config;
    config.useTopDownTraversal = topDown;
    config.listener = &listener;
    EXPECT_TRUE(quarn::succeeded(applyPatternsGreedily(find("test.isolated"), canonicalPatterns(),
                                                       config)));
    std::vector<std::string> modified;
    for (const std::string &event : listener.events)
      if (event.rfind("modified", 0) == 0)
        modified.push_back(event);
    EXPECT_EQ(modified, topDown ? (std::vector<std::string>{"modified test_rewrite.pick first",
                                                            "modified test_rewrite.pick nested",
                                                            "modified test_rewrite.pick last"})
                                : (std::vector<std::string>{"modified test_rewrite.pick last",
                                                            "modified test_rewrite.pick nested",
                                                            "modified test_rewrite.pick first"}));
  }
}

TEST_F(DriverTest, FoldingCanBeTurnedOff) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a = "test.constant"() <{value = 1 : i64}> : () -> i64
  %b = "test.constant"() <{value = 1 : i64}> : () -> i64
  %sum = "test_rewrite.add"(%a, %b) : (i64, i64) -> i64
  "test_rewrite.store"(%sum) : (i64) -> ()
  "test_rewrite.pick"() : () -> ()
}) : () -> ()
)"));
  GreedyRewriteConfig config;
  config.enableFolding = false;
  bool changed = false;
  EXPECT_TRUE(quarn::succeeded(
      applyPatternsGreedily(find("test.isolated"), canonicalPatterns(), config, &changed)));
  EXPECT_TRUE(changed);
  // Patterns ran; nothing folded, no constant merged.
  EXPECT_EQ(picked(), (std::vector<std::string>{"high_first"}));
  EXPECT_TRUE(find("test_rewrite.add"));
  EXPECT_TRUE(find("test.constant", 1));
}

// Each raise of the count is seen only by the next pass.
TEST_F(DriverTest, IterationLimitAndConvergence) {
  struct Row {
    int64_t limit, maxIterations;
    bool converged;
    int64_t count;
  };
  const Row rows[] = {
      {2, 10, true, 2}, {20, 10, false, 10}, {20, 3, false, 3}, {5, GreedyRewriteConfig::kNoLimit, true, 5}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.limit);
    std::string text = "\"test.isolated\"() ({\n  \"test_rewrite.bump\"() {count = 0 : i64, limit = " +
                       std::to_string(row.limit) + " : i64} : () -> ()\n}) : () -> ()\n";
    ASSERT_TRUE(parse(text));
    GreedyRewriteConfig config;
    config.maxIterations = row.maxIterations;
    EXPECT_EQ(quarn::succeeded(applyPatternsGreedily(find("test.isolated"), canonicalPatterns(), config)),
              row.converged);
    EXPECT_EQ(bumpCount(), row.count);
  }
}

// With one rewrite per pass, three picks need three passes and a fourth to
// see that nothing is left.
TEST_F(DriverTest, RewriteLimitPerPass) {
  const char *text = R"(
"test.isolated"() ({
  "test_rewrite.pick"() : () -> ()
  "test_rewrite.pick"() : () -> ()
  "test_rewrite.pick"() : () -> ()
}) : () -> ()
)";
  for (int64_t maxIterations : {4, 3}) {
    ASSERT_TRUE(parse(text));
    GreedyRewriteConfig config;
    config.maxNumRewrites = 1;
    config.maxIterations = maxIterations;
    EXPECT_EQ(quarn::succeeded(applyPatternsGreedily(find("test.isolated"), canonicalPatterns(), config)),
              maxIterations == 4);
    EXPECT_EQ(picked().size(), 3u);
  }
}

// Running on a nested region touches nothing outside it: the outer add
// stays, and constants are not hoisted out of the scope.
TEST_F(DriverTest, ScopeBoundsTheRewrites) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a = "test.constant"() <{value = 1 : i64}> : () -> i64
  %outer = "test_rewrite.add"(%a, %a) : (i64, i64) -> i64
  "test_rewrite.store"(%outer) : (i64) -> ()
  "test.region"() ({
    %b = "test.constant"() <{value = 1 : i64}> : () -> i64
    %inner = "test_rewrite.add"(%b, %b) : (i64, i64) -> i64
    "test_rewrite.store"(%inner) : (i64) -> ()
    "test.yield"() : () -> ()
  }) : () -> ()
}) : () -> ()
)"));
  Region &nested = find("test.region")->getRegion(0);
  EXPECT_TRUE(quarn::succeeded(applyPatternsGreedily(nested, canonicalPatterns())));
  EXPECT_TRUE(find("test_rewrite.add"));
  EXPECT_FALSE(find("test_rewrite.add", 1));
  // The folded 2 sits at the start of the nested block.
  auto two = quarn::dyn_cast<test::ConstantOp>(&nested.front().front());
  ASSERT_TRUE(two);
  EXPECT_EQ(quarn::cast<IntegerAttr>(two.getValue()).getInt(), 2);
}

// The user's listener hears every change, after the driver did.
TEST_F(DriverTest, TheUsersListenerHearsEveryChange) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a = "test.constant"() <{value = 1 : i64}> {tag = "a"} : () -> i64
  %x = "test_rewrite.opaque"() {tag = "x"} : () -> i64
  %e = "test_rewrite.expand"(%x) {tag = "e"} : (i64) -> i64
  "test_rewrite.store"(%e) {tag = "s"} : (i64) -> ()
  %dead = "test_rewrite.add"(%a, %a) {tag = "dead"} : (i64, i64) -> i64
}) : () -> ()
)"));
  RecordingListener listener(&context);
  GreedyRewriteConfig config;
  config.listener = &listener;
  EXPECT_TRUE(quarn::succeeded(applyPatternsGreedily(find("test.isolated"), canonicalPatterns(), config)));
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{
                // expand(x) -> add(x, 0): a new constant, a new add.
                "begin (anonymous namespace)::ExpandToAdd", "inserted test.constant",
                "inserted test_rewrite.add", "replaced test_rewrite.expand e",
                "modified test_rewrite.store s", "erased test_rewrite.expand e",
                "success (anonymous namespace)::ExpandToAdd",
                // New ops are visited last in, first out: the add folds
                // x + 0 -> x before its constant is looked at, which is then
                // unused.
                "replaced test_rewrite.add", "modified test_rewrite.store s",
                "erased test_rewrite.add",
                // The unused constants and add go.
                "erased test.constant", "erased test_rewrite.add dead", "erased test.constant a"}));
  EXPECT_EQ(find("test_rewrite.store")->getOperand(0), find("test_rewrite.opaque")->getResult(0));
}


// The traversal while patterns erase and move the ops it has not reached.


/// Rooted at unregistered ops named `root`; applies once per op (marks it
/// `done`), changing the IR around it.
class AroundPattern : public RewritePattern {
public:
  enum Kind { EraseNext, ErasePrevious, EraseParent, MoveNextToFront };
  AroundPattern(ZolmContext *context, quarn::StringRef root, Kind kind)
      : RewritePattern(root, 2, context), kind(kind) {}
  quarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const override {
    if (op->hasAttr("done"))
      return quarn::failure();
    switch (kind) {
    case EraseNext:
      rewriter.eraseOp(op->getNextNode());
      break;
    case ErasePrevious:
      rewriter.eraseOp(op->getPrevNode());
      break;
    case EraseParent:
      rewriter.eraseOp(op->getParentOp());
      return quarn::success();
    case MoveNextToFront:
      rewriter.moveOpBefore(op->getNextNode(), &op->getBlock()->front());
      break;
    }
    rewriter.modifyOpInPlace(op, [&] { op->setAttr("done", rewriter.getUnitAttr()); });
    return quarn::success();
  }

private:
  Kind kind;
};

/// Records the name of every op a pattern is tried on.
class VisitRecorder : public RewriterBase::Listener {
public:
  std::vector<std::string> visited;
  void notifyPatternBegin(const Pattern &, Operation *op) override {
    visited.push_back(op->getName().getStringRef().str());
  }
  bool saw(quarn::StringRef name) const {
    return std::find(visited.begin(), visited.end(), name.str()) != visited.end();
  }
};

struct AnyOpNoOp : RewritePattern {
  explicit AnyOpNoOp(ZolmContext *context) : RewritePattern(MatchAnyOpTypeTag(), 1, context) {}
  quarn::LogicalResult matchAndRewrite(Operation *, PatternRewriter &) const override {
    return quarn::failure();
  }
};

TEST_F(DriverTest, TraversalSurvivesChangesAhead) {
  const char *text = R"(
"test.isolated"() ({
  "test.erase_prev"() : () -> ()
  "test.erase_next"() : () -> ()
  "test.victim_next"() : () -> ()
  "test.region"() ({
    "test.inner_before"() : () -> ()
    "test.erase_parent"() : () -> ()
    "test.inner_after"() : () -> ()
    "test.yield"() : () -> ()
  }) : () -> ()
  "test.victim_prev"() : () -> ()
  "test.erase_prev"() : () -> ()
  "test.move_next"() : () -> ()
  "test.moved"() : () -> ()
  "test.last"() : () -> ()
}) : () -> ()
)";
  for (bool topDown : {true, false}) {
    SCOPED_TRACE(topDown);
    context.allowUnregisteredDialects();
    ASSERT_TRUE(parse(text));
    RewritePatternSet patterns(&context);
    patterns.add(std::make_unique<AroundPattern>(&context, "test.erase_next", AroundPattern::EraseNext));
    patterns.add(
        std::make_unique<AroundPattern>(&context, "test.erase_prev", AroundPattern::ErasePrevious));
    patterns.add(
        std::make_unique<AroundPattern>(&context, "test.erase_parent", AroundPattern::EraseParent));
    patterns.add(
        std::make_unique<AroundPattern>(&context, "test.move_next", AroundPattern::MoveNextToFront));
    patterns.add<AnyOpNoOp>(&context);
    VisitRecorder recorder;
    GreedyRewriteConfig config;
    config.useTopDownTraversal = topDown;
    config.listener = &recorder;
    // The first erase_prev has nothing before it.
    find("test.erase_prev")->setAttr("done", UnitAttr::get(&context));
    EXPECT_TRUE(quarn::succeeded(
        applyPatternsGreedily(find("test.isolated"), FrozenRewritePatternSet(std::move(patterns)),
                              config)));
    // Erased before the traversal reached them: never visited.
    EXPECT_FALSE(recorder.saw(topDown ? "test.victim_next" : "test.victim_prev"));
    EXPECT_FALSE(recorder.saw(topDown ? "test.inner_after" : "test.inner_before"));
    EXPECT_TRUE(recorder.saw("test.moved"));
    EXPECT_TRUE(recorder.saw("test.last"));
    EXPECT_FALSE(find("test.region"));
    EXPECT_FALSE(find("test.victim_next"));
    EXPECT_FALSE(find("test.victim_prev"));
    Block &block = isolatedBlock();
    EXPECT_EQ(block.front().getName().getStringRef(), "test.moved");
    EXPECT_EQ(block.back().getName().getStringRef(), "test.last");
  }
}

// Canonicalize runs once per isolated op, outermost first, and constants
// never leave the isolated op they belong to.
TEST_F(DriverTest, CanonicalizeRunsPerIsolatedOp) {
  ASSERT_TRUE(parse(R"(
"test.isolated"() ({
  %a = "test.constant"() <{value = 1 : i64}> : () -> i64
  "test_rewrite.store"(%a) : (i64) -> ()
  "test.isolated"() ({
    %b = "test.constant"() <{value = 1 : i64}> : () -> i64
    "test_rewrite.store"(%b) : (i64) -> ()
  }) : () -> ()
}) : () -> ()
)"));
  std::string log;
  quarn::raw_string_ostream os(log);
  GreedyRewriteConfig config;
  config.rewriteLog = &os;
  EXPECT_TRUE(quarn::succeeded(canonicalize(module, config)));
  EXPECT_EQ(log, "converged after 1 pass\nconverged after 1 pass\nconverged after 1 pass\n");
  EXPECT_TRUE(find("test.constant", 1));
}

} // namespace
} // namespace zolm::rewritetest
