// Builtin types: getters, queries, printing

#include "TestHelpers.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/APFloat.h"

#include <gtest/gtest.h>

using namespace zolm;
using test::printed;

namespace {

// Exercises the builtin types of one context: the text they print, the queries on shapes, scalable
// flags, bit widths and memory spaces, and the checked getters, which report bad parameters as
// diagnostics and return a null type. The fixture creates a few common scalar types, and the tests
// combine them into vector, memref, tensor and function types. Types are uniqued, so comparing a
// derived type with a freshly requested one checks all its parameters at once.
class TypeTest : public ::testing::Test {
protected:
  // Has to precede the types below, which are initialized from it in declaration order.
  ZolmContext ctx;
  Type i1 = IntegerType::get(&ctx, 1);
  Type i32 = IntegerType::get(&ctx, 32);
  Type i64 = IntegerType::get(&ctx, 64);
  Type f32 = Float32Type::get(&ctx);
  Type index = IndexType::get(&ctx);
};

TEST_F(TypeTest, PrintsEveryBuiltinTypeInItsSyntax) {
  Attribute strided = StridedLayoutAttr::get(&ctx, kDynamic, {1});
  // The map d0 + 1 is not the identity, so the memref keeps it and prints it; an identity map
  // would vanish from the type.
  Attribute shiftMap = AffineMapAttr::get(
      AffineMap::get(1, 0, getAffineDimExpr(0, &ctx) + getAffineConstantExpr(1, &ctx)));
  // A memory space is an attribute; inside a memref this one prints as a bare 1, without its i64
  // type.
  Attribute space1 = IntegerAttr::get(i64, 1);
  // Rank 0 leaves out the dimension list, as in vector<f32>, and a scalable size is put in square
  // brackets.
  struct Case {
    Type type;
    const char *text;
  } cases[] = {
      {i1, "i1"},
      {i32, "i32"},
      {IntegerType::get(&ctx, 8, IntegerType::Signed), "si8"},
      {IntegerType::get(&ctx, 16, IntegerType::Unsigned), "ui16"},
      {IntegerType::get(&ctx, 0), "i0"},
      {IntegerType::get(&ctx, 1000), "i1000"},
      {index, "index"},
      {Float16Type::get(&ctx), "f16"},
      {BFloat16Type::get(&ctx), "bf16"},
      {FloatTF32Type::get(&ctx), "tf32"},
      {f32, "f32"},
      {Float64Type::get(&ctx), "f64"},
      {NoneType::get(&ctx), "none"},
      {TokenType::get(&ctx), "token"},
      {ComplexType::get(f32), "complex<f32>"},
      {FunctionType::get(&ctx, {i32}, {f32}), "(i32) -> f32"},
      {FunctionType::get(&ctx, {i32}, {f32, f32}), "(i32) -> (f32, f32)"},
      {FunctionType::get(&ctx, {}, {}), "() -> ()"},
      {FunctionType::get(&ctx, {i32, index}, {FunctionType::get(&ctx, {}, {i1})}),
       "(i32, index) -> (() -> i1)"},
      {VectorType::get({4, 8}, f32, {false, true}), "vector<4x[8]xf32>"},
      {VectorType::get({}, f32), "vector<f32>"},
      {VectorType::get({0}, i1), "vector<0xi1>"},
      {MemRefType::get({4, kDynamic}, f32), "memref<4x?xf32>"},
      {MemRefType::get({4}, f32, strided), "memref<4xf32, strided<[1], offset: ?>>"},
      {MemRefType::get({8}, f32, shiftMap), "memref<8xf32, affine_map<(d0) -> (d0 + 1)>>"},
      {MemRefType::get({4}, f32, {}, space1), "memref<4xf32, 1>"},
      {MemRefType::get({}, f32), "memref<f32>"},
      {MemRefType::get({2}, VectorType::get({4}, f32)), "memref<2xvector<4xf32>>"},
      {UnrankedMemRefType::get(f32), "memref<*xf32>"},
      {UnrankedMemRefType::get(f32, space1), "memref<*xf32, 1>"},
      {RankedTensorType::get({4, kDynamic}, f32), "tensor<4x?xf32>"},
      {RankedTensorType::get({}, i32), "tensor<i32>"},
      {UnrankedTensorType::get(f32), "tensor<*xf32>"},
  };
  for (const Case &c : cases) EXPECT_EQ(printed(c.type), c.text);
}

TEST_F(TypeTest, VectorQueriesAndScalableFlags) {
  VectorType fixed = VectorType::get({2, 3}, f32);
  // An empty flag list is "none scalable": the same type as explicit falses.
  EXPECT_EQ(fixed, VectorType::get({2, 3}, f32, {false, false}));
  // The getter was given no flags, yet the type holds one per dimension.
  EXPECT_EQ(fixed.getScalableDims().size(), 2u);
  EXPECT_FALSE(fixed.isScalable());
  EXPECT_EQ(fixed.getNumElements(), 6);

  VectorType scalable = VectorType::get({2, 3}, f32, {true, false});
  EXPECT_NE(fixed, scalable);
  EXPECT_TRUE(scalable.isScalable());
  // One scalable dimension makes isScalable true, while this query needs both of them to be.
  EXPECT_FALSE(scalable.allDimsScalable());
  EXPECT_EQ(scalable.getNumScalableDims(), 1u);
  // Base sizes only: flags do not change the count.
  EXPECT_EQ(scalable.getNumElements(), 6);

  VectorType rank0 = VectorType::get({}, i32);
  EXPECT_EQ(rank0.getRank(), 0);
  // The product over no sizes is 1: a rank 0 vector holds one element.
  EXPECT_EQ(rank0.getNumElements(), 1);
  EXPECT_TRUE(rank0.getScalableDims().empty());

  // Passing no shape keeps the sizes together with their flags and changes only the element type.
  EXPECT_EQ(scalable.cloneWith(std::nullopt, i32), VectorType::get({2, 3}, i32, {true, false}));
  // A new shape of another rank does not inherit the flags: [2]x3 becomes a fixed vector of 6.
  EXPECT_EQ(scalable.cloneWith(quarn::ArrayRef<int64_t>{6}, f32), VectorType::get({6}, f32));

  // The edits apply in order, each to the result of the one before: [2]x3 loses its first
  // dimension and becomes 3, then a scalable 5 goes in at position 1, which gives 3x[5].
  VectorType built = VectorType::Builder(scalable).dropDim(0).insertDim(1, 5, true);
  EXPECT_EQ(built, VectorType::get({3, 5}, f32, {false, true}));
}

TEST_F(TypeTest, VectorElementTypes) {
  EXPECT_TRUE(VectorType::isValidElementType(i1));
  EXPECT_TRUE(VectorType::isValidElementType(index));
  EXPECT_TRUE(VectorType::isValidElementType(BFloat16Type::get(&ctx)));
  EXPECT_TRUE(quarn::isa<VectorElementTypeInterface>(f32));
  EXPECT_FALSE(VectorType::isValidElementType(NoneType::get(&ctx)));
  EXPECT_FALSE(VectorType::isValidElementType(ComplexType::get(f32)));
  EXPECT_FALSE(VectorType::isValidElementType(VectorType::get({2}, f32)));
  // A null type is an accepted argument and gets a plain no, which the checked getter below turns
  // into a message of its own.
  EXPECT_FALSE(VectorType::isValidElementType(Type()));
}

TEST_F(TypeTest, VectorGetCheckedReportsAndReturnsNull) {
  // Each row breaks a single rule, so exactly one diagnostic is expected from it.
  struct Case {
    std::vector<int64_t> shape;
    Type elementType;
    std::vector<bool> scalable;
    const char *message;
  } cases[] = {
      {{4, kDynamic}, f32, {}, "vector types must have non-negative constant sizes but got 4x?"},
      {{2, -3}, f32, {}, "vector types must have non-negative constant sizes but got 2x-3"},
      {{4}, NoneType::get(&ctx), {}, "vector elements must be int/index/float type but got none"},
      {{4}, Type(), {}, "vector elements must be int/index/float type but got a null type"},
      {{4, 4},
       f32,
       {true},
       "number of scalable flags must match the vector rank, but got 1 flags for rank 2"},
  };
  for (const Case &c : cases) {
    // Created anew for each row, so the count checked below starts from zero.
    CapturingDiagnosticHandler handler(&ctx);
    Location loc = UnknownLoc::get(&ctx);
    // std::vector<bool> packs its values into bits and offers no array of bool, so the flags are
    // copied into a container that does.
    quarn::SmallVector<bool, 4> flags(c.scalable.begin(), c.scalable.end());
    VectorType result =
        VectorType::getChecked([&] { return emitError(loc); }, c.shape, c.elementType, flags);
    EXPECT_FALSE(result);
    // Stops the test before the record is indexed if there is none.
    ASSERT_EQ(handler.size(), 1u) << c.message;
    EXPECT_EQ(handler.getRecords()[0].message, c.message);
  }
  // Valid parameters give the uniqued type; an empty emitter only fails.
  EXPECT_EQ(VectorType::getChecked(nullptr, {0, 2}, f32), VectorType::get({0, 2}, f32));
  // Zero is a valid vector size, as the line above shows, but a dynamic size is not, since the
  // scalable flags are the way to express a variable length.
  EXPECT_FALSE(VectorType::getChecked(nullptr, {kDynamic}, f32));
}

TEST_F(TypeTest, CheckedGettersOfOtherTypes) {
  // One handler collects the messages of all calls below, so their order must match the expected
  // list at the end.
  CapturingDiagnosticHandler handler(&ctx);
  Location loc = UnknownLoc::get(&ctx);
  auto emit = [&] { return emitError(loc); };
  // One above the limit is the smallest width that is refused; the limit itself is the 16777215 in
  // the message.
  EXPECT_FALSE(IntegerType::getChecked(emit, &ctx, IntegerType::kMaxWidth + 1));
  EXPECT_FALSE(ComplexType::getChecked(emit, index));
  // A tensor may have a dynamic size, but -2 is not that marker and is rejected as a negative
  // size.
  EXPECT_FALSE(RankedTensorType::getChecked(emit, {-2}, f32));
  EXPECT_FALSE(MemRefType::getChecked(emit, {4}, NoneType::get(&ctx)));
  // One stride for two dimensions: the layout is well formed alone and fails only against this
  // shape.
  EXPECT_FALSE(MemRefType::getChecked(emit, {4, 4}, f32, StridedLayoutAttr::get(&ctx, 0, {1})));
  EXPECT_FALSE(MemRefType::getChecked(emit, {4}, f32, StringAttr::get(&ctx, "x")));
  std::vector<std::string> messages;
  for (const auto &record : handler.getRecords()) messages.push_back(record.message);
  // Comparing whole lists checks the number, the order and the wording of the messages together.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "integer bitwidth is limited to 16777215 bits",
                          "invalid element type for complex",
                          "invalid tensor dimension size",
                          "invalid memref element type",
                          "expected the number of strides to match the rank, but got 1 strides "
                          "for rank 2",
                          "memref layout must be an affine map or a strided layout, but got \"x\"",
                      }));
}

