// The queries on two transfers, over small functions whose transfers carry `tag` attributes: tags 1 and
// 2 are the first and second transfer handed to the query.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Affine/AffineDialect.h"

#include <string>

namespace zolm {
namespace vector {
namespace {

// Each test splices a few lines of IR into a shared function, finds the two tagged transfers in it
// and hands them to the query. The shared arguments and constants keep the rows down to the ops
// that matter.
class TransferQueriesTest : public VectorTest {
protected:
  // Some bodies use `affine.apply`, so the dialect must be loaded before they are parsed.
  TransferQueriesTest() { ctx.getOrLoadDialect<affine::AffineDialect>(); }

  /// Parses `body` inside a function and returns the ops tagged 1 and 2.
  std::pair<Operation *, Operation *> tagged(const OwnedModule &module) {
    // Both stay null when a tag is absent, and the callers cast them without checking, so a body
    // has to carry both tags.
    Operation *first = nullptr, *second = nullptr;
    module.op->walk([&](Operation *op) {
      // Ops without a tag are skipped. A tag other than 1 counts as the second transfer, and a
      // repeated tag replaces the op found earlier.
      if (auto tag = quarn::dyn_cast_or_null<IntegerAttr>(op->getDiscardableAttr("tag")))
        (tag.getInt() == 1 ? first : second) = op;
    });
    return {first, second};
  }
  // Returns null on a parse failure, which is recorded without ending the test, so callers must
  // assert on the result before using it. They also put the returned module into an owner that
  // keeps it alive while the tagged ops are in use.
  Operation *parseBody(const std::string &body) {
    std::string text =
        "func.func @f(%t: tensor<8xf32>, %u: tensor<8xf32>, %t2: tensor<8x8xf32>, %z: tensor<f32>, "
        "%v: vector<4xf32>, %i: index, %k: vector<4xi1>, %k2: vector<4xi1>) {\n"
        "%c0 = arith.constant 0 : index\n%c1 = arith.constant 1 : index\n"
        "%c2 = arith.constant 2 : index\n%c3 = arith.constant 3 : index\n"
        "%c4 = arith.constant 4 : index\n"
        "%zero = arith.constant 0.0 : f32\n%one = arith.constant 1.0 : f32\n"
        "%splat = arith.constant dense<0.0> : vector<4xf32>\n" +
        body + "\nfunc.return\n}";
    Operation *module = parse(text);
    EXPECT_TRUE(module) << text << "\n" << takeDiagnostics();
    return module;
  }
};

// The query is true when the read is sure to give back exactly the vector written. A write at 0
// covers elements 0 to 3, so a read at 1 asks for elements 1 to 4 and fails. Without the in-bounds
// flag on the write some lanes might not reach the tensor, and a masked write may leave old
// elements behind, even when the read is masked too.
TEST_F(TransferQueriesTest, SameValueReadAfterWrite) {
  struct Row {
    const char *body;
    bool expected;
  } rows[] = {
      {"%w = vector.transfer_write %v, %t[%c0] {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       true},
      // The write's flags matter, the read's do not.
      {"%w = vector.transfer_write %v, %t[%c0] {tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %zero {in_bounds = [true], tag = 2} : tensor<8xf32>, vector<4xf32>",
       false},
      {"%w = vector.transfer_write %v, %t[%c0] {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c1], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false},
      // A masked read of an unmasked write: lanes left to the padding hold the splat written anyway.
      {"%w = vector.transfer_write %splat, %t[%c0] {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %zero, %k {tag = 2} : tensor<8xf32>, vector<4xf32>",
       true},
      {"%w = vector.transfer_write %splat, %t[%c0] {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %one, %k {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false},
      {"%w = vector.transfer_write %splat, %t[%c0], %k {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false},
      {"%w = vector.transfer_write %splat, %t[%c0], %k {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%r = vector.transfer_read %w[%c0], %zero, %k2 {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false},
  };
  for (const Row &row : rows) {
    OwnedModule module(parseBody(row.body));
    ASSERT_TRUE(module.op);
    auto [write, read] = tagged(module);
    // The casts fix the roles: tag 1 has to be on the write and tag 2 on the read.
    EXPECT_EQ(checkSameValueRAW(quarn::cast<TransferWriteOp>(write), quarn::cast<TransferReadOp>(read)),
              row.expected)
        << row.body;
  }
}

// The query is true when both writes put the same value in the same place under the same mask. In
// the second row the first write is masked and the second is not, so they differ in the lanes they
// store. In the last row `%i` might be 0 at run time, but it is a different value from `%c0`,
// which is enough for false.
TEST_F(TransferQueriesTest, SameValueWriteAfterWrite) {
  struct Row {
    const char *body;
    bool expected;
  } rows[] = {
      // The flags are not compared.
      {"%a = vector.transfer_write %v, %t[%c0] {in_bounds = [true], tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%b = vector.transfer_write %v, %a[%c0] {tag = 2} : vector<4xf32>, tensor<8xf32>",
       true},
      {"%a = vector.transfer_write %v, %t[%c0], %k {tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%b = vector.transfer_write %v, %a[%c0] {tag = 2} : vector<4xf32>, tensor<8xf32>",
       false},
      {"%a = vector.transfer_write %v, %t[%c0], %k {tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%b = vector.transfer_write %v, %a[%c0], %k {tag = 2} : vector<4xf32>, tensor<8xf32>",
       true},
      {"%a = vector.transfer_write %v, %t[%c0] {tag = 1} : vector<4xf32>, tensor<8xf32>\n"
       "%b = vector.transfer_write %v, %a[%i] {tag = 2} : vector<4xf32>, tensor<8xf32>",
       false},
  };
  for (const Row &row : rows) {
    OwnedModule module(parseBody(row.body));
    ASSERT_TRUE(module.op);
    // Tag 1 is the earlier write and tag 2 is the one that takes its result as the destination.
    auto [first, second] = tagged(module);
    EXPECT_EQ(checkSameValueWAW(quarn::cast<TransferWriteOp>(first), quarn::cast<TransferWriteOp>(second)),
              row.expected)
        << row.body;
  }
}

// True means proven disjoint, and false may just mean unknown. Four lanes at 0 and at 4 cover 0 to
// 3 and 4 to 7, which do not meet; starting at 3 instead, both cover element 3. The row with
// vectors of 4 and 2 lanes would not overlap either, yet it expects false because the vector types
// differ. The rank-0 row has no index that could tell the two apart.
TEST_F(TransferQueriesTest, Disjointness) {
  struct Row {
    const char *body;
    // The expected answers with the last argument of the query off and on. They differ only in the
    // `affine.apply` rows, where the distance between `%i` and `%j`, such as 4, is known but
    // neither index is constant.
    bool withoutBounds, withBounds;
  } rows[] = {
      {"%a = vector.transfer_read %t[%c0], %zero {tag = 1} : tensor<8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t[%c4], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       true, true},
      {"%a = vector.transfer_read %t[%c0], %zero {tag = 1} : tensor<8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t[%c3], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false, false},
      // The leading position is walked by no vector dimension: any other index is disjoint.
      {"%a = vector.transfer_read %t2[%c0, %c0], %zero {tag = 1} : tensor<8x8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t2[%c1, %c0], %zero {tag = 2} : tensor<8x8xf32>, vector<4xf32>",
       true, true},
      {"%a = vector.transfer_read %t2[%c0, %c0], %zero {tag = 1} : tensor<8x8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t2[%c0, %c2], %zero {tag = 2} : tensor<8x8xf32>, vector<4xf32>",
       false, false},
      // Non-constant indices need the bound reasoning.
      {"%j = affine.apply affine_map<(d0) -> (d0 + 4)>(%i)\n"
       "%a = vector.transfer_read %t[%i], %zero {tag = 1} : tensor<8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t[%j], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>",
       false, true},
      {"%j = affine.apply affine_map<(d0) -> (d0 + 1)>(%i)\n"
       "%a = vector.transfer_read %t2[%i, %c0], %zero {tag = 1} : tensor<8x8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t2[%j, %c0], %zero {tag = 2} : tensor<8x8xf32>, vector<4xf32>",
       false, true},
      // A transposed read walks the first position with its last vector dimension (8 wide).
      {"%a = vector.transfer_read %t2[%c0, %c0], %zero {permutation_map = affine_map<(d0, d1) -> (d1, d0)>, tag = 1} : tensor<8x8xf32>, vector<1x8xf32>\n"
       "%b = vector.transfer_read %t2[%c2, %c0], %zero {permutation_map = affine_map<(d0, d1) -> (d1, d0)>, tag = 2} : tensor<8x8xf32>, vector<1x8xf32>",
       false, false},
      // A scalable extent is unknown.
      {"%a = vector.transfer_read %t[%c0], %zero {tag = 1} : tensor<8xf32>, vector<[4]xf32>\n"
       "%b = vector.transfer_read %t[%c4], %zero {tag = 2} : tensor<8xf32>, vector<[4]xf32>",
       false, false},
      {"%a = vector.transfer_read %t[%c0], %zero {tag = 1} : tensor<8xf32>, vector<4xf32>\n"
       "%b = vector.transfer_read %t[%c4], %zero {tag = 2} : tensor<8xf32>, vector<2xf32>",
       false, false},
      {"%a = vector.transfer_read %z[], %zero {tag = 1} : tensor<f32>, vector<f32>\n"
       "%b = vector.transfer_read %z[], %zero {tag = 2} : tensor<f32>, vector<f32>",
       false, false},
  };
  for (const Row &row : rows) {
    OwnedModule module(parseBody(row.body));
    ASSERT_TRUE(module.op);
    auto [first, second] = tagged(module);
    auto a = quarn::cast<VectorTransferOpInterface>(first);
    auto b = quarn::cast<VectorTransferOpInterface>(second);
    // The same pair is asked twice, so a row shows what the bound reasoning adds over constant
    // indices alone.
    EXPECT_EQ(isDisjointTransferIndices(a, b, false), row.withoutBounds) << row.body;
    EXPECT_EQ(isDisjointTransferIndices(a, b, true), row.withBounds) << row.body;
    // Both transfers of a row read the same tensor, so the set query has to agree with the index
    // query.
    EXPECT_EQ(isDisjointTransferSet(a, b, true), row.withBounds) << row.body;
  }
}

// The indices 0 and 4 are disjoint for four lanes, but the transfers read two different tensors.
// This separates the index query from the set query.
TEST_F(TransferQueriesTest, DisjointSetNeedsOneBase) {
  OwnedModule module(parseBody(
      "%a = vector.transfer_read %t[%c0], %zero {tag = 1} : tensor<8xf32>, vector<4xf32>\n"
      "%b = vector.transfer_read %u[%c4], %zero {tag = 2} : tensor<8xf32>, vector<4xf32>"));
  ASSERT_TRUE(module.op);
  auto [first, second] = tagged(module);
  auto a = quarn::cast<VectorTransferOpInterface>(first);
  auto b = quarn::cast<VectorTransferOpInterface>(second);
  // Only the indices are compared here, so the differing bases do not change the answer.
  EXPECT_TRUE(isDisjointTransferIndices(a, b));
  // Different bases give false rather than true: the set query vouches only for transfers on one
  // base.
  EXPECT_FALSE(isDisjointTransferSet(a, b, true));
}

} // namespace
} // namespace vector
} // namespace zolm
