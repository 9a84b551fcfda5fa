// Columns, bounds and queries
//
// Block arguments are the leaves here: no op models them, so what a query
// knows comes from the affine maps of its variables and the structural facts
// of shaped types. Op models are exercised through the IR tests.


#include "zolm/Analysis/ValueBoundsConstraintSet.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace zolm;
using presburger::BoundType;
using Variable = ValueBoundsConstraintSet::Variable;
using Cmp = ValueBoundsConstraintSet::ComparisonOperator;

namespace {

/// Comparable form of a query result.
template <typename T> std::optional<T> answer(const quarn::FailureOr<T> &result) {
  // Turning failure into nullopt lets one EXPECT_EQ check both that a query succeeded and what it
  // returned, without dereferencing a failed result.
  return result ? std::optional<T>(*result) : std::nullopt;
}

std::string str(AffineMap map) {
  std::string text;
  quarn::raw_string_ostream os(text);
  map.print(os);
  return text;
}

// Supplies two unconstrained index values and a memref<4x?xf32> as block arguments, plus helpers
// that wrap affine expressions and constants as query variables.
class ValueBoundsTest : public ::testing::Test {
protected:
  ValueBoundsTest() {
    Location loc = UnknownLoc::get(&ctx);
    Type index = IndexType::get(&ctx);
    i = block.addArgument(index, loc);
    j = block.addArgument(index, loc);
    memref = block.addArgument(
        MemRefType::get({4, ShapedType::kDynamic}, Float32Type::get(&ctx)), loc);
    s0 = getAffineSymbolExpr(0, &ctx);
    s1 = getAffineSymbolExpr(1, &ctx);
  }

  /// `expr` over symbols applied to `operands`.
  Variable apply(AffineExpr expr, std::vector<Value> operands) {
    // The map has no dims and one symbol per operand, so `expr` may use symbols only, and symbol k
    // reads operand k. The same value may be passed twice: s0 + s1 over {i, i} means 2i.
    return Variable(AffineMap::get(0, unsigned(operands.size()), expr), operands);
  }
  Variable constant(int64_t c) {
    return Variable(AffineMap::getConstantMap(c, &ctx), std::vector<Value>{});
  }

