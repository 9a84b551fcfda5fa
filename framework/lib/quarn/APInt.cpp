// Arbitrary-width integers
#include "quarn/APInt.h"
#include "quarn/MathExtras.h"
#include "quarn/raw_ostream.h"

#include <algorithm>
#include <bit>

namespace quarn {

using u128 = unsigned __int128;

// The trailing () zero-initialises the array, so words the caller does not copy into read as 0.
// The caller owns the result and must release it with delete[].
static uint64_t *allocateWords(unsigned n) { return new uint64_t[n](); }

// Takes words least significant first. Missing words become zero, and words beyond the width are
// ignored, which is what lets zext and trunc both be built on this constructor.
APInt::APInt(unsigned numBits, ArrayRef<uint64_t> words) : bitWidth(numBits) {
  if (isSingleWord()) {
    u.val = words.empty() ? 0 : words[0];
  } else {
    unsigned n = getNumWords();
    u.pVal = allocateWords(n);
    std::copy_n(words.begin(), std::min<size_t>(n, words.size()), u.pVal);
  }
  // Bits above bitWidth must read as zero, because compare, popcount and hash_value work on whole
  // words without masking.
  clearUnusedBits();
}

// Expects bitWidth to be set to a multi-word width already. It overwrites u.pVal without freeing
// it, so it suits only an object that owns no array.
void APInt::initSlowCase(uint64_t value, bool isSigned) {
  unsigned n = getNumWords();
  u.pVal = new uint64_t[n];
  u.pVal[0] = value;
  // Sign-extends into the upper words: -1 at width 128 becomes two all-ones words when isSigned is
  // true, but only the low word is ones when it is false.
  uint64_t fill = isSigned && int64_t(value) < 0 ? ~uint64_t(0) : 0;
  std::fill(u.pVal + 1, u.pVal + n, fill);
  clearUnusedBits();
}

// Deep copy, so each object owns its own array. bitWidth must already equal other.bitWidth, since
// the word count comes from this object while the source is other's array.
void APInt::initSlowCase(const APInt &other) {
  unsigned n = getNumWords();
  u.pVal = new uint64_t[n];
  std::memcpy(u.pVal, other.u.pVal, n * sizeof(uint64_t));
}

void APInt::assignSlowCase(const APInt &other) {
  // Without this check, self-assignment to an object would go on to copy an array onto itself.
  if (this == &other) return;
  // Equal word counts let the array be reused even when widths differ, for example 100 and 128
  // bits, which both take two words.
  if (!isSingleWord() && !other.isSingleWord() && getNumWords() == other.getNumWords()) {
    std::memcpy(u.pVal, other.u.pVal, getNumWords() * sizeof(uint64_t));
    bitWidth = other.bitWidth;
    return;
  }
  // The old array must go before bitWidth changes, because isSingleWord() decides from the width
  // whether u holds a pointer or a value.
  if (!isSingleWord()) delete[] u.pVal;
  bitWidth = other.bitWidth;
  if (other.isSingleWord()) u.val = other.u.val;
  else initSlowCase(other);
}


// Special values and bit manipulation


APInt APInt::getLowBitsSet(unsigned numBits, unsigned count) {
  APInt r(numBits, 0);
  r.setLowBits(count);
  return r;
}

// Builds the run at the bottom and shifts it up. For width 8 and count 3, 0b00000111 shifted by 5
// gives 0b11100000. A count of 0 shifts by the full width, which yields zero.
APInt APInt::getHighBitsSet(unsigned numBits, unsigned count) {
  assert(count <= numBits && "more bits than the width");
  return getLowBitsSet(numBits, count).shl(numBits - count);
}

// ORs ones into bits [0, count) and leaves the higher bits as they were.
void APInt::setLowBits(unsigned count) {
  assert(count <= bitWidth && "more bits than the width");
  if (isSingleWord()) {
    // The guard avoids a shift by 64, which is undefined in C++. A count of 5 shifts by 59 and
    // leaves 0x1F.
    if (count) u.val |= ~uint64_t(0) >> (64 - count);
    return;
  }
  unsigned full = count / 64;
  for (unsigned i = 0; i < full; ++i) u.pVal[i] = ~uint64_t(0);
  // Skipped when count is a multiple of 64. At count equal to the full width, u.pVal[full] would
  // otherwise lie one past the end.
  if (count % 64) u.pVal[full] |= ~uint64_t(0) >> (64 - count % 64);
}

void APInt::setAllBits() {
  if (isSingleWord()) u.val = ~uint64_t(0);
  else std::fill(u.pVal, u.pVal + getNumWords(), ~uint64_t(0));
  clearUnusedBits();
}

void APInt::clearAllBits() {
  if (isSingleWord()) u.val = 0;
  else std::fill(u.pVal, u.pVal + getNumWords(), 0);
}

void APInt::flipAllBits() {
  if (isSingleWord()) {
    u.val = ~u.val;
  } else {
    for (unsigned i = 0, n = getNumWords(); i < n; ++i) u.pVal[i] = ~u.pVal[i];
  }
  // Inverting turns the zero padding above bitWidth into ones, so it has to be cleared again.
  clearUnusedBits();
}

bool APInt::isMaxSignedValue() const {
  // The pattern is a clear sign bit with ones everywhere below it: 0b01111111 at width 8 has 7
  // trailing ones. Width 0 is rejected first, which also keeps bitWidth - 1 from wrapping.
  return bitWidth && !isNegative() && countTrailingOnes() == bitWidth - 1;
}

bool APInt::isMinSignedValue() const {
  return bitWidth && isNegative() && countTrailingZeros() == bitWidth - 1;
}


// Counting


unsigned APInt::countLeadingZerosSlowCase() const {
  unsigned n = getNumWords(), count = 0;
  for (unsigned i = n; i-- > 0;) {
    if (u.pVal[i] == 0) {
      count += 64;
      continue;
    }
    count += unsigned(std::countl_zero(u.pVal[i]));
    break;
  }
  // The scan also counted the padding above bitWidth in the top word. For the value 1 at width 100
  // it finds 64 + 63 = 127, and subtracting 28 padding bits gives 99.
  return count - (n * 64 - bitWidth);
}

unsigned APInt::countLeadingOnes() const {
  if (bitWidth == 0) return 0;
  unsigned n = getNumWords();
  unsigned topBits = bitWidth % 64 ? bitWidth % 64 : 64;
  const uint64_t *w = getRawData();
  // Shifts the padding out so that the sign bit lands at bit 63. The zeros shifted in at the
  // bottom stop the run at topBits, and only a run that fills the top word continues into lower
  // words.
  unsigned count = unsigned(std::countl_one(w[n - 1] << (64 - topBits)));
  if (count < topBits) return count;
  count = topBits;
  for (unsigned i = n - 1; i-- > 0;) {
    unsigned c = unsigned(std::countl_one(w[i]));
    count += c;
    if (c < 64) break;
  }
  return count;
}

unsigned APInt::countTrailingZeros() const {
  const uint64_t *w = getRawData();
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
    unsigned c = unsigned(std::countr_zero(w[i]));
    count += c;
    if (c < 64) break;
  }
  // A zero value counts whole words, padding included, so the result is capped: zero at width 100
  // counts 128 and returns 100.
  return std::min(count, bitWidth);
}

