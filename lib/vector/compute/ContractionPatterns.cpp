// vector.contract canonicalization: an addition to a contraction that accumulates into zero becomes the
// contraction accumulating into the other addend.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

/// add(contract(a, b, 0), x) -> contract(a, b, x), either operand order. Only an additive contraction
/// takes the addend into its accumulator: under another kind (mul, max, ...) the combination with `x`
/// differs from the sum. A contraction with other uses stays for them.
template <typename AddOpType> struct CanonicalizeContractAdd : public OpRewritePattern<AddOpType> {
  using OpRewritePattern<AddOpType>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(AddOpType addOp, PatternRewriter &rewriter) const override {
    Operation *add = addOp.getOperation();
    auto tryRewrite = [&](Value candidate, Value other) -> quarn::LogicalResult {
      auto contract = candidate.getDefiningOp<ContractionOp>();
      if (!contract || contract.getKind() != CombiningKind::Add) return quarn::failure();
      auto constant = contract.getAcc().template getDefiningOp<arith::ConstantOp>();
      if (!constant) return quarn::failure();
      Attribute zero = rewriter.getZeroAttr(contract.getAcc().getType());
      if (!zero || constant.getValue() != zero) return quarn::failure();
      IRMapping mapping;
      mapping.map(contract.getAcc(), other);
      Operation *clone = rewriter.clone(*contract.getOperation(), mapping);
      rewriter.replaceOp(add, clone->getResults());
      return quarn::success();
    };
    if (quarn::succeeded(tryRewrite(add->getOperand(0), add->getOperand(1)))) return quarn::success();
    return tryRewrite(add->getOperand(1), add->getOperand(0));
  }
};

void ContractionOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<CanonicalizeContractAdd<arith::AddIOp>, CanonicalizeContractAdd<arith::AddFOp>>(context);
}

} // namespace vector
} // namespace zolm
