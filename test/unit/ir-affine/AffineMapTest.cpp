// Map construction, queries and utilities

#include "AffineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace zolm;
using namespace zolm::test;

namespace {

using AffineMapTest = AffineTest;

// Copies a small vector into a std::vector so that the tests can compare it with a std::vector
// literal whatever its inline capacity.
template <typename T> std::vector<T> vec(const quarn::SmallVectorImpl<T> &v) {
  return std::vector<T>(v.begin(), v.end());
}

// Turns a bit vector into the positions of its set bits. The vector's length is lost, so a test
// that cares about it has to ask the vector itself.
std::vector<size_t> setBits(const quarn::SmallBitVector &bits) {
  std::vector<size_t> result;
  for (size_t i : bits.set_bits()) result.push_back(i);
  return result;
}

TEST_F(AffineMapTest, UniquedAndPrinted) {
  EXPECT_EQ(map(2, 1, {d1, d0 + s0}), map(2, 1, {d1, d0 + s0}));
  EXPECT_NE(map(2, 1, {d1, d0 + s0}), map(2, 0, {d1, d0}));
  // The input counts belong to a map's identity, so two maps without results still differ when
  // their dimension counts do.
  EXPECT_NE(map(2, 0, {}), map(3, 0, {}));
  EXPECT_NE(map(2, 0, {d0, d1}), map(2, 0, {d1, d0}));
  EXPECT_EQ(AffineMap::get(&ctx).getContext(), &ctx);

  struct Row {
    AffineMap map;
    const char *text;
  };
  // The bracketed symbol list appears only when there are symbols, while both pairs of parentheses
  // are printed even when empty.
  const Row rows[] = {
      {map(2, 1, {d1, d0 + s0}), "(d0, d1)[s0] -> (d1, d0 + s0)"},
      {AffineMap::get(&ctx), "() -> ()"},
      {AffineMap::get(1, 0, &ctx), "(d0) -> ()"},
      {AffineMap::get(0, 2, &ctx), "()[s0, s1] -> ()"},
      {AffineMap::getConstantMap(0, &ctx), "() -> (0)"},
      {map(1, 0, {c(0)}), "(d0) -> (0)"},
      {map(1, 0, {d0.floorDiv(2), d0 % 4, -d0}),
       "(d0) -> (d0 floordiv 2, d0 mod 4, -d0)"},
      {AffineMap(), "<<NULL AFFINE MAP>>"},
  };
  for (const Row &row : rows) EXPECT_EQ(str(row.map), row.text);
}

TEST_F(AffineMapTest, Accessors) {
  AffineMap m = map(3, 1, {d2, c(5), d0 + s0});
  EXPECT_EQ(m.getNumDims(), 3u);
  EXPECT_EQ(m.getNumSymbols(), 1u);
  EXPECT_EQ(m.getNumInputs(), 4u);
  EXPECT_EQ(m.getNumResults(), 3u);
  EXPECT_EQ(m.getResult(2), d0 + s0);
  // Gives the dimension that result 0 names, here d2, whereas getResultPosition goes the other
  // way, from an expression to its result index.
  EXPECT_EQ(m.getDimPosition(0), 2u);
  EXPECT_EQ(m.getResultPosition(c(5)), 1u);
  EXPECT_EQ(m.getResultPosition(d1), std::nullopt);
  EXPECT_TRUE(m.isFunctionOfDim(0));
  // d1 is a declared input, but no result uses it.
  EXPECT_FALSE(m.isFunctionOfDim(1));
  EXPECT_TRUE(m.isFunctionOfSymbol(0));
  EXPECT_FALSE(m.isConstant());

  AffineMap constants = map(0, 0, {c(4), c(-1)});
  EXPECT_TRUE(constants.isConstant());
  EXPECT_FALSE(constants.isSingleConstant());
  EXPECT_EQ(vec(constants.getConstantResults()), (std::vector<int64_t>{4, -1}));
  EXPECT_TRUE(AffineMap::getConstantMap(7, &ctx).isSingleConstant());
  EXPECT_EQ(AffineMap::getConstantMap(7, &ctx).getSingleConstantResult(), 7);

  EXPECT_TRUE(AffineMap::get(&ctx).isEmpty());
  // A map with no results is still not empty if it has an input.
  EXPECT_FALSE(AffineMap::get(1, 0, &ctx).isEmpty());
  EXPECT_TRUE(bool(m));
  EXPECT_FALSE(bool(AffineMap()));
}

TEST_F(AffineMapTest, IdentityAndMinorIdentity) {
  struct Row {
    AffineMap map;
    bool identity, minorIdentity;
  };
  // A minor identity returns the trailing dimensions in order, so (d0, d1) -> (d0) fails and zero
  // results pass. The row with a symbol shows a difference between the queries: isIdentity ignores
  // the unused symbol, isMinorIdentity refuses it.
  const Row rows[] = {
      {AffineMap::getMultiDimIdentityMap(3, &ctx), true, true},
      {AffineMap::getMinorIdentityMap(3, 2, &ctx), false, true},
      {AffineMap::getMinorIdentityMap(2, 0, &ctx), false, true},
      {AffineMap::get(&ctx), true, true},
      {map(2, 0, {d0}), false, false},
      {map(2, 0, {d1, d0}), false, false},
      {map(2, 1, {d0, d1}), true, false},
      {map(0, 0, {c(0)}), false, false},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.map.isIdentity(), row.identity) << str(row.map);
    EXPECT_EQ(row.map.isMinorIdentity(), row.minorIdentity) << str(row.map);
  }
  EXPECT_EQ(str(AffineMap::getMinorIdentityMap(3, 2, &ctx)), "(d0, d1, d2) -> (d1, d2)");
  EXPECT_EQ(AffineMap::getMinorIdentityMap(2, 2, &ctx), AffineMap::getMultiDimIdentityMap(2, &ctx));
}

