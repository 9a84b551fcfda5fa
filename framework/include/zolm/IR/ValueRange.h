// Views over values and their types
//
// Non-owning views that let one signature accept values wherever they live:
// `ValueRange` over Value arrays, operand arrays and result lists;
// `OperandRange` over an operation's operands; `ResultRange` over its
// results; `TypeRange` over Type arrays or the types of any of the above.
// None of them copies; like ArrayRef they dangle when their source dies.

#ifndef ZOLM_IR_VALUERANGE_H
#define ZOLM_IR_VALUERANGE_H

#include "zolm/IR/Value.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

namespace zolm {
// Elements are computed on access: a view keeps a pointer, a count and sometimes a start number,
// and builds a `Value`, `OpResult` or `Type` handle when indexed or iterated. Operand and result
// views find their elements directly, while the general value view, and the type view when it is
// built over values, go through the tagged `ValueSource`, which picks the addressing rule at run
// time. Conversions run from operand or result views to the value view and from there to the type
// view. Slicing moves the start and sets a new count. Since reads go to the underlying storage, a
// later change to an operand or a value's type shows through an existing view.
class OperandRange;
class ResultRange;
class TypeRange;
class ValueRange;

namespace detail {

/// Where a run of values lives. Results are addressed through their owner
/// (from result number `offset` on) because inline and outline results
/// differ in size.
struct ValueSource {
  enum Kind : uint8_t { ValueArray, OperandArray, Results };

  // Points to a `Value` array, an `OpOperand` array or the owning `Operation`, as `kind` tells.
  // The pointer is untyped, so it must be cast according to `kind` before any arithmetic or
  // access.
  const void *base = nullptr;
  Kind kind = ValueArray;
  // Read for `Results` alone; the two array kinds move `base` instead.
  unsigned offset = 0;

  /// The same source advanced by `n` elements.
  ValueSource advance(size_t n) const {
    // Results advance by number and leave `base` on the operation, because a byte step would go
    // wrong where 16-byte inline results give way to larger outline ones. Offset 4 advanced by 3
    // gives 7, whichever form those results have.
    ValueSource result = *this;
    if (kind == Results)
      result.offset += static_cast<unsigned>(n);
    else if (kind == ValueArray)
      result.base = static_cast<const Value *>(base) + n;
    else
      result.base = static_cast<const OpOperand *>(base) + n;
    return result;
  }

