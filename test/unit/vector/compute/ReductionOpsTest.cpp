// The reduction ops where IR cannot reach: builder rows, mask types and unroll shapes, the property
// hooks whose order is the op's own, and getVectorReductionOp.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include <optional>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using ReductionOpsTest = VectorTest;
using FMF = arith::FastMathFlags;

// An ArrayRef is a view that owns nothing; the copy can be compared with a std::vector directly.
std::vector<int64_t> toVector(quarn::ArrayRef<int64_t> values) {
  return std::vector<int64_t>(values.begin(), values.end());
}

// The op must implement the unroll interface, since the cast does not test for it. A missing shape
// is recorded as a failure and returned as an empty list, so the caller's comparison still runs.
std::vector<int64_t> unrollShape(Operation *op) {
  std::optional<quarn::SmallVector<int64_t, 4>> shape =
      quarn::cast<VectorUnrollOpInterface>(op).getShapeForUnroll();
  // EXPECT is needed here because the ASSERT macros return without a value and so do not compile
  // in a function that returns one.
  EXPECT_TRUE(shape.has_value());
  return shape ? std::vector<int64_t>(shape->begin(), shape->end()) : std::vector<int64_t>();
}

Type maskType(Operation *op) { return quarn::cast<MaskableOpInterface>(op).getExpectedMaskType(); }

TEST_F(ReductionOpsTest, ReductionBuilders) {
  Value v = value(vec({16}));
  Value acc = value(f32());

  // The element-type builders; the flags are stored even when they are none.
  ReductionOp plain = ReductionOp::create(builder, loc, CombiningKind::Add, v);
  // No result type was passed; it is the element type of the 16xf32 source.
  EXPECT_EQ(plain.getType(), f32());
  EXPECT_FALSE(plain.getAcc());
  ASSERT_TRUE(plain.getFastmathAttr());
  EXPECT_EQ(plain.getFastmath(), FMF::none);
  // The custom form leaves the none flags out; the generic property dictionary still has them.
  EXPECT_EQ(print(plain.getOperation()).find("fastmath"), std::string::npos);
  EXPECT_NE(print(plain.getOperation(), /*generic=*/true).find("fastmath = #arith.fastmath<none>"),
            std::string::npos);

  // Two combined flags and a kind other than add make it visible if the builder loses an argument.
  ReductionOp withAcc =
      ReductionOp::create(builder, loc, CombiningKind::MaxNumF, v, acc, FMF::nnan | FMF::ninf);
  EXPECT_EQ(withAcc.getAcc(), acc);
  EXPECT_EQ(withAcc.getFastmath(), FMF::nnan | FMF::ninf);
  EXPECT_EQ(verifyText(withAcc.getOperation()), "");

  // A null flags handle leaves the default to op creation; a null accumulator is left out.
  ReductionOp handles = ReductionOp::create(builder, loc, f32(),
                                            CombiningKindAttr::get(&ctx, CombiningKind::Mul), v,
                                            Value(), arith::FastMathFlagsAttr());
  // The count is one because a null accumulator takes up no operand slot; the source is the sole
  // operand.
  EXPECT_EQ(handles->getNumOperands(), 1u);
  ASSERT_TRUE(handles.getFastmathAttr());
  EXPECT_EQ(handles.getFastmath(), FMF::none);

  // The fast-math interface reads the property.
  auto fastmath = quarn::cast<arith::ArithFastMathInterface>(withAcc.getOperation());
  EXPECT_EQ(fastmath.getFastMathAttrName(), "fastmath");
  EXPECT_EQ(fastmath.getFastMathFlagsAttr(), Attribute(withAcc.getFastmathAttr()));
}

