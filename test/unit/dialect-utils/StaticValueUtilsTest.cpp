// Constants behind values and attributes, and the mixed and split forms of
// static/dynamic lists.

#include "CompanionTestSupport.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"

namespace zolm {
namespace testing {
namespace {

// Checks helpers that read an integer constant out of a value or attribute and that convert
// between two list layouts. The fixture parses one function and pulls its return operands out by
// position, giving constants of several types plus two block arguments as unknowns. The tests feed
// these values, alone or mixed with attributes from the two builders, to the helpers and compare
// the results. Round trips through the list layouts must give back the same numbers and values in
// the same order.
class StaticValueTest : public CompanionTest {
protected:
  StaticValueTest() {
    // The operand order of func.return is what the indices 0 to 7 below rely on, so a new operand
    // belongs at the end. %a and %b are returned too because block arguments have no defining
    // constant.
    parsed = parse(R"(
      func.func @f(%a: index, %b: index) -> (index, i8, vector<4xi32>, vector<2xi32>, i1, i128, index, index) {
        %c7 = arith.constant 7 : index
        %m1 = arith.constant -1 : i8
        %splat = arith.constant dense<3> : vector<4xi32>
        %dense = arith.constant dense<[1, 2]> : vector<2xi32>
        %true = arith.constant true
        %wide = arith.constant 170141183460469231731687303715884105727 : i128
        func.return %c7, %m1, %splat, %dense, %true, %wide, %a, %b : index, i8, vector<4xi32>, vector<2xi32>, i1, i128, index, index
      })");
    c7 = returned(parsed.get(), 0);
    minusOne = returned(parsed.get(), 1);
    splat = returned(parsed.get(), 2);
    dense = returned(parsed.get(), 3);
    trueValue = returned(parsed.get(), 4);
    wide = returned(parsed.get(), 5);
    a = returned(parsed.get(), 6);
    b = returned(parsed.get(), 7);
  }

  // The two builders differ only in the attribute's type, so tests can pair equal numbers of
  // different types, such as i64(7) and index(7).
  Attribute i64(int64_t value) { return IntegerAttr::get(IntegerType::get(&ctx, 64), value); }
  Attribute index(int64_t value) { return IntegerAttr::get(IndexType::get(&ctx), value); }

