// Power-of-two alignments
//
// `Align` is a power of two stored as its base-2 logarithm; `MaybeAlign` is
// an optional `Align` (constructing it from 0 gives none).

#ifndef QUARN_ALIGNMENT_H
#define QUARN_ALIGNMENT_H

#include "quarn/MathExtras.h"

#include <cassert>
#include <cstdint>
#include <optional>

namespace quarn {

class Align {
public:
  /// Alignment 1.
  constexpr Align() = default;
  /// `value` must be a power of two.
  explicit constexpr Align(uint64_t value) : shift(uint8_t(Log2_64(value))) {
    assert(isPowerOf2_64(value) && "alignment is not a power of two");
  }
  static constexpr Align fromLog2(unsigned log2Value) {
    assert(log2Value < 64);
    Align a;
    a.shift = uint8_t(log2Value);
    return a;
  }

  constexpr uint64_t value() const { return uint64_t(1) << shift; }
  constexpr unsigned log2() const { return shift; }

  friend constexpr bool operator==(Align a, Align b) { return a.shift == b.shift; }
  friend constexpr bool operator!=(Align a, Align b) { return a.shift != b.shift; }
  friend constexpr bool operator<(Align a, Align b) { return a.shift < b.shift; }
  friend constexpr bool operator<=(Align a, Align b) { return a.shift <= b.shift; }
  friend constexpr bool operator>(Align a, Align b) { return a.shift > b.shift; }
  friend constexpr bool operator>=(Align a, Align b) { return a.shift >= b.shift; }

private:
  uint8_t shift = 0;
};

constexpr unsigned Log2(Align a) { return a.log2(); }

class MaybeAlign : public std::optional<Align> {
  using Base = std::optional<Align>;

public:
  constexpr MaybeAlign() = default;
  constexpr MaybeAlign(std::nullopt_t) {}
  constexpr MaybeAlign(Align a) : Base(a) {}
  /// None for 0, else `value` must be a power of two.
  explicit constexpr MaybeAlign(uint64_t value) {
    assert((value == 0 || isPowerOf2_64(value)) && "alignment is not a power of two");
    if (value) Base::operator=(Align(value));
  }

  /// The alignment, or 1 when there is none.
  constexpr Align valueOrOne() const { return has_value() ? **this : Align(); }

  // Non-template comparisons: std::optional's templates are ambiguous for a
  // derived class.
  friend constexpr bool operator==(const MaybeAlign &a, const MaybeAlign &b) {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend constexpr bool operator!=(const MaybeAlign &a, const MaybeAlign &b) { return !(a == b); }
};

} // namespace quarn

#endif // QUARN_ALIGNMENT_H