unsigned APInt::countTrailingOnesSlowCase() const {
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
    unsigned c = unsigned(std::countr_one(u.pVal[i]));
    count += c;
    if (c < 64) break;
  }
  return std::min(count, bitWidth);
}

unsigned APInt::popcount() const {
  const uint64_t *w = getRawData();
  unsigned count = 0;
  for (unsigned i = 0, n = getNumWords(); i < n; ++i) count += unsigned(std::popcount(w[i]));
  return count;
}


// Width changes


APInt APInt::zext(unsigned width) const {
  assert(width >= bitWidth && "zext must not narrow");
  return APInt(width, ArrayRef<uint64_t>(getRawData(), getNumWords()));
}

APInt APInt::sext(unsigned width) const {
  assert(width >= bitWidth && "sext must not narrow");
  // The upper part starts as zero, so only a negative value needs more work. From 70 to 200 bits,
  // the bit loop sets 70 to 127, the word loop fills words 2 and 3, and the final clear drops bits
  // 200 and up.
  APInt r = zext(width);
  if (isNegative()) {
    // Set bits [bitWidth, width).
    for (unsigned bit = bitWidth; bit < width && bit % 64; ++bit) r.setBit(bit);
    for (unsigned i = (bitWidth + 63) / 64, n = r.getNumWords(); i < n; ++i) r.word(i) = ~uint64_t(0);
    r.clearUnusedBits();
  }
  return r;
}

