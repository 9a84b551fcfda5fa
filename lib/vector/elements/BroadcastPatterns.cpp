// Canonicalization of vector.broadcast: broadcasts of broadcasts, and broadcasts that only add unit
// dimensions.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// broadcast(broadcast(x)) -> broadcast(x).
struct BroadcastFolder : public OpRewritePattern<BroadcastOp> {
  using OpRewritePattern<BroadcastOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(BroadcastOp op, PatternRewriter &rewriter) const override {
    auto inner = op.getSource().getDefiningOp<BroadcastOp>();
    if (!inner) return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getType()), inner.getSource());
    return quarn::success();
  }
};

/// A broadcast that keeps the element count only adds unit dimensions: a shape cast.
struct BroadcastToShapeCast : public OpRewritePattern<BroadcastOp> {
  using OpRewritePattern<BroadcastOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(BroadcastOp op, PatternRewriter &rewriter) const override {
    auto sourceType = quarn::dyn_cast<VectorType>(op.getSourceType());
    if (!sourceType)
      return rewriter.notifyMatchFailure(op.getOperation(),
                                         "source is a scalar, shape_cast doesn't support scalar");
    // Base sizes alone do not count the elements of scalable dimensions: a fixed unit dimension
    // stretched into a scalable one keeps the base count but grows with the multiplier.
    if (sourceType.getNumElements() != op.getType().getNumElements() ||
        sourceType.getNumScalableDims() != op.getType().getNumScalableDims())
      return rewriter.notifyMatchFailure(op.getOperation(), "broadcast to a greater number of elements");
    rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(op.getType()), op.getSource());
    return quarn::success();
  }
};

} // namespace

void detail::addBroadcastFolder(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<BroadcastFolder>(context);
}

void BroadcastOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<BroadcastFolder, BroadcastToShapeCast>(context);
}

} // namespace vector
} // namespace zolm
