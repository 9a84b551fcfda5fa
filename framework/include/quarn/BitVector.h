// Resizable bit vector
//
// `SmallBitVector` stores up to 64 bits inline and more on the heap.

#ifndef QUARN_BITVECTOR_H
#define QUARN_BITVECTOR_H

#include "quarn/SmallVector.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace quarn {

// Packs bits into 64-bit words, with bit i at position i % 64 of word i / 64, and keeps exactly as
// many words as numBits needs. Bits of the last word beyond numBits are always zero. Counting,
// searching, comparing and growing rely on this and do no masking, so code that fills whole words
// or changes the size must finish with clearUnusedBits. Single-bit writes, including those through
// the reference proxy, end in set(i) or reset(i). Iteration over set bits repeats find_next until
// it gives -1.
class SmallBitVector {
public:
  /// A writable reference to one bit.
  class reference {
  public:
    reference(SmallBitVector &vec, size_t index) : vec(vec), index(index) {}
    reference &operator=(bool value) {
      vec.set(index, value);
      return *this;
    }
    // Without this overload, v[0] = v[1] would pick the implicit copy assignment, which is deleted
    // because the class has a reference member. It copies the bit's value and does not rebind.
    reference &operator=(const reference &other) { return *this = bool(other); }
    operator bool() const { return vec.test(index); }

  private:
    SmallBitVector &vec;
    size_t index;
  };

  SmallBitVector() = default;
  explicit SmallBitVector(size_t size, bool value = false) { resize(size, value); }

  size_t size() const { return numBits; }
  bool empty() const { return numBits == 0; }

  bool test(size_t i) const {
    assert(i < numBits && "bit index out of range");
    return (words[i / 64] >> (i % 64)) & 1;
  }
  bool operator[](size_t i) const { return test(i); }
  reference operator[](size_t i) { return reference(*this, i); }

