// The patterns of vector.transpose: each pushes the transpose into the op producing its operand.
#include "vector/VectorOps.h"

#include "shape/ShapePatterns.h"

#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// transpose(constant_mask [a, b]) -> constant_mask [b, a], and create_mask likewise.
struct FoldTransposeCreateMask : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    Value source = op.getVector();
    auto createMask = source.getDefiningOp<CreateMaskOp>();
    auto constantMask = createMask ? ConstantMaskOp() : source.getDefiningOp<ConstantMaskOp>();
    if (!createMask && !constantMask) return quarn::failure();
    quarn::ArrayRef<int64_t> permutation = op.getPermutation();
    // A 0-D mask has one bound but the permutation none; the fold removes such a transpose.
    size_t numBounds = createMask ? createMask->getNumOperands() : constantMask.getMaskDimSizes().size();
    if (numBounds != permutation.size()) return quarn::failure();
    VectorType resultType = op.getResultVectorType();

    if (constantMask) {
      quarn::ArrayRef<int64_t> sizes = constantMask.getMaskDimSizes();
      quarn::SmallVector<int64_t, 4> newSizes;
      newSizes.reserve(sizes.size());
      for (int64_t dim : permutation) newSizes.push_back(sizes[size_t(dim)]);
      // The verifier compares sizes only, so a transpose may leave a scalable flag where the bound it
      // moves there is partial, which a constant_mask cannot hold.
      quarn::ArrayRef<bool> scalable = resultType.getScalableDims();
      for (size_t i = 0; i < newSizes.size(); ++i)
        if (scalable[i] && newSizes[i] != 0 && newSizes[i] != resultType.getDimSize(unsigned(i)))
          return quarn::failure();
      rewriter.replaceOpWithNewOp<ConstantMaskOp>(op.getOperation(), Type(resultType),
                                                  quarn::ArrayRef<int64_t>(newSizes));
      return quarn::success();
    }
    OperandRange bounds = createMask->getOperands();
    quarn::SmallVector<Value, 4> newBounds;
    newBounds.reserve(bounds.size());
    for (int64_t dim : permutation) newBounds.push_back(bounds[size_t(dim)]);
    rewriter.replaceOpWithNewOp<CreateMaskOp>(op.getOperation(), Type(resultType),
                                              ValueRange(newBounds));
    return quarn::success();
  }
};

/// transpose(shape_cast(x)) -> shape_cast(x) when the transpose only moves unit dimensions.
struct FoldTransposeShapeCast : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    auto shapeCast = op.getVector().getDefiningOp<ShapeCastOp>();
    if (!shapeCast || !keepsNonUnitDimOrder(op.getPermutation(), op.getSourceVectorType()))
      return quarn::failure();
    // A transpose may drop or add scalable flags; a cast to such a type would not verify.
    if (shapeCast.getSourceVectorType().getNumScalableDims() !=
        op.getResultVectorType().getNumScalableDims())
      return quarn::failure();
    rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(op.getResultVectorType()),
                                             shapeCast.getSource());
    return quarn::success();
  }
};

/// transpose(transpose(x, inner), outer) -> transpose(x, inner o outer).
struct TransposeFolder : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    auto inner = op.getVector().getDefiningOp<TransposeOp>();
    if (!inner) return quarn::failure();
    quarn::ArrayRef<int64_t> outerPermutation = op.getPermutation();
    quarn::ArrayRef<int64_t> innerPermutation = inner.getPermutation();
    quarn::SmallVector<int64_t, 4> composed;
    composed.reserve(outerPermutation.size());
    for (int64_t dim : outerPermutation) {
      if (dim < 0 || size_t(dim) >= innerPermutation.size()) return quarn::failure();
      composed.push_back(innerPermutation[size_t(dim)]);
    }
    rewriter.replaceOpWithNewOp<TransposeOp>(op.getOperation(), Type(op.getResultVectorType()),
                                             inner.getVector(), quarn::ArrayRef<int64_t>(composed));
    return quarn::success();
  }
};

/// transpose(broadcast(scalar)) -> broadcast(scalar).
struct FoldTransposeSplat : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    auto broadcast = op.getVector().getDefiningOp<BroadcastOp>();
    if (!broadcast || quarn::isa<VectorType>(broadcast.getSource().getType())) return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getResultVectorType()),
                                             broadcast.getSource());
    return quarn::success();
  }
};

