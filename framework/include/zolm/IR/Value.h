// SSA values, results, block arguments, operands
//
// A `Value` is a nullable handle to a value's storage, compared by identity.
// Every value heads an intrusive, doubly linked list of the `OpOperand`s that
// use it, so adding, removing or redirecting one use is O(1) and replacing all
// uses costs one step per use. New uses join the front of the list.
//
// Storage: results live inside their operation's allocation, directly before
// the `Operation` object (see Operation.h); block arguments are allocated by
// their block. The value kind shares the low three bits of the type pointer:
// 0-5 is the number of an "inline" result (16 bytes, numbers 0-5), 6 an
// "outline" result that stores its number, 7 a block argument.

#ifndef ZOLM_IR_VALUE_H
#define ZOLM_IR_VALUE_H

#include "zolm/IR/Location.h"
#include "zolm/IR/Types.h"

#include "quarn/Casting.h"
#include "quarn/Hashing.h"
#include "quarn/STLExtras.h"

#include <cstdint>
#include <iterator>

namespace zolm {
class Block;
class BlockArgument;
class OpOperand;
class OpResult;
class Operation;
class Region;
class Value;

namespace detail {

/// The part every value shares: its type and kind, and its first use.
class alignas(8) ValueImpl {
public:
  /// Results 0 to kMaxInlineResult are inline results.
  static constexpr unsigned kMaxInlineResult = 5;
  static constexpr unsigned kOutlineResult = 6;
  static constexpr unsigned kBlockArgument = 7;

  ValueImpl(const ValueImpl &) = delete;
  ValueImpl &operator=(const ValueImpl &) = delete;

  Type getType() const {
    return Type::getFromOpaquePointer(reinterpret_cast<const void *>(typeAndKind & ~kKindMask));
  }
  void setType(Type type) { typeAndKind = encode(type, getKind()); }
  unsigned getKind() const { return static_cast<unsigned>(typeAndKind & kKindMask); }
  bool isBlockArgument() const { return getKind() == kBlockArgument; }
  bool isOpResult() const { return !isBlockArgument(); }

  OpOperand *getFirstUse() const { return firstUse; }
  bool hasUses() const { return firstUse != nullptr; }

protected:
  ValueImpl(Type type, unsigned kind) : typeAndKind(encode(type, kind)) {}
  ~ValueImpl() = default;

private:
  friend class zolm::OpOperand;
  friend class zolm::Value;
  static constexpr uintptr_t kKindMask = 7;
  static uintptr_t encode(Type type, unsigned kind) {
    auto bits = reinterpret_cast<uintptr_t>(type.getAsOpaquePointer());
    assert((bits & kKindMask) == 0 && "type storage must be 8-byte aligned");
    return bits | kind;
  }

  uintptr_t typeAndKind;
  OpOperand *firstUse = nullptr;
};

/// A result of an operation. Results are laid out in reverse order before the
/// operation: inline results at `op - 16 * (n + 1)` bytes, outline results
/// below all six inline ones.
class OpResultImpl : public ValueImpl {
public:
  unsigned getResultNumber() const;
  Operation *getOwner() const;

protected:
  using ValueImpl::ValueImpl;
};

class InlineOpResult final : public OpResultImpl {
public:
  InlineOpResult(Type type, unsigned resultNumber) : OpResultImpl(type, resultNumber) {
    assert(resultNumber <= kMaxInlineResult);
  }
};

class OutlineOpResult final : public OpResultImpl {
public:
  OutlineOpResult(Type type, unsigned resultNumber)
      : OpResultImpl(type, kOutlineResult), resultNumber(resultNumber) {}
  unsigned resultNumber;
};

/// A block argument: owned by its block, which numbers its arguments.
class BlockArgumentImpl final : public ValueImpl {
public:
  BlockArgumentImpl(Type type, Block *owner, unsigned index, Location loc)
      : ValueImpl(type, kBlockArgument), owner(owner), loc(loc), index(index) {}

  Block *owner;
  Location loc;
  unsigned index;
};

static_assert(sizeof(InlineOpResult) == 16, "inline results must stay two words");

} // namespace detail


// OpOperand


/// One use of a value by an operation: an entry in the value's use list.
/// Operands live in their operation's operand storage and are neither copied
/// nor moved by users.
class OpOperand {
public:
  OpOperand(Operation *owner, Value value);
  ~OpOperand() { removeFromCurrent(); }
  OpOperand(const OpOperand &) = delete;
  OpOperand &operator=(const OpOperand &) = delete;

  Value get() const;
  /// Points this operand at `value` (which may be null), moving the use.
  void set(Value value);
  Operation *getOwner() const { return owner; }
  unsigned getOperandNumber() const;
  /// Unlinks this use and leaves the operand null.
  void drop();
  bool is(Value value) const;

  /// The next use of the same value, or null.
  OpOperand *getNextOperandUsingThisValue() const { return nextUse; }

  /// Relinks this operand in place of `other`, which is left unlinked and
  /// null. Operand storage uses it when it moves its elements.
  void takeFrom(OpOperand &other);

private:
  friend class Value;
  void insertInto(detail::ValueImpl *value);
  void removeFromCurrent();