TEST_F(TypeTest, ScalarQueries) {
  EXPECT_TRUE(i32.isSignlessInteger(32));
  EXPECT_TRUE(IntegerType::get(&ctx, 8, IntegerType::Signed).isSignedInteger(8));
  // Signless is a third kind besides signed and unsigned, so si8 does not count as signless.
  EXPECT_FALSE(IntegerType::get(&ctx, 8, IntegerType::Signed).isSignlessInteger());
  EXPECT_TRUE(index.isIntOrIndex());
  // Index is grouped with the integers in the query above, but not here, so code that goes on to
  // ask for a bit width can use this check to keep it out.
  EXPECT_FALSE(index.isIntOrFloat());
  EXPECT_TRUE(f32.isIntOrIndexOrFloat());
  EXPECT_EQ(f32.getIntOrFloatBitWidth(), 32u);
  EXPECT_EQ(BFloat16Type::get(&ctx).getIntOrFloatBitWidth(), 16u);
  // The width counts the bits of the format, 1 for the sign, 8 for the exponent and 10 for the
  // fraction, and not the 32 of its name.
  EXPECT_EQ(FloatTF32Type::get(&ctx).getIntOrFloatBitWidth(), 19u);
  // Compares addresses: the semantics are a shared object, not a copy per type.
  EXPECT_EQ(&quarn::cast<FloatType>(f32).getFloatSemantics(), &quarn::APFloat::IEEEsingle());
  EXPECT_TRUE(quarn::isa<FloatType>(Float16Type::get(&ctx)));
  EXPECT_FALSE(quarn::isa<FloatType>(i32));
  // Signedness is part of the type.
  EXPECT_NE(IntegerType::get(&ctx, 8), IntegerType::get(&ctx, 8, IntegerType::Unsigned));
}

