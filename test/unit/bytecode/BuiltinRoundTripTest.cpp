// Every builtin attribute and type kind, at the edges of its encoding, goes
// through bytecode and comes back as the same object (in the writer's
// context) and with the same text (in a fresh one).

#include "BytecodeTestSupport.h"
#include "RoundTrip.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

#include <string>
#include <vector>

namespace zolm {
namespace test {
namespace {

const char *const kAttributes[] = {
    // Strings and scalars at the edges of their widths.
    R"("")",
    R"("with \"escapes\"\0A and \00 bytes")",
    "true",
    "0 : i1",
    "-128 : i8",
    "127 : i8",
    "-32768 : i16",
    "-2 : si32",
    "4294967295 : ui32",
    "9223372036854775807 : i64",
    "-9223372036854775808 : i64",
    "170141183460469231731687303715884105727 : i128",
    "-170141183460469231731687303715884105728 : i128",
    "-1 : index",
    "0 : i0",
    "3 : i7",
    "1.5 : f16",
    "-0.0 : f32",
    "0x7FC00001 : f32",
    "0xFFF0000000000001 : f64",
    "3.0 : bf16",
    "1.0 : tf32",
    "unit",
    // Types as attributes, aggregates, references.
    "i32",
    "vector<4x[8]xf32>",
    "[]",
    R"([1, "a", [2, [3, []]], unit])",
    "{}",
    R"({a = 1, b = unit, c = {d = "x", e = [f32]}})",
    "@sym",
    "@root::@nested::@leaf",
    // Affine maps: every node kind, symbols, constants, no inputs, no results.
    "affine_map<(d0, d1)[s0] -> (d1, d0 + s0 * 4, d0 mod 3, d1 floordiv 2, (d0 + s0) ceildiv 5, -7)>",
    "affine_map<() -> ()>",
    "affine_map<(d0, d1) -> ()>",
    "affine_map<()[s0, s1] -> (s1 * -9223372036854775807, s0 - s1)>",
    "strided<[1, ?], offset: ?>",
    "strided<[], offset: 0>",
    // Dense arrays of every element type.
    "array<i1: true, false, true>",
    "array<i8: -128, 127>",
    "array<i16: -32768>",
    "array<i32>",
    "array<i32: 1, 2, 3, 0>",
    "array<i64: -1, 9223372036854775807, -9223372036854775808>",
    "array<f32: 1.5, -0.0>",
    "array<f64: 2.5, 0x7FF8000000000001>",
    // Dense elements: splats, odd and wide widths, 0-D, empty, scalable.
    "dense<[1, 2, 3, 4]> : vector<4xi32>",
    "dense<7> : vector<2x3xi64>",
    "dense<[true, false]> : vector<2xi1>",
    "dense<true> : vector<3xi1>",
    "dense<[1, -1, 3]> : vector<3xi3>",
    "dense<[1, -1]> : vector<2xi65>",
    "dense<1.0> : vector<[4]xf32>",
    "dense<[1.5, 2.5]> : tensor<2xf16>",
    "dense<[[1, 2], [3, 4]]> : tensor<2x2xi8>",
    "dense<5> : tensor<i32>",
    "dense<> : vector<0xi32>",
    "dense<[3, 4]> : vector<2xindex>",
    // Kinds of other dialects, stored as their text.
    "#ub.poison",
    "#arith.fastmath<nnan,contract>",
    "#vector.kind<add>",
};

const char *const kTypes[] = {
    "i1", "i32", "si8", "ui16", "i128", "i0", "index", "f16", "bf16", "tf32", "f32", "f64", "none",
    "token", "complex<f32>", "complex<i8>", "(i32, f32) -> index", "() -> ()",
    "(vector<4xf32>) -> (i1, i2)", "vector<4x[8]xf32>", "vector<f32>", "vector<[2]x[3]xi1>",
    "vector<0xindex>", "tensor<4x?xf32>", "tensor<*xf32>", "tensor<?xf32, \"enc\">",
    "tensor<0x9223372036854775807xi8>", "memref<4x?xf32>", "memref<4xf32, strided<[1], offset: ?>>",
    "memref<8xf32, affine_map<(d0) -> (d0 + 1)>>", "memref<4xf32, 1>", "memref<*xf32>",
    "memref<*xf32, 2>", "memref<2xvector<4xf32>>", "memref<f32, \"space\">",
};

/// One op holding `attr` as an attribute, or producing `type`.
std::string holderOfAttribute(const std::string &attr) {
  return "\"test.holder\"() {v = " + attr + "} : () -> ()\n";
}
std::string holderOfType(const std::string &type) {
  return "%0 = \"test.holder\"() : () -> (" + type + ")\n";
}

class BuiltinRoundTripTest : public BytecodeTest {
protected:
  /// Writes `module` and reads it back into this context: uniquing must give
  /// the very same attributes and types.
  void expectIdentity(Operation *module, const std::string &what) {
    for (int64_t version : {5, 6}) {
      OwningOp back = read(write(module, version));
      ASSERT_TRUE(back) << what << ": " << takeDiagnostics();
      Operation &original = module->getRegion(0).front().front();
      Operation &copy = back->getRegion(0).front().front();
      EXPECT_EQ(copy.getAttrDictionary(), original.getAttrDictionary()) << what;
      EXPECT_EQ(copy.getLoc(), original.getLoc()) << what;
      ASSERT_EQ(copy.getNumResults(), original.getNumResults()) << what;
      for (unsigned i = 0; i < copy.getNumResults(); ++i)
        EXPECT_EQ(copy.getResult(i).getType(), original.getResult(i).getType()) << what;
    }
  }
};

TEST_F(BuiltinRoundTripTest, EveryAttributeKind) {
  for (const char *attr : kAttributes) {
    std::string text = holderOfAttribute(attr);
    RoundTripResult result = roundTripText(text, getAllDialectsRegistry());
    EXPECT_EQ(result.kind, RoundTripResult::Passed) << attr << ": " << result.message;
    if (OwningOp module = parse(text)) expectIdentity(module.get(), attr);
  }
}

TEST_F(BuiltinRoundTripTest, EveryTypeKind) {
  for (const char *type : kTypes) {
    std::string text = holderOfType(type);
    RoundTripResult result = roundTripText(text, getAllDialectsRegistry());
    EXPECT_EQ(result.kind, RoundTripResult::Passed) << type << ": " << result.message;
    if (OwningOp module = parse(text)) expectIdentity(module.get(), type);
  }
}

TEST_F(BuiltinRoundTripTest, EveryLocationKind) {
  const char *text = R"(
    "test.a"() ({
    ^bb0(%x: i32 loc("arg"), %y: f32 loc(unknown)):
      "test.b"(%x, %y) : (i32, f32) -> () loc("f.zir":3:7)
    }) : () -> () loc(fused<"meta">["n"("inner.zir":1:2), "g.zir":0:4294967295])
    "test.c"() : () -> () loc(fused["a", "b"])
  )";
  RoundTripResult result = roundTripText(text, getAllDialectsRegistry());
  EXPECT_EQ(result.kind, RoundTripResult::Passed) << result.message;
}

TEST_F(BuiltinRoundTripTest, RegionShapes) {
  const char *const texts[] = {
      // Empty regions last in the file: the smallest encoding of each.
      R"("test.a"() ({}, {}, {}) : () -> ())",
      // Several blocks with arguments, values used across them.
      R"("test.a"() ({
         ^bb0(%x: i32):
           "test.b"(%y) : (f32) -> ()
         ^bb1(%y: f32, %z: i32):
           "test.c"(%x, %z) : (i32, i32) -> ()
       }) : () -> ())",
      // A module nested in another, isolated from above.
      R"(module @outer { module @inner { "test.a"() : () -> () } })",
  };
  for (const char *text : texts) {
    RoundTripResult result = roundTripText(text, getAllDialectsRegistry());
    EXPECT_EQ(result.kind, RoundTripResult::Passed) << text << ": " << result.message;
  }
}

