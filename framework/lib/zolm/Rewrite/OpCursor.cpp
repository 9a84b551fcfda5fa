// Pre-order steps over blocks and regions, forwards and backwards.
#include "OpCursor.h"

#include "zolm/IR/OpTraits.h"

#include <algorithm>

namespace zolm {

// Computes the neighbour of an op in pre-order, or in its reverse, from the IR's own links. Going
// forward, a step enters the op's regions, then tries the rest of the block, later blocks, later
// regions of the parent, and climbs. Going backward mirrors this: a step lands on the deepest last
// op of whatever comes before, and a parent follows its nested ops. For A holding B and C,
// followed by D, forward gives A, B, C, D and backward D, C, B, A. Both directions stop climbing
// at a region in the cursor's list.
bool OpCursor::skips(Operation *op) const {
  return skipIsolated && op->getNumRegions() != 0 &&
         op->mightHaveTrait<OpTrait::IsolatedFromAbove>();
}

int OpCursor::scopeIndex(Region *region) const {
  auto it = std::find(regions.begin(), regions.end(), region);
  return it == regions.end() ? -1 : int(it - regions.begin());
}

void OpCursor::restart() {
  // Cleared first so that the cursor ends up null, meaning the end, when the list is empty.
  cursor = nullptr;
  if (forward) {
    for (Region *region : regions)
      if ((cursor = firstOf(*region)))
        return;
  } else {
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
      if ((cursor = lastOf(**it)))
        return;
  }
}


// Forward


Operation *OpCursor::firstOf(Region &region) const {
  for (Block &block : region)
    if (!block.empty())
      return &block.front();
  return nullptr;
}

Operation *OpCursor::stepInto(Operation *op) const {
  if (op->getNumRegions() != 0 && !skips(op))
    for (Region &region : op->getRegions())
      if (Operation *first = firstOf(region))
        return first;
  return stepOn(op->getBlock(), std::next(op->getIterator()));
}

Operation *OpCursor::stepOn(Block *block, Block::iterator point) const {
  if (point != block->end())
    return &*point;
  // The block is used up, so later blocks of the region are tried; empty ones have no op to stop
  // at and are passed over.
  Region *region = block->getParent();
  for (auto it = std::next(Region::iterator(block)); it != region->end(); ++it)
    if (!it->empty())
      return &it->front();
  return afterRegion(region);
}

Operation *OpCursor::afterRegion(Region *region) const {
  // The scope test comes before the climb to the parent. Otherwise the cursor would leave the
  // given region and go on to the ops after its parent.
  if (int index = scopeIndex(region); index >= 0) {
    for (size_t i = size_t(index) + 1; i < regions.size(); ++i)
      if (Operation *first = firstOf(*regions[i]))
        return first;
    return nullptr;
  }
  Operation *parent = region->getParentOp();
  if (!parent)
    return nullptr;
  for (unsigned r = region->getRegionNumber() + 1, e = parent->getNumRegions(); r < e; ++r)
    if (Operation *first = firstOf(parent->getRegion(r)))
      return first;
  return stepOn(parent->getBlock(), std::next(parent->getIterator()));
}


// Backward


Operation *OpCursor::lastOf(Region &region) const {
  for (auto it = region.rbegin(); it != region.rend(); ++it)
    if (!it->empty())
      return deepestLast(&it->back());
  return nullptr;
}

Operation *OpCursor::deepestLast(Operation *op) const {
  // Each round goes down one level, to the last op of the last non-empty block. The loop ends at
  // an op that has no regions or whose regions are skipped.
  while (op->getNumRegions() != 0 && !skips(op)) {
    Operation *inner = nullptr;
    for (unsigned r = op->getNumRegions(); r-- > 0 && !inner;) {
      Region &region = op->getRegion(r);
      for (auto it = region.rbegin(); it != region.rend() && !inner; ++it)
        if (!it->empty())
          inner = &it->back();
    }
    // All regions are empty, so the op itself is the last of its subtree.
    if (!inner)
      break;
    op = inner;
  }
  return op;
}

Operation *OpCursor::stepBack(Block *block, Block::iterator point) const {
  if (point != block->begin())
    return deepestLast(&*std::prev(point));
  Region *region = block->getParent();
  for (auto it = Region::iterator(block); it != region->begin();) {
    --it;
    if (!it->empty())
      return deepestLast(&it->back());
  }
  return beforeRegion(region);
}

Operation *OpCursor::beforeRegion(Region *region) const {
  if (int index = scopeIndex(region); index >= 0) {
    for (int i = index - 1; i >= 0; --i)
      if (Operation *last = lastOf(*regions[size_t(i)]))
        return last;
    return nullptr;
  }
  Operation *parent = region->getParentOp();
  if (!parent)
    return nullptr;
  // Counts down from the region before this one; for region 0 the body never runs and the parent
  // is next.
  for (unsigned r = region->getRegionNumber(); r-- > 0;)
    if (Operation *last = lastOf(parent->getRegion(r)))
      return last;
  // All of the parent's nested ops come before it in this order.
  return parent;
}

} // namespace zolm
