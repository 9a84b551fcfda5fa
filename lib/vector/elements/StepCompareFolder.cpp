// Comparisons of vector.step against a constant that every lane is below (or at least) decide to a splat.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/CompareOps.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// The value every lane of `step <predicate> c` takes, when the lanes 0 .. n-1 all agree.
std::optional<bool> decideComparison(arith::CmpIPredicate predicate, int64_t c, int64_t n) {
  using arith::CmpIPredicate;
  switch (predicate) {
  case CmpIPredicate::ult:
    if (c >= n) return true;
    break;
  case CmpIPredicate::uge:
    if (c >= n) return false;
    break;
  case CmpIPredicate::ule:
    if (c >= n - 1) return true;
    break;
  case CmpIPredicate::ugt:
    if (c >= n - 1) return false;
    break;
  case CmpIPredicate::eq:
    if (c >= n) return false;
    break;
  case CmpIPredicate::ne:
    if (c >= n) return true;
    break;
  default:
    break;
  }
  return std::nullopt;
}

/// `arith.cmpi ult, vector.step, c` with c at least the length is all true, and so on.
struct StepCompareFolder : public OpRewritePattern<StepOp> {
  using OpRewritePattern<StepOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(StepOp step, PatternRewriter &rewriter) const override {
    VectorType type = step.getType();
    // A scalable step has more lanes than its base size whenever the multiplier exceeds 1.
    if (type.isScalable()) return quarn::failure();
    int64_t n = type.getNumElements();
    for (OpOperand &use : step.getResult().getUses()) {
      auto compare = quarn::dyn_cast<arith::CmpIOp>(use.getOwner());
      if (!compare || use.getOperandNumber() != 0) continue;
      std::optional<int64_t> constant = getConstantIntValue(compare->getOperand(1));
      if (!constant) continue;
      std::optional<bool> decided = decideComparison(compare.getPredicate(), *constant, n);
      if (!decided) continue;
      auto resultType = quarn::dyn_cast<VectorType>(compare->getResult(0).getType());
      if (!resultType) continue;
      rewriter.setInsertionPointAfter(compare.getOperation());
      auto splat = quarn::cast<TypedAttr>(DenseElementsAttr::get(resultType, *decided));
      auto replacement = arith::ConstantOp::create(rewriter, compare->getLoc(), Type(resultType), splat);
      rewriter.replaceOp(compare.getOperation(), replacement->getResult(0));
      return quarn::success();
    }
    return quarn::failure();
  }
};

} // namespace

void StepOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<StepCompareFolder>(context);
}

} // namespace vector
} // namespace zolm
