// The direct memory ops where IR cannot reach: the alignment builder argument and accessors, the
// nontemporal read default, the effect each op reports and on which operand, builder argument orders,
// the mask type and unroll shape queries, the adaptors' check, and the pattern lists.
#include "VectorTestSupport.h"

#include "zolm/IR/PatternMatch.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/MemOpInterfaces.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include <optional>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

// GoogleTest builds a new fixture for each test, so these values are not shared between tests.
// They are sized to fit together: the mask, the data and the index vector have four lanes each,
// and the rank-1 base needs exactly one index. A change to one shape has to be carried over to the
// others.
class MemoryOpsTest : public VectorTest {
protected:
  MemRefType memref(quarn::ArrayRef<int64_t> shape) { return MemRefType::get(shape, f32()); }

  Value base = value(memref({ShapedType::kDynamic}));
  Value idx = value(index());
  Value mask = value(vec({4}, i1()));
  Value data = value(vec({4}));
  Value lanes = value(vec({4}, index()));
};

/// The ops with their alignment given through each op's `quarn::MaybeAlign` builder.
std::vector<Operation *> buildAllEight(OpBuilder &b, Location loc, Value base, Value idx, Value mask,
                                       Value data, Value lanes, quarn::MaybeAlign align) {
  // The loading ops take their result type from the data value, so the result and the pass-through
  // operand agree by construction. The cast requires data to be a vector.
  VectorType type = quarn::cast<VectorType>(data.getType());
  // Mind the argument order when editing: the plain store takes the value before the base, and the
  // compress store takes the value before the mask. Mask and data are both plain Values, so a swap
  // still compiles. The scatter gets a null result type because its base here is a memref and it
  // then has no result.
  return {
      LoadOp::create(b, loc, type, base, ValueRange(idx), false, align).getOperation(),
      StoreOp::create(b, loc, data, base, ValueRange(idx), false, align).getOperation(),
      MaskedLoadOp::create(b, loc, type, base, ValueRange(idx), mask, data, align).getOperation(),
      MaskedStoreOp::create(b, loc, base, ValueRange(idx), mask, data, align).getOperation(),
      ExpandLoadOp::create(b, loc, type, base, ValueRange(idx), mask, data, align).getOperation(),
      CompressStoreOp::create(b, loc, base, ValueRange(idx), data, mask, align).getOperation(),
      GatherOp::create(b, loc, type, base, ValueRange(idx), lanes, mask, data, align).getOperation(),
      ScatterOp::create(b, loc, Type(), base, ValueRange(idx), lanes, mask, data, align)
          .getOperation(),
  };
}

TEST_F(MemoryOpsTest, AlignmentBuilderArgument) {
  for (Operation *op : buildAllEight(builder, loc, base, idx, mask, data, lanes,
                                     quarn::MaybeAlign(16))) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    EXPECT_EQ(verifyText(op), "");
    // Two kinds of absence end up the same here: an empty optional and a null attribute both
    // become null, which dyn_cast_or_null accepts. A missing alignment therefore stops at the
    // ASSERT below instead of crashing in getType.
    auto attr = quarn::dyn_cast_or_null<IntegerAttr>(op->getInherentAttr("alignment").value_or(Attribute()));
    ASSERT_TRUE(attr);
    EXPECT_EQ(attr.getType(), builder.getI64Type());
    EXPECT_EQ(attr.getInt(), 16);
    // The interface must read back the same 16 that the raw attribute holds, since generic code
    // sees only the interface.
    EXPECT_EQ(quarn::cast<AlignmentAttrOpInterface>(op).getMaybeAlign(), quarn::MaybeAlign(16));
  }
  // An empty MaybeAlign must leave the attribute off altogether, not store a zero, and so the
  // printed op does not mention it either.
  for (Operation *op : buildAllEight(builder, loc, base, idx, mask, data, lanes,
                                     quarn::MaybeAlign())) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    EXPECT_FALSE(op->getInherentAttr("alignment").value_or(Attribute()));
    EXPECT_EQ(quarn::cast<AlignmentAttrOpInterface>(op).getMaybeAlign(), quarn::MaybeAlign());
    EXPECT_EQ(print(op).find("alignment"), std::string::npos);
  }
}

