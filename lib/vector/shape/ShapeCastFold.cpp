// The fold of vector.shape_cast and its patterns that collapse a reshape of a mask, a broadcast or an
// element list into one op of the producer's kind.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

OpFoldResult ShapeCastOp::fold(FoldAdaptor adaptor) const {
  VectorType resultType = getResultVectorType();
  Value source = getSource();
  if (source.getType() == resultType) return source;

  // The row-major order survives both kinds of producers, so this op reads their input directly.
  if (auto inner = source.getDefiningOp<ShapeCastOp>()) {
    getOperation()->setOperand(0, inner.getSource());
    return getResult();
  }
  if (auto transpose = source.getDefiningOp<TransposeOp>()) {
    if (!keepsNonUnitDimOrder(transpose.getPermutation(), transpose.getSourceVectorType()))
      return {};
    // The verifier lets a transpose drop or move scalable flags; reading past one that changed their
    // count would make this cast invalid.
    if (transpose.getSourceVectorType().getNumScalableDims() != resultType.getNumScalableDims())
      return {};
    getOperation()->setOperand(0, transpose.getVector());
    return getResult();
  }
  if (auto broadcast = source.getDefiningOp<BroadcastOp>())
    if (broadcast.getSource().getType() == resultType) return broadcast.getSource();

  Attribute constant = adaptor.getOperands()[0];
  if (!constant) return {};
  if (auto dense = quarn::dyn_cast<DenseElementsAttr>(constant)) return dense.reshape(resultType);
  if (quarn::isa<ub::PoisonAttrInterface>(constant)) return ub::PoisonAttr::get(getContext());
  return {};
}

namespace {

/// `type` without its trailing fixed unit dimensions; the last dimension stays when all are units.
static VectorType trimTrailingUnitDims(VectorType type) {
  quarn::ArrayRef<int64_t> shape = type.getShape();
  quarn::ArrayRef<bool> scalable = type.getScalableDims();
  size_t kept = shape.size();
  while (kept > 1 && shape[kept - 1] == 1 && !scalable[kept - 1]) --kept;
  if (kept == shape.size()) return type;
  return VectorType::get(shape.take_front(kept), type.getElementType(), scalable.take_front(kept));
}

/// shape_cast(create_mask(a, 1)) : vector<4x1xi1> to vector<4xi1> -> create_mask(a), and the same for
/// constant_mask: dropping trailing unit dimensions whose bound is exactly 1 keeps the set lanes.
struct ShapeCastCreateMaskFolderTrailingOneDim : public OpRewritePattern<ShapeCastOp> {
  using OpRewritePattern<ShapeCastOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShapeCastOp op, PatternRewriter &rewriter) const override {
    Value source = op.getSource();
    auto createMask = source.getDefiningOp<CreateMaskOp>();
    auto constantMask = createMask ? ConstantMaskOp() : source.getDefiningOp<ConstantMaskOp>();
    if (!createMask && !constantMask) return quarn::failure();

    VectorType sourceType = op.getSourceVectorType();
    VectorType resultType = op.getResultVectorType();
    if (trimTrailingUnitDims(sourceType) != resultType) return quarn::failure();
    int64_t dropped = sourceType.getRank() - resultType.getRank();
    if (dropped <= 0) return quarn::failure();

    if (constantMask) {
      quarn::ArrayRef<int64_t> sizes = constantMask.getMaskDimSizes();
      if (int64_t(sizes.size()) < dropped) return quarn::failure();
      for (int64_t size : sizes.take_back(size_t(dropped)))
        if (size != 1) return quarn::failure();
      rewriter.replaceOpWithNewOp<ConstantMaskOp>(op.getOperation(), Type(resultType),
                                                  sizes.drop_back(size_t(dropped)));
      return quarn::success();
    }

    OperandRange bounds = createMask->getOperands();
    if (int64_t(bounds.size()) < dropped) return quarn::failure();
    for (size_t i = bounds.size(); i > bounds.size() - size_t(dropped); --i) {
      auto constant = bounds[i - 1].getDefiningOp<arith::ConstantIndexOp>();
      if (!constant || constant.value() != 1) return quarn::failure();
    }
    quarn::SmallVector<Value, 4> kept(bounds.begin(), bounds.end() - dropped);
    rewriter.replaceOpWithNewOp<CreateMaskOp>(op.getOperation(), Type(resultType), ValueRange(kept));
    return quarn::success();
  }
};

/// shape_cast(broadcast(x)) -> broadcast(x) when x broadcasts to the cast's result and every unit
/// dimension of x is stretched over the same number of elements in both shapes.
struct ShapeCastBroadcastFolder : public OpRewritePattern<ShapeCastOp> {
  using OpRewritePattern<ShapeCastOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShapeCastOp op, PatternRewriter &rewriter) const override {
    auto broadcast = op.getSource().getDefiningOp<BroadcastOp>();
    if (!broadcast) return quarn::failure();
    Value broadcastSource = broadcast.getSource();
    VectorType resultType = op.getResultVectorType();

    if (auto sourceType = quarn::dyn_cast<VectorType>(broadcastSource.getType())) {
      if (isBroadcastableTo(sourceType, resultType) != BroadcastCheck::Ok) return quarn::failure();
      if (sourceType.getNumElements() != 1) {
        quarn::ArrayRef<int64_t> sourceShape = sourceType.getShape();
        quarn::ArrayRef<int64_t> resultShape = resultType.getShape();
        quarn::ArrayRef<int64_t> broadcastShape = broadcast.getResultVectorType().getShape();
        // Each run of consecutive unit dimensions of x repeats the block inside it; the element order
        // is kept only when every run repeats it as often in both shapes. One product over all unit
        // dimensions would accept runs that trade repeats (x : 1x2x1 broadcast to 3x2x4, cast to
        // 4x2x3), whose elements land elsewhere.
        size_t s = sourceShape.size();
        int64_t resultExtent = 1, broadcastExtent = 1;
        for (size_t i = 0; i <= s; ++i) {
          if (i < s && sourceShape[i] == 1) {
            resultExtent *= resultShape[resultShape.size() - s + i];
            broadcastExtent *= broadcastShape[broadcastShape.size() - s + i];
            continue;
          }
          if (resultExtent != broadcastExtent) return quarn::failure();
          resultExtent = broadcastExtent = 1;
        }
      }
    }
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(resultType), broadcastSource);
    return quarn::success();
  }
};

/// shape_cast(from_elements(e...)) -> from_elements(e...) of the result type: the element order is the
/// row-major order of either shape.
struct FoldShapeCastOfFromElements : public OpRewritePattern<ShapeCastOp> {
  using OpRewritePattern<ShapeCastOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShapeCastOp op, PatternRewriter &rewriter) const override {
    auto fromElements = op.getSource().getDefiningOp<FromElementsOp>();
    if (!fromElements) return quarn::failure();
    rewriter.replaceOpWithNewOp<FromElementsOp>(op.getOperation(), Type(op.getResultVectorType()),
                                                ValueRange(fromElements->getOperands()));
    return quarn::success();
  }
};

} // namespace

void ShapeCastOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ShapeCastCreateMaskFolderTrailingOneDim, ShapeCastBroadcastFolder,
               FoldShapeCastOfFromElements>(context);
}

} // namespace vector
} // namespace zolm