APInt APInt::trunc(unsigned width) const {
  assert(width <= bitWidth && "trunc must not widen");
  // Passes only the words the new width needs. The constructor then masks the partial top word.
  return APInt(width, ArrayRef<uint64_t>(getRawData(), getNumWords(width)));
}

APInt APInt::extractBits(unsigned numBits, unsigned bitPosition) const {
  assert(bitPosition + numBits <= bitWidth && "bits out of range");
  return lshr(bitPosition).trunc(numBits);
}

void APInt::insertBits(const APInt &bits, unsigned bitPosition) {
  unsigned n = bits.getBitWidth();
  assert(bitPosition + n <= bitWidth && "bits out of range");
  if (n == 0) return;
  // Clears the target field through an inverted mask before ORing in the new bits; the OR alone
  // would leave old ones behind. Inserting 4 bits at position 8 uses the mask 0xF00.
  APInt mask = getLowBitsSet(bitWidth, n).shl(bitPosition);
  APInt placed = bits.zext(bitWidth).shl(bitPosition);
  mask.flipAllBits();
  *this &= mask;
  *this |= placed;
}

APInt APInt::concat(const APInt &low) const {
  unsigned width = bitWidth + low.bitWidth;
  // Widening comes before the shift so that the high part has room. This object supplies the upper
  // bits and low the bottom ones.
  APInt r = zext(width).shl(low.bitWidth);
  r |= low.zext(width);
  return r;
}


// Bitwise operations and shifts


APInt &APInt::operator&=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) u.val &= rhs.u.val;
  else for (unsigned i = 0, n = getNumWords(); i < n; ++i) u.pVal[i] &= rhs.u.pVal[i];
  return *this;
}

APInt &APInt::operator|=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) u.val |= rhs.u.val;
  else for (unsigned i = 0, n = getNumWords(); i < n; ++i) u.pVal[i] |= rhs.u.pVal[i];
  return *this;
}

APInt &APInt::operator^=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) u.val ^= rhs.u.val;
  else for (unsigned i = 0, n = getNumWords(); i < n; ++i) u.pVal[i] ^= rhs.u.pVal[i];
  return *this;
}

APInt &APInt::operator<<=(unsigned amount) {
  // Handles oversized shifts up front, since shifting a uint64_t by 64 or more is undefined. It
  // also covers width 0.
  if (amount >= bitWidth) {
    clearAllBits();
    return *this;
  }
  if (isSingleWord()) {
    u.val <<= amount;
    clearUnusedBits();
    return *this;
  }
  unsigned n = getNumWords(), wordShift = amount / 64, bitShift = amount % 64;
  // Runs from the top word down because each result reads words at or below its own index, which
  // must still hold their old values. A shift by 70 moves one word and 6 bits.
  for (unsigned i = n; i-- > 0;) {
    uint64_t v = 0;
    if (i >= wordShift) {
      v = u.pVal[i - wordShift] << bitShift;
      // Brings in the bits that cross from the word below. The bitShift test prevents a shift by
      // 64 when the amount is a multiple of 64.
      if (bitShift && i > wordShift) v |= u.pVal[i - wordShift - 1] >> (64 - bitShift);
    }
    u.pVal[i] = v;
  }
  clearUnusedBits();
  return *this;
}

void APInt::lshrInPlace(unsigned amount) {
  if (amount >= bitWidth) {
    clearAllBits();
    return;
  }
  if (isSingleWord()) {
    u.val >>= amount;
    return;
  }
  unsigned n = getNumWords(), wordShift = amount / 64, bitShift = amount % 64;
  // Runs upwards, the reverse of the left shift, because each result reads words at or above its
  // own index. No masking is needed at the end, as only zeros enter from above.
  for (unsigned i = 0; i < n; ++i) {
    uint64_t v = 0;
    if (i + wordShift < n) {
      v = u.pVal[i + wordShift] >> bitShift;
      if (bitShift && i + wordShift + 1 < n) v |= u.pVal[i + wordShift + 1] << (64 - bitShift);
    }
    u.pVal[i] = v;
  }
}

