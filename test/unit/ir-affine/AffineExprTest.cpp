// Canonical forms, printing, flat forms

#include "AffineTestSupport.h"

#include "quarn/Casting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace zolm;
using namespace zolm::test;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

using AffineExprTest = AffineTest;

TEST_F(AffineExprTest, LeavesAreUniqued) {
  EXPECT_EQ(getAffineDimExpr(3, &ctx), d3);
  EXPECT_NE(getAffineDimExpr(0, &ctx), getAffineSymbolExpr(0, &ctx));
  EXPECT_EQ(c(7), c(7));
  EXPECT_EQ(quarn::cast<AffineDimExpr>(d2).getPosition(), 2u);
  EXPECT_EQ(quarn::cast<AffineSymbolExpr>(s1).getPosition(), 1u);
  EXPECT_EQ(quarn::cast<AffineConstantExpr>(c(-4)).getValue(), -4);
  EXPECT_EQ(d0.getContext(), &ctx);

  // Another context has its own expressions.
  ZolmContext other;
  EXPECT_NE(getAffineDimExpr(0, &other), d0);
  EXPECT_EQ(getAffineDimExpr(0, &other).getContext(), &other);
}

// Each row: two constructions of the same value that must give the same
// handle, and the canonical text both print as.
TEST_F(AffineExprTest, EqualFormsAreIdentical) {
  struct Row {
    AffineExpr a, b;
    const char *text;
  };
  const Row rows[] = {
      {c(2) + c(3), c(5), "5"},
      {c(6) * c(7), c(42), "42"},
      {d0 + 0, d0, "d0"},
      {d0 * 1, d0, "d0"},
      {d0 * 0, c(0), "0"},
      {s0 * 1, s0, "s0"},
      {4 + d0, d0 + 4, "d0 + 4"},
      {(d0 + 2) + 3, d0 + 5, "d0 + 5"},
      {(d0 + 2) + d1, d0 + d1 + 2, "d0 + d1 + 2"},
      {d1 + d0, d0 + d1, "d0 + d1"},
      {(d0 + d1) + d2, d0 + (d1 + d2), "d0 + d1 + d2"},
      {s0 + d0, d0 + s0, "d0 + s0"},
      {d0 * 2 + d0 * 3, d0 * 5, "d0 * 5"},
      {d0 + d1 - d0, d1, "d1"},
      {2 * d0, d0 * 2, "d0 * 2"},
      {(d0 * 2) * 3, d0 * 6, "d0 * 6"},
      {(d0 + 1) * 2, d0 * 2 + 2, "d0 * 2 + 2"},
      {d0 - d1, d0 + d1 * -1, "d0 - d1"},
      {d0 - 3, d0 + -3, "d0 - 3"},
      {-d0, d0 * -1, "-d0"},
      {d0 - d1 * 3, d0 + d1 * -3, "d0 - d1 * 3"},
      {s0 * d0, d0 * s0, "d0 * s0"},
      {(d0 * 2) * s0, (d0 * s0) * 2, "(d0 * s0) * 2"},
      {d0 - d0.floorDiv(4) * 4, d0 % 4, "d0 mod 4"},
      {d0 % 4 + (d0.floorDiv(4)) * 4, d0, "d0"},
      {d1 + d0 % 4 - d1, d0 % 4, "d0 mod 4"},
      {d0 % 4 + 0, d0 % 4, "d0 mod 4"},
      {(d0 + 5) % 4, (d0 + 1) % 4, "(d0 + 1) mod 4"},
      {(d0 * 4 + d1) % 4, d1 % 4, "d1 mod 4"},
      {(d0 % 8) % 4, d0 % 4, "d0 mod 4"},
      {(d0 * 2) % 4, (d0 % 2) * 2, "(d0 mod 2) * 2"},
      {(d0 * 4 + d1).floorDiv(4), d0 + d1.floorDiv(4), "d0 + d1 floordiv 4"},
      {(d0 * 2 + 1).floorDiv(2), d0, "d0"},
      {(d0 * 6).floorDiv(4), (d0 * 3).floorDiv(2), "(d0 * 3) floordiv 2"},
      {(d0 + 5).floorDiv(4), (d0 + 1).floorDiv(4) + 1, "(d0 + 1) floordiv 4 + 1"},
      {(d0 - 1).ceilDiv(4), (d0 + 3).ceilDiv(4) - 1, "(d0 + 3) ceildiv 4 - 1"},
      {(d0 + 5 - (d0 + 5).floorDiv(4) * 4) + (d0 + 5).floorDiv(4) * 4, d0 + 5, "d0 + 5"},
      {d0.floorDiv(2) - d0.floorDiv(2).floorDiv(3) * 3, d0.floorDiv(2) % 3,
       "(d0 floordiv 2) mod 3"},
      {d0.ceilDiv(2).ceilDiv(3), d0.ceilDiv(6), "d0 ceildiv 6"},
      {(d0 * 4 + 1).ceilDiv(4), d0 + 1, "d0 + 1"},
      {d0.floorDiv(1), d0, "d0"},
      {d0 % 1, c(0), "0"},
      {c(7).floorDiv(-2), c(-4), "-4"},
      {c(7).ceilDiv(-2), c(-3), "-3"},
      {c(-7) % 3, c(2), "2"},
      {(d0 * s0).floorDiv(s0), d0, "d0"},
      {(d0 * s0) % s0, c(0), "0"},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.a, row.b) << str(row.a) << " vs " << str(row.b);
    EXPECT_EQ(str(row.a), row.text);
  }
}

