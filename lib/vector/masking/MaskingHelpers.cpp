// Helpers for passes: wrap an op in vector.mask, fill the mask's body, select a pass-through value.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/SelectOp.h"

#include <cassert>

namespace zolm {
namespace vector {

Operation *maskOperation(OpBuilder &builder, Operation *maskableOp, Value mask, Value passthru) {
  if (!mask) return maskableOp;
  // The mask builder re-anchors an insertion point that sits at `maskableOp`, so the mask takes the
  // op's place rather than landing in its own body.
  auto regionBuilder = [](OpBuilder &b, Operation *op) { createMaskOpRegion(b, op); };
  MaskRegionBuilder fillBody(regionBuilder);
  MaskOp maskOp = passthru ? MaskOp::create(builder, maskableOp->getLoc(), maskableOp->getResultTypes(),
                                            mask, passthru, maskableOp, fillBody)
                           : MaskOp::create(builder, maskableOp->getLoc(), maskableOp->getResultTypes(),
                                            mask, maskableOp, fillBody);
  return maskOp.getOperation();
}

void createMaskOpRegion(OpBuilder &builder, Operation *maskableOp) {
  assert(maskableOp->getBlock() && "the op to mask must sit in a block");
  Block *body = builder.getInsertionBlock();
  maskableOp->moveBefore(body, body->begin());
  OperationState state(maskableOp->getLoc(), YieldOp::getOperationName());
  state.addOperands(ValueRange(maskableOp->getResults()));
  builder.create(state);
}

Value selectPassthru(OpBuilder &builder, Value mask, Value newValue, Value passthru) {
  if (!mask) return newValue;
  return arith::SelectOp::create(builder, newValue.getLoc(), newValue.getType(), mask, newValue,
                                 passthru)
      .getResult();
}

} // namespace vector
} // namespace zolm
