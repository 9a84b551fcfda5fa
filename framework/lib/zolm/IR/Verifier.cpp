// Verification of operations

#include "zolm/IR/Verifier.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

namespace zolm {

namespace {

/// Every block of a registered op's regions ends in an op that may be a
/// terminator, unless the op declares `NoTerminator`.
quarn::LogicalResult verifyBlockTerminators(Operation *op) {
  if (op->hasTrait<OpTrait::NoTerminator>()) return quarn::success();
  for (unsigned r = 0; r < op->getNumRegions(); ++r) {
    unsigned b = 0;
    for (Block &block : op->getRegion(r)) {
      if (block.empty())
        return op->emitOpError() << "expects every block of region #" << r
                                 << " to end with a terminator, but block #" << b << " is empty";
      Operation &last = block.back();
      if (!last.mightHaveTrait<OpTrait::IsTerminator>())
        return op->emitOpError() << "expects every block of region #" << r
                                 << " to end with a terminator, but block #" << b
                                 << " ends with '" << last.getName().getStringRef() << "'";
      ++b;
    }
  }
  return quarn::success();
}

/// Whether the ops of `block` must follow the definitions they use: blocks of registered ops without
/// graph regions. What an unregistered op's regions mean is unknown, so they are left unchecked.
bool hasSSAOrder(Block *block) {
  Operation *parent = block->getParentOp();
  return parent && parent->isRegistered() && !parent->hasTrait<OpTrait::HasOnlyGraphRegion>();
}

/// The top of the tree that holds `block`: its outermost op, or the outermost block when no op holds it.
const void *rootOf(Block *block) {
  for (;;) {
    Operation *parent = block->getParentOp();
    if (!parent) return block;
    if (!parent->getBlock()) return parent;
    block = parent->getBlock();
  }
}

/// Each operand is defined in a block that holds the op (or an ancestor of it), and before it there when
/// that block is ordered. Uses in another block of the defining region are accepted: without branch ops
/// in these dialects there is no control flow to follow. The walk up is as deep as the op is nested
/// below the definition, so most operands cost one step. `blockOrdered` is `hasSSAOrder` of the op's
/// block, which the caller answers once per block.
quarn::LogicalResult verifyOperandDominance(Operation *op, bool blockOrdered) {
  Block *opBlock = op->getBlock();
  for (OpOperand &operand : op->getOpOperands()) {
    Value value = operand.get();
    Operation *defOp = value.getDefiningOp();
    Block *defBlock = defOp ? defOp->getBlock() : quarn::cast<BlockArgument>(value).getOwner();
    // A detached producer has no place to be ordered against.
    if (!defBlock) continue;
    bool dominates;
    if (defBlock == opBlock) {
      dominates = !defOp || !blockOrdered || (defOp != op && defOp->isBeforeInBlock(op));
    } else {
      Region *defRegion = defBlock->getParent();
      Operation *user = op;
      Block *block = opBlock;
      while (block && block != defBlock && block->getParent() != defRegion) {
        user = block->getParentOp();
        block = user ? user->getBlock() : nullptr;
      }
      if (!block) {
        // The walk reached the top without meeting the definition's region: an escape from a region
        // of the same tree, or a value of another tree (IR under construction), which is left alone.
        dominates = rootOf(defBlock) != (opBlock ? rootOf(opBlock) : op);
      } else if (block != defBlock) {
        dominates = true;
      } else {
        dominates = !defOp || !hasSSAOrder(defBlock) || (defOp != user && defOp->isBeforeInBlock(user));
      }
    }
    if (!dominates) {
      InFlightDiagnostic diag = op->emitOpError()
                                << "operand #" << operand.getOperandNumber()
                                << " does not dominate this use";
      diag.attachNote(defOp ? defOp->getLoc() : quarn::cast<BlockArgument>(value).getLoc())
          << "operand defined here";
      return quarn::failure();
    }
  }
  return quarn::success();
}

quarn::LogicalResult verifyOperation(Operation *op, bool blockOrdered) {
  OperationName::Impl *impl = op->getName().getImpl();
  const bool registered = op->isRegistered();
  if (registered && quarn::failed(impl->verifyInvariants(op))) return quarn::failure();
  if (op->getNumOperands() && quarn::failed(verifyOperandDominance(op, blockOrdered)))
    return quarn::failure();

  const unsigned numRegions = op->getNumRegions();
  if (!numRegions) return registered ? impl->verifyRegionInvariants(op) : quarn::success();

  // Every block of the op's regions shares the op's answer.
  const bool nestedOrdered = registered && !op->hasTrait<OpTrait::HasOnlyGraphRegion>();
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (Operation &nested : block)
        if (quarn::failed(verifyOperation(&nested, nestedOrdered))) return quarn::failure();

  if (!registered) return quarn::success();
  if (quarn::failed(verifyBlockTerminators(op))) return quarn::failure();
  return impl->verifyRegionInvariants(op);
}

} // namespace

quarn::LogicalResult verify(Operation *op) {
  Block *block = op->getBlock();
  return verifyOperation(op, block && hasSSAOrder(block));
}

} // namespace zolm
