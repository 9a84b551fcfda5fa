// The parser reads back what the printer writes
//
// Each text is parsed, printed, and must come back unchanged: both sides of
// the builtin syntax agree.


#include "TestHelpers.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

using namespace zolm;
using test::printed;

namespace {

// Sends tables of builtin type and attribute texts through the parser and the printer, then parses
// the printed text again to see that it yields an equal object. A small dialect declared here,
// with one attribute that carries an integer, takes the same path: its constructor registers the
// attribute, after which the mnemonic in the text leads to the attribute's own parse method, and
// printing leads to its print method. Each test installs a capturing handler on its context so
// that a failed parse can show its message.
TEST(RoundTripTest, Types) {
  ZolmContext ctx;
  CapturingDiagnosticHandler handler(&ctx);
  const char *texts[] = {
      "i1", "i32", "si8", "ui16", "i0", "index", "f16", "bf16", "tf32", "f32", "f64", "none",
      "token", "complex<f32>", "(i32) -> f32", "(i32) -> (f32, f32)", "() -> ()",
      "(i32, index) -> (() -> i1)", "vector<4x[8]xf32>", "vector<f32>", "vector<0xi1>",
      "vector<[2]x[2]xindex>", "memref<4x?xf32>", "memref<4xf32, strided<[1], offset: ?>>",
      "memref<4x4xf32, strided<[4, 1]>>", "memref<8xf32, affine_map<(d0) -> (d0 + 1)>>",
      "memref<4xf32, 1>", "memref<*xf32>", "memref<*xf32, 2>", "memref<f32>",
      "memref<2xvector<4xf32>>", "tensor<4x?xf32>", "tensor<*xf32>", "tensor<i32>",
  };
  for (const char *text : texts) {
    Type type = parseType(text, &ctx);
    // A null type means that the parse failed; the test stops here, since the checks below need a
    // type.
    ASSERT_TRUE(type) << text << ": " << handler.str();
    // The table must therefore use the printer's own spelling: a single function result stands
    // without parentheses, as in (i32) -> f32, unless it is itself a function type.
    EXPECT_EQ(printed(type), text);
    EXPECT_EQ(parseType(printed(type), &ctx), type) << text;
  }
}

TEST(RoundTripTest, Attributes) {
  ZolmContext ctx;
  CapturingDiagnosticHandler handler(&ctx);
  // Several rows sit at an edge: the i128 value is -2^127, the lowest of its width, and -128 and
  // 127 are the ends of i8. Neither 0.1 as f32 nor 6.55e+04 as f16 is stored exactly (the latter
  // becomes 65504), yet both must print in the short form again.
  const char *texts[] = {
      "4 : i64", "-7 : i32", "4 : index", "255 : ui8", "-1 : si8",
      "-170141183460469231731687303715884105728 : i128", "true", "false", "1.5 : f32",
      "1.0 : f32", "-0.0 : f64", "0.1 : f32", "6.55e+04 : f16", "0x7F800000 : f32",
      "0xFF800000 : f32", "0x7E00 : f16", "\"text\"", "\"a\\\"b\\\\c\\0Ad\\01\"", "unit",
      "vector<4xf32>", "[1, \"b\"]", "[]", "{flag, k = 1 : i32, \"not-bare\" = true}", "{}",
      "@sym", "@outer::@\"in ner\"", "affine_map<(d0, d1)[s0] -> (d1, d0 + s0)>",
      "strided<[1, ?], offset: ?>", "strided<[4, 1]>", "array<i64: 1, 2>", "array<i64>",
      "array<i32: 1, 2, 1, 0>", "array<i8: -128, 127>", "array<i1: true>",
      "array<f32: 1.0, -2.5>", "array<f64: 0.1>", "dense<[1, 2]> : vector<2xi32>",
      "dense<[[1, 2], [3, 4]]> : tensor<2x2xi32>", "dense<1.0> : vector<4xf32>",
      "dense<0.5> : vector<[4]xf32>", "dense<[true, false]> : vector<2xi1>",
      "dense<> : vector<0xi32>", "dense<9> : vector<i32>", "dense<[255, 1]> : vector<2xui8>",
      "dense<[-1, 2]> : vector<2xindex>",
  };
  for (const char *text : texts) {
    Attribute attr = parseAttribute(text, &ctx);
    ASSERT_TRUE(attr) << text << ": " << handler.str();
    EXPECT_EQ(printed(attr), text);
    EXPECT_EQ(parseAttribute(printed(attr), &ctx), attr) << text;
  }
}

/// A dialect attribute with a mnemonic and its own short form: the default
/// dialect hooks print and parse it.
struct LevelAttrStorage : AttributeStorage {
  using KeyTy = int64_t;
  explicit LevelAttrStorage(int64_t value) : value(value) {}
  // The uniquer compares a requested key with a stored object through this operator, so it has to
  // cover everything that tells two attributes apart.
  bool operator==(int64_t key) const { return key == value; }
  static LevelAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, int64_t key) {
    // Placement new into memory of the allocator, so the object must not be deleted on its own.
    return new (allocator.allocate<LevelAttrStorage>()) LevelAttrStorage(key);
  }
  int64_t value;
};

class LevelAttr : public AttrBase<LevelAttr, Attribute, LevelAttrStorage> {
public:
  using Base::Base;
  static quarn::StringRef getMnemonic() { return "level"; }
  static LevelAttr get(ZolmContext *ctx, int64_t value) { return Base::get(ctx, value); }
  // Writes only the part in angle brackets; the `#lvl.level` in front of it comes from the
  // dialect's printing hook.
  void print(AsmPrinter &printer) const { printer << '<' << getImpl()->value << '>'; }
  static Attribute parse(AsmParser &parser, Type) {
    int64_t value = 0;
    // Each parse call returns true on failure, so the chain stops at the first one that fails, and
    // the null attribute passes the failure on. The sequence mirrors what print writes.
    if (parser.parseLess() || parser.parseInteger(value) || parser.parseGreater()) return {};
    return get(parser.getContext(), value);
  }
};

class LevelDialect : public Dialect {
public:
  explicit LevelDialect(ZolmContext *ctx) : Dialect("lvl", ctx, TypeID::get<LevelDialect>()) {
    // Makes the attribute known to the dialect, which lets the default hooks find it by its
    // mnemonic.
    addAttributes<LevelAttr>();
  }
  static quarn::StringRef getDialectNamespace() { return "lvl"; }
};

TEST(RoundTripTest, DialectAttributesThroughTheDefaultHooks) {
  ZolmContext ctx;
  // Comes before the first parse, so that the `lvl` namespace is known when the text is read.
  ctx.getOrLoadDialect<LevelDialect>();
  CapturingDiagnosticHandler handler(&ctx);
  Attribute attr = parseAttribute("#lvl.level<-3>", &ctx);
  ASSERT_TRUE(attr) << handler.str();
  EXPECT_EQ(attr, Attribute(LevelAttr::get(&ctx, -3)));
  EXPECT_EQ(printed(attr), "#lvl.level<-3>");
  EXPECT_EQ(parseAttribute("[#lvl.level<2>]", &ctx), Attribute(ArrayAttr::get(&ctx, {LevelAttr::get(&ctx, 2)})));

  EXPECT_FALSE(parseAttribute("#lvl.height<1>", &ctx));
  // Guards the call to front() below, which needs at least one record.
  ASSERT_FALSE(handler.empty());
  EXPECT_EQ(handler.getRecords().front().message, "unknown attribute `height` in dialect `lvl`");
}

} // namespace