/// transpose(from_elements(e...)) -> from_elements of the elements in transposed row-major order.
struct FoldTransposeFromElements : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    auto fromElements = op.getVector().getDefiningOp<FromElementsOp>();
    VectorType resultType = op.getResultVectorType();
    // A transpose may add scalable flags, which its verifier does not compare; from_elements has none.
    if (!fromElements || resultType.isScalable()) return quarn::failure();
    VectorType sourceType = op.getSourceVectorType();
    quarn::ArrayRef<int64_t> permutation = op.getPermutation();
    OperandRange elements = fromElements->getOperands();
    size_t rank = permutation.size();
    int64_t count = resultType.getNumElements();
    if (size_t(sourceType.getRank()) != rank || int64_t(elements.size()) != count)
      return quarn::failure();

    quarn::SmallVector<int64_t, 4> inverse(rank, 0);
    for (size_t i = 0; i < rank; ++i) inverse[size_t(permutation[i])] = int64_t(i);
    quarn::SmallVector<int64_t, 4> sourceStrides = computeSuffixProduct(sourceType.getShape());
    quarn::SmallVector<int64_t, 4> resultStrides = computeSuffixProduct(resultType.getShape());

    quarn::SmallVector<Value, 16> reordered;
    reordered.reserve(size_t(count));
    quarn::SmallVector<int64_t, 4> sourceIndex(rank, 0);
    for (int64_t k = 0; k < count; ++k) {
      quarn::SmallVector<int64_t, 4> resultIndex = delinearize(k, resultStrides);
      for (size_t j = 0; j < rank; ++j) sourceIndex[j] = resultIndex[size_t(inverse[j])];
      reordered.push_back(elements[size_t(linearize(sourceIndex, sourceStrides))]);
    }
    rewriter.replaceOpWithNewOp<FromElementsOp>(op.getOperation(), Type(resultType),
                                                ValueRange(reordered));
    return quarn::success();
  }
};

/// transpose(broadcast(x)) -> broadcast(x) when the permutation stays within the groups of dimensions
/// that the broadcast fills alike: the added leading dimensions, and runs of stretched unit dimensions.
struct FoldTransposeBroadcast : public OpRewritePattern<TransposeOp> {
  using OpRewritePattern<TransposeOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransposeOp op, PatternRewriter &rewriter) const override {
    auto broadcast = op.getVector().getDefiningOp<BroadcastOp>();
    if (!broadcast) return rewriter.notifyMatchFailure(op.getOperation(), "not preceded by a broadcast");
    Value source = broadcast.getSource();
    VectorType resultType = op.getResultVectorType();

    if (auto sourceType = quarn::dyn_cast<VectorType>(source.getType())) {
      quarn::ArrayRef<int64_t> sourceShape = sourceType.getShape();
      quarn::ArrayRef<int64_t> permutation = op.getPermutation();
      int64_t sourceRank = sourceType.getRank();
      int64_t leading = resultType.getRank() - sourceRank;
      if (leading < 0 || int64_t(permutation.size()) != resultType.getRank()) return quarn::failure();
      int64_t groupStart = 0;
      for (int64_t i = 0; i < sourceRank; ++i) {
        bool endsGroup = sourceShape[i] != 1 || (i > 0 && sourceShape[i - 1] != 1);
        if (!endsGroup) continue;
        int64_t groupEnd = i + leading;
        for (int64_t j = groupStart; j < groupEnd; ++j)
          if (permutation[j] < groupStart || permutation[j] >= groupEnd)
            return rewriter.notifyMatchFailure(op.getOperation(), "permutation not local to group");
        groupStart = groupEnd;
      }
      // Moved scalable flags can make the transposed type one the source does not broadcast to.
      if (isBroadcastableTo(sourceType, resultType) != BroadcastCheck::Ok) return quarn::failure();
    }
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(resultType), source);
    return quarn::success();
  }
};

} // namespace

void TransposeOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<FoldTransposeCreateMask, FoldTransposeShapeCast, TransposeFolder, FoldTransposeSplat,
               FoldTransposeFromElements, FoldTransposeBroadcast>(context);
}

void populateTransposeFolder(RewritePatternSet &patterns, PatternBenefit benefit) {
  patterns.add<TransposeFolder>(patterns.getContext(), benefit);
}

} // namespace vector
} // namespace zolm
