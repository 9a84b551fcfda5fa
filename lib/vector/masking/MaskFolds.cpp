// vector.mask: its fold (forwarding bodies, all-set masks) and the pattern that turns a forwarding body
// with a pass-through value into a select.
#include "vector/VectorOps.h"

#include "masking/MaskFormat.h"

#include "zolm/Dialect/Arith/SelectOp.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// The terminator of a body holding nothing else, or null.
YieldOp forwardingTerminator(MaskOp op) {
  Region &body = op.getMaskRegion();
  if (body.empty() || body.front().getNumOperations() != 1) return YieldOp();
  return quarn::dyn_cast<YieldOp>(&body.front().front());
}

/// Verification counts the yielded values of a forwarding body but not their types, so the rewrites
/// check that each stands in for its result.
bool yieldsResultTypes(YieldOp terminator, Operation *op) {
  if (terminator->getNumOperands() != op->getNumResults()) return false;
  for (unsigned i = 0; i < op->getNumResults(); ++i)
    if (terminator->getOperand(i).getType() != op->getResult(i).getType()) return false;
  return true;
}

/// mask(m, pt) { yield %v } -> select(m, %v, pt) for one vector result shaped like the mask.
struct CanonializeEmptyMaskOp : public OpRewritePattern<MaskOp> {
  explicit CanonializeEmptyMaskOp(ZolmContext *context) : OpRewritePattern<MaskOp>(context) {
    setDebugName("CanonializeEmptyMaskOp");
  }

  quarn::LogicalResult matchAndRewrite(MaskOp op, PatternRewriter &rewriter) const override {
    YieldOp terminator = forwardingTerminator(op);
    if (!terminator || !op.hasPassthru() || op->getNumResults() != 1) return quarn::failure();
    auto resultType = quarn::dyn_cast<VectorType>(op->getResult(0).getType());
    auto maskType = quarn::dyn_cast<VectorType>(op.getMask().getType());
    // The select is element-wise over the mask: shapes and scalable flags must both agree.
    if (!resultType || !maskType || resultType.getShape() != maskType.getShape() ||
        resultType.getScalableDims() != maskType.getScalableDims())
      return quarn::failure();
    if (!yieldsResultTypes(terminator, op.getOperation()) ||
        op.getPassthru().getType() != resultType)
      return quarn::failure();
    rewriter.replaceOpWithNewOp<arith::SelectOp>(op.getOperation(), Type(resultType), op.getMask(),
                                                 terminator->getOperand(0), op.getPassthru());
    return quarn::success();
  }
};

} // namespace

quarn::LogicalResult MaskOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Operation *op = getOperation();
  // mask(m) { yield %a, %b } -> %a, %b: without a pass-through value the mask changes nothing.
  if (YieldOp terminator = forwardingTerminator(*this);
      terminator && !hasPassthru() && terminator->getNumOperands() > 0) {
    if (!yieldsResultTypes(terminator, op)) return quarn::failure();
    for (Value value : terminator->getOperands()) results.push_back(value);
    return quarn::success();
  }
  // mask(all set) { %r = op } -> %r = op: the masked op moves in front, the pass-through unused. A
  // result-less mask is left empty (success without replacements) for dead-code removal to erase.
  Operation *maskable = getMaskableOp();
  if (!maskable || getMaskFormat(getMask()) != MaskState::AllSet) return quarn::failure();
  maskable->dropAllUses();
  maskable->moveBefore(op);
  for (Value value : maskable->getResults()) results.push_back(value);
  return quarn::success();
}

void MaskOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<CanonializeEmptyMaskOp>(context);
}

} // namespace vector
} // namespace zolm
