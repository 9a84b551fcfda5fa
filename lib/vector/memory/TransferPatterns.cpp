// The canonicalization patterns of the transfer ops: a tensor read of what a write just stored becomes a
// broadcast and transpose of the stored vector; a tensor write that a later write overwrites is bypassed;
// a whole-tensor write sliced and inserted elsewhere is moved onto the insertion's destination slice.
#include "VectorInternal.h"
#include "memory/TransferShared.h"

#include "zolm/Dialect/Tensor/TensorSliceOps.h"
#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

/// For a map of dimensions only, the map from its results back to its inputs, with 0 for the inputs no
/// result names; null when some result is not a dimension.
AffineMap inverseWithUnusedDims(AffineMap map) {
  ZolmContext *context = map.getContext();
  quarn::SmallVector<AffineExpr, 4> exprs(map.getNumDims(), getAffineConstantExpr(0, context));
  for (unsigned i = 0, e = map.getNumResults(); i < e; ++i) {
    auto dim = quarn::dyn_cast<AffineDimExpr>(map.getResult(i));
    if (!dim) return AffineMap();
    exprs[dim.getPosition()] = getAffineDimExpr(i, context);
  }
  return AffineMap::get(map.getNumResults(), 0, exprs, context);
}

/// Whether each vector dimension is walked by a map result (no vector element type in the base).
bool mapsEveryVectorDim(VectorTransferOpInterface op) {
  return !quarn::isa<VectorType>(op.getShapedType().getElementType()) &&
         op.getPermutationMap().getNumResults() == unsigned(op.getVectorType().getRank());
}

/// read(write(%v, %t[idx]), [idx]) of the same chunk, both in bounds and unmasked, on tensors:
/// transpose(broadcast(%v)) to the read's type.
struct TransferReadAfterWriteToBroadcast : public OpRewritePattern<TransferReadOp> {
  using OpRewritePattern<TransferReadOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransferReadOp read, PatternRewriter &rewriter) const override {
    // Under vector.mask the lanes the mask clears are not the stored ones.
    auto write = read.getBase().getDefiningOp<TransferWriteOp>();
    if (!write || read.isMasked()) return quarn::failure();
    if (!detail::hasPureTensorSemantics(read) || !detail::hasPureTensorSemantics(write))
      return quarn::failure();
    if (read.getMask() || write.getMask()) return quarn::failure();
    if (!detail::sameIndices(read.getIndices(), write.getIndices())) return quarn::failure();
    if (read.hasOutOfBoundsDim() || write.hasOutOfBoundsDim()) return quarn::failure();
    if (read.getTransferChunkAccessed() != write.getTransferChunkAccessed()) return quarn::failure();
    VectorTransferOpInterface readTransfer = quarn::cast<VectorTransferOpInterface>(read.getOperation());
    VectorTransferOpInterface writeTransfer = quarn::cast<VectorTransferOpInterface>(write.getOperation());
    // The rewrite relates vector dimensions through the maps, so each must walk one.
    if (!mapsEveryVectorDim(readTransfer) || !mapsEveryVectorDim(writeTransfer)) return quarn::failure();
    AffineMap inverse = inverseWithUnusedDims(write.getPermutationMap());
    if (!inverse) return quarn::failure();
    AffineMap composed = read.getPermutationMap().compose(inverse);
    if (getUnusedDimsBitVector({composed}).any()) return quarn::failure();

    // Broadcast dimensions lead; each written dimension B goes to slot (broadcasts + B).
    quarn::SmallVector<unsigned> broadcasts = composed.getBroadcastDims();
    unsigned numResults = composed.getNumResults();
    quarn::SmallVector<int64_t> permutation(numResults, -1);
    for (unsigned k = 0; k < broadcasts.size(); ++k) permutation[k] = broadcasts[k];
    for (unsigned j = 0; j < numResults; ++j) {
      auto dim = quarn::dyn_cast<AffineDimExpr>(composed.getResult(j));
      if (!dim) continue;
      unsigned slot = unsigned(broadcasts.size()) + dim.getPosition();
      if (slot >= numResults || permutation[slot] != -1) return quarn::failure();
      permutation[slot] = j;
    }
    if (!isPermutationVector(permutation)) return quarn::failure();

    VectorType readType = read.getVectorType();
    quarn::SmallVector<int64_t, 4> shape = applyPermutation(readType.getShape(), permutation);
    quarn::SmallVector<bool, 4> scalable = applyPermutation(readType.getScalableDims(), permutation);
    auto broadcastType = VectorType::get(shape, readType.getElementType(), scalable);
    // The stored vector must be exactly the trailing part of the broadcast type.
    VectorType writeType = write.getVectorType();
    size_t lead = broadcasts.size();
    if (writeType.getElementType() != readType.getElementType() ||
        size_t(writeType.getRank()) + lead != shape.size() ||
        !std::equal(shape.begin() + lead, shape.end(), writeType.getShape().begin()) ||
        !std::equal(scalable.begin() + lead, scalable.end(), writeType.getScalableDims().begin()))
      return quarn::failure();

    Value broadcast =
        BroadcastOp::create(rewriter, read.getLoc(), Type(broadcastType), write.getVector()).getResult();
    rewriter.replaceOpWithNewOp<TransposeOp>(read, broadcast,
                                             quarn::ArrayRef<int64_t>(invertPermutationVector(permutation)));
    return quarn::success();
  }
};

