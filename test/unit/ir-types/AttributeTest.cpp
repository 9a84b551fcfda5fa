// Builtin attributes: values and lookups

#include "TestHelpers.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/NamedAttrList.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

#include <gtest/gtest.h>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;

namespace {

// Checks what builtin attributes hold, when two of them are equal, and which inputs give a null
// attribute. Attributes are uniqued in the fixture's context, so many checks build the same value
// twice and compare the handles, or build near misses and expect them to differ. Invalid input is
// reported by a null result, which the tests read through the conversion to bool. Named entries
// made by the helpers feed the tests of the dictionary and of the editable list that produces
// dictionaries.
class AttributeTest : public ::testing::Test {
protected:
  // The value is stored as i64, so expected values in the dictionary tests must be built with i64
  // too; the same number in another type is a different attribute.
  NamedAttribute named(quarn::StringRef name, int64_t value) {
    return NamedAttribute(StringAttr::get(&ctx, name), IntegerAttr::get(i64, value));
  }
  // Keeps the order of the input, which lets tests tell sorted entries from unsorted ones.
  std::vector<std::string> names(quarn::ArrayRef<NamedAttribute> attrs) {
    std::vector<std::string> result;
    for (const NamedAttribute &attr : attrs) result.push_back(attr.getNameStr().str());
    return result;
  }

  // Must stay ahead of the types, whose initialisers use it.
  ZolmContext ctx;
  Type i1 = IntegerType::get(&ctx, 1);
  Type i8 = IntegerType::get(&ctx, 8);
  Type i64 = IntegerType::get(&ctx, 64);
  Type i128 = IntegerType::get(&ctx, 128);
  Type f32 = Float32Type::get(&ctx);
};

TEST_F(AttributeTest, IntegerValuesKeepTheirFullWidth) {
  // Sets bit 127 on top of the value 5. The low 64 bits are then the same as in a plain 5, so a
  // comparison that ignored the high word would wrongly find the two equal.
  APInt wide = APInt::getSignedMinValue(128) | APInt(128, 5);
  IntegerAttr attr = IntegerAttr::get(i128, wide);
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr.getValue().getBitWidth(), 128u);
  EXPECT_TRUE(APInt::isSameValue(attr.getValue(), wide));
  // Different high words make different attributes.
  EXPECT_NE(attr, IntegerAttr::get(i128, APInt(128, 5)));
  EXPECT_EQ(attr, IntegerAttr::get(i128, wide));

  // The int64_t form truncates or sign-extends to the type's width.
  EXPECT_EQ(IntegerAttr::get(i8, 300).getInt(), 44);
  // The sign is carried through all 128 bits, not just the 64 that the argument has.
  EXPECT_EQ(IntegerAttr::get(i128, -1).getValue(), APInt::getAllOnes(128));
  // Index has no width in its name but is stored in 64 bits.
  EXPECT_EQ(IntegerAttr::get(IndexType::get(&ctx), -3).getValue().getBitWidth(), 64u);
  // 200 has its top bit set in 8 bits and would read as -56 if taken as signed, so this shows that
  // getUInt extends with zeros.
  EXPECT_EQ(IntegerAttr::get(IntegerType::get(&ctx, 8, IntegerType::Unsigned), 200).getUInt(),
            200u);
  EXPECT_EQ(IntegerAttr::get(IntegerType::get(&ctx, 8, IntegerType::Signed), -5).getSInt(), -5);
}

// An APInt must match the width of the type exactly and is not resized, unlike the int64_t form. A
// float type or a null type gives null in either form.
TEST_F(AttributeTest, IntegerOfTheWrongWidthOrKindIsNull) {
  EXPECT_FALSE(IntegerAttr::get(i64, APInt(32, 1)));
  EXPECT_FALSE(IntegerAttr::get(IndexType::get(&ctx), APInt(32, 1)));
  EXPECT_TRUE(IntegerAttr::get(IndexType::get(&ctx), APInt(64, 1)));
  EXPECT_FALSE(IntegerAttr::get(f32, APInt(32, 1)));
  EXPECT_FALSE(IntegerAttr::get(f32, 1));
  EXPECT_FALSE(IntegerAttr::get(Type(), 1));
}

