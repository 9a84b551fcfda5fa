// Bubbling memory-space casts into their consumers.

#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"

#include "zolm/Dialect/MemRef/MemRefOps.h"

namespace zolm {
namespace detail {

MemorySpaceCastBubbleResult bubbleDownInPlaceMemorySpaceCastImpl(OpOperand &base,
                                                                 ValueRange results) {
  auto cast = base.get().getDefiningOp<memref::MemorySpaceCastOp>();
  if (!cast) return quarn::failure();
  // A memref result would have to change its memory space along with the
  // base: that is a new op, not an in-place update.
  for (Value result : results)
    if (quarn::isa<BaseMemRefType>(result.getType())) return quarn::failure();
  base.set(cast.getSource());
  return std::optional<quarn::SmallVector<Value>>();
}

} // namespace detail
} // namespace zolm
