// Exact integer emptiness of a system
//
// The decision procedure is the Omega test: exact rational elimination plus
// integer tightening, with a bounded search where elimination is inexact.
//
// 1. Normalize: divide every row by the gcd of its variable coefficients.
//    An equality whose gcd does not divide its constant has no integer
//    point; an inequality's constant is rounded down, which is exact over
//    the integers. Parallel inequalities keep the tightest; an opposite pair
//    `e >= -c1`, `e <= c2` is infeasible when c1 + c2 < 0 and an equality when
//    c1 + c2 == 0.
// 2. Equalities: with a coefficient of +-1 the variable is solved for and
//    substituted everywhere (exact). Otherwise the unimodular change of
//    variables x_j' = x_j + q x_i (q the rounded quotient a_i / a_j) leaves
//    every other coefficient of the equality of magnitude at most |a_j| / 2;
//    it maps integer points one to one, and repeating it reaches a unit
//    coefficient after a logarithmic number of steps (Euclid).
// 3. A variable bounded on one side only can move to satisfy all its rows:
//    those rows are dropped.
// 4. Otherwise a variable is eliminated by Fourier-Motzkin. When every lower
//    or every upper coefficient is 1 the real shadow has exactly the integer
//    projection, and the loop goes on with it. When not, the real shadow
//    being empty proves emptiness, the dark shadow (each combination
//    tightened by (a - 1)(b - 1)) having a point proves non-emptiness, and
//    otherwise every integer point lies on one of the finitely many
//    "splinters" `a x = lower + i`, 0 <= i <= (m a - m - a) / m (m the largest
//    upper coefficient), each decided recursively with one more equality.
//
// Every step has one variable fewer or a strictly smaller equality, so the
// procedure terminates; a work budget bounds pathological inputs, and any
// overflow of int64_t answers Unknown instead of a wrong result.


#include "LinearSystem.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace zolm::presburger;
using namespace zolm::presburger::detail;

