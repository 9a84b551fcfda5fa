// Arbitrary-width integers
//
// A fixed-width two's-complement bit pattern of any width (0 to millions of
// bits). Signedness belongs to the operation, not the value: `slt` and `ult`
// compare the same bits differently. Arithmetic wraps modulo 2^width; the
// `_ov` forms report overflow. Values of up to 64 bits live inline; wider
// ones in a heap array of 64-bit words, least significant first. Bits above
// the width are always zero.
//
// Binary operations require equal widths (asserted). Division by zero is a
// programmer error: callers check first.

#ifndef QUARN_APINT_H
#define QUARN_APINT_H

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace quarn {

class raw_ostream;

class [[nodiscard]] APInt {
public:
  using WordType = uint64_t;
  static constexpr unsigned kWordBits = 64;

  /// Width 1, value 0.
  APInt() : bitWidth(1) { u.val = 0; }
  /// The low `numBits` bits of `value`; with isSigned, a negative value is
  /// sign-extended into widths above 64.
  APInt(unsigned numBits, uint64_t value, bool isSigned = false) : bitWidth(numBits) {
    if (isSingleWord()) {
      u.val = value;
      clearUnusedBits();
    } else {
      initSlowCase(value, isSigned);
    }
  }
  /// From 64-bit words, least significant first; missing words are zero and
  /// extra words are dropped.
  APInt(unsigned numBits, ArrayRef<uint64_t> words);

  APInt(const APInt &other) : bitWidth(other.bitWidth) {
    if (isSingleWord()) u.val = other.u.val;
    else initSlowCase(other);
  }
  APInt(APInt &&other) noexcept : bitWidth(other.bitWidth) {
    u = other.u;
    other.bitWidth = 0;
    other.u.val = 0;
  }
  ~APInt() {
    if (!isSingleWord()) delete[] u.pVal;
  }
  APInt &operator=(const APInt &other) {
    if (isSingleWord() && other.isSingleWord()) {
      u.val = other.u.val;
      bitWidth = other.bitWidth;
      return *this;
    }
    assignSlowCase(other);
    return *this;
  }
  APInt &operator=(APInt &&other) noexcept {
    if (this == &other) return *this;
    if (!isSingleWord()) delete[] u.pVal;
    u = other.u;
    bitWidth = other.bitWidth;
    other.bitWidth = 0;
    other.u.val = 0;
    return *this;
  }
  /// Keeps the width; `value` is truncated to it.
  APInt &operator=(uint64_t value) {
    if (isSingleWord()) {
      u.val = value;
      clearUnusedBits();
    } else {
      u.pVal[0] = value;
      std::memset(u.pVal + 1, 0, (getNumWords() - 1) * sizeof(uint64_t));
    }
    return *this;
  }

  //===--- Special values -------------------------------------------------===//
  static APInt getZero(unsigned numBits) { return APInt(numBits, 0); }
  static APInt getNullValue(unsigned numBits) { return getZero(numBits); }
  static APInt getAllOnes(unsigned numBits) { return APInt(numBits, ~uint64_t(0), true); }
  static APInt getMaxValue(unsigned numBits) { return getAllOnes(numBits); }
  static APInt getMinValue(unsigned numBits) { return getZero(numBits); }
  static APInt getSignedMaxValue(unsigned numBits) {
    APInt r = getAllOnes(numBits);
    if (numBits) r.clearBit(numBits - 1);
    return r;
  }
  static APInt getSignedMinValue(unsigned numBits) {
    APInt r(numBits, 0);
    if (numBits) r.setBit(numBits - 1);
    return r;
  }
  static APInt getSignMask(unsigned numBits) { return getSignedMinValue(numBits); }
  static APInt getOneBitSet(unsigned numBits, unsigned bit) {
    APInt r(numBits, 0);
    r.setBit(bit);
    return r;
  }
  /// The low `count` bits set.
  static APInt getLowBitsSet(unsigned numBits, unsigned count);
  /// The high `count` bits set.
  static APInt getHighBitsSet(unsigned numBits, unsigned count);

  //===--- Queries --------------------------------------------------------===//
  unsigned getBitWidth() const { return bitWidth; }
  unsigned getNumWords() const { return getNumWords(bitWidth); }
  static unsigned getNumWords(unsigned bits) { return bits == 0 ? 1 : (bits + 63) / 64; }
  bool isSingleWord() const { return bitWidth <= kWordBits; }
  const uint64_t *getRawData() const { return isSingleWord() ? &u.val : u.pVal; }

  /// The value as unsigned; it must fit in 64 bits (getActiveBits() <= 64).
  uint64_t getZExtValue() const {
    if (isSingleWord()) return u.val;
    assert(getActiveBits() <= 64 && "value does not fit in 64 bits");
    return u.pVal[0];
  }
  /// The value as signed; it must fit (getSignificantBits() <= 64).
  int64_t getSExtValue() const {
    if (isSingleWord())
      return bitWidth == 0 ? 0 : int64_t(u.val << (64 - bitWidth)) >> (64 - bitWidth);
    assert(getSignificantBits() <= 64 && "value does not fit in 64 bits");
    return int64_t(u.pVal[0]);
  }
  std::optional<uint64_t> tryZExtValue() const {
    return getActiveBits() <= 64 ? std::optional<uint64_t>(getZExtValue()) : std::nullopt;
  }
  std::optional<int64_t> trySExtValue() const {
    return getSignificantBits() <= 64 ? std::optional<int64_t>(getSExtValue()) : std::nullopt;
  }
  /// The low 64 bits, whatever the width.
  uint64_t getLowWord() const { return getRawData()[0]; }
  /// min(value, limit), unsigned.
  uint64_t getLimitedValue(uint64_t limit = ~uint64_t(0)) const {
    return getActiveBits() > 64 || getZExtValue() > limit ? limit : getZExtValue();
  }

  bool isSignBitSet() const { return bitWidth && (*this)[bitWidth - 1]; }
  bool isSignBitClear() const { return !isSignBitSet(); }
  bool isNegative() const { return isSignBitSet(); }
  bool isNonNegative() const { return !isNegative(); }
  bool isStrictlyPositive() const { return isNonNegative() && !isZero(); }
  bool isNonPositive() const { return !isStrictlyPositive(); }
  bool isZero() const {
    if (isSingleWord()) return u.val == 0;
    return countLeadingZerosSlowCase() == bitWidth;
  }
  bool isOne() const {
    if (isSingleWord()) return u.val == 1 && bitWidth;
    return countLeadingZerosSlowCase() == bitWidth - 1;
  }
  bool isAllOnes() const {
    if (bitWidth == 0) return true;
    if (isSingleWord()) return u.val == (~uint64_t(0) >> (64 - bitWidth));
    return countTrailingOnesSlowCase() == bitWidth;
  }
  bool isMaxValue() const { return isAllOnes(); }
  bool isMinValue() const { return isZero(); }
  bool isMaxSignedValue() const;
  bool isMinSignedValue() const;
  bool isPowerOf2() const {
    if (isSingleWord()) return u.val && !(u.val & (u.val - 1));
    return popcount() == 1;
  }
  bool getBoolValue() const { return !isZero(); }
  bool operator!() const { return isZero(); }
  bool operator[](unsigned bit) const {
    assert(bit < bitWidth && "bit position out of range");
    return (getRawData()[bit / 64] >> (bit % 64)) & 1;
  }

  /// Bits needed to hold the value as unsigned (0 for zero).
  unsigned getActiveBits() const { return bitWidth - countLeadingZeros(); }
  /// Bits needed to hold the value as signed (at least 1).
  unsigned getSignificantBits() const { return bitWidth - getNumSignBits() + 1; }
  /// Number of copies of the sign bit at the top.
  unsigned getNumSignBits() const {
    return isNegative() ? countLeadingOnes() : countLeadingZeros();
  }
  /// Whether the value fits in n bits as unsigned / as signed.
  bool isIntN(unsigned n) const { return getActiveBits() <= n; }
  bool isSignedIntN(unsigned n) const { return getSignificantBits() <= n; }

  unsigned countLeadingZeros() const {
    if (isSingleWord())
      return bitWidth == 0 ? 0 : unsigned(std::countl_zero(u.val)) - (64 - bitWidth);
    return countLeadingZerosSlowCase();
  }
  unsigned countLeadingOnes() const;
  unsigned countTrailingZeros() const;
  unsigned countTrailingOnes() const {
    if (isSingleWord()) return std::min(unsigned(std::countr_one(u.val)), bitWidth);
    return countTrailingOnesSlowCase();
  }
  unsigned popcount() const;
  unsigned countl_zero() const { return countLeadingZeros(); }
  unsigned countl_one() const { return countLeadingOnes(); }
  unsigned countr_zero() const { return countTrailingZeros(); }
  unsigned countr_one() const { return countTrailingOnes(); }
  /// floor(log2(value)); -1 (as unsigned) for zero.
  unsigned logBase2() const { return getActiveBits() - 1; }
  /// log2 of a power of two, else -1.
  int32_t exactLogBase2() const { return isPowerOf2() ? int32_t(logBase2()) : -1; }

  //===--- Width changes --------------------------------------------------===//
  APInt zext(unsigned width) const;
  APInt sext(unsigned width) const;
  APInt trunc(unsigned width) const;
  APInt zextOrTrunc(unsigned width) const {
    return width > bitWidth ? zext(width) : width < bitWidth ? trunc(width) : *this;
  }
  APInt sextOrTrunc(unsigned width) const {
    return width > bitWidth ? sext(width) : width < bitWidth ? trunc(width) : *this;
  }
  /// Bits [bitPosition, bitPosition + numBits) as an APInt of numBits.
  APInt extractBits(unsigned numBits, unsigned bitPosition) const;
  /// Overwrites bits [bitPosition, bitPosition + bits.getBitWidth()).
  void insertBits(const APInt &bits, unsigned bitPosition);
  /// This value in the high bits, `low` in the low bits.
  APInt concat(const APInt &low) const;

  //===--- Bit manipulation -----------------------------------------------===//
  void setBit(unsigned bit) {
    assert(bit < bitWidth && "bit position out of range");
    word(bit / 64) |= uint64_t(1) << (bit % 64);
  }
  void clearBit(unsigned bit) {
    assert(bit < bitWidth && "bit position out of range");
    word(bit / 64) &= ~(uint64_t(1) << (bit % 64));
  }
  void setBitVal(unsigned bit, bool value) { value ? setBit(bit) : clearBit(bit); }
  void flipBit(unsigned bit) { setBitVal(bit, !(*this)[bit]); }
  void setAllBits();
  void clearAllBits();
  void flipAllBits();
  void setSignBit() { setBit(bitWidth - 1); }
  void clearSignBit() { clearBit(bitWidth - 1); }
  /// Sets the low `count` bits.
  void setLowBits(unsigned count);

  APInt operator~() const {
    APInt r(*this);
    r.flipAllBits();
    return r;
  }
  APInt &operator&=(const APInt &rhs);
  APInt &operator|=(const APInt &rhs);
  APInt &operator^=(const APInt &rhs);
  APInt &operator&=(uint64_t rhs) { return *this &= APInt(bitWidth, rhs); }
  APInt &operator|=(uint64_t rhs) { return *this |= APInt(bitWidth, rhs); }
  APInt &operator^=(uint64_t rhs) { return *this ^= APInt(bitWidth, rhs); }

  /// Shifts; an amount of at least the width gives 0 (or all sign bits for
  /// ashr).
  APInt shl(unsigned amount) const { APInt r(*this); r <<= amount; return r; }
  APInt lshr(unsigned amount) const { APInt r(*this); r.lshrInPlace(amount); return r; }
  APInt ashr(unsigned amount) const { APInt r(*this); r.ashrInPlace(amount); return r; }
  APInt shl(const APInt &amount) const { return shl(unsigned(amount.getLimitedValue(bitWidth))); }
  APInt lshr(const APInt &amount) const { return lshr(unsigned(amount.getLimitedValue(bitWidth))); }
  APInt ashr(const APInt &amount) const { return ashr(unsigned(amount.getLimitedValue(bitWidth))); }
  APInt rotl(unsigned amount) const;
  APInt rotr(unsigned amount) const;
  APInt &operator<<=(unsigned amount);
  APInt operator<<(unsigned amount) const { return shl(amount); }
  void lshrInPlace(unsigned amount);
  void ashrInPlace(unsigned amount);

  //===--- Arithmetic (wrapping) ------------------------------------------===//
  APInt &operator+=(const APInt &rhs);
  APInt &operator-=(const APInt &rhs);
  APInt &operator*=(const APInt &rhs);
  APInt &operator+=(uint64_t rhs) { return *this += APInt(bitWidth, rhs); }
  APInt &operator-=(uint64_t rhs) { return *this -= APInt(bitWidth, rhs); }
  APInt &operator*=(uint64_t rhs) { return *this *= APInt(bitWidth, rhs); }
  APInt &operator++() { return *this += uint64_t(1); }
  APInt &operator--() { return *this -= uint64_t(1); }
  APInt operator-() const {
    APInt r = ~*this;
    ++r;
    return r;
  }
  void negate() { *this = -*this; }
  APInt abs() const { return isNegative() ? -*this : *this; }

  /// Unsigned and signed division and remainder. The divisor must be
  /// non-zero; sdiv rounds toward zero and srem takes the dividend's sign.
  APInt udiv(const APInt &rhs) const;
  APInt sdiv(const APInt &rhs) const;
  APInt urem(const APInt &rhs) const;
  APInt srem(const APInt &rhs) const;
  APInt udiv(uint64_t rhs) const { return udiv(APInt(bitWidth, rhs)); }
  uint64_t urem(uint64_t rhs) const { return urem(APInt(bitWidth, rhs)).getZExtValue(); }
  static void udivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder);
  static void sdivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder);

  /// Wrapping results; `overflow` is set when the exact result does not fit.
  APInt sadd_ov(const APInt &rhs, bool &overflow) const;
  APInt uadd_ov(const APInt &rhs, bool &overflow) const;
  APInt ssub_ov(const APInt &rhs, bool &overflow) const;
  APInt usub_ov(const APInt &rhs, bool &overflow) const;
  APInt smul_ov(const APInt &rhs, bool &overflow) const;
  APInt umul_ov(const APInt &rhs, bool &overflow) const;
  /// Overflows only for (min / -1).
  APInt sdiv_ov(const APInt &rhs, bool &overflow) const;
  APInt sshl_ov(unsigned amount, bool &overflow) const;
  APInt ushl_ov(unsigned amount, bool &overflow) const;

  //===--- Comparison -----------------------------------------------------===//
  bool eq(const APInt &rhs) const { return *this == rhs; }
  bool ne(const APInt &rhs) const { return !(*this == rhs); }
  bool ult(const APInt &rhs) const { return compare(rhs) < 0; }
  bool ule(const APInt &rhs) const { return compare(rhs) <= 0; }
  bool ugt(const APInt &rhs) const { return compare(rhs) > 0; }
  bool uge(const APInt &rhs) const { return compare(rhs) >= 0; }
  bool slt(const APInt &rhs) const { return compareSigned(rhs) < 0; }
  bool sle(const APInt &rhs) const { return compareSigned(rhs) <= 0; }
  bool sgt(const APInt &rhs) const { return compareSigned(rhs) > 0; }
  bool sge(const APInt &rhs) const { return compareSigned(rhs) >= 0; }
  bool ult(uint64_t rhs) const { return getActiveBits() <= 64 && getZExtValue() < rhs; }
  bool ule(uint64_t rhs) const { return getActiveBits() <= 64 && getZExtValue() <= rhs; }
  bool ugt(uint64_t rhs) const { return !ule(rhs); }
  bool uge(uint64_t rhs) const { return !ult(rhs); }
  bool slt(int64_t rhs) const {
    return getSignificantBits() <= 64 ? getSExtValue() < rhs : isNegative();
  }
  bool sle(int64_t rhs) const {
    return getSignificantBits() <= 64 ? getSExtValue() <= rhs : isNegative();
  }
  bool sgt(int64_t rhs) const { return !sle(rhs); }
  bool sge(int64_t rhs) const { return !slt(rhs); }
  /// -1, 0 or 1, unsigned / signed.
  int compare(const APInt &rhs) const;
  int compareSigned(const APInt &rhs) const;

  bool operator==(const APInt &rhs) const {
    assert(bitWidth == rhs.bitWidth && "comparing APInts of different widths");
    if (isSingleWord()) return u.val == rhs.u.val;
    return std::memcmp(u.pVal, rhs.u.pVal, getNumWords() * sizeof(uint64_t)) == 0;
  }
  bool operator!=(const APInt &rhs) const { return !(*this == rhs); }
  bool operator==(uint64_t rhs) const { return getActiveBits() <= 64 && getZExtValue() == rhs; }
  bool operator!=(uint64_t rhs) const { return !(*this == rhs); }
  /// Same width and same bits.
  static bool isSameValue(const APInt &a, const APInt &b) {
    return a.bitWidth == b.bitWidth && a == b;
  }

  //===--- Text -----------------------------------------------------------===//
  /// Digits in the radix (2 to 36, lower-case letters), with a leading '-'
  /// for a negative value when isSigned. No radix prefix.
  std::string toString(unsigned radix = 10, bool isSigned = true) const;
  void toString(SmallVectorImpl<char> &out, unsigned radix = 10, bool isSigned = true) const;
  std::string toStringSigned(unsigned radix = 10) const { return toString(radix, true); }
  std::string toStringUnsigned(unsigned radix = 10) const { return toString(radix, false); }
  void print(raw_ostream &os, bool isSigned = true) const;

  /// Parses an optional sign ('-' or '+'), an optional "0x"/"0X" when the
  /// radix is 16, and at least one digit of the radix (2 to 36). Returns
  /// nullopt on any other character or when the number does not fit in
  /// numBits bits either as unsigned or (for a '-' sign) as signed, so
  /// "255" and "-128" fit in 8 bits but "256" and "-129" do not.
  static std::optional<APInt> fromString(unsigned numBits, StringRef text, unsigned radix = 10);
  /// An upper bound of the bits fromString needs for the text, including a
  /// sign bit for a leading '-'.
  static unsigned getBitsNeeded(StringRef text, unsigned radix = 10);

  friend hash_code hash_value(const APInt &value);

