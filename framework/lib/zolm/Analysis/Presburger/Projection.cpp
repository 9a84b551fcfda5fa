// Elimination of columns and redundant rows
//
// A column is solved from an equality when one mentions it (preferring a
// unit coefficient, which is exact; a larger one keeps its divisibility
// through a new local unless the column is a local itself), and eliminated by
// Fourier-Motzkin otherwise. Among the columns to project, the cheapest goes
// first: equalities, then the fewest lower x upper pairs. Rows are
// normalized with integer tightening after every step, parallel rows merged,
// and when Fourier-Motzkin has grown the system, rows implied by the others
// are removed with the exact integer test.


#include "zolm/Analysis/Presburger/IntegerRelation.h"

#include "LinearSystem.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"

#include <cstdlib>
#include <vector>

using namespace zolm::presburger;
using namespace zolm::presburger::detail;
using quarn::failure;
using quarn::LogicalResult;
using quarn::success;

namespace {
/// Removes inequalities implied by the others, in order, each tested
/// against the rows kept so far.
void removeRedundantInequalities(LinearSystem &system, Budget &budget) {
  for (unsigned r = 0; r < system.ineqs.getNumRows();) {
    if (isRedundantInequality(system, r, budget))
      system.ineqs.removeRow(r);
    else
      ++r;
  }
}

/// Whether equality `row` is implied by the rest: neither side of it can be
/// left by an integer point.
bool isRedundantEquality(const LinearSystem &system, unsigned row, Budget &budget) {
  LinearSystem rest = system;
  rest.eqs.removeRow(row);
  std::span<const int64_t> form = system.eqs.getRow(row);
  for (int64_t sign : {1, -1}) {
    // sign * form - 1 >= 0 (the form is at least 1, or at most -1).
    LinearSystem test = rest;
    std::span<int64_t> out = test.ineqs.getRow(test.ineqs.appendZeroRow());
    for (size_t i = 0; i < form.size(); ++i)
      out[i] = sign * form[i]; // Normalized rows hold no INT64_MIN.
    std::optional<int64_t> constant = checkedSub(out.back(), 1);
    if (!constant)
      return false;
    out.back() = *constant;
    if (checkIntegerEmptiness(std::move(test), budget) != Outcome::Empty)
      return false;
  }
  return true;
}

/// Rows that Fourier-Motzkin may leave before the exact redundancy test
/// runs: below this, merging parallel rows is all the clean-up needed.
unsigned redundancyThreshold(unsigned numCols) { return 2 * numCols + 8; }
} // namespace

void IntegerRelation::removeColumn(unsigned pos) {
  removeColumnBookkeeping(pos);
  equalities.removeColumns(pos, 1);
  inequalities.removeColumns(pos, 1);
}

LogicalResult IntegerRelation::eliminateColumn(unsigned pos, Budget &budget) {
  LinearSystem system(std::move(equalities), std::move(inequalities));
  auto restore = [&] {
    equalities = std::move(system.eqs);
    inequalities = std::move(system.ineqs);
  };
  Outcome outcome = simplify(system);
  if (outcome == Outcome::Unknown) {
    restore();
    return failure();
  }
  if (outcome == Outcome::Empty) {
    // `system` is the canonical infeasible form: the column is unused.
    restore();
    removeColumn(pos);
    return success();
  }

  std::optional<unsigned> pivotRow;
  for (unsigned r = 0, e = system.eqs.getNumRows(); r < e; ++r) {
    int64_t c = system.eqs.at(r, pos);
    if (c != 0 && (!pivotRow || std::abs(c) < std::abs(system.eqs.at(*pivotRow, pos))))
      pivotRow = r;
  }
  if (pivotRow) {
    int64_t coeff = system.eqs.at(*pivotRow, pos);
    bool ok = substituteFromEquality(system, *pivotRow, pos);
    restore();
    if (!ok)
      return failure();
    if (std::abs(coeff) > 1 && getVarKindAt(pos) != VarKind::Local) {
      // The equality, with the column renamed to a fresh local, keeps the
      // divisibility that the rational substitution dropped.
      unsigned local = appendVar(VarKind::Local);
      equalities.at(*pivotRow, local) = coeff;
      equalities.at(*pivotRow, pos) = 0;
    } else {
      equalities.removeRow(*pivotRow);
    }
    removeColumn(pos);
  } else {
    bool ok = eliminateByFourierMotzkin(system, pos, /*darkShadow=*/false, budget);
    restore();
    if (!ok)
      return failure();
    removeColumn(pos);
  }

  LinearSystem cleaned(std::move(equalities), std::move(inequalities));
  outcome = simplify(cleaned);
  if (outcome == Outcome::NonEmpty &&
      cleaned.ineqs.getNumRows() > redundancyThreshold(cleaned.getNumCols()))
    removeRedundantInequalities(cleaned, budget);
  equalities = std::move(cleaned.eqs);
  inequalities = std::move(cleaned.ineqs);
  return success(outcome != Outcome::Unknown);
}

LogicalResult IntegerRelation::projectOut(unsigned pos, unsigned num) {
  assert(pos + num <= getNumVars() && "columns out of range");
  if (num == 0)
    return success();
  IntegerRelation result = *this;
  Budget budget;
  for (unsigned remaining = num; remaining > 0; --remaining) {
    // Cheapest first: a column in an equality (unit coefficient best), then
    // the one whose Fourier-Motzkin step creates the fewest rows.
    unsigned best = pos;
    uint64_t bestCost = UINT64_MAX;
    for (unsigned c = pos; c < pos + remaining; ++c) {
      uint64_t cost = UINT64_MAX;
      for (unsigned r = 0, e = result.getNumEqualities(); r < e; ++r) {
        int64_t coeff = result.atEq(r, c);
        if (coeff != 0)
          cost = std::min<uint64_t>(cost, coeff == 1 || coeff == -1 ? 0 : 1);
      }
      if (cost == UINT64_MAX) {
        uint64_t lower = 0, upper = 0;
        for (unsigned r = 0, e = result.getNumInequalities(); r < e; ++r) {
          int64_t coeff = result.atIneq(r, c);
          lower += coeff > 0;
          upper += coeff < 0;
        }
        cost = 2 + lower * upper;
      }
      if (cost < bestCost) {
        bestCost = cost;
        best = c;
      }
    }
    if (failed(result.eliminateColumn(best, budget)))
      return failure();
  }
  *this = std::move(result);
  return success();
}

LogicalResult IntegerRelation::removeRedundantConstraints() {
  LinearSystem system(equalities, inequalities);
  Outcome outcome = simplify(system);
  if (outcome == Outcome::Unknown)
    return failure();
  Budget budget;
  if (outcome == Outcome::NonEmpty) {
    for (unsigned r = 0; r < system.eqs.getNumRows();) {
      if (isRedundantEquality(system, r, budget))
        system.eqs.removeRow(r);
      else
        ++r;
    }
    removeRedundantInequalities(system, budget);
  }
  equalities = std::move(system.eqs);
  inequalities = std::move(system.ineqs);
  return success();
}