  // The context is declared first because members are destroyed in reverse order: the block and
  // the handles made from the context go before it does.
  ZolmContext ctx;
  Block block;
  Value i, j, memref;
  AffineExpr s0, s1;
};

TEST_F(ValueBoundsTest, ColumnsAndStructuralBounds) {
  ValueBoundsConstraintSet cstr(&ctx, nullptr);
  // `i` is inserted as a dimension, while the three inserts after it take the default and become
  // symbols. The columns are therefore i, memref dim 0, memref dim 1, anonymous.
  unsigned pi = cstr.insert(i, std::nullopt, /*isSymbol=*/false);
  unsigned pm0 = cstr.insert(memref, 0);
  unsigned pm1 = cstr.insert(memref, 1);
  unsigned anon = cstr.insert();
  EXPECT_EQ(pi, 0u);
  EXPECT_EQ(cstr.getNumDimVars(), 1u);
  EXPECT_EQ(cstr.getNumSymbolVars(), 3u);
  // Re-inserting returns the existing column.
  EXPECT_EQ(cstr.insert(memref, 1), pm1);
  EXPECT_EQ(cstr.getPos(memref, 0), pm0);
  EXPECT_EQ(cstr.getValueDim(pm1), std::optional(ValueBoundsConstraintSet::ValueDim(memref, 1)));
  EXPECT_EQ(cstr.getValueDim(pi),
            std::optional(ValueBoundsConstraintSet::ValueDim(i, ValueBoundsConstraintSet::kIndexValue)));
  EXPECT_EQ(cstr.getValueDim(anon), std::nullopt);
  EXPECT_FALSE(cstr.isMapped(j));

  // A new dimension moves the symbols; the mapping follows.
  unsigned pj = cstr.insert(j, std::nullopt, /*isSymbol=*/false);
  EXPECT_EQ(pj, 1u);
  // Inserting `j` at column 1 pushed the symbols up by one, so the saved `pm0` and `pm1` are
  // stale. From here on positions are looked up again through `getPos`.
  EXPECT_EQ(cstr.getPos(memref, 0), pm0 + 1);
  // An expression counts within its own kind: memref dim 1 now sits in column 3 but is the second
  // symbol, hence s1.
  EXPECT_EQ(cstr.getPosExpr(cstr.getPos(memref, 1)), s1);

  // memref<4x?xf32>: dim 0 is 4, dim 1 is non-negative.
  const presburger::IntegerRelation &rel = cstr.getConstraints();
  EXPECT_EQ(rel.getConstantBound(BoundType::EQ, cstr.getPos(memref, 0)), 4);
  EXPECT_EQ(rel.getConstantBound(BoundType::LB, cstr.getPos(memref, 1)), 0);
  // A dynamic size has no known maximum; its non-negativity is the one constant bound available.
  EXPECT_EQ(rel.getConstantBound(BoundType::UB, cstr.getPos(memref, 1)), std::nullopt);
}

TEST_F(ValueBoundsTest, BoundsWithDivisionsBecomeLocals) {
  ValueBoundsConstraintSet cstr(&ctx, nullptr);
  // `x` takes column 0 as a dimension. `i` is mapped later, on first use, and lands behind it in
  // column 1.
  unsigned x = cstr.insert(/*isSymbol=*/false);
  // 0 <= i < 10, x == i mod 4 + i floordiv 4.
  cstr.bound(i) >= 0;
  cstr.bound(i) < 10;
  AffineExpr ei = cstr.getExpr(i);
  // With q for i floordiv 4, the remainder is i - 4q, so x == i - 3q and one local with 0 <= i -
  // 4q <= 3 serves both operations.
  cstr.addBound(BoundType::EQ, x, ei % 4 + ei.floorDiv(4));
  EXPECT_EQ(cstr.getNumLocalVars(), 1u); // mod and floordiv share the local
  const presburger::IntegerRelation &rel = cstr.getConstraints();
  // i = 3 gives 3, i = 7 gives 3 + 1 = 4, i = 9 gives 1 + 2 = 3.
  EXPECT_EQ(rel.getConstantBound(BoundType::LB, x), 0);
  // The maximum needs the limit on i: q = 0 gives at most 3, q = 1 gives 3 + 1 = 4, and q = 2
  // allows just i = 8 and 9, giving 2 and 3.
  EXPECT_EQ(rel.getConstantBound(BoundType::UB, x), 4);
  EXPECT_FALSE(cstr.hasLostConstraints());

  ASSERT_TRUE(succeeded(cstr.projectOutLocals()));
  EXPECT_EQ(cstr.getNumLocalVars(), 0u);
  // Removing the local must not disturb the columns in front of it, so `i` is still found in
  // column 1.
  EXPECT_EQ(cstr.getPos(i), 1u);
}

TEST_F(ValueBoundsTest, UnrepresentableBoundsAreDroppedNeverInvented) {
  // s0 * s1 is not linear: conservative sets drop it silently, strict ones
  // record the loss.
  for (bool conservative : {true, false}) {
    ValueBoundsConstraintSet cstr(&ctx, nullptr, {}, conservative);
    unsigned x = cstr.insert(/*isSymbol=*/false);
    cstr.addBound(BoundType::EQ, x, cstr.getExpr(i) * cstr.getExpr(j));
    // Dividing by another column is not linear either, so this second bound is refused just like
    // the product.
    cstr.addBound(BoundType::LB, x, cstr.getExpr(i).floorDiv(cstr.getExpr(j)));
    EXPECT_EQ(cstr.hasLostConstraints(), !conservative);
    // A refused bound leaves nothing behind: no partial row, and no local introduced for the
    // floordiv.
    EXPECT_EQ(cstr.getConstraints().getNumConstraints(), 0u);
    EXPECT_EQ(cstr.getNumLocalVars(), 0u);
  }
}

TEST_F(ValueBoundsTest, ProjectionKeepsTheMapping) {
  ValueBoundsConstraintSet cstr(&ctx, nullptr);
  unsigned q = cstr.insert(i, std::nullopt, /*isSymbol=*/false);
  unsigned anon = cstr.insert();
  // anon == j + 1, i == anon * 2.
  cstr.addBound(BoundType::EQ, anon, cstr.getExpr(j) + 1);
  cstr.addBound(BoundType::EQ, q, cstr.getPosExpr(anon) * 2);
  // Eliminating `anon` substitutes j + 1 into i == 2 * anon, which leaves i == 2j + 2, and `j`
  // moves from column 2 to column 1.
  ASSERT_TRUE(succeeded(cstr.projectOutAnonymous(q)));
  EXPECT_EQ(cstr.getNumSymbolVars(), 1u);
  EXPECT_EQ(cstr.getPos(j), 1u);
  quarn::SmallVector<AffineMap, 1> lower, upper;
  ASSERT_TRUE(succeeded(cstr.getConstraints().getSliceBounds(q, 1, &ctx, &lower, &upper, true)));
  EXPECT_EQ(str(lower[0]), "()[s0] -> (s0 * 2 + 2)");
  EXPECT_EQ(str(upper[0]), "()[s0] -> (s0 * 2 + 2)");

  // The predicate picks the columns to remove, here the one mapped to `j`. Its mapping has to go
  // with it, while `i` keeps its position.
  ASSERT_TRUE(succeeded(cstr.projectOut(
      [&](const ValueBoundsConstraintSet::ValueDim &vd) { return vd.first == j; })));
  EXPECT_FALSE(cstr.isMapped(j));
  EXPECT_EQ(cstr.getPos(i), q);
  // i == 2j + 2 keeps "i is even" through a local.
  EXPECT_EQ(cstr.getNumSymbolVars(), 0u);
  EXPECT_EQ(cstr.getNumLocalVars(), 1u);
  // A local stands for no value, so looking up its column yields nullopt.
  EXPECT_EQ(cstr.getValueDim(cstr.getFirstLocalPos()), std::nullopt);
}

TEST_F(ValueBoundsTest, CompareTable) {
  struct Case {
    const char *name;
    Variable lhs;
    Cmp cmp;
    Variable rhs;
    std::optional<bool> expected; // nullopt: the query must fail
  };
  // A comparison has three outcomes: true if it must hold, false if it cannot hold, and failure if
  // the constraints leave it open. A dynamic size may be 0 or more, so "> 0" is open while ">= 0"
  // is true. Likewise (i floordiv 2) * 2 equals i for i = 4 but is 4 for i = 5, so equality is
  // open while "<=" holds in both cases.
  const Case cases[] = {
      {"i == i", Variable(i), Cmp::EQ, Variable(i), true},
      {"i < i + 1", Variable(i), Cmp::LT, apply(s0 + 1, {i}), true},
      {"i + 1 <= i", apply(s0 + 1, {i}), Cmp::LE, Variable(i), false},
      {"i * 2 == i + i", apply(s0 * 2, {i}), Cmp::EQ, apply(s0 + s1, {i, i}), true},
      {"i == j unknown", Variable(i), Cmp::EQ, Variable(j), std::nullopt},
      {"i <= j unknown", Variable(i), Cmp::LE, Variable(j), std::nullopt},
      {"4 == 4", constant(4), Cmp::EQ, constant(4), true},
      {"3 == 4", constant(3), Cmp::EQ, constant(4), false},
      {"4 >= 3", constant(4), Cmp::GE, constant(3), true},
      {"dim 0 of memref<4x?> == 4", Variable(memref, 0), Cmp::EQ, constant(4), true},
      {"dynamic dim >= 0", Variable(memref, 1), Cmp::GE, constant(0), true},
      {"dynamic dim > 0 unknown", Variable(memref, 1), Cmp::GT, constant(0), std::nullopt},
      // i mod 4 < 4 needs the local's bounds.
      {"i mod 4 < 4", apply(s0 % 4, {i}), Cmp::LT, constant(4), true},
      {"i mod 4 == 4", apply(s0 % 4, {i}), Cmp::EQ, constant(4), false},
      // (i floordiv 2) * 2 <= i, and equal only for even i.
      {"(i floordiv 2) * 2 <= i", apply(s0.floorDiv(2) * 2, {i}), Cmp::LE, Variable(i), true},
      {"(i floordiv 2) * 2 == i unknown", apply(s0.floorDiv(2) * 2, {i}), Cmp::EQ, Variable(i),
       std::nullopt},
      // A semi-affine map cannot be represented: no answer, never a wrong one.
      {"i * j == i * j", apply(s0 * s1, {i, j}), Cmp::EQ, apply(s0 * s1, {i, j}), std::nullopt},
      {"non-integer attribute", Variable(OpFoldResult(UnitAttr::get(&ctx))), Cmp::EQ,
       constant(0), std::nullopt},
  };
  for (const Case &c : cases) {
    quarn::FailureOr<bool> result = ValueBoundsConstraintSet::compare(c.lhs, c.cmp, c.rhs);
    // A nullopt expectation is settled here, because the lines below dereference both the result
    // and the expectation.
    if (!c.expected) {
      EXPECT_TRUE(failed(result)) << c.name;
      continue;
    }
    ASSERT_TRUE(succeeded(result)) << c.name;
    EXPECT_EQ(*result, *c.expected) << c.name;
  }
  // A plain value and an identity map applied to it must count as the same quantity.
  EXPECT_EQ(answer(ValueBoundsConstraintSet::areEqual(Variable(i), apply(s0, {i}))), std::optional<bool>(true));
}

TEST_F(ValueBoundsTest, ConstantDeltaAndBounds) {
  // Dims of memref<4x?xf32>: 4 - 4 == 0, the dynamic one is unknown.
  EXPECT_EQ(answer(ValueBoundsConstraintSet::computeConstantDelta(memref, memref, 0, 0)), std::optional<int64_t>(0));
  // The dynamic size minus 4 can be any number from -4 upwards, so there is no constant delta.
  EXPECT_TRUE(failed(ValueBoundsConstraintSet::computeConstantDelta(memref, memref, 1, 0)));
  EXPECT_EQ(answer(ValueBoundsConstraintSet::computeConstantDelta(i, i)), std::optional<int64_t>(0));
  // Two unrelated block arguments have no fixed distance, unlike `i` and itself just above.
  EXPECT_TRUE(failed(ValueBoundsConstraintSet::computeConstantDelta(i, j)));

  Variable mod = apply(s0 % 4, {i});
  ValueBoundsOptions closed;
  closed.setClosedUpperBound();
  EXPECT_EQ(answer(ValueBoundsConstraintSet::computeConstantBound(BoundType::LB, mod)), std::optional<int64_t>(0));
  EXPECT_EQ(answer(ValueBoundsConstraintSet::computeConstantBound(BoundType::UB, mod, nullptr, closed)), std::optional<int64_t>(3));
  // Without options the upper bound is open: the largest value of i mod 4 is 3, so the answer is
  // 4.
  EXPECT_EQ(answer(ValueBoundsConstraintSet::computeConstantBound(BoundType::UB, mod)), std::optional<int64_t>(4));
  // The values 0..3 have constant bounds on both sides but no single value, so the equality query
  // fails.
  EXPECT_TRUE(failed(ValueBoundsConstraintSet::computeConstantBound(BoundType::EQ, mod)));
  EXPECT_TRUE(failed(ValueBoundsConstraintSet::computeConstantBound(BoundType::UB, Variable(i))));
}

TEST_F(ValueBoundsTest, ComputeBoundInTermsOfLeaves) {
  struct Case {
    const char *name;
    Variable var;
    BoundType type;
    bool closed;
    const char *expected; // null: the query must fail
    unsigned numOperands;
  };
  // The closed flag affects upper bounds only: EQ on i + 3 gives s0 + 3 either way, while the open
  // UB becomes s0 + 4. Where the answer is constant, as for i mod 8 with its range 0..7, `i` drops
  // out and the operand list is empty.
  const Case cases[] = {
      {"i + 3, EQ", apply(s0 + 3, {i}), BoundType::EQ, true, "()[s0] -> (s0 + 3)", 1},
      {"i + 3, EQ, open", apply(s0 + 3, {i}), BoundType::EQ, false, "()[s0] -> (s0 + 3)", 1},
      {"i + 3, UB, open", apply(s0 + 3, {i}), BoundType::UB, false, "()[s0] -> (s0 + 4)", 1},
      {"i - j, LB", apply(s0 - s1, {i, j}), BoundType::LB, true, "()[s0, s1] -> (s0 - s1)", 2},
      {"i mod 8, UB", apply(s0 % 8, {i}), BoundType::UB, true, "() -> (7)", 0},
      {"i mod 8, LB", apply(s0 % 8, {i}), BoundType::LB, true, "() -> (0)", 0},
      {"dim 0", Variable(memref, 0), BoundType::EQ, true, "() -> (4)", 0},
      {"unbounded", Variable(memref, 1), BoundType::UB, true, nullptr, 0},
  };
  for (const Case &c : cases) {
    AffineMap map;
    // The map and operand list are output arguments, made anew for each case so that the operand
    // count reflects this query alone.
    ValueBoundsConstraintSet::ValueDimList operands;
    ValueBoundsOptions options;
    options.setClosedUpperBound(c.closed);
    bool ok = succeeded(ValueBoundsConstraintSet::computeBound(map, operands, c.type, c.var,
                                                               nullptr, options));
    if (!c.expected) {
      EXPECT_FALSE(ok) << c.name;
      continue;
    }
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(str(map), c.expected) << c.name;
    // The number of operands has to match the symbols printed in the map: two for i - j, none for
    // a constant.
    EXPECT_EQ(operands.size(), c.numOperands) << c.name;
  }
}

/// A subclass is recognised through the open hierarchy's identity.
class TaggedConstraintSet
    : public quarn::RTTIExtends<TaggedConstraintSet, ValueBoundsConstraintSet> {
public:
  static char ID;
  using RTTIExtends::RTTIExtends;
};
// A static member that is not inline needs one definition outside the class; without it, using
// `ID` fails at link time.
char TaggedConstraintSet::ID = 0;

TEST_F(ValueBoundsTest, ClassIdentity) {
  TaggedConstraintSet tagged(&ctx, nullptr, ValueBoundsOptions(), true);
  ValueBoundsConstraintSet plain(&ctx, nullptr);
  // The queries go through a base reference, so the answers have to come from the dynamic type of
  // the object and not from the static type of the expression.
  ValueBoundsConstraintSet &asBase = tagged;
  EXPECT_TRUE(asBase.isA<TaggedConstraintSet>());
  EXPECT_TRUE(asBase.isA<ValueBoundsConstraintSet>());
  EXPECT_TRUE(asBase.isA<quarn::RTTIRoot>());
  // Identity works upwards only: a derived set is also a base set, but a plain base set is not a
  // tagged one.
  EXPECT_FALSE(plain.isA<TaggedConstraintSet>());
  EXPECT_EQ(asBase.dynamicClassID(), TaggedConstraintSet::classID());
  EXPECT_EQ(plain.dynamicClassID(), ValueBoundsConstraintSet::classID());
  EXPECT_TRUE(tagged.allowsConservativeBounds());

  ValueBoundsOptions options;
  EXPECT_FALSE(options.isClosedUpperBound());
  options.setClosedUpperBound();
  // A closed upper bound is the one option set, and it alone makes up the stored value 1.
  EXPECT_EQ(options.bits, 1u);
}

} // namespace
