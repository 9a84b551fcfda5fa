// Row-major strides, linear indices and permutation vectors.

#include "zolm/Dialect/Utils/IndexingUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolm {
namespace {

// Copies a result into a std::vector, so expected values can be written as vectors and compared by
// content, whichever container the utility returns.
std::vector<int64_t> vec(quarn::ArrayRef<int64_t> values) { return {values.begin(), values.end()}; }

TEST(IndexingUtils, SuffixProducts) {
  struct Case {
    std::vector<int64_t> shape, strides;
  };
  // Strides are built from the right, starting at 1: for {2, 3, 4} they are 1, then 4, then 4 * 3
  // = 12. The size of the first dimension enters no stride, only the total product.
  Case cases[] = {
      {{}, {}},
      {{5}, {1}},
      {{2, 3, 4}, {12, 4, 1}},
      {{4, 1, 3}, {3, 3, 1}},
      {{2, 0, 3}, {0, 3, 1}},  // a zero-sized dimension zeroes the strides before it
  };
  for (const Case &c : cases) {
    EXPECT_EQ(vec(computeSuffixProduct(c.shape)), c.strides);
    // Starting from 1 makes the empty shape expect a product of 1, as for a scalar with one
    // element.
    int64_t product = 1;
    for (int64_t size : c.shape) product *= size;
    EXPECT_EQ(computeProduct(c.shape), product);
  }
}

TEST(IndexingUtils, LinearizeDelinearizeRoundTrip) {
  const std::vector<std::vector<int64_t>> shapes = {{7}, {2, 3, 4}, {3, 1, 5}, {1, 1}};
  for (const auto &shape : shapes) {
    auto strides = computeSuffixProduct(shape);
    int64_t count = computeProduct(shape);
    // Visits every element of each shape, 24 for {2, 3, 4}. The bounds checks matter besides the
    // round trip, since an out-of-range position could still linearize to the right number.
    for (int64_t linear = 0; linear < count; ++linear) {
      auto position = delinearize(linear, strides);
      ASSERT_EQ(position.size(), shape.size());
      for (size_t d = 0; d < shape.size(); ++d) {
        EXPECT_GE(position[d], 0);
        EXPECT_LT(position[d], shape[d]);
      }
      EXPECT_EQ(linearize(position, strides), linear);
    }
  }
  // 1 * 12 + 2 * 4 + 3 * 1 = 23. Backwards, 23 / 12 gives 1 with 11 left, 11 / 4 gives 2 with 3
  // left, and 3 / 1 gives 3.
  EXPECT_EQ(linearize({1, 2, 3}, {12, 4, 1}), 23);
  EXPECT_EQ(vec(delinearize(23, {12, 4, 1})), (std::vector<int64_t>{1, 2, 3}));
}

// A zero stride yields position 0 and passes the remainder on: 2 stays 2, 2 / 3 gives 0, and 2 / 1
// gives 2.
TEST(IndexingUtils, DelinearizeNeverDividesByZero) {
  // The strides of a shape with a zero-sized dimension hold zeros.
  EXPECT_EQ(vec(delinearize(2, {0, 3, 1})), (std::vector<int64_t>{0, 0, 2}));
}

TEST(IndexingUtils, ProductsWrapInsteadOfOverflowing) {
  // 2^62 * 4 wraps to 0 (defined behaviour; callers check sizes first).
  int64_t big = int64_t(1) << 62;
  EXPECT_EQ(computeProduct({big, 4}), 0);
  // No wrap occurs here: the leading 4 is not part of any stride, so the largest product is 2^62
  // itself.
  EXPECT_EQ(vec(computeSuffixProduct({4, big, 1})), (std::vector<int64_t>{big, 1, 1}));
}

TEST(IndexingUtils, Permutations) {
  struct Case {
    std::vector<int64_t> permutation;
    bool valid;
  };
  // A valid vector holds each of 0 to n - 1 once. The rejected ones have a duplicate, a value
  // equal to the length, and a negative entry.
  Case cases[] = {
      {{}, true},         {{0}, true},      {{2, 0, 1}, true}, {{0, 0}, false},
      {{1, 2}, false},    {{-1, 0}, false}, {{3, 1, 0, 2}, true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(isPermutationVector(c.permutation), c.valid);
    // Inverting is only meaningful for a valid permutation, so the rejected cases stop here.
    if (!c.valid) continue;
    auto inverse = invertPermutationVector(c.permutation);
    ASSERT_TRUE(isPermutationVector(inverse));
    // perm . inverse and inverse . perm are the identity.
    EXPECT_TRUE(isIdentityPermutation(applyPermutation(quarn::ArrayRef<int64_t>(inverse), c.permutation)));
    EXPECT_TRUE(isIdentityPermutation(applyPermutation(quarn::ArrayRef<int64_t>(c.permutation), inverse)));
  }
  // Entry 0 holds 2, so the inverse has 0 at position 2; likewise 1 goes to position 0 and 2 to
  // position 1.
  EXPECT_EQ(vec(invertPermutationVector({2, 0, 1})), (std::vector<int64_t>{1, 2, 0}));
}

TEST(IndexingUtils, ApplyPermutationToSizesAndFlags) {
  std::vector<int64_t> perm = {2, 0, 1};
  std::vector<int64_t> sizes = {10, 20, 30};
  // Result i is taken from position perm[i]. This permutation is not its own inverse, so applying
  // it the wrong way round would give {20, 30, 10} and be noticed.
  EXPECT_EQ(vec(applyPermutation(quarn::ArrayRef<int64_t>(sizes), perm)),
            (std::vector<int64_t>{30, 10, 20}));
  quarn::SmallVector<bool, 4> flags = {true, false, false};
  auto permuted = applyPermutation(flags, perm);
  EXPECT_EQ(std::vector<bool>(permuted.begin(), permuted.end()),
            (std::vector<bool>{false, true, false}));
  // Overwrites flags, so it has to come after the copying form, which reads the original order.
  applyPermutationToVector(flags, perm);
  EXPECT_EQ(std::vector<bool>(flags.begin(), flags.end()), (std::vector<bool>{false, true, false}));
}

} // namespace
} // namespace zolm
