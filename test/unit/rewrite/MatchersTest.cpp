// The constant matchers over values, ops and attributes.
#include "RewriteTestSupport.h"

#include "zolm/IR/Matchers.h"

namespace zolm::rewritetest {
namespace {

// Runs the constant matchers against a table of tagged values and compares each outcome with the
// expected kind. The values come from one parsed module and are found through their tag attribute,
// so the strings in the table and in the IR text must agree. Typed binding, block arguments, nulls
// and bare attributes do not fit the table and are checked after the loop.
class MatchersTest : public RewriteTest {
protected:
  /// The value tagged `tag`: an op result, or the block argument "arg".
  Value valueTagged(quarn::StringRef tag) {
    // Stays null if nothing matches. The walk does not stop at a hit, so tags must be unique: a
    // later match would overwrite an earlier one.
    Value found;
    module->walk([&](Operation *op) {
      auto text = op->getAttrOfType<StringAttr>("tag");
      if (text && text.getValue() == tag)
        found = op->getResult(0);
      // Block arguments carry no tag attribute, so "arg" picks the first argument of a block that
      // has one.
      for (Region &region : op->getRegions())
        for (Block &block : region)
          if (tag == "arg" && block.getNumArguments())
            found = block.getArgument(0);
    });
    return found;
  }
};

TEST_F(MatchersTest, ConstantsByKind) {
  // Needed for other.constant, whose dialect is not registered.
  context.allowUnregisteredDialects();
  ASSERT_TRUE(parse(R"(
%zero = "test.constant"() <{value = 0 : i64}> {tag = "zero"} : () -> i64
%one = "test.constant"() <{value = 1 : i64}> {tag = "one"} : () -> i64
%minus = "test.constant"() <{value = -1 : i8}> {tag = "minus_one"} : () -> i8
%splat = "test.constant"() <{value = dense<1> : vector<4xi32>}> {tag = "splat_one"} : () -> vector<4xi32>
%dense = "test.constant"() <{value = dense<[0, 1]> : vector<2xi32>}> {tag = "dense"} : () -> vector<2xi32>
%float = "test.constant"() <{value = 1.0 : f32}> {tag = "float"} : () -> f32
%fwd = "test_rewrite.forward"(%one) {tag = "computed"} : (i64) -> i64
%fake = "other.constant"() {tag = "unregistered", value = 0 : i64} : () -> i64
"test.isolated"() ({
^bb0(%arg: i64):
}) : () -> ()
)"));

  struct Row {
    const char *tag;
    bool constant, integer, zero, one;
    // Read only when integer is true; in the other rows the 0 is a filler.
    int64_t value;
  };
  // A splat matches like a single integer because its elements are all equal, while [0, 1] has no
  // single value. The float 1.0 does not match m_One, and a forwarded constant is not looked
  // through.
  const Row rows[] = {
      {"zero", true, true, true, false, 0},
      {"one", true, true, false, true, 1},
      {"minus_one", true, true, false, false, -1},
      {"splat_one", true, true, false, true, 1},
      {"dense", true, false, false, false, 0},
      {"float", true, false, false, false, 0},
      {"computed", false, false, false, false, 0},
      {"unregistered", false, false, false, false, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.tag);
    Value value = valueTagged(row.tag);
    ASSERT_TRUE(value);
    Attribute attr;
    EXPECT_EQ(matchPattern(value, m_Constant(&attr)), row.constant);
    // The attribute starts null and is bound only on a match.
    EXPECT_EQ(bool(attr), row.constant);
    EXPECT_EQ(matchPattern(value, m_Constant()), row.constant);
    EXPECT_EQ(matchPattern(value.getDefiningOp(), m_Constant()), row.constant);
    quarn::APInt bound;
    EXPECT_EQ(matchPattern(value, m_ConstantInt(&bound)), row.integer);
    if (row.integer) {
      // Sign extension matters for the i8 row: its bits are 0xff, which would read as 255 if
      // zero-extended.
      EXPECT_EQ(bound.getSExtValue(), row.value);
    }
    EXPECT_EQ(matchPattern(value, m_Zero()), row.zero);
    EXPECT_EQ(matchPattern(value, m_One()), row.one);
  }

  // Typed binding checks the kind.
  IntegerAttr integer;
  EXPECT_TRUE(matchPattern(valueTagged("one"), m_Constant(&integer)));
  EXPECT_EQ(integer.getInt(), 1);
  FloatAttr floating;
  EXPECT_FALSE(matchPattern(valueTagged("one"), m_Constant(&floating)));
  // A failed match leaves the caller's attribute null.
  EXPECT_FALSE(floating);

  // Block arguments, null values and null attributes never match.
  EXPECT_FALSE(matchPattern(valueTagged("arg"), m_Constant()));
  EXPECT_FALSE(matchPattern(Value(), m_Zero()));
  EXPECT_FALSE(matchPattern(Attribute(), m_Zero()));
  // Attributes directly.
  Builder builder(&context);
  EXPECT_TRUE(matchPattern(builder.getI64IntegerAttr(0), m_Zero()));
  // A null pointer is accepted when the caller only wants to know whether the value is an integer
  // constant.
  EXPECT_TRUE(matchPattern(builder.getIntegerAttr(builder.getI8Type(), -1), m_ConstantInt(nullptr)));
}

} // namespace
} // namespace zolm::rewritetest