// Texts of expressions the operators keep as built, with the parentheses
// the printer needs.
TEST_F(AffineExprTest, PrintsPrecedenceCorrectly) {
  struct Row {
    AffineExpr expr;
    const char *text;
  };
  const Row rows[] = {
      {d0.floorDiv(2), "d0 floordiv 2"},
      {d0.ceilDiv(2), "d0 ceildiv 2"},
      {d0 % 4, "d0 mod 4"},
      {(d0 + 1).floorDiv(2), "(d0 + 1) floordiv 2"},
      {(d0 + s0) * s1, "(d0 + s0) * s1"},
      {(d0 + 1) * s0, "(d0 + 1) * s0"},
      {d0 * -2, "d0 * -2"},
      {-(d0.floorDiv(2)), "-(d0 floordiv 2)"},
      {d1 - d0.floorDiv(2), "d1 - d0 floordiv 2"},
      {d1 - d0.floorDiv(2) * 3, "d1 - (d0 floordiv 2) * 3"},
      {d0 - (d1 + d2) * s0, "d0 - (d1 + d2) * s0"},
      {s0 * 2 + d1 % 3 + d0, "d0 + d1 mod 3 + s0 * 2"},
      {-(d0 % 4), "-(d0 mod 4)"},
      {(-d0).floorDiv(2), "(-d0) floordiv 2"},
      {d0.floorDiv(s0), "d0 floordiv s0"},
      {d0 % -3, "d0 mod -3"},
      {d0.floorDiv(0), "d0 floordiv 0"},
      {c(-5), "-5"},
      {AffineExpr(), "<<NULL AFFINE EXPR>>"},
  };
  for (const Row &row : rows) EXPECT_EQ(str(row.expr), row.text);
}

// Folding that would leave 64 bits keeps the operation instead of wrapping.
TEST_F(AffineExprTest, ConstantFoldingNeverWraps) {
  struct Row {
    AffineExpr expr;
    const char *text;
  };
  const Row rows[] = {
      {c(kMax) + c(1), "9223372036854775807 + 1"},
      {c(kMax) * c(2), "9223372036854775807 * 2"},
      {c(kMin).floorDiv(-1), "-9223372036854775808 floordiv -1"},
      {c(kMin).ceilDiv(-1), "-9223372036854775808 ceildiv -1"},
      {(d0 + kMax) + 1, "d0 + 9223372036854775807 + 1"},
      {(d0 * kMax) * 2, "(d0 * 9223372036854775807) * 2"},
      {d0 * kMax + d0, "d0 * 9223372036854775807 + d0"},
      {c(1).floorDiv(0), "1 floordiv 0"},
      {c(1) % 0, "1 mod 0"},
  };
  for (const Row &row : rows) EXPECT_EQ(str(row.expr), row.text);

  // Terms that cancel in the end fold even when a partial sum overflows.
  EXPECT_EQ((c(kMax) + d0) + (c(1) - d0 - c(1)), c(kMax));
  EXPECT_EQ(d0 * kMax - d0 * kMax, c(0));
  // The largest values that fit still fold.
  EXPECT_EQ(c(kMax - 1) + c(1), c(kMax));
  EXPECT_EQ(c(kMin) * c(1), c(kMin));
  EXPECT_EQ(c(kMin) % 7, c(6));
}