TEST_F(AffineMapTest, PermutationsAndBroadcasts) {
  struct Row {
    AffineMap map;
    bool projected, projectedWithZeros, permutation;
    std::vector<unsigned> broadcastDims;
  };
  // A projected permutation names distinct dimensions and has no symbols; a permutation must also
  // name every dimension. The second column additionally admits constant 0 results, but not other
  // constants, as the c(1) row shows. Broadcast dims are the result positions holding 0, so (0,
  // d0, 0) gives 0 and 2.
  const Row rows[] = {
      {map(2, 0, {d1, d0}), true, true, true, {}},
      {map(3, 0, {d2, d0}), true, true, false, {}},
      {map(2, 0, {}), true, true, false, {}},
      {AffineMap::get(&ctx), true, true, true, {}},
      {map(2, 0, {c(0), d1}), false, true, false, {0}},
      {map(1, 0, {c(0), d0}), false, true, false, {0}},
      {map(2, 0, {c(0), d0, c(0)}), false, true, false, {0, 2}},
      {map(2, 0, {c(1), d1}), false, false, false, {}},
      {map(2, 0, {d0, d0}), false, false, false, {}},
      {map(2, 0, {d0 + d1}), false, false, false, {}},
      {map(2, 1, {d1, d0}), false, false, false, {}},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.map.isProjectedPermutation(), row.projected) << str(row.map);
    EXPECT_EQ(row.map.isProjectedPermutation(true), row.projectedWithZeros) << str(row.map);
    EXPECT_EQ(row.map.isPermutation(), row.permutation) << str(row.map);
    EXPECT_EQ(vec(row.map.getBroadcastDims()), row.broadcastDims) << str(row.map);
  }

  AffineMap perm = AffineMap::getPermutationMap(quarn::ArrayRef<int64_t>{2, 0, 1}, &ctx);
  EXPECT_EQ(str(perm), "(d0, d1, d2) -> (d2, d0, d1)");
  EXPECT_EQ(AffineMap::getPermutationMap(quarn::ArrayRef<unsigned>{2, 0, 1}, &ctx), perm);
  // Result i selects the source entry of the dimension it names: d2, d0, d1 pick 30, 10, 20.
  EXPECT_EQ(vec(applyPermutationMap(perm, quarn::ArrayRef<int64_t>{10, 20, 30})),
            (std::vector<int64_t>{30, 10, 20}));
  EXPECT_EQ(vec(applyPermutationMap(perm, quarn::ArrayRef<bool>{true, false, false})),
            (std::vector<bool>{false, true, false}));
  // Broadcast (constant-0) results take the default value.
  EXPECT_EQ(vec(applyPermutationMap(map(2, 0, {c(0), d0}), quarn::ArrayRef<int64_t>{4, 8})),
            (std::vector<int64_t>{0, 4}));
}