// There is no separate storage for bools: a BoolAttr is an IntegerAttr of type i1, so casts work
// both ways. An i8 holding 1 is still not a bool, since the type decides and not the value.
TEST_F(AttributeTest, BoolIsAnI1Integer) {
  BoolAttr t = BoolAttr::get(&ctx, true);
  EXPECT_TRUE(t.getValue());
  EXPECT_FALSE(BoolAttr::get(&ctx, false).getValue());
  EXPECT_EQ(Attribute(t), Attribute(IntegerAttr::get(i1, 1)));
  EXPECT_TRUE(quarn::isa<BoolAttr>(Attribute(IntegerAttr::get(i1, 0))));
  EXPECT_FALSE(quarn::isa<BoolAttr>(Attribute(IntegerAttr::get(i8, 1))));
  EXPECT_TRUE(quarn::isa<IntegerAttr>(Attribute(t)));
}

// Identity follows the bit pattern, not floating-point comparison. Plus and minus zero compare
// equal as numbers but are two attributes here, while a NaN, which never equals itself as a
// number, gives the same attribute twice.
TEST_F(AttributeTest, FloatZerosAndNaNsAreDistinct) {
  FloatAttr plus = FloatAttr::get(f32, 0.0);
  FloatAttr minus = FloatAttr::get(f32, -0.0);
  EXPECT_NE(plus, minus);
  EXPECT_TRUE(minus.getValue().isNegative());
  EXPECT_EQ(plus, FloatAttr::get(f32, APFloat::getZero(APFloat::IEEEsingle())));
  EXPECT_EQ(minus, FloatAttr::get(f32, APFloat::getZero(APFloat::IEEEsingle(), true)));
  EXPECT_EQ(FloatAttr::get(f32, 1.5).getValueAsDouble(), 1.5);
  // Rounded into the type: 0.1 in f32 is not the double 0.1.
  EXPECT_EQ(FloatAttr::get(f32, 0.1).getValueAsDouble(), double(0.1f));
  // Another semantics, or a non-float type, is null.
  EXPECT_FALSE(FloatAttr::get(f32, APFloat::fromDouble(APFloat::IEEEdouble(), 1.0)));
  EXPECT_FALSE(FloatAttr::get(i64, 1.0));
  // The two patterns differ in the lowest payload bit alone, which is enough to make different
  // attributes.
  APFloat nanA(APFloat::IEEEsingle(), APInt(32, 0x7FC00000));
  APFloat nanB(APFloat::IEEEsingle(), APInt(32, 0x7FC00001));
  EXPECT_NE(FloatAttr::get(f32, nanA), FloatAttr::get(f32, nanB));
  EXPECT_EQ(FloatAttr::get(f32, nanA), FloatAttr::get(f32, nanA));
}

TEST_F(AttributeTest, StringAttrInternsAndComparesWithText) {
  StringAttr a = StringAttr::get(&ctx, "alpha");
  EXPECT_EQ(a, StringAttr::get(&ctx, "alpha"));
  EXPECT_TRUE(a == "alpha");
  EXPECT_TRUE(a != "beta");
  EXPECT_EQ(a.size(), 5u);
  // Without text the result is a valid attribute holding an empty string, not a null one.
  EXPECT_TRUE(StringAttr::get(&ctx).empty());
  EXPECT_TRUE(StringAttr::get(&ctx, "a") < StringAttr::get(&ctx, "b"));
}

