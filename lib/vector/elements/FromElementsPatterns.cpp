// Canonicalization of vector.from_elements: one repeated element is a broadcast; consecutive elements
// extracted from one vector are an extract and a shape cast.
#include "vector/VectorOps.h"

#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

quarn::LogicalResult rewriteFromElementsAsBroadcast(FromElementsOp op, PatternRewriter &rewriter) {
  auto elements = op.getElements();
  if (elements.empty()) return quarn::failure();
  Value first = elements[0];
  if (!std::all_of(elements.begin(), elements.end(), [&](Value element) { return element == first; }))
    return quarn::failure();
  rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getType()), first);
  return quarn::success();
}

/// from_elements of the elements of a trailing sub-vector of S, extracted in row-major order, is that
/// sub-vector (an extract of S at the leading position) reshaped.
struct FromElementsToShapeCast : public OpRewritePattern<FromElementsOp> {
  using OpRewritePattern<FromElementsOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(FromElementsOp op, PatternRewriter &rewriter) const override {
    int64_t numElements = op.getType().getNumElements();
    if (numElements == 1) return quarn::failure();
    Value source;
    quarn::SmallVector<int64_t, 4> expected;
    quarn::ArrayRef<int64_t> combined;
    quarn::ArrayRef<int64_t> sourceShape;
    for (auto [i, element] : quarn::enumerate(op.getElements())) {
      auto extract = element.getDefiningOp<ExtractOp>();
      if (!extract) return rewriter.notifyMatchFailure(op.getOperation(), "element not from vector.extract");
      quarn::ArrayRef<int64_t> position = extract.getStaticPosition();
      if (i == 0) {
        source = extract.getSource();
        sourceShape = extract.getSourceVectorType().getShape();
        size_t k = position.size();
        int64_t covered = 1;
        while (k > 0 && k <= sourceShape.size() && position[k - 1] == 0 && covered < numElements)
          covered *= sourceShape[--k];
        if (covered != numElements)
          return rewriter.notifyMatchFailure(op.getOperation(), "elements do not form a suffix of source");
        // A scalable suffix holds more elements than its base sizes count once the multiplier exceeds 1.
        quarn::ArrayRef<bool> scalable = extract.getSourceVectorType().getScalableDims();
        if (!scalable.empty() &&
            std::find(scalable.begin() + k, scalable.end(), true) != scalable.end())
          return rewriter.notifyMatchFailure(op.getOperation(), "suffix of source is scalable");
        combined = position.take_front(k);
        // A dynamic entry in the leading part has no operand the new extract could take.
        if (std::find(combined.begin(), combined.end(), kDynamic) != combined.end())
          return rewriter.notifyMatchFailure(op.getOperation(), "leading position is dynamic");
        expected.assign(position.begin(), position.end());
      } else {
        if (extract.getSource() != source)
          return rewriter.notifyMatchFailure(op.getOperation(), "element from different vector");
        if (position != quarn::ArrayRef<int64_t>(expected))
          return rewriter.notifyMatchFailure(op.getOperation(),
                                             "elements not in ascending order (static order)");
      }
      // The next element in row-major order.
      for (size_t d = expected.size(); d > 0; --d) {
        if (++expected[d - 1] < sourceShape[d - 1]) break;
        expected[d - 1] = 0;
      }
    }
    Value subVector = rewriter.createOrFold<ExtractOp>(op->getLoc(), source, ValueRange(),
                                                       rewriter.getDenseI64ArrayAttr(combined));
    rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(op.getType()), subVector);
    return quarn::success();
  }
};

} // namespace

void FromElementsOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add(&rewriteFromElementsAsBroadcast, 1, "rewriteFromElementsAsBroadcast");
  patterns.add<FromElementsToShapeCast>(context);
}

} // namespace vector
} // namespace zolm
