// The fold of vector.to_elements and its one pattern, which splits a broadcast vector.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

// Replaces the results of to_elements with scalars that already exist, or moves the op closer to
// where they are made. The fold handles sources it can see through without creating an op:
// from_elements, a shape cast and a broadcast scalar. A broadcast vector needs a new to_elements
// on the narrower source, so a rewrite pattern handles it, and that new op can then fold in turn.
// Both rely on results being in row-major order.
quarn::LogicalResult ToElementsOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Value source = getSource();
  if (auto build = source.getDefiningOp<FromElementsOp>()) {
    for (Value element : build.getElements()) results.push_back(element);
    return quarn::success();
  }
  // A shape cast keeps the row-major order of the elements.
  if (auto shapeCast = source.getDefiningOp<ShapeCastOp>()) {
    // Success with an empty results list signals an in-place update. The op keeps its results, and
    // a later fold can look through the new source.
    getOperation()->setOperand(0, shapeCast.getSource());
    return quarn::success();
  }
  if (auto broadcast = source.getDefiningOp<BroadcastOp>()) {
    if (!quarn::isa<VectorType>(broadcast.getSourceType())) {
      // Every result is the same scalar, so a 2x2 source yields it four times.
      results.append(getOperation()->getNumResults(), OpFoldResult(broadcast.getSource()));
      return quarn::success();
    }
  }
  return quarn::failure();
}

namespace {

/// to_elements(broadcast v) -> the elements of to_elements(v), each repeated where the broadcast
/// repeats it.
struct ToElementsOfBroadcast : public OpRewritePattern<ToElementsOp> {
  using OpRewritePattern<ToElementsOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ToElementsOp op, PatternRewriter &rewriter) const override {
    auto broadcast = op.getSource().getDefiningOp<BroadcastOp>();
    if (!broadcast) return quarn::failure();
    auto narrowType = quarn::dyn_cast<VectorType>(broadcast.getSourceType());
    if (!narrowType) return quarn::failure();

    quarn::ArrayRef<int64_t> wideShape = quarn::cast<VectorType>(op.getSource().getType()).getShape();
    quarn::ArrayRef<int64_t> narrowShape = narrowType.getShape();
    // Broadcasting aligns trailing dimensions, so this many leading wide dimensions have no
    // counterpart in the narrow shape.
    size_t lead = wideShape.size() - narrowShape.size();
    auto split = ToElementsOp::create(rewriter, op->getLoc(), broadcast.getSource());
    quarn::SmallVector<int64_t, 4> wideStrides = computeSuffixProduct(wideShape);
    quarn::SmallVector<int64_t, 4> narrowStrides = computeSuffixProduct(narrowShape);
    quarn::SmallVector<Value, 16> replacements;
    quarn::SmallVector<int64_t, 4> narrowIndex(narrowShape.size(), 0);
    for (unsigned i = 0, e = op->getNumResults(); i < e; ++i) {
      quarn::SmallVector<int64_t, 4> wideIndex = delinearize(int64_t(i), wideStrides);
      // Going from 2x1 to 3x2x4, result 13 has wide index [1, 1, 1] under strides [8, 4, 1].
      // Dropping one leading dimension and setting the stretched one to 0 gives narrow index [1,
      // 0], which is element 1 of the split. The loop overwrites every entry of narrowIndex, so
      // nothing carries over between results.
      for (size_t j = 0; j < narrowShape.size(); ++j)
        narrowIndex[j] = narrowShape[j] == 1 ? 0 : wideIndex[lead + j];
      replacements.push_back(split->getResult(unsigned(linearize(narrowIndex, narrowStrides))));
    }
    rewriter.replaceOp(op.getOperation(), ValueRange(replacements));
    return quarn::success();
  }
};

} // namespace

void ToElementsOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ToElementsOfBroadcast>(context);
}

} // namespace vector
} // namespace zolm
