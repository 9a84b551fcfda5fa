// Fixed or scalable sizes
//
// A size in bits (or bytes) that is either fixed or a known minimum times the
// runtime vector scale. Reading a scalable size as a plain number is a fatal
// error, since it has no single value.

#ifndef QUARN_TYPESIZE_H
#define QUARN_TYPESIZE_H

#include "quarn/ErrorHandling.h"

#include <cassert>
#include <cstdint>
#include <type_traits>

namespace quarn {

class TypeSize {
public:
  using ScalarTy = uint64_t;

  constexpr TypeSize(ScalarTy knownMin, bool isScalable) : minValue(knownMin), scalable(isScalable) {}
  static constexpr TypeSize getFixed(ScalarTy value) { return TypeSize(value, false); }
  static constexpr TypeSize getScalable(ScalarTy minValue) { return TypeSize(minValue, true); }
  static constexpr TypeSize getZero() { return TypeSize(0, false); }

  constexpr ScalarTy getKnownMinValue() const { return minValue; }
  constexpr bool isScalable() const { return scalable; }
  constexpr bool isFixed() const { return !scalable; }
  constexpr bool isZero() const { return minValue == 0; }
  constexpr bool isNonZero() const { return minValue != 0; }
  ScalarTy getFixedValue() const {
    assert(!scalable && "fixed value requested of a scalable size");
    return minValue;
  }
  constexpr bool isKnownMultipleOf(ScalarTy n) const { return n && minValue % n == 0; }

  /// Scales the size, keeping the scalable flag. (A template so that an int
  /// factor matches exactly instead of competing with the built-in product
  /// through the implicit conversion.)
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  constexpr TypeSize operator*(T factor) const {
    return TypeSize(ScalarTy(int64_t(minValue) * int64_t(factor)), scalable);
  }
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  friend constexpr TypeSize operator*(T factor, TypeSize size) {
    return size * factor;
  }
  constexpr TypeSize divideCoefficientBy(ScalarTy divisor) const {
    return TypeSize(minValue / divisor, scalable);
  }
  /// Sum of two sizes of the same kind.
  TypeSize operator+(TypeSize rhs) const {
    assert(scalable == rhs.scalable && "adding fixed and scalable sizes");
    return TypeSize(minValue + rhs.minValue, scalable);
  }

  friend constexpr bool operator==(TypeSize a, TypeSize b) {
    return a.minValue == b.minValue && a.scalable == b.scalable;
  }
  friend constexpr bool operator!=(TypeSize a, TypeSize b) { return !(a == b); }

  /// The plain value of a fixed size; fatal for a scalable one.
  operator ScalarTy() const {
    if (scalable)
      report_fatal_error("Cannot implicitly convert a scalable size to a fixed-width size in "
                         "`TypeSize::operator ScalarTy()`");
    return minValue;
  }

private:
  ScalarTy minValue;
  bool scalable;
};

} // namespace quarn

#endif // QUARN_TYPESIZE_H
