// vector.create_mask with bounds known at compile time becomes vector.constant_mask.
#include "vector/VectorOps.h"

#include "masking/MaskingPatterns.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

/// create_mask(c0, c1, ...) -> constant_mask [c0, c1, ...] clamped to the shape. A bound is known when it
/// is a constant, or a multiple m x vscale with m at least the dimension's base size (then it covers the
/// dimension whatever the multiplier). A scalable dimension takes a constant only when it is negative:
/// any other constant would cover a part that depends on the multiplier.
struct CreateMaskFolder : public OpRewritePattern<CreateMaskOp> {
  using OpRewritePattern<CreateMaskOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(CreateMaskOp op, PatternRewriter &rewriter) const override {
    VectorType type = op.getType();
    // A 0-D mask is read as one fixed dimension of size 1.
    quarn::SmallVector<int64_t, 4> shape(type.getShape().begin(), type.getShape().end());
    quarn::SmallVector<bool, 4> scalable(type.getScalableDims().begin(), type.getScalableDims().end());
    if (type.getRank() == 0) {
      shape.push_back(1);
      scalable.push_back(false);
    }
    OperandRange bounds = op->getOperands();
    if (bounds.size() != shape.size()) return quarn::failure();

    quarn::SmallVector<int64_t, 4> sizes;
    for (size_t i = 0; i < shape.size(); ++i) {
      Value bound = bounds[i];
      if (std::optional<int64_t> constant = getConstantIntValue(bound)) {
        if (scalable[i] && *constant >= 0) return quarn::failure();
        sizes.push_back(*constant);
      } else if (std::optional<int64_t> multiplier = getConstantVscaleMultiplier(bound)) {
        if (*multiplier < shape[i]) return quarn::failure();
        sizes.push_back(*multiplier);
      } else {
        return quarn::failure();
      }
    }

    bool anyEmpty = false;
    for (size_t i = 0; i < sizes.size(); ++i) {
      sizes[i] = std::clamp<int64_t>(sizes[i], 0, shape[i]);
      anyEmpty |= sizes[i] == 0;
    }
    // One empty dimension empties the whole mask, which constant_mask spells as all zeros.
    if (anyEmpty) std::fill(sizes.begin(), sizes.end(), 0);
    rewriter.replaceOpWithNewOp<ConstantMaskOp>(op.getOperation(), Type(type),
                                                quarn::ArrayRef<int64_t>(sizes));
    return quarn::success();
  }
};

} // namespace

void CreateMaskOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<CreateMaskFolder>(context);
}

void populateCreateMaskFolder(RewritePatternSet &patterns, PatternBenefit benefit) {
  patterns.add<CreateMaskFolder>(patterns.getContext(), benefit);
}

} // namespace vector
} // namespace zolm