  detail::ValueImpl *value = nullptr;
  OpOperand *nextUse = nullptr;
  OpOperand **back = nullptr;
  Operation *owner;
};


// Use iteration


/// Iterates the uses of one value in use-list order.
class ValueUseIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = OpOperand;
  using difference_type = std::ptrdiff_t;
  using pointer = OpOperand *;
  using reference = OpOperand &;

  ValueUseIterator(OpOperand *use = nullptr) : use(use) {}
  OpOperand &operator*() const { return *use; }
  OpOperand *operator->() const { return use; }
  ValueUseIterator &operator++() {
    use = use->getNextOperandUsingThisValue();
    return *this;
  }
  ValueUseIterator operator++(int) {
    ValueUseIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(ValueUseIterator a, ValueUseIterator b) { return a.use == b.use; }
  friend bool operator!=(ValueUseIterator a, ValueUseIterator b) { return a.use != b.use; }

private:
  OpOperand *use;
};

/// Iterates the owners of the uses of one value (an owner that uses the
/// value twice appears twice).
class ValueUserIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = Operation *;
  using difference_type = std::ptrdiff_t;
  using pointer = Operation **;
  using reference = Operation *;

  ValueUserIterator(OpOperand *use = nullptr) : it(use) {}
  Operation *operator*() const { return it->getOwner(); }
  ValueUserIterator &operator++() {
    ++it;
    return *this;
  }
  ValueUserIterator operator++(int) {
    ValueUserIterator old = *this;
    ++it;
    return old;
  }
  friend bool operator==(ValueUserIterator a, ValueUserIterator b) { return a.it == b.it; }
  friend bool operator!=(ValueUserIterator a, ValueUserIterator b) { return a.it != b.it; }

private:
  ValueUseIterator it;
};

template <typename It> class IteratorRange {
public:
  IteratorRange(It first, It last) : first(first), last(last) {}
  It begin() const { return first; }
  It end() const { return last; }
  bool empty() const { return first == last; }

private:
  It first, last;
};

using use_range = IteratorRange<ValueUseIterator>;
using user_range = IteratorRange<ValueUserIterator>;


// Value, OpResult, BlockArgument


class Value {
public:
  constexpr Value(std::nullptr_t = nullptr) {}
  Value(detail::ValueImpl *impl) : impl(impl) {}

  explicit operator bool() const { return impl != nullptr; }
  friend bool operator==(Value a, Value b) { return a.impl == b.impl; }
  friend bool operator!=(Value a, Value b) { return a.impl != b.impl; }
  bool operator<(Value other) const { return impl < other.impl; }

  Type getType() const { return impl->getType(); }
  /// Changes the type in place; the caller keeps the IR valid.
  void setType(Type type) { impl->setType(type); }
  ZolmContext *getContext() const { return getType().getContext(); }

  /// The operation that defines this value, or null for a block argument.
  Operation *getDefiningOp() const;
  /// The defining operation as `OpTy`, or null when it is of another kind or
  /// there is none.
  template <typename OpTy> OpTy getDefiningOp() const {
    return quarn::dyn_cast_or_null<OpTy>(getDefiningOp());
  }
  /// The defining operation's location, or the block argument's.
  Location getLoc() const;
  /// The region holding the definition (null for a top-level operation).
  Region *getParentRegion() const;
  /// The block holding the definition (null for a detached operation).
  Block *getParentBlock() const;

  use_range getUses() const { return {ValueUseIterator(impl->firstUse), ValueUseIterator()}; }
  user_range getUsers() const {
    return {ValueUserIterator(impl->firstUse), ValueUserIterator()};
  }
  bool use_empty() const { return impl->firstUse == nullptr; }
  bool hasOneUse() const {
    return impl->firstUse && !impl->firstUse->getNextOperandUsingThisValue();
  }
  unsigned getNumUses() const;

  /// Points every use of this value at `newValue`.
  void replaceAllUsesWith(Value newValue) const;
  /// As above, except the uses owned by `exceptedUser`.
  void replaceAllUsesExcept(Value newValue, Operation *exceptedUser) const;
  /// Replaces the uses for which `shouldReplace` answers true.
  void replaceUsesWithIf(Value newValue,
                         quarn::function_ref<bool(OpOperand &)> shouldReplace) const;
  /// Leaves every use null.
  void dropAllUses() const;

  detail::ValueImpl *getImpl() const { return impl; }
  const void *getAsOpaquePointer() const { return impl; }
  static Value getFromOpaquePointer(const void *pointer) {
    return Value(static_cast<detail::ValueImpl *>(const_cast<void *>(pointer)));
  }

  /// Every value is a Value (for the casting helpers).
  static bool classof(Value) { return true; }

  friend quarn::hash_code hash_value(Value value) {
    return quarn::hash_value(static_cast<const void *>(value.impl));
  }
  template <typename H> friend H AbslHashValue(H h, Value value) {
    return H::combine(std::move(h), static_cast<const void *>(value.impl));
  }

protected:
  detail::ValueImpl *impl = nullptr;
};

