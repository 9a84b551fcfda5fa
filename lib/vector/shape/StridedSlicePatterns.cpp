// Canonicalization patterns of vector.extract_strided_slice: a slice of a slice, of a mask, of a
// broadcast, and a contiguous slice as an extract.
#include "vector/VectorOps.h"

#include "shape/StridedSliceInternal.h"

#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

/// A slice of a slice reads the inner slice's source at the summed offsets.
struct StridedSliceFolder : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto inner = op.getSource().getDefiningOp<ExtractStridedSliceOp>();
    // Adding offsets is right only when both slices step by one; with an inner stride of 2, an
    // outer offset of 1 would move two source elements.
    if (!inner || op.hasNonUnitStrides() || inner.hasNonUnitStrides()) return quarn::failure();
    quarn::SmallVector<int64_t, 4> outerOffsets = detail::getI64Values(op.getOffsets());
    quarn::SmallVector<int64_t, 4> outerSizes = detail::getI64Values(op.getSizes());
    quarn::SmallVector<int64_t, 4> innerOffsets = detail::getI64Values(inner.getOffsets());
    quarn::SmallVector<int64_t, 4> innerSizes = detail::getI64Values(inner.getSizes());
    VectorType innerSourceType = inner.getSourceVectorType();
    // The lists may differ in length, so the merged slice covers as many leading dimensions as the
    // longer one.
    size_t n = std::max(outerOffsets.size(), innerOffsets.size());
    if (n > size_t(innerSourceType.getRank())) return quarn::failure();

    quarn::SmallVector<int64_t, 4> offsets, sizes;
    for (size_t i = 0; i < n; ++i) {
      // A dimension missing from a list starts at 0 there. Inner offsets [2, 3] and an outer
      // offset list [1] give [3, 3].
      offsets.push_back((i < innerOffsets.size() ? innerOffsets[i] : 0) +
                        (i < outerOffsets.size() ? outerOffsets[i] : 0));
      // The outer size wins because it is the final extent. Where the outer slice names none it
      // takes the inner result whole, so the inner size applies, and the source dimension is the
      // last resort. Inner sizes [4, 5] and outer sizes [2] give [2, 5].
      sizes.push_back(i < outerSizes.size()   ? outerSizes[i]
                      : i < innerSizes.size() ? innerSizes[i]
                                              : innerSourceType.getDimSize(unsigned(i)));
    }
    quarn::SmallVector<int64_t, 4> strides(n, 1);
    // The new op reads the inner slice's source directly, so the inner slice itself is left in
    // place for any other users.
    rewriter.replaceOpWithNewOp<ExtractStridedSliceOp>(
        op.getOperation(), inner.getSource(), quarn::ArrayRef<int64_t>(offsets),
        quarn::ArrayRef<int64_t>(sizes), quarn::ArrayRef<int64_t>(strides));
    return quarn::success();
  }
};

/// A slice of create_mask is a create_mask whose bounds are moved by the offsets. create_mask clamps
/// its bounds itself, so none is added.
struct StridedSliceCreateMaskFolder : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto mask = op.getSource().getDefiningOp<CreateMaskOp>();
    // The pattern gives up before it creates anything, so a failed match leaves no stray constants
    // behind.
    if (!mask || op.hasNonUnitStrides()) return quarn::failure();
    quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(op.getOffsets());
    // Bounds past the end of the lists belong to dimensions taken whole and are passed on as they
    // are.
    size_t sliced = std::min({size_t(mask->getNumOperands()), offsets.size(),
                              size_t(op.getSizes().size())});
    Location loc = op.getLoc();
    quarn::SmallVector<Value, 4> bounds;
    for (size_t i = 0; i < mask->getNumOperands(); ++i) {
      Value bound = mask->getOperand(unsigned(i));
      if (i < sliced) {
        // The constant takes the bound's own type, so both operands of the subtraction agree.
        auto offset = arith::ConstantOp::create(
            rewriter, loc, quarn::cast<TypedAttr>(IntegerAttr::get(bound.getType(), offsets[i])));
        // Lane i of the slice is lane i + offset of the mask, so it is set when i < bound -
        // offset. Bound 5 with offset 2 gives 3; bound 1 with offset 2 gives -1, which leaves no
        // lane set. The result may be negative, so the subtraction must not promise the absence of
        // unsigned wrap.
        bound = arith::SubIOp::create(rewriter, loc, bound, Value(offset.getResult()),
                                      arith::IntegerOverflowFlags::none)
                    .getResult();
      }
      bounds.push_back(bound);
    }
    rewriter.replaceOpWithNewOp<CreateMaskOp>(op.getOperation(), Type(op.getType()),
                                              ValueRange(bounds));
    return quarn::success();
  }
};

