// vector.extract: canonicalization patterns that replace an extract by a cheaper op built from its
// source's producer (a broadcast, a mask, a shape_cast, an insert or a from_elements).
#include "ExtractFoldSteps.h"

#include "masking/MaskFormat.h"

#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

using extract_detail::isScalableDim;

bool hasPoisonEntry(quarn::ArrayRef<int64_t> position) {
  return std::find(position.begin(), position.end(), -1) != position.end();
}

/// Whether a shape_cast between the two types verifies.
bool canShapeCast(VectorType from, VectorType to) {
  return from.getNumElements() == to.getNumElements() &&
         from.getNumScalableDims() == to.getNumScalableDims();
}

/// An extract of a vector result from a broadcast(-like) value is a smaller broadcast.
struct ExtractOpFromBroadcast : public OpRewritePattern<ExtractOp> {
  using OpRewritePattern<ExtractOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractOp op, PatternRewriter &rewriter) const override {
    Value input = extract_detail::getBroadcastLikeInput(op.getSource());
    if (!input) return quarn::failure();
    auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
    if (!resultType || isBroadcastableTo(input.getType(), resultType) != BroadcastCheck::Ok)
      return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(resultType), input);
    return quarn::success();
  }
};

/// An extract from a create_mask is the mask of the trailing bounds, or all false when a leading
/// position lies beyond its bound.
struct ExtractOpFromCreateMask : public OpRewritePattern<ExtractOp> {
  using OpRewritePattern<ExtractOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractOp op, PatternRewriter &rewriter) const override {
    auto mask = op.getSource().getDefiningOp<CreateMaskOp>();
    auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
    quarn::ArrayRef<int64_t> position = op.getStaticPosition();
    if (!mask || !resultType || hasPoisonEntry(position)) return quarn::failure();
    VectorType maskType = mask.getType();
    bool allFalse = getMaskFormat(mask.getResult()) == MaskState::NoneSet;
    bool undecided = false;
    for (size_t i = 0; i < position.size() && !allFalse; ++i) {
      auto bound = mask->getOperand(unsigned(i)).getDefiningOp<arith::ConstantOp>();
      auto boundAttr = bound ? quarn::dyn_cast<IntegerAttr>(bound.getValue()) : IntegerAttr();
      if (!boundAttr) {
        undecided = true;
        continue;
      }
      int64_t limit = boundAttr.getInt();
      // A dynamic index covers the whole dimension, which for a scalable one no constant bound is
      // known to reach.
      if (position[i] == kDynamic)
        undecided |= isScalableDim(maskType, int64_t(i)) || limit < maskType.getDimSize(unsigned(i));
      else allFalse = position[i] >= limit;
    }
    if (allFalse) {
      rewriter.replaceOpWithNewOp<arith::ConstantOp>(
          op.getOperation(), quarn::cast<TypedAttr>(DenseElementsAttr::get(resultType, false)));
      return quarn::success();
    }
    if (undecided) return quarn::failure();
    quarn::SmallVector<Value, 4> bounds(mask->getOperands().begin() + std::ptrdiff_t(position.size()),
                                        mask->getOperands().end());
    rewriter.replaceOpWithNewOp<CreateMaskOp>(op.getOperation(), Type(resultType), ValueRange(bounds));
    return quarn::success();
  }
};

/// An extract from a constant_mask is a smaller constant_mask, or a constant.
struct ExtractOpFromConstantMask : public OpRewritePattern<ExtractOp> {
  using OpRewritePattern<ExtractOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractOp op, PatternRewriter &rewriter) const override {
    auto mask = op.getSource().getDefiningOp<ConstantMaskOp>();
    quarn::ArrayRef<int64_t> position = op.getStaticPosition();
    // A 0-D mask has one size but no dimension to index; its own fold makes it a constant.
    if (!mask || mask.getType().getRank() == 0 || hasPoisonEntry(position)) return quarn::failure();
    quarn::ArrayRef<int64_t> sizes = mask.getMaskDimSizes();
    VectorType maskType = mask.getType();
    Type resultType = op.getResult().getType();
    auto resultVectorType = quarn::dyn_cast<VectorType>(resultType);
    for (size_t i = 0; i < position.size(); ++i) {
      if (position[i] == kDynamic) {
        if (sizes[i] != maskType.getDimSize(unsigned(i))) return quarn::failure();
        continue;
      }
      if (position[i] < sizes[i]) continue;
      TypedAttr none = resultVectorType
                           ? quarn::cast<TypedAttr>(DenseElementsAttr::get(resultVectorType, false))
                           : TypedAttr(IntegerAttr::get(resultType, 0));
      rewriter.replaceOpWithNewOp<arith::ConstantOp>(op.getOperation(), none);
      return quarn::success();
    }
    if (resultVectorType) {
      quarn::SmallVector<int64_t, 4> trailing(sizes.begin() + std::ptrdiff_t(position.size()), sizes.end());
      rewriter.replaceOpWithNewOp<ConstantMaskOp>(op.getOperation(), resultType,
                                                  quarn::ArrayRef<int64_t>(trailing));
    } else {
      rewriter.replaceOpWithNewOp<arith::ConstantOp>(op.getOperation(),
                                                     TypedAttr(IntegerAttr::get(resultType, 1)));
    }
    return quarn::success();
  }
};

