// The combining kinds' element-type rule and the arithmetic combiner built on a free block.
#include "VectorTestSupport.h"

#include "vector/CombiningKindUtils.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Arith/SelectOp.h"

#include <string>

namespace zolm {
namespace vector {
namespace {

using CombiningKindTest = VectorTest;
using K = CombiningKind;

TEST_F(CombiningKindTest, SupportedElementTypes) {
  struct Row {
    CombiningKind kind;
    Type type;
    bool expected;
  };
  // Add and Mul take integers, index and floats, while the min and max kinds are split by type and
  // the bitwise ones refuse floats. Unknown kinds must give false for whatever type they are asked
  // about.
  const Row rows[] = {
      {K::Add, index(), true},
      {K::Add, builder.getIntegerType(8, /*isSigned=*/false), true},
      {K::Mul, builder.getF16Type(), true},
      {K::Mul, i1(), true},
      {K::Add, vec({4}), false}, // the element type, not the vector
      {K::MinUI, index(), true},
      {K::Xor, builder.getI32Type(), true},
      {K::MinNumF, builder.getI32Type(), false},
      {K::And, f32(), false},
      {K::MaxSI, builder.getF64Type(), false},
      {K::MaximumF, builder.getBF16Type(), true},
      {K::MinimumF, index(), false},
      {static_cast<K>(13), builder.getI32Type(), false},
      {static_cast<K>(13), f32(), false},
      {static_cast<K>(40), index(), false},
  };
  // Taken by reference because the failure message subtracts the start of the array from the row's
  // address to get its index. A copy would make that number meaningless.
  for (const Row &row : rows)
    EXPECT_EQ(detail::isSupportedCombiningKind(row.kind, row.type), row.expected)
        << "kind " << static_cast<uint32_t>(row.kind) << " on row " << (&row - rows);
}

TEST_F(CombiningKindTest, BuildsTheKindsOp) {
  auto fast = arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags::fast);
  struct Row {
    CombiningKind kind;
    // Kept apart because the accumulator's type picks between the integer and the float op: the
    // row with an i8 value and an f32 accumulator expects arith.addf.
    Type valueType, accType;
    const char *op;
    bool flags; // the fast-math attribute reaches the op
  };
  // Without an element type, vec() makes a vector of f32, which is why only the integer vector
  // names one.
  Type i32v = vec({4}, builder.getI32Type()), f32v = vec({4});
  const Row rows[] = {
      {K::Add, i32v, i32v, "arith.addi", false},
      {K::Add, f32v, f32v, "arith.addf", true},
      {K::Add, builder.getIntegerType(8), f32(), "arith.addf", true},
      {K::Mul, index(), index(), "arith.muli", false},
      {K::Mul, f32v, f32v, "arith.mulf", true},
      {K::MinUI, i32v, i32v, "arith.minui", false},
      {K::MinSI, i32v, i32v, "arith.minsi", false},
      {K::MaxUI, i32v, i32v, "arith.maxui", false},
      {K::MaxSI, i32v, i32v, "arith.maxsi", false},
      {K::And, i32v, i32v, "arith.andi", false},
      {K::Or, i32v, i32v, "arith.ori", false},
      {K::Xor, i32v, i32v, "arith.xori", false},
      {K::MinNumF, f32v, f32v, "arith.minnumf", true},
      {K::MaxNumF, f32v, f32v, "arith.maxnumf", true},
      {K::MinimumF, f32v, f32v, "arith.minimumf", true},
      {K::MaximumF, f32v, f32v, "arith.maximumf", true},
  };
  for (const Row &row : rows) {
    Value lhs = value(row.valueType), acc = value(row.accType);
    // The fast-math attribute is passed for integer kinds too, so those rows check that it is
    // ignored there.
    Value result = makeArithReduction(builder, loc, row.kind, lhs, acc, fast);
    ASSERT_TRUE(result);
    Operation *op = result.getDefiningOp();
    ASSERT_TRUE(op);
    std::string text = print(op);
    EXPECT_EQ(op->getName().getStringRef(), row.op) << text;
    // The order is fixed as value first, accumulator second. Swapping them would go unnoticed in
    // the op name alone.
    EXPECT_EQ(op->getOperand(0), lhs) << text;
    EXPECT_EQ(op->getOperand(1), acc) << text;
    // Compared with the flag instead of merely searched for, so an integer op that printed
    // fast-math flags would fail as well.
    EXPECT_EQ(text.find("fastmath<fast>") != std::string::npos, row.flags) << text;
  }
  // A null attribute leaves the float op at its default flags.
  Value result = makeArithReduction(builder, loc, K::MaximumF, value(f32()), value(f32()));
  EXPECT_EQ(print(result.getDefiningOp()).find("fastmath"), std::string::npos);
}

TEST_F(CombiningKindTest, MaskKeepsTheAccumulator) {
  Value lhs = value(vec({4})), acc = value(vec({4})), mask = value(vec({4}, i1()));
  // The empty braces are a null fast-math attribute, needed to reach the mask parameter behind it.
  Value result = makeArithReduction(builder, loc, K::Add, lhs, acc, {}, mask);
  auto select = result.getDefiningOp<arith::SelectOp>();
  ASSERT_TRUE(select);
  // The select takes the mask, the combined value and the old accumulator in that order, so a lane
  // whose mask bit is off keeps what it had accumulated.
  EXPECT_EQ(select.getOperation()->getOperand(0), mask);
  EXPECT_EQ(select.getOperation()->getOperand(1).getDefiningOp()->getName().getStringRef(),
            "arith.addf");
  EXPECT_EQ(select.getOperation()->getOperand(2), acc);
  EXPECT_EQ(result.getType(), vec({4}));
}

TEST_F(CombiningKindTest, FoldsConstants) {
  Value three = builder.create<arith::ConstantIntOp>(loc, builder.getI32Type(), 3).getResult();
  Value five = builder.create<arith::ConstantIntOp>(loc, builder.getI32Type(), 5).getResult();
  // Both inputs are constants, so 3 times 5 comes back as a constant 15 and not as a
  // multiplication.
  Value product = makeArithReduction(builder, loc, K::Mul, three, five);
  auto constant = product.getDefiningOp<arith::ConstantOp>();
  ASSERT_TRUE(constant);
  EXPECT_NE(print(constant.getOperation()).find("15"), std::string::npos);
  // The whole block is searched because a multiplication that was created and then folded could
  // still be lying there unused.
  for (Operation &op : *block) EXPECT_NE(op.getName().getStringRef(), "arith.muli");

  // The mask is not a constant, so the select has to remain even though the product under it folds
  // to a constant. Its last operand is the accumulator, five.
  Value mask = value(i1());
  Value selected = makeArithReduction(builder, loc, K::Mul, three, five, {}, mask);
  auto select = selected.getDefiningOp<arith::SelectOp>();
  ASSERT_TRUE(select);
  EXPECT_TRUE(select.getOperation()->getOperand(1).getDefiningOp<arith::ConstantOp>());
  EXPECT_EQ(select.getOperation()->getOperand(2), five);
}

TEST_F(CombiningKindTest, UnknownKindBuildsNothing) {
  Value lhs = value(f32()), acc = value(f32());
  // An unknown kind is reported through a null value, which tests as false, so callers have to
  // check the result before using it.
  EXPECT_FALSE(makeArithReduction(builder, loc, static_cast<K>(13), lhs, acc));
  // With a mask the failure has to be noticed before the select is built, or the select would get
  // a null operand.
  EXPECT_FALSE(makeArithReduction(builder, loc, static_cast<K>(13), lhs, acc, {}, value(i1())));
  // Neither failed call may leave an op behind. The inputs do not disturb this check, since
  // value() adds no op to the block.
  EXPECT_TRUE(block->empty());
}

} // namespace
} // namespace vector
} // namespace zolm