TEST_F(AffineMapTest, InversePermutation) {
  struct Row {
    AffineMap map;
    const char *inverse; // null: not invertible
  };
  // Result i of the inverse is the position at which the map yields d_i. For (d2, d0, d1), d0 is
  // found at 1, d1 at 2 and d2 at 0, which gives (d1, d2, d0). The inverse has as many dimensions
  // as the map has results.
  const Row rows[] = {
      {map(3, 0, {d2, d0, d1}), "(d0, d1, d2) -> (d1, d2, d0)"},
      {map(2, 0, {d1, d0}), "(d0, d1) -> (d1, d0)"},
      // Constants and repeated dimensions are skipped; the first match wins.
      {map(2, 0, {c(0), d1, d0, d1}), "(d0, d1, d2, d3) -> (d2, d1)"},
      {map(1, 0, {c(0), d0}), "(d0, d1) -> (d1)"},
      {AffineMap::get(&ctx), "() -> ()"},
      // A dimension that no result names has no inverse.
      {map(3, 0, {d2, d0}), nullptr},
      {map(2, 0, {d0 + d1, d1}), nullptr},
      {map(2, 0, {d0 * 2, d1}), nullptr},
      {map(1, 1, {d0}), nullptr},
  };
  for (const Row &row : rows) {
    AffineMap inverse = inversePermutation(row.map);
    // A null expected text has to be handled first, since it cannot be compared as a string.
    if (!row.inverse)
      EXPECT_FALSE(inverse) << str(row.map);
    else
      EXPECT_EQ(str(inverse), row.inverse) << str(row.map);
  }
  EXPECT_FALSE(inversePermutation(AffineMap()));

  AffineMap perm = map(3, 0, {d1, d2, d0});
  // Composition is checked in both orders, as an inverse has to undo the map from either side.
  EXPECT_TRUE(perm.compose(inversePermutation(perm)).isIdentity());
  EXPECT_TRUE(inversePermutation(perm).compose(perm).isIdentity());

  // Of a list: the inverse of the concatenation.
  AffineMap lhs = map(3, 0, {d0, d2}), rhs = map(3, 0, {d2, d1});
  // The joined results are d0, d2, d2, d1. d0 is at 0, d1 at 3, and d2 first at 1, hence (d0, d3,
  // d1). Neither map is invertible alone.
  EXPECT_EQ(str(inversePermutation(quarn::ArrayRef<AffineMap>{lhs, rhs})),
            "(d0, d1, d2, d3) -> (d0, d3, d1)");

  // Dimensions that no result names become 0 here instead of making the inverse null: d0 and d1
  // are missing, and d2 is found at position 0.
  EXPECT_EQ(str(inverseAndBroadcastProjectedPermutation(map(3, 0, {d2, c(0)}))),
            "(d0, d1) -> (0, 0, d0)");
  EXPECT_EQ(str(inverseAndBroadcastProjectedPermutation(map(2, 0, {d1, d0}))),
            "(d0, d1) -> (d1, d0)");
  EXPECT_FALSE(inverseAndBroadcastProjectedPermutation(map(2, 0, {d0 + d1})));
}

