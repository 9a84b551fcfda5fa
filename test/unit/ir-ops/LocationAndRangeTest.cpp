// Locations, value ranges, fold results

#include "IRFixture.h"

#include "zolm/IR/OpFoldResult.h"

#include "quarn/raw_ostream.h"

using namespace zolm;
using namespace zolm::test;

namespace {

// Pins down how locations print, compare and fuse, and how value ranges, type ranges and fold
// results present the values they are built from. Location checks go through the string-stream
// helper below or compare the locations themselves. Range checks build operations through the
// fixture and compare positions in a range with the operation's own operands and results. The last
// test covers the wrapper that holds either a value or an attribute.
std::string print(Location loc) {
  std::string text;
  quarn::raw_string_ostream os(text);
  loc.print(os);
  return text;
}

class LocationTest : public IRFixture {};

TEST_F(LocationTest, Printing) {
  StringAttr name = builder.getStringAttr("name");
  Location file = FileLineColLoc::get(&ctx, "file.zir", 3, 7);
  struct Case {
    Location loc;
    const char *expected;
  };
  // The loc( ) wrapper appears once, around the outermost location; a child or fused part prints
  // bare inside it. Quotes in a filename come out escaped, and a NameLoc without a child has no
  // parentheses.
  Case cases[] = {
      {UnknownLoc::get(&ctx), "loc(unknown)"},
      {file, "loc(\"file.zir\":3:7)"},
      {FileLineColLoc::get(&ctx, "a\"b", 1, 1), "loc(\"a\\\"b\":1:1)"},
      {NameLoc::get(name), "loc(\"name\")"},
      {NameLoc::get(name, file), "loc(\"name\"(\"file.zir\":3:7))"},
      {FusedLoc::get(&ctx, {file, NameLoc::get(name)}),
       "loc(fused[\"file.zir\":3:7, \"name\"])"},
      {FusedLoc::get(&ctx, {file}, builder.getUnitAttr()), "loc(fused<unit>[\"file.zir\":3:7])"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(print(c.loc), c.expected);
}

TEST_F(LocationTest, UniquingAndFusion) {
  Location a = FileLineColLoc::get(&ctx, "f", 1, 2);
  Location b = FileLineColLoc::get(&ctx, "f", 3, 4);
  // A filename passed as a StringAttr must give the same location as one passed as plain text.
  EXPECT_EQ(a, FileLineColLoc::get(builder.getStringAttr("f"), 1, 2));
  EXPECT_NE(a, b);
  auto file = quarn::cast<FileLineColLoc>(a);
  EXPECT_EQ(file.getFilename().getValue(), "f");
  EXPECT_EQ(file.getLine(), 1u);
  EXPECT_EQ(file.getColumn(), 2u);

  Location unknown = UnknownLoc::get(&ctx);
  // Unknown parts and repeats drop out; a single survivor is returned as is.
  EXPECT_EQ(FusedLoc::get(&ctx, {}), unknown);
  // Without metadata the fusion collapses to its one part. With metadata it stays a FusedLoc, as
  // the fused<unit> row in Printing shows.
  EXPECT_EQ(FusedLoc::get(&ctx, {unknown, a, a}), a);
  Location ab = FusedLoc::get(&ctx, {a, b});
  ASSERT_TRUE(quarn::isa<FusedLoc>(ab));
  EXPECT_EQ(quarn::cast<FusedLoc>(ab).getLocations().size(), 2u);
  // Nested fusions with the same metadata flatten.
  EXPECT_EQ(FusedLoc::get(&ctx, {ab, b, a}), ab);
  // Order is part of the identity. {ab, b, a} flattens to a, b, b, a and loses its repeats to
  // become a, b again, while {b, a} stays a different location.
  EXPECT_EQ(FusedLoc::get(&ctx, {b, a}) == ab, false);
  EXPECT_TRUE(quarn::isa<LocationAttr>(Attribute(LocationAttr(a))));
  EXPECT_FALSE(quarn::isa<LocationAttr>(Attribute(builder.getUnitAttr())));
}

class RangeTest : public IRFixture {};

TEST_F(RangeTest, ValueRangeViewsEverySource) {
  Value a = def(), b = def();
  // Even results are i32 and odd ones i64. Eight results reach past the six inline ones, so the
  // range starting at result 5 crosses from inline to outline storage.
  Operation *multi = op("test.multi", {i32, i64, i32, i64, i32, i64, i32, i64});
  Operation *user = op("test.user", {}, {a, b, a});

  std::vector<Value> array = {b, a};
  ValueRange fromArray(array);
  ValueRange fromOperands(user->getOperands());
  ValueRange fromResults(multi->getResults().drop_front(5));
  EXPECT_EQ(fromArray.size(), 2u);
  EXPECT_EQ(fromArray[0], b);
  EXPECT_EQ(fromOperands[2], a);
  ASSERT_EQ(fromResults.size(), 3u);
  EXPECT_EQ(fromResults[0], multi->getResult(5));
  EXPECT_EQ(fromResults[2], multi->getResult(7));
  // The arguments are offset and length: from {a, b, a}, slice(1, 2) leaves {b, a}.
  EXPECT_EQ(fromOperands.slice(1, 2), ValueRange({b, a}));
  EXPECT_EQ(fromResults.drop_front(), ValueRange({multi->getResult(6), multi->getResult(7)}));

  std::vector<Value> iterated(fromResults.begin(), fromResults.end());
  EXPECT_EQ(iterated.size(), 3u);
  EXPECT_EQ(fromResults.end() - fromResults.begin(), 3);

  TypeRange types = fromResults.getTypes();
  // Results 5, 6 and 7 have the types i64, i32, i64.
  EXPECT_EQ(types, TypeRange({Type(i64), Type(i32), Type(i64)}));
  EXPECT_EQ(types.slice(1, 1)[0], Type(i32));
  EXPECT_EQ(TypeRange(user->getOperands()).size(), 3u);
  EXPECT_EQ(user->getOperandTypes()[1], Type(i32));

  std::vector<OpResult> results(multi->getResults().begin(), multi->getResults().end());
  ValueRange fromResultArray{quarn::ArrayRef<OpResult>(results)};
  EXPECT_EQ(fromResultArray[3], multi->getResult(3));
  EXPECT_EQ(multi->getResults().getTypes()[7], Type(i64));
  EXPECT_EQ(user->getOperands().getBeginOperandIndex(), 0u);
  // A shortened range still knows its place in the operand list of the op.
  EXPECT_EQ(user->getOperands().drop_front(2).getBeginOperandIndex(), 2u);
}

TEST_F(RangeTest, ResultRangeReplacement) {
  Operation *producer = op("test.pair", {i32, i32});
  Operation *other = op("test.pair2", {i32, i32});
  // The operands are crossed so that a replacement that mixed up result numbers would show: result
  // i of the producer must become result i of the other op.
  Operation *user = op("test.user", {}, {producer->getResult(1), producer->getResult(0)});
  EXPECT_FALSE(producer->use_empty());
  producer->getResults().replaceAllUsesWith(other);
  EXPECT_TRUE(producer->getResults().use_empty());
  EXPECT_EQ(user->getOperand(0), other->getResult(1));
  EXPECT_EQ(user->getOperand(1), other->getResult(0));
}

TEST_F(RangeTest, OpFoldResultHoldsEitherSide) {
  Value v = def();
  Attribute attr = builder.getI64IntegerAttr(3);
  OpFoldResult none, fromValue(v), fromAttr(attr), fromInteger(builder.getI64IntegerAttr(3));
  EXPECT_FALSE(none);
  EXPECT_TRUE(fromValue.isValue());
  EXPECT_TRUE(fromAttr.isAttribute());
  // The two sides come from separate builder calls, so this compares the attribute held, not the
  // wrapper object.
  EXPECT_EQ(fromAttr, fromInteger);
  EXPECT_NE(fromAttr, fromValue);
  EXPECT_EQ(quarn::dyn_cast<Value>(fromValue), v);
  // Asking for the side that is not held gives null.
  EXPECT_FALSE(quarn::dyn_cast<Attribute>(fromValue));
  EXPECT_EQ(quarn::cast<Attribute>(fromAttr), attr);
  EXPECT_TRUE(quarn::isa<IntegerAttr>(fromAttr));
  EXPECT_FALSE(quarn::isa<StringAttr>(fromAttr));
  // The cast looks through the wrapper at the kind of value inside, here the result of an op.
  EXPECT_TRUE(quarn::isa<OpResult>(fromValue));
  EXPECT_EQ(quarn::dyn_cast<IntegerAttr>(fromAttr).getInt(), 3);
  // The opaque pointer must also carry which side is held, or the round trip could not restore a
  // value as a value.
  EXPECT_EQ(OpFoldResult::getFromOpaquePointer(fromValue.getAsOpaquePointer()), fromValue);
}

} // namespace
