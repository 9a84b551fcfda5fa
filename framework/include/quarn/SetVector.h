// Insertion-ordered set
//
// A set that iterates in insertion order: a vector of the elements plus a hash
// set for membership. Elements are hashed with `quarn::Hasher` (their
// `hash_value`).

#ifndef QUARN_SETVECTOR_H
#define QUARN_SETVECTOR_H

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/SmallVector.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cassert>
#include <initializer_list>

namespace quarn {

template <typename T, unsigned N = 0> class SetVector {
public:
  using value_type = T;
  using key_type = T;
  using reference = T &;
  using const_reference = const T &;
  using size_type = size_t;
  using iterator = const T *;
  using const_iterator = const T *;
  using reverse_iterator = std::reverse_iterator<const T *>;
  using const_reverse_iterator = reverse_iterator;

  SetVector() = default;
  template <typename It> SetVector(It first, It last) { insert(first, last); }
  SetVector(std::initializer_list<T> values) { insert(values.begin(), values.end()); }

  /// Adds the value at the end; false when it was present already.
  bool insert(const T &value) {
    if (!set.insert(value).second) return false;
    vector.push_back(value);
    return true;
  }
  template <typename It> void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  template <typename Range> void insert_range(const Range &range) {
    insert(std::begin(range), std::end(range));
  }

  /// Removes the value (linear in the size); false when it was absent.
  bool remove(const T &value) {
    if (!set.erase(value)) return false;
    vector.erase(std::find(vector.begin(), vector.end(), value));
    return true;
  }
  template <typename Pred> bool remove_if(Pred pred) {
    auto newEnd = std::remove_if(vector.begin(), vector.end(), [&](const T &v) {
      if (!pred(v)) return false;
      set.erase(v);
      return true;
    });
    bool removed = newEnd != vector.end();
    vector.erase(newEnd, vector.end());
    return removed;
  }

  bool contains(const T &value) const { return set.contains(value); }
  size_t count(const T &value) const { return set.contains(value) ? 1 : 0; }
  size_t size() const { return vector.size(); }
  bool empty() const { return vector.empty(); }

  iterator begin() const { return vector.begin(); }
  iterator end() const { return vector.end(); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  const T &operator[](size_t i) const { return vector[i]; }
  const T &front() const { return vector.front(); }
  const T &back() const { return vector.back(); }

  void pop_back() {
    assert(!empty() && "pop_back on empty SetVector");
    set.erase(vector.back());
    vector.pop_back();
  }
  T pop_back_val() {
    T value = vector.back();
    pop_back();
    return value;
  }
  void clear() {
    set.clear();
    vector.clear();
  }

  ArrayRef<T> getArrayRef() const { return vector; }
  /// Hands out the elements in order and leaves the set empty.
  SmallVector<T, N> takeVector() {
    set.clear();
    return std::move(vector);
  }

  friend bool operator==(const SetVector &a, const SetVector &b) { return a.vector == b.vector; }
  friend bool operator!=(const SetVector &a, const SetVector &b) { return a.vector != b.vector; }

private:
  absl::flat_hash_set<T, Hasher<T>> set;
  SmallVector<T, N> vector;
};

} // namespace quarn

#endif // QUARN_SETVECTOR_H