// Threads that build the same expressions get the same handles.
TEST_F(AffineExprTest, UniquingAcrossThreads) {
  constexpr int kThreads = 4, kExprs = 300;
  std::vector<std::vector<AffineExpr>> built(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kExprs; ++i) {
        AffineExpr dim = getAffineDimExpr(unsigned(i % 7), &ctx);
        built[t].push_back((dim * (i + 2) + s0).floorDiv(i % 5 + 2) + dim % (i % 3 + 2));
      }
    });
  for (std::thread &thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(built[t], built[0]);
}

// Remainders nested in the dividends of remainders are each rebuilt once; a
// naive rebuild doubles its work per level and would not finish here.
TEST_F(AffineExprTest, NestedRemaindersStayCheap) {
  AffineExpr e = d0;
  int64_t value = 1000; // e at d0 = 1000, d1 = 3
  for (int64_t i = 0; i < 48; ++i) {
    e = e % (i + 2) + d1;
    value = value % (i + 2) + 3;
  }
  std::optional<quarn::SmallVector<int64_t, 4>> got =
      AffineMap::get(2, 0, e).evaluate(quarn::ArrayRef<int64_t>{1000, 3});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)[0], value);
}

TEST_F(AffineExprTest, Queries) {
  EXPECT_TRUE((s0 * 2 + s1 + 3).isSymbolicOrConstant());
  EXPECT_FALSE((s0 + d0).isSymbolicOrConstant());
  EXPECT_TRUE((d0 * 2 + s0.floorDiv(3) + d1 % 4).isPureAffine());
  EXPECT_FALSE((d0 * s0).isPureAffine());
  EXPECT_FALSE(d0.floorDiv(s0).isPureAffine());
  EXPECT_TRUE((d0 + d1.floorDiv(2)).isFunctionOfDim(1));
  EXPECT_FALSE((d0 + s1).isFunctionOfDim(1));
  EXPECT_TRUE((d0 + s1).isFunctionOfSymbol(1));
  EXPECT_EQ((d0 * 6 + d1 * 4).getLargestKnownDivisor(), 2);
  EXPECT_EQ((d0 * 4).getLargestKnownDivisor(), 4);
  EXPECT_EQ(c(kMin).getLargestKnownDivisor(), int64_t(1) << 62);
  EXPECT_TRUE((d0 * 6).isMultipleOf(3));
  EXPECT_TRUE(c(0).isMultipleOf(5));
  EXPECT_FALSE((d0 * 6 + 1).isMultipleOf(3));

  std::vector<std::string> visited;
  (d0 + d1 * 2).walk([&](AffineExpr e) { visited.push_back(str(e)); });
  EXPECT_EQ(visited, (std::vector<std::string>{"d0", "d1", "2", "d1 * 2", "d0 + d1 * 2"}));
}

TEST_F(AffineExprTest, Rewriting) {
  AffineExpr e = d0 * 2 + d1 + s0;
  EXPECT_EQ(e.replaceDimsAndSymbols({d1, d0}, {c(3)}), d1 * 2 + d0 + 3);
  // Replacement re-simplifies.
  EXPECT_EQ(e.replaceDims({d1, d1 * -2}), s0);
  // Positions past the lists stay.
  EXPECT_EQ(e.replaceDims({d2}), d2 * 2 + d1 + s0);
  EXPECT_EQ((d0 + d0.floorDiv(2)).replace(d0.floorDiv(2), d1), d0 + d1);
  EXPECT_EQ(e.shiftDims(2, 3), d3 * 2 + getAffineDimExpr(4, &ctx) + s0);
  EXPECT_EQ(e.shiftDims(2, 1, /*offset=*/1), d0 * 2 + d2 + s0);
  EXPECT_EQ(e.shiftSymbols(1, 1), d0 * 2 + d1 + s1);
  AffineMap m = map(1, 0, {d0 + 1, d0 * 3});
  EXPECT_EQ((d0 * d1).compose(m), (d0 + 1) * (d0 * 3));
  EXPECT_EQ((d0 - d1).compose(m), d0 * -2 + 1);
}

