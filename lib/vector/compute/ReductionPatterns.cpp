// The canonicalization patterns of vector.reduction and vector.multi_reduction: a reduction over unit
// extents is an extraction (or a shape cast) combined with the accumulator by the kind's arith op.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/SelectOp.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// The element of a single-element vector (position 0 in every dimension).
Value extractSingleElement(PatternRewriter &rewriter, Location loc, Value vector) {
  OperationState state(loc, ExtractOp::getOperationName());
  ExtractOp::build(rewriter, state, vector);
  return rewriter.create(state)->getResult(0);
}

/// When `op` sits in a masking op, moves the insertion point before it and returns it with its mask;
/// otherwise returns `op` itself and no mask. The caller's insertion guard restores the point.
std::pair<Operation *, Value> rootAndMask(PatternRewriter &rewriter, MaskableOpInterface op) {
  if (MaskingOpInterface masking = op.getMaskingOp()) {
    rewriter.setInsertionPoint(masking.getOperation());
    return {masking.getOperation(), masking.getMask()};
  }
  return {op.getOperation(), Value()};
}

/// reduction(v) of one element -> extract(v); with an accumulator, the kind's op over (element, acc),
/// and under a mask the accumulator where the mask's one bit is off.
struct ElideSingleElementReduction : public OpRewritePattern<ReductionOp> {
  using OpRewritePattern<ReductionOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ReductionOp op, PatternRewriter &rewriter) const override {
    OpBuilder::InsertionGuard guard(rewriter);
    auto [root, mask] = rootAndMask(rewriter, quarn::cast<MaskableOpInterface>(op.getOperation()));
    VectorType type = op.getSourceVectorType();
    // A scalable [1] holds vscale elements, which one extraction would not cover.
    if (type.getRank() != 0 && (type.getDimSize(0) != 1 || type.getScalableDims()[0]))
      return quarn::failure();

    Location loc = op.getLoc();
    Value acc = op.getAcc();
    Value maskElement;
    if (mask && acc) maskElement = extractSingleElement(rewriter, loc, mask);
    Value result = extractSingleElement(rewriter, loc, op.getVector());
    if (acc)
      result = makeArithReduction(rewriter, loc, op.getKind(), result, acc, op.getFastmathAttr(),
                                  maskElement);
    rewriter.replaceOp(root, result);
    return quarn::success();
  }
};

/// multi_reduction over dimensions of size 1 only -> shape_cast (or extract) of the source, combined
/// with the accumulator: kind(acc, cast), keeping the accumulator where a mask bit is off.
struct ElideUnitDimsInMultiDimReduction : public OpRewritePattern<MultiDimReductionOp> {
  using OpRewritePattern<MultiDimReductionOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(MultiDimReductionOp op,
                                       PatternRewriter &rewriter) const override {
    VectorType sourceType = op.getSourceVectorType();
    quarn::SmallVector<bool> reduced = op.getReductionMask();
    // A reduced scalable [1] holds vscale elements: no reshape drops it.
    for (int64_t i = 0; i < sourceType.getRank(); ++i)
      if (reduced[size_t(i)] &&
          (sourceType.getDimSize(unsigned(i)) != 1 || sourceType.getScalableDims()[size_t(i)]))
        return quarn::failure();

    OpBuilder::InsertionGuard guard(rewriter);
    auto [root, mask] = rootAndMask(rewriter, quarn::cast<MaskableOpInterface>(op.getOperation()));
    Location loc = op.getLoc();
    Value cast;
    if (auto resultType = quarn::dyn_cast<VectorType>(op.getDest().getType())) {
      if (mask) {
        auto maskType = VectorType::get(resultType.getShape(), rewriter.getI1Type(),
                                        resultType.getScalableDims());
        mask = ShapeCastOp::create(rewriter, loc, Type(maskType), mask).getResult();
      }
      cast = ShapeCastOp::create(rewriter, loc, Type(resultType), op.getSource()).getResult();
    } else {
      if (mask) mask = extractSingleElement(rewriter, loc, mask);
      cast = extractSingleElement(rewriter, loc, op.getSource());
    }
    Value acc = op.getAcc();
    Value result = makeArithReduction(rewriter, loc, op.getKind(), acc, cast);
    // A lane whose mask bit is off reduces no element, so it keeps the accumulator (selecting the
    // cast there would let the masked-off element through).
    if (mask) result = arith::SelectOp::create(rewriter, loc, mask, result, acc).getResult();
    rewriter.replaceOp(root, result);
    return quarn::success();
  }
};

} // namespace

void ReductionOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ElideSingleElementReduction>(context);
}

void MultiDimReductionOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                      ZolmContext *context) {
  patterns.add<ElideUnitDimsInMultiDimReduction>(context);
}

} // namespace vector
} // namespace zolm
