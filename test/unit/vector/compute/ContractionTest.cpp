// vector.contract through its C++ interface: builders, the queries over its maps, the strict property
// conversion and the interface answers.
#include "VectorTestSupport.h"

#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/IndexingMapOpInterface.h"
#include "zolm/Interfaces/MaskableOpInterface.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using P = IteratorType;

// A contraction carries one indexing map each for lhs, rhs and acc, in that order, and one
// iterator type per loop dimension. The helpers build those two attributes from plain lists, so a
// test can state a contraction as numbers.
class ContractionTest : public VectorTest {
protected:
  /// One map per target list, each over `numDims` dimensions.
  ArrayAttr maps(unsigned numDims, std::vector<std::vector<unsigned>> targets) {
    // Each target list becomes the results of one map: over three dimensions, {2, 1} gives (d0,
    // d1, d2) -> (d2, d1). An empty list gives a map with no results, which is how a scalar
    // accumulator is indexed.
    quarn::SmallVector<AffineMap, 3> list;
    for (const auto &t : targets) list.push_back(AffineMap::getMultiDimMapWithTargets(numDims, t, &ctx));
    return builder.getAffineMapArrayAttr(list);
  }
  // The position in the list is the loop dimension, so the list must be as long as the `numDims`
  // passed to maps().
  ArrayAttr iterators(std::vector<IteratorType> types) {
    quarn::SmallVector<Attribute, 3> list;
    for (IteratorType type : types) list.push_back(IteratorTypeAttr::get(&ctx, type));
    return builder.getArrayAttr(list);
  }
  /// lhs 4x8, rhs 8x16, acc 4x16 (m, n, k).
  ContractionOp matmul(VectorType rhsType = {}) {
    // Here d0 is m, d1 is n and d2 is k, so lhs is read as (d0, d2), rhs as (d2, d1) and acc as
    // (d0, d1). The loop sizes in dimension order are therefore 4, 16, 8, with the reduction last;
    // later tests rely on that order. A null `rhsType` selects the 8x16 default.
    return ContractionOp::create(builder, loc, value(vec({4, 8})), value(rhsType ? rhsType : vec({8, 16})),
                                 value(vec({4, 16})), maps(3, {{0, 2}, {2, 1}, {0, 1}}),
                                 iterators({P::Parallel, P::Parallel, P::Reduction}));
  }
};

TEST_F(ContractionTest, BuildersFillTheDefaults) {
  // From expression lists: the maps are inferred, kind and flags come from the defaults.
  AffineExpr m = builder.getAffineDimExpr(0), k = builder.getAffineDimExpr(1);
  // This is a matrix-vector product: lhs (d0, d1), rhs (d1), acc (d0). No dimension count is
  // passed, so the builder must derive it from the expressions; the highest one used is d1, which
  // gives two.
  quarn::SmallVector<quarn::SmallVector<AffineExpr, 4>, 3> exprs = {{m, k}, {k}, {m}};
  quarn::SmallVector<IteratorType, 2> types = {P::Parallel, P::Reduction};
  auto fromExprs = ContractionOp::create(builder, loc, value(vec({4, 8})), value(vec({8})),
                                         value(vec({4})), quarn::ArrayRef(exprs),
                                         quarn::ArrayRef(types));
  EXPECT_EQ(fromExprs.getKind(), CombiningKind::Add);
  EXPECT_EQ(fromExprs.getFastmath(), arith::FastMathFlags::none);
  EXPECT_EQ(fromExprs.getIndexingMapsArray()[0].getNumDims(), 2u);
  EXPECT_EQ(fromExprs.getType(), vec({4}));
  EXPECT_EQ(verifyText(fromExprs.getOperation()), "");
  std::string text = print(fromExprs.getOperation());
  EXPECT_NE(text.find("kind = #vector.kind<add>"), std::string::npos) << text;
  EXPECT_EQ(text.find("fastmath"), std::string::npos) << text;

  // Flags none given as a plain value or left out, and a null kind handle: all print alike.
  Value lhs = value(vec({4, 8})), rhs = value(vec({8})), acc = value(vec({4}));
  // Reusing both attributes of the first op leaves kind and flags as the sole possible difference
  // between the ops that follow.
  ArrayAttr indexing = fromExprs.getIndexingMaps(), iters = fromExprs.getIteratorTypes();
  auto plain = ContractionOp::create(builder, loc, Type(vec({4})), lhs, rhs, acc, indexing, iters,
                                     CombiningKind::Add, arith::FastMathFlags::none);
  // Null handles stand for attributes that were not given. Creation has to fill in add and none,
  // or the dictionary comparison below would find entries missing.
  auto handles = ContractionOp::create(builder, loc, Type(vec({4})), lhs, rhs, acc, indexing, iters,
                                       CombiningKindAttr(), arith::FastMathFlagsAttr());
  // This builder takes no result type. Kind and flags both differ from the defaults, so a builder
  // that dropped its arguments would be noticed.
  auto own = ContractionOp::create(builder, loc, lhs, rhs, acc, indexing, iters, CombiningKind::Mul,
                                   arith::FastMathFlags::fast);
  EXPECT_EQ(handles.getKindAttr(), CombiningKindAttr::get(&ctx, CombiningKind::Add));
  EXPECT_EQ(plain->getAttrDictionary(), handles->getAttrDictionary());
  EXPECT_EQ(own.getKind(), CombiningKind::Mul);
  EXPECT_EQ(own.getFastmath(), arith::FastMathFlags::fast);
  // The fast-math interface reads the property.
  EXPECT_EQ(quarn::cast<arith::ArithFastMathInterface>(own.getOperation()).getFastMathFlagsAttr(),
            Attribute(own.getFastmathAttr()));
}

