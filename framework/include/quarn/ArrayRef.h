// Non-owning array views
//
// `ArrayRef<T>` is a read-only view of contiguous elements; `MutableArrayRef`
// allows writing them. Neither owns storage: a view built from a temporary
// (an initializer list, a returned vector) dangles after the full expression.

#ifndef QUARN_ARRAYREF_H
#define QUARN_ARRAYREF_H

#include "quarn/SmallVector.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarn {

// Holds a pointer and a length over elements stored elsewhere and derives narrower views from
// them. Narrowing methods return a new view and leave the current one as it was. Those that take a
// count either return the whole view or end in the two-argument slice, while drop_while and
// take_while build the result from a pair of pointers. MutableArrayRef reuses this storage and
// redeclares the accessors so that they give out writable elements. Comparison goes through
// equals, and the deduction guides at the end choose T from the argument. Index and range checks
// are asserts, so callers must keep to them in builds that define NDEBUG.
template <typename T> class [[nodiscard]] ArrayRef {
public:
  using value_type = T;
  using pointer = const T *;
  using const_pointer = const T *;
  using reference = const T &;
  using const_reference = const T &;
  using iterator = const T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;
  using size_type = size_t;
  using difference_type = ptrdiff_t;

  constexpr ArrayRef() = default;
  constexpr ArrayRef(std::nullopt_t) {}
  /// A view of exactly one element.
  constexpr ArrayRef(const T &element) : ptr(&element), len(1) {}
  constexpr ArrayRef(const T *data, size_t length) : ptr(data), len(length) {}
  // Half-open: last points one past the final element. Both pointers must belong to the same array
  // with first not after last, because the signed difference is cast to an unsigned length.
  constexpr ArrayRef(const T *first, const T *last) : ptr(first), len(size_t(last - first)) {}
  // Records data() and size() as they are now. Growing the vector later can move its elements, and
  // this view would keep the old pointer and length.
  ArrayRef(const SmallVectorImpl<T> &vec) : ptr(vec.data()), len(vec.size()) {}
  template <typename A>
  ArrayRef(const std::vector<T, A> &vec) : ptr(vec.data()), len(vec.size()) {}
  template <size_t N>
  constexpr ArrayRef(const std::array<T, N> &arr) : ptr(arr.data()), len(N) {}
  // N counts the whole array, so an ArrayRef<char> over the literal "abc" has length 4,
  // terminating zero included.
  template <size_t N> constexpr ArrayRef(const T (&arr)[N]) : ptr(arr), len(N) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
  /// Valid only while the list lives: fine for arguments, not for locals.
  constexpr ArrayRef(const std::initializer_list<T> &list)
      : ptr(list.begin() == list.end() ? nullptr : list.begin()), len(list.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  template <size_t Extent>
  constexpr ArrayRef(std::span<const T, Extent> s) : ptr(s.data()), len(s.size()) {}
  /// ArrayRef<U *> to ArrayRef<const U *>: only conversions that keep the
  /// representation of every element.
  template <typename U,
            typename = std::enable_if_t<std::is_pointer_v<T> && std::is_pointer_v<U> &&
                                        !std::is_same_v<T, U> &&
                                        std::is_convertible_v<U const *, T const *>>>
  ArrayRef(const ArrayRef<U> &other) : ptr(other.data()), len(other.size()) {}

  constexpr iterator begin() const { return ptr; }
  constexpr iterator end() const { return ptr + len; }
  constexpr reverse_iterator rbegin() const { return reverse_iterator(end()); }
  constexpr reverse_iterator rend() const { return reverse_iterator(begin()); }
  constexpr const T *data() const { return ptr; }
  constexpr size_t size() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr const T &front() const { assert(len && "front() of empty ArrayRef"); return ptr[0]; }
  constexpr const T &back() const { assert(len && "back() of empty ArrayRef"); return ptr[len - 1]; }
  constexpr const T &operator[](size_t i) const {
    assert(i < len && "index out of range");
    return ptr[i];
  }

  // Compares elements, not addresses. The length test has to come first: std::equal reads as many
  // elements from rhs as this view holds and would run past the end of a shorter one. Two empty
  // views are equal whatever their pointers.
  constexpr bool equals(ArrayRef rhs) const {
    return len == rhs.len && std::equal(begin(), end(), rhs.begin());
  }

  /// Elements [start, start + n); the range must lie inside the view.
  constexpr ArrayRef slice(size_t start, size_t n) const {
    assert(start + n <= len && "slice out of range");
    return ArrayRef(ptr + start, n);
  }
  constexpr ArrayRef slice(size_t start) const { return slice(start, len - start); }
  constexpr ArrayRef drop_front(size_t n = 1) const {
    // Checked before the subtraction because len - n is unsigned and would wrap for a larger n.
    assert(n <= len && "dropping more than the view holds");
    return slice(n, len - n);
  }
  constexpr ArrayRef drop_back(size_t n = 1) const {
    assert(n <= len && "dropping more than the view holds");
    return slice(0, len - n);
  }
  /// The first n elements, or all when there are fewer.
  constexpr ArrayRef take_front(size_t n = 1) const {
    // Expressed as a drop from the other end: with len 5 and n 2 it drops the last 3 and leaves
    // slice(0, 2). Testing n >= len first keeps len - n from wrapping.
    return n >= len ? *this : drop_back(len - n);
  }
  constexpr ArrayRef take_back(size_t n = 1) const {
    // With len 5 and n 2 this drops the first 3, leaving slice(3, 2), the elements at 3 and 4.
    return n >= len ? *this : drop_front(len - n);
  }
  // Starts the result at the first element that fails pred; later elements are not tested. If none
  // fails, the result is empty.
  template <typename Pred> ArrayRef drop_while(Pred pred) const {
    return ArrayRef(std::find_if_not(begin(), end(), pred), end());
  }
  // Stops at the same element where drop_while starts, so for a pure pred the two results together
  // cover the view.
  template <typename Pred> ArrayRef take_while(Pred pred) const {
    return ArrayRef(begin(), std::find_if_not(begin(), end(), pred));
  }

  // Copies the elements, so the result stays valid after the viewed storage is gone.
  std::vector<T> vec() const { return std::vector<T>(begin(), end()); }
  // Implicit, so passing a view where a std::vector is expected copies all the elements.
  operator std::vector<T>() const { return vec(); }
  constexpr operator std::span<const T>() const { return std::span<const T>(ptr, len); }

  // Hashes contents rather than the address, in line with equals. Mixing in the size after the
  // elements keeps neighbouring views apart in a larger hash: {1}, {2, 3} and {1, 2}, {3} feed the
  // same elements but different lengths.
  template <typename H> friend H AbslHashValue(H h, ArrayRef a) {
    return H::combine(H::combine_contiguous(std::move(h), a.data(), a.size()), a.size());
  }

private:
  const T *ptr = nullptr;
  size_t len = 0;
};

// Adds no fields: the base keeps the pointer as const T *, and data() casts it back. Constness is
// shallow, so a const MutableArrayRef still gives writable elements. Methods not redeclared here,
// such as drop_while, take_while and vec, come from the base, and the first two therefore return a
// read-only ArrayRef.
template <typename T> class [[nodiscard]] MutableArrayRef : public ArrayRef<T> {
public:
  using value_type = T;
  using pointer = T *;
  using reference = T &;
  using iterator = T *;
  using reverse_iterator = std::reverse_iterator<iterator>;

  constexpr MutableArrayRef() = default;
  constexpr MutableArrayRef(std::nullopt_t) {}
  constexpr MutableArrayRef(T &element) : ArrayRef<T>(element) {}
  constexpr MutableArrayRef(T *data, size_t length) : ArrayRef<T>(data, length) {}
  constexpr MutableArrayRef(T *first, T *last) : ArrayRef<T>(first, last) {}
  MutableArrayRef(SmallVectorImpl<T> &vec) : ArrayRef<T>(vec) {}
  template <typename A> MutableArrayRef(std::vector<T, A> &vec) : ArrayRef<T>(vec) {}
  template <size_t N> constexpr MutableArrayRef(std::array<T, N> &arr) : ArrayRef<T>(arr) {}
  template <size_t N> constexpr MutableArrayRef(T (&arr)[N]) : ArrayRef<T>(arr) {}
  template <size_t Extent>
  constexpr MutableArrayRef(std::span<T, Extent> s) : ArrayRef<T>(s.data(), s.size()) {}

  // The cast only undoes the const added by the base. Constructors that take storage accept it as
  // non-const; a new one must do the same, or this would allow writes to const objects.
  constexpr T *data() const { return const_cast<T *>(ArrayRef<T>::data()); }
  constexpr iterator begin() const { return data(); }
  // The this-> is required: size() belongs to a base that depends on T, where unqualified lookup
  // does not search.
  constexpr iterator end() const { return data() + this->size(); }
  constexpr reverse_iterator rbegin() const { return reverse_iterator(end()); }
  constexpr reverse_iterator rend() const { return reverse_iterator(begin()); }
  constexpr T &front() const { assert(!this->empty()); return data()[0]; }
  constexpr T &back() const { assert(!this->empty()); return data()[this->size() - 1]; }
  constexpr T &operator[](size_t i) const {
    assert(i < this->size() && "index out of range");
    return data()[i];
  }

  // Hides both base overloads of slice, so the one-argument form is redeclared below as well. The
  // drop and take methods are repeated for the same reason: the base versions would return
  // ArrayRef and lose write access.
  constexpr MutableArrayRef slice(size_t start, size_t n) const {
    assert(start + n <= this->size() && "slice out of range");
    return MutableArrayRef(data() + start, n);
  }
  constexpr MutableArrayRef slice(size_t start) const { return slice(start, this->size() - start); }
  constexpr MutableArrayRef drop_front(size_t n = 1) const {
    assert(n <= this->size());
    return slice(n, this->size() - n);
  }
  constexpr MutableArrayRef drop_back(size_t n = 1) const {
    assert(n <= this->size());
    return slice(0, this->size() - n);
  }
  constexpr MutableArrayRef take_front(size_t n = 1) const {
    return n >= this->size() ? *this : drop_back(this->size() - n);
  }
  constexpr MutableArrayRef take_back(size_t n = 1) const {
    return n >= this->size() ? *this : drop_front(this->size() - n);
  }
};

template <typename T> constexpr bool operator==(ArrayRef<T> a, ArrayRef<T> b) { return a.equals(b); }
template <typename T> constexpr bool operator!=(ArrayRef<T> a, ArrayRef<T> b) { return !a.equals(b); }
// Template deduction ignores implicit conversions, so the ArrayRef pair above cannot match a
// SmallVectorImpl operand. Here T is deduced from both operands, and the vector then converts to a
// view in the call to equals.
template <typename T> bool operator==(ArrayRef<T> a, const SmallVectorImpl<T> &b) {
  return a.equals(b);
}
template <typename T> bool operator==(const SmallVectorImpl<T> &a, ArrayRef<T> b) {
  return b.equals(a);
}
template <typename T> bool operator!=(ArrayRef<T> a, const SmallVectorImpl<T> &b) {
  return !a.equals(b);
}
template <typename T> bool operator!=(const SmallVectorImpl<T> &a, ArrayRef<T> b) {
  return !b.equals(a);
}

// Treats its argument as a single element whatever its type: given a std::vector<int> it returns a
// view of one vector, not of its ints. The element must outlive the view.
template <typename T> ArrayRef<T> makeArrayRef(const T &element) { return element; }
template <typename T> ArrayRef<T> makeArrayRef(const T *data, size_t length) {
  return ArrayRef<T>(data, length);
}

// Deduction guides so that `ArrayRef(vec)` works without naming T.
template <typename T> ArrayRef(const T &) -> ArrayRef<T>;
template <typename T> ArrayRef(const T *, size_t) -> ArrayRef<T>;
template <typename T> ArrayRef(const T *, const T *) -> ArrayRef<T>;
template <typename T> ArrayRef(const SmallVectorImpl<T> &) -> ArrayRef<T>;
// Needed besides the SmallVectorImpl guide: without it the const T & guide would match a
// SmallVector exactly and deduce a view of one whole vector.
template <typename T, unsigned N> ArrayRef(const SmallVector<T, N> &) -> ArrayRef<T>;
template <typename T, typename A> ArrayRef(const std::vector<T, A> &) -> ArrayRef<T>;
template <typename T, size_t N> ArrayRef(const std::array<T, N> &) -> ArrayRef<T>;
template <typename T, size_t N> ArrayRef(const T (&)[N]) -> ArrayRef<T>;

} // namespace quarn

#endif // QUARN_ARRAYREF_H