/// Values that the text spells only indirectly, built directly.
TEST_F(BuiltinRoundTripTest, ValuesBuiltInMemory) {
  Builder b(&ctx);
  Type i256 = IntegerType::get(&ctx, 256);
  Type i3 = IntegerType::get(&ctx, 3);
  quarn::APFloat signalling(quarn::APFloat::IEEEdouble(), quarn::APInt(64, 0x7FF0000000000001ull));
  std::vector<quarn::APInt> odd = {quarn::APInt(3, 1), quarn::APInt(3, 7), quarn::APInt(3, 4)};
  Attribute values[] = {
      IntegerAttr::get(i256, quarn::APInt::getAllOnes(256)),
      IntegerAttr::get(i256, quarn::APInt(256, 1).shl(200)),
      FloatAttr::get(b.getF64Type(), signalling),
      DenseElementsAttr::get(VectorType::get({3}, i3), odd),
      LocationAttr(NameLoc::get(StringAttr::get(&ctx, "outer"),
                                NameLoc::get(StringAttr::get(&ctx, "inner")))),
  };
  for (Attribute value : values) {
    ASSERT_TRUE(value);
    OwningOp module(ModuleOp::create(UnknownLoc::get(&ctx)).getOperation());
    OperationState state(UnknownLoc::get(&ctx), "test.holder");
    state.addAttribute("v", value);
    quarn::cast<ModuleOp>(module.get()).getBody()->push_back(Operation::create(state));
    std::string what;
    quarn::raw_string_ostream os(what);
    value.print(os);
    expectIdentity(module.get(), what);
  }
}

} // namespace
} // namespace test
} // namespace zolm
