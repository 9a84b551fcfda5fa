// Vector with inline storage
//
// `SmallVector<T, N>` keeps up to N elements inside the object and moves to
// the heap only beyond that. Functions take `SmallVectorImpl<T> &` so callers
// choose N; out-parameters of that type are appended to, never cleared.
//
// The inline buffer of a SmallVector sits right after its SmallVectorImpl
// base; the base finds it through `SmallVectorLayout` to tell inline from heap
// storage without storing another pointer.

#ifndef QUARN_SMALLVECTOR_H
#define QUARN_SMALLVECTOR_H

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace quarn {

namespace detail {
/// Grows capacity for SmallVector: reports a fatal error when the size would
/// exceed the 32-bit counters or memory is exhausted.
[[noreturn]] void reportSmallVectorOverflow();
[[noreturn]] void reportBadAlloc();

// Mirrors the member order and types of SmallVectorImpl (pointer, then two 32-bit counters).
// Nothing stores data in it; its size and alignment feed the offset calculation in firstInline()
// and the default inline count, so a field added to SmallVectorImpl has to be added here too.
struct SmallVectorHeader {
  void *begin;
  uint32_t size;
  uint32_t capacity;
};
// Models "header, then first T" so that offsetof gives the padding T needs. On a 64-bit platform
// the header takes 16 bytes: a double starts at offset 16, while a type aligned to 32 starts at
// offset 32.
template <typename T> struct SmallVectorLayout {
  alignas(SmallVectorHeader) char header[sizeof(SmallVectorHeader)];
  alignas(T) char firstElement[sizeof(T)];
};
} // namespace detail

// The part that does not depend on N. The slots [beginX, beginX + sz) hold constructed objects,
// the slots from sz up to cap are raw memory, and sz never exceeds cap. That split decides whether
// a method assigns to a slot or constructs in it with placement new. Growth replaces beginX, so it
// invalidates iterators, pointers and references into the vector.
template <typename T> class SmallVectorImpl {
public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T &;
  using const_reference = const T &;
  using pointer = T *;
  using const_pointer = const T *;
  using iterator = T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  // A copied base would have no inline storage of its own to point at. SmallVector builds copies
  // by constructing Impl(N) first and then assigning the elements.
  SmallVectorImpl(const SmallVectorImpl &) = delete;

  iterator begin() { return beginX; }
  iterator end() { return beginX + sz; }
  const_iterator begin() const { return beginX; }
  const_iterator end() const { return beginX + sz; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  size_t size() const { return sz; }
  bool empty() const { return sz == 0; }
  size_t capacity() const { return cap; }
  // Bounded by the 32-bit sz and cap fields, not by size_t.
  static constexpr size_t max_size() { return UINT32_MAX; }
  T *data() { return beginX; }
  const T *data() const { return beginX; }

  T &operator[](size_t i) { assert(i < sz && "index out of range"); return beginX[i]; }
  const T &operator[](size_t i) const { assert(i < sz && "index out of range"); return beginX[i]; }
  T &front() { assert(sz); return beginX[0]; }
  const T &front() const { assert(sz); return beginX[0]; }
  T &back() { assert(sz); return beginX[sz - 1]; }
  const T &back() const { assert(sz); return beginX[sz - 1]; }

  // Both overloads rely on emplace_back's ordering, so v.push_back(v[0]) works even when the
  // vector is full and has to reallocate.
  void push_back(const T &value) { emplace_back(value); }
  void push_back(T &&value) { emplace_back(std::move(value)); }

  template <typename... Args> T &emplace_back(Args &&...args) {
    if (sz < cap) {
      ::new ((void *)end()) T(std::forward<Args>(args)...);
    } else {
      // Construct into the new buffer before the old elements move, so an
      // argument that refers into this vector stays valid.
      size_t newCap = grownCapacity(sz + 1);
      T *newElts = allocate(newCap);
      ::new ((void *)(newElts + sz)) T(std::forward<Args>(args)...);
      // sz still holds the old count here, so moveToBuffer relocates the old elements only and
      // leaves the one just built at newElts[sz] alone.
      moveToBuffer(newElts, newCap);
    }
    // Counted only after construction, so the destructor never sees a slot that holds no object.
    ++sz;
    return back();
  }

  void pop_back() {
    assert(sz && "pop_back on empty vector");
    // After the decrement end() points at the former last element, which is the one to destroy.
    --sz;
    end()->~T();
  }
  // Moves the last element out before pop_back destroys the moved-from slot. The vector must not
  // be empty.
  T pop_back_val() {
    T result = std::move(back());
    pop_back();
    return result;
  }

  // Ends the elements' lifetimes but keeps the buffer and its capacity, so refilling up to cap
  // needs no allocation.
  void clear() {
    destroyRange(begin(), end());
    sz = 0;
  }
  /// Drops elements beyond n; n must not exceed the size.
  void truncate(size_t n) {
    assert(n <= sz);
    destroyRange(begin() + n, end());
    sz = uint32_t(n);
  }

  // May allocate more than n, because growTo applies the doubling rule: with cap 4, reserve(5)
  // yields a capacity of 9. It never shrinks.
  void reserve(size_t n) {
    if (n > cap) growTo(n);
  }

  void resize(size_t n) {
    if (n < sz) return truncate(n);
    reserve(n);
    // T() value-initialises, so new ints or pointers start as zero instead of indeterminate.
    for (T *it = end(), *e = begin() + n; it != e; ++it) ::new ((void *)it) T();
    sz = uint32_t(n);
  }
  void resize(size_t n, const T &value) {
    if (n < sz) return truncate(n);
    append(n - sz, value);
  }

  // The new slots are raw memory, hence the uninitialized fill. Without growth `value` can be used
  // directly even if it is an element here, since existing elements do not move.
  void append(size_t n, const T &value) {
    // n is a size_t, so the sum is computed in 64 bits on a 64-bit platform and is not cut to 32
    // bits before growTo checks it.
    if (sz + n > cap) {
      T copy(value); // `value` may live in this vector
      growTo(sz + n);
      std::uninitialized_fill_n(end(), n, copy);
    } else {
      std::uninitialized_fill_n(end(), n, value);
    }
    sz = uint32_t(sz + n);
  }
  // Integral types are excluded so that append(3, 7) on a vector of int selects the
  // count-and-value overload instead of treating two ints as iterators.
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  void append(It first, It last) {
    // Forward iterators can be walked twice: once to count, so that at most one reallocation
    // happens, and once to copy. Single-pass input iterators take the branch that appends one
    // element at a time.
    if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                    typename std::iterator_traits<It>::iterator_category>) {
      size_t n = size_t(std::distance(first, last));
      if (sz + n > cap) {
        // A range inside this vector must survive the reallocation.
        if constexpr (std::is_pointer_v<It> &&
                      std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T>) {
          // std::less gives a total order even for pointers into unrelated arrays, which the
          // built-in < does not promise.
          std::less<const T *> less;
          if (n && !less(first, begin()) && less(first, end())) {
            // The position is saved as an index because growTo frees or abandons the old buffer.
            // With [1,2,3,4] at cap 4, append(begin() + 1, end()) has offset 1 and n 3; growTo(7)
            // gives cap 9, the range is re-based onto the new buffer, and the result is
            // 1,2,3,4,2,3,4.
            size_t offset = size_t(first - begin());
            growTo(sz + n);
            first = begin() + offset;
            last = first + n;
          } else {
            growTo(sz + n);
          }
        } else {
          // Only plain pointers to T are re-based. A caller passing another iterator kind over
          // this same vector, such as rbegin() and rend(), has to reserve the room first.
          growTo(sz + n);
        }
      }
      std::uninitialized_copy(first, last, end());
      sz = uint32_t(sz + n);
    } else {
      for (; first != last; ++first) emplace_back(*first);
    }
  }
  void append(std::initializer_list<T> values) { append(values.begin(), values.end()); }
  /// Appends every element of a range (ArrayRef, another vector, ...).
  template <typename Range, typename = decltype(std::begin(std::declval<Range &>()))>
  void append(Range &&range) {
    append(std::begin(range), std::end(range));
  }

  void assign(size_t n, const T &value) {
    if (n > cap) {
      // The copy must come before clear(), which would destroy `value` if it is an element of this
      // vector. Clearing before growTo also avoids moving elements that are about to be replaced.
      T copy(value);
      clear();
      growTo(n);
      std::uninitialized_fill_n(begin(), n, copy);
      sz = uint32_t(n);
      return;
    }
    // Live slots are assigned, raw slots are constructed, surplus ones are destroyed. With 5
    // elements, n = 3 assigns 3 and destroys 2; n = 7 within capacity assigns 5 and constructs 2.
    std::fill_n(begin(), std::min<size_t>(n, sz), value);
    if (n > sz) std::uninitialized_fill_n(end(), n - sz, value);
    else destroyRange(begin() + n, end());
    sz = uint32_t(n);
  }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  void assign(It first, It last) {
    // The old elements are destroyed before the range is read, so the range must not lie in this
    // vector. The overload taking any range has the same precondition.
    clear();
    append(first, last);
  }
  void assign(std::initializer_list<T> values) {
    clear();
    append(values);
  }
  template <typename Range, typename = decltype(std::begin(std::declval<Range &>()))>
  void assign(Range &&range) {
    clear();
    append(std::begin(range), std::end(range));
  }

  iterator erase(const_iterator pos) {
    assert(pos >= begin() && pos < end() && "erase position out of range");
    T *p = const_cast<T *>(pos);
    // Shifts the tail down by one, which leaves a moved-from duplicate in the last slot for
    // pop_back to destroy. The returned pointer then names the element that followed the erased
    // one, or equals end() if the last was erased.
    std::move(p + 1, end(), p);
    pop_back();
    return p;
  }
  iterator erase(const_iterator first, const_iterator last) {
    assert(first >= begin() && first <= last && last <= end() && "erase range out of range");
    T *f = const_cast<T *>(first);
    T *newEnd = std::move(const_cast<T *>(last), end(), f);
    destroyRange(newEnd, end());
    sz = uint32_t(newEnd - begin());
    return f;
  }

  iterator insert(const_iterator pos, const T &value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T &&value) { return emplace(pos, std::move(value)); }
  template <typename... Args> iterator emplace(const_iterator pos, Args &&...args) {
    assert(pos >= begin() && pos <= end() && "insert position out of range");
    // Kept as an index because emplace_back below may reallocate and leave pos dangling.
    size_t index = size_t(pos - begin());
    // Build the element first: an argument may refer into this vector.
    T value(std::forward<Args>(args)...);
    // Also covers the empty vector, so the code below can rely on back() existing.
    if (index == sz) {
      emplace_back(std::move(value));
      return begin() + index;
    }
    // Opens a gap by moving the last element into a new slot and shifting the rest up. Inserting x
    // at index 1 of [a,b,c]: the append gives [a,b,_,c], the backward move gives [a,_,b,c], and
    // the assignment gives [a,x,b,c]. end() already counts the new slot, hence the offsets 2 and
    // 1.
    emplace_back(std::move(back()));
    std::move_backward(begin() + index, end() - 2, end() - 1);
    begin()[index] = std::move(value);
    return begin() + index;
  }
  iterator insert(const_iterator pos, size_t n, const T &value) {
    size_t index = size_t(pos - begin());
    assert(index <= sz && "insert position out of range");
    T copy(value);
    append(n, copy);
    // The new elements were appended at the end and are rotated into place: inserting two x at
    // index 0 of [a,b] goes through [a,b,x,x] to [x,x,a,b].
    std::rotate(begin() + index, end() - n, end());
    return begin() + index;
  }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  iterator insert(const_iterator pos, It first, It last) {
    size_t index = size_t(pos - begin());
    assert(index <= sz && "insert position out of range");
    // The old size marks where the appended block begins; for single-pass iterators its length is
    // not known beforehand.
    size_t oldSize = sz;
    append(first, last);
    std::rotate(begin() + index, begin() + oldSize, end());
    return begin() + index;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> values) {
    return insert(pos, values.begin(), values.end());
  }

  void swap(SmallVectorImpl &rhs) {
    if (this == &rhs) return;
    // Buffers can change owner only when both are on the heap. An inline buffer is part of its
    // object, so otherwise elements are exchanged one by one.
    if (!isSmall() && !rhs.isSmall()) {
      std::swap(beginX, rhs.beginX);
      std::swap(sz, rhs.sz);
      std::swap(cap, rhs.cap);
      return;
    }
    SmallVectorImpl *smaller = sz <= rhs.sz ? this : &rhs;
    SmallVectorImpl *larger = smaller == this ? &rhs : this;
    larger->reserve(smaller->sz);
    smaller->reserve(larger->sz);
    // Taken before the sizes change. With sizes 2 and 5, two pairs are swapped, three elements are
    // move-constructed into the smaller vector's raw slots, and truncate(2) destroys their
    // moved-from remains in the larger one.
    size_t common = smaller->sz;
    for (size_t i = 0; i < common; ++i) std::swap(beginX[i], rhs.beginX[i]);
    std::uninitialized_move(larger->begin() + common, larger->end(), smaller->end());
    smaller->sz = larger->sz;
    larger->truncate(common);
  }

  SmallVectorImpl &operator=(const SmallVectorImpl &rhs) {
    if (this == &rhs) return *this;
    size_t n = rhs.sz;
    if (n <= sz) {
      std::copy(rhs.begin(), rhs.end(), begin());
      truncate(n);
      return *this;
    }
    if (n > cap) {
      // Old elements are dropped first so that growTo does not move them for nothing. sz is then
      // 0, so the uninitialized_copy below copies all of rhs; in the other branch it copies only
      // what lies beyond the assigned part.
      clear();
      growTo(n);
    } else {
      std::copy(rhs.begin(), rhs.begin() + sz, begin());
    }
    std::uninitialized_copy(rhs.begin() + sz, rhs.end(), end());
    sz = uint32_t(n);
    return *this;
  }

  // Leaves rhs empty on each path except self-assignment. The cost depends on rhs: a heap buffer
  // changes hands in constant time, inline elements are moved individually.
  SmallVectorImpl &operator=(SmallVectorImpl &&rhs) {
    if (this == &rhs) return *this;
    if (!rhs.isSmall()) {
      // Steal the heap buffer.
      destroyRange(begin(), end());
      if (!isSmall()) std::free(beginX);
      beginX = rhs.beginX;
      sz = rhs.sz;
      cap = rhs.cap;
      // The elements now belong to this vector, so rhs forgets them without destroying them.
      rhs.resetToSmall();
      return *this;
    }
    size_t n = rhs.sz;
    if (n <= sz) {
      std::move(rhs.begin(), rhs.end(), begin());
      truncate(n);
    } else {
      if (n > cap) {
        clear();
        growTo(n);
      } else {
        std::move(rhs.begin(), rhs.begin() + sz, begin());
      }
      std::uninitialized_move(rhs.begin() + sz, rhs.end(), end());
      sz = uint32_t(n);
    }
    rhs.clear();
    return *this;
  }

  SmallVectorImpl &operator=(std::initializer_list<T> values) {
    assign(values);
    return *this;
  }

  friend bool operator==(const SmallVectorImpl &a, const SmallVectorImpl &b) {
    return a.sz == b.sz && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const SmallVectorImpl &a, const SmallVectorImpl &b) {
    return !(a == b);
  }
  friend bool operator<(const SmallVectorImpl &a, const SmallVectorImpl &b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  }

protected:
  explicit SmallVectorImpl(unsigned inlineCapacity)
      : beginX(firstInline()), sz(0), cap(inlineCapacity) {}
  // Protected and non-virtual: a vector cannot be deleted through a SmallVectorImpl pointer.
  ~SmallVectorImpl() {
    destroyRange(begin(), end());
    if (!isSmall()) std::free(beginX);
  }

  // The address alone tells the two states apart; the buffer may be passed to free only when this
  // returns false.
  bool isSmall() const { return beginX == firstInline(); }
  void resetToSmall() {
    beginX = firstInline();
    sz = 0;
    cap = 0; // the base does not know N; the next growth allocates
  }

private:
  // Computes the address just past the header, padded for T, from `this` alone. It is valid only
  // because SmallVector lists its storage base directly after this one.
  T *firstInline() const {
    return reinterpret_cast<T *>(const_cast<char *>(reinterpret_cast<const char *>(this)) +
                                 offsetof(detail::SmallVectorLayout<T>, firstElement));
  }

  static void destroyRange(T *first, T *last) {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (; first != last; ++first) first->~T();
  }

  size_t grownCapacity(size_t minSize) const {
    if (minSize > max_size()) detail::reportSmallVectorOverflow();
    // The + 1 lets a capacity of 0 grow to 1. Widening to size_t first keeps the doubling from
    // wrapping in 32 bits, and the result is then capped at max_size().
    size_t grown = size_t(cap) * 2 + 1;
    return std::min<size_t>(std::max(grown, minSize), max_size());
  }
  static T *allocate(size_t n) {
    void *p = nullptr;
    // malloc aligns only up to max_align_t, so over-aligned types need aligned_alloc. Memory from
    // either call is released with free.
    if constexpr (alignof(T) <= alignof(std::max_align_t))
      p = std::malloc(n * sizeof(T));
    else
      p = std::aligned_alloc(alignof(T), ((n * sizeof(T) + alignof(T) - 1) / alignof(T)) * alignof(T));
    if (!p) detail::reportBadAlloc();
    return static_cast<T *>(p);
  }
  /// Moves the elements into `newElts` (of capacity newCap) and frees the old
  /// heap buffer.
  void moveToBuffer(T *newElts, size_t newCap) {
    // Trivially copyable types have trivial destructors, so a byte copy relocates them with no
    // destroy pass. sz is left unchanged for the caller to update.
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (sz) std::memcpy((void *)newElts, (const void *)beginX, sz * sizeof(T));
    } else {
      std::uninitialized_move(begin(), end(), newElts);
      destroyRange(begin(), end());
    }
    if (!isSmall()) std::free(beginX);
    beginX = newElts;
    cap = uint32_t(newCap);
  }
  void growTo(size_t minSize) {
    size_t newCap = grownCapacity(minSize);
    moveToBuffer(allocate(newCap), newCap);
  }
  template <typename, unsigned> friend class SmallVector;

  T *beginX;
  uint32_t sz;
  uint32_t cap;
};

