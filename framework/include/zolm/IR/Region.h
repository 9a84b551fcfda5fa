// A list of blocks owned by an operation
//
// A region owns its blocks (an intrusive list) and belongs to one operation:
// regions live inside their op's allocation, so a Region never moves; bodies
// move between regions with `takeBody`.

#ifndef ZOLM_IR_REGION_H
#define ZOLM_IR_REGION_H

#include "zolm/IR/IntrusiveList.h"
#include "zolm/IR/Walk.h"
#include "zolm/IR/Location.h"

#include "quarn/Casting.h"

#include <iterator>

namespace zolm {
class Block;
class IRMapping;
class Operation;
class ZolmContext;

class Region {
public:
  using iterator = detail::IListIterator<Block>;
  using reverse_iterator = std::reverse_iterator<iterator>;

  /// A region of `container` (null for a free-standing region, as in an
  /// OperationState).
  explicit Region(Operation *container = nullptr) : container(container) {}
  /// Destroys the blocks; uses between them are dropped first.
  ~Region();
  Region(const Region &) = delete;
  Region &operator=(const Region &) = delete;

  ZolmContext *getContext() const;
  Location getLoc() const;

  Operation *getParentOp() const { return container; }
  /// The region holding the parent op, or null.
  Region *getParentRegion() const;
  /// This region's index among its parent op's regions.
  unsigned getRegionNumber() const;
  /// Whether `other` is this region or nested inside it.
  bool isAncestor(Region *other) const;
  bool isProperAncestor(Region *other) const { return this != other && isAncestor(other); }

  //===--------------------------------------------------------------------===//
  // Blocks
  //===--------------------------------------------------------------------===//

  iterator begin() const { return blocks.begin(); }
  iterator end() const { return blocks.end(); }
  reverse_iterator rbegin() const { return blocks.rbegin(); }
  reverse_iterator rend() const { return blocks.rend(); }
  bool empty() const { return blocks.empty(); }
  Block &front() const { return blocks.front(); }
  Block &back() const { return blocks.back(); }
  /// O(n).
  size_t getNumBlocks() const { return blocks.size(); }
  bool hasOneBlock() const { return !empty() && std::next(begin()) == end(); }

  /// A view of the block list.
  class BlockListRef {
  public:
    explicit BlockListRef(Region *region) : region(region) {}
    iterator begin() const { return region->begin(); }
    iterator end() const { return region->end(); }
    bool empty() const { return region->empty(); }
    size_t size() const { return region->getNumBlocks(); }
    Block &front() const { return region->front(); }
    Block &back() const { return region->back(); }
    void push_back(Block *block) const { region->push_back(block); }
    iterator insert(iterator where, Block *block) const { return region->insert(where, block); }

  private:
    Region *region;
  };
  BlockListRef getBlocks() { return BlockListRef(this); }

  /// Takes ownership of a detached block.
  void push_back(Block *block) { insert(end(), block); }
  void push_front(Block *block) { insert(begin(), block); }
  iterator insert(iterator where, Block *block);
  /// Appends a new empty block and returns it.
  Block &emplaceBlock();
  /// Unlinks `block` without destroying it (the caller owns it then).
  void remove(Block *block);
  /// Moves `block` (of any region) before `where` of this region.
  void moveBlockBefore(iterator where, Block *block);

  /// Destroys this region's blocks and moves `other`'s blocks here.
  void takeBody(Region &other);
  /// Destroys every block.
  void clear();
  /// Calls `dropAllReferences` on every block.
  void dropAllReferences();

  /// Clones the blocks into `dest` before `destPos`, mapping values and
  /// blocks through `mapper` (filled as blocks, arguments, ops and results
  /// are cloned).
  void cloneInto(Region *dest, iterator destPos, IRMapping &mapper);
  void cloneInto(Region *dest, IRMapping &mapper) { cloneInto(dest, dest->end(), mapper); }

  //===--------------------------------------------------------------------===//
  // Operations of all blocks
  //===--------------------------------------------------------------------===//

  /// The operations of kind OpT directly in this region's blocks, in order.
  template <typename OpT> class OpIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = OpT;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = OpT;

    OpIterator(const Region *region, bool atEnd);
    OpT operator*() const;
    OpIterator &operator++() {
      advance();
      skipToMatch();
      return *this;
    }
    friend bool operator==(const OpIterator &a, const OpIterator &b) {
      return a.blockIt == b.blockIt && a.opIt == b.opIt;
    }
    friend bool operator!=(const OpIterator &a, const OpIterator &b) { return !(a == b); }

  private:
    void advance();
    void skipToMatch();

    iterator blockIt, blockEnd;
    detail::IListIterator<Operation> opIt;
  };
  template <typename OpT> class OpRange {
  public:
    explicit OpRange(const Region *region) : region(region) {}
    OpIterator<OpT> begin() const { return OpIterator<OpT>(region, false); }
    OpIterator<OpT> end() const { return OpIterator<OpT>(region, true); }
    bool empty() const { return begin() == end(); }

  private:
    const Region *region;
  };
  template <typename OpT> OpRange<OpT> getOps() const { return OpRange<OpT>(this); }

  /// Walks every operation nested in this region (defined in Operation.h).
  template <WalkOrder Order = WalkOrder::PostOrder, typename FnT> auto walk(FnT &&callback);

private:
  friend class Operation;

  detail::IList<Block> blocks;
  Operation *container;
};

} // namespace zolm

// Region's inline members reach into blocks and operations; the headers
// include each other after their class definitions (see Operation.h).
#include "zolm/IR/Block.h"
#include "zolm/IR/Operation.h"

#endif // ZOLM_IR_REGION_H