TEST_F(ReductionOpsTest, MaskTypesAndUnrollShapes) {
  Type i1Type = i1();
  // `unroll` is compared just for ops that implement the unroll interface, so its value has no
  // effect for an op without it.
  struct Row {
    Operation *op;
    Type mask;
    std::vector<int64_t> unroll;
  };
  // Only the second dimension is scalable. The multi_reduction row reduces dimension 0 and yields
  // a scalable vector of 8, yet its mask is 4x8 with the source's flags: the mask selects input
  // elements, so it keeps the reduced dimension.
  Value v4x8 = value(vec({4, 8}, f32(), {false, true}));
  // The first row is the 0-D case: the mask is a 0-D vector of i1 and the unroll shape exists but
  // is empty, which is not the same as having no shape.
  const Row rows[] = {
      {ReductionOp::create(builder, loc, CombiningKind::Add, value(vec({}))).getOperation(),
       vec({}, i1Type), {}},
      {ReductionOp::create(builder, loc, CombiningKind::Add, value(vec({4}, f32(), {true})))
           .getOperation(),
       vec({4}, i1Type, {true}), {4}},
      {MultiDimReductionOp::create(builder, loc, CombiningKind::Add, v4x8,
                                   value(vec({8}, f32(), {true})), quarn::ArrayRef<int64_t>({0}))
           .getOperation(),
       vec({4, 8}, i1Type, {false, true}), {4, 8}},
      // The outer product's mask has the result's shape.
      {OuterProductOp::create(builder, loc, Type(vec({4, 8}, f32(), {true, false})),
                              value(vec({4}, f32(), {true})), value(vec({8})), Value(),
                              CombiningKindAttr())
           .getOperation(),
       vec({4, 8}, i1Type, {true, false}), {}},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(maskType(row.op), row.mask) << print(row.op);
    EXPECT_FALSE(quarn::cast<MaskableOpInterface>(row.op).supportsPassthru());
    // unrollShape() casts without testing, so ops lacking the interface have to be skipped before
    // the call.
    if (quarn::isa<VectorUnrollOpInterface>(row.op)) {
      EXPECT_EQ(unrollShape(row.op), row.unroll);
    }
  }
  // fma unrolls to the shape of lhs.
  Value a = value(vec({2, 3}));
  EXPECT_EQ(unrollShape(FMAOp::create(builder, loc, a, a, a).getOperation()),
            (std::vector<int64_t>{2, 3}));
}

