// The pass behind `--test-vector-masking`: the masking helpers that no vector op calls, run at marker
// ops (TestVectorMasking.h).
#include "TestVectorMasking.h"

#include "vector/VectorOps.h"

#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

namespace zolm {
namespace test {

namespace {

quarn::LogicalResult maskPrevious(Operation *marker) {
  Operation *target = marker->getPrevNode();
  if (!target) return marker->emitOpError() << "expects an op to mask before it";
  Value mask = marker->getNumOperands() > 0 ? Value(marker->getOperand(0)) : Value();
  Value passthru = marker->getNumOperands() > 1 ? Value(marker->getOperand(1)) : Value();
  auto anchor = quarn::dyn_cast_or_null<StringAttr>(marker->getDiscardableAttr("anchor"));
  OpBuilder builder(marker->getContext());
  // Anchored at the target by default: the case where the helper must not follow the moved op.
  builder.setInsertionPoint(anchor && anchor.getValue() == "marker" ? marker : target);
  Operation *masked = vector::maskOperation(builder, target, mask, passthru);
  if (!mask) {
    if (masked != target) return marker->emitOpError() << "expects the op back without a mask";
    return quarn::success();
  }
  auto maskOp = quarn::dyn_cast_or_null<vector::MaskOp>(masked);
  if (!maskOp) return marker->emitOpError() << "expects a vector.mask";
  // The helper leaves the users to the caller: those outside the mask now read its results.
  for (unsigned i = 0; i < target->getNumResults(); ++i) {
    Value result = target->getResult(i);
    Value replacement = masked->getResult(i);
    quarn::SmallVector<OpOperand *, 4> outside;
    for (OpOperand &use : result.getUses())
      if (!masked->isAncestor(use.getOwner())) outside.push_back(&use);
    for (OpOperand *use : outside) use->set(replacement);
  }
  return quarn::success();
}

quarn::LogicalResult selectPassthru(Operation *marker) {
  if (marker->getNumOperands() < 2 || marker->getNumResults() != 1)
    return marker->emitOpError() << "expects (new, passthru, mask?) and one result";
  OpBuilder builder(marker);
  Value mask = marker->getNumOperands() > 2 ? Value(marker->getOperand(2)) : Value();
  Value selected =
      vector::selectPassthru(builder, mask, marker->getOperand(0), marker->getOperand(1));
  marker->getResult(0).replaceAllUsesWith(selected);
  return quarn::success();
}

quarn::LogicalResult terminatedMask(Operation *marker) {
  if (marker->getNumOperands() != 1) return marker->emitOpError() << "expects a mask";
  OpBuilder builder(marker);
  Location loc = marker->getLoc();
  auto body = [loc](OpBuilder &b, Operation *) { vector::buildTerminatedBody(b, loc); };
  vector::MaskOp::create(builder, loc, Value(marker->getOperand(0)), nullptr,
                         vector::MaskRegionBuilder(body));
  return quarn::success();
}

} // namespace

quarn::LogicalResult runTestVectorMaskingPass(Operation *root) {
  // The helpers build vector and arith ops, whose dialects the input need not have loaded.
  root->getContext()->getOrLoadDialect<vector::VectorDialect>();
  quarn::SmallVector<Operation *, 8> markers;
  root->walk([&](Operation *op) {
    quarn::StringRef name = op->getName().getStringRef();
    if (name == "test.mask_prev" || name == "test.select_passthru" || name == "test.terminated_mask")
      markers.push_back(op);
  });
  for (Operation *marker : markers) {
    quarn::StringRef name = marker->getName().getStringRef();
    quarn::LogicalResult result = name == "test.mask_prev"        ? maskPrevious(marker)
                                  : name == "test.select_passthru" ? selectPassthru(marker)
                                                                    : terminatedMask(marker);
    if (quarn::failed(result)) return quarn::failure();
    marker->erase();
  }
  return quarn::success();
}

} // namespace test
} // namespace zolm