void APInt::ashrInPlace(unsigned amount) {
  // The sign must be read before the shift, which puts a zero in the sign bit for any non-zero
  // amount.
  bool negative = isNegative();
  if (amount >= bitWidth) {
    if (negative) setAllBits();
    else clearAllBits();
    return;
  }
  lshrInPlace(amount);
  if (negative && amount) {
    // Fill the top `amount` bits with the sign.
    for (unsigned bit = bitWidth - amount; bit < bitWidth; ++bit) {
      // Whole words inside the filled range are written at once. Adding 63 here plus the loop's
      // own increment moves on by 64 bits.
      if (bit % 64 == 0 && bit + 64 <= bitWidth) {
        word(bit / 64) = ~uint64_t(0);
        bit += 63;
        continue;
      }
      setBit(bit);
    }
  }
}

APInt APInt::rotl(unsigned amount) const {
  if (bitWidth == 0) return *this;
  // Rotation repeats every bitWidth positions. Width 0 returns earlier because the modulo would
  // divide by zero. At width 8, rotating left by 11 is the same as rotating by 3.
  amount %= bitWidth;
  if (amount == 0) return *this;
  return shl(amount) | lshr(bitWidth - amount);
}

APInt APInt::rotr(unsigned amount) const {
  if (bitWidth == 0) return *this;
  amount %= bitWidth;
  if (amount == 0) return *this;
  return lshr(amount) | shl(bitWidth - amount);
}


// Arithmetic


APInt &APInt::operator+=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) {
    u.val += rhs.u.val;
  } else {
    uint64_t carry = 0;
    for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
      // The 128-bit sum keeps the carry-out, which is at most 1 even when both words are all ones
      // and a carry comes in. Both operands are read before the write, so x += x works.
      u128 sum = u128(u.pVal[i]) + rhs.u.pVal[i] + carry;
      u.pVal[i] = uint64_t(sum);
      carry = uint64_t(sum >> 64);
    }
  }
  clearUnusedBits();
  return *this;
}

APInt &APInt::operator-=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) {
    u.val -= rhs.u.val;
  } else {
    uint64_t borrow = 0;
    for (unsigned i = 0, n = getNumWords(); i < n; ++i) {
      uint64_t a = u.pVal[i], b = rhs.u.pVal[i];
      uint64_t d = a - b - borrow;
      // A word borrows when a < b, or when the words are equal and a borrow came in. Subtracting 1
      // from {0, 1} gives an all-ones low word and takes 1 from the next.
      borrow = (a < b) || (a == b && borrow) ? 1 : 0;
      u.pVal[i] = d;
    }
  }
  clearUnusedBits();
  return *this;
}

APInt &APInt::operator*=(const APInt &rhs) {
  assert(bitWidth == rhs.bitWidth && "widths differ");
  if (isSingleWord()) {
    u.val *= rhs.u.val;
    clearUnusedBits();
    return *this;
  }
  unsigned n = getNumWords();
  // Products accumulate in a separate buffer because the operand words are still needed by later
  // rows, and rhs may be this same object.
  SmallVector<uint64_t, 8> result(n, 0);
  for (unsigned i = 0; i < n; ++i) {
    uint64_t a = u.pVal[i];
    if (!a) continue;
    uint64_t carry = 0;
    // Stops at n words, so the product is kept modulo 2^bitWidth.
    for (unsigned j = 0; i + j < n; ++j) {
      // Cannot overflow: (2^64 - 1)^2 plus two addends of at most 2^64 - 1 is at most 2^128 - 1.
      u128 p = u128(a) * rhs.u.pVal[j] + result[i + j] + carry;
      result[i + j] = uint64_t(p);
      carry = uint64_t(p >> 64);
    }
  }
  std::copy(result.begin(), result.end(), u.pVal);
  clearUnusedBits();
  return *this;
}

/// Divides the n words in place by a non-zero 64-bit divisor; returns the
/// remainder.
static uint64_t divideWordsBySmall(uint64_t *words, unsigned n, uint64_t divisor) {
  u128 rem = 0;
  for (unsigned i = n; i-- > 0;) {
    u128 cur = (rem << 64) | words[i];
    // The running remainder is below the divisor, so each partial quotient fits in 64 bits.
    words[i] = uint64_t(cur / divisor);
    rem = cur % divisor;
  }
  return uint64_t(rem);
}