TEST_F(AffineMapTest, ComposeMaps) {
  struct Row {
    AffineMap outer, inner;
    const char *composed;
  };
  // Results of the inner map replace the dimensions of the outer one, and the composed map takes
  // the inner map's dimensions. In the second row d0 + d1 becomes d0 * 2 + d0 - 1, which folds to
  // d0 * 3 - 1.
  const Row rows[] = {
      {map(2, 0, {d1, d0}), map(3, 0, {d2, d0}), "(d0, d1, d2) -> (d0, d2)"},
      {map(2, 0, {d0 + d1}), map(1, 0, {d0 * 2, d0 - 1}), "(d0) -> (d0 * 3 - 1)"},
      // Symbols of the outer map come first, then the inner map's.
      {map(1, 1, {d0 + s0}), map(1, 1, {d0 * s0}), "(d0)[s0, s1] -> (d0 * s1 + s0)"},
      {map(1, 0, {d0.floorDiv(4)}), map(1, 0, {d0 * 4 + 3}), "(d0) -> (d0)"},
      {map(2, 0, {}), map(1, 0, {d0, d0}), "(d0) -> ()"},
      {map(0, 0, {c(3)}), AffineMap::get(1, 0, &ctx), "(d0) -> (3)"},
  };
  for (const Row &row : rows) EXPECT_EQ(str(row.outer.compose(row.inner)), row.composed);
}

TEST_F(AffineMapTest, ComposeWithConstants) {
  EXPECT_EQ(vec(map(2, 0, {d1, d0 * 2 + 1, c(7)}).compose(quarn::ArrayRef<int64_t>{3, 5})),
            (std::vector<int64_t>{5, 7, 7}));
  // Operands are the dimensions followed by the symbols, so d0 is -5 and s0 is 10. The floor of
  // -2.5 is -3, plus 10 gives 7; -5 mod 3 is 1, as remainders are not negative; the ceiling of
  // -1.25 is -1.
  EXPECT_EQ(vec(map(1, 1, {d0.floorDiv(2) + s0, d0 % 3, d0.ceilDiv(4)})
                    .compose(quarn::ArrayRef<int64_t>{-5, 10})),
            (std::vector<int64_t>{7, 1, -1}));
  EXPECT_TRUE(map(2, 0, {}).compose(quarn::ArrayRef<int64_t>{1, 2}).empty());

  // Results that cannot be evaluated are reported instead of computed.
  EXPECT_FALSE(map(1, 1, {d0.floorDiv(s0)}).evaluate(quarn::ArrayRef<int64_t>{4, 0}));
  EXPECT_FALSE(map(1, 1, {d0 % s0}).evaluate(quarn::ArrayRef<int64_t>{4, -2}));
  // Twice 2^62 is 2^63, one more than int64_t can hold, while twice 2^61 still fits.
  EXPECT_FALSE(map(1, 0, {d0 * 2}).evaluate(quarn::ArrayRef<int64_t>{int64_t(1) << 62}));
  EXPECT_TRUE(map(1, 0, {d0 * 2}).evaluate(quarn::ArrayRef<int64_t>{int64_t(1) << 61}));
}