TEST_F(AttributeTest, DictionarySortsAndSearches) {
  DictionaryAttr dict = DictionaryAttr::get(&ctx, {named("zeta", 1), named("alpha", 2), named("mid", 3)});
  EXPECT_EQ(names(dict.getValue()), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  EXPECT_EQ(dict.get("mid"), Attribute(IntegerAttr::get(i64, 3)));
  EXPECT_EQ(dict.get(StringAttr::get(&ctx, "zeta")), Attribute(IntegerAttr::get(i64, 1)));
  // A missing name gives a null attribute from get and an empty result from getNamed, so callers
  // can test either one directly.
  EXPECT_FALSE(dict.get("absent"));
  EXPECT_FALSE(dict.getNamed("absent"));
  EXPECT_TRUE(dict.getAs<IntegerAttr>("alpha"));
  // Order of the input does not matter for identity.
  EXPECT_EQ(dict, DictionaryAttr::get(&ctx, {named("mid", 3), named("zeta", 1), named("alpha", 2)}));

  // Large dictionaries search by name too (past the linear-scan size).
  std::vector<NamedAttribute> many;
  // Keys run from k100 down to k61. Sorted as text, k100 comes first and k61 to k99 follow, so the
  // order differs from both the numeric and the insertion order.
  for (int i = 0; i < 40; ++i) many.push_back(named("k" + std::to_string(100 - i), i));
  DictionaryAttr big = DictionaryAttr::get(&ctx, many);
  for (int i = 0; i < 40; ++i) {
    std::string key = "k" + std::to_string(100 - i);
    EXPECT_EQ(big.get(key), Attribute(IntegerAttr::get(i64, i)));
    // Looks up by StringAttr as well as by text, because both overloads have to find the same
    // entry.
    EXPECT_EQ(big.get(StringAttr::get(&ctx, key)), Attribute(IntegerAttr::get(i64, i)));
  }

  DictionaryAttr empty = DictionaryAttr::get(&ctx);
  EXPECT_TRUE(empty);
  EXPECT_TRUE(empty.empty());
  // An empty dictionary is a real attribute and must stay distinct from null.
  EXPECT_NE(Attribute(empty), Attribute());
}

TEST_F(AttributeTest, DictionaryDuplicatesKeepTheLastAndAreDetectable) {
  // The two b entries are not neighbours, so finding the duplicate takes more than comparing
  // adjacent input entries.
  quarn::SmallVector<NamedAttribute, 4> entries = {named("b", 1), named("a", 2), named("b", 3)};
  DictionaryAttr dict = DictionaryAttr::get(&ctx, entries);
  // Three entries shrink to two: the b with value 3 replaces the one with value 1.
  EXPECT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict.get("b"), Attribute(IntegerAttr::get(i64, 3)));
  std::optional<NamedAttribute> duplicate = DictionaryAttr::findDuplicate(entries, false);
  // ASSERT rather than EXPECT, since the next line dereferences the optional.
  ASSERT_TRUE(duplicate);
  EXPECT_EQ(duplicate->getNameStr(), "b");
  quarn::SmallVector<NamedAttribute, 4> unique = {named("b", 1), named("a", 2)};
  EXPECT_FALSE(DictionaryAttr::findDuplicate(unique, false));
}

