// Constant vectors and tensors
//
// `DenseElementsAttr` holds one value per element of a statically shaped
// vector or tensor of integers, index or floats, in row-major order. A
// splat stores one value for all elements; an attribute whose elements are
// all equal is always stored as a splat, so equal contents mean one object.
// Scalable vector types hold splats only.
//
// The `get` functions return null on values that do not fit the type (wrong
// count, another element type or width, a non-number attribute such as a
// poison value, a dynamic or unranked shape): callers handle null.
//
// `getValues<T>()` reads the elements as T = Attribute (IntegerAttr or
// FloatAttr), APInt, APFloat, bool, int64_t (sign-extended; zero-extended
// for unsigned types), uint64_t or double, splats expanded to every element.

#ifndef ZOLM_IR_DENSEELEMENTSATTR_H
#define ZOLM_IR_DENSEELEMENTSATTR_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributeInterfaces.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace zolm {

namespace detail {
struct DenseIntOrFPElementsAttrStorage;
}

class DenseElementsAttr;

/// Random-access iterator over the elements, yielding values (not references).
template <typename T> class DenseElementIterator {
public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = T;

  DenseElementIterator() = default;
  DenseElementIterator(const detail::DenseIntOrFPElementsAttrStorage *storage, int64_t index)
      : storage(storage), index(index) {}

  T operator*() const;
  T operator[](difference_type n) const { return *(*this + n); }
  DenseElementIterator &operator++() { ++index; return *this; }
  DenseElementIterator operator++(int) { auto old = *this; ++index; return old; }
  DenseElementIterator &operator--() { --index; return *this; }
  DenseElementIterator operator--(int) { auto old = *this; --index; return old; }
  DenseElementIterator &operator+=(difference_type n) { index += n; return *this; }
  DenseElementIterator &operator-=(difference_type n) { index -= n; return *this; }
  friend DenseElementIterator operator+(DenseElementIterator it, difference_type n) { return it += n; }
  friend DenseElementIterator operator+(difference_type n, DenseElementIterator it) { return it += n; }
  friend DenseElementIterator operator-(DenseElementIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const DenseElementIterator &a, const DenseElementIterator &b) {
    return difference_type(a.index - b.index);
  }
  friend bool operator==(const DenseElementIterator &a, const DenseElementIterator &b) {
    return a.index == b.index;
  }
  friend std::strong_ordering operator<=>(const DenseElementIterator &a,
                                          const DenseElementIterator &b) {
    return a.index <=> b.index;
  }

private:
  const detail::DenseIntOrFPElementsAttrStorage *storage = nullptr;
  int64_t index = 0;
};

template <typename T> class DenseElementRange {
public:
  using iterator = DenseElementIterator<T>;
  DenseElementRange(iterator first, iterator last) : first(first), last(last) {}
  iterator begin() const { return first; }
  iterator end() const { return last; }
  size_t size() const { return size_t(last - first); }
  bool empty() const { return first == last; }
  T operator[](size_t i) const { return first[std::ptrdiff_t(i)]; }
  T front() const { return *first; }
  T back() const { return *(last - 1); }

private:
  iterator first, last;
};

class DenseElementsAttr : public Attribute {
public:
  using Attribute::Attribute;
  DenseElementsAttr() = default;
  explicit DenseElementsAttr(const Attribute &attr) : Attribute(attr) {}
  static bool classof(Attribute attr);

  /// Element attributes in row-major order, or one for a splat: IntegerAttr
  /// (BoolAttr for i1) or FloatAttr of exactly the element type.
  static DenseElementsAttr get(ShapedType type, quarn::ArrayRef<Attribute> values);
  /// A splat of `value`.
  static DenseElementsAttr get(ShapedType type, Attribute value);
  /// For i1 element types.
  static DenseElementsAttr get(ShapedType type, bool value);
  static DenseElementsAttr get(ShapedType type, quarn::ArrayRef<bool> values);
  /// Each of the element width (64 for index); one value makes a splat.
  static DenseElementsAttr get(ShapedType type, quarn::ArrayRef<quarn::APInt> values);
  /// Each of the element type's semantics; one value makes a splat.
  static DenseElementsAttr get(ShapedType type, quarn::ArrayRef<quarn::APFloat> values);

