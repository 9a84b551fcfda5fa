// Emptiness, projection, constant bounds

#include "zolm/Analysis/Presburger/IntegerRelation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

using namespace zolm::presburger;

namespace {

using Rows = std::vector<std::vector<int64_t>>;

IntegerRelation makeRelation(unsigned dims, unsigned symbols, unsigned locals, const Rows &eqs,
                             const Rows &ineqs) {
  IntegerRelation rel(dims, symbols, locals);
  for (const auto &row : eqs)
    rel.addEquality(row);
  for (const auto &row : ineqs)
    rel.addInequality(row);
  return rel;
}

/// Whether the dims and symbols of `rel` can take `point` (locals are
/// existential), decided by the emptiness test itself.
std::optional<bool> contains(const IntegerRelation &rel, const std::vector<int64_t> &point) {
  IntegerRelation fixed = rel;
  for (unsigned i = 0; i < point.size(); ++i)
    fixed.addBound(BoundType::EQ, i, point[i]);
  quarn::FailureOr<bool> empty = fixed.isIntegerEmpty();
  if (failed(empty))
    return std::nullopt;
  return !*empty;
}

/// Brute force: whether some point of the box [-range, range]^n satisfies
/// every row.
bool satisfies(const Rows &eqs, const Rows &ineqs, const std::vector<int64_t> &x) {
  auto eval = [&](const std::vector<int64_t> &row) {
    int64_t v = row.back();
    for (size_t i = 0; i < x.size(); ++i)
      v += row[i] * x[i];
    return v;
  };
  for (const auto &row : eqs)
    if (eval(row) != 0)
      return false;
  for (const auto &row : ineqs)
    if (eval(row) < 0)
      return false;
  return true;
}

template <typename Fn> void forEachPoint(unsigned n, int64_t range, Fn fn) {
  std::vector<int64_t> x(n, -range);
  while (true) {
    fn(x);
    unsigned i = 0;
    while (i < n && x[i] == range)
      x[i++] = -range;
    if (i == n)
      return;
    ++x[i];
  }
}

constexpr int64_t kMax = INT64_MAX;

struct EmptinessCase {
  const char *name;
  unsigned dims, symbols, locals;
  Rows eqs, ineqs;
  std::optional<bool> empty; // nullopt: the query must fail.
};

TEST(IntegerRelationTest, EmptinessTable) {
  const EmptinessCase cases[] = {
      {"no constraints", 2, 0, 0, {}, {}, false},
      {"no columns, true constant", 0, 0, 0, {}, {{3}}, false},
      {"no columns, false constant", 0, 0, 0, {}, {{-1}}, true},
      {"contradictory bounds", 1, 0, 0, {}, {{1, 0}, {-1, -1}}, true},
      {"point", 1, 0, 0, {}, {{1, -4}, {-1, 4}}, false},
      {"unbounded above", 1, 0, 0, {}, {{1, -7}}, false},
      {"unbounded difference", 2, 0, 0, {}, {{1, -1, 0}}, false},
      {"2x == 1", 1, 0, 0, {{2, -1}}, {}, true},
      {"2x == 2y + 1", 2, 0, 0, {{2, -2, -1}}, {}, true},
      {"3x + 5y == 1", 2, 0, 0, {{3, 5, -1}}, {}, false},
      {"6x + 10y + 15z == 7", 3, 0, 0, {{6, 10, 15, -7}}, {}, false},
      {"6x + 10y == 7", 2, 0, 0, {{6, 10, -7}}, {}, true},
      {"1 <= 3x <= 2", 1, 0, 0, {}, {{3, -1}, {-3, 2}}, true},
      // Rationally feasible, no integer point: the real shadow is not enough.
      {"27 <= 11x + 13y <= 45, -10 <= 7x - 9y <= 4", 2, 0, 0,
       {},
       {{11, 13, -27}, {-11, -13, 45}, {7, -9, 10}, {-7, 9, 4}},
       true},
      // A thin but integral slab: the dark shadow or a splinter finds it.
      {"3 <= 2x + 3y <= 3, 0 <= x <= 10", 2, 0, 0,
       {},
       {{2, 3, -3}, {-2, -3, 3}, {1, 0, 0}, {-1, 0, 10}},
       false},
      {"x == 2q, x == 3 (q local)", 1, 0, 1, {{1, -2, 0}, {1, 0, -3}}, {}, true},
      {"x == 2q, x == 4 (q local)", 1, 0, 1, {{1, -2, 0}, {1, 0, -4}}, {}, false},
      {"symbol pinned twice", 1, 1, 0, {{0, 1, -2}}, {{1, -1, 0}, {-1, 1, -1}}, true},
      // The exact sum of the constants is below INT64_MIN: it must not wrap.
      {"overflowing elimination", 2, 0, 0,
       {},
       {{1, -1, -kMax}, {-1, -1, -kMax}, {0, 1, 0}},
       std::nullopt},
      {"INT64_MIN coefficient", 1, 0, 0, {}, {{INT64_MIN, 0}}, std::nullopt},
  };
  for (const EmptinessCase &c : cases) {
    IntegerRelation rel = makeRelation(c.dims, c.symbols, c.locals, c.eqs, c.ineqs);
    quarn::FailureOr<bool> empty = rel.isIntegerEmpty();
    if (!c.empty) {
      EXPECT_TRUE(failed(empty)) << c.name;
      continue;
    }
    ASSERT_TRUE(succeeded(empty)) << c.name;
    EXPECT_EQ(*empty, *c.empty) << c.name;
  }
}

/// Random small bounded systems against enumeration: emptiness must agree
/// exactly, constant bounds too, and a projection must contain the exact
/// projection (and equal it when elimination was exact).
struct RandomConfig {
  int maxCoeff;
  int64_t box;
  int iterations;
};

class RandomSystems : public ::testing::TestWithParam<RandomConfig> {};

TEST_P(RandomSystems, AgreeWithEnumeration) {
  const RandomConfig config = GetParam();
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coeff(-config.maxCoeff, config.maxCoeff),
      constant(-12, 12), count(1, 4);
  const int64_t kBox = config.box;
  for (int iteration = 0; iteration < config.iterations; ++iteration) {
    unsigned n = iteration % 2 ? 3 : 2;
    Rows eqs, ineqs;
    for (unsigned i = 0; i < n; ++i) {
      std::vector<int64_t> lo(n + 1, 0), hi(n + 1, 0);
      lo[i] = 1;
      lo[n] = kBox;
      hi[i] = -1;
      hi[n] = kBox;
      ineqs.push_back(lo);
      ineqs.push_back(hi);
    }
    int numRows = count(rng);
    for (int r = 0; r < numRows; ++r) {
      std::vector<int64_t> row(n + 1);
      for (unsigned i = 0; i < n; ++i)
        row[i] = coeff(rng);
      row[n] = constant(rng);
      (r == 0 && iteration % 3 == 0 ? eqs : ineqs).push_back(row);
    }
    IntegerRelation rel = makeRelation(n, 0, 0, eqs, ineqs);

    bool anyPoint = false;
    std::optional<int64_t> minX, maxX;
    forEachPoint(n, kBox, [&](const std::vector<int64_t> &x) {
      if (!satisfies(eqs, ineqs, x))
        return;
      anyPoint = true;
      minX = minX ? std::min(*minX, x[0]) : x[0];
      maxX = maxX ? std::max(*maxX, x[0]) : x[0];
    });
    quarn::FailureOr<bool> empty = rel.isIntegerEmpty();
    ASSERT_TRUE(succeeded(empty)) << "iteration " << iteration;
    ASSERT_EQ(*empty, !anyPoint) << "iteration " << iteration;
    EXPECT_EQ(rel.getConstantBound(BoundType::LB, 0), minX) << "iteration " << iteration;
    EXPECT_EQ(rel.getConstantBound(BoundType::UB, 0), maxX) << "iteration " << iteration;

    IntegerRelation projected = rel;
    ASSERT_TRUE(succeeded(projected.projectOut(0))) << "iteration " << iteration;
    ASSERT_EQ(projected.getNumDimVars(), n - 1);
    forEachPoint(n - 1, kBox, [&](const std::vector<int64_t> &y) {
      bool exists = false;
      for (int64_t x0 = -kBox; x0 <= kBox && !exists; ++x0) {
        std::vector<int64_t> x{x0};
        x.insert(x.end(), y.begin(), y.end());
        exists = satisfies(eqs, ineqs, x);
      }
      std::optional<bool> inProjection = contains(projected, y);
      ASSERT_TRUE(inProjection.has_value());
      if (exists) {
        EXPECT_TRUE(*inProjection) << "projection lost a point, iteration " << iteration;
      }
    });
  }
}

// Small coefficients mostly take exact eliminations; large ones force the
// dark shadow and the splinters.
INSTANTIATE_TEST_SUITE_P(IntegerRelationTest, RandomSystems,
                         ::testing::Values(RandomConfig{4, 5, 300}, RandomConfig{9, 4, 200}));

struct ProjectionCase {
  const char *name;
  unsigned dims, locals;
  Rows eqs, ineqs;
  unsigned pos, num;
  int64_t range;
  // Exact membership of the remaining dims, tested on [-range, range]^k.
  bool (*member)(const std::vector<int64_t> &);
};

TEST(IntegerRelationTest, ExactProjectionTable) {
  const ProjectionCase cases[] = {
      // y == 2x, 0 <= x <= 5: the divisibility survives through a local.
      {"non-unit equality keeps evenness", 2, 0, {{-2, 1, 0}}, {{1, 0, 0}, {-1, 0, 5}}, 0, 1, 12,
       [](const std::vector<int64_t> &p) { return p[0] % 2 == 0 && p[0] >= 0 && p[0] <= 10; }},
      // 0 <= x <= 10, x <= y <= x + 2: unit coefficients, exact.
      {"unit Fourier-Motzkin", 2, 0, {}, {{1, 0, 0}, {-1, 0, 10}, {-1, 1, 0}, {1, -1, 2}}, 0, 1,
       15, [](const std::vector<int64_t> &p) { return p[0] >= 0 && p[0] <= 12; }},
      // z == x + y, 0 <= x, y <= 3: project x and y, z in [0, 6].
      {"two columns through an equality", 3, 0, {{1, 1, -1, 0}},
       {{1, 0, 0, 0}, {-1, 0, 0, 3}, {0, 1, 0, 0}, {0, -1, 0, 3}}, 0, 2, 9,
       [](const std::vector<int64_t> &p) { return p[0] >= 0 && p[0] <= 6; }},
      // Unconstrained column: projection is free.
      {"unconstrained", 2, 0, {}, {{0, 1, -1}}, 0, 1, 4,
       [](const std::vector<int64_t> &p) { return p[0] >= 1; }},
      // An empty relation stays empty.
      {"empty stays empty", 2, 0, {{2, 0, -1}}, {{0, 1, 0}}, 0, 1, 3,
       [](const std::vector<int64_t> &) { return false; }},
  };
  for (const ProjectionCase &c : cases) {
    IntegerRelation rel = makeRelation(c.dims, 0, c.locals, c.eqs, c.ineqs);
    ASSERT_TRUE(succeeded(rel.projectOut(c.pos, c.num))) << c.name;
    unsigned remaining = rel.getNumDimVars();
    forEachPoint(remaining, c.range, [&](const std::vector<int64_t> &p) {
      std::optional<bool> in = contains(rel, p);
      ASSERT_TRUE(in.has_value()) << c.name;
      EXPECT_EQ(*in, c.member(p)) << c.name << " at " << p[0];
    });
  }
}

TEST(IntegerRelationTest, ProjectingALocalKeepsARationalSuperset) {
  // x == 3q + 1 (q local, 0 <= q <= 2) holds for x in {1, 4, 7}; eliminating
  // q itself cannot keep the residue, but keeps every point and the range.
  IntegerRelation rel = makeRelation(1, 0, 1, {{1, -3, -1}}, {{0, 1, 0}, {0, -1, 2}});
  ASSERT_TRUE(succeeded(rel.projectOut(1)));
  EXPECT_EQ(rel.getNumLocalVars(), 0u);
  for (int64_t x = -2; x <= 9; ++x)
    EXPECT_EQ(contains(rel, {x}), std::optional<bool>(x >= 1 && x <= 7)) << x;
}

TEST(IntegerRelationTest, FailedProjectionLeavesRelationUnchanged) {
  IntegerRelation rel =
      makeRelation(2, 0, 0, {}, {{1, -1, -kMax}, {-1, -1, -kMax}, {0, 1, 0}});
  IntegerRelation before = rel;
  EXPECT_TRUE(failed(rel.projectOut(0)));
  EXPECT_EQ(rel.getNumDimVars(), 2u);
  EXPECT_EQ(rel.getInequalities(), before.getInequalities());
}

struct ConstantBoundCase {
  const char *name;
  unsigned dims, locals;
  Rows eqs, ineqs;
  unsigned pos;
  std::optional<int64_t> lb, ub, eq;
};

TEST(IntegerRelationTest, ConstantBoundTable) {
  const ConstantBoundCase cases[] = {
      {"box", 1, 0, {}, {{1, 2}, {-1, 9}}, 0, -2, 9, std::nullopt},
      {"pinned", 1, 0, {{1, -5}}, {}, 0, 5, 5, 5},
      {"unbounded above", 1, 0, {}, {{1, 2}}, 0, -2, std::nullopt, std::nullopt},
      {"empty", 1, 0, {}, {{1, 0}, {-1, -1}}, 0, std::nullopt, std::nullopt, std::nullopt},
      // 2 <= 3x <= 7 over the integers: x in {1, 2}.
      {"tightened", 1, 0, {}, {{3, -2}, {-3, 7}}, 0, 1, 2, std::nullopt},
      // d == x - y with x == y + 4 (the shape of a constant delta).
      {"difference", 3, 0, {{1, -1, 1, 0}, {0, 1, -1, -4}}, {}, 0, 4, 4, 4},
      // x == 2q, 1 <= x <= 5 (q local): x in {2, 4}; only the exact test sees it.
      {"parity through a local", 1, 1, {{1, -2, 0}}, {{1, 0, -1}, {-1, 0, 5}}, 0, 2, 4,
       std::nullopt},
      // The rational range of x is [-8.8, 0.27]; the integer points have
      // y in {5, 16}, so x in {-2, -7}.
      {"11x + 5y == 3, 0 <= y <= 20", 2, 0, {{11, 5, -3}}, {{0, 1, 0}, {0, -1, 20}}, 0, -7, -2,
       std::nullopt},
  };
  for (const ConstantBoundCase &c : cases) {
    IntegerRelation rel = makeRelation(c.dims, 0, c.locals, c.eqs, c.ineqs);
    EXPECT_EQ(rel.getConstantBound(BoundType::LB, c.pos), c.lb) << c.name;
    EXPECT_EQ(rel.getConstantBound(BoundType::UB, c.pos), c.ub) << c.name;
    EXPECT_EQ(rel.getConstantBound(BoundType::EQ, c.pos), c.eq) << c.name;
  }
}

TEST(IntegerRelationTest, AddBoundForms) {
  // x EQ/LB/UB 2y + 1, then query x at y == 3.
  for (BoundType type : {BoundType::EQ, BoundType::LB, BoundType::UB}) {
    IntegerRelation rel(2, 0, 0);
    ASSERT_TRUE(succeeded(rel.addBound(type, 0, std::vector<int64_t>{0, 2, 1})));
    rel.addBound(BoundType::EQ, 1, 3);
    std::optional<int64_t> lb = rel.getConstantBound(BoundType::LB, 0);
    std::optional<int64_t> ub = rel.getConstantBound(BoundType::UB, 0);
    EXPECT_EQ(lb, type == BoundType::UB ? std::nullopt : std::optional<int64_t>(7));
    EXPECT_EQ(ub, type == BoundType::LB ? std::nullopt : std::optional<int64_t>(7));
  }
  // A form that cannot be negated is refused and adds nothing.
  IntegerRelation rel(1, 0, 0);
  EXPECT_TRUE(failed(rel.addBound(BoundType::LB, 0, std::vector<int64_t>{0, INT64_MIN})));
  EXPECT_EQ(rel.getNumConstraints(), 0u);
  // Extreme constants: x >= INT64_MIN needs no row; x == INT64_MIN cannot be
  // reasoned about without overflow, so its queries fail instead of lying.
  IntegerRelation extreme(1, 0, 0);
  extreme.addBound(BoundType::LB, 0, INT64_MIN);
  EXPECT_EQ(extreme.getNumConstraints(), 0u);
  extreme.addBound(BoundType::UB, 0, INT64_MAX);
  EXPECT_EQ(extreme.getConstantBound(BoundType::UB, 0), INT64_MAX);
  extreme.addBound(BoundType::EQ, 0, INT64_MIN);
  EXPECT_EQ(extreme.getConstantBound(BoundType::EQ, 0), std::nullopt);
  EXPECT_TRUE(failed(extreme.isIntegerEmpty()));
  // Self-reference: x <= x + 1 is trivially true, x >= x + 1 infeasible.
  ASSERT_TRUE(succeeded(rel.addBound(BoundType::LB, 0, std::vector<int64_t>{1, 1})));
  quarn::FailureOr<bool> empty = rel.isIntegerEmpty();
  ASSERT_TRUE(succeeded(empty));
  EXPECT_TRUE(*empty);
}

TEST(IntegerRelationTest, RemoveRedundantConstraints) {
  // x >= 0, x >= -3, x <= 5, y >= 0, y <= x, y <= 7 (implied), 2y <= 2x + 1
  // (tightens to y <= x: duplicate), x == x (duplicate equality forms).
  IntegerRelation rel = makeRelation(
      2, 0, 0, {{1, -1, 0}, {2, -2, 0}},
      {{1, 0, 0}, {1, 0, 3}, {-1, 0, 5}, {0, 1, 0}, {0, -1, 7}, {2, -2, 1}});
  ASSERT_TRUE(succeeded(rel.removeRedundantConstraints()));
  EXPECT_EQ(rel.getNumEqualities(), 1u);
  // Left: x == y, and the bounds 0 <= y (or x), x <= 5.
  EXPECT_EQ(rel.getNumInequalities(), 2u);
  EXPECT_EQ(rel.getConstantBound(BoundType::UB, 1), 5);
  EXPECT_EQ(rel.getConstantBound(BoundType::LB, 1), 0);
}

TEST(IntegerRelationTest, ColumnBookkeeping) {
  IntegerRelation rel(1, 1, 0);
  rel.addInequality(std::vector<int64_t>{1, 2, 3});
  unsigned sym = rel.appendVar(VarKind::Symbol);
  unsigned dim = rel.insertVar(VarKind::Dimension, 0);
  unsigned local = rel.appendVar(VarKind::Local, 2);
  EXPECT_EQ(sym, 2u);
  EXPECT_EQ(dim, 0u);
  EXPECT_EQ(local, 4u);
  EXPECT_EQ(rel.getNumVars(), 6u);
  EXPECT_EQ(rel.getVarKindOffset(VarKind::Symbol), 2u);
  EXPECT_EQ(rel.getVarKindAt(3), VarKind::Symbol);
  EXPECT_EQ(rel.getVarKindAt(5), VarKind::Local);
  // The old row moved with its columns: 0 | 1 | 2 0 | 0 0 | 3.
  std::vector<int64_t> expected{0, 1, 2, 0, 0, 0, 3};
  EXPECT_EQ(rel.getInequality(0).vec(), expected);
}

} // namespace