TEST_F(AttributeTest, NamedAttrListEditsAndSortsLazily) {
  NamedAttrList list;
  list.append("zeta", IntegerAttr::get(i64, 1));
  list.append("alpha", IntegerAttr::get(i64, 2));
  // append adds at the end and leaves the order alone; zeta before alpha is out of order, so the
  // list reports itself unsorted.
  EXPECT_FALSE(list.isSorted());
  EXPECT_EQ(names(list.getAttrs()), (std::vector<std::string>{"zeta", "alpha"}));
  EXPECT_EQ(list.get("alpha"), Attribute(IntegerAttr::get(i64, 2)));

  // set replaces in place or appends; it returns the previous value.
  EXPECT_EQ(list.set("alpha", IntegerAttr::get(i64, 5)), Attribute(IntegerAttr::get(i64, 2)));
  // mid is not in the list yet, so it is appended and the returned previous value is null.
  EXPECT_FALSE(list.set(StringAttr::get(&ctx, "mid"), UnitAttr::get(&ctx)));
  EXPECT_EQ(list.size(), 3u);

  // Asking for the dictionary also sorts the list itself, which the next check relies on.
  DictionaryAttr dict = list.getDictionary(&ctx);
  EXPECT_TRUE(list.isSorted());
  EXPECT_EQ(names(dict.getValue()), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  EXPECT_EQ(dict.get("alpha"), Attribute(IntegerAttr::get(i64, 5)));
  EXPECT_EQ(list.getDictionary(&ctx), dict);

  // A change invalidates the cached dictionary.
  EXPECT_EQ(list.erase("mid"), Attribute(UnitAttr::get(&ctx)));
  EXPECT_FALSE(list.erase("mid"));
  // With mid gone the rebuilt dictionary has two entries, so it cannot be the uniqued one taken
  // earlier. That earlier dictionary is unchanged and is used again below.
  EXPECT_NE(list.getDictionary(&ctx), dict);
  EXPECT_EQ(list.getDictionary(&ctx).size(), 2u);

  NamedAttrList fromDict(dict);
  EXPECT_EQ(fromDict.getDictionary(&ctx), dict);
  // append does not look for an existing name, unlike set, so alpha is now present twice and
  // findDuplicate has something to report.
  fromDict.append("alpha", UnitAttr::get(&ctx));
  ASSERT_TRUE(fromDict.findDuplicate());
  EXPECT_EQ(fromDict.findDuplicate()->getNameStr(), "alpha");
}

TEST_F(AttributeTest, DenseArraysOfEveryWidth) {
  DenseI64ArrayAttr i64s = DenseI64ArrayAttr::get(&ctx, {1, -1, 5});
  EXPECT_EQ(i64s.size(), 3u);
  EXPECT_EQ(i64s[1], -1);
  EXPECT_EQ(std::vector<int64_t>(i64s.begin(), i64s.end()), (std::vector<int64_t>{1, -1, 5}));
  EXPECT_EQ(i64s, DenseI64ArrayAttr::get(&ctx, {1, -1, 5}));
  EXPECT_TRUE(DenseI64ArrayAttr::get(&ctx, {}).empty());

  // The typed views tell the element types apart.
  Attribute i32s = DenseI32ArrayAttr::get(&ctx, {1, 2});
  EXPECT_TRUE(quarn::isa<DenseI32ArrayAttr>(i32s));
  EXPECT_FALSE(quarn::isa<DenseI64ArrayAttr>(i32s));
  EXPECT_TRUE(quarn::isa<DenseArrayAttr>(i32s));
  // The numbers are the same, but the element type is part of the identity.
  EXPECT_NE(i32s, Attribute(DenseI64ArrayAttr::get(&ctx, {1, 2})));

  EXPECT_EQ(DenseBoolArrayAttr::get(&ctx, {true, false}).asArrayRef()[0], true);
  // The lowest i8 value; the row below uses 300, which would not fit in 8 bits.
  EXPECT_EQ(DenseI8ArrayAttr::get(&ctx, {-128}).asArrayRef()[0], -128);
  EXPECT_EQ(DenseI16ArrayAttr::get(&ctx, {300}).asArrayRef()[0], 300);
  EXPECT_EQ(DenseF32ArrayAttr::get(&ctx, {1.5f}).asArrayRef()[0], 1.5f);
  EXPECT_EQ(DenseF64ArrayAttr::get(&ctx, {-2.25}).asArrayRef()[0], -2.25);
}

TEST_F(AttributeTest, SymbolReferences) {
  FlatSymbolRefAttr leaf = FlatSymbolRefAttr::get(&ctx, "leaf");
  // A reference with nested parts has a root and a separate leaf. A flat one has no nested parts,
  // which is what the isa checks below tell apart.
  SymbolRefAttr nested = SymbolRefAttr::get(&ctx, "root", {leaf});
  EXPECT_EQ(nested.getRootReference(), "root");
  EXPECT_EQ(nested.getLeafReference(), "leaf");
  EXPECT_FALSE(quarn::isa<FlatSymbolRefAttr>(Attribute(nested)));
  EXPECT_TRUE(quarn::isa<FlatSymbolRefAttr>(Attribute(leaf)));
  EXPECT_EQ(leaf.getValue(), "leaf");
}

TEST_F(AttributeTest, TypeAttrAndUnit) {
  EXPECT_EQ(TypeAttr::get(f32).getValue(), f32);
  EXPECT_EQ(UnitAttr::get(&ctx), UnitAttr::get(&ctx));
  EXPECT_EQ(Attribute(UnitAttr::get(&ctx)).getContext(), &ctx);
  // Builtin attributes report the builtin dialect although the fixture never loads one.
  EXPECT_EQ(Attribute(UnitAttr::get(&ctx)).getDialect().getNamespace(), "builtin");
}

} // namespace
