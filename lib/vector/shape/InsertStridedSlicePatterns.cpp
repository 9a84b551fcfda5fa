// Canonicalization patterns of vector.insert_strided_slice: writing back what the destination already
// holds, and inserting a constant into a constant.
#include "vector/VectorOps.h"

#include "shape/StridedSliceInternal.h"

#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/Matchers.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// The scalar of a broadcast from a scalar, or null.
Value getSplatScalar(Value value) {
  auto broadcast = value.getDefiningOp<BroadcastOp>();
  if (!broadcast || quarn::isa<VectorType>(broadcast.getSource().getType())) return Value();
  return broadcast.getSource();
}

/// Writing a splat into a splat of the same scalar changes nothing.
struct FoldInsertStridedSliceSplat : public OpRewritePattern<InsertStridedSliceOp> {
  using OpRewritePattern<InsertStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InsertStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    Value scalar = getSplatScalar(op.getValueToStore());
    if (!scalar || getSplatScalar(op.getDest()) != scalar) return quarn::failure();
    rewriter.replaceOp(op.getOperation(), op.getDest());
    return quarn::success();
  }
};

/// Putting a slice back where it was taken from leaves the destination as it is.
struct FoldInsertStridedSliceOfExtract : public OpRewritePattern<InsertStridedSliceOp> {
  using OpRewritePattern<InsertStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InsertStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto slice = op.getValueToStore().getDefiningOp<ExtractStridedSliceOp>();
    if (!slice || slice.getSource() != op.getDest()) return quarn::failure();
    // Uniqued attributes: identity is equality of the lists.
    if (slice.getStrides() != op.getStrides() || slice.getOffsets() != op.getOffsets())
      return quarn::failure();
    rewriter.replaceOp(op.getOperation(), op.getDest());
    return quarn::success();
  }
};

/// Larger destinations are folded only when nothing else keeps the old constant alive.
constexpr int64_t kMaxFoldedElementsWithOtherUses = 256;

/// A constant inserted into a constant is one constant.
struct InsertStridedSliceConstantFolder : public OpRewritePattern<InsertStridedSliceOp> {
  using OpRewritePattern<InsertStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InsertStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    Attribute destConstant;
    if (!matchPattern(op.getDest(), m_Constant(&destConstant))) return quarn::failure();
    VectorType destType = op.getDestVectorType();
    if (destType.isScalable()) return quarn::failure();
    if (destType.getNumElements() > kMaxFoldedElementsWithOtherUses && !op.getDest().hasOneUse())
      return quarn::failure();
    Attribute sourceConstant;
    if (!matchPattern(op.getValueToStore(), m_Constant(&sourceConstant))) return quarn::failure();
    if (quarn::isa<ub::PoisonAttrInterface>(destConstant) ||
        quarn::isa<ub::PoisonAttrInterface>(sourceConstant))
      return quarn::failure();
    if (op.hasNonUnitStrides()) return quarn::failure();
    auto dest = quarn::dyn_cast<DenseElementsAttr>(destConstant);
    auto source = quarn::dyn_cast<DenseElementsAttr>(sourceConstant);
    if (!dest || !source) return quarn::failure();

    // The source fills one index of each leading dimension it lacks.
    VectorType sourceType = op.getSourceVectorType();
    quarn::SmallVector<int64_t, 4> origin = detail::getI64Values(op.getOffsets());
    quarn::SmallVector<int64_t, 4> extent(size_t(destType.getRank() - sourceType.getRank()), 1);
    extent.append(sourceType.getShape().begin(), sourceType.getShape().end());
    if (origin.size() != extent.size()) return quarn::failure();
    quarn::SmallVector<int64_t> indices = detail::getBoxIndices(destType.getShape(), origin, extent);
    DenseElementsAttr merged = detail::scatterElements(dest, source, indices);
    if (!merged) return quarn::failure();
    rewriter.replaceOpWithNewOp<arith::ConstantOp>(op.getOperation(), quarn::cast<TypedAttr>(merged));
    return quarn::success();
  }
};

} // namespace

void InsertStridedSliceOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                       ZolmContext *context) {
  patterns.add<FoldInsertStridedSliceSplat, FoldInsertStridedSliceOfExtract,
               InsertStridedSliceConstantFolder>(context);
}

} // namespace vector
} // namespace zolm
