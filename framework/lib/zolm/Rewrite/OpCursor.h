// A cursor over the ops of some regions, in pre-order (an op before the ops
// nested in it) or in its reverse, read straight from the IR.
//
// It keeps no list, so a pass over a million ops costs no memory per op. It
// stays valid while the IR changes as long as it hears, before an op goes,
// of the op's erasure, and, after an op moved, of the move: it then steps
// past the op (and its nested ops) or continues where the moved op stood.
// Ops that appear elsewhere are not its concern; the driver's stack has them.
#ifndef ZOLM_LIB_REWRITE_OPCURSOR_H
#define ZOLM_LIB_REWRITE_OPCURSOR_H

#include "zolm/IR/Block.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

namespace zolm {

class OpCursor {
public:
  OpCursor(quarn::ArrayRef<Region *> regions, bool forward, bool skipIsolated)
      : regions(regions.begin(), regions.end()), forward(forward), skipIsolated(skipIsolated) {}

  /// Starts over at the first op.
  void restart();
  /// Points nowhere until restarted.
  void stop() { cursor = nullptr; }
  /// The next op, or null at the end.
  Operation *next() {
    Operation *op = cursor;
    if (op)
      cursor = forward ? stepInto(op) : stepBack(op->getBlock(), op->getIterator());
    return op;
  }

  /// `op` is about to be erased, with everything nested in it.
  void notifyErased(Operation *op) {
    if (cursor && (cursor == op || (op->getNumRegions() != 0 && op->isProperAncestor(cursor))))
      cursor = forward ? stepOn(op->getBlock(), std::next(op->getIterator()))
                       : stepBack(op->getBlock(), op->getIterator());
  }
  /// `op` moved away from before `point` in `block`.
  void notifyMoved(Operation *op, Block *block, Block::iterator point) {
    if (cursor == op)
      cursor = forward ? stepOn(block, point) : stepBack(block, point);
  }

  /// Whether the cursor leaves the regions of `op` alone.
  bool skips(Operation *op) const;

private:
  // Forward steps.
  Operation *firstOf(Region &region) const;
  /// After visiting `op`: its first nested op, else what follows it.
  Operation *stepInto(Operation *op) const;
  /// The op at `point` in `block`, else the first after the block.
  Operation *stepOn(Block *block, Block::iterator point) const;
  Operation *afterRegion(Region *region) const;

  // Backward steps.
  Operation *lastOf(Region &region) const;
  /// The last op of `op`'s subtree in pre-order.
  Operation *deepestLast(Operation *op) const;
  /// The op before `point` in `block` (the deepest last op of its subtree),
  /// else the last before the block.
  Operation *stepBack(Block *block, Block::iterator point) const;
  Operation *beforeRegion(Region *region) const;

  /// The index of `region` among the cursor's regions, or -1.
  int scopeIndex(Region *region) const;

  quarn::SmallVector<Region *, 2> regions;
  bool forward;
  bool skipIsolated;
  Operation *cursor = nullptr;
};

} // namespace zolm

#endif // ZOLM_LIB_REWRITE_OPCURSOR_H