TEST_F(MemoryOpsTest, AlignmentAccessors) {
  GatherOp op = GatherOp::create(builder, loc, vec({4}), base, ValueRange(idx), lanes, mask, data);
  EXPECT_EQ(op.getAlignment(), std::nullopt);
  // The setter does no checking: 12 is stored and read back as it is, and only the later checks
  // object to it. In binary 12 is 1100, with two bits set.
  op.setAlignment(uint64_t(12));
  EXPECT_EQ(op.getAlignment(), std::optional<uint64_t>(12));
  // Not a power of two: no alignment, and the adaptor's check names the op.
  EXPECT_EQ(op.getMaybeAlign(), quarn::MaybeAlign());
  // The adaptor's check needs only the op's attributes and a location, and it reports through the
  // diagnostics collected for the test.
  EXPECT_TRUE(quarn::failed(GatherOpAdaptor(op).verify(loc)));
  EXPECT_EQ(takeDiagnostics(),
            "'vector.gather' op attribute 'alignment' failed to satisfy constraint: 64-bit signless "
            "integer attribute whose value is positive and whose value is a power of two > 0");
  // The sign bit alone is a power of two as an unsigned number but not a positive i64.
  op.setAlignment(uint64_t(1) << 63);
  // As a signed i64 this value is -9223372036854775808, so the verifier rejects it as not
  // positive, while getMaybeAlign looks only at the unsigned value and returns an alignment. The
  // two answers differ on purpose in this expectation.
  EXPECT_EQ(op.getMaybeAlign(), quarn::MaybeAlign(uint64_t(1) << 63));
  EXPECT_NE(verifyText(op.getOperation()), "");
  // Setting nullopt removes the attribute, and an absent alignment is valid, so the same adaptor
  // check that failed for 12 now succeeds.
  op.setAlignment(std::nullopt);
  EXPECT_FALSE(op.getAlignmentAttr());
  EXPECT_TRUE(quarn::succeeded(GatherOpAdaptor(op).verify(loc)));
}

TEST_F(MemoryOpsTest, NontemporalReadsFalseWhenAbsent) {
  VectorType type = vec({4});
  // The bool builders always store the flag; the attribute builders only a given one.
  LoadOp built = LoadOp::create(builder, loc, type, base, ValueRange(idx));
  // The flag is stored even though the caller passed none, yet the printer leaves out a false
  // value. Printed text alone cannot tell this op from the one built without the attribute.
  ASSERT_TRUE(built.getNontemporalAttr());
  EXPECT_FALSE(built.getNontemporal());
  EXPECT_EQ(print(built.getOperation()).find("nontemporal"), std::string::npos);

  // Null attributes select the attribute builder and leave both properties unset, which gives an
  // op that really has no flag.
  LoadOp bare = LoadOp::create(builder, loc, Type(type), base, ValueRange(idx), BoolAttr(), IntegerAttr());
  EXPECT_FALSE(bare.getNontemporalAttr());
  EXPECT_FALSE(bare.getNontemporal());
  // The adaptor differs from the op here: its attribute getter fills in a false BoolAttr, where
  // the op's own getter returns null for the same state.
  ASSERT_TRUE(LoadOpAdaptor(bare).getNontemporalAttr());
  EXPECT_FALSE(LoadOpAdaptor(bare).getNontemporalAttr().getValue());

  bare.setNontemporal(true);
  EXPECT_TRUE(bare.getNontemporal());
  EXPECT_NE(print(bare.getOperation()).find("{nontemporal = true}"), std::string::npos);
  // The optional setter with nullopt erases the flag, unlike setting false, which would keep an
  // attribute.
  bare.setNontemporal(std::nullopt);
  EXPECT_FALSE(bare.getNontemporalAttr());
}