/// write(%v2, write(%v1, %t[idx]), [idx]) of the same chunk on tensors: the earlier write is bypassed,
/// also across single-use writes that are disjoint from the later one.
struct FoldWaw : public OpRewritePattern<TransferWriteOp> {
  using OpRewritePattern<TransferWriteOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(TransferWriteOp write, PatternRewriter &rewriter) const override {
    // Under vector.mask the later write keeps some lanes of the earlier one.
    if (!quarn::isa<RankedTensorType>(write.getBase().getType()) || write.isMasked())
      return quarn::failure();
    auto defining = write.getBase().getDefiningOp<TransferWriteOp>();
    // A write whose base is its own result (a graph region) has nothing earlier to drop.
    if (!defining || defining == write) return quarn::failure();
    TransferWriteOp toModify = write;
    VectorTransferOpInterface writeTransfer = quarn::cast<VectorTransferOpInterface>(write.getOperation());
    detail::ChainCycleGuard guard;
    while (true) {
      if (guard.revisits(defining)) return quarn::failure();
      if (checkSameValueWAW(write, defining)) {
        // An earlier write into its own result (a graph region) leaves no base to bypass to.
        if (defining.getBase() == toModify.getBase()) return quarn::failure();
        rewriter.modifyOpInPlace(toModify, [&] { toModify.getBaseMutable().assign(defining.getBase()); });
        return quarn::success();
      }
      if (!isDisjointTransferIndices(quarn::cast<VectorTransferOpInterface>(defining.getOperation()),
                                     writeTransfer, false))
        return quarn::failure();
      if (defining->getNumResults() != 1 || !defining->getResult(0).hasOneUse()) return quarn::failure();
      toModify = defining;
      defining = defining.getBase().getDefiningOp<TransferWriteOp>();
      if (!defining) return quarn::failure();
    }
  }
};

/// insert_slice(extract_slice(write(%v, %t[0...])), %dest) of a write that covers the whole tensor:
/// insert_slice(write(%v, extract_slice(%dest))), so the write lands in the destination's slice.
struct SwapExtractSliceOfTransferWrite : public OpRewritePattern<tensor::InsertSliceOp> {
  using OpRewritePattern<tensor::InsertSliceOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(tensor::InsertSliceOp insert,
                                       PatternRewriter &rewriter) const override {
    if (!insert.hasUnitStride()) return quarn::failure();
    auto extract = insert.getSource().getDefiningOp<tensor::ExtractSliceOp>();
    if (!extract || !extract.hasUnitStride() || !extract->getResult(0).hasOneUse())
      return quarn::failure();
    auto write = extract.getSource().getDefiningOp<TransferWriteOp>();
    if (!write || write->getNumResults() != 1 || !write->getResult(0).hasOneUse())
      return quarn::failure();
    // The new write goes into a slice of the source's rank with the old write's indices and map, so
    // the slice must keep every dimension of the written tensor.
    int64_t sourceRank = insert.getSourceType().getRank();
    if (sourceRank != int64_t(write.getTransferRank()) ||
        sourceRank != quarn::cast<ShapedType>(write.getBase().getType()).getRank())
      return rewriter.notifyMatchFailure(insert, "use-def chain is rank-reducing");
    if (!extract.hasZeroOffset())
      return rewriter.notifyMatchFailure(insert, "ExtractSliceOp has non-zero offset");
    if (!detail::allZeroConstants(write.getIndices()))
      return rewriter.notifyMatchFailure(insert, "TranferWriteOp has non-zero offset");
    quarn::SmallVector<OpFoldResult, 4> insertSizes = insert.getMixedSizes();
    quarn::SmallVector<OpFoldResult, 4> extractSizes = extract.getMixedSizes();
    if (insertSizes.size() != extractSizes.size())
      return rewriter.notifyMatchFailure(insert, "InsertSliceOp and ExtractSliceOp ranks differ");
    for (size_t i = 0; i < insertSizes.size(); ++i)
      if (!isEqualConstantIntOrValue(insertSizes[i], extractSizes[i]))
        return rewriter.notifyMatchFailure(insert, "InsertSliceOp and ExtractSliceOp sizes differ");
    VectorType vectorType = write.getVectorType();
    quarn::ArrayRef<int64_t> baseShape = quarn::cast<ShapedType>(write.getBase().getType()).getShape();
    // A scalable dimension holds at least its recorded size, so it still covers the tensor; lanes past
    // the new slice are dropped by its all-false flags.
    if (write.getMask() ||
        quarn::ArrayRef<int64_t>(applyPermutationMap(write.getPermutationMap(), baseShape)) !=
            vectorType.getShape())
      return rewriter.notifyMatchFailure(insert, "TransferWriteOp may not write the full tensor.");

    // One flag per map result: the new base may be smaller than the vector.
    quarn::SmallVector<bool, 4> flags(write.getTransferRank(), false);
    auto slice = tensor::ExtractSliceOp::create(rewriter, extract.getLoc(), Type(insert.getSourceType()),
                                                insert.getDest(), insert.getMixedOffsets(), insertSizes,
                                                insert.getMixedStrides());
    auto newWrite = TransferWriteOp::create(rewriter, write.getLoc(), write.getVector(), slice.getResult(),
                                            ValueRange(write.getIndices()), write.getPermutationMapAttr(),
                                            rewriter.getBoolArrayAttr(flags));
    rewriter.modifyOpInPlace(insert, [&] { insert.getSourceMutable().assign(newWrite.getResult()); });
    return quarn::success();
  }
};

} // namespace

void TransferReadOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<TransferReadAfterWriteToBroadcast>(context);
}

void TransferWriteOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<FoldWaw, SwapExtractSliceOfTransferWrite>(context);
}

} // namespace vector
} // namespace zolm