TEST_F(TypeTest, ShapedTypeDispatch) {
  Type vector = VectorType::get({2, 3}, f32);
  Type memref = MemRefType::get({kDynamic, 4}, i32);
  Type tensor = RankedTensorType::get({5}, index);
  Type unranked = UnrankedTensorType::get(f32);
  // An unranked tensor is a shaped type too, so a successful cast does not promise a shape;
  // hasRank has to be asked first.
  for (Type t : {vector, memref, tensor, unranked}) EXPECT_TRUE(quarn::isa<ShapedType>(t));
  EXPECT_FALSE(quarn::isa<ShapedType>(f32));

  // The interface handle answers through the memref behind it: {?, 4} has one dynamic dimension,
  // at position 0.
  auto shapedMemref = quarn::cast<ShapedType>(memref);
  EXPECT_EQ(shapedMemref.getElementType(), i32);
  EXPECT_TRUE(shapedMemref.isDynamicDim(0));
  EXPECT_FALSE(shapedMemref.hasStaticShape());
  EXPECT_EQ(shapedMemref.getNumDynamicDims(), 1);
  EXPECT_EQ(quarn::cast<ShapedType>(vector).getNumElements(), 6);
  EXPECT_FALSE(quarn::cast<ShapedType>(unranked).hasRank());
  EXPECT_TRUE(quarn::isa<TensorType>(unranked));
  EXPECT_TRUE(quarn::isa<BaseMemRefType>(memref));

  EXPECT_EQ(getElementTypeOrSelf(tensor), index);
  // A type without elements is handed back as it is, so callers need not tell scalars from shaped
  // types.
  EXPECT_EQ(getElementTypeOrSelf(f32), f32);
  EXPECT_EQ(quarn::cast<ShapedType>(tensor).clone(f32), RankedTensorType::get({5}, f32));
  // Giving a shape to an unranked tensor turns it into a ranked one.
  EXPECT_EQ(quarn::cast<ShapedType>(unranked).cloneWith(quarn::ArrayRef<int64_t>{2}, i1),
            RankedTensorType::get({2}, i1));
}