/// A slice of constant_mask is a constant_mask of the part of the set box inside the slice.
struct StridedSliceConstantMaskFolder : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto mask = op.getSource().getDefiningOp<ConstantMaskOp>();
    if (!mask || op.hasNonUnitStrides()) return quarn::failure();
    quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(op.getOffsets());
    quarn::SmallVector<int64_t, 4> sliceSizes = detail::getI64Values(op.getSizes());
    quarn::ArrayRef<int64_t> maskSizes = mask.getMaskDimSizes();
    // Works on a copy, since the mask's own sizes must not change; entries past the sliced
    // dimensions stay as they are.
    quarn::SmallVector<int64_t, 4> sizes(maskSizes.begin(), maskSizes.end());
    size_t sliced = std::min({sizes.size(), offsets.size(), sliceSizes.size()});
    bool anyEmpty = false;
    for (size_t i = 0; i < sliced; ++i) {
      // Cuts the set range [0, size) to the slice's window and shifts it to start at 0. A set size
      // of 5 with offset 2 and slice size 2 gives min(5, 4) - 2 = 2; a set size of 1 gives min(1,
      // 4) - 2 = -1, raised to 0.
      sizes[i] = std::max<int64_t>(0, std::min(sizes[i], offsets[i] + sliceSizes[i]) - offsets[i]);
      anyEmpty |= sizes[i] == 0;
    }
    // The set lanes are a product of ranges: one empty range empties the mask.
    if (anyEmpty) std::fill(sizes.begin(), sizes.end(), 0);
    rewriter.replaceOpWithNewOp<ConstantMaskOp>(op.getOperation(), Type(op.getType()),
                                                quarn::ArrayRef<int64_t>(sizes));
    return quarn::success();
  }
};

/// A slice of a broadcast is a broadcast of (a slice of) its source: the source's dimensions that the
/// broadcast stretches from 1 stay 1, the others are sliced as the result requires.
struct StridedSliceBroadcast : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto broadcast = op.getSource().getDefiningOp<BroadcastOp>();
    if (!broadcast) return quarn::failure();
    Value source = broadcast.getSource();
    auto sourceType = quarn::dyn_cast<VectorType>(source.getType());
    VectorType resultType = op.getType();
    // A scalar source counts as rank 0, so the loop below finds nothing to slice and the scalar is
    // broadcast directly.
    int64_t sourceRank = sourceType ? sourceType.getRank() : 0;
    // Source dimensions line up with the trailing result dimensions, so source dimension i matches
    // result dimension i + diff.
    int64_t diff = resultType.getRank() - sourceRank;
    if (diff < 0) return quarn::failure();
    bool needsSlice = false;
    for (int64_t i = 0; i < sourceRank; ++i) {
      int64_t size = sourceType.getDimSize(unsigned(i));
      // A unit dimension is stretched, so any part of it looks the same. Any other dimension has
      // its full size in the broadcast, and equal sizes mean the slice takes it whole.
      needsSlice |= size != 1 && size != resultType.getDimSize(unsigned(i + diff));
    }

    Value sliced = source;
    if (needsSlice) {
      // The lists without the dimensions the broadcast adds in front.
      auto tail = [&](ArrayAttr list) {
        quarn::SmallVector<int64_t, 4> values = detail::getI64Values(list);
        // The lists may be shorter than the number of added dimensions, in which case nothing
        // remains.
        values.erase(values.begin(), values.begin() + std::min<size_t>(size_t(diff), values.size()));
        return values;
      };
      quarn::SmallVector<int64_t, 4> offsets = tail(op.getOffsets());
      quarn::SmallVector<int64_t, 4> sizes = tail(op.getSizes());
      quarn::SmallVector<int64_t, 4> strides = tail(op.getStrides());
      // The lists describe the stretched dimensions, where the offset can lie beyond the source's
      // only element. Take a 1x8 source broadcast to 3x4x8 and sliced with offsets [1, 2, 5] and
      // sizes [2, 2, 3]. The tails [2, 5] and [2, 3] become [0, 5] and [1, 3], which gives a 1x3
      // slice to broadcast to 2x2x3.
      for (size_t i = 0; i < size_t(sourceRank) && i < offsets.size() && i < sizes.size(); ++i) {
        if (sourceType.getDimSize(unsigned(i)) != 1) continue;
        offsets[i] = 0;
        sizes[i] = 1;
      }
      sliced = ExtractStridedSliceOp::create(rewriter, op.getLoc(), source,
                                             quarn::ArrayRef<int64_t>(offsets),
                                             quarn::ArrayRef<int64_t>(sizes),
                                             quarn::ArrayRef<int64_t>(strides))
                   .getResult();
    }
    // The broadcast restores both the added leading dimensions and the stretched ones at their
    // sliced sizes.
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(resultType), sliced);
    return quarn::success();
  }
};

