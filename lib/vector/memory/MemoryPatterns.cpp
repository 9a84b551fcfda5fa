// Rewrites of the masked, expanding, compressing, gather and scatter ops: a mask known to set every lane
// or none, and an index vector 0, 1, ..., n-1, turn them into simpler memory ops. A rewrite into another
// memory op never carries the alignment over, and a new load or store is not non-temporal.
#include "vector/VectorOps.h"

#include "masking/MaskFormat.h"
#include "memory/DirectMemoryCommon.h"
#include "memory/MemoryPatterns.h"

#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/Matchers.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

namespace {

/// Whether `vector.load`/`vector.store` accepts the vector type on the memref: the masked forms allow
/// memrefs of lower rank than the vector and a strided innermost dimension, the plain forms do not.
bool plainAccessVerifies(VectorType vectorType, MemRefType memRefType) {
  return memRefType.getRank() >= vectorType.getRank() &&
         detail::hasLoadStoreLayout(vectorType, memRefType);
}

/// maskedload/expandload: all set reads like `vector.load`, none set gives the pass-through value.
template <typename OpT> struct MaskedLoadLikeFolder : public OpRewritePattern<OpT> {
  using OpRewritePattern<OpT>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    switch (getMaskFormat(op.getMask())) {
    case MaskState::AllSet:
      if (!plainAccessVerifies(op.getVectorType(), op.getMemRefType())) return quarn::failure();
      rewriter.replaceOpWithNewOp<LoadOp>(op.getOperation(), Type(op.getVectorType()), op.getBase(),
                                          ValueRange(op.getIndices()), false, IntegerAttr());
      return quarn::success();
    case MaskState::NoneSet:
      rewriter.replaceOp(op.getOperation(), ValueRange(op.getPassThru()));
      return quarn::success();
    case MaskState::Undecided:
      break;
    }
    return quarn::failure();
  }
};

/// maskedstore/compressstore: all set writes like `vector.store`, none set writes nothing.
template <typename OpT> struct MaskedStoreLikeFolder : public OpRewritePattern<OpT> {
  using OpRewritePattern<OpT>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    switch (getMaskFormat(op.getMask())) {
    case MaskState::AllSet:
      if (!plainAccessVerifies(op.getVectorType(), op.getMemRefType())) return quarn::failure();
      rewriter.replaceOpWithNewOp<StoreOp>(op.getOperation(), op.getValueToStore(), op.getBase(),
                                           ValueRange(op.getIndices()), false, IntegerAttr());
      return quarn::success();
    case MaskState::NoneSet:
      rewriter.eraseOp(op.getOperation());
      return quarn::success();
    case MaskState::Undecided:
      break;
    }
    return quarn::failure();
  }
};

struct MaskedLoadFolder : public MaskedLoadLikeFolder<MaskedLoadOp> {
  using MaskedLoadLikeFolder::MaskedLoadLikeFolder;
};
struct ExpandLoadFolder : public MaskedLoadLikeFolder<ExpandLoadOp> {
  using MaskedLoadLikeFolder::MaskedLoadLikeFolder;
};
struct MaskedStoreFolder : public MaskedStoreLikeFolder<MaskedStoreOp> {
  using MaskedStoreLikeFolder::MaskedStoreLikeFolder;
};
struct CompressStoreFolder : public MaskedStoreLikeFolder<CompressStoreOp> {
  using MaskedStoreLikeFolder::MaskedStoreLikeFolder;
};

/// A gather that reads no lane is its pass-through value.
struct GatherFolder : public OpRewritePattern<GatherOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(GatherOp op, PatternRewriter &rewriter) const override {
    if (getMaskFormat(op.getMask()) != MaskState::NoneSet) return quarn::failure();
    rewriter.replaceOp(op.getOperation(), ValueRange(op.getPassThru()));
    return quarn::success();
  }
};

