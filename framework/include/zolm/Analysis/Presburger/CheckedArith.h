// Overflow-checked 64-bit integer helpers
//
// Every coefficient computation of the relations goes through these helpers:
// an operation whose exact result does not fit in int64_t yields nullopt, so a
// query on a system that overflows fails instead of answering from wrapped
// values. INT64_MIN is treated as out of range by negation and abs so that a
// coefficient can always be negated once it was accepted.

#ifndef ZOLM_ANALYSIS_PRESBURGER_CHECKEDARITH_H
#define ZOLM_ANALYSIS_PRESBURGER_CHECKEDARITH_H

#include <cstdint>
#include <optional>

namespace zolm::presburger {

inline std::optional<int64_t> checkedAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

inline std::optional<int64_t> checkedSub(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

inline std::optional<int64_t> checkedMul(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r))
    return std::nullopt;
  return r;
}

inline std::optional<int64_t> checkedNeg(int64_t a) {
  if (a == INT64_MIN)
    return std::nullopt;
  return -a;
}

inline std::optional<int64_t> checkedAbs(int64_t a) {
  if (a == INT64_MIN)
    return std::nullopt;
  return a < 0 ? -a : a;
}

/// Floor and ceiling of a / b for b > 0 (the only divisors the relations use).
/// Cannot overflow: |result| <= |a|.
inline int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t ceilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

/// Greatest common divisor of |a| and |b| (0 when both are 0). Callers never
/// pass INT64_MIN: rows are checked on entry.
inline int64_t gcd(int64_t a, int64_t b) {
  uint64_t x = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
  uint64_t y = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
  while (y != 0) {
    uint64_t t = x % y;
    x = y;
    y = t;
  }
  return static_cast<int64_t>(x);
}

/// Least common multiple of two positive numbers, nullopt on overflow.
inline std::optional<int64_t> checkedLcm(int64_t a, int64_t b) {
  return checkedMul(a / gcd(a, b), b);
}

} // namespace zolm::presburger

#endif // ZOLM_ANALYSIS_PRESBURGER_CHECKEDARITH_H