// Raw bytes, not an array of T, so no T is constructed until the vector adds one and T needs no
// default constructor.
template <typename T, unsigned N> struct SmallVectorStorage {
  alignas(T) char inlineElements[N * sizeof(T)];
};
// Holds no elements but keeps the alignment of T, so the address firstInline() computes stays
// suitably aligned.
template <typename T> struct alignas(T) SmallVectorStorage<T, 0> {};

/// The default inline element count: fills the object to about 64 bytes.
template <typename T> constexpr unsigned defaultSmallVectorInlineCount() {
  constexpr size_t header = sizeof(detail::SmallVectorHeader);
  constexpr size_t preferred = 64;
  // With a 16-byte header, int gets 48 / 4 = 12 slots. Types of 48 bytes or more get 1, where the
  // division could otherwise give 0.
  constexpr size_t n = sizeof(T) >= preferred - header ? 1 : (preferred - header) / sizeof(T);
  return unsigned(n);
}

// Adds the inline storage and the constructors; the element logic stays in the base. The order of
// the two base classes matters, since firstInline() expects the storage right behind the
// SmallVectorImpl part.
template <typename T, unsigned N = defaultSmallVectorInlineCount<T>()>
class SmallVector : public SmallVectorImpl<T>, SmallVectorStorage<T, N> {
  using Impl = SmallVectorImpl<T>;

public:
  SmallVector() : Impl(N) {
    if constexpr (N > 0)
      assert(this->isSmall() &&
             static_cast<void *>(this->beginX) ==
                 static_cast<void *>(static_cast<SmallVectorStorage<T, N> *>(this)->inlineElements) &&
             "inline storage must follow the header");
  }
  ~SmallVector() = default;