  // Does no bounds check; the ranges assert in `operator[]`, but their iterators come here or to
  // the storage directly.
  Value at(size_t index) const {
    switch (kind) {
    case ValueArray:
      return static_cast<const Value *>(base)[index];
    case OperandArray:
      return static_cast<const OpOperand *>(base)[index].get();
    case Results:
      // With offset 4 and index 3 this asks for result 7, which `getOpResultImpl` finds 7 - 5 = 2
      // outline slots below the six inline results.
      return Value(getOpResultImpl(static_cast<const Operation *>(base),
                                   offset + static_cast<unsigned>(index)));
    }
    // Reached only if `kind` holds none of the three enumerators; the answer is then a null value.
    return Value();
  }
};

/// A random-access iterator that asks its range for element `index`.
template <typename Derived, typename T> class IndexedIteratorBase {
public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = T;

  // The position as the derived range counts it: relative to the view for most ranges, but the
  // absolute result number for `ResultRange`.
  size_t getIndex() const { return index; }

  Derived &operator++() {
    ++index;
    return self();
  }
  Derived operator++(int) {
    Derived old = self();
    ++index;
    return old;
  }
  Derived &operator--() {
    --index;
    return self();
  }
  Derived operator--(int) {
    Derived old = self();
    --index;
    return old;
  }
  Derived &operator+=(difference_type n) {
    // The sum is done in signed arithmetic so that a negative step works: index 5 with n = -2
    // becomes 3.
    index = static_cast<size_t>(static_cast<difference_type>(index) + n);
    return self();
  }
  Derived &operator-=(difference_type n) { return *this += -n; }
  friend Derived operator+(Derived it, difference_type n) { return it += n; }
  friend Derived operator+(difference_type n, Derived it) { return it += n; }
  friend Derived operator-(Derived it, difference_type n) { return it -= n; }
  friend difference_type operator-(const Derived &a, const Derived &b) {
    // Both sides are cast before subtracting, so an earlier iterator minus a later one is
    // negative: 2 - 5 gives -3 and not a huge unsigned number.
    return static_cast<difference_type>(a.index) - static_cast<difference_type>(b.index);
  }
  // Comparisons look at the index alone and ignore the source, so they mean something only between
  // iterators of the same range. The begin iterators of an operand range and of its slice both
  // hold 0 and compare equal though they refer to different operands.
  friend bool operator==(const Derived &a, const Derived &b) { return a.index == b.index; }
  friend bool operator!=(const Derived &a, const Derived &b) { return a.index != b.index; }
  friend bool operator<(const Derived &a, const Derived &b) { return a.index < b.index; }
  friend bool operator>(const Derived &a, const Derived &b) { return a.index > b.index; }
  friend bool operator<=(const Derived &a, const Derived &b) { return a.index <= b.index; }
  friend bool operator>=(const Derived &a, const Derived &b) { return a.index >= b.index; }
  // Returns the element by value, as `operator*` does, so the result stays usable after the
  // temporary iterator is gone.
  T operator[](difference_type n) const { return *(self() + n); }

protected:
  explicit IndexedIteratorBase(size_t index = 0) : index(index) {}
  size_t index;

private:
  // Downcasts to the concrete iterator, which is valid only while `Derived` is the very class that
  // inherits from this base.
  Derived &self() { return static_cast<Derived &>(*this); }
  const Derived &self() const { return static_cast<const Derived &>(*this); }
};

} // namespace detail


// TypeRange


/// A view of types: a Type array, or the types of a run of values.
class TypeRange {
public:
  class iterator : public detail::IndexedIteratorBase<iterator, Type> {
  public:
    iterator() = default;
    // Copies the range's fields and keeps no pointer to it, so iterators outlive a temporary
    // `TypeRange`, though not the types or values underneath.
    iterator(const TypeRange *range, size_t index)
        : IndexedIteratorBase(index), types(range->types), source(range->source),
          isTypeArray(range->isTypeArray) {}
    Type operator*() const {
      // For a value source the type is read through the value's storage, so a null value, such as
      // a dropped operand, must not be in the range.
      return isTypeArray ? types[index] : source.at(index).getType();
    }

  private:
    const Type *types = nullptr;
    detail::ValueSource source;
    bool isTypeArray = true;
  };
  using const_iterator = iterator;
  using value_type = Type;