/// A result of an operation.
class OpResult : public Value {
public:
  OpResult(std::nullptr_t = nullptr) {}
  OpResult(detail::OpResultImpl *impl) : Value(impl) {}
  explicit OpResult(Value value) : Value(value) {
    assert((!value || classof(value)) && "not an operation result");
  }

  unsigned getResultNumber() const { return getResultImpl()->getResultNumber(); }
  Operation *getOwner() const { return getResultImpl()->getOwner(); }

  static bool classof(Value value) { return value && value.getImpl()->isOpResult(); }

private:
  detail::OpResultImpl *getResultImpl() const {
    return static_cast<detail::OpResultImpl *>(impl);
  }
};

/// An argument of a block.
class BlockArgument : public Value {
public:
  BlockArgument(std::nullptr_t = nullptr) {}
  BlockArgument(detail::BlockArgumentImpl *impl) : Value(impl) {}
  explicit BlockArgument(Value value) : Value(value) {
    assert((!value || classof(value)) && "not a block argument");
  }

  Block *getOwner() const { return getArgImpl()->owner; }
  unsigned getArgNumber() const { return getArgImpl()->index; }
  Location getLoc() const { return getArgImpl()->loc; }
  void setLoc(Location loc) { getArgImpl()->loc = loc; }

  static bool classof(Value value) { return value && value.getImpl()->isBlockArgument(); }

private:
  friend class Block;
  detail::BlockArgumentImpl *getArgImpl() const {
    return static_cast<detail::BlockArgumentImpl *>(impl);
  }
};

static_assert(sizeof(OpResult) == sizeof(Value) && sizeof(BlockArgument) == sizeof(Value),
              "value handles are reinterpreted as arrays of Value");


// Inline definitions


inline OpOperand::OpOperand(Operation *owner, Value value) : owner(owner) {
  if (value)
    insertInto(value.getImpl());
}
inline Value OpOperand::get() const { return Value(value); }
inline bool OpOperand::is(Value other) const { return value == other.getImpl(); }
inline void OpOperand::insertInto(detail::ValueImpl *newValue) {
  value = newValue;
  nextUse = newValue->firstUse;
  if (nextUse)
    nextUse->back = &nextUse;
  back = &newValue->firstUse;
  newValue->firstUse = this;
}
inline void OpOperand::removeFromCurrent() {
  if (!back)
    return;
  *back = nextUse;
  if (nextUse)
    nextUse->back = back;
  back = nullptr;
  nextUse = nullptr;
}
inline void OpOperand::set(Value newValue) {
  removeFromCurrent();
  value = nullptr;
  if (newValue)
    insertInto(newValue.getImpl());
}
inline void OpOperand::drop() {
  removeFromCurrent();
  value = nullptr;
}
inline void OpOperand::takeFrom(OpOperand &other) {
  assert(!back && "target operand must be unlinked");
  value = other.value;
  nextUse = other.nextUse;
  back = other.back;
  if (back)
    *back = this;
  if (nextUse)
    nextUse->back = &nextUse;
  other.value = nullptr;
  other.nextUse = nullptr;
  other.back = nullptr;
}

inline unsigned detail::OpResultImpl::getResultNumber() const {
  unsigned kind = getKind();
  if (kind <= kMaxInlineResult)
    return kind;
  return static_cast<const OutlineOpResult *>(this)->resultNumber;
}

inline Operation *detail::OpResultImpl::getOwner() const {
  // Inline result n sits n + 1 slots below the operation; outline result n
  // sits (n - 6) + 1 slots below the six inline results.
  unsigned kind = getKind();
  const char *self = reinterpret_cast<const char *>(this);
  if (kind <= kMaxInlineResult)
    return reinterpret_cast<Operation *>(const_cast<char *>(self) +
                                         (kind + 1) * sizeof(InlineOpResult));
  unsigned outlineIndex = static_cast<const OutlineOpResult *>(this)->resultNumber -
                          (kMaxInlineResult + 1);
  return reinterpret_cast<Operation *>(
      const_cast<char *>(self) + (outlineIndex + 1) * sizeof(OutlineOpResult) +
      (kMaxInlineResult + 1) * sizeof(InlineOpResult));
}

namespace detail {
/// The storage of result `n` of `op`, found from the layout alone.
inline OpResultImpl *getOpResultImpl(const Operation *op, unsigned n) {
  char *base = reinterpret_cast<char *>(const_cast<Operation *>(op));
  if (n <= ValueImpl::kMaxInlineResult)
    return reinterpret_cast<InlineOpResult *>(base) - (n + 1);
  char *inlineStart = base - (ValueImpl::kMaxInlineResult + 1) * sizeof(InlineOpResult);
  return reinterpret_cast<OutlineOpResult *>(inlineStart) -
         (n - ValueImpl::kMaxInlineResult);
}
} // namespace detail

} // namespace zolm

#endif // ZOLM_IR_VALUE_H
