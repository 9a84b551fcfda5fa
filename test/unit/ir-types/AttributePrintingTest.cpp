// Textual form of builtin attributes

#include "TestHelpers.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

#include <gtest/gtest.h>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;
using test::printed;

namespace {

// Compares the exact text of builtin attributes, and of one attribute from a dialect defined here,
// with expected strings. The fixture owns the context in which the types and attributes are built.
// The broad tests are tables: a row pairs an attribute with its text, and one loop prints and
// compares the rows. The later tests change how printing happens, first by overriding the
// printer's alias hook, then by loading a dialect whose attribute supplies its own body. Full and
// stripped output are checked separately because they go through different calls.
class AttributePrintingTest : public ::testing::Test {
protected:
  // The stream writes into the local string, which is returned without an explicit flush, so this
  // relies on the stream passing its output on at once.
  std::string stripped(Attribute attr) {
    std::string text;
    quarn::raw_string_ostream os(text);
    attr.printStripped(os);
    return text;
  }

  // Declared before the types because members are initialised in declaration order and each type
  // below is built from &ctx. It is also destroyed after them.
  ZolmContext ctx;
  Type i1 = IntegerType::get(&ctx, 1);
  Type i32 = IntegerType::get(&ctx, 32);
  Type i64 = IntegerType::get(&ctx, 64);
  Type f16 = Float16Type::get(&ctx);
  Type f32 = Float32Type::get(&ctx);
  Type f64 = Float64Type::get(&ctx);
};

TEST_F(AttributePrintingTest, FullForms) {
  // Takes the value as a plain Attribute so that one helper can build integer, unit and bool
  // entries for the dictionary row.
  auto named = [&](quarn::StringRef name, Attribute value) {
    return NamedAttribute(StringAttr::get(&ctx, name), value);
  };
  // Positions decide the printed names: dimension 1 prints as d1 and symbol 0 as s0. The map row
  // declares two dimensions and one symbol, which covers the operands used here.
  AffineExpr d0 = getAffineDimExpr(0, &ctx), d1 = getAffineDimExpr(1, &ctx);
  AffineExpr s0 = getAffineSymbolExpr(0, &ctx);
  // Rows worth knowing before adding more: infinities and NaN print as hexadecimal bits, not as
  // decimal text. Control characters print as a backslash and two hex digits, so newline, byte 10,
  // becomes \0A. A dictionary prints in name order, a unit value leaves just its name, and a name
  // such as not-bare is quoted. An i64 integer loses its type inside an array, while an i32 in a
  // dictionary keeps it. A strided layout leaves out a zero offset but prints 3 or a dynamic one.
  struct Case {
    Attribute attr;
    const char *text;
  } cases[] = {
      {IntegerAttr::get(i64, 4), "4 : i64"},
      {IntegerAttr::get(i32, -7), "-7 : i32"},
      {IntegerAttr::get(IndexType::get(&ctx), 4), "4 : index"},
      {IntegerAttr::get(IntegerType::get(&ctx, 8, IntegerType::Unsigned), 255), "255 : ui8"},
      {IntegerAttr::get(IntegerType::get(&ctx, 8, IntegerType::Signed), -1), "-1 : si8"},
      {IntegerAttr::get(IntegerType::get(&ctx, 128), APInt::getSignedMinValue(128)),
       "-170141183460469231731687303715884105728 : i128"},
      {BoolAttr::get(&ctx, true), "true"},
      {BoolAttr::get(&ctx, false), "false"},
      {FloatAttr::get(f32, 1.5), "1.5 : f32"},
      {FloatAttr::get(f32, 1.0), "1.0 : f32"},
      {FloatAttr::get(f64, -0.0), "-0.0 : f64"},
      {FloatAttr::get(f32, 0.1), "0.1 : f32"},
      {FloatAttr::get(f16, 65504.0), "6.55e+04 : f16"}, // shortest text that reads back as it
      {FloatAttr::get(f32, APFloat::getInf(APFloat::IEEEsingle())), "0x7F800000 : f32"},
      {FloatAttr::get(f32, APFloat::getInf(APFloat::IEEEsingle(), true)), "0xFF800000 : f32"},
      {FloatAttr::get(f16, APFloat(APFloat::IEEEhalf(), APInt(16, 0x7E00))), "0x7E00 : f16"},
      {StringAttr::get(&ctx, "text"), "\"text\""},
      {StringAttr::get(&ctx, "a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\0Ad\\01\""},
      {UnitAttr::get(&ctx), "unit"},
      {TypeAttr::get(VectorType::get({4}, f32)), "vector<4xf32>"},
      {ArrayAttr::get(&ctx, {IntegerAttr::get(i64, 1), StringAttr::get(&ctx, "b")}),
       "[1, \"b\"]"},
      {ArrayAttr::get(&ctx, {}), "[]"},
      {DictionaryAttr::get(&ctx, {named("k", IntegerAttr::get(i32, 1)), named("flag", UnitAttr::get(&ctx)),
                                  named("not-bare", BoolAttr::get(&ctx, true))}),
       "{flag, k = 1 : i32, \"not-bare\" = true}"},
      {DictionaryAttr::get(&ctx), "{}"},
      {FlatSymbolRefAttr::get(&ctx, "sym"), "@sym"},
      {SymbolRefAttr::get(&ctx, "outer", {FlatSymbolRefAttr::get(&ctx, "in ner")}),
       "@outer::@\"in ner\""},
      {AffineMapAttr::get(AffineMap::get(2, 1, {d1, d0 + s0}, &ctx)),
       "affine_map<(d0, d1)[s0] -> (d1, d0 + s0)>"},
      {StridedLayoutAttr::get(&ctx, kDynamic, {1, kDynamic}), "strided<[1, ?], offset: ?>"},
      {StridedLayoutAttr::get(&ctx, 0, {4, 1}), "strided<[4, 1]>"},
      {StridedLayoutAttr::get(&ctx, 3, {}), "strided<[], offset: 3>"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every row that differs.
  for (const Case &c : cases) EXPECT_EQ(printed(c.attr), c.text);
}

// Each row holds both spellings of one array: the full one names the element type, the short one
// is a plain bracketed list. An empty array drops the colon as well, giving array<i64> and [].
TEST_F(AttributePrintingTest, DenseArrays) {
  struct Case {
    Attribute attr;
    const char *full;
    const char *shortForm;
  } cases[] = {
      {DenseI64ArrayAttr::get(&ctx, {1, 2}), "array<i64: 1, 2>", "[1, 2]"},
      {DenseI64ArrayAttr::get(&ctx, {}), "array<i64>", "[]"},
      {DenseI32ArrayAttr::get(&ctx, {1, 2, 1, 0}), "array<i32: 1, 2, 1, 0>", "[1, 2, 1, 0]"},
      {DenseI8ArrayAttr::get(&ctx, {-128, 127}), "array<i8: -128, 127>", "[-128, 127]"},
      {DenseI16ArrayAttr::get(&ctx, {-1}), "array<i16: -1>", "[-1]"},
      {DenseBoolArrayAttr::get(&ctx, {true}), "array<i1: true>", "[true]"},
      {DenseBoolArrayAttr::get(&ctx, {false, true}), "array<i1: false, true>", "[false, true]"},
      {DenseF32ArrayAttr::get(&ctx, {1.0f, -2.5f}), "array<f32: 1.0, -2.5>", "[1.0, -2.5]"},
      {DenseF64ArrayAttr::get(&ctx, {0.1}), "array<f64: 0.1>", "[0.1]"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(printed(c.attr), c.full);
    // A fresh string per row; a shared one would still hold the text of the rows before it.
    std::string text;
    quarn::raw_string_ostream os(text);
    AsmPrinter printer(os);
    // The table stores plain Attribute values, so the chain recovers the concrete class before
    // calling the printer with it. The last branch casts without testing first, so a row with a
    // new element type needs its own branch above it.
    if (auto i64s = quarn::dyn_cast<DenseI64ArrayAttr>(c.attr)) printer.printStrippedAttrOrType(i64s);
    else if (auto i32s = quarn::dyn_cast<DenseI32ArrayAttr>(c.attr)) printer.printStrippedAttrOrType(i32s);
    else if (auto i16s = quarn::dyn_cast<DenseI16ArrayAttr>(c.attr)) printer.printStrippedAttrOrType(i16s);
    else if (auto i8s = quarn::dyn_cast<DenseI8ArrayAttr>(c.attr)) printer.printStrippedAttrOrType(i8s);
    else if (auto bools = quarn::dyn_cast<DenseBoolArrayAttr>(c.attr)) printer.printStrippedAttrOrType(bools);
    else if (auto f32s = quarn::dyn_cast<DenseF32ArrayAttr>(c.attr)) printer.printStrippedAttrOrType(f32s);
    else printer.printStrippedAttrOrType(quarn::cast<DenseF64ArrayAttr>(c.attr));
    EXPECT_EQ(text, c.shortForm);
  }
}

// Integers and floats lose the type suffix here: 8 : i64 becomes 8 and 2.0 : f32 becomes 2.0. A
// string has no suffix to lose and keeps its quotes.
TEST_F(AttributePrintingTest, WithoutTypeAndStrippedFallback) {
  EXPECT_EQ(stripped(IntegerAttr::get(i64, 8)), "8");
  EXPECT_EQ(stripped(FloatAttr::get(f32, 2.0)), "2.0");
  EXPECT_EQ(stripped(StringAttr::get(&ctx, "s")), "\"s\"");
  // A kind without a short form prints in full.
  std::string text;
  quarn::raw_string_ostream os(text);
  AsmPrinter(os).printStrippedAttrOrType(StringAttr::get(&ctx, "full"));
  EXPECT_EQ(text, "\"full\"");
}

/// The alias hook is consulted for nested values too.
class AliasingPrinter : public AsmPrinter {
public:
  using AsmPrinter::AsmPrinter;
  // Success tells the printer that the text has been written; failure makes it print the attribute
  // in the usual way. The hook must therefore write nothing before it fails.
  quarn::LogicalResult printAlias(Attribute attr) override {
    if (!quarn::isa<AffineMapAttr>(attr)) return quarn::failure();
    getStream() << "#map";
    return quarn::success();
  }
};

TEST_F(AttributePrintingTest, AliasesReachNestedAttributes) {
  Attribute map = AffineMapAttr::get(AffineMap::getMultiDimIdentityMap(1, &ctx));
  std::string text;
  quarn::raw_string_ostream os(text);
  AliasingPrinter printer(os);
  // The array reaches the hook first and is declined, so its brackets print normally. Each map
  // inside is then offered and replaced, which gives #map twice.
  printer.printAttribute(ArrayAttr::get(&ctx, {map, map}));
  EXPECT_EQ(text, "[#map, #map]");
}

/// A dialect attribute printed through the default hook: mnemonic + print.
struct FlavorAttrStorage : AttributeStorage {
  using KeyTy = unsigned;
  explicit FlavorAttrStorage(unsigned value) : value(value) {}
  // Lets the uniquer match a stored value against a lookup key, so asking for the same number
  // again can find the existing storage.
  bool operator==(unsigned key) const { return key == value; }
  // Builds the object with placement new in memory from the uniquer's allocator, so nothing here
  // may delete it.
  static FlavorAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, unsigned key) {
    return new (allocator.allocate<FlavorAttrStorage>()) FlavorAttrStorage(key);
  }
  unsigned value;
};

class FlavorAttr : public AttrBase<FlavorAttr, Attribute, FlavorAttrStorage> {
public:
  using Base::Base;
  static quarn::StringRef getMnemonic() { return "flavor"; }
  static FlavorAttr get(ZolmContext *ctx, unsigned value) { return Base::get(ctx, value); }
  // Writes the body alone. The #flavor.flavor prefix is put in front by the caller, from the
  // dialect namespace and the mnemonic.
  void print(AsmPrinter &printer) const { printer << '<' << getImpl()->value << '>'; }
};

class FlavorDialect : public Dialect {
public:
  explicit FlavorDialect(ZolmContext *ctx) : Dialect("flavor", ctx, TypeID::get<FlavorDialect>()) {
    // Registers the attribute class with the context while the dialect is being constructed.
    addAttributes<FlavorAttr>();
  }
  static quarn::StringRef getDialectNamespace() { return "flavor"; }
};

TEST_F(AttributePrintingTest, DialectAttributesPrintWithTheirNamespace) {
  // Must come before FlavorAttr::get, because loading the dialect is what registers the attribute
  // class.
  ctx.getOrLoadDialect<FlavorDialect>();
  FlavorAttr attr = FlavorAttr::get(&ctx, 3);
  EXPECT_EQ(printed(Attribute(attr)), "#flavor.flavor<3>");
  EXPECT_EQ(printed(Attribute(ArrayAttr::get(&ctx, {attr}))), "[#flavor.flavor<3>]");
  std::string text;
  quarn::raw_string_ostream os(text);
  // With the static type FlavorAttr the stripped form is just the output of print, so the 3
  // appears as <3> with no prefix.
  AsmPrinter(os).printStrippedAttrOrType(attr);
  EXPECT_EQ(text, "<3>");
}

} // namespace
