// Row-major index arithmetic over shapes, and permutation vectors.
//
// A stride list has one entry per dimension: the distance, in elements,
// between neighbours along that dimension. `computeSuffixProduct` gives the
// row-major strides of a shape; `linearize` and `delinearize` convert between
// a multi-index and a linear index under such strides. Products are taken
// modulo 2^64 (never undefined behaviour); callers facing shapes whose
// element count may not fit in 64 bits check that first.
//
// A permutation vector `perm` of length n holds each of 0..n-1 once;
// applying it to a list gives `result[i] = list[perm[i]]`.
#ifndef ZOLM_DIALECT_UTILS_INDEXINGUTILS_H
#define ZOLM_DIALECT_UTILS_INDEXINGUTILS_H

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <cassert>
#include <cstdint>

namespace zolm {

/// Row-major strides of `sizes`: the last is 1, each earlier one the product
/// of the sizes after it. Empty for an empty shape.
quarn::SmallVector<int64_t, 4> computeSuffixProduct(quarn::ArrayRef<int64_t> sizes);
/// The product of all entries (1 for an empty list).
int64_t computeProduct(quarn::ArrayRef<int64_t> values);

/// Sum of offsets[i] * strides[i]; both lists have the same length.
int64_t linearize(quarn::ArrayRef<int64_t> offsets, quarn::ArrayRef<int64_t> strides);
/// The multi-index of `linearIndex` under `strides` (largest stride first):
/// entry i is the remaining index divided by strides[i]. A stride of 0 or
/// less (a dimension of size 0 ahead of it) gives 0 and leaves the remainder.
quarn::SmallVector<int64_t, 4> delinearize(int64_t linearIndex, quarn::ArrayRef<int64_t> strides);

/// Each of 0..n-1 exactly once.
bool isPermutationVector(quarn::ArrayRef<int64_t> permutation);
/// `inverse[permutation[i]] = i`; `permutation` must be one (asserted).
quarn::SmallVector<int64_t, 4> invertPermutationVector(quarn::ArrayRef<int64_t> permutation);
/// Whether `permutation` is 0, 1, ..., n-1.
bool isIdentityPermutation(quarn::ArrayRef<int64_t> permutation);

/// `result[i] = input[permutation[i]]`; both have the same length and
/// `permutation` is a permutation vector (asserted).
template <typename T>
quarn::SmallVector<T, 4> applyPermutation(quarn::ArrayRef<T> input,
                                          quarn::ArrayRef<int64_t> permutation) {
  assert(input.size() == permutation.size() && "one permutation entry per element");
  assert(isPermutationVector(permutation) && "not a permutation vector");
  quarn::SmallVector<T, 4> result;
  result.reserve(input.size());
  for (int64_t index : permutation) result.push_back(input[size_t(index)]);
  return result;
}
template <typename T>
quarn::SmallVector<T, 4> applyPermutation(const quarn::SmallVectorImpl<T> &input,
                                          quarn::ArrayRef<int64_t> permutation) {
  return applyPermutation(quarn::ArrayRef<T>(input), permutation);
}
/// The same, in place.
template <typename T>
void applyPermutationToVector(quarn::SmallVectorImpl<T> &input,
                              quarn::ArrayRef<int64_t> permutation) {
  quarn::SmallVector<T, 4> permuted = applyPermutation(quarn::ArrayRef<T>(input), permutation);
  input.assign(permuted.begin(), permuted.end());
}

} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_INDEXINGUTILS_H