namespace {

/// One step of Euclid on equality `eqRow` whose smallest coefficient, at
/// `var`, has magnitude above 1: column operations on the whole system.
bool reduceEquality(LinearSystem &system, unsigned eqRow, unsigned var) {
  unsigned numVars = system.getNumVars();
  std::span<int64_t> pivot = system.eqs.getRow(eqRow);
  if (pivot[var] < 0)
    for (int64_t &v : pivot)
      v = -v; // Normalized rows hold no INT64_MIN.
  int64_t m = pivot[var];
  for (unsigned i = 0; i < numVars; ++i) {
    int64_t a = system.eqs.at(eqRow, i);
    if (i == var || a == 0)
      continue;
    int64_t q = floorDiv(a, m);
    int64_t remainder = a - q * m; // In [0, m): no overflow.
    if (remainder > m - remainder)
      ++q;
    for (Matrix *rows : {&system.eqs, &system.ineqs}) {
      for (unsigned r = 0, e = rows->getNumRows(); r < e; ++r) {
        std::optional<int64_t> product = checkedMul(q, rows->at(r, var));
        std::optional<int64_t> updated =
            product ? checkedSub(rows->at(r, i), *product) : std::nullopt;
        if (!updated)
          return false;
        rows->at(r, i) = *updated;
      }
    }
  }
  return true;
}

Outcome solve(LinearSystem system, Budget &budget);

/// Step 4 for an inexact elimination of `var`.
Outcome solveBySplinters(const LinearSystem &system, unsigned var, Budget &budget) {
  bool unknown = false;
  LinearSystem real = system;
  if (eliminateByFourierMotzkin(real, var, /*darkShadow=*/false, budget)) {
    Outcome outcome = solve(std::move(real), budget);
    if (outcome == Outcome::Empty)
      return Outcome::Empty;
  }
  LinearSystem dark = system;
  if (eliminateByFourierMotzkin(dark, var, /*darkShadow=*/true, budget)) {
    Outcome outcome = solve(std::move(dark), budget);
    if (outcome == Outcome::NonEmpty)
      return Outcome::NonEmpty;
    unknown |= outcome == Outcome::Unknown;
  } else {
    unknown = true;
  }

  const Matrix &ineqs = system.ineqs;
  unsigned constCol = system.getNumVars();
  int64_t maxUpper = 0;
  for (unsigned r = 0, e = ineqs.getNumRows(); r < e; ++r)
    maxUpper = std::max(maxUpper, -ineqs.at(r, var));
  for (unsigned r = 0, e = ineqs.getNumRows(); r < e; ++r) {
    int64_t a = ineqs.at(r, var);
    if (a <= 0)
      continue;
    std::optional<int64_t> product = checkedMul(maxUpper, a);
    std::optional<int64_t> diff = product ? checkedSub(*product, maxUpper) : std::nullopt;
    diff = diff ? checkedSub(*diff, a) : std::nullopt;
    if (!diff)
      return Outcome::Unknown;
    if (*diff < 0)
      continue;
    int64_t limit = *diff / maxUpper;
    for (int64_t i = 0; i <= limit; ++i) {
      if (!budget.spend())
        return Outcome::Unknown;
      LinearSystem piece = system;
      unsigned eq = piece.eqs.appendZeroRow();
      std::span<int64_t> row = piece.eqs.getRow(eq);
      std::span<const int64_t> bound = ineqs.getRow(r);
      std::copy(bound.begin(), bound.end(), row.begin());
      // a x + L >= 0 splintered into a x + L - i == 0 (i is at most the
      // constant range of int64_t here, so the subtraction is checked).
      std::optional<int64_t> constant = checkedSub(row[constCol], i);
      if (!constant)
        return Outcome::Unknown;
      row[constCol] = *constant;
      Outcome outcome = solve(std::move(piece), budget);
      if (outcome == Outcome::NonEmpty)
        return Outcome::NonEmpty;
      unknown |= outcome == Outcome::Unknown;
    }
  }
  return unknown ? Outcome::Unknown : Outcome::Empty;
}

Outcome solve(LinearSystem system, Budget &budget) {
  unsigned numVars = system.getNumVars();
  while (true) {
    if (!budget.spend())
      return Outcome::Unknown;
    Outcome outcome = simplify(system);
    if (outcome != Outcome::NonEmpty)
      return outcome;

    // Step 2: equalities first, one at a time.
    if (system.eqs.getNumRows() != 0) {
      std::span<const int64_t> row = system.eqs.getRow(0);
      unsigned var = numVars;
      for (unsigned v = 0; v < numVars; ++v)
        if (row[v] != 0 && (var == numVars || std::abs(row[v]) < std::abs(row[var])))
          var = v;
      if (std::abs(row[var]) == 1) {
        if (!substituteFromEquality(system, 0, var))
          return Outcome::Unknown;
        system.eqs.removeRow(0);
      } else if (!reduceEquality(system, 0, var)) {
        return Outcome::Unknown;
      }
      continue;
    }
    const Matrix &ineqs = system.ineqs;
    unsigned numRows = ineqs.getNumRows();
    if (numRows == 0)
      return Outcome::NonEmpty;

    std::vector<unsigned> numLower(numVars, 0), numUpper(numVars, 0);
    std::vector<bool> lowerUnit(numVars, true), upperUnit(numVars, true);
    for (unsigned r = 0; r < numRows; ++r) {
      for (unsigned v = 0; v < numVars; ++v) {
        int64_t c = ineqs.at(r, v);
        if (c > 0) {
          ++numLower[v];
          lowerUnit[v] = lowerUnit[v] && c == 1;
        } else if (c < 0) {
          ++numUpper[v];
          upperUnit[v] = upperUnit[v] && c == -1;
        }
      }
    }

    // Step 3.
    std::vector<bool> drop(numRows, false);
    bool anyOneSided = false;
    for (unsigned v = 0; v < numVars; ++v) {
      if ((numLower[v] == 0) == (numUpper[v] == 0))
        continue;
      anyOneSided = true;
      for (unsigned r = 0; r < numRows; ++r)
        if (ineqs.at(r, v) != 0)
          drop[r] = true;
    }
    if (anyOneSided) {
      system.ineqs.removeRowsIf(drop);
      continue;
    }

    // Step 4: the cheapest exact elimination, else the cheapest inexact one.
    unsigned bestExact = numVars, bestInexact = numVars;
    auto cost = [&](unsigned v) { return uint64_t(numLower[v]) * numUpper[v]; };
    for (unsigned v = 0; v < numVars; ++v) {
      if (numLower[v] == 0)
        continue;
      unsigned &best = (lowerUnit[v] || upperUnit[v]) ? bestExact : bestInexact;
      if (best == numVars || cost(v) < cost(best))
        best = v;
    }
    if (bestExact != numVars) {
      if (!eliminateByFourierMotzkin(system, bestExact, /*darkShadow=*/false, budget))
        return Outcome::Unknown;
      continue;
    }
    return solveBySplinters(system, bestInexact, budget);
  }
}

} // namespace

Outcome detail::checkIntegerEmptiness(LinearSystem system, Budget &budget) {
  return solve(std::move(system), budget);
}

bool detail::isRedundantInequality(const LinearSystem &system, unsigned row, Budget &budget) {
  LinearSystem test = system;
  test.ineqs.removeRow(row);
  // The row is implied when no integer point violates it: row <= -1.
  unsigned out = test.ineqs.appendZeroRow();
  std::span<const int64_t> original = system.ineqs.getRow(row);
  std::span<int64_t> negated = test.ineqs.getRow(out);
  for (size_t i = 0; i < original.size(); ++i) {
    std::optional<int64_t> neg = checkedNeg(original[i]);
    if (!neg)
      return false;
    negated[i] = *neg;
  }
  std::optional<int64_t> constant = checkedSub(negated.back(), 1);
  if (!constant)
    return false;
  negated.back() = *constant;
  return checkIntegerEmptiness(std::move(test), budget) == Outcome::Empty;
}
