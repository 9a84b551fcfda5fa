// Row-major index arithmetic and permutation vectors.

#include "zolm/Dialect/Utils/IndexingUtils.h"

namespace zolm {

namespace {
// Wrapping arithmetic: shapes beyond 2^63 elements must not be undefined
// behaviour here (see the header).
int64_t wrappingMul(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
int64_t wrappingAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
} // namespace

// The last stride is 1 and each earlier one is the next stride times the next size: sizes [2, 3,
// 4] give [12, 4, 1]. The first size never enters the result.
quarn::SmallVector<int64_t, 4> computeSuffixProduct(quarn::ArrayRef<int64_t> sizes) {
  quarn::SmallVector<int64_t, 4> strides(sizes.size(), 1);
  // Counting down to 2 keeps the unsigned index from wrapping for empty and one-element lists.
  for (size_t i = sizes.size(); i > 1; --i) strides[i - 2] = wrappingMul(strides[i - 1], sizes[i - 1]);
  return strides;
}

int64_t computeProduct(quarn::ArrayRef<int64_t> values) {
  // An empty list has product 1, the element count of a rank-0 shape.
  int64_t product = 1;
  for (int64_t value : values) product = wrappingMul(product, value);
  return product;
}

// Offsets [1, 2, 3] with strides [12, 4, 1] give 12 + 8 + 3 = 23.
int64_t linearize(quarn::ArrayRef<int64_t> offsets, quarn::ArrayRef<int64_t> strides) {
  assert(offsets.size() == strides.size() && "one stride per offset");
  int64_t linear = 0;
  for (size_t i = 0; i < offsets.size(); ++i)
    linear = wrappingAdd(linear, wrappingMul(offsets[i], strides[i]));
  return linear;
}

// Undoes linearize when strides run from outermost to innermost: 23 with [12, 4, 1] gives 1, then
// 11 / 4 = 2, then 3.
quarn::SmallVector<int64_t, 4> delinearize(int64_t linearIndex, quarn::ArrayRef<int64_t> strides) {
  quarn::SmallVector<int64_t, 4> result;
  result.reserve(strides.size());
  for (int64_t stride : strides) {
    // A size of 0 makes outer strides 0, which must not be divided by.
    if (stride <= 0) {
      result.push_back(0);
      continue;
    }
    result.push_back(linearIndex / stride);
    linearIndex %= stride;
  }
  return result;
}

bool isPermutationVector(quarn::ArrayRef<int64_t> permutation) {
  const size_t n = permutation.size();
  quarn::SmallVector<bool, 8> seen(n, false);
  for (int64_t entry : permutation) {
    // The sign test has to precede the unsigned cast. With n entries that are in range and
    // distinct, every position is covered.
    if (entry < 0 || uint64_t(entry) >= n || seen[size_t(entry)]) return false;
    seen[size_t(entry)] = true;
  }
  return true;
}

quarn::SmallVector<int64_t, 4> invertPermutationVector(quarn::ArrayRef<int64_t> permutation) {
  assert(isPermutationVector(permutation) && "not a permutation vector");
  quarn::SmallVector<int64_t, 4> inverse(permutation.size(), 0);
  // Entry i of the input says where i lands: [2, 0, 1] inverts to [1, 2, 0].
  for (size_t i = 0; i < permutation.size(); ++i) inverse[size_t(permutation[i])] = int64_t(i);
  return inverse;
}

bool isIdentityPermutation(quarn::ArrayRef<int64_t> permutation) {
  for (size_t i = 0; i < permutation.size(); ++i)
    if (permutation[i] != int64_t(i)) return false;
  return true;
}

} // namespace zolm