private:
  uint64_t &word(unsigned i) { return isSingleWord() ? u.val : u.pVal[i]; }
  void clearUnusedBits() {
    unsigned rem = bitWidth % 64;
    uint64_t mask = rem ? (~uint64_t(0) >> (64 - rem)) : (bitWidth ? ~uint64_t(0) : 0);
    if (isSingleWord()) u.val &= mask;
    else u.pVal[getNumWords() - 1] &= mask;
  }
  void initSlowCase(uint64_t value, bool isSigned);
  void initSlowCase(const APInt &other);
  void assignSlowCase(const APInt &other);
  unsigned countLeadingZerosSlowCase() const;
  unsigned countTrailingOnesSlowCase() const;

  union {
    uint64_t val;
    uint64_t *pVal;
  } u;
  unsigned bitWidth;

  friend struct APIntDetail;
};

inline APInt operator&(APInt a, const APInt &b) { return a &= b; }
inline APInt operator|(APInt a, const APInt &b) { return a |= b; }
inline APInt operator^(APInt a, const APInt &b) { return a ^= b; }
inline APInt operator+(APInt a, const APInt &b) { return a += b; }
inline APInt operator-(APInt a, const APInt &b) { return a -= b; }
inline APInt operator*(APInt a, const APInt &b) { return a *= b; }
inline APInt operator&(APInt a, uint64_t b) { return a &= b; }
inline APInt operator|(APInt a, uint64_t b) { return a |= b; }
inline APInt operator^(APInt a, uint64_t b) { return a ^= b; }
inline APInt operator+(APInt a, uint64_t b) { return a += b; }
inline APInt operator-(APInt a, uint64_t b) { return a -= b; }
inline APInt operator*(APInt a, uint64_t b) { return a *= b; }

/// Prints the value as signed decimal.
raw_ostream &operator<<(raw_ostream &os, const APInt &value);

namespace APIntOps {
inline const APInt &smin(const APInt &a, const APInt &b) { return a.slt(b) ? a : b; }
inline const APInt &smax(const APInt &a, const APInt &b) { return a.sgt(b) ? a : b; }
inline const APInt &umin(const APInt &a, const APInt &b) { return a.ult(b) ? a : b; }
inline const APInt &umax(const APInt &a, const APInt &b) { return a.ugt(b) ? a : b; }
} // namespace APIntOps

} // namespace quarn

#endif // QUARN_APINT_H