TEST_F(AffineExprTest, FlatForms) {
  quarn::SmallVector<int64_t, 8> flat{99};
  ASSERT_TRUE(quarn::succeeded(getFlattenedAffineExpr(d0 * 2 - d2 + s1 * 3 + 7, 3, 2, flat)));
  // Appended after the existing entry: [d0 d1 d2 | s0 s1 | const].
  EXPECT_EQ(std::vector<int64_t>(flat.begin(), flat.end()),
            (std::vector<int64_t>{99, 2, 0, -1, 0, 3, 7}));

  quarn::SmallVector<int64_t, 8> none;
  EXPECT_TRUE(quarn::failed(getFlattenedAffineExpr(d0.floorDiv(2), 1, 0, none)));
  EXPECT_TRUE(quarn::failed(getFlattenedAffineExpr(d0 * s0, 1, 1, none)));
  EXPECT_TRUE(quarn::failed(getFlattenedAffineExpr(d3, 2, 0, none)));
  EXPECT_TRUE(none.empty());

  // With local columns: remainders are written through their quotient.
  quarn::SmallVector<int64_t, 8> withLocals;
  quarn::SmallVector<AffineExpr, 2> locals;
  ASSERT_TRUE(quarn::succeeded(
      getFlattenedAffineExpr(d0 % 4 + d1.floorDiv(3), 2, 0, withLocals, locals)));
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(locals[0], d0.floorDiv(4));
  EXPECT_EQ(locals[1], d1.floorDiv(3));
  EXPECT_EQ(std::vector<int64_t>(withLocals.begin(), withLocals.end()),
            (std::vector<int64_t>{1, 0, -4, 1, 0}));
  EXPECT_EQ(getAffineExprFromFlatForm(withLocals, 2, 0, locals, &ctx), d0 % 4 + d1.floorDiv(3));

  EXPECT_EQ(getAffineExprFromFlatForm({2, 0, -1, 0, 3, 7}, 3, 2, &ctx), d0 * 2 - d2 + s1 * 3 + 7);
  EXPECT_EQ(getAffineExprFromFlatForm({0, 0}, 1, 0, &ctx), c(0));
  // Columns that cannot be summed exactly are kept unfolded, not wrapped.
  EXPECT_EQ(getAffineExprFromFlatForm({1, 1, 0}, 1, 0, {d0 * kMax}, &ctx), d0 + d0 * kMax);
}

// Construction leaves nothing to simplify, unfolded nodes included.
TEST_F(AffineExprTest, SimplifyIsTheIdentityOnBuiltExpressions) {
  for (AffineExpr e : {(c(kMax) + c(1)) * d0, d0 * 3 + d1 % 2, (d0 * kMax) * 2})
    EXPECT_EQ(simplifyAffineExpr(e, 2, 0), e);
}

TEST_F(AffineExprTest, PrintedTextReadsBack) {
  const char *texts[] = {
      "d0 + d1 * 2 - s0 * 3 + 5", "-d0", "-(d0 floordiv 2)", "(d0 + 1) floordiv 2",
      "d1 - (d0 floordiv 2) * 3", "(d0 + s0) * s1", "d0 mod 4 + d1", "(-d0) floordiv 2",
      "d0 * 9223372036854775807 + d0", "9223372036854775807 + 1", "d0 - d1 ceildiv 3",
  };
  for (const char *text : texts) {
    AffineExpr e = parse(text);
    ASSERT_TRUE(e) << text;
    EXPECT_EQ(parse(str(e)), e) << text << " printed as " << str(e);
  }
}


// Random expressions: every construction is sound (it evaluates like the
// operations that built it), canonical (rebuilding any node from its
// operands gives that node back) and prints to text that reads back to it.


struct Built {
  AffineExpr expr;
  /// A reference evaluator of the construction steps, in 128 bits; false
  /// when a step is undefined (division by zero, remainder by a
  /// non-positive number) or leaves +-2^40.
  std::function<bool(const int64_t *, __int128 &)> eval;
};

class RandomExprs : public AffineTest {
protected:
  static Built constant(AffineExpr expr, int64_t k) {
    return {expr, [k](const int64_t *, __int128 &r) {
      r = k;
      return true;
    }};
  }
  static Built input(AffineExpr expr, unsigned index) {
    return {expr, [index](const int64_t *v, __int128 &r) {
      r = v[index];
      return true;
    }};
  }

  Built leaf() {
    switch (rng() % 4) {
    case 0:
    case 1: {
      unsigned p = rng() % 3;
      return input(getAffineDimExpr(p, &ctx), p);
    }
    case 2: {
      unsigned p = rng() % 2;
      return input(getAffineSymbolExpr(p, &ctx), 3 + p);
    }
    default: {
      static constexpr int64_t kExtremes[] = {kMax, kMin, kMax - 1, kMin + 1, int64_t(1) << 62,
                                              -(int64_t(1) << 62), 3037000500, 1000000007};
      int64_t k = extremeConstants && rng() % 3 == 0 ? kExtremes[rng() % 8]
                                                     : int64_t(rng() % 11) - 5;
      return constant(c(k), k);
    }
    }
  }

