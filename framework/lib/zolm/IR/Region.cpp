// Block lists

#include "zolm/IR/Region.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/Operation.h"

using namespace zolm;

Region::~Region() { clear(); }

ZolmContext *Region::getContext() const {
  assert(container && "a free-standing region has no context");
  return container->getContext();
}

Location Region::getLoc() const {
  assert(container && "a free-standing region has no location");
  return container->getLoc();
}

Region *Region::getParentRegion() const {
  return container ? container->getParentRegion() : nullptr;
}

unsigned Region::getRegionNumber() const {
  assert(container && "a free-standing region has no number");
  return static_cast<unsigned>(this - container->getRegions().data());
}

bool Region::isAncestor(Region *other) const {
  for (; other; other = other->getParentRegion())
    if (other == this)
      return true;
  return false;
}

Region::iterator Region::insert(iterator where, Block *block) {
  assert(!block->parent && "inserting a block that is already in a region");
  decltype(blocks)::insertBefore(where, block);
  block->parent = this;
  return iterator(block);
}

Block &Region::emplaceBlock() {
  Block *block = new Block();
  push_back(block);
  return *block;
}

void Region::remove(Block *block) {
  assert(block->parent == this && "removing a block of another region");
  decltype(blocks)::unlink(block);
  block->parent = nullptr;
}

void Region::moveBlockBefore(iterator where, Block *block) {
  if (block->parent)
    block->parent->remove(block);
  insert(where, block);
}

void Region::takeBody(Region &other) {
  if (&other == this)
    return;
  clear();
  while (!other.empty()) {
    Block *block = &other.front();
    other.remove(block);
    push_back(block);
  }
}

void Region::clear() {
  // Drop every use inside the region before destroying anything, so blocks
  // can go in any order.
  dropAllReferences();
  while (!empty()) {
    Block *block = &back();
    remove(block);
    delete block;
  }
}

void Region::dropAllReferences() {
  for (Block &block : *this)
    block.dropAllReferences();
}

void Region::cloneInto(Region *dest, iterator destPos, IRMapping &mapper) {
  assert(dest != this && "cloning a region into itself");
  if (empty())
    return;
  // Blocks and their arguments first, so that ops can refer to any block's
  // values whatever the block order.
  quarn::SmallVector<std::pair<Block *, Block *>, 4> clonedBlocks;
  for (Block &block : *this) {
    Block *newBlock = new Block();
    mapper.map(&block, newBlock);
    for (BlockArgument arg : block.getArguments())
      mapper.map(arg, newBlock->addArgument(arg.getType(), arg.getLoc()));
    dest->insert(destPos, newBlock);
    clonedBlocks.emplace_back(&block, newBlock);
  }
  for (auto [oldBlock, newBlock] : clonedBlocks)
    for (Operation &op : *oldBlock)
      newBlock->push_back(op.clone(mapper));
  // An op may use a value defined later in the region (graph regions, or a
  // block placed after its user): remap what was cloned before its
  // definition.
  for (auto [oldBlock, newBlock] : clonedBlocks) {
    (void)oldBlock;
    newBlock->walk([&](Operation *op) {
      for (OpOperand &operand : op->getOpOperands())
        if (Value mapped = mapper.lookupOrNull(operand.get()))
          operand.set(mapped);
    });
  }
}