  // The values below refer into this operation, so it has to stay alive while they are used.
  OwnedOp parsed;
  Value c7, minusOne, splat, dense, trueValue, wide, a, b;
};

TEST_F(StaticValueTest, ConstantIntValue) {
  struct Case {
    const char *what;
    OpFoldResult ofr;
    std::optional<int64_t> expected;
  };
  // An integer of another width is sign-extended to 64 bits: the single set bit of an i1 true
  // reads as -1, not 1. The i128 constant is 2^127 - 1, which does not fit, so the answer is
  // nullopt rather than a truncated number.
  Case cases[] = {
      {"index constant", c7, 7},
      {"i8 -1 sign-extends", minusOne, -1},
      {"integer splat", splat, 3},
      {"non-splat dense", dense, std::nullopt},
      {"i1 true is -1", trueValue, -1},
      {"beyond 64 bits", wide, std::nullopt},
      {"block argument", a, std::nullopt},
      {"i64 attribute", i64(-5), -5},
      {"index attribute", index(9), 9},
      {"not an integer", FloatAttr::get(Float32Type::get(&ctx), 1.0), std::nullopt},
      {"nothing", OpFoldResult(), std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(getConstantIntValue(c.ofr), c.expected) << c.what;

  EXPECT_TRUE(isConstantIntValue(c7, 7));
  EXPECT_FALSE(isConstantIntValue(c7, 8));
  // An unknown value matches no constant, not even 0.
  EXPECT_FALSE(isConstantIntValue(a, 0));
  quarn::SmallVector<OpFoldResult, 4> mixed = {i64(1), c7, index(3)};
  EXPECT_EQ(getConstantIntValues(mixed), (quarn::SmallVector<int64_t, 4>{1, 7, 3}));
  // One unknown entry makes the whole list nullopt; no partial list of 1, 7, 3 comes back.
  mixed.push_back(a);
  EXPECT_FALSE(getConstantIntValues(mixed).has_value());
  EXPECT_TRUE(areAllConstantIntValue({i64(0), index(0)}, 0));
  EXPECT_FALSE(areAllConstantIntValue({i64(0), a}, 0));
}

TEST_F(StaticValueTest, EqualConstantOrValue) {
  struct Case {
    OpFoldResult lhs, rhs;
    bool equal;
  };
  Case cases[] = {
      {c7, i64(7), true},    // a constant value and an attribute of another type
      {index(7), i64(7), true},
      {a, a, true},          // the same value
      {a, b, false},         // two unknowns
      {c7, i64(8), false},
      {a, i64(7), false},
  };
  // Both argument orders are checked because the value and the attribute can stand on either side.
  for (const Case &c : cases) {
    EXPECT_EQ(isEqualConstantIntOrValue(c.lhs, c.rhs), c.equal);
    EXPECT_EQ(isEqualConstantIntOrValue(c.rhs, c.lhs), c.equal);
  }
  EXPECT_TRUE(isEqualConstantIntOrValueArray({a, c7}, {a, i64(7)}));
  // Lists of different length are unequal even though their common first entry matches.
  EXPECT_FALSE(isEqualConstantIntOrValueArray({a, c7}, {a}));
}

TEST_F(StaticValueTest, AsOpFoldResult) {
  OpFoldResult constant = getAsOpFoldResult(c7);
  ASSERT_TRUE(constant.isAttribute());
  // The attribute keeps the index type of the constant it came from; i64(7) would be a different
  // attribute.
  EXPECT_EQ(constant.getAttribute(), index(7));
  EXPECT_EQ(getAsOpFoldResult(a), OpFoldResult(a));
  // The range form converts entry by entry and keeps the order: a stays a value, c7 turns into an
  // attribute.
  auto list = getAsOpFoldResult(ValueRange({a, c7}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].isValue());
  EXPECT_TRUE(list[1].isAttribute());
  EXPECT_EQ(getAsIndexOpFoldResult(&ctx, 4), OpFoldResult(index(4)));
}

TEST_F(StaticValueTest, MixedAndSplitFormsRoundTrip) {
  const int64_t dyn = ShapedType::kDynamic;
  struct Case {
    // Holds one value for each dynamic marker in statics, in the same order. The last case mixes
    // to -1, a, 0, b.
    std::vector<int64_t> statics;
    std::vector<Value> values;
  };
  Case cases[] = {
      {{}, {}},
      {{1, 2, 3}, {}},
      {{dyn}, {a}},
      {{-1, dyn, 0, dyn}, {a, b}},  // -1 (poison positions) is an ordinary entry
  };
  for (const Case &c : cases) {
    auto mixed = getMixedValues(c.statics, ValueRange(c.values), &ctx);
    ASSERT_EQ(mixed.size(), c.statics.size());
    // Advances only at dynamic markers, so it counts the values consumed so far and not the list
    // position.
    size_t next = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
      if (c.statics[i] == dyn) {
        EXPECT_EQ(mixed[i], OpFoldResult(c.values[next++]));
      } else {
        // Static entries are i64 attributes.
        EXPECT_EQ(mixed[i], OpFoldResult(i64(c.statics[i])));
      }
    }
    quarn::SmallVector<Value, 4> values;
    quarn::SmallVector<int64_t, 4> statics;
    // Takes the value list before the static list, while decomposeMixedValues returns the statics
    // first; both must give the same split.
    dispatchIndexOpFoldResults(mixed, values, statics);
    EXPECT_EQ(std::vector<int64_t>(statics.begin(), statics.end()), c.statics);
    EXPECT_EQ(std::vector<Value>(values.begin(), values.end()), c.values);
    auto [decomposedStatics, decomposedValues] = decomposeMixedValues(mixed);
    EXPECT_EQ(std::vector<int64_t>(decomposedStatics.begin(), decomposedStatics.end()), c.statics);
    EXPECT_EQ(std::vector<Value>(decomposedValues.begin(), decomposedValues.end()), c.values);
  }
}

TEST_F(StaticValueTest, SplitFormKeepsConstantValuesDynamic) {
  // A value stays a value even when it is a constant: the split form is the
  // exact inverse of the mixed one. Index attributes become static entries.
  quarn::SmallVector<OpFoldResult, 4> mixed = {c7, index(2)};
  // Unlike getAsOpFoldResult, the split does not look through c7: its slot gets the dynamic marker
  // and c7 itself goes into the value list.
  auto [statics, values] = decomposeMixedValues(mixed);
  EXPECT_EQ(statics, (quarn::SmallVector<int64_t, 4>{ShapedType::kDynamic, 2}));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], c7);
}

TEST_F(StaticValueTest, MixedValuesWithTooFewValuesNeverReadPastThem) {
  const int64_t dyn = ShapedType::kDynamic;
  std::vector<int64_t> statics = {dyn, dyn};
  auto mixed = getMixedValues(statics, ValueRange({a}), &ctx);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0], OpFoldResult(a));
  // With only one value for two markers, the second marker is left as an i64 attribute holding
  // kDynamic.
  EXPECT_EQ(mixed[1], OpFoldResult(i64(dyn)));
}

TEST_F(StaticValueTest, ValueOrCreateConstantIndexOp) {
  Block &block = body(parsed.get());
  // Inserting before the last operation, the return, keeps it the block's terminator when
  // constants are created.
  builder.setInsertionPoint(&block.back());
  EXPECT_EQ(getValueOrCreateConstantIndexOp(builder, loc, a), a);
  // Counted just before the call, so the difference of one shows that a single constant was
  // created.
  size_t before = block.getOperations().size();
  Value created = getValueOrCreateConstantIndexOp(builder, loc, i64(12));
  EXPECT_EQ(block.getOperations().size(), before + 1);
  auto constant = created.getDefiningOp<arith::ConstantIndexOp>();
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant.value(), 12);
  // The attribute was i64, yet the created constant has index type.
  EXPECT_TRUE(quarn::isa<IndexType>(created.getType()));
  // The list form passes b through and creates a constant only for the attribute, here with a
  // negative number.
  auto values = getValueOrCreateConstantIndexOp(builder, loc, {OpFoldResult(b), index(-3)});
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0], b);
  EXPECT_EQ(getConstantIntValue(values[1]), -3);
}

} // namespace
} // namespace testing
} // namespace zolm