// Unsigned division by the cheapest method that fits: one machine word, a one-word divisor, a
// dividend below the divisor, or bit-by-bit long division. Inputs are read before outputs are
// written, so quotient may be the same object as lhs. The two outputs must be distinct.
void APInt::udivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder) {
  assert(lhs.bitWidth == rhs.bitWidth && "widths differ");
  assert(!rhs.isZero() && "division by zero");
  unsigned width = lhs.bitWidth;
  if (lhs.isSingleWord()) {
    uint64_t a = lhs.u.val, b = rhs.u.val;
    quotient = APInt(width, a / b);
    remainder = APInt(width, a % b);
    return;
  }
  if (rhs.getActiveBits() <= 64) {
    APInt q(lhs);
    uint64_t r = divideWordsBySmall(q.u.pVal, q.getNumWords(), rhs.u.pVal[0]);
    quotient = std::move(q);
    remainder = APInt(width, r);
    return;
  }
  if (lhs.ult(rhs)) {
    // remainder is assigned first because quotient may alias lhs.
    remainder = lhs;
    quotient = APInt(width, 0);
    return;
  }
  // Binary long division over the dividend's active bits.
  APInt q(width, 0), r(width, 0);
  for (unsigned bit = lhs.getActiveBits(); bit-- > 0;) {
    // Loses no bit: before this step r is at most the dividend prefix read so far, which is below
    // 2^(width - 1) while a bit remains to be read.
    r <<= 1;
    if (lhs[bit]) r.u.pVal[0] |= 1;
    if (r.uge(rhs)) {
      r -= rhs;
      q.setBit(bit);
    }
  }
  quotient = std::move(q);
  remainder = std::move(r);
}

// Divides magnitudes, then restores the signs, so the quotient truncates toward zero and the
// remainder takes the dividend's sign: -7 / 2 gives -3 and -1. The minimum value negates to
// itself, which read as unsigned is its correct magnitude.
void APInt::sdivrem(const APInt &lhs, const APInt &rhs, APInt &quotient, APInt &remainder) {
  bool lhsNeg = lhs.isNegative(), rhsNeg = rhs.isNegative();
  udivrem(lhsNeg ? -lhs : lhs, rhsNeg ? -rhs : rhs, quotient, remainder);
  if (lhsNeg != rhsNeg) quotient.negate();
  if (lhsNeg) remainder.negate();
}

APInt APInt::udiv(const APInt &rhs) const {
  APInt q, r;
  udivrem(*this, rhs, q, r);
  return q;
}

APInt APInt::urem(const APInt &rhs) const {
  APInt q, r;
  udivrem(*this, rhs, q, r);
  return r;
}

APInt APInt::sdiv(const APInt &rhs) const {
  APInt q, r;
  sdivrem(*this, rhs, q, r);
  return q;
}

APInt APInt::srem(const APInt &rhs) const {
  APInt q, r;
  sdivrem(*this, rhs, q, r);
  return r;
}


// Overflow-reporting arithmetic


APInt APInt::sadd_ov(const APInt &rhs, bool &overflow) const {
  APInt r = *this + rhs;
  // Signed addition overflows only when both operands share a sign that the result lacks. At width
  // 8, 100 + 100 wraps to -56.
  overflow = isNegative() == rhs.isNegative() && r.isNegative() != isNegative();
  return r;
}

APInt APInt::uadd_ov(const APInt &rhs, bool &overflow) const {
  APInt r = *this + rhs;
  // A wrapped sum is smaller than either operand: at width 8, 200 + 100 gives 44, below 100.
  overflow = r.ult(rhs);
  return r;
}

APInt APInt::ssub_ov(const APInt &rhs, bool &overflow) const {
  APInt r = *this - rhs;
  // Subtraction can overflow only when the signs differ. At width 8, 100 - (-100) wraps to -56.
  overflow = isNegative() != rhs.isNegative() && r.isNegative() != isNegative();
  return r;
}

APInt APInt::usub_ov(const APInt &rhs, bool &overflow) const {
  overflow = ult(rhs);
  return *this - rhs;
}

