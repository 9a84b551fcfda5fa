// Binary floating-point values
//
// A floating-point value of one of the IEEE-style binary formats, stored as
// its exact bit pattern. Supported formats: IEEEhalf (f16), BFloat (bf16),
// FloatTF32 (tf32: 19 bits, f32's exponent with a 10-bit fraction),
// IEEEsingle (f32) and IEEEdouble (f64).
//
// All rounding is round-to-nearest-even. Arithmetic on the narrower formats
// is computed in double and rounded once; for + - * / and these formats
// (precision p with 53 >= 2p + 2) that is exactly the correctly rounded
// result. +0.0 and -0.0 are different values (`bitwiseIsEqual`), equal under
// `compare`.

#ifndef QUARN_APFLOAT_H
#define QUARN_APFLOAT_H

#include "quarn/APInt.h"
#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quarn {

class raw_ostream;

/// Describes one binary format; the instances are the static accessors of
/// APFloat, compared by address.
struct fltSemantics {
  const char *name;
  unsigned sizeInBits;
  unsigned precision; ///< significand bits, including the implicit bit
  int maxExponent;    ///< largest unbiased exponent of a finite value
  int minExponent;    ///< unbiased exponent of the smallest normal value
};

class [[nodiscard]] APFloat {
public:
  enum opStatus : unsigned {
    opOK = 0,
    opInvalidOp = 1,
    opDivByZero = 2,
    opOverflow = 4,
    opUnderflow = 8,
    opInexact = 16,
  };
  enum cmpResult { cmpLessThan, cmpEqual, cmpGreaterThan, cmpUnordered };
  enum class roundingMode { NearestTiesToEven, TowardPositive, TowardNegative, TowardZero, NearestTiesToAway };
  static constexpr roundingMode rmNearestTiesToEven = roundingMode::NearestTiesToEven;
  static constexpr roundingMode rmTowardZero = roundingMode::TowardZero;
  static constexpr roundingMode rmTowardPositive = roundingMode::TowardPositive;
  static constexpr roundingMode rmTowardNegative = roundingMode::TowardNegative;
  static constexpr roundingMode rmNearestTiesToAway = roundingMode::NearestTiesToAway;

  static const fltSemantics &IEEEhalf();
  static const fltSemantics &BFloat();
  static const fltSemantics &FloatTF32();
  static const fltSemantics &IEEEsingle();
  static const fltSemantics &IEEEdouble();
  static unsigned getSizeInBits(const fltSemantics &sem) { return sem.sizeInBits; }
  static unsigned semanticsSizeInBits(const fltSemantics &sem) { return sem.sizeInBits; }
  static unsigned semanticsPrecision(const fltSemantics &sem) { return sem.precision; }
  static int semanticsMaxExponent(const fltSemantics &sem) { return sem.maxExponent; }
  static int semanticsMinExponent(const fltSemantics &sem) { return sem.minExponent; }

  /// An f64 / f32 holding exactly this value.
  explicit APFloat(double value);
  explicit APFloat(float value);
  /// The value whose bit pattern is `bits`, which must have the format's width.
  APFloat(const fltSemantics &sem, const APInt &bits);
  /// `value` rounded (nearest-even) into the format; NaN stays NaN (quiet),
  /// overflow gives infinity, tiny values become denormals or zero.
  static APFloat fromDouble(const fltSemantics &sem, double value, bool *losesInfo = nullptr);
  /// Parses a decimal number ("1.5", "-2e-3", "1e10", "0x1p3" is not decimal
  /// and is rejected) or "inf"/"infinity"/"nan" with an optional sign. f32 and
  /// f64 are correctly rounded; f16, bf16 and tf32 parse to double and then
  /// round, which can differ from direct rounding only for decimal inputs
  /// within 2^-53 (relative) of a halfway point. nullopt when the text is not
  /// a number.
  static std::optional<APFloat> fromString(const fltSemantics &sem, StringRef text);

  static APFloat getZero(const fltSemantics &sem, bool negative = false);
  static APFloat getInf(const fltSemantics &sem, bool negative = false);
  /// The default quiet NaN (only the top fraction bit set).
  static APFloat getQNaN(const fltSemantics &sem, bool negative = false);
  static APFloat getNaN(const fltSemantics &sem, bool negative = false) { return getQNaN(sem, negative); }
  static APFloat getLargest(const fltSemantics &sem, bool negative = false);
  /// The smallest positive denormal.
  static APFloat getSmallest(const fltSemantics &sem, bool negative = false);
  static APFloat getSmallestNormalized(const fltSemantics &sem, bool negative = false);
  static APFloat getOne(const fltSemantics &sem, bool negative = false);

  const fltSemantics &getSemantics() const { return *sem; }
  APInt bitcastToAPInt() const { return bits; }
  /// Exact: every supported format converts to double without rounding.
  double convertToDouble() const;
  /// This value rounded to f32 (exact for f16, bf16, tf32 and f32).
  float convertToFloat() const;

