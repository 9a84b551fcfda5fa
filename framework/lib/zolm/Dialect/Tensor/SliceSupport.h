// Checks and rewrites the two slice ops share (private to the library).
#ifndef ZOLM_LIB_DIALECT_TENSOR_SLICESUPPORT_H
#define ZOLM_LIB_DIALECT_TENSOR_SLICESUPPORT_H

#include "zolm/Dialect/Tensor/TensorOps.h"

#include <optional>

namespace zolm {
namespace tensor {
namespace detail {

/// For each dimension of `reduced`, the dimension of `full` it stands for,
/// when `reduced` is `full` with some static unit dimensions dropped.
std::optional<quarn::SmallVector<unsigned, 4>> matchRankReduction(quarn::ArrayRef<int64_t> full,
                                                                  quarn::ArrayRef<int64_t> reduced);

/// Whether `actual` is `inferred` or a rank-reduced version of it (same
/// element type and encoding).
bool isSliceTypeOf(RankedTensorType inferred, RankedTensorType actual);

/// The static lists have one entry per dimension of the sliced tensor, each
/// list as many `kDynamic` entries as its operand group has values, static
/// sizes are non-negative, and the slice lies within the static parts of
/// `shape`. Reports through `op` ("slice" names the sliced operand).
quarn::LogicalResult verifySliceLists(Operation *op, quarn::ArrayRef<int64_t> shape,
                                      quarn::ArrayRef<int64_t> offsets,
                                      quarn::ArrayRef<int64_t> sizes,
                                      quarn::ArrayRef<int64_t> strides, size_t numOffsetValues,
                                      size_t numSizeValues, size_t numStrideValues);

/// Whether a slice of the static entries lies within `shape` (dimensions
/// with any dynamic part are not checked).
bool isSliceInBounds(quarn::ArrayRef<int64_t> shape, quarn::ArrayRef<int64_t> offsets,
                     quarn::ArrayRef<int64_t> sizes, quarn::ArrayRef<int64_t> strides);

/// The mixed list with every constant value replaced by an i64 attribute
/// (non-negative ones only with `nonNegativeOnly`); whether one was.
bool makeConstantsStatic(quarn::SmallVectorImpl<OpFoldResult> &mixed, ZolmContext *ctx,
                         bool nonNegativeOnly = false);

/// Makes every constant offset and stride operand of `op` static, in place,
/// unless the slice would then be out of bounds of `shape` (the sliced
/// operand's: a constant can make a check decidable that was not); whether
/// anything changed. Sizes are left alone: they decide the slice type,
/// which a fold cannot change.
template <typename SliceOp>
bool foldConstantOffsetsAndStrides(SliceOp op, quarn::ArrayRef<int64_t> shape) {
  if (op.getOffsets().empty() && op.getStrides().empty()) return false;
  quarn::SmallVector<OpFoldResult, 4> offsets = op.getMixedOffsets();
  quarn::SmallVector<OpFoldResult, 4> strides = op.getMixedStrides();
  ZolmContext *ctx = op.getContext();
  bool changed = makeConstantsStatic(offsets, ctx);
  changed |= makeConstantsStatic(strides, ctx);
  if (!changed) return false;
  quarn::SmallVector<OpFoldResult, 4> sizes = op.getMixedSizes();
  if (!isSliceInBounds(shape, decomposeMixedValues(offsets).first, op.getStaticSizes(),
                       decomposeMixedValues(strides).first))
    return false;
  op.setMixedOffsetsSizesStrides(offsets, sizes, strides);
  return true;
}

/// A slice op's lists with every constant operand made static (sizes only when non-negative), and the
/// shape its rank-reduced side (`reducedShape`: the extract's result, the insert's source) takes with
/// those sizes.
struct StaticSlice {
  quarn::SmallVector<OpFoldResult, 4> offsets, sizes, strides;
  quarn::SmallVector<int64_t, 4> reducedShape;
};

/// The static form of `op`'s slice of `shape`; nothing when no operand is constant, when the slice would
/// leave `shape`, or when `reducedShape` does not match the sizes.
template <typename SliceOp>
std::optional<StaticSlice> makeSliceStatic(SliceOp op, quarn::ArrayRef<int64_t> shape,
                                           quarn::ArrayRef<int64_t> reducedShape) {
  ZolmContext *ctx = op.getContext();
  StaticSlice slice{op.getMixedOffsets(), op.getMixedSizes(), op.getMixedStrides(), {}};
  bool changed = makeConstantsStatic(slice.sizes, ctx, /*nonNegativeOnly=*/true);
  changed |= makeConstantsStatic(slice.offsets, ctx);
  changed |= makeConstantsStatic(slice.strides, ctx);
  if (!changed) return std::nullopt;
  quarn::SmallVector<int64_t, 4> staticSizes = decomposeMixedValues(slice.sizes).first;
  if (!isSliceInBounds(shape, decomposeMixedValues(slice.offsets).first, staticSizes,
                       decomposeMixedValues(slice.strides).first))
    return std::nullopt;
  // The kept dimensions are those the op kept before.
  auto positions = matchRankReduction(op.getStaticSizes(), reducedShape);
  if (!positions) return std::nullopt;
  for (unsigned position : *positions) slice.reducedShape.push_back(staticSizes[position]);
  return slice;
}

/// The discardable attributes of `op` (empty when it has none).
quarn::ArrayRef<NamedAttribute> discardableAttrs(Operation *op);

void printSliceLists(OpAsmPrinter &printer, Operation *op, OperandRange offsets,
                     OperandRange sizes, OperandRange strides,
                     quarn::ArrayRef<int64_t> staticOffsets, quarn::ArrayRef<int64_t> staticSizes,
                     quarn::ArrayRef<int64_t> staticStrides);

} // namespace detail
} // namespace tensor
} // namespace zolm

#endif // ZOLM_LIB_DIALECT_TENSOR_SLICESUPPORT_H
