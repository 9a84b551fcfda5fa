// The value-bounds models of the index-valued arith ops: constant
// differences between values built from constants, sums, differences and
// products.

#include "DialectTestSupport.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"

namespace zolm {
namespace testing {
namespace {

class ValueBoundsTest : public DialectTest {};

TEST_F(ValueBoundsTest, ConstantDeltas) {
  OwnedOp parsed = parse(R"(
    func.func @f(%n: index, %m: index) -> (index, index, index, index, index, index, index) {
      %c4 = arith.constant 4 : index
      %c3 = arith.constant 3 : index
      %plus = arith.addi %n, %c4 : index
      %minus = arith.subi %n, %c3 : index
      %triple = arith.muli %n, %c3 : index
      %twice = arith.addi %n, %n : index
      %thrice = arith.addi %twice, %n : index
      %square = arith.muli %n, %m : index
      func.return %plus, %minus, %triple, %thrice, %square, %n, %c4 : index, index, index, index, index, index, index
    })");
  ASSERT_TRUE(parsed);
  Operation *root = parsed.get();
  Value plus = returned(root, 0), minus = returned(root, 1), triple = returned(root, 2);
  Value thrice = returned(root, 3), square = returned(root, 4), n = returned(root, 5);
  Value c4 = returned(root, 6);
  using Set = ValueBoundsConstraintSet;
  EXPECT_EQ(std::optional<int64_t>(Set::computeConstantDelta(plus, n)), 4);
  EXPECT_EQ(std::optional<int64_t>(Set::computeConstantDelta(minus, n)), -3);
  EXPECT_EQ(std::optional<int64_t>(Set::computeConstantDelta(plus, minus)), 7);
  EXPECT_TRUE(quarn::failed(Set::computeConstantDelta(c4, n))) << "n is unknown";
  // n * 3 and n + n + n are the same value.
  EXPECT_EQ(std::optional<int64_t>(Set::computeConstantDelta(triple, thrice)), 0);
  EXPECT_EQ(std::optional<bool>(Set::areEqual(Set::Variable(triple), Set::Variable(thrice))), true);
  // A product of two unknowns is not linear: nothing follows.
  EXPECT_TRUE(quarn::failed(Set::computeConstantDelta(square, n)));
  EXPECT_EQ(std::optional<int64_t>(
                Set::computeConstantBound(presburger::BoundType::EQ, Set::Variable(c4))),
            4);
}

} // namespace
} // namespace testing
} // namespace zolm