  SmallBitVector &set() {
    for (uint64_t &w : words) w = ~uint64_t(0);
    // Filling whole words also sets the bits past numBits; left there, they would be counted by
    // count() and break all().
    clearUnusedBits();
    return *this;
  }
  SmallBitVector &set(size_t i) {
    assert(i < numBits && "bit index out of range");
    words[i / 64] |= uint64_t(1) << (i % 64);
    return *this;
  }
  SmallBitVector &set(size_t i, bool value) { return value ? set(i) : reset(i); }
  /// Sets bits [first, last).
  SmallBitVector &set(size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) set(i);
    return *this;
  }
  SmallBitVector &reset() {
    for (uint64_t &w : words) w = 0;
    return *this;
  }
  SmallBitVector &reset(size_t i) {
    assert(i < numBits && "bit index out of range");
    words[i / 64] &= ~(uint64_t(1) << (i % 64));
    return *this;
  }
  SmallBitVector &flip() {
    for (uint64_t &w : words) w = ~w;
    clearUnusedBits();
    return *this;
  }
  SmallBitVector &flip(size_t i) { return set(i, !test(i)); }

  bool any() const {
    for (uint64_t w : words)
      if (w) return true;
    return false;
  }
  bool none() const { return !any(); }
  // True for an empty vector, since 0 == 0.
  bool all() const { return count() == numBits; }
  size_t count() const {
    size_t n = 0;
    for (uint64_t w : words) n += size_t(std::popcount(w));
    return n;
  }
  /// Index of the first set bit at or after `from`, or -1.
  int64_t find_next(size_t from) const {
    // Examines a word at a time. From 70 it shifts word 1 right by 6, so bits below 70 drop out
    // and the count of trailing zeros is the distance to the next set bit. A hit is below numBits
    // because the unused bits are zero. A start at or past numBits gives -1.
    for (size_t i = from; i < numBits;) {
      uint64_t w = words[i / 64] >> (i % 64);
      if (w) return int64_t(i + size_t(std::countr_zero(w)));
      // Moves to the first bit of the next word: from 70 to 128.
      i = (i / 64 + 1) * 64;
    }
    return -1;
  }
  int64_t find_first() const { return find_next(0); }

  void resize(size_t newSize, bool value = false) {
    size_t oldSize = numBits;
    // Rounds up to whole words: 64 bits need 1, 65 need 2, and 0 need none.
    words.resize((newSize + 63) / 64, 0);
    numBits = newSize;
    // numBits must already hold the new size, since set(i) asserts against it. With value false
    // nothing is left to do: added words are zero, and so are the unused bits of the old last
    // word.
    if (newSize > oldSize && value)
      for (size_t i = oldSize; i < newSize; ++i) set(i);
    // Matters when shrinking: going from 70 to 65 bits keeps both words, and bits 65 to 69 must be
    // cleared or they would reappear on a later growth.
    clearUnusedBits();
  }
  void clear() {
    words.clear();
    numBits = 0;
  }
  void push_back(bool value) {
    resize(numBits + 1);
    set(numBits - 1, value);
  }

  SmallBitVector &operator|=(const SmallBitVector &rhs) {
    // The result takes the larger size, which also ensures that words has an entry for each word
    // of rhs in the loop.
    if (rhs.numBits > numBits) resize(rhs.numBits);
    for (size_t i = 0; i < rhs.words.size(); ++i) words[i] |= rhs.words[i];
    return *this;
  }
  SmallBitVector &operator&=(const SmallBitVector &rhs) {
    if (rhs.numBits > numBits) resize(rhs.numBits);
    // Bits that rhs lacks count as 0, so this vector keeps its size but loses its bits beyond the
    // end of rhs.
    for (size_t i = 0; i < words.size(); ++i) words[i] &= i < rhs.words.size() ? rhs.words[i] : 0;
    return *this;
  }
  SmallBitVector &operator^=(const SmallBitVector &rhs) {
    if (rhs.numBits > numBits) resize(rhs.numBits);
    for (size_t i = 0; i < rhs.words.size(); ++i) words[i] ^= rhs.words[i];
    return *this;
  }
  friend bool operator==(const SmallBitVector &a, const SmallBitVector &b) {
    return a.numBits == b.numBits && a.words == b.words;
  }
  friend bool operator!=(const SmallBitVector &a, const SmallBitVector &b) { return !(a == b); }

  /// Iterates over the indices of the set bits, ascending.
  class set_bits_iterator {
  public:
    set_bits_iterator(const SmallBitVector &vec, int64_t index) : vec(&vec), index(index) {}
    size_t operator*() const { return size_t(index); }
    set_bits_iterator &operator++() {
      // Searches the vector as it is now, so bits changed ahead of the iterator during a loop are
      // noticed. Not for the end iterator: its -1 plus 1 would restart the search at 0.
      index = vec->find_next(size_t(index) + 1);
      return *this;
    }
    friend bool operator==(const set_bits_iterator &a, const set_bits_iterator &b) {
      return a.index == b.index;
    }
    friend bool operator!=(const set_bits_iterator &a, const set_bits_iterator &b) {
      return a.index != b.index;
    }

  private:
    const SmallBitVector *vec;
    int64_t index;
  };
  struct set_bits_range {
    const SmallBitVector *vec;
    set_bits_iterator begin() const { return set_bits_iterator(*vec, vec->find_first()); }
    set_bits_iterator end() const { return set_bits_iterator(*vec, -1); }
  };
  set_bits_range set_bits() const { return set_bits_range{this}; }

private:
  void clearUnusedBits() {
    // For 70 bits the mask is (1 << 6) - 1 = 63, which keeps the low 6 bits of the last word. A
    // multiple of 64 must be skipped: the mask would be 0 and wipe a full word, and at size 0
    // there is no last word.
    if (numBits % 64) words.back() &= (uint64_t(1) << (numBits % 64)) - 1;
  }

  SmallVector<uint64_t, 1> words;
  size_t numBits = 0;
};

using BitVector = SmallBitVector;

} // namespace quarn

#endif // QUARN_BITVECTOR_H
