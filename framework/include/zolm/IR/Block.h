// A list of operations with arguments
//
// A block owns its operations (an intrusive list: O(1) insert and remove) and
// its arguments. Regions own blocks. Operations carry an order index inside
// their block, kept lazily, so `Operation::isBeforeInBlock` is O(1) amortized.

#ifndef ZOLM_IR_BLOCK_H
#define ZOLM_IR_BLOCK_H

#include "zolm/IR/IntrusiveList.h"
#include "zolm/IR/Walk.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <iterator>

namespace zolm {
class Operation;
class Region;

class Block : public detail::IListNode {
public:
  using iterator = detail::IListIterator<Operation>;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using BlockArgListType = quarn::ArrayRef<BlockArgument>;

  Block() = default;
  /// Destroys the operations (their uses are dropped first) and arguments.
  /// The block must not be in a region any more.
  ~Block();
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;

  //===--------------------------------------------------------------------===//
  // Place in the IR
  //===--------------------------------------------------------------------===//

  Region *getParent() const { return parent; }
  /// The operation owning the region of this block, or null.
  Operation *getParentOp() const;
  bool isEntryBlock() const;
  /// Unlinks this block from its region and destroys it.
  void erase();

  //===--------------------------------------------------------------------===//
  // Arguments
  //===--------------------------------------------------------------------===//

  BlockArgument addArgument(Type type, Location loc);
  /// One argument per type; `locs` must hold one location per type.
  void addArguments(TypeRange types, quarn::ArrayRef<Location> locs);
  /// Inserts an argument at `index`, renumbering the later ones.
  BlockArgument insertArgument(unsigned index, Type type, Location loc);
  /// Removes argument `index`, which must have no uses.
  void eraseArgument(unsigned index);
  BlockArgListType getArguments() const { return arguments; }
  BlockArgument getArgument(unsigned index) const { return arguments[index]; }
  unsigned getNumArguments() const { return static_cast<unsigned>(arguments.size()); }
  TypeRange getArgumentTypes() const { return TypeRange(ValueRange(getArguments())); }
  bool args_empty() const { return arguments.empty(); }

  //===--------------------------------------------------------------------===//
  // Operations
  //===--------------------------------------------------------------------===//

  iterator begin() const { return operations.begin(); }
  iterator end() const { return operations.end(); }
  reverse_iterator rbegin() const { return operations.rbegin(); }
  reverse_iterator rend() const { return operations.rend(); }
  bool empty() const { return operations.empty(); }
  Operation &front() const { return operations.front(); }
  Operation &back() const { return operations.back(); }
  /// O(n).
  size_t getNumOperations() const { return operations.size(); }

  /// A view of the operation list; the block itself is the list.
  class OpListRef {
  public:
    explicit OpListRef(Block *block) : block(block) {}
    iterator begin() const { return block->begin(); }
    iterator end() const { return block->end(); }
    reverse_iterator rbegin() const { return block->rbegin(); }
    reverse_iterator rend() const { return block->rend(); }
    bool empty() const { return block->empty(); }
    size_t size() const { return block->getNumOperations(); }
    Operation &front() const { return block->front(); }
    Operation &back() const { return block->back(); }
    void push_back(Operation *op) const { block->push_back(op); }
    void push_front(Operation *op) const { block->push_front(op); }
    iterator insert(iterator where, Operation *op) const { return block->insert(where, op); }
    void splice(iterator where, Block &source, iterator first, iterator last) const {
      block->splice(where, source, first, last);
    }

  private:
    Block *block;
  };
  OpListRef getOperations() { return OpListRef(this); }

  /// Inserting takes ownership of a detached operation.
  void push_back(Operation *op) { insert(end(), op); }
  void push_front(Operation *op) { insert(begin(), op); }
  /// Inserts `op` before `where`, which must be an iterator of this block.
  iterator insert(iterator where, Operation *op);
  /// Moves [first, last) of `source` before `where` of this block.
  void splice(iterator where, Block &source, iterator first, iterator last);
  /// Moves all of `source`'s operations before `where`.
  void splice(iterator where, Block &source) {
    splice(where, source, source.begin(), source.end());
  }

  /// The last operation, which must be a terminator (or an op that might be
  /// one: unregistered).
  Operation *getTerminator() const;
  /// Whether the last operation might be a terminator.
  bool mightHaveTerminator() const;

  /// The operations, without the last one when it might be a terminator.
  class OpRange {
  public:
    OpRange(iterator first, iterator last) : first(first), last(last) {}
    iterator begin() const { return first; }
    iterator end() const { return last; }
    bool empty() const { return first == last; }

  private:
    iterator first, last;
  };
  OpRange without_terminator() const;

  /// Calls `dropAllReferences` on every operation.
  void dropAllReferences();
  /// Drops every use of the arguments and of the results of the operations.
  void dropAllDefinedValueUses();

  //===--------------------------------------------------------------------===//
  // Order of operations
  //===--------------------------------------------------------------------===//

  bool isOpOrderValid() const { return validOpOrder; }
  void invalidateOpOrder() { validOpOrder = false; }
  /// Renumbers every operation.
  void recomputeOpOrder();

  //===--------------------------------------------------------------------===//
  // Walking (defined in Operation.h)
  //===--------------------------------------------------------------------===//

  template <WalkOrder Order = WalkOrder::PostOrder, typename FnT> auto walk(FnT &&callback);

private:
  friend class Operation;
  friend class Region;

  detail::IList<Operation> operations;
  quarn::SmallVector<BlockArgument, 2> arguments;
  Region *parent = nullptr;
  bool validOpOrder = false;
};

} // namespace zolm

// Block's inline members dereference operation iterators.
#include "zolm/IR/Operation.h"

#endif // ZOLM_IR_BLOCK_H
