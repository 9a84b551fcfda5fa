// Bounds of relation columns as affine maps

#include "zolm/Analysis/Presburger/IntegerRelation.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace zolm;
using namespace zolm::presburger;

namespace {

using Rows = std::vector<std::vector<int64_t>>;

std::string str(AffineMap map) {
  // A null map is how a column without a bound on that side is reported, so it gets a spelling
  // that the tables can expect.
  if (!map)
    return "null";
  std::string text;
  quarn::raw_string_ostream os(text);
  map.print(os);
  return text;
}

// One row holds a coefficient for each dim, symbol and local in that order, then the constant.
// Equalities mean row == 0 and inequalities row >= 0. The slice covers `num` columns from `pos`,
// and `lower` and `upper` need one string for each of them, because the loop indexes both lists up
// to `num`.
struct SliceCase {
  const char *name;
  unsigned dims, symbols, locals;
  Rows eqs, ineqs;
  unsigned pos, num;
  bool closedUB;
  bool succeeds;
  std::vector<std::string> lower, upper;
};

TEST(SliceBoundsTest, HandComputedTable) {
  // The sliced columns vanish from the maps and the remaining ones are renumbered, so with x
  // sliced, y prints as d0. Division rounds towards the feasible side: 4x - s0 >= 0 gives x >= s0
  // ceildiv 4, and -3x + s0 + 2 >= 0 gives x <= (s0 + 2) floordiv 3. An open upper bound is the
  // closed one plus one, so x <= 7 prints as 8. Several bounds on one side become several results
  // of a single map.
  const SliceCase cases[] = {
      {"multiple of a symbol, closed", 1, 1, 0, {{1, -4, 0}}, {}, 0, 1, true, true,
       {"()[s0] -> (s0 * 4)"}, {"()[s0] -> (s0 * 4)"}},
      {"multiple of a symbol, open", 1, 1, 0, {{1, -4, 0}}, {}, 0, 1, false, true,
       {"()[s0] -> (s0 * 4)"}, {"()[s0] -> (s0 * 4 + 1)"}},
      {"constant box, closed", 1, 0, 0, {}, {{1, 0}, {-1, 7}}, 0, 1, true, true, {"() -> (0)"},
       {"() -> (7)"}},
      {"constant box, open", 1, 0, 0, {}, {{1, 0}, {-1, 7}}, 0, 1, false, true, {"() -> (0)"},
       {"() -> (8)"}},
      {"unbounded above", 1, 0, 0, {}, {{1, -3}}, 0, 1, true, true, {"() -> (3)"}, {"null"}},
      {"unconstrained", 1, 1, 0, {}, {{0, 1, 0}}, 0, 1, true, true, {"null"}, {"null"}},
      {"two upper bounds", 1, 1, 0, {}, {{1, 0, 0}, {-1, 1, 0}, {-1, 0, 10}}, 0, 1, true, true,
       {"()[s0] -> (0)"}, {"()[s0] -> (s0, 10)"}},
      // x <= 64 follows from x <= s0 <= 16.
      {"implied bound dropped", 1, 1, 0, {}, {{1, 0, 0}, {-1, 1, 0}, {-1, 0, 64}, {0, -1, 16}},
       0, 1, true, true, {"()[s0] -> (0)"}, {"()[s0] -> (s0)"}},
      {"ceildiv lower bound", 1, 1, 0, {}, {{4, -1, 0}}, 0, 1, true, true,
       {"()[s0] -> (s0 ceildiv 4)"}, {"null"}},
      {"floordiv upper bound", 1, 1, 0, {}, {{-3, 1, 2}}, 0, 1, true, true, {"null"},
       {"()[s0] -> ((s0 + 2) floordiv 3)"}},
      {"floordiv equality", 1, 1, 0, {{2, -1, 0}}, {}, 0, 1, true, true,
       {"()[s0] -> (s0 floordiv 2)"}, {"()[s0] -> (s0 floordiv 2)"}},
      // x == y + q with 0 <= q <= 3 (q local).
      {"through a local", 2, 0, 1, {{1, -1, -1, 0}}, {{0, 0, 1, 0}, {0, 0, -1, 3}}, 0, 1, true,
       true, {"(d0) -> (d0)"}, {"(d0) -> (d0 + 3)"}},
      {"in terms of another dim", 2, 0, 0, {}, {{1, -1, 0}, {-1, 1, 2}}, 0, 1, false, true,
       {"(d0) -> (d0)"}, {"(d0) -> (d0 + 3)"}},
      // x + y == 10, 0 <= x <= 10: each bounded with the other projected.
      {"two sliced columns", 2, 0, 0, {{1, 1, -10}}, {{1, 0, 0}, {-1, 0, 10}}, 0, 2, true, true,
       {"() -> (0)", "() -> (0)"}, {"() -> (10)", "() -> (10)"}},
      {"sliced symbol", 1, 1, 0, {{1, -1, 1}}, {}, 1, 1, true, true, {"(d0) -> (d0 + 1)"},
       {"(d0) -> (d0 + 1)"}},
      {"empty relation fails", 1, 0, 0, {{2, -1}}, {}, 0, 1, true, false, {"null"}, {"null"}},
      {"overflow fails", 2, 0, 0, {}, {{1, -1, -INT64_MAX}, {-1, -1, -INT64_MAX}, {0, 1, 0}}, 0,
       1, true, false, {"null"}, {"null"}},
  };
  ZolmContext ctx;
  for (const SliceCase &c : cases) {
    IntegerRelation rel(c.dims, c.symbols, c.locals);
    for (const auto &row : c.eqs)
      rel.addEquality(row);
    for (const auto &row : c.ineqs)
      rel.addInequality(row);
    quarn::SmallVector<AffineMap, 2> lower, upper;
    // A failing query is still followed by the checks below: both lists must have `num` entries,
    // and these must be null.
    EXPECT_EQ(succeeded(rel.getSliceBounds(c.pos, c.num, &ctx, &lower, &upper, c.closedUB)),
              c.succeeds)
        << c.name;
    // The sizes are asserted, not just expected, because the loop below indexes the lists.
    ASSERT_EQ(lower.size(), c.num) << c.name;
    ASSERT_EQ(upper.size(), c.num) << c.name;
    for (unsigned i = 0; i < c.num; ++i) {
      EXPECT_EQ(str(lower[i]), c.lower[i]) << c.name;
      EXPECT_EQ(str(upper[i]), c.upper[i]) << c.name;
    }
  }
}

TEST(SliceBoundsTest, OutputListsArePresizedOrExtended) {
  ZolmContext ctx;
  IntegerRelation rel(1, 0, 0);
  rel.addBound(BoundType::EQ, 0, 5);
  // A pre-sized list is overwritten in place, a longer one keeps its tail.
  AffineMap marker = AffineMap::getConstantMap(42, &ctx);
  // `lower` starts with one null entry to be filled, while `upper` has one entry more than the
  // single sliced column needs.
  quarn::SmallVector<AffineMap, 2> lower(1), upper{AffineMap(), marker};
  ASSERT_TRUE(succeeded(rel.getSliceBounds(0, 1, &ctx, &lower, &upper, true)));
  ASSERT_EQ(lower.size(), 1u);
  EXPECT_EQ(str(lower[0]), "() -> (5)");
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(str(upper[0]), "() -> (5)");
  EXPECT_EQ(upper[1], marker);
  // Either list may be omitted.
  quarn::SmallVector<AffineMap, 1> onlyUpper;
  ASSERT_TRUE(succeeded(rel.getSliceBounds(0, 1, &ctx, nullptr, &onlyUpper, false)));
  // x == 5 with an open upper bound gives 5 + 1 = 6.
  EXPECT_EQ(str(onlyUpper[0]), "() -> (6)");
}

/// On random bounded systems over (x, y, s) every integer point satisfies
/// the bounds of x in terms of (y, s), and only empty systems fail.
TEST(SliceBoundsTest, RandomBoundsHoldOnEveryPoint) {
  ZolmContext ctx;
  // The fixed seed repeats the same systems on each run with a given standard library, so the
  // iteration number in a failure message is enough to find the system again.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coeff(-3, 3), constant(-6, 6), count(1, 3);
  constexpr int64_t kBox = 4;
  for (int iteration = 0; iteration < 150; ++iteration) {
    IntegerRelation rel(2, 1, 0);
    Rows rows;
    // Two rows per variable, v + 4 >= 0 and -v + 4 >= 0, keep x, y and s in [-4, 4]. This makes
    // the enumeration of 9 * 9 * 9 = 729 points complete.
    for (unsigned v = 0; v < 3; ++v) {
      std::vector<int64_t> lo(4, 0), hi(4, 0);
      lo[v] = 1, lo[3] = kBox, hi[v] = -1, hi[3] = kBox;
      rows.push_back(lo);
      rows.push_back(hi);
    }
    // The row count is drawn once into `e`; drawing it in the loop condition would change the
    // limit on each pass and use up more random numbers.
    for (int r = 0, e = count(rng); r < e; ++r)
      rows.push_back({coeff(rng), coeff(rng), coeff(rng), constant(rng)});
    for (const auto &row : rows)
      rel.addInequality(row);
    std::vector<std::vector<int64_t>> points;
    for (int64_t x = -kBox; x <= kBox; ++x)
      for (int64_t y = -kBox; y <= kBox; ++y)
        for (int64_t s = -kBox; s <= kBox; ++s) {
          bool ok = true;
          for (const auto &row : rows)
            ok = ok && row[0] * x + row[1] * y + row[2] * s + row[3] >= 0;
          if (ok)
            points.push_back({x, y, s});
        }
    quarn::SmallVector<AffineMap, 1> lower, upper;
    bool ok = succeeded(rel.getSliceBounds(0, 1, &ctx, &lower, &upper, /*closedUB=*/true));
    // The enumeration is the reference here: the query has to succeed exactly when some integer
    // point satisfies all rows.
    ASSERT_EQ(ok, !points.empty()) << "iteration " << iteration;
    if (!ok)
      continue;
    // The box bounds x, so both sides exist.
    ASSERT_TRUE(lower[0] && upper[0]) << "iteration " << iteration;
    // A map with several results stands for all its bounds at once, so the effective lower bound
    // is the largest result and the effective upper bound the smallest. With x sliced away, the
    // map takes y as its dim and s as its symbol, in that order.
    auto eval = [](AffineMap map, int64_t y, int64_t s, bool takeMax) {
      quarn::SmallVector<int64_t, 4> values = map.compose(std::vector<int64_t>{y, s});
      return takeMax ? *std::max_element(values.begin(), values.end())
                     : *std::min_element(values.begin(), values.end());
    };
    for (const auto &p : points) {
      // This proves that no point is cut off, not that the bounds are tight; exact bounds are
      // pinned by the hand-computed table.
      EXPECT_LE(eval(lower[0], p[1], p[2], true), p[0]) << "iteration " << iteration;
      EXPECT_GE(eval(upper[0], p[1], p[2], false), p[0]) << "iteration " << iteration;
    }
  }
}

} // namespace
