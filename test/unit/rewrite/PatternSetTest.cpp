// Pattern sets: ownership, order, debug names and labels; the frozen index
// and the per-kind order the applicator derives from it.
#include "RewriteTestSupport.h"

#include "zolm/Rewrite/FrozenRewritePatternSet.h"
#include "zolm/Rewrite/PatternApplicator.h"

namespace zolm::rewritetest {

/// Outside any unnamed namespace: named in full.
struct Visible : OpRewritePattern<test::rewrite::PickOp> {
  using OpRewritePattern<test::rewrite::PickOp>::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(test::rewrite::PickOp, PatternRewriter &) const override {
    return quarn::failure();
  }
};

namespace {

using test::rewrite::AddOp;
using test::rewrite::PickOp;

// Patterns that never rewrite, rooted in each way.
struct Alpha : OpRewritePattern<PickOp> {
  using OpRewritePattern<PickOp>::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(PickOp, PatternRewriter &) const override {
    return quarn::failure();
  }
};
// Shares Alpha's root and its failing match. The name is set in the constructor body, after the
// base is built, and the tests expect it to survive being added to a set, where a pattern that
// chose no name reports its class name instead.
struct Beta : Alpha {
  explicit Beta(ZolmContext *context, PatternBenefit benefit = 1) : Alpha(context, benefit) {
    setDebugName("ChosenName");
  }
};
struct AnyOp : RewritePattern {
  // The tag takes the place of a root name, so getRootKind() is null for this pattern and
  // matchesAnyOp() is true. Callers have to check for that before they dereference the root.
  AnyOp(ZolmContext *context, PatternBenefit benefit)
      : RewritePattern(MatchAnyOpTypeTag(), benefit, context) {}
  quarn::LogicalResult matchAndRewrite(Operation *, PatternRewriter &) const override {
    return quarn::failure();
  }
};
struct OnEffects : OpInterfaceRewritePattern<MemoryEffectOpInterface> {
  using OpInterfaceRewritePattern<MemoryEffectOpInterface>::OpInterfaceRewritePattern;
  quarn::LogicalResult matchAndRewrite(MemoryEffectOpInterface, PatternRewriter &) const override {
    return quarn::failure();
  }
};
struct OnCommutative : OpTraitRewritePattern<OpTrait::IsCommutative> {
  using OpTraitRewritePattern<OpTrait::IsCommutative>::OpTraitRewritePattern;
  quarn::LogicalResult matchAndRewrite(Operation *, PatternRewriter &) const override {
    return quarn::failure();
  }
};
struct OnAdd : OpRewritePattern<AddOp> {
  using OpRewritePattern<AddOp>::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(AddOp, PatternRewriter &) const override {
    return quarn::failure();
  }
};

// A plain function can be added as a pattern too. Its root comes from the parameter type, and
// having no class to be named after, it is listed as "function pattern for" plus the root op's
// name.
quarn::LogicalResult pickFunction(PickOp, PatternRewriter &) { return quarn::failure(); }

// The frozen set hands out entries that wrap a pattern, while the applicator hands out bare
// pointers, hence the two overloads. Both copy the names into strings, so the result can be
// compared with a list of literals.
std::vector<std::string> namesOf(quarn::ArrayRef<FrozenRewritePatternSet::Entry> entries) {
  std::vector<std::string> names;
  for (const FrozenRewritePatternSet::Entry &entry : entries)
    names.push_back(entry.pattern->getDebugName().str());
  return names;
}
std::vector<std::string> namesOf(quarn::ArrayRef<const RewritePattern *> patterns) {
  std::vector<std::string> names;
  for (const RewritePattern *pattern : patterns)
    names.push_back(pattern->getDebugName().str());
  return names;
}

class PatternSetTest : public RewriteTest {};

TEST_F(PatternSetTest, AddKeepsOrderRootsBenefitsAndNames) {
  RewritePatternSet patterns(&context);
  // Both classes are built from the same trailing arguments, so the benefit of 4 applies to Alpha
  // and to Beta, in the order of the template list.
  patterns.add<Alpha, Beta>(&context, 4);
  patterns.add(&pickFunction);
  patterns.add(std::make_unique<Alpha>(&context, 2));
  // No benefit is passed after the context, so this pattern falls back to 1. It lands at index 4,
  // which is where the labels are read back below.
  patterns.addWithLabel<Alpha>({"first label", "second label"}, &context);
  RewritePatternSet more(&context);
  more.add<AnyOp>(&context, 7);
  more.add<Visible>(&context);
  // Merging appends: AnyOp and Visible become entries 5 and 6 after the five already there, and
  // the source set must be left empty.
  patterns.add(std::move(more));
  EXPECT_TRUE(more.empty());

  struct Row {
    const char *name;
    unsigned benefit;
    const char *root; // null: any op
  };
  // One row per pattern in insertion order. A class in the unnamed namespace is listed without the
  // enclosing zolm::rewritetest, whereas Visible carries its whole qualified name.
  const Row expected[] = {
      {"(anonymous namespace)::Alpha", 4, "test_rewrite.pick"},
      {"ChosenName", 4, "test_rewrite.pick"},
      {"function pattern for test_rewrite.pick", 1, "test_rewrite.pick"},
      {"(anonymous namespace)::Alpha", 2, "test_rewrite.pick"},
      {"(anonymous namespace)::Alpha", 1, "test_rewrite.pick"},
      {"(anonymous namespace)::AnyOp", 7, nullptr},
      {"zolm::rewritetest::Visible", 1, "test_rewrite.pick"},
  };
  // This has to be fatal, because the loop indexes both lists with the same counter and would run
  // past the end of a shorter pattern list.
  ASSERT_EQ(patterns.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const RewritePattern &pattern = *patterns.getNativePatterns()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(pattern.getDebugName(), expected[i].name);
    EXPECT_EQ(pattern.getBenefit().getBenefit(), expected[i].benefit);
    EXPECT_EQ(pattern.getContext(), &context);
    // A null root is a separate case, since getRootKind() has no name to read there. The pattern
    // must then say that it matches any op.
    if (expected[i].root)
      EXPECT_EQ(pattern.getRootKind()->getStringRef(), expected[i].root);
    else
      EXPECT_TRUE(pattern.matchesAnyOp() && !pattern.getRootKind());
    EXPECT_TRUE(pattern.getGeneratedOps().empty());
  }
  EXPECT_TRUE(patterns.getNativePatterns()[0]->getDebugLabels().empty());
  // Built directly rather than through a set, to reach the constructor argument that lists
  // generated ops. The patterns above omit it and therefore report an empty list.
  Alpha generating(&context, 1, {"test_rewrite.add", "test.constant"});
  ASSERT_EQ(generating.getGeneratedOps().size(), 2u);
  EXPECT_EQ(generating.getGeneratedOps()[1].getStringRef(), "test.constant");
  quarn::ArrayRef<std::string> labels = patterns.getNativePatterns()[4]->getDebugLabels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[1], "second label");
}

TEST_F(PatternSetTest, FreezingSortsEachRootByBenefitThenInsertion) {
  RewritePatternSet patterns(&context);
  // Every pattern is an Alpha, so all share one root and only benefit and insertion order can
  // decide their position. The name is set before the set takes ownership, while the pointer is
  // still held here.
  auto named = [&](quarn::StringRef name, PatternBenefit benefit) {
    auto pattern = std::make_unique<Alpha>(&context, benefit);
    pattern->setDebugName(name);
    patterns.add(std::move(pattern));
  };
  named("a1", 1);
  named("b3", 3);
  // A pattern that can never match is dropped by freezing, so it shows up neither in the list for
  // its root nor in the list of all patterns.
  named("never", PatternBenefit::impossibleToMatch());
  named("c2", 2);
  named("d3", 3);
  named("e1", 1);
  FrozenRewritePatternSet frozen(std::move(patterns));
  // Insertion order is a1, b3, c2, d3, e1. Sorting by falling benefit puts the 3s first, then the
  // 2, then the 1s, and ties keep insertion order: b3 before d3, a1 before e1.
  EXPECT_EQ(namesOf(frozen.getOpPatterns(StringAttr::get(&context, "test_rewrite.pick"))),
            (std::vector<std::string>{"b3", "d3", "c2", "a1", "e1"}));
  // The full list is not sorted by benefit. It keeps insertion order, less the impossible pattern.
  EXPECT_EQ(namesOf(frozen.getAllPatterns()),
            (std::vector<std::string>{"a1", "b3", "c2", "d3", "e1"}));
  // A root that no pattern names gives an empty list, so callers need no separate lookup first.
  EXPECT_TRUE(frozen.getOpPatterns(StringAttr::get(&context, "test_rewrite.add")).empty());
  // Copies share the patterns.
  FrozenRewritePatternSet copy = frozen;
  // Equal data pointers show that both sets look at the same storage, which equal contents alone
  // would not prove.
  EXPECT_EQ(copy.getAllPatterns().data(), frozen.getAllPatterns().data());
}

// Patterns rooted at a name, an interface, a trait or any op merge per kind,
// by benefit and then by insertion across all of them.
TEST_F(PatternSetTest, ApplicatorMergesEveryRootKind) {
  ASSERT_TRUE(parse(R"(
%0 = "test.constant"() <{value = 1 : i64}> : () -> i64
%1 = "test_rewrite.add"(%0, %0) : (i64, i64) -> i64
"test_rewrite.pick"(%1) : (i64) -> ()
)"));
  RewritePatternSet patterns(&context);
  patterns.add<AnyOp>(&context, 1);
  patterns.add<OnCommutative>(&context, 2);
  patterns.add<OnEffects>(&context, 2);
  // The weaker OnAdd goes in before the stronger one, so the expected order cannot come from
  // insertion alone.
  patterns.add<OnAdd>(&context, 1);
  patterns.add<OnAdd>(&context, 5);
  FrozenRewritePatternSet frozen(std::move(patterns));
  PatternApplicator applicator(frozen);

  // By (benefit, insertion index) the order is OnAdd (5, 4), OnCommutative (2, 1), OnEffects (2,
  // 2), AnyOp (1, 0), OnAdd (1, 3). The two ties are settled across root kinds: a pattern rooted
  // at the op's own name gets no preference over one for any op.
  EXPECT_EQ(namesOf(applicator.getPatternsFor(find("test_rewrite.add"))),
            (std::vector<std::string>{"(anonymous namespace)::OnAdd",
                                      "(anonymous namespace)::OnCommutative",
                                      "(anonymous namespace)::OnEffects",
                                      "(anonymous namespace)::AnyOp",
                                      "(anonymous namespace)::OnAdd"}));
  // Both OnAdd patterns have the same name, so the benefit is what tells that the first entry is
  // the stronger one.
  EXPECT_EQ(applicator.getPatternsFor(find("test_rewrite.add"))[0]->getBenefit().getBenefit(), 5u);
  // test.constant has the effects interface, not the trait.
  EXPECT_EQ(namesOf(applicator.getPatternsFor(find("test.constant"))),
            (std::vector<std::string>{"(anonymous namespace)::OnEffects",
                                      "(anonymous namespace)::AnyOp"}));
  EXPECT_EQ(namesOf(applicator.getPatternsFor(find("test_rewrite.pick"))),
            (std::vector<std::string>{"(anonymous namespace)::AnyOp"}));

  PatternRewriter rewriter(&context);
  // All candidates fail, and the applicator reports that with a null pattern.
  EXPECT_EQ(applicator.matchAndRewrite(find("test_rewrite.add"), rewriter), nullptr);
  // A veto skips a pattern.
  int tried = 0;
  // The callback is asked about each of the five candidates and counts before it answers, so the
  // vetoed AnyOp is counted too. As none of the others succeeds, nothing ends the round early.
  applicator.matchAndRewrite(find("test_rewrite.add"), rewriter, [&](const Pattern &pattern) {
    ++tried;
    return !pattern.matchesAnyOp();
  });
  EXPECT_EQ(tried, 5);
}

TEST(PatternBenefitTest, ImpossibleIsBelowEveryBenefit) {
  PatternBenefit impossible = PatternBenefit::impossibleToMatch();
  EXPECT_TRUE(impossible.isImpossibleToMatch());
  // Zero is the lowest benefit that can still match, and the impossible value sorts strictly below
  // it, so the two must not be confused.
  EXPECT_LT(impossible, PatternBenefit(0));
  EXPECT_LT(PatternBenefit(0), PatternBenefit(1));
  EXPECT_EQ(PatternBenefit(3), PatternBenefit(3));
  EXPECT_FALSE(PatternBenefit(0).isImpossibleToMatch());
}

} // namespace
} // namespace zolm::rewritetest
