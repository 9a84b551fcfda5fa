// C++ entry points of the arith and ub dialects that IR cannot reach:
// materialisation, the constant views, creation with folding, matchers.

#include "DialectTestSupport.h"

#include "zolm/IR/Matchers.h"
#include "zolm/IR/Verifier.h"
#include "zolm/Interfaces/FastMathInterfaces.h"

namespace zolm {
namespace testing {
namespace {

// Builds arith and ub operations directly through the C++ builder and checks the resulting
// handles, attributes and block contents. The fixture opens one function that takes an i32 and
// returns nothing, and the inherited builder stays at the end of its entry block, so new
// operations are appended there. Tests share that block through argument() and numOpsInBody(), and
// each test starts from a fresh fixture and context. Only CompareAndSelect closes the body with a
// return, because it verifies the whole module, which needs a terminator.
class ArithBuildersTest : public DialectTest {
protected:
  ArithBuildersTest() {
    function = makeFunction("f", builder.getFunctionType({builder.getI32Type()}, {}));
  }
  // A block argument has no defining op, so it serves as the unknown operand: folding cannot see
  // its value, and getDefiningOp and the constant matchers must reject it.
  Value argument() { return function.getBody().front().getArgument(0); }
  size_t numOpsInBody() { return function.getBody().front().getNumOperations(); }

