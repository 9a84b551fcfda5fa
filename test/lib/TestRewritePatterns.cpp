// Canonicalization patterns of the `test_rewrite` ops.
#include "TestRewriteDialect.h"

#include "TestOps.h"

#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace test {
namespace rewrite {

namespace {

/// Records `tag` in `picked`, unless the op already picked or declines the
/// tag through its `decline` list (a reason the listener hears).
class PickPattern : public OpRewritePattern<PickOp> {
public:
  // The two attribute names are built once here, so matching an op needs no new string attributes.
  PickPattern(ZolmContext *context, PatternBenefit benefit, quarn::StringRef tag)
      : OpRewritePattern<PickOp>(context, benefit), tag(tag),
        pickedName(StringAttr::get(context, "picked")),
        declineName(StringAttr::get(context, "decline")) {}

  quarn::LogicalResult matchAndRewrite(PickOp op, PatternRewriter &rewriter) const override {
    // The first pick is final: once the attribute exists, all patterns derived from this class
    // fail on the op, which is what lets the rewriting settle.
    if (op->getDiscardableAttr(pickedName))
      return quarn::failure();
    // A missing `decline`, or one that is not an array, declines nothing; entries that are not
    // strings are skipped below.
    if (auto decline = quarn::dyn_cast_or_null<ArrayAttr>(op->getDiscardableAttr(declineName))) {
      for (Attribute entry : decline.getValue()) {
        auto declined = quarn::dyn_cast<StringAttr>(entry);
        // Declining is a failed match, so the next pattern gets its turn. With both high tags
        // declined, the benefit 2 pattern records "mid".
        if (declined && declined.getValue() == tag)
          return rewriter.notifyMatchFailure(
              op, [&](Diagnostic &diag) { diag << "the op declines '" << tag << "'"; });
      }
    }
    // The change goes through the rewriter so that the driver and its listener learn of it.
    rewriter.modifyOpInPlace(op, [&] { op->setAttr(pickedName, rewriter.getStringAttr(tag)); });
    return quarn::success();
  }

private:
  // Does not own its text. The subclasses pass string literals, which outlive the pattern; a
  // temporary string would leave this dangling.
  quarn::StringRef tag;
  StringAttr pickedName, declineName;
};

struct PickLow : PickPattern {
  explicit PickLow(ZolmContext *context) : PickPattern(context, 1, "low") {}
};
// Shares benefit 3 with PickHighSecond, so benefit alone cannot decide between the two.
struct PickHighFirst : PickPattern {
  explicit PickHighFirst(ZolmContext *context) : PickPattern(context, 3, "high_first") {}
};
struct PickMid : PickPattern {
  explicit PickMid(ZolmContext *context) : PickPattern(context, 2, "mid") {}
};
struct PickHighSecond : PickPattern {
  explicit PickHighSecond(ZolmContext *context) : PickPattern(context, 3, "high_second") {}
};

/// Would mark the op; never reached while the op folds.
struct MarkFoldFirst : OpRewritePattern<FoldFirstOp> {
  explicit MarkFoldFirst(ZolmContext *context) : OpRewritePattern<FoldFirstOp>(context, 10) {}
  quarn::LogicalResult matchAndRewrite(FoldFirstOp op, PatternRewriter &rewriter) const override {
    // The mark doubles as the stop condition: without this check the pattern would succeed again
    // on an op it had already marked.
    if (op->hasAttr("marked"))
      return quarn::failure();
    rewriter.modifyOpInPlace(op, [&] { op->setAttr("marked", rewriter.getUnitAttr()); });
    return quarn::success();
  }
};

/// expand(x) -> add(x, 0), with a new constant 0.
struct ExpandToAdd : OpRewritePattern<ExpandOp> {
  using OpRewritePattern<ExpandOp>::OpRewritePattern;
  // For x of type i32 this builds a constant 0 of type i32 and an add whose result type is copied
  // from x. AddOp::fold can then reduce that add to x.
  quarn::LogicalResult matchAndRewrite(ExpandOp op, PatternRewriter &rewriter) const override {
    Value input = op->getOperand(0);
    Type type = input.getType();
    // Must precede the creation of the constant, so that a failed match leaves the IR untouched.
    // The zero attribute also needs an integer type.
    if (!quarn::isa<IntegerType>(type))
      return rewriter.notifyMatchFailure(op, "expects an integer operand");
    Value zero = ConstantOp::create(rewriter, op.getLoc(), type, rewriter.getIntegerAttr(type, 0))
                     ->getResult(0);
    // The zero goes in as the right operand, the side on which AddOp::fold looks for it. This
    // replaces the op, so its operand and location are read beforehand.
    rewriter.replaceOpWithNewOp<AddOp>(op, input, zero);
    return quarn::success();
  }
};

/// Raises `count` by one while it is below `limit`, behind the rewriter's
/// back (see BumpOp).
struct BumpUnnoticed : OpRewritePattern<BumpOp> {
  using OpRewritePattern<BumpOp>::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(BumpOp op, PatternRewriter &rewriter) const override {
    // A missing attribute and one of another kind both come back null, and either one stops the
    // match.
    auto count = op->getAttrOfType<IntegerAttr>("count");
    auto limit = op->getAttrOfType<IntegerAttr>("limit");
    if (!count || !limit)
      return rewriter.notifyMatchFailure(op, "expects integer count and limit");
    // Bounds the number of raises: from count 0 with limit 3 the pattern succeeds three times and
    // then fails at 3. A count that starts above the limit is left as it is.
    if (count.getInt() >= limit.getInt())
      return quarn::failure();
    // The new value keeps the type of the old count, whatever the type of the limit.
    op->setAttr("count", IntegerAttr::get(count.getType(), count.getInt() + 1));
    return quarn::success();
  }
};

/// Names itself; the name wins over the class name.
struct SelfNamed : OpRewritePattern<NamesOp> {
  explicit SelfNamed(ZolmContext *context) : OpRewritePattern<NamesOp>(context, 2) {
    setDebugName("NamedByItself");
  }
  quarn::LogicalResult matchAndRewrite(NamesOp op, PatternRewriter &rewriter) const override {
    // Tests its own attribute, not the one recordByFunction sets, so neither pattern blocks the
    // other and one op can end up with both marks.
    if (op->hasAttr("self_named"))
      return quarn::failure();
    rewriter.modifyOpInPlace(op, [&] { op->setAttr("self_named", rewriter.getUnitAttr()); });
    return quarn::success();
  }
};

// A plain function serves as the pattern here, so it has no constructor in which to set a name or
// benefit. Its attribute makes it apply at most once per op.
quarn::LogicalResult recordByFunction(NamesOp op, PatternRewriter &rewriter) {
  if (op->hasAttr("by_function"))
    return quarn::failure();
  rewriter.modifyOpInPlace(op, [&] { op->setAttr("by_function", rewriter.getUnitAttr()); });
  return quarn::success();
}

} // namespace

void PickOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  // The order of this list matters for the two patterns of equal benefit: PickHighFirst has to
  // stay ahead of PickHighSecond for its tag to name its place.
  patterns.add<PickLow, PickHighFirst, PickMid, PickHighSecond>(context);
}

void FoldFirstOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<MarkFoldFirst>(context);
}

void ExpandOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ExpandToAdd>(context);
}

void BumpOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<BumpUnnoticed>(context);
}

void NamesOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  // The kind of op to match comes from the function's first parameter, so changing that parameter
  // changes what the pattern applies to.
  patterns.add(&recordByFunction);
  patterns.add<SelfNamed>(context);
}

} // namespace rewrite
} // namespace test
} // namespace zolm