  TypeRange() = default;
  /// One type (the range refers to `type`).
  TypeRange(const Type &type) : TypeRange(quarn::ArrayRef<Type>(type)) {}
  // The default of `isTypeArray` stays in force here, so `source` is left unused.
  TypeRange(quarn::ArrayRef<Type> types) : types(types.data()), count(types.size()) {}
  TypeRange(const quarn::SmallVectorImpl<Type> &types)
      : TypeRange(quarn::ArrayRef<Type>(types)) {}
  // The list's backing array normally dies with the full expression, so this form suits a call
  // argument and not a view that is kept in a variable.
  TypeRange(std::initializer_list<Type> types)
      : TypeRange(quarn::ArrayRef<Type>(types)) {}
  template <typename A>
  TypeRange(const std::vector<Type, A> &types) : TypeRange(quarn::ArrayRef<Type>(types)) {}
  /// Arrays of a Type subclass (e.g. ArrayRef<VectorType>): same layout.
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<Type, T> &&
                                                    !std::is_same_v<T, Type>>>
  TypeRange(quarn::ArrayRef<T> types)
      : types(reinterpret_cast<const Type *>(types.data())), count(types.size()) {
    // Indexing steps by `sizeof(Type)`, so a subclass that added a field would make the
    // reinterpreted array read at wrong positions.
    static_assert(sizeof(T) == sizeof(Type));
  }
  TypeRange(ValueRange values);
  // Operand and result ranges need their own overloads: going through `ValueRange` implicitly
  // would take two user-defined conversions, and C++ allows one.
  TypeRange(OperandRange values);
  TypeRange(ResultRange values);

  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Type operator[](size_t index) const {
    assert(index < count && "type index out of range");
    return isTypeArray ? types[index] : source.at(index).getType();
  }
  Type front() const { return (*this)[0]; }
  // On an empty range `count - 1` wraps to the largest `size_t`, which the assertion in
  // `operator[]` catches when assertions are enabled.
  Type back() const { return (*this)[count - 1]; }
  TypeRange slice(size_t start, size_t n) const;
  // `n` must not exceed `count`, because the remaining length is an unsigned difference.
  TypeRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  // Clamps rather than asserts: asking for 5 of 3 types gives all 3.
  TypeRange take_front(size_t n = 1) const { return slice(0, n < count ? n : count); }