TEST_F(AffineMapTest, UnusedDimsAndCompression) {
  AffineMap a = map(4, 0, {d0, c(0)}), b = map(4, 0, {d2 + d0});
  // A bit is set only if no map in the list uses the dimension: a uses d0, b uses d0 and d2, which
  // leaves 1 and 3.
  EXPECT_EQ(setBits(getUnusedDimsBitVector({a, b})), (std::vector<size_t>{1, 3}));
  EXPECT_EQ(setBits(getUnusedDimsBitVector({a})), (std::vector<size_t>{1, 2, 3}));
  EXPECT_TRUE(getUnusedDimsBitVector({}).empty());
  EXPECT_EQ(setBits(getUnusedSymbolsBitVector({map(1, 3, {s1})})), (std::vector<size_t>{0, 2}));

  struct Row {
    AffineMap map;
    const char *compressed;
  };
  // Remaining inputs are renumbered without gaps and keep their relative order: once d1 is gone,
  // d2 becomes d1.
  const Row rows[] = {
      {map(3, 0, {d2, d0}), "(d0, d1) -> (d1, d0)"},
      {map(2, 0, {c(0), d1}), "(d0) -> (0, d0)"},
      {map(3, 0, {d2, d0, d1}), "(d0, d1, d2) -> (d2, d0, d1)"},
      {map(2, 0, {c(0)}), "() -> (0)"},
      {map(3, 1, {d1 + s0}), "(d0)[s0] -> (d0 + s0)"},
  };
  for (const Row &row : rows) EXPECT_EQ(str(compressUnusedDims(row.map)), row.compressed);

  // Over a list, a dimension goes only when no map uses it.
  quarn::SmallVector<AffineMap> maps = compressUnusedDims(quarn::ArrayRef<AffineMap>{a, b});
  // The first map keeps d1 although it does not use it, so that both maps still share one
  // numbering.
  EXPECT_EQ(str(maps[0]), "(d0, d1) -> (d0, 0)");
  EXPECT_EQ(str(maps[1]), "(d0, d1) -> (d0 + d1)");

  quarn::SmallBitVector drop(3);
  // Bit 1 selects d1 in the dimension calls and s1 in the symbol call.
  drop.set(1);
  // A removed input that is used becomes 0.
  EXPECT_EQ(str(compressDims(map(3, 0, {d1 + d2, d0}), drop)), "(d0, d1) -> (d1, d0)");
  EXPECT_EQ(str(compressSymbols(map(0, 3, {s1 + s2}), drop)), "()[s0, s1] -> (s1)");
  EXPECT_EQ(str(compressUnusedSymbols(map(1, 3, {d0 + s2}))), "(d0)[s0] -> (d0 + s0)");
  // The bits select dimensions only, yet the unused s0 disappears as well, so s1 is printed as s0
  // and d2 as d1.
  EXPECT_EQ(str(getProjectedMap(map(3, 2, {d0 + s1, d2}), drop)), "(d0, d1)[s0] -> (d0 + s0, d1)");
}

TEST_F(AffineMapTest, SubMapsAndResultEdits) {
  AffineMap m = map(3, 0, {d0, d1 + 1, d2, c(4)});
  // Results come in the order of the listed positions, not in their order in the map.
  EXPECT_EQ(str(m.getSubMap({3, 0})), "(d0, d1, d2) -> (4, d0)");
  EXPECT_EQ(str(m.getMajorSubMap(2)), "(d0, d1, d2) -> (d0, d1 + 1)");
  EXPECT_EQ(str(m.getMinorSubMap(1)), "(d0, d1, d2) -> (4)");
  // A count above the number of results yields the whole map.
  EXPECT_EQ(m.getMajorSubMap(9), m);
  EXPECT_EQ(str(m.getMinorSubMap(0)), "(d0, d1, d2) -> ()");
  EXPECT_EQ(str(m.getSliceMap(1, 2)), "(d0, d1, d2) -> (d1 + 1, d2)");
  EXPECT_EQ(str(m.dropResult(1)), "(d0, d1, d2) -> (d0, d2, 4)");
  // Positions may be unsorted and repeated; the second 3 removes nothing further.
  EXPECT_EQ(str(m.dropResults(quarn::ArrayRef<int64_t>{3, 0, 3})), "(d0, d1, d2) -> (d1 + 1, d2)");
  EXPECT_EQ(str(m.insertResult(d2, 0)), "(d0, d1, d2) -> (d2, d0, d1 + 1, d2, 4)");
  // The shift is 2 and starts at d1: d0 stays, d1 and d2 become d3 and d4, and the dimension count
  // grows from 3 to 5.
  EXPECT_EQ(str(m.shiftDims(2, 1)), "(d0, d1, d2, d3, d4) -> (d0, d3 + 1, d4, 4)");
  EXPECT_EQ(str(map(1, 2, {d0 + s1}).shiftSymbols(1)), "(d0)[s0, s1, s2] -> (d0 + s2)");
  // All replacements happen at once, so d0 and d1 swap instead of one overwriting the other. The
  // caller states the new input counts, 2 and 1.
  EXPECT_EQ(str(m.replaceDimsAndSymbols({d1, d0, s0}, {}, 2, 1)),
            "(d0, d1)[s0] -> (d1, d0 + 1, s0, 4)");
  EXPECT_EQ(str(m.replace(d1 + 1, d0, 3, 0)), "(d0, d1, d2) -> (d0, d0, d2, 4)");

  std::vector<std::string> seen;
  map(1, 0, {d0 + 2}).walkExprs([&](AffineExpr e) { seen.push_back(str(e)); });
  // Operands are visited before the expression that contains them.
  EXPECT_EQ(seen, (std::vector<std::string>{"d0", "2", "d0 + 2"}));
}