/// A scatter that writes no lane goes away; on a tensor its result is the unchanged base. Scatters whose
/// result does not fit the base (the verifier lets them through) are left alone, so that no used result
/// loses its value.
struct ScatterFolder : public OpRewritePattern<ScatterOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ScatterOp op, PatternRewriter &rewriter) const override {
    Type baseType = op.getBase().getType();
    if (!quarn::isa<MemRefType, RankedTensorType>(baseType)) return quarn::failure();
    if (getMaskFormat(op.getMask()) != MaskState::NoneSet) return quarn::failure();
    Value result = op.getResult();
    if (quarn::isa<MemRefType>(baseType)) {
      if (result) return quarn::failure();
      rewriter.eraseOp(op.getOperation());
      return quarn::success();
    }
    if (!result) {
      rewriter.eraseOp(op.getOperation());
      return quarn::success();
    }
    if (result.getType() != baseType) return quarn::failure();
    rewriter.replaceOp(op.getOperation(), ValueRange(op.getBase()));
    return quarn::success();
  }
};

/// Whether `value` is a fixed rank-1 vector holding 0, 1, ..., n-1.
bool isZeroBasedContiguousSeq(Value value) {
  auto type = quarn::dyn_cast<VectorType>(value.getType());
  if (!type || type.getRank() != 1 || type.isScalable()) return false;
  if (quarn::isa_and_nonnull<StepOp>(value.getDefiningOp())) return true;
  DenseIntElementsAttr elements;
  if (!matchPattern(value, m_Constant(&elements))) return false;
  if (elements.getNumElements() != type.getNumElements()) return false;
  uint64_t expected = 0;
  for (const quarn::APInt &element : elements) {
    std::optional<uint64_t> lane = element.tryZExtValue();
    if (!lane || *lane != expected) return false;
    ++expected;
  }
  return true;
}

/// A gather of lanes 0, 1, ..., n-1 from a memref reads consecutive elements: `vector.maskedload`.
struct FoldContiguousGather : public OpRewritePattern<GatherOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(GatherOp op, PatternRewriter &rewriter) const override {
    if (!quarn::isa<MemRefType>(op.getBase().getType()))
      return rewriter.notifyMatchFailure(op.getOperation(), "base must be of memref type");
    if (!isZeroBasedContiguousSeq(op.getIndices())) return quarn::failure();
    // Under vector.mask the replacement would have to be maskable, and a masked load is not.
    if (op.isMasked()) return quarn::failure();
    rewriter.replaceOpWithNewOp<MaskedLoadOp>(op.getOperation(), Type(op.getVectorType()),
                                              op.getBase(), ValueRange(op.getOffsets()), op.getMask(),
                                              op.getPassThru(), IntegerAttr());
    return quarn::success();
  }
};

/// A scatter to lanes 0, 1, ..., n-1 of a memref writes consecutive elements: `vector.maskedstore`.
struct FoldContiguousScatter : public OpRewritePattern<ScatterOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ScatterOp op, PatternRewriter &rewriter) const override {
    if (!quarn::isa<MemRefType>(op.getBase().getType())) return quarn::failure();
    // A result would be left without a value: the masked store has none.
    if (op->getNumResults() != 0) return quarn::failure();
    if (!isZeroBasedContiguousSeq(op.getIndices())) return quarn::failure();
    rewriter.replaceOpWithNewOp<MaskedStoreOp>(op.getOperation(), op.getBase(),
                                               ValueRange(op.getOffsets()), op.getMask(),
                                               op.getValueToStore(), IntegerAttr());
    return quarn::success();
  }
};

} // namespace

void MaskedLoadOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<MaskedLoadFolder>(context);
}

void ExpandLoadOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ExpandLoadFolder>(context);
}

void MaskedStoreOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<MaskedStoreFolder>(context);
}

void CompressStoreOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<CompressStoreFolder>(context);
}

void GatherOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<GatherFolder>(context);
  patterns.add<FoldContiguousGather>(context);
}

void ScatterOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<ScatterFolder>(context);
  patterns.add<FoldContiguousScatter>(context);
}

void populateMaskedMemoryFolders(RewritePatternSet &patterns, PatternBenefit benefit) {
  ZolmContext *context = patterns.getContext();
  patterns.add<MaskedLoadFolder>(context, benefit);
  patterns.add<MaskedStoreFolder>(context, benefit);
  patterns.add<GatherFolder>(context, benefit);
  patterns.add<ScatterFolder>(context, benefit);
  patterns.add<ExpandLoadFolder>(context, benefit);
  patterns.add<CompressStoreFolder>(context, benefit);
}

} // namespace vector
} // namespace zolm
