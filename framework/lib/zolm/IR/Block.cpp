// Operation lists and block arguments

#include "zolm/IR/Block.h"

#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

using namespace zolm;

// Keeps a block's linked operations and heap-allocated arguments consistent. Adding or moving an
// op sets its owner and invalidates its order index, and recomputeOpOrder numbers the whole list
// afresh; inserting or erasing an argument renumbers those after it. On destruction the ops first
// drop their references, then are destroyed from the back, and the arguments go last, when the
// block's own ops no longer use them.
Block::~Block() {
  assert(!parent && "erase a block through its region (or remove it first)");
  // Uses between the block's own ops must go before any op is destroyed.
  dropAllReferences();
  while (!empty()) {
    Operation *op = &back();
    op->remove();
    op->destroy();
  }
  for (BlockArgument arg : arguments) {
    assert(arg.use_empty() && "destroying a block argument that still has uses");
    delete arg.getArgImpl();
  }
}

Operation *Block::getParentOp() const { return parent ? parent->getParentOp() : nullptr; }

bool Block::isEntryBlock() const { return parent && &parent->front() == this; }

void Block::erase() {
  assert(parent && "erasing a block that is not in a region");
  // Must come before the delete, as the destructor asserts that the block has no parent.
  parent->remove(this);
  delete this;
}


// Arguments


BlockArgument Block::addArgument(Type type, Location loc) {
  auto *impl = new detail::BlockArgumentImpl(type, this, getNumArguments(), loc);
  arguments.push_back(BlockArgument(impl));
  return arguments.back();
}

void Block::addArguments(TypeRange types, quarn::ArrayRef<Location> locs) {
  assert(types.size() == locs.size() && "one location per argument");
  arguments.reserve(arguments.size() + types.size());
  for (size_t i = 0, e = types.size(); i < e; ++i)
    addArgument(types[i], locs[i]);
}

BlockArgument Block::insertArgument(unsigned index, Type type, Location loc) {
  assert(index <= getNumArguments() && "argument index out of range");
  auto *impl = new detail::BlockArgumentImpl(type, this, index, loc);
  arguments.insert(arguments.begin() + index, BlockArgument(impl));
  // Each argument stores its own position, so those after the new one move up: inserting at 1
  // among three turns the old 1 and 2 into 2 and 3.
  for (unsigned i = index + 1, e = getNumArguments(); i < e; ++i)
    arguments[i].getArgImpl()->index = i;
  return arguments[index];
}

void Block::eraseArgument(unsigned index) {
  assert(index < getNumArguments() && "argument index out of range");
  BlockArgument arg = arguments[index];
  assert(arg.use_empty() && "erasing a block argument that still has uses");
  delete arg.getArgImpl();
  arguments.erase(arguments.begin() + index);
  for (unsigned i = index, e = getNumArguments(); i < e; ++i)
    arguments[i].getArgImpl()->index = i;
}


// Operations


Block::iterator Block::insert(iterator where, Operation *op) {
  assert(!op->block && "inserting an operation that is already in a block");
  assert((where == end() || where->block == this) &&
         "insertion point of another block (was its anchor moved?)");
  decltype(operations)::insertBefore(where, op);
  op->block = this;
  op->orderIndex = Operation::kInvalidOrderIndex;
  return iterator(op);
}

void Block::splice(iterator where, Block &source, iterator first, iterator last) {
  assert((where == end() || where->block == this) && "splice point of another block");
  if (first == last)
    return;
  // The moved ops only need their owner updated: the run is relinked as a
  // whole, without unlinking each op on its own.
  detail::IListNode *head = first.getNode();
  // Must be read before the links change. `last` is exclusive, so its predecessor is the final
  // moved node, even when `last` is the end of the list.
  detail::IListNode *tail = last.getNode()->prev;
  for (iterator it = first; it != last; ++it) {
    assert(it->block == &source && "splicing ops of another block");
    it->block = this;
    it->orderIndex = Operation::kInvalidOrderIndex;
  }
  (void)source;
  // Closes the gap in the source first, then links the run in front of `where`. The steps also
  // work within one block, and with where equal to last they restore the old order. `where` must
  // not lie inside the moved run, since the links would then form a loop.
  head->prev->next = last.getNode();
  last.getNode()->prev = head->prev;
  detail::IListNode *next = where.getNode();
  head->prev = next->prev;
  tail->next = next;
  next->prev->next = head;
  next->prev = tail;
}

bool Block::mightHaveTerminator() const {
  return !empty() && back().mightHaveTrait<OpTrait::IsTerminator>();
}

Operation *Block::getTerminator() const {
  assert(mightHaveTerminator() && "block has no terminator");
  return &back();
}

Block::OpRange Block::without_terminator() const {
  iterator last = end();
  // Steps back over the last op only when it may be a terminator; otherwise the range covers the
  // whole block, and an empty block gives an empty range.
  if (mightHaveTerminator())
    --last;
  return OpRange(begin(), last);
}

void Block::dropAllReferences() {
  for (Operation &op : *this)
    op.dropAllReferences();
}

void Block::dropAllDefinedValueUses() {
  for (BlockArgument arg : arguments)
    arg.dropAllUses();
  for (Operation &op : *this)
    op.dropAllDefinedValueUses();
}

void Block::recomputeOpOrder() {
  validOpOrder = true;
  unsigned index = 0;
  for (Operation &op : *this) {
    // Indexes rise by the stride (0, kOrderStride, twice that), which leaves unused numbers
    // between neighbours.
    op.orderIndex = index;
    index += Operation::kOrderStride;
  }
}