/// An extract that keeps every element only drops leading unit dimensions: a shape_cast.
struct ExtractToShapeCast : public OpRewritePattern<ExtractOp> {
  using OpRewritePattern<ExtractOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractOp op, PatternRewriter &rewriter) const override {
    auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
    if (!resultType) return quarn::failure();
    VectorType sourceType = op.getSourceVectorType();
    if (sourceType.getNumElements() != resultType.getNumElements())
      return rewriter.notifyMatchFailure(op.getOperation(), "extract to vector with fewer elements");
    if (!areAllConstantIntValue(op.getMixedPosition(), 0))
      return rewriter.notifyMatchFailure(op.getOperation(), "leaving for extract poison folder");
    // A dropped scalable [1] dimension holds vscale elements: not a shape_cast.
    if (!canShapeCast(sourceType, resultType)) return quarn::failure();
    rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(resultType), op.getSource());
    return quarn::success();
  }
};

/// An extract of only unit dimensions around an insert at a longer position reads the inserted value.
struct FoldExtractFromInsertUnitDim : public OpRewritePattern<ExtractOp> {
  using OpRewritePattern<ExtractOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractOp op, PatternRewriter &rewriter) const override {
    if (op.hasDynamicPosition()) return quarn::failure();
    auto insert = op.getSource().getDefiningOp<InsertOp>();
    if (!insert || insert.hasDynamicPosition()) return quarn::failure();
    quarn::ArrayRef<int64_t> position = op.getStaticPosition();
    quarn::ArrayRef<int64_t> insertPosition = insert.getStaticPosition();
    if (insertPosition.size() <= position.size() ||
        !std::equal(position.begin(), position.end(), insertPosition.begin()) ||
        hasPoisonEntry(position) || hasPoisonEntry(insertPosition))
      return quarn::failure();
    // Only fixed unit dimensions: a scalable [1] holds more than the one inserted element.
    VectorType sourceType = op.getSourceVectorType();
    for (int64_t i = int64_t(position.size()); i < sourceType.getRank(); ++i)
      if (sourceType.getDimSize(unsigned(i)) != 1 || isScalableDim(sourceType, i)) return quarn::failure();
    Value inserted = insert.getValueToStore();
    Type resultType = op.getResult().getType();
    auto resultVectorType = quarn::dyn_cast<VectorType>(resultType);
    if (!resultVectorType) return quarn::failure();
    if (auto insertedType = quarn::dyn_cast<VectorType>(inserted.getType())) {
      // Verification does not compare the inserted sizes with dest's trailing ones.
      if (!canShapeCast(insertedType, resultVectorType)) return quarn::failure();
      rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), resultType, inserted);
    } else {
      rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), resultType, inserted);
    }
    return quarn::success();
  }
};

/// extract(shape_cast(x)) keeping every element of x is shape_cast(x).
quarn::LogicalResult foldExtractFromShapeCastToShapeCast(ExtractOp op, PatternRewriter &rewriter) {
  auto shapeCast = op.getSource().getDefiningOp<ShapeCastOp>();
  auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
  if (!shapeCast || !resultType || !canShapeCast(shapeCast.getSourceVectorType(), resultType))
    return quarn::failure();
  rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(resultType), shapeCast.getSource());
  return quarn::success();
}

/// A sub-vector of a from_elements is the from_elements of its run of elements.
quarn::LogicalResult foldExtractFromFromElements(ExtractOp op, PatternRewriter &rewriter) {
  if (op.hasDynamicPosition()) return quarn::failure();
  auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
  auto fromElements = op.getSource().getDefiningOp<FromElementsOp>();
  if (!resultType || !fromElements) return quarn::failure();
  auto sourceType = quarn::cast<VectorType>(fromElements.getResult().getType());
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  if (resultType.isScalable() || sourceType.isScalable() || hasPoisonEntry(position))
    return quarn::failure();
  quarn::SmallVector<int64_t, 4> first(position.begin(), position.end());
  first.resize(size_t(sourceType.getRank()), 0);
  int64_t index = extract_detail::rowMajorIndex(first, sourceType.getShape());
  int64_t count = resultType.getNumElements();
  OperandRange elements = fromElements->getOperands();
  if (index < 0 || index + count > int64_t(elements.size())) return quarn::failure();
  quarn::SmallVector<Value, 8> run(elements.begin() + std::ptrdiff_t(index),
                                   elements.begin() + std::ptrdiff_t(index + count));
  rewriter.replaceOpWithNewOp<FromElementsOp>(op.getOperation(), Type(resultType), ValueRange(run));
  return quarn::success();
}

} // namespace

void ExtractOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ExtractOpFromBroadcast, ExtractOpFromCreateMask, ExtractOpFromConstantMask,
               ExtractToShapeCast, FoldExtractFromInsertUnitDim>(context);
  patterns.add(foldExtractFromShapeCastToShapeCast);
  patterns.add(foldExtractFromFromElements);
}

} // namespace vector
} // namespace zolm