TEST_F(MemoryOpsTest, OneEffectOnTheBase) {
  // Gather and scatter get a tensor base, so their rows also show that the effect is reported when
  // the base is not a memref.
  Value tensor = value(RankedTensorType::get({8}, f32()));
  // The operand field is the position of the base among the op's operands. It is 0 except for the
  // plain store, whose value operand comes first and pushes the base to 1.
  struct Row {
    Operation *op;
    bool writes;
    unsigned operand;
  } rows[] = {
      {LoadOp::create(builder, loc, vec({4}), base, ValueRange(idx)).getOperation(), false, 0},
      {StoreOp::create(builder, loc, data, base, ValueRange(idx)).getOperation(), true, 1},
      {MaskedLoadOp::create(builder, loc, vec({4}), base, ValueRange(idx), mask, data).getOperation(),
       false, 0},
      {MaskedStoreOp::create(builder, loc, base, ValueRange(idx), mask, data).getOperation(), true, 0},
      {ExpandLoadOp::create(builder, loc, vec({4}), base, ValueRange(idx), mask, data).getOperation(),
       false, 0},
      {CompressStoreOp::create(builder, loc, base, ValueRange(idx), data, mask).getOperation(), true, 0},
      {GatherOp::create(builder, loc, vec({4}), tensor, ValueRange(idx), lanes, mask, data)
           .getOperation(),
       false, 0},
      {ScatterOp::create(builder, loc, tensor.getType(), tensor, ValueRange(idx), lanes, mask, data)
           .getOperation(),
       true, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.op->getName().getStringRef().str());
    quarn::SmallVector<MemoryEffects::EffectInstance, 2> effects;
    quarn::cast<MemoryEffectOpInterface>(row.op).getEffects(effects);
    // The ASSERT guards the effects[0] accesses below; with an empty list they would read out of
    // bounds.
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(quarn::isa<MemoryEffects::Write>(effects[0].getEffect()), row.writes);
    // Both kinds are tested, so an effect that is neither a read nor a write fails as well.
    EXPECT_EQ(quarn::isa<MemoryEffects::Read>(effects[0].getEffect()), !row.writes);
    // Comparing the address of the OpOperand pins the operand slot itself, which a comparison of
    // values could not do if one value were used in two slots.
    EXPECT_EQ(effects[0].getOpOperand(), &row.op->getOpOperand(row.operand));
    EXPECT_EQ(effects[0].getStage(), 0);
    EXPECT_FALSE(effects[0].getEffectOnFullRegion());
    EXPECT_EQ(effects[0].getResource(), SideEffects::DefaultResource::get());
  }
}

TEST_F(MemoryOpsTest, CompressStoreTakesTheValueBeforeTheMask) {
  CompressStoreOp compress = CompressStoreOp::create(builder, loc, base, ValueRange(idx), data, mask);
  MaskedStoreOp masked = MaskedStoreOp::create(builder, loc, base, ValueRange(idx), mask, data);
  // Although the builders differ, both ops store their operands as base, index, mask, data. With
  // the single index used here the mask sits at 2 and the data at 3; each further index would move
  // both up by one.
  for (Operation *op : {compress.getOperation(), masked.getOperation()}) {
    ASSERT_EQ(op->getNumOperands(), 4u);
    EXPECT_EQ(op->getOperand(2), mask);
    EXPECT_EQ(op->getOperand(3), data);
  }
}

TEST_F(MemoryOpsTest, ShapeQueries) {
  // The unroll shape drops scalable flags; the expected mask follows the index vector.
  VectorType scalable = vec({4, 8}, f32(), {true, false});
  Value base2 = value(MemRefType::get({8, 8}, f32()));
  LoadOp load = LoadOp::create(builder, loc, scalable, base2, ValueRange({idx, idx}));
  // The leading dimension is scalable [4], but the query returns plain 4 and 8. The optional is
  // dereferenced directly, so the query has to give an answer.
  EXPECT_EQ(*load.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4, 8}));

  // Only the index vector is scalable; the result type and the mask passed in are fixed. The
  // scalable flag in the expected mask type can therefore come from nowhere else.
  Value scalableLanes = value(vec({4}, index(), {true}));
  GatherOp gather = GatherOp::create(builder, loc, vec({4}), base, ValueRange(idx), scalableLanes,
                                     mask, data);
  EXPECT_EQ(verifyText(gather.getOperation()), "");
  EXPECT_EQ(quarn::cast<MaskableOpInterface>(gather.getOperation()).getExpectedMaskType(),
            vec({4}, i1(), {true}));
  EXPECT_FALSE(quarn::cast<MaskableOpInterface>(gather.getOperation()).supportsPassthru());
  EXPECT_EQ(*gather.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4}));
}