TEST_F(ContractionTest, DimensionPairs) {
  using Pairs = DimPairList;
  // Each pair holds a position in lhs and a position in rhs, not loop dimensions. In matmul the
  // reduction d2 is result 1 of the lhs map and result 0 of the rhs map, hence {1, 0}. In the
  // batch row the parallel d0 comes first in all three maps, giving the batch pair {0, 0}, while
  // d2 sits at 2 in lhs and 1 in rhs.
  struct Row {
    std::vector<std::vector<unsigned>> targets;
    std::vector<IteratorType> types;
    Pairs contracting, batch;
  };
  const Row rows[] = {
      // matmul: d0 and d1 each miss one of lhs, rhs.
      {{{0, 2}, {2, 1}, {0, 1}}, {P::Parallel, P::Parallel, P::Reduction}, {{1, 0}}, {}},
      // batch d0, d1 missing from rhs.
      {{{0, 1, 2}, {0, 2}, {0, 1}}, {P::Parallel, P::Parallel, P::Reduction}, {{2, 1}}, {{0, 0}}},
      // a reduction that only lhs uses pairs with nothing.
      {{{0, 1}, {1}, {}}, {P::Reduction, P::Reduction}, {{1, 0}}, {}},
  };
  for (const Row &row : rows) {
    unsigned numDims = row.types.size();
    // The same operand types serve all rows although they do not fit every map; the first row, for
    // one, indexes a rank-1 rhs with two results. That works because the ops are not verified and
    // the expected pairs follow from maps and iterator types alone.
    auto op = ContractionOp::create(builder, loc, value(vec({4, 8})), value(vec({8})), value(f32()),
                                    maps(numDims, row.targets), iterators(row.types));
    EXPECT_EQ(op.getContractingDimMap(), row.contracting) << (&row - rows);
    EXPECT_EQ(op.getBatchDimMap(), row.batch) << (&row - rows);
  }
}

TEST_F(ContractionTest, MaskSpansTheIterationSpace) {
  // With d0 parallel and d1 reduced, lhs indexes both dimensions and rhs just d1, so the two
  // operands can disagree on whether d1 is scalable.
  auto matvec = [&](VectorType lhs, VectorType rhs) {
    return ContractionOp::create(builder, loc, value(lhs), value(rhs), value(vec({4})),
                                 maps(2, {{0, 1}, {1}, {0}}), iterators({P::Parallel, P::Reduction}));
  };
  EXPECT_EQ(matvec(vec({4, 8}), vec({8})).getExpectedMaskType(), vec({4, 8}, i1()));
  // The rhs, written last, gives the flag of the dimension both index.
  EXPECT_EQ(matvec(vec({4, 8}), vec({8}, f32(), {true})).getExpectedMaskType(),
            vec({4, 8}, i1(), {false, true}));
  // The reverse case: lhs marks d1 scalable, rhs does not, and the mask's d1 comes out fixed.
  EXPECT_EQ(matvec(vec({4, 8}, f32(), {false, true}), vec({8})).getExpectedMaskType(),
            vec({4, 8}, i1()));
  // The mask follows loop order, not the shape of an operand: d0, d1, d2 give 4x16x8, whereas lhs
  // is 4x8.
  auto maskable = quarn::cast<MaskableOpInterface>(matmul().getOperation());
  EXPECT_EQ(maskable.getExpectedMaskType(), vec({4, 16, 8}, i1()));
  EXPECT_FALSE(maskable.supportsPassthru());
}