/// A slice of a scalar broadcast is a smaller broadcast of the scalar.
struct StridedSliceSplat : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    auto broadcast = op.getSource().getDefiningOp<BroadcastOp>();
    // Vector sources are left to StridedSliceBroadcast, because they may need a slice of their
    // own.
    if (!broadcast || quarn::isa<VectorType>(broadcast.getSource().getType()))
      return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getType()),
                                             broadcast.getSource());
    return quarn::success();
  }
};

/// A slice that is one contiguous run of elements (single indices in the leading dimensions, the
/// trailing ones whole) is an extract at those indices, reshaped.
struct ContiguousExtractStridedSliceToExtract : public OpRewritePattern<ExtractStridedSliceOp> {
  using OpRewritePattern<ExtractStridedSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ExtractStridedSliceOp op,
                                       PatternRewriter &rewriter) const override {
    VectorType sourceType = op.getSourceVectorType();
    if (op.hasNonUnitStrides() || sourceType.isScalable() || sourceType.getRank() == 0)
      return quarn::failure();
    quarn::SmallVector<int64_t, 4> sizes = detail::getI64Values(op.getSizes());
    quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(op.getOffsets());
    size_t rank = size_t(sourceType.getRank());
    size_t n = sizes.size();
    if (n > rank) return quarn::failure();
    // The trailing dimensions taken whole.
    size_t c = n;
    while (c > 0 && sizes[c - 1] == sourceType.getDimSize(unsigned(c - 1))) --c;
    // Every listed dimension is whole, so the slice is the identity and there is no index to
    // extract at.
    if (c == 0) return quarn::failure();
    // The innermost dimension is cut, so there is no whole trailing part to extract. When the
    // lists are shorter than the rank, the dimensions beyond them are whole and c == n is fine.
    if (c == rank && n == rank) return quarn::failure();
    // A leading size above 1 would need several extracts, one for each index.
    for (size_t i = 0; i < c; ++i)
      if (sizes[i] != 1) return quarn::failure();
    // Leading unit dimensions of the whole part join the position.
    while (c + 1 < n && sizes[c] == 1) ++c;

    // For a 4x1x8 source with offsets [2, 0, 0] and sizes [1, 1, 8], c first stops at 1 and then
    // moves to 2, so the position is [2, 0].
    size_t p = std::min(c, offsets.size());
    quarn::SmallVector<int64_t, 4> position(offsets.begin(), offsets.begin() + p);
    // All indices are constants, hence the empty list of dynamic positions.
    auto extract = ExtractOp::create(rewriter, op.getLoc(), op.getSource(), ValueRange(),
                                     rewriter.getDenseI64ArrayAttr(position));
    // The extract drops the leading dimensions that the slice keeps as size 1. The cast puts them
    // back without changing the element count: in the example above, vector<8> becomes 1x1x8.
    rewriter.replaceOpWithNewOp<ShapeCastOp>(op.getOperation(), Type(op.getType()),
                                             extract.getResult());
    return quarn::success();
  }
};

} // namespace

void ExtractStridedSliceOp::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                        ZolmContext *context) {
  // These patterns get the default benefit; the adder below registers the constant-mask one alone,
  // with a benefit the caller chooses.
  patterns.add<StridedSliceFolder, StridedSliceCreateMaskFolder, StridedSliceConstantMaskFolder,
               StridedSliceBroadcast, StridedSliceSplat, ContiguousExtractStridedSliceToExtract>(context);
}

void populateStridedSliceConstantMaskFolder(RewritePatternSet &patterns, PatternBenefit benefit) {
  patterns.add<StridedSliceConstantMaskFolder>(patterns.getContext(), benefit);
}

} // namespace vector
} // namespace zolm