  Built build(int depth) {
    if (depth == 0 || rng() % 5 == 0) return leaf();
    Built a = build(depth - 1);
    unsigned op = rng() % 7;
    // Divisors are mostly positive constants, sometimes other values.
    int64_t k = int64_t(rng() % 9) - 2;
    Built b = op >= 4 && rng() % 6 ? constant(c(k), k) : build(depth - 1);
    auto fa = a.eval, fb = b.eval;
    // Steps beyond +-2^40 are not compared, so that the answer fits the 64
    // bits that evaluate() returns.
    auto bounded = [](__int128 r) { return r >= -(__int128(1) << 40) && r <= (__int128(1) << 40); };
    auto floorDiv = [](__int128 n, __int128 d) {
      __int128 q = n / d;
      return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
    };
    switch (op) {
    case 0:
      return {a.expr + b.expr, [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                return fa(v, x) && fb(v, y) && bounded(r = x + y);
              }};
    case 1:
      return {a.expr - b.expr, [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                return fa(v, x) && fb(v, y) && bounded(r = x - y);
              }};
    case 2:
    case 3:
      return {a.expr * b.expr, [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                return fa(v, x) && fb(v, y) && bounded(r = x * y);
              }};
    case 4:
      return {a.expr.floorDiv(b.expr), [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                if (!fa(v, x) || !fb(v, y) || y == 0) return false;
                return bounded(r = floorDiv(x, y));
              }};
    case 5:
      return {a.expr.ceilDiv(b.expr), [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                if (!fa(v, x) || !fb(v, y) || y == 0) return false;
                return bounded(r = -floorDiv(-x, y));
              }};
    default:
      return {a.expr % b.expr, [=](const int64_t *v, __int128 &r) {
                __int128 x, y;
                if (!fa(v, x) || !fb(v, y) || y < 1) return false;
                return bounded(r = x - y * floorDiv(x, y));
              }};
    }
  }

  void checkCanonical(AffineExpr e) {
    auto bin = quarn::dyn_cast<AffineBinaryOpExpr>(e);
    if (!bin) return;
    checkCanonical(bin.getLHS());
    checkCanonical(bin.getRHS());
    EXPECT_EQ(getAffineBinaryOpExpr(e.getKind(), bin.getLHS(), bin.getRHS()), e) << str(e);
  }

  std::mt19937 rng{12345};
  /// Leaves include values near the 64-bit limits, so that operators keep
  /// unfoldable parts (the sums are then no normal forms).
  bool extremeConstants = false;
};

TEST_F(RandomExprs, SoundCanonicalAndReadable) {
  for (int iteration = 0; iteration < 6000; ++iteration) {
    extremeConstants = iteration % 2 == 1;
    Built b = build(4);
    checkCanonical(b.expr);
    EXPECT_EQ(parse(str(b.expr)), b.expr) << str(b.expr);

    AffineMap m = AffineMap::get(3, 2, b.expr);
    for (int trial = 0; trial < 8; ++trial) {
      int64_t inputs[5];
      for (int64_t &x : inputs) x = int64_t(rng() % 41) - 20;
      __int128 expected;
      if (!b.eval(inputs, expected)) continue;
      std::optional<quarn::SmallVector<int64_t, 4>> got = m.evaluate(inputs);
      // A simplified form never divides by zero where the steps did not.
      ASSERT_TRUE(got.has_value()) << str(b.expr);
      EXPECT_TRUE((*got)[0] == expected) << str(b.expr);
    }
  }
}

// The linear part is a normal form: sums do not depend on grouping or
// order, and constant factors distribute.
TEST_F(RandomExprs, SumsAreNormalForms) {
  for (int iteration = 0; iteration < 2000; ++iteration) {
    AffineExpr a = build(3).expr, b = build(3).expr, e = build(3).expr;
    EXPECT_EQ(a + b, b + a) << str(a) << " | " << str(b);
    EXPECT_EQ((a + b) + e, a + (b + e)) << str(a) << " | " << str(b) << " | " << str(e);
    EXPECT_EQ((a + b) * 3, a * 3 + b * 3) << str(a) << " | " << str(b);
    EXPECT_EQ(a - a, c(0)) << str(a);
    EXPECT_EQ(a + 0, a) << str(a);

    // A remainder spelled through its quotient is the remainder.
    int64_t k = int64_t(rng() % 5) + 2;
    AffineExpr q = a.floorDiv(k);
    EXPECT_EQ(a - q * k, a % k) << str(a) << " mod " << k;
    EXPECT_EQ((a - q * k) + q * k, a) << str(a) << " mod " << k;
    EXPECT_EQ((a % k + b) - b, a % k) << str(a) << " mod " << k << " | " << str(b);
  }
}

} // namespace