TEST_F(MemoryOpsTest, ScatterResultFollowsTheGivenType) {
  Value tensor = value(RankedTensorType::get({8}, f32()));
  // A null result type means that no result is added, so getResult returns a null value rather
  // than failing.
  ScatterOp none = ScatterOp::create(builder, loc, Type(), base, ValueRange(idx), lanes, mask, data);
  EXPECT_EQ(none->getNumResults(), 0u);
  EXPECT_FALSE(none.getResult());
  ScatterOp one = ScatterOp::create(builder, loc, tensor.getType(), tensor, ValueRange(idx), lanes,
                                    mask, data);
  // This has to be an ASSERT, because the next line reads the type of the result.
  ASSERT_TRUE(one.getResult());
  EXPECT_EQ(one.getResult().getType(), tensor.getType());
  EXPECT_NE(print(one.getOperation()).find(" -> tensor<8xf32>"), std::string::npos);
}

// Returns debug name and root op name in the order the set holds them, checking each benefit on
// the way. A pattern without a root op gives an empty second string. The check is an EXPECT
// because the fatal GoogleTest assertions cannot be used in a function that returns a value.
std::vector<std::pair<std::string, std::string>> describe(const RewritePatternSet &patterns,
                                                          unsigned benefit) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto &pattern : patterns) {
    EXPECT_EQ(pattern->getBenefit().getBenefit(), benefit);
    names.emplace_back(pattern->getDebugName().str(),
                       pattern->getRootKind() ? pattern->getRootKind()->getStringRef().str() : "");
  }
  return names;
}

TEST_F(MemoryOpsTest, CollectorAddsTheSixFoldersAfterCreateMaskFolder) {
  RewritePatternSet patterns(&ctx);
  // Benefit 3 differs from the 1 seen on the ops' own pattern lists, so the check in describe
  // shows that the caller's number reaches the patterns.
  populateVectorToVectorCanonicalizationPatterns(patterns, 3);
  std::vector<std::pair<std::string, std::string>> names = describe(patterns, 3);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"(anonymous namespace)::MaskedLoadFolder", "vector.maskedload"},
      {"(anonymous namespace)::MaskedStoreFolder", "vector.maskedstore"},
      {"(anonymous namespace)::GatherFolder", "vector.gather"},
      {"(anonymous namespace)::ScatterFolder", "vector.scatter"},
      {"(anonymous namespace)::ExpandLoadFolder", "vector.expandload"},
      {"(anonymous namespace)::CompressStoreFolder", "vector.compressstore"},
  };
  // One leading folder plus six makes seven, the least the slice below needs. Patterns after the
  // seventh are left open here, so adding to the end of the collector does not break this test.
  ASSERT_GE(names.size(), 1 + expected.size());
  EXPECT_EQ(names[0].first, "(anonymous namespace)::CreateMaskFolder");
  const std::vector<std::pair<std::string, std::string>> memoryNames(
      names.begin() + 1, names.begin() + 1 + expected.size());
  EXPECT_EQ(memoryNames, expected);
}

TEST_F(MemoryOpsTest, GatherAndScatterPatternLists) {
  // Each op fills its own set, so the comparison pins the full list of each, including that
  // nothing else was added.
  RewritePatternSet gather(&ctx), scatter(&ctx);
  GatherOp::getCanonicalizationPatterns(gather, &ctx);
  ScatterOp::getCanonicalizationPatterns(scatter, &ctx);
  using Names = std::vector<std::pair<std::string, std::string>>;
  const Names gatherNames = {{"(anonymous namespace)::GatherFolder", "vector.gather"},
                             {"(anonymous namespace)::FoldContiguousGather", "vector.gather"}};
  const Names scatterNames = {{"(anonymous namespace)::ScatterFolder", "vector.scatter"},
                              {"(anonymous namespace)::FoldContiguousScatter", "vector.scatter"}};
  EXPECT_EQ(describe(gather, 1), gatherNames);
  EXPECT_EQ(describe(scatter, 1), scatterNames);
}

} // namespace
} // namespace vector
} // namespace zolm