  /// Whether `type` can hold dense elements at all.
  static bool isValidType(ShapedType type);

  ShapedType getType() const;
  Type getElementType() const;
  int64_t getNumElements() const;
  int64_t size() const { return getNumElements(); }
  bool empty() const { return getNumElements() == 0; }
  bool isSplat() const;

  /// The value of every element of a splat (asserts `isSplat()`).
  template <typename T> T getSplatValue() const {
    assert(isSplat() && "not a splat");
    if constexpr (std::is_base_of_v<Attribute, T> && !std::is_same_v<T, Attribute>)
      return quarn::cast<T>(*DenseElementIterator<Attribute>(getStorage(), 0));
    else
      return *DenseElementIterator<T>(getStorage(), 0);
  }
  template <typename T> DenseElementRange<T> getValues() const {
    return DenseElementRange<T>(value_begin<T>(), value_end<T>());
  }
  template <typename T> DenseElementIterator<T> value_begin() const {
    return DenseElementIterator<T>(getStorage(), 0);
  }
  template <typename T> DenseElementIterator<T> value_end() const {
    return DenseElementIterator<T>(getStorage(), getNumElements());
  }

  /// The same elements in `newType` (same element type and count); null otherwise.
  DenseElementsAttr reshape(ShapedType newType) const;
  /// A splat of the same value in `newType` (same element type); null when
  /// this is not a splat.
  DenseElementsAttr resizeSplat(ShapedType newType) const;

  /// The packed element bytes (one element for a splat): each element in
  /// the fewest whole bytes that hold its width, little-endian.
  quarn::ArrayRef<char> getRawData() const;

protected:
  const detail::DenseIntOrFPElementsAttrStorage *getStorage() const;
};

/// The one storage kind behind DenseElementsAttr.
class DenseIntOrFPElementsAttr
    : public AttrBase<DenseIntOrFPElementsAttr, DenseElementsAttr,
                      detail::DenseIntOrFPElementsAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.dense_int_or_fp_elements";
  ShapedType getType() const { return DenseElementsAttr::getType(); }
};

/// Dense elements of integer or index type.
class DenseIntElementsAttr : public DenseIntOrFPElementsAttr {
public:
  using DenseIntOrFPElementsAttr::DenseIntOrFPElementsAttr;
  DenseIntElementsAttr() = default;
  explicit DenseIntElementsAttr(const Attribute &attr) : DenseIntOrFPElementsAttr(attr) {}
  static bool classof(Attribute attr);
  using iterator = DenseElementIterator<quarn::APInt>;
  iterator begin() const { return value_begin<quarn::APInt>(); }
  iterator end() const { return value_end<quarn::APInt>(); }
};

/// Dense elements of float type.
class DenseFPElementsAttr : public DenseIntOrFPElementsAttr {
public:
  using DenseIntOrFPElementsAttr::DenseIntOrFPElementsAttr;
  DenseFPElementsAttr() = default;
  explicit DenseFPElementsAttr(const Attribute &attr) : DenseIntOrFPElementsAttr(attr) {}
  static bool classof(Attribute attr);
  using iterator = DenseElementIterator<quarn::APFloat>;
  iterator begin() const { return value_begin<quarn::APFloat>(); }
  iterator end() const { return value_end<quarn::APFloat>(); }
};

template <> Attribute DenseElementIterator<Attribute>::operator*() const;
template <> quarn::APInt DenseElementIterator<quarn::APInt>::operator*() const;
template <> quarn::APFloat DenseElementIterator<quarn::APFloat>::operator*() const;
template <> bool DenseElementIterator<bool>::operator*() const;
template <> int64_t DenseElementIterator<int64_t>::operator*() const;
template <> uint64_t DenseElementIterator<uint64_t>::operator*() const;
template <> double DenseElementIterator<double>::operator*() const;

} // namespace zolm

#endif // ZOLM_IR_DENSEELEMENTSATTR_H
