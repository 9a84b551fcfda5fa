// The folds of vector.transfer_read (read-after-write forwarding, then the shared steps and tensor casts)
// and of vector.transfer_write (writes that store back what a read took, then the shared steps).
#include "VectorInternal.h"
#include "memory/TransferShared.h"

#include "zolm/Dialect/Tensor/TensorOps.h"


namespace zolm {
namespace vector {

namespace {
/// A write of a whole tensor that a read took unchanged from another tensor of the same type stores that
/// tensor: the read's base.
Value foldReadInitWrite(TransferWriteOp write) {
  // Under vector.mask only some lanes are written; the rest of the tensor is not the read's.
  if (write.getTransferRank() == 0 || write.isMasked()) return Value();
  auto tensorType = quarn::dyn_cast<RankedTensorType>(write.getBase().getType());
  if (!tensorType) return Value();
  auto read = write.getVector().getDefiningOp<TransferReadOp>();
  if (!read || read.getTransferRank() == 0) return Value();
  if (!read.getPermutationMap().isMinorIdentity() || !write.getPermutationMap().isMinorIdentity())
    return Value();
  if (read.getTransferRank() != write.getTransferRank()) return Value();
  if (read.hasOutOfBoundsDim() || write.hasOutOfBoundsDim()) return Value();
  if (read.getMask() || write.getMask()) return Value();
  if (read.getBase().getType() != tensorType) return Value();
  if (read.getVectorType() != write.getVectorType()) return Value();
  if (read.getVectorType().getShape() != tensorType.getShape()) return Value();
  if (!detail::allZeroConstants(read.getIndices()) || !detail::allZeroConstants(write.getIndices())) return Value();
  return read.getBase();
}

/// A tensor write of what a read took from the same place leaves the tensor as it was.
Value foldWriteOfReadAtSamePlace(TransferWriteOp write) {
  if (!quarn::isa<RankedTensorType>(write.getBase().getType())) return Value();
  auto read = write.getVector().getDefiningOp<TransferReadOp>();
  if (!read || read.getBase() != write.getBase()) return Value();
  if (!detail::sameIndices(read.getIndices(), write.getIndices())) return Value();
  if (read.getPermutationMap() != write.getPermutationMap()) return Value();
  if (read.getVectorType() != write.getVectorType()) return Value();
  if (read.getMask() || write.getMask()) return Value();
  return read.getBase();
}
} // namespace

OpFoldResult TransferReadOp::fold(FoldAdaptor) const {
  // Walk back through tensor writes that cannot overlap this read to one that stored exactly its value.
  // Under vector.mask the lanes the mask clears are not the stored ones.
  if (quarn::isa<RankedTensorType>(getBase().getType()) && !isMasked()) {
    Value current = getBase();
    detail::ChainCycleGuard guard;
    while (auto write = current.getDefiningOp<TransferWriteOp>()) {
      if (guard.revisits(write)) break;
      if (checkSameValueRAW(write, *this)) return write.getVector();
      if (!isDisjointTransferIndices(detail::asTransfer(write), detail::asTransfer(getOperation()), false)) break;
      current = write.getBase();
    }
  }
  if (quarn::succeeded(detail::foldTransferSharedSteps(*this))) return getVector();
  if (quarn::succeeded(tensor::foldTensorCast(getOperation()))) return getVector();
  return {};
}

quarn::LogicalResult TransferWriteOp::fold(FoldAdaptor,
                                           quarn::SmallVectorImpl<OpFoldResult> &results) const {
  if (Value replacement = foldReadInitWrite(*this)) {
    results.push_back(replacement);
    return quarn::success();
  }
  if (Value replacement = foldWriteOfReadAtSamePlace(*this)) {
    results.push_back(replacement);
    return quarn::success();
  }
  return detail::foldTransferSharedSteps(*this);
}

} // namespace vector
} // namespace zolm
