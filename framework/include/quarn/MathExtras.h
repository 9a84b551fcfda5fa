// Integer bit and arithmetic helpers
#ifndef QUARN_MATHEXTRAS_H
#define QUARN_MATHEXTRAS_H

#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace quarn {

constexpr bool isPowerOf2_32(uint32_t value) { return std::has_single_bit(value); }
constexpr bool isPowerOf2_64(uint64_t value) { return std::has_single_bit(value); }

/// Index of the highest set bit; -1 (as unsigned) for zero.
constexpr unsigned Log2_32(uint32_t value) { return 31u - unsigned(std::countl_zero(value)); }
constexpr unsigned Log2_64(uint64_t value) { return 63u - unsigned(std::countl_zero(value)); }
/// Smallest k with 2^k >= value; 0 for 0 and 1.
constexpr unsigned Log2_64_Ceil(uint64_t value) {
  return value <= 1 ? 0u : 64u - unsigned(std::countl_zero(value - 1));
}

constexpr unsigned countLeadingZeros64(uint64_t v) { return unsigned(std::countl_zero(v)); }
constexpr unsigned countTrailingZeros64(uint64_t v) { return unsigned(std::countr_zero(v)); }
constexpr unsigned popcount64(uint64_t v) { return unsigned(std::popcount(v)); }

/// Smallest power of two strictly greater than value (0 on overflow).
constexpr uint64_t NextPowerOf2(uint64_t value) {
  return value >= (uint64_t(1) << 63) ? 0 : std::bit_ceil(value + 1);
}
/// Smallest power of two >= value (value 0 gives 1).
constexpr uint64_t PowerOf2Ceil(uint64_t value) { return value <= 1 ? 1 : std::bit_ceil(value); }

/// ceil(numerator / denominator) for unsigned values; denominator != 0.
constexpr uint64_t divideCeil(uint64_t numerator, uint64_t denominator) {
  assert(denominator && "division by zero");
  return numerator / denominator + (numerator % denominator != 0);
}
/// Rounds value up to a multiple of align (align != 0).
constexpr uint64_t alignTo(uint64_t value, uint64_t align) {
  return divideCeil(value, align) * align;
}

/// Floor and ceiling division and the matching non-negative modulus for
/// signed values; the denominator must be non-zero, and
/// (INT64_MIN, -1) overflows.
constexpr int64_t divideFloorSigned(int64_t numerator, int64_t denominator) {
  assert(denominator && "division by zero");
  int64_t q = numerator / denominator, r = numerator % denominator;
  return (r != 0 && ((r < 0) != (denominator < 0))) ? q - 1 : q;
}
constexpr int64_t divideCeilSigned(int64_t numerator, int64_t denominator) {
  assert(denominator && "division by zero");
  int64_t q = numerator / denominator, r = numerator % denominator;
  return (r != 0 && ((r < 0) == (denominator < 0))) ? q + 1 : q;
}
/// numerator mod denominator in [0, |denominator|).
constexpr int64_t modSigned(int64_t numerator, int64_t denominator) {
  assert(denominator && "division by zero");
  int64_t r = numerator % denominator;
  return r < 0 ? (denominator < 0 ? r - denominator : r + denominator) : r;
}

/// Whether value fits in a signed / unsigned N-bit integer.
template <unsigned N> constexpr bool isInt(int64_t value) {
  static_assert(N > 0, "isInt<0> makes no sense");
  if constexpr (N >= 64) return true;
  else return -(int64_t(1) << (N - 1)) <= value && value < (int64_t(1) << (N - 1));
}
template <unsigned N> constexpr bool isUInt(uint64_t value) {
  static_assert(N > 0, "isUInt<0> makes no sense");
  if constexpr (N >= 64) return true;
  else return value < (uint64_t(1) << N);
}
constexpr bool isIntN(unsigned n, int64_t value) {
  return n >= 64 || (n > 0 && -(int64_t(1) << (n - 1)) <= value && value < (int64_t(1) << (n - 1)));
}
constexpr bool isUIntN(unsigned n, uint64_t value) {
  return n >= 64 || (n > 0 ? value < (uint64_t(1) << n) : value == 0);
}
constexpr uint64_t maxUIntN(unsigned n) {
  assert(n <= 64);
  return n == 0 ? 0 : (~uint64_t(0) >> (64 - n));
}
constexpr int64_t maxIntN(unsigned n) {
  assert(n >= 1 && n <= 64);
  return int64_t(maxUIntN(n - 1));
}
constexpr int64_t minIntN(unsigned n) {
  assert(n >= 1 && n <= 64);
  return n == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (n - 1));
}
/// Sign-extends the low `bits` bits of value.
constexpr int64_t SignExtend64(uint64_t value, unsigned bits) {
  assert(bits > 0 && bits <= 64);
  return int64_t(value << (64 - bits)) >> (64 - bits);
}

/// Checked int64 arithmetic: nullopt on overflow.
inline std::optional<int64_t> checkedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<int64_t> checkedSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<int64_t> checkedMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<uint64_t> checkedAddUnsigned(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}
inline std::optional<uint64_t> checkedMulUnsigned(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

} // namespace quarn

#endif // QUARN_MATHEXTRAS_H
