// Canonicalization of vector.shuffle: splats, interleaves, 0-D shuffles and inputs no lane reads.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/Dialect/UB/UBOps.h"
#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

/// The scalar that `value` broadcasts, or null.
Value getBroadcastScalar(Value value) {
  // A broadcast from a vector is refused, since its lanes need not all hold the same value.
  auto broadcast = value.getDefiningOp<BroadcastOp>();
  if (!broadcast || quarn::isa<VectorType>(broadcast.getSourceType())) return {};
  return broadcast.getSource();
}

/// shuffle(broadcast s, broadcast s) -> broadcast s.
struct ShuffleSplat : public OpRewritePattern<ShuffleOp> {
  using OpRewritePattern<ShuffleOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShuffleOp op, PatternRewriter &rewriter) const override {
    Value scalar = getBroadcastScalar(op.getV1());
    // The same SSA value must feed both broadcasts; two separate constants of equal value do not
    // match. If v2 is no scalar broadcast, the helper returns null, which differs from the
    // non-null scalar.
    if (!scalar || getBroadcastScalar(op.getV2()) != scalar) return quarn::failure();
    // The mask is not consulted: every lane that reads an input reads the scalar, and a poison
    // lane may take any value.
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getType()), scalar);
    return quarn::success();
  }
};

/// shuffle(a, b) with mask [0, n, 1, n + 1, ...] over two 1-D vectors of n elements is their interleave.
struct ShuffleInterleave : public OpRewritePattern<ShuffleOp> {
  using OpRewritePattern<ShuffleOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShuffleOp op, PatternRewriter &rewriter) const override {
    VectorType resultType = op.getResultVectorType();
    if (resultType.isScalable())
      return rewriter.notifyMatchFailure(op.getOperation(), "ShuffleOp can't represent a scalable interleave");
    if (resultType.getRank() != 1)
      return rewriter.notifyMatchFailure(op.getOperation(), "ShuffleOp can't represent an n-D interleave");
    VectorType v1Type = op.getV1VectorType();
    // Equal input types with twice their element count in the result make the result length even,
    // and make half below equal to the n that offsets entries into v2.
    if (v1Type != op.getV2VectorType() || 2 * v1Type.getNumElements() != resultType.getNumElements())
      return rewriter.notifyMatchFailure(op.getOperation(), "ShuffleOp types don't match an interleave");
    quarn::ArrayRef<int64_t> mask = op.getMask();
    int64_t half = resultType.getNumElements() / 2;
    // For two inputs of 2 elements the mask must be [0, 2, 1, 3]: i = 0 checks entries 0 and 2, i
    // = 1 checks 1 and 3. A -1 entry fails the match.
    for (int64_t i = 0; i < half; ++i)
      if (mask[2 * i] != i || mask[2 * i + 1] != half + i)
        return rewriter.notifyMatchFailure(op.getOperation(), "ShuffleOp mask not interleaving");
    rewriter.replaceOpWithNewOp<InterleaveOp>(op.getOperation(), op.getV1(), op.getV2());
    return quarn::success();
  }
};

/// A shuffle of two 0-D vectors with one lane is a broadcast of the input it reads (`v2` for poison).
struct Canonicalize0DShuffleOp : public OpRewritePattern<ShuffleOp> {
  using OpRewritePattern<ShuffleOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShuffleOp op, PatternRewriter &rewriter) const override {
    VectorType v1Type = op.getV1VectorType();
    // Testing v1 is enough, since verify allows a 0-D v1 only together with a 0-D v2. With more
    // than one lane the result could mix both inputs, which a single broadcast cannot express.
    if (v1Type.getRank() != 0 || op.getMask().size() != 1) return quarn::failure();
    Value source = op.getMask()[0] == 0 ? op.getV1() : op.getV2();
    auto resultType = VectorType::get({1}, v1Type.getElementType());
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(resultType), source);
    return quarn::success();
  }
};

/// An all-poison mask gives poison; an input that no lane reads becomes poison.
struct FoldUnusedShuffleOperand : public OpRewritePattern<ShuffleOp> {
  using OpRewritePattern<ShuffleOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(ShuffleOp op, PatternRewriter &rewriter) const override {
    quarn::ArrayRef<int64_t> mask = op.getMask();
    // This case goes first: with no lane reading anything, both inputs would count as unread
    // below. Past it, at least one input is read, so at most one is left to replace.
    if (std::all_of(mask.begin(), mask.end(), [](int64_t entry) { return entry == -1; })) {
      rewriter.replaceOpWithNewOp<ub::PoisonOp>(op.getOperation(), Type(op.getType()));
      return quarn::success();
    }
    VectorType v1Type = op.getV1VectorType();
    int64_t n1 = v1Type.getRank() == 0 ? 1 : v1Type.getDimSize(0);
    // -1 is also below n1, so it has to be excluded here, while the v2 test excludes it by itself.
    // With n1 = 2, mask [0, -1, 1] reads v1 only.
    bool readsV1 = std::any_of(mask.begin(), mask.end(),
                               [&](int64_t entry) { return entry != -1 && entry < n1; });
    bool readsV2 = std::any_of(mask.begin(), mask.end(), [&](int64_t entry) { return entry >= n1; });
    for (unsigned index : {0u, 1u}) {
      Value input = op->getOperand(index);
      // An input that is already poison is skipped; otherwise the pattern would match its own
      // output again and never settle.
      if ((index == 0 ? readsV1 : readsV2) || detail::isPoisonDefined(input)) continue;
      // The poison keeps the type of the input, so the mask indices and the shapes that verify
      // checks stay valid.
      Value poison = ub::PoisonOp::create(rewriter, op->getLoc(), input.getType()).getResult();
      // The operand is changed through the rewriter so that it learns of the update and can visit
      // the op again.
      rewriter.modifyOpInPlace(op.getOperation(), [&] { op->setOperand(index, poison); });
      return quarn::success();
    }
    return quarn::failure();
  }
};

} // namespace

void ShuffleOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  // Several patterns can match one op: an all-poison mask over two broadcasts of one scalar fits
  // both the splat and the unused-operand pattern, and either result is valid.
  patterns.add<ShuffleSplat, ShuffleInterleave, Canonicalize0DShuffleOp, FoldUnusedShuffleOperand>(context);
}

} // namespace vector
} // namespace zolm