APInt APInt::smul_ov(const APInt &rhs, bool &overflow) const {
  // The exact product of two w-bit values fits in 2w bits.
  unsigned wide = 2 * bitWidth;
  APInt exact = sext(wide) * rhs.sext(wide);
  // At width 8, 16 * 8 = 128 needs 9 signed bits and overflows, while -16 * 8 = -128 needs 8 and
  // fits. Width 0 never reports overflow.
  overflow = exact.getSignificantBits() > bitWidth && bitWidth;
  return exact.trunc(bitWidth);
}

APInt APInt::umul_ov(const APInt &rhs, bool &overflow) const {
  unsigned wide = 2 * bitWidth;
  APInt exact = zext(wide) * rhs.zext(wide);
  overflow = exact.getActiveBits() > bitWidth;
  return exact.trunc(bitWidth);
}

APInt APInt::sdiv_ov(const APInt &rhs, bool &overflow) const {
  // The minimum divided by -1 is the one overflowing case: at width 8, +128 has no signed form and
  // the quotient wraps back to -128.
  overflow = isMinSignedValue() && rhs.isAllOnes();
  return sdiv(rhs);
}

APInt APInt::sshl_ov(unsigned amount, bool &overflow) const {
  // A shift must leave at least one copy of the sign bit. At width 8 the value 1 has 7 sign bits,
  // so 6 gives 64 and 7 overflows. Zero never overflows.
  overflow = !isZero() && (amount >= bitWidth || amount >= getNumSignBits());
  return shl(amount);
}

APInt APInt::ushl_ov(unsigned amount, bool &overflow) const {
  // Allows a shift equal to the leading zero count, since no sign bit is reserved: at width 8, 1
  // shifted by 7 is 128.
  overflow = !isZero() && (amount >= bitWidth || amount > countLeadingZeros());
  return shl(amount);
}


// Comparison


int APInt::compare(const APInt &rhs) const {
  assert(bitWidth == rhs.bitWidth && "comparing APInts of different widths");
  if (isSingleWord()) return u.val < rhs.u.val ? -1 : u.val > rhs.u.val;
  // The most significant differing word decides the order, so the scan runs from the top.
  for (unsigned i = getNumWords(); i-- > 0;) {
    if (u.pVal[i] != rhs.u.pVal[i]) return u.pVal[i] < rhs.u.pVal[i] ? -1 : 1;
  }
  return 0;
}

int APInt::compareSigned(const APInt &rhs) const {
  bool lhsNeg = isNegative(), rhsNeg = rhs.isNegative();
  if (lhsNeg != rhsNeg) return lhsNeg ? -1 : 1;
  // Same sign: two's complement order agrees with unsigned order.
  return compare(rhs);
}


// Text


void APInt::toString(SmallVectorImpl<char> &out, unsigned radix, bool isSigned) const {
  assert(radix >= 2 && radix <= 36 && "radix out of range");
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (isZero()) {
    out.push_back('0');
    return;
  }
  bool negative = isSigned && isNegative();
  // Works on a copy, which the division below consumes. Negating the minimum value leaves the same
  // bits, read here as its unsigned magnitude.
  APInt magnitude = negative ? -*this : *this;
  size_t start = out.size();
  if (magnitude.isSingleWord()) {
    uint64_t v = magnitude.u.val;
    while (v) {
      out.push_back(digits[v % radix]);
      v /= radix;
    }
  } else {
    // Peel off as many digits per word division as fit in 64 bits.
    uint64_t chunkDivisor = radix;
    unsigned chunkDigits = 1;
    // Finds the largest power of radix that fits in 64 bits; comparing with max / radix tests for
    // overflow before multiplying. Radix 10 ends at 10^19 with 19 digits per chunk.
    while (chunkDivisor <= ~uint64_t(0) / radix) {
      chunkDivisor *= radix;
      ++chunkDigits;
    }
    unsigned n = magnitude.getNumWords();
    while (!magnitude.isZero()) {
      uint64_t chunk = divideWordsBySmall(magnitude.u.pVal, n, chunkDivisor);
      bool last = magnitude.isZero();
      // Inner chunks are padded to chunkDigits, since their zeros are real digits of the number.
      // The last chunk stops when it reaches zero, which avoids leading zeros.
      for (unsigned i = 0; i < chunkDigits && (!last || chunk); ++i) {
        out.push_back(digits[chunk % radix]);
        chunk /= radix;
      }
    }
  }
  if (negative) out.push_back('-');
  // Starts at the old end of the buffer, so text already in out keeps its order.
  std::reverse(out.begin() + start, out.end());
}