TEST_F(AffineMapTest, InferFromExprList) {
  quarn::SmallVector<AffineMap, 4> maps = AffineMap::inferFromExprList(
      quarn::ArrayRef<quarn::ArrayRef<AffineExpr>>{{d0, d2}, {d1, s1}, {}}, &ctx);
  ASSERT_EQ(maps.size(), 3u);
  // The input counts come from the highest positions over all lists, d2 and s1, so even the map of
  // the empty list has three dimensions and two symbols.
  EXPECT_EQ(str(maps[0]), "(d0, d1, d2)[s0, s1] -> (d0, d2)");
  EXPECT_EQ(str(maps[1]), "(d0, d1, d2)[s0, s1] -> (d1, s1)");
  EXPECT_EQ(str(maps[2]), "(d0, d1, d2)[s0, s1] -> ()");

  quarn::SmallVector<quarn::SmallVector<AffineExpr, 4>, 2> lists;
  lists.push_back({d1});
  quarn::SmallVector<AffineMap, 4> fromVectors = AffineMap::inferFromExprList(lists, &ctx);
  EXPECT_EQ(str(fromVectors[0]), "(d0, d1) -> (d1)");
}

TEST_F(AffineMapTest, ConcatAndSimplify) {
  AffineMap lhs = map(2, 1, {d0 + s0}), rhs = map(3, 1, {d2 * s0});
  // Dimensions are shared by position, giving the larger count of 3, but symbols are kept apart:
  // the s0 of the second map becomes s1.
  EXPECT_EQ(str(concatAffineMaps({lhs, rhs})), "(d0, d1, d2)[s0, s1] -> (d0 + s0, d2 * s1)");
  // An empty list offers no context to build a map in, so the result is null unless the caller
  // passes one.
  EXPECT_FALSE(concatAffineMaps({}));
  EXPECT_EQ(concatAffineMaps({}, &ctx), AffineMap::get(&ctx));

  // The composition the contraction verifier builds: extents through a map,
  // simplified to constants.
  AffineMap extents = map(3, 0, {c(4), c(8), c(2)});
  AffineMap acc = map(3, 0, {d0, d2});
  // Each dimension of acc is replaced by its extent, so d0 and d2 become 4 and 2.
  AffineMap shape = simplifyAffineMap(acc.compose(extents));
  EXPECT_EQ(vec(shape.getConstantResults()), (std::vector<int64_t>{4, 2}));
  // The term d0 * 0 vanishes, but the map keeps its one dimension.
  EXPECT_EQ(simplifyAffineMap(map(1, 1, {s0 * 1 + d0 * 0 + 2 + 3})), map(1, 1, {s0 + 5}));
}

TEST_F(AffineMapTest, ValidityOfUntrustedParameters) {
  EXPECT_TRUE(AffineMap::isValid(2, 1, {d1 + s0}));
  EXPECT_FALSE(AffineMap::isValid(1, 1, {d1}));
  EXPECT_FALSE(AffineMap::isValid(2, 0, {d0 + s0}));
  EXPECT_FALSE(AffineMap::isValid(2, 0, {AffineExpr()}));
  // Without a reporter the checked form only declines.
  EXPECT_FALSE(AffineMap::getChecked(nullptr, 1, 0, {d1}, &ctx));
  EXPECT_EQ(AffineMap::getChecked(nullptr, 2, 0, {d1}, &ctx), map(2, 0, {d1}));
}

} // namespace