TEST_F(TypeTest, MemorySpaceAndLayoutNormalisation) {
  // Integer space 0 is the default space; an identity map is no layout.
  Attribute zero = IntegerAttr::get(i64, 0);
  Attribute identity = AffineMapAttr::get(AffineMap::getMultiDimIdentityMap(2, &ctx));
  MemRefType plain = MemRefType::get({2, 2}, f32);
  // The getter normalizes before uniquing, so both spellings end up as the same type and can be
  // compared directly.
  EXPECT_EQ(MemRefType::get({2, 2}, f32, identity, zero), plain);
  EXPECT_FALSE(plain.getLayout());
  // The layout is null here and the query can still be asked: no layout counts as the identity.
  EXPECT_TRUE(plain.getLayout().isIdentity());
  EXPECT_FALSE(plain.getMemorySpace());
  // A missing memory space reads as number 0, in line with space 0 being dropped.
  EXPECT_EQ(plain.getMemorySpaceAsInt(), 0u);
  MemRefType space3 = MemRefType::get({2}, f32, {}, IntegerAttr::get(i64, 3));
  EXPECT_EQ(space3.getMemorySpaceAsInt(), 3u);
  EXPECT_EQ(quarn::cast<BaseMemRefType>(Type(space3)).getMemorySpaceAsInt(), 3u);
}

TEST_F(TypeTest, TypeNamesForTypedParseMessages) {
  EXPECT_EQ(VectorType::get({1}, f32).getAbstractType().getName(), "builtin.vector");
  EXPECT_EQ(MemRefType::get({1}, f32).getAbstractType().getName(), "builtin.memref");
  // Compares addresses: both types point to the one builtin dialect object of their context.
  EXPECT_EQ(&f32.getDialect(), &i32.getDialect());
  EXPECT_EQ(f32.getDialect().getNamespace(), "builtin");
  EXPECT_EQ(f32.getContext(), &ctx);
}

} // namespace