  func::FuncOp function;
};

// A refusal must give a null op and also leave the block untouched, so the op count is checked
// along with the handle.
TEST_F(ArithBuildersTest, MaterializeDeclinesWhatNoConstantHolds) {
  Type i32 = builder.getI32Type();
  Type si32 = builder.getIntegerType(32, /*isSigned=*/true);
  VectorType v4 = VectorType::get({4}, i32);
  struct Row {
    const char *what;
    Attribute value;
    Type type;
    bool builds;
  };
  // The attribute must exist, carry a type, and have exactly the requested type. In the signed row
  // both types are si32, so signedness alone causes the refusal; the splat passes because its
  // attribute's type is the vector type itself.
  const Row rows[] = {
      {"null attribute", Attribute(), i32, false},
      {"untyped string", builder.getStringAttr("x"), i32, false},
      {"poison", ub::PoisonAttr::get(&ctx), i32, false},
      {"type mismatch", builder.getI64IntegerAttr(1), i32, false},
      {"signed integer", builder.getIntegerAttr(si32, 1), si32, false},
      {"null type", builder.getI32IntegerAttr(1), Type(), false},
      {"integer", builder.getI32IntegerAttr(7), i32, true},
      {"float", builder.getF32FloatAttr(0.5f), builder.getF32Type(), true},
      {"index", builder.getIndexAttr(3), builder.getIndexType(), true},
      {"splat", DenseElementsAttr::get(v4, builder.getI32IntegerAttr(2)), v4, true},
  };
  for (const Row &row : rows) {
    // Taken again for each row, since every row that builds leaves its constant in the block.
    size_t before = numOpsInBody();
    arith::ConstantOp op = arith::ConstantOp::materialize(builder, row.value, row.type, loc);
    EXPECT_EQ(bool(op), row.builds) << row.what;
    EXPECT_EQ(numOpsInBody(), before + (row.builds ? 1 : 0)) << row.what;
    // Refused rows hold a null op, which has no value or type to read.
    if (op) {
      EXPECT_EQ(Attribute(op.getValue()), row.value) << row.what;
      EXPECT_EQ(op.getType(), row.type) << row.what;
    }
  }
}

TEST_F(ArithBuildersTest, DialectMaterializers) {
  Dialect *arith = ctx.getLoadedDialect("arith");
  // The fixture never requests ub by name, so this lookup finds it only if loading another dialect
  // brought it in.
  Dialect *ub = ctx.getLoadedDialect("ub");
  ASSERT_TRUE(arith && ub) << "loading arith loads ub";
  // arith hands poison to ub; ub builds nothing but poison.
  Operation *poison =
      arith->materializeConstant(builder, ub::PoisonAttr::get(&ctx), builder.getF32Type(), loc);
  ASSERT_TRUE(poison);
  EXPECT_TRUE(quarn::isa<ub::PoisonOp>(poison));
  // The poison attribute has no type of its own, so the result type can only come from the type
  // argument.
  EXPECT_EQ(poison->getResult(0).getType(), builder.getF32Type());
  // The same attribute and type succeed through arith just below, so the refusal here is ub's own.
  EXPECT_FALSE(
      ub->materializeConstant(builder, builder.getI32IntegerAttr(1), builder.getI32Type(), loc));
  Operation *constant =
      arith->materializeConstant(builder, builder.getI32IntegerAttr(1), builder.getI32Type(), loc);
  // No assertion guards this pointer first, so the null check is part of the cast test.
  EXPECT_TRUE(quarn::isa_and_nonnull<arith::ConstantOp>(constant));
  EXPECT_FALSE(arith->materializeConstant(builder, Attribute(), builder.getI32Type(), loc));
}

TEST_F(ArithBuildersTest, ConstantViews) {
  auto index = arith::ConstantIndexOp::create(builder, loc, -3);
  // 300 is 256 + 44, so the low eight bits hold 44. Bit 7 is clear, so the value reads back as
  // positive.
  auto integer = arith::ConstantIntOp::create(builder, loc, 300, 8);
  // This overload takes the type before the value, where the one above takes the value and then a
  // width. The i16 must be sign-extended on reading to give -2 again.
  auto narrow = arith::ConstantIntOp::create(builder, loc, builder.getI16Type(), -2);
  auto real =
      arith::ConstantFloatOp::create(builder, loc, builder.getF64Type(), quarn::APFloat(2.5));
  // The templated builder finds the registered arith.constant.
  auto viaBuilder = builder.create<arith::ConstantIndexOp>(loc, 9);
  ASSERT_TRUE(index && integer && narrow && real && viaBuilder);
  EXPECT_EQ(index.value(), -3);
  EXPECT_EQ(integer.value(), 44) << "300 truncated to i8";
  EXPECT_EQ(narrow.value(), -2);
  EXPECT_EQ(real.value().convertToDouble(), 2.5);
  EXPECT_EQ(viaBuilder.value(), 9);

  // Each view recognises only its own kind of constant.
  Value indexValue = index.getResult(), intValue = integer.getResult();
  EXPECT_TRUE(indexValue.getDefiningOp<arith::ConstantIndexOp>());
  EXPECT_FALSE(indexValue.getDefiningOp<arith::ConstantIntOp>());
  EXPECT_TRUE(intValue.getDefiningOp<arith::ConstantIntOp>());
  EXPECT_FALSE(intValue.getDefiningOp<arith::ConstantIndexOp>());
  EXPECT_FALSE(intValue.getDefiningOp<arith::ConstantFloatOp>());
  EXPECT_TRUE(real.getResult().getDefiningOp<arith::ConstantFloatOp>());
  // The views are extra checks over one operation, so the same value also answers to the general
  // ConstantOp.
  EXPECT_TRUE(indexValue.getDefiningOp<arith::ConstantOp>());
  EXPECT_FALSE(argument().getDefiningOp<arith::ConstantIndexOp>());

  // Constants match the constant matchers.
  Attribute attr;
  // A successful match also writes the constant through the pointer. The comparison below covers
  // its i8 type as well as the number 44.
  EXPECT_TRUE(matchPattern(intValue, m_Constant(&attr)));
  EXPECT_EQ(attr, builder.getIntegerAttr(builder.getI8Type(), 44));
}

// createOrFold returns a plain Value whether or not it folded, so each case looks at the defining
// op, or compares with the argument, to learn which outcome occurred.
TEST_F(ArithBuildersTest, CreateOrFold) {
  Value c3 = arith::ConstantIntOp::create(builder, loc, 3, 32);
  Value c4 = arith::ConstantIntOp::create(builder, loc, 4, 32);
  // Two constants: the sum is materialised and the addi is gone.
  Value sum = builder.createOrFold<arith::AddIOp>(loc, c3, c4);
  // This is null if the value still comes from an addi, so the assertion must precede the read of
  // 3 + 4 = 7.
  auto folded = sum.getDefiningOp<arith::ConstantIntOp>();
  ASSERT_TRUE(folded);
  EXPECT_EQ(folded.value(), 7);
  // An identity answers an existing value.
  Value zero = arith::ConstantIntOp::create(builder, loc, 0, 32);
  EXPECT_EQ(builder.createOrFold<arith::SubIOp>(loc, argument(), zero), argument());
  // Nothing to fold: the op stays, with the flags it was given.
  Value difference =
      builder.createOrFold<arith::SubIOp>(loc, argument(), c3, arith::IntegerOverflowFlags::nsw);
  auto sub = difference.getDefiningOp<arith::SubIOp>();
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub.getOverflowFlags(), arith::IntegerOverflowFlags::nsw);
  auto plain = arith::SubIOp::create(builder, loc, argument(), c4);
  EXPECT_EQ(plain.getOverflowFlags(), arith::IntegerOverflowFlags::none);
  // Looks at the attribute itself, since reading the flags as none would not prove that anything
  // is stored.
  EXPECT_TRUE(plain.getOverflowFlagsAttr()) << "the default is stored at creation";
}

TEST_F(ArithBuildersTest, FastMathFlags) {
  Value x =
      arith::ConstantFloatOp::create(builder, loc, builder.getF32Type(), quarn::APFloat(1.0f));
  auto plain = arith::AddFOp::create(builder, loc, x, x);
  auto fast = arith::MulFOp::create(builder, loc, x, x, arith::FastMathFlags::fast);
  // A null flags attribute is accepted and reads back as none, the same as leaving the argument
  // out.
  auto nullFlags = arith::MaxNumFOp::create(builder, loc, x, x, arith::FastMathFlagsAttr());
  EXPECT_EQ(plain.getFastmath(), arith::FastMathFlags::none);
  EXPECT_EQ(fast.getFastmath(), arith::FastMathFlags::fast);
  EXPECT_EQ(nullFlags.getFastmath(), arith::FastMathFlags::none);
  // Attributes are uniqued by their bits.
  EXPECT_EQ(arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags::fast),
            arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags(127)));
  // Both are empty flag sets, so only the attribute kind tells them apart. The casts give the two
  // sides a common type to compare.
  EXPECT_NE(
      Attribute(arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags::none)),
      Attribute(arith::IntegerOverflowFlagsAttr::get(&ctx, arith::IntegerOverflowFlags::none)));
  // The fast-math interface reads the property under its name.
  auto iface = quarn::dyn_cast<arith::ArithFastMathInterface>(fast.getOperation());
  ASSERT_TRUE(iface);
  EXPECT_EQ(iface.getFastMathAttrName(), "fastmath");
  EXPECT_EQ(iface.getFastMathFlagsAttr(),
            Attribute(arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags::fast)));
  EXPECT_FALSE(quarn::isa<arith::ArithFastMathInterface>(
      arith::AddIOp::create(builder, loc, argument(), argument()).getOperation()));
}