TEST_F(ContractionTest, IterationBoundsAndIndexMaps) {
  ContractionOp op = matmul();
  // The two sevens show that the bounds are appended: the caller's entries stay in front, so a
  // caller wanting just the bounds must pass an empty list.
  quarn::SmallVector<int64_t> bounds = {7, 7};
  op.getIterationBounds(bounds);
  EXPECT_EQ(bounds, (quarn::SmallVector<int64_t>{7, 7, 4, 16, 8}));
  EXPECT_EQ(op.getShapeForUnroll(), (quarn::SmallVector<int64_t, 4>{4, 16, 8}));

  using IndexMap = std::unordered_map<int64_t, int64_t>;
  // There is one table per operand, from loop dimension to operand dimension. The rhs map (d2, d1)
  // gives 2 -> 0 and 1 -> 1; d0 has no entry because rhs does not index it.
  const std::vector<IndexMap> expected = {{{0, 0}, {2, 1}}, {{2, 0}, {1, 1}}, {{0, 0}, {1, 1}}};
  // One list starts empty and the other with five entries, so the call has to both grow and shrink
  // to the three maps.
  std::vector<IndexMap> grown, shrunk(5, IndexMap{{9, 9}});
  op.getIterationIndexMap(grown);
  EXPECT_EQ(grown, expected);
  op.getIterationIndexMap(shrunk);
  ASSERT_EQ(shrunk.size(), 3u);
  // Existing entries stay beside the new ones.
  EXPECT_EQ(shrunk[0].at(9), 9);
  EXPECT_EQ(shrunk[0].at(2), 1);

  auto indexing = quarn::cast<IndexingMapOpInterface>(op.getOperation());
  EXPECT_EQ(indexing.getIndexingMaps(), op.getIndexingMaps());
  EXPECT_TRUE(indexing.getShapesToLoopsMap());
  EXPECT_EQ(indexing.getStaticLoopRanges(), (quarn::SmallVector<int64_t, 4>{4, 16, 8}));
}

TEST_F(ContractionTest, ParsedPropertiesAreStrict) {
  // A dot product: both operands are indexed by d0 and the accumulator by nothing.
  ArrayAttr indexing = maps(1, {{0}, {0}, {}});
  ArrayAttr iters = iterators({P::Reduction});
  auto dict = [&](std::vector<NamedAttribute> entries) { return DictionaryAttr::get(&ctx, entries); };
  NamedAttribute mapsEntry(builder.getStringAttr("indexing_maps"), indexing);
  NamedAttribute itersEntry(builder.getStringAttr("iterator_types"), iters);
  NamedAttribute extra(builder.getStringAttr("extra"), builder.getUnitAttr());

  ContractionOp::Properties props;
  // Both required entries are present, so the unknown key alone causes the failure.
  EXPECT_TRUE(quarn::failed(
      ContractionOp::setPropertiesFromParsedAttr(props, dict({mapsEntry, itersEntry, extra}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "unknown key 'extra' when parsing properties dictionary");
  // Starting again from empty properties keeps values stored by the previous call out of the next
  // check.
  props = {};
  EXPECT_TRUE(
      quarn::failed(ContractionOp::setPropertiesFromParsedAttr(props, dict({itersEntry}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected key entry for indexing_maps in DictionaryAttr to set Properties.");
  // The lenient conversion ignores the extra key.
  props = {};
  EXPECT_TRUE(quarn::succeeded(
      ContractionOp::setPropertiesFromAttr(props, dict({mapsEntry, itersEntry, extra}), emitter())));
  EXPECT_EQ(props.indexing_maps, indexing);
  // Conversion leaves an absent kind null; the add default comes from op creation, not from here.
  EXPECT_FALSE(props.kind);
}

TEST_F(ContractionTest, KindOfAnotherClassFailsVerification) {
  ContractionOp op = matmul();
  // The op verifies first, so the error below can come from the replaced attribute alone.
  EXPECT_EQ(verifyText(op.getOperation()), "");
  // The generic setter lets an attribute of another class through to the op. The typed getter then
  // yields null instead of a wrongly typed handle, and reporting the problem falls to the
  // verifier.
  op.getOperation()->setAttr("kind", builder.getI64IntegerAttr(1));
  EXPECT_FALSE(op.getKindAttr());
  EXPECT_EQ(verifyText(op.getOperation()),
            "'vector.contract' op expected 'kind' attribute of type CombiningKind (e.g. 'vector.kind<add>')");
}

} // namespace
} // namespace vector
} // namespace zolm
