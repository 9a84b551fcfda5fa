// The fold of vector.extract_strided_slice: identity, reading through a chain of
// vector.insert_strided_slice, and constant sources.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "shape/StridedSliceInternal.h"

#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

namespace {

/// Walks the chain of inserts that produces `op`'s source for one whose inserted value holds the whole
/// slice; on success reads from that value at the relative offsets.
quarn::LogicalResult foldThroughInsertChain(ExtractStridedSliceOp op) {
  auto insert = op.getSource().getDefiningOp<InsertStridedSliceOp>();
  if (!insert) return quarn::failure();
  int64_t rank = op.getSourceVectorType().getRank();
  quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(op.getOffsets());
  quarn::SmallVector<int64_t, 4> sizes = detail::getI64Values(op.getSizes());
  quarn::SmallVector<int64_t, 4> strides = detail::getI64Values(op.getStrides());
  size_t k = offsets.size();
  // Unverified lists of unequal lengths are left alone.
  if (sizes.size() < k || strides.size() < k) return quarn::failure();

  detail::ChainCycleGuard guard;
  while (insert) {
    if (guard.revisits(insert)) return quarn::failure();
    VectorType insertedType = insert.getSourceVectorType();
    if (insertedType.getRank() != rank) return quarn::failure();
    quarn::SmallVector<int64_t, 4> insertOffsets = detail::getI64Values(insert.getOffsets());
    quarn::SmallVector<int64_t, 4> insertStrides = detail::getI64Values(insert.getStrides());
    if (k > insertOffsets.size() || k > insertStrides.size()) return quarn::failure();

    bool disjoint = false, partial = false;
    quarn::SmallVector<int64_t, 4> relativeOffsets;
    for (size_t d = 0; d < k; ++d) {
      if (strides[d] != insertStrides[d]) return quarn::failure();
      int64_t start = insertOffsets[d];
      int64_t end = start + insertedType.getDimSize(unsigned(d));
      int64_t off = offsets[d], size = sizes[d];
      if (off + size <= start || off >= end) {
        disjoint = true;
        break;
      }
      relativeOffsets.push_back(off - start);
      partial |= off < start || off + size > end;
    }
    if (disjoint) {
      insert = insert.getDest().getDefiningOp<InsertStridedSliceOp>();
      continue;
    }
    if (partial) return quarn::failure();
    // The dimensions the slice takes whole must be whole in the inserted value too.
    for (int64_t d = int64_t(k); d < rank; ++d)
      if (insertedType.getDimSize(unsigned(d)) < op.getSourceVectorType().getDimSize(unsigned(d)))
        return quarn::failure();

    op->setOperand(0, insert.getValueToStore());
    op.setOffsetsAttr(Builder(op.getContext()).getI64ArrayAttr(relativeOffsets));
    return quarn::success();
  }
  return quarn::failure();
}

} // namespace

OpFoldResult ExtractStridedSliceOp::fold(FoldAdaptor adaptor) const {
  if (getSource().getType() == getType()) return getSource();
  if (quarn::succeeded(foldThroughInsertChain(*this))) return getResult();

  auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(adaptor.getSource());
  if (!dense) return {};
  if (dense.isSplat()) {
    if (DenseElementsAttr splat = dense.resizeSplat(getType())) return splat;
    return {};
  }
  // Elements of a scalable vector have no fixed places to pick from.
  VectorType sourceType = getSourceVectorType();
  if (hasNonUnitStrides() || sourceType.isScalable()) return {};
  quarn::SmallVector<int64_t, 4> origin;
  getOffsets(origin);
  if (origin.size() > size_t(sourceType.getRank())) return {};
  origin.resize(size_t(sourceType.getRank()), 0);
  quarn::ArrayRef<int64_t> extent = getType().getShape();
  if (extent.size() != origin.size()) return {};
  for (size_t d = 0; d < origin.size(); ++d)
    if (origin[d] < 0 || origin[d] + extent[d] > sourceType.getDimSize(unsigned(d))) return {};
  quarn::SmallVector<int64_t> indices = detail::getBoxIndices(sourceType.getShape(), origin, extent);
  if (DenseElementsAttr result = detail::gatherElements(dense, getType(), indices)) return result;
  return {};
}

} // namespace vector
} // namespace zolm