std::string APInt::toString(unsigned radix, bool isSigned) const {
  SmallVector<char, 40> buffer;
  toString(buffer, radix, isSigned);
  return std::string(buffer.data(), buffer.size());
}

void APInt::print(raw_ostream &os, bool isSigned) const {
  // One word prints as a machine integer: same digits, no digit buffer.
  if (isSingleWord()) {
    if (isSigned) os << getSExtValue();
    else os << getZExtValue();
    return;
  }
  SmallVector<char, 40> buffer;
  toString(buffer, 10, isSigned);
  os.write(buffer.data(), buffer.size());
}

raw_ostream &operator<<(raw_ostream &os, const APInt &value) {
  value.print(os, /*isSigned=*/true);
  return os;
}

static int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any accepted radix, so the caller's range check rejects the character.
  return 99;
}

/// Splits off the sign and, for radix 16, a 0x prefix.
static StringRef stripSignAndPrefix(StringRef text, unsigned radix, bool &negative) {
  negative = false;
  if (text.consume_front("-")) negative = true;
  else (void)text.consume_front("+");
  if (radix == 16 && !text.consume_front("0x")) (void)text.consume_front("0X");
  return text;
}

// Gives an upper bound from the digit count, not the exact width: "-128" in radix 10 yields 3 * 4
// + 1 = 13 bits.
unsigned APInt::getBitsNeeded(StringRef text, unsigned radix) {
  bool negative;
  StringRef digits = stripSignAndPrefix(text, radix, negative);
  unsigned bitsPerDigit = radix <= 2 ? 1 : Log2_64_Ceil(radix);
  size_t bits = digits.size() * bitsPerDigit + (negative ? 1 : 0);
  return unsigned(std::max<size_t>(bits, 1));
}

std::optional<APInt> APInt::fromString(unsigned numBits, StringRef text, unsigned radix) {
  if (radix < 2 || radix > 36) return std::nullopt;
  bool negative;
  StringRef digits = stripSignAndPrefix(text, radix, negative);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (unsigned(digitValue(c)) >= radix) return std::nullopt;

  // Accumulate the magnitude at a width that cannot wrap.
  unsigned width = getBitsNeeded(digits, radix) + 1;
  APInt magnitude(width, 0);
  if (width <= 64) {
    uint64_t v = 0;
    for (char c : digits) v = v * radix + uint64_t(digitValue(c));
    magnitude = APInt(width, v);
  } else {
    APInt radixValue(width, radix);
    for (char c : digits) {
      magnitude *= radixValue;
      magnitude += APInt(width, uint64_t(digitValue(c)));
    }
  }

  unsigned active = magnitude.getActiveBits();
  // Non-negative text is checked against the unsigned range, so "255" fits 8 bits. "-0" also comes
  // here and needs no bits.
  if (!negative || active == 0) {
    if (active > numBits) return std::nullopt;
  } else {
    // -m fits as signed iff m <= 2^(numBits - 1).
    if (numBits == 0) return std::nullopt;
    // The second case admits exactly the minimum signed value. At 8 bits, 128 has 8 active bits
    // and 7 trailing zeros, so "-128" fits, while 129 has none and "-129" is rejected.
    bool fits = active < numBits || (active == numBits && magnitude.countTrailingZeros() == numBits - 1);
    if (!fits) return std::nullopt;
    magnitude.negate();
  }
  // A negated magnitude is a valid signed value at the accumulation width.
  return negative ? magnitude.sextOrTrunc(numBits) : magnitude.zextOrTrunc(numBits);
}

hash_code hash_value(const APInt &value) {
  hash_code words = hash_bytes(value.getRawData(), value.getNumWords() * sizeof(uint64_t));
  // Mixes in the width because values of different widths can hold identical words, such as 1 at 8
  // and at 32 bits.
  return hash_combine(value.getBitWidth(), words);
}

} // namespace quarn