  // Compares element by element whatever the sources are, so a `Type` array can equal the types of
  // an operand range.
  friend bool operator==(const TypeRange &a, const TypeRange &b) {
    if (a.count != b.count)
      return false;
    for (size_t i = 0; i < a.count; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  friend bool operator!=(const TypeRange &a, const TypeRange &b) { return !(a == b); }

private:
  friend class iterator;
  const Type *types = nullptr;
  detail::ValueSource source;
  size_t count = 0;
  // Selects which of `types` and `source` is live; the other keeps its default and must not be
  // read.
  bool isTypeArray = true;
};


// OperandRange


/// The values of a contiguous run of an operation's operands.
class OperandRange {
public:
  class iterator : public detail::IndexedIteratorBase<iterator, Value> {
  public:
    iterator() = default;
    // Takes the range's first operand and a position relative to it. `base` dangles if the operand
    // storage moves its elements, even when the operation itself stays alive.
    iterator(OpOperand *base, size_t index) : IndexedIteratorBase(index), base(base) {}
    Value operator*() const { return base[index].get(); }

  private:
    OpOperand *base = nullptr;
  };
  using const_iterator = iterator;
  using value_type = Value;

  OperandRange() = default;
  OperandRange(OpOperand *first, size_t count) : first(first), count(count) {}
  OperandRange(quarn::MutableArrayRef<OpOperand> operands)
      : first(operands.data()), count(operands.size()) {}

  iterator begin() const { return iterator(first, 0); }
  iterator end() const { return iterator(first, count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Value operator[](size_t index) const {
    assert(index < count && "operand index out of range");
    // Reads the operand's current value, so a `set` on it is visible here and a dropped operand
    // yields a null value.
    return first[index].get();
  }
  Value front() const { return (*this)[0]; }
  Value back() const { return (*this)[count - 1]; }
  OperandRange slice(size_t start, size_t n) const {
    assert(start + n <= count && "slice out of range");
    return OperandRange(first + start, n);
  }
  OperandRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  OperandRange drop_back(size_t n = 1) const { return slice(0, count - n); }
  OperandRange take_front(size_t n = 1) const { return slice(0, n < count ? n : count); }

  TypeRange getTypes() const { return TypeRange(*this); }
  auto getType() const { return getTypes(); }
  /// The operand number of the first operand (the range must not be empty
  /// unless it came from an operation).
  unsigned getBeginOperandIndex() const;
  // Lets `ValueRange` address the same operands without copying them.
  OpOperand *getBase() const { return first; }

private:
  OpOperand *first = nullptr;
  size_t count = 0;
};


// ResultRange


/// A contiguous run of an operation's results.
class ResultRange {
public:
  class iterator : public detail::IndexedIteratorBase<iterator, OpResult> {
  public:
    iterator() = default;
    // `index` is the absolute result number, not a position within the range; `begin` and `end`
    // already include `start`.
    iterator(Operation *owner, size_t index) : IndexedIteratorBase(index), owner(owner) {}
    OpResult operator*() const {
      return OpResult(detail::getOpResultImpl(owner, static_cast<unsigned>(index)));
    }

  private:
    Operation *owner = nullptr;
  };
  using const_iterator = iterator;
  using value_type = OpResult;

  ResultRange() = default;
  // The caller keeps `start + count` within the owner's results, since addresses are later
  // computed from the layout without consulting the operation.
  ResultRange(Operation *owner, unsigned start, unsigned count)
      : owner(owner), start(start), count(count) {}

  iterator begin() const { return iterator(owner, start); }
  // For start 2 and count 3 the iterators run from 2 up to, but not including, 5.
  iterator end() const { return iterator(owner, start + count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  OpResult operator[](size_t index) const {
    assert(index < count && "result index out of range");
    // Here the index is relative, so `start` is added: start 5 and index 1 select result 6, the
    // first outline one.
    return OpResult(detail::getOpResultImpl(owner, start + static_cast<unsigned>(index)));
  }
  OpResult front() const { return (*this)[0]; }
  OpResult back() const { return (*this)[count - 1]; }
  ResultRange slice(size_t first, size_t n) const {
    assert(first + n <= count && "slice out of range");
    // Starts add up over nested slices: a range starting at 2, sliced with (1, 2), covers results
    // 3 and 4 of the same owner.
    return ResultRange(owner, start + static_cast<unsigned>(first), static_cast<unsigned>(n));
  }
  ResultRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  ResultRange take_front(size_t n = 1) const { return slice(0, n < count ? n : count); }

  TypeRange getTypes() const { return TypeRange(*this); }
  auto getType() const { return getTypes(); }
  Operation *getOwner() const { return owner; }
  unsigned getStartIndex() const { return start; }

  /// True when no result of the range has a use.
  bool use_empty() const;
  /// Replaces the uses of each result with the matching value.
  void replaceAllUsesWith(ValueRange values) const;
  /// Replaces the uses of each result with the matching result of `op`.
  void replaceAllUsesWith(Operation *op) const;

private:
  Operation *owner = nullptr;
  unsigned start = 0;
  unsigned count = 0;
};


// ValueRange


/// Values from any source: Value arrays, operands or results.
class ValueRange {
public:
  class iterator : public detail::IndexedIteratorBase<iterator, Value> {
  public:
    iterator() = default;
    iterator(detail::ValueSource source, size_t index)
        : IndexedIteratorBase(index), source(source) {}
    Value operator*() const { return source.at(index); }

  private:
    detail::ValueSource source;
  };
  using const_iterator = iterator;
  using value_type = Value;

  ValueRange() = default;
  // Refers to `value` itself, so the handle passed in must outlive the range, not merely the value
  // it names.
  ValueRange(const Value &value) : ValueRange(quarn::ArrayRef<Value>(value)) {}
  // `source.kind` keeps its default, `ValueArray`, which matches the pointer stored here.
  ValueRange(quarn::ArrayRef<Value> values) : count(values.size()) {
    source.base = values.data();
  }
  ValueRange(const quarn::SmallVectorImpl<Value> &values)
      : ValueRange(quarn::ArrayRef<Value>(values)) {}
  ValueRange(std::initializer_list<Value> values)
      : ValueRange(quarn::ArrayRef<Value>(values)) {}
  template <typename A>
  ValueRange(const std::vector<Value, A> &values) : ValueRange(quarn::ArrayRef<Value>(values)) {}
  /// Arrays of OpResult or BlockArgument handles: same layout as Value.
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<Value, T> &&
                                                    !std::is_same_v<T, Value>>>
  ValueRange(quarn::ArrayRef<T> values) : count(values.size()) {
    // `ValueSource` steps through the array as `Value` objects, so handles of another size would
    // be misread.
    static_assert(sizeof(T) == sizeof(Value));
    source.base = reinterpret_cast<const Value *>(values.data());
  }
  // Needed beside the `ArrayRef<T>` overload because template deduction does not consider
  // conversions, so a vector of `OpResult` would not match that one.
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<Value, T> &&
                                                    !std::is_same_v<T, Value>>>
  ValueRange(const quarn::SmallVectorImpl<T> &values)
      : ValueRange(quarn::ArrayRef<T>(values)) {}
  ValueRange(OperandRange operands) : count(operands.size()) {
    source.base = operands.getBase();
    source.kind = detail::ValueSource::OperandArray;
  }
  ValueRange(ResultRange results) : count(results.size()) {
    // The owner stands in for an array pointer, and `offset` carries the first result number, so a
    // view of results 2 to 4 has offset 2 and count 3.
    source.base = results.getOwner();
    source.kind = detail::ValueSource::Results;
    source.offset = results.getStartIndex();
  }
  ValueRange(quarn::MutableArrayRef<OpOperand> operands)
      : ValueRange(OperandRange(operands)) {}
  // Takes a ready-made source; `slice` uses it to keep the kind while moving the start.
  ValueRange(detail::ValueSource source, size_t count) : source(source), count(count) {}

  iterator begin() const { return iterator(source, 0); }
  iterator end() const { return iterator(source, count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Value operator[](size_t index) const {
    assert(index < count && "value index out of range");
    return source.at(index);
  }
  Value front() const { return (*this)[0]; }
  Value back() const { return (*this)[count - 1]; }
  ValueRange slice(size_t first, size_t n) const {
    assert(first + n <= count && "slice out of range");
    return ValueRange(source.advance(first), n);
  }
  ValueRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  // An `n` above `count` wraps the unsigned length, so the caller must stay within the range.
  ValueRange drop_back(size_t n = 1) const { return slice(0, count - n); }
  ValueRange take_front(size_t n = 1) const { return slice(0, n < count ? n : count); }

  TypeRange getTypes() const { return TypeRange(*this); }
  auto getType() const { return getTypes(); }

  // Values compare by identity, not by type or content, and the kind of source plays no part: a
  // `Value` array equals an operand range that holds the same values in the same order.
  friend bool operator==(const ValueRange &a, const ValueRange &b) {
    if (a.count != b.count)
      return false;
    for (size_t i = 0; i < a.count; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  friend bool operator!=(const ValueRange &a, const ValueRange &b) { return !(a == b); }

  const detail::ValueSource &getSource() const { return source; }

private:
  detail::ValueSource source;
  size_t count = 0;
};

// Defined down here because the body needs the complete `ValueRange`. Clearing `isTypeArray` makes
// reads go through the copied source, while `types` stays null.
inline TypeRange::TypeRange(ValueRange values)
    : source(values.getSource()), count(values.size()), isTypeArray(false) {}
inline TypeRange::TypeRange(OperandRange values) : TypeRange(ValueRange(values)) {}
inline TypeRange::TypeRange(ResultRange values) : TypeRange(ValueRange(values)) {}
inline TypeRange TypeRange::slice(size_t first, size_t n) const {
  assert(first + n <= count && "slice out of range");
  // Starting from a copy keeps `isTypeArray`, so only the live pointer or source has to move.
  // Slicing (2, 3) from the types of operands 0 to 5 gives those of operands 2, 3 and 4.
  TypeRange result = *this;
  result.count = n;
  if (isTypeArray)
    result.types = types + first;
  else
    result.source = source.advance(first);
  return result;
}

} // namespace zolm

#endif // ZOLM_IR_VALUERANGE_H