  /// Rounds into another format. `losesInfo` is set when the value changed
  /// (a NaN keeps its sign and the top of its payload and stays quiet).
  opStatus convert(const fltSemantics &to, roundingMode rm, bool *losesInfo);
  /// Round-to-nearest-even form of convert.
  opStatus convert(const fltSemantics &to, bool *losesInfo = nullptr) {
    return convert(to, rmNearestTiesToEven, losesInfo);
  }
  /// Rounds an integer (read as signed or unsigned) into this value's format.
  opStatus convertFromAPInt(const APInt &value, bool isSigned, roundingMode rm);
  /// Converts to an integer of result's width, rounding toward zero with
  /// TowardZero (otherwise by rm). NaN and out-of-range values give
  /// opInvalidOp and result is left unspecified but valid.
  opStatus convertToInteger(APInt &result, bool isSigned, roundingMode rm, bool *isExact) const;

  bool isZero() const;
  bool isPosZero() const { return isZero() && !isNegative(); }
  bool isNegZero() const { return isZero() && isNegative(); }
  bool isNegative() const { return bits[sem->sizeInBits - 1]; }
  bool isNaN() const;
  bool isSignaling() const;
  bool isInfinity() const;
  bool isPosInfinity() const { return isInfinity() && !isNegative(); }
  bool isNegInfinity() const { return isInfinity() && isNegative(); }
  bool isFinite() const { return !isNaN() && !isInfinity(); }
  bool isNormal() const;
  bool isDenormal() const;
  bool isFiniteNonZero() const { return isFinite() && !isZero(); }
  /// Whether the value is a finite integer.
  bool isInteger() const;

  /// In-place arithmetic; only round-to-nearest-even is supported.
  opStatus add(const APFloat &rhs, roundingMode rm = rmNearestTiesToEven);
  opStatus subtract(const APFloat &rhs, roundingMode rm = rmNearestTiesToEven);
  opStatus multiply(const APFloat &rhs, roundingMode rm = rmNearestTiesToEven);
  opStatus divide(const APFloat &rhs, roundingMode rm = rmNearestTiesToEven);
  /// fmod semantics: the result has the dividend's sign and is exact.
  opStatus mod(const APFloat &rhs);
  void changeSign();
  void clearSign();
  void copySign(const APFloat &rhs);

  APFloat operator+(const APFloat &rhs) const { APFloat r(*this); (void)r.add(rhs); return r; }
  APFloat operator-(const APFloat &rhs) const { APFloat r(*this); (void)r.subtract(rhs); return r; }
  APFloat operator*(const APFloat &rhs) const { APFloat r(*this); (void)r.multiply(rhs); return r; }
  APFloat operator/(const APFloat &rhs) const { APFloat r(*this); (void)r.divide(rhs); return r; }
  APFloat operator-() const { APFloat r(*this); r.changeSign(); return r; }

  /// IEEE comparison: NaN is unordered, -0.0 equals +0.0.
  cmpResult compare(const APFloat &rhs) const;
  /// Same format and same bits.
  bool bitwiseIsEqual(const APFloat &rhs) const { return sem == rhs.sem && bits == rhs.bits; }
  bool operator==(const APFloat &rhs) const { return compare(rhs) == cmpEqual; }
  bool operator!=(const APFloat &rhs) const { return compare(rhs) != cmpEqual; }
  bool operator<(const APFloat &rhs) const { return compare(rhs) == cmpLessThan; }
  bool operator>(const APFloat &rhs) const { return compare(rhs) == cmpGreaterThan; }
  bool operator<=(const APFloat &rhs) const {
    cmpResult r = compare(rhs);
    return r == cmpLessThan || r == cmpEqual;
  }
  bool operator>=(const APFloat &rhs) const {
    cmpResult r = compare(rhs);
    return r == cmpGreaterThan || r == cmpEqual;
  }

  /// The shortest decimal that reads back to this value in this format. A
  /// finite value always contains '.' ("1.0", "-0.0", "0.1", "1.5e+10"), so
  /// it lexes as a float; infinities and NaN give "inf", "-inf", "nan"
  /// (callers that need exact NaN payloads print the bit pattern instead).
  std::string toString() const;
  void toString(SmallVectorImpl<char> &out) const;
  void print(raw_ostream &os) const;

  friend hash_code hash_value(const APFloat &value);

private:
  APFloat(const fltSemantics *sem, APInt bits) : sem(sem), bits(std::move(bits)) {}

  const fltSemantics *sem;
  APInt bits;
};

raw_ostream &operator<<(raw_ostream &os, const APFloat &value);

/// IEEE-754 2008 minNum/maxNum: a NaN operand yields the other one.
APFloat minnum(const APFloat &a, const APFloat &b);
APFloat maxnum(const APFloat &a, const APFloat &b);
/// IEEE-754 2019 minimum/maximum: NaN propagates, -0.0 < +0.0.
APFloat minimum(const APFloat &a, const APFloat &b);
APFloat maximum(const APFloat &a, const APFloat &b);
/// minimumNumber/maximumNumber: a NaN operand yields the other one, -0.0 < +0.0.
APFloat minimumnum(const APFloat &a, const APFloat &b);
APFloat maximumnum(const APFloat &a, const APFloat &b);

} // namespace quarn

#endif // QUARN_APFLOAT_H