TEST_F(ReductionOpsTest, InferringBuilders) {
  // multi_reduction: the reduced dimensions from a flag list, the result type from the accumulator.
  Value source = value(vec({4, 2, 8}));
  Value acc = value(vec({2}));
  MultiDimReductionOp multi = MultiDimReductionOp::create(
      builder, loc, source, acc, quarn::ArrayRef<bool>({true, false, true}), CombiningKind::Add);
  // A set flag at index i means that dimension i is reduced. {true, false, true} on 4x2x8 gives
  // dimensions 0 and 2 and leaves a vector of 2, which is the accumulator's shape.
  EXPECT_EQ(toVector(multi.getReductionDims()), (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(multi.getType(), acc.getType());
  EXPECT_EQ(verifyText(multi.getOperation()), "");

  // fma takes the accumulator's type, not lhs's.
  Value lhs = value(vec({8}));
  // The element type differs from that of lhs, so the result type tells which operand the builder
  // copied it from.
  Value half = value(vec({8}, builder.getF16Type()));
  // Creation accepts the mismatch between f32 and f16; the verifier is what rejects it.
  FMAOp fma = FMAOp::create(builder, loc, lhs, lhs, half);
  EXPECT_EQ(fma.getType(), half.getType());
  EXPECT_EQ(verifyText(fma.getOperation()),
            "'vector.fma' op failed to verify that all of {lhs, rhs, acc, result} have same type");

  // outerproduct with all three operands: the accumulator's type and the default kind.
  Value a = value(vec({4})), b = value(vec({8})), c = value(vec({4, 8}));
  OuterProductOp outer = OuterProductOp::create(builder, loc, a, b, c);
  EXPECT_EQ(outer.getType(), c.getType());
  // No kind was passed, so a non-null attribute shows that the default is stored on the op. The
  // check is an ASSERT because the next line reads through it.
  ASSERT_TRUE(outer.getKindAttr());
  EXPECT_EQ(outer.getKind(), CombiningKind::Add);
  EXPECT_EQ(verifyText(outer.getOperation()), "");

  // scan: both result types from the operands; the plain builder stores 64-bit signless dimensions.
  Value src = value(vec({4, 8}));
  // The initial value has the source's shape without the scanned dimension: scanning dimension 1
  // of 4x8 leaves 4.
  Value init = value(vec({4}));
  ScanOp scan = ScanOp::create(builder, loc, CombiningKind::Mul, src, init, uint64_t(1), true);
  EXPECT_EQ(scan.getDest().getType(), src.getType());
  EXPECT_EQ(scan.getAccumulatedValue().getType(), init.getType());
  EXPECT_EQ(scan.getReductionDim(), 1u);
  // The builder received a plain uint64_t, yet the stored attribute has to be of the signless
  // 64-bit type, not an unsigned one.
  EXPECT_EQ(scan.getReductionDimAttr().getType(), Type(builder.getIntegerType(64)));
  EXPECT_TRUE(scan.getInclusive());
  EXPECT_EQ(verifyText(scan.getOperation()), "");
  // The setter does not check shapes. Scanning dimension 0 of 4x8 would need an initial value of
  // 8, and `init` has 4, so the next verification fails.
  scan.setReductionDim(0);
  EXPECT_EQ(verifyText(scan.getOperation()), "'vector.scan' op incompatible input/initial value shapes");
}

TEST_F(ReductionOpsTest, ReductionPropertyOrder) {
  // fastmath comes first in the record, so it is stored before kind fails.
  ReductionOp::Properties properties;
  // Kind starts out valid and fastmath null, so the checks after the failed conversion can tell a
  // stored property from an untouched one.
  properties.kind = CombiningKindAttr::get(&ctx, CombiningKind::Add);
  Attribute fast = arith::FastMathFlagsAttr::get(&ctx, FMF::fast);
  // An integer attribute is of the wrong class for kind; its printed form, 3 : i64, ends the
  // expected message.
  Attribute badKind = builder.getI64IntegerAttr(3);
  DictionaryAttr dict = builder.getDictionaryAttr(
      {builder.getNamedAttr("fastmath", fast), builder.getNamedAttr("kind", badKind)});
  // A failed conversion is not rolled back: the new fastmath stays while kind keeps its old value.
  // Callers must not take the properties as unchanged after a failure. Swapping the two
  // conversions would break the fastmath check below.
  EXPECT_TRUE(quarn::failed(ReductionOp::setPropertiesFromAttr(properties, dict, emitter())));
  EXPECT_EQ(takeDiagnostics(), "Invalid attribute `kind` in property conversion: 3 : i64");
  EXPECT_EQ(Attribute(properties.fastmath), fast);
  EXPECT_EQ(properties.kind.getValue(), CombiningKind::Add);

  // The adaptor checks the required kind without an op.
  ReductionOp::Properties empty;
  // The adaptor gets no operands, a null dictionary and properties without a kind. With no op to
  // report on, verify() takes a location, and the message still names the op.
  ReductionOpAdaptor adaptor(ValueRange(), DictionaryAttr(), empty);
  EXPECT_TRUE(quarn::failed(adaptor.verify(loc)));
  EXPECT_EQ(takeDiagnostics(), "'vector.reduction' op requires attribute 'kind'");
}

TEST_F(ReductionOpsTest, PatternNamesRootsAndBenefits) {
  // Both functions share one signature, which lets a table of function pointers drive the same
  // checks.
  struct Row {
    void (*populate)(RewritePatternSet &, ZolmContext *);
    const char *name;
    const char *root;
  } rows[] = {
      {&ReductionOp::getCanonicalizationPatterns, "(anonymous namespace)::ElideSingleElementReduction",
       "vector.reduction"},
      {&MultiDimReductionOp::getCanonicalizationPatterns,
       "(anonymous namespace)::ElideUnitDimsInMultiDimReduction", "vector.multi_reduction"},
  };
  for (const Row &row : rows) {
    // A fresh set for each row makes the size check count the patterns of that op alone.
    RewritePatternSet patterns(&ctx);
    row.populate(patterns, &ctx);
    // This is an ASSERT because the next line dereferences begin(), which an empty set does not
    // allow.
    ASSERT_EQ(patterns.size(), 1u);
    const auto &pattern = *patterns.begin();
    // The expected text includes the namespace qualifier, so the comparison covers the whole
    // qualified name of the pattern class.
    EXPECT_EQ(pattern->getDebugName().str(), row.name);
    // The root is optional, and it is dereferenced right after this check.
    ASSERT_TRUE(pattern->getRootKind().has_value());
    EXPECT_EQ(pattern->getRootKind()->getStringRef().str(), row.root);
    EXPECT_EQ(pattern->getBenefit().getBenefit(), 1u);
  }
}

TEST_F(ReductionOpsTest, VectorReductionFromAtomicKind) {
  using A = arith::AtomicRMWKind;
  // An empty `expected` marks a kind that has no combining kind and must be refused.
  struct Row {
    A kind;
    std::optional<CombiningKind> expected;
  };
  // Float and integer forms of add and mul share one combining kind: addf and addi both give Add.
  // Minimum and maximum stay apart by signedness and by float variant, so maximumf and maxnumf
  // must not be merged. The last row casts a raw number to the enum and expects the same refusal
  // as for assign.
  const Row rows[] = {
      {A::addf, CombiningKind::Add},     {A::addi, CombiningKind::Add},
      {A::andi, CombiningKind::And},     {A::assign, std::nullopt},
      {A::maximumf, CombiningKind::MaximumF}, {A::maxnumf, CombiningKind::MaxNumF},
      {A::maxs, CombiningKind::MaxSI},   {A::maxu, CombiningKind::MaxUI},
      {A::minimumf, CombiningKind::MinimumF}, {A::minnumf, CombiningKind::MinNumF},
      {A::mins, CombiningKind::MinSI},   {A::minu, CombiningKind::MinUI},
      {A::mulf, CombiningKind::Mul},     {A::muli, CombiningKind::Mul},
      {A::ori, CombiningKind::Or},       {A::xori, CombiningKind::Xor},
      {static_cast<A>(16), std::nullopt},
  };
  // This location differs from the `loc` passed to the call, so the final check can tell which of
  // the two the new op received.
  Location vectorLoc = NameLoc::get(builder.getStringAttr("vector"));
  // One f32 vector serves the integer kinds as well. That is enough here, because the ops are
  // built and inspected but not verified.
  Value v = block->addArgument(vec({8}), vectorLoc);
  for (const Row &row : rows) {
    // Comparing the op count later shows that a refused kind leaves nothing behind in the block.
    size_t before = block->getOperations().size();
    // Messages left from earlier work are dropped, so the text read below belongs to this call.
    takeDiagnostics();
    Value result = getVectorReductionOp(row.kind, builder, loc, v);
    if (!row.expected) {
      EXPECT_FALSE(result);
      EXPECT_EQ(takeDiagnostics(), "Reduction operation type not supported");
      EXPECT_EQ(block->getOperations().size(), before);
      continue;
    }
    // The function returns a value, so the op is reached through its definition. The cast also
    // copes with a value that no op defines, and the ASSERT ends the test before a null op is
    // used.
    auto op = quarn::dyn_cast_or_null<ReductionOp>(result.getDefiningOp());
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getKind(), *row.expected);
    EXPECT_EQ(op.getType(), f32());
    EXPECT_FALSE(op.getAcc());
    EXPECT_EQ(op.getFastmath(), FMF::none);
    // The op takes the location of the reduced vector, not the one handed to the function.
    EXPECT_EQ(op.getLoc(), vectorLoc);
  }
}

} // namespace
} // namespace vector
} // namespace zolm
