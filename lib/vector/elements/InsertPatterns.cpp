// Canonicalization of vector.insert: whole-vector inserts, splats into splats, and chains of static
// inserts that write every element.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/IR/PatternMatch.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace {

/// An insert whose value has as many elements as `dest` overwrites all of it: a broadcast.
struct InsertToBroadcast : public OpRewritePattern<InsertOp> {
  using OpRewritePattern<InsertOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InsertOp op, PatternRewriter &rewriter) const override {
    auto valueType = quarn::dyn_cast<VectorType>(op.getValueToStoreType());
    VectorType destType = op.getDestVectorType();
    if (!valueType || valueType.getNumElements() != destType.getNumElements()) return quarn::failure();
    // Verification does not compare the value's sizes with dest's trailing ones; a value whose
    // shape does not broadcast to dest would give an invalid broadcast.
    if (isBroadcastableTo(valueType, destType) != BroadcastCheck::Ok) return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), op.getDest().getType(),
                                             op.getValueToStore());
    return quarn::success();
  }
};

/// insert(broadcast s, broadcast s) -> broadcast s.
struct InsertSplatToSplat : public OpRewritePattern<InsertOp> {
  using OpRewritePattern<InsertOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InsertOp op, PatternRewriter &rewriter) const override {
    auto scalarOf = [](Value value) -> Value {
      auto broadcast = value.getDefiningOp<BroadcastOp>();
      if (!broadcast || quarn::isa<VectorType>(broadcast.getSourceType())) return {};
      return broadcast.getSource();
    };
    Value scalar = scalarOf(op.getValueToStore());
    if (!scalar || scalarOf(op.getDest()) != scalar) return quarn::failure();
    rewriter.replaceOpWithNewOp<BroadcastOp>(op.getOperation(), Type(op.getType()), scalar);
    return quarn::success();
  }
};

/// The last insert of a chain of static inserts that together write every element of the destination
/// becomes one vector.from_elements of the values written last at each element.
struct InsertChainFullyInitialized : public OpRewritePattern<InsertOp> {
  using OpRewritePattern<InsertOp>::OpRewritePattern;

  struct Write {
    int64_t begin;
    int64_t size;
    Value value;
  };

  quarn::LogicalResult matchAndRewrite(InsertOp op, PatternRewriter &rewriter) const override {
    VectorType destType = op.getDestVectorType();
    if (destType.isScalable()) return quarn::failure();
    Value result = op.getResult();
    for (OpOperand &use : result.getUses()) {
      auto user = quarn::dyn_cast<InsertOp>(use.getOwner());
      if (user && user.getDest() == result) return quarn::failure();
    }

    quarn::SmallVector<InsertOp, 8> chain;
    for (InsertOp current = op;;) {
      if (current.hasDynamicPosition()) return quarn::failure();
      chain.push_back(current);
      auto previous = current.getDest().getDefiningOp<InsertOp>();
      if (!previous) break;
      if (!previous->getResult(0).hasOneUse()) return quarn::failure();
      current = previous;
    }

    // Walk from the last insert backwards; what a later insert writes hides what earlier ones wrote.
    int64_t numElements = destType.getNumElements();
    std::vector<bool> written(size_t(numElements), false);
    int64_t numWritten = 0;
    quarn::SmallVector<Write, 8> writes;
    for (InsertOp insert : chain) {
      quarn::ArrayRef<int64_t> position = insert.getStaticPosition();
      if (std::find(position.begin(), position.end(), -1) != position.end()) return quarn::failure();
      std::optional<int64_t> begin = detail::getLinearPosition(position, destType);
      if (!begin) return quarn::failure();
      int64_t size = 1;
      if (auto valueType = quarn::dyn_cast<VectorType>(insert.getValueToStoreType())) {
        // Elements land in place only when the value has the destination's trailing shape, and a
        // scalable value has more elements than its base sizes count.
        if (valueType.getShape() != destType.getShape().drop_front(position.size()) ||
            valueType.isScalable())
          return quarn::failure();
        size = valueType.getNumElements();
      }
      if (*begin + size > numElements) return quarn::failure();
      for (int64_t i = *begin; i < *begin + size; ++i) {
        if (written[size_t(i)]) continue;
        written[size_t(i)] = true;
        ++numWritten;
      }
      writes.push_back({*begin, size, insert.getValueToStore()});
      if (numWritten == numElements) break;
    }
    if (numWritten != numElements) return quarn::failure();

    quarn::SmallVector<Value, 16> elements;
    elements.resize(size_t(numElements));
    Type elementType = destType.getElementType();
    for (const Write &write : quarn::reverse(writes)) {
      if (!quarn::isa<VectorType>(write.value.getType())) {
        elements[size_t(write.begin)] = write.value;
        continue;
      }
      quarn::SmallVector<Type, 16> types(size_t(write.size), elementType);
      auto split = ToElementsOp::create(rewriter, op->getLoc(), TypeRange(types), write.value);
      for (int64_t j = 0; j < write.size; ++j)
        elements[size_t(write.begin + j)] = split->getResult(unsigned(j));
    }
    rewriter.replaceOpWithNewOp<FromElementsOp>(op.getOperation(), Type(destType), ValueRange(elements));
    return quarn::success();
  }
};

} // namespace

void InsertOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<InsertToBroadcast>(context);
  detail::addBroadcastFolder(patterns, context);
  patterns.add<InsertSplatToSplat, InsertChainFullyInitialized>(context);
}

} // namespace vector
} // namespace zolm