  // Parentheses and braces differ: SmallVector<int> v(3) holds three zeros, while v{3} holds the
  // single value 3.
  explicit SmallVector(size_t n) : Impl(N) { this->resize(n); }
  SmallVector(size_t n, const T &value) : Impl(N) { this->assign(n, value); }
  template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
  SmallVector(It first, It last) : Impl(N) {
    this->append(first, last);
  }
  SmallVector(std::initializer_list<T> values) : Impl(N) { this->append(values); }
  /// From any range whose elements convert to T (ArrayRef, std::vector, ...).
  template <typename Range,
            typename = std::enable_if_t<
                !std::is_base_of_v<Impl, std::decay_t<Range>> &&
                std::is_convertible_v<decltype(*std::begin(std::declval<Range &>())), T>>>
  explicit SmallVector(Range &&range) : Impl(N) {
    // Types derived from Impl are excluded above; otherwise this forwarding template would be a
    // better match than the copy constructor for a non-const SmallVector.
    this->append(std::begin(range), std::end(range));
  }

  SmallVector(const SmallVector &rhs) : Impl(N) {
    if (!rhs.empty()) Impl::operator=(rhs);
  }
  // Accepts a vector of the same T with any inline count, as does the matching move constructor.
  SmallVector(const Impl &rhs) : Impl(N) {
    if (!rhs.empty()) Impl::operator=(rhs);
  }
  SmallVector(SmallVector &&rhs) : Impl(N) {
    if (!rhs.empty()) moveFrom(rhs, /*sameInlineCapacity=*/true);
  }
  SmallVector(Impl &&rhs) : Impl(N) {
    if (!rhs.empty()) moveFrom(rhs);
  }

