// Signed and unsigned integer ranges
//
// The values an integer (or index) value may take, kept as two inclusive
// intervals of one bit width: [umin, umax] read unsigned and [smin, smax]
// read signed. Both hold at once, so a value lies in their intersection;
// each interval alone is a sound over-approximation. Index values use the
// 64-bit storage width.

#ifndef ZOLM_ANALYSIS_INTRANGE_CONSTANTINTRANGES_H
#define ZOLM_ANALYSIS_INTRANGE_CONSTANTINTRANGES_H

#include "quarn/APInt.h"
#include "quarn/STLExtras.h"

#include <optional>

namespace quarn {
class raw_ostream;
} // namespace quarn

namespace zolm {
class Type;
class Value;

class ConstantIntRanges {
public:
  /// All four bounds have the same width (asserted).
  ConstantIntRanges(const quarn::APInt &umin, const quarn::APInt &umax, const quarn::APInt &smin,
                    const quarn::APInt &smax);

  const quarn::APInt &umin() const { return uminVal; }
  const quarn::APInt &umax() const { return umaxVal; }
  const quarn::APInt &smin() const { return sminVal; }
  const quarn::APInt &smax() const { return smaxVal; }
  unsigned getBitWidth() const { return uminVal.getBitWidth(); }

  /// Every value of the width.
  static ConstantIntRanges maxRange(unsigned bitwidth);
  /// Exactly `value`.
  static ConstantIntRanges constant(const quarn::APInt &value);
  /// [min, max] read signed or unsigned; the other reading is derived.
  static ConstantIntRanges range(const quarn::APInt &min, const quarn::APInt &max, bool isSigned);
  /// The unsigned interval of [smin, smax]: the same bounds when they share
  /// a sign, otherwise every value.
  static ConstantIntRanges fromSigned(const quarn::APInt &smin, const quarn::APInt &smax);
  /// The signed interval of [umin, umax], likewise.
  static ConstantIntRanges fromUnsigned(const quarn::APInt &umin, const quarn::APInt &umax);

  /// The smallest ranges holding both (each interval's hull).
  ConstantIntRanges rangeUnion(const ConstantIntRanges &other) const;
  /// The values both allow, interval by interval. Callers check `isEmpty`.
  ConstantIntRanges intersection(const ConstantIntRanges &other) const;
  /// Whether an interval is inverted, so that no value is allowed.
  bool isEmpty() const;

  /// The single value allowed, when there is one.
  std::optional<quarn::APInt> getConstantValue() const;

  /// The width used for the ranges of a value of `type`: the integer width,
  /// 64 for index, the element's width for shaped types of those; 0 for
  /// anything else (the value carries no integer range).
  static unsigned getStorageBitwidth(Type type);

  bool operator==(const ConstantIntRanges &other) const;
  bool operator!=(const ConstantIntRanges &other) const { return !(*this == other); }

  /// `unsigned(umin, umax) signed(smin, smax)`.
  void print(quarn::raw_ostream &os) const;

private:
  quarn::APInt uminVal, umaxVal, sminVal, smaxVal;
};

quarn::raw_ostream &operator<<(quarn::raw_ostream &os, const ConstantIntRanges &ranges);

/// The callback through which an op reports the ranges of one of its
/// results (or region arguments).
using SetIntRangeFn = quarn::function_ref<void(Value, const ConstantIntRanges &)>;

} // namespace zolm

#endif // ZOLM_ANALYSIS_INTRANGE_CONSTANTINTRANGES_H