TEST_F(ArithBuildersTest, CompareAndSelect) {
  Value c = arith::ConstantIntOp::create(builder, loc, 5, 32);
  auto cmp = arith::CmpIOp::create(builder, loc, arith::CmpIPredicate::ult, argument(), c);
  EXPECT_EQ(cmp.getPredicate(), arith::CmpIPredicate::ult);
  // No result type was passed: the i1 follows from comparing scalars.
  EXPECT_EQ(cmp.getResult().getType(), builder.getI1Type());
  EXPECT_EQ(cmp.getLhs(), argument());
  EXPECT_EQ(cmp.getRhs(), Value(c));
  // Changes signedness and direction at once, so a getter that kept the creation-time predicate
  // would show.
  cmp.setPredicate(arith::CmpIPredicate::sge);
  EXPECT_EQ(cmp.getPredicate(), arith::CmpIPredicate::sge);
  auto select = arith::SelectOp::create(builder, loc, cmp, argument(), c);
  EXPECT_EQ(select.getType(), builder.getI32Type());
  // The explicit result type is used as given, and checked by the verifier.
  auto wrong = arith::SelectOp::create(builder, loc, builder.getI64Type(), cmp, argument(), c);
  // Verifies this op alone, because the function has no terminator yet and a module-wide check
  // would report that too.
  EXPECT_TRUE(quarn::failed(verify(wrong.getOperation())));
  EXPECT_EQ(takeDiagnostics(), "'arith.select' op failed to verify that all of {true_value, "
                               "false_value, result} have same type");
  // The mistyped select must go before the module is verified below, or it would fail that check
  // again.
  wrong.getOperation()->erase();
  func::ReturnOp::create(builder, loc);
  EXPECT_TRUE(quarn::succeeded(verify(module.get()))) << takeDiagnostics();
}

TEST_F(ArithBuildersTest, Poison) {
  auto poison = ub::PoisonOp::create(builder, loc, builder.getI32Type());
  EXPECT_EQ(Attribute(poison.getValue()), Attribute(ub::PoisonAttr::get(&ctx)));
  // Being ConstantLike is what lets the general constant matcher further down accept a poison op.
  EXPECT_TRUE(poison->hasTrait<OpTrait::ConstantLike>());
  EXPECT_TRUE(matchPattern(poison.getResult(), ub::m_Poison()));
  // The matcher works on a bare attribute as well as on a value, so code holding only folded
  // operands can use it.
  EXPECT_TRUE(matchPattern(Attribute(ub::PoisonAttr::get(&ctx)), ub::m_Poison()));
  Value c = arith::ConstantIntOp::create(builder, loc, 1, 32);
  EXPECT_FALSE(matchPattern(c, ub::m_Poison()));
  EXPECT_FALSE(matchPattern(argument(), ub::m_Poison()));
  // The poison attribute is a constant of every type for the matchers.
  Attribute attr;
  EXPECT_TRUE(matchPattern(poison.getResult(), m_Constant(&attr)));
  EXPECT_TRUE(quarn::isa<ub::PoisonAttrInterface>(attr));
  // With no type inside, one poison attribute serves results of different types. It also explains
  // why ConstantOp::materialize declines it.
  EXPECT_FALSE(quarn::isa<TypedAttr>(attr));
}

} // namespace
} // namespace testing
} // namespace zolm