  SmallVector &operator=(const SmallVector &rhs) {
    Impl::operator=(rhs);
    return *this;
  }
  SmallVector &operator=(const Impl &rhs) {
    Impl::operator=(rhs);
    return *this;
  }
  SmallVector &operator=(SmallVector &&rhs) {
    if (this != &rhs) moveFrom(rhs, /*sameInlineCapacity=*/true);
    return *this;
  }
  SmallVector &operator=(Impl &&rhs) {
    if (this != &rhs) moveFrom(rhs);
    return *this;
  }
  SmallVector &operator=(std::initializer_list<T> values) {
    this->assign(values);
    return *this;
  }

private:
  void moveFrom(Impl &rhs, bool sameInlineCapacity = false) {
    // With no inline capacity a non-empty rhs of our own type is on the heap;
    // saying so statically also keeps GCC from warning about the (empty)
    // inline path.
    if ((N == 0 && sameInlineCapacity && !rhs.empty()) || !rhs.isSmall()) {
      // Steal the heap buffer. rhs returns to its inline buffer with capacity
      // zero (the base does not know N): correct, it just regrows earlier.
      this->destroyRange(this->begin(), this->end());
      if (!this->isSmall()) std::free(this->beginX);
      this->beginX = rhs.beginX;
      this->sz = rhs.sz;
      // The capacity is that of the stolen buffer, which can be below N when rhs had a smaller
      // inline count.
      this->cap = rhs.cap;
      rhs.resetToSmall();
      return;
    }
    Impl::operator=(std::move(rhs));
  }
};

// Needed next to the overload below: for two SmallVector objects std::swap would match exactly,
// while the SmallVectorImpl version needs a derived-to-base conversion.
template <typename T, unsigned N>
void swap(SmallVector<T, N> &a, SmallVector<T, N> &b) { a.swap(b); }
template <typename T> void swap(SmallVectorImpl<T> &a, SmallVectorImpl<T> &b) { a.swap(b); }

} // namespace quarn

#endif // QUARN_SMALLVECTOR_H
