// Normalization and elimination of constraint rows

#include "LinearSystem.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace zolm::presburger;
using namespace zolm::presburger::detail;

// Reduces constraint rows to a canonical form and eliminates variables from them, with overflow
// reported instead of wrapped. `simplify` normalizes each row and then merges parallel
// inequalities, while the two elimination functions only combine rows, so their results need
// another `simplify` to be reduced again. Both eliminations leave the variable's column in place
// with zero coefficients in the rows they produce, and dropping that column is up to the caller.
void LinearSystem::setInfeasible() {
  unsigned cols = getNumCols();
  eqs = Matrix(0, cols);
  ineqs = Matrix(0, cols);
  unsigned r = ineqs.appendZeroRow();
  // The row reads -1 >= 0, which normalizeInequality reports as Infeasible, so simplifying the
  // system again still answers Empty.
  ineqs.at(r, cols - 1) = -1;
}

/// The gcd of the variable coefficients, or nullopt when an entry is
/// INT64_MIN (which no later step could negate).
static std::optional<int64_t> coefficientGcd(std::span<const int64_t> row) {
  int64_t g = 0;
  for (int64_t v : row)
    if (v == INT64_MIN)
      return std::nullopt;
  // The constant is checked for INT64_MIN above but takes no part in the gcd. A result of 0 means
  // that no variable occurs in the row.
  for (int64_t v : row.first(row.size() - 1))
    g = gcd(g, v);
  return g;
}

RowStatus detail::normalizeEquality(std::span<int64_t> row) {
  std::optional<int64_t> g = coefficientGcd(row);
  if (!g)
    return RowStatus::Overflow;
  int64_t &constant = row.back();
  if (*g == 0)
    return constant == 0 ? RowStatus::Trivial : RowStatus::Infeasible;
  // For example, 2x + 3 == 0 has no integer solution because 2 does not divide 3.
  if (constant % *g != 0)
    return RowStatus::Infeasible;
  // Since the gcd is non-zero, the search stops at a variable coefficient, never at the constant.
  // For -2x + 4 == 0 the divisor is -2 and the row becomes x - 2 == 0.
  auto firstNonZero = std::find_if(row.begin(), row.end(), [](int64_t v) { return v != 0; });
  int64_t divisor = *firstNonZero < 0 ? -*g : *g;
  if (divisor != 1)
    for (int64_t &v : row)
      v /= divisor;
  return RowStatus::Ok;
}

RowStatus detail::normalizeInequality(std::span<int64_t> row) {
  std::optional<int64_t> g = coefficientGcd(row);
  if (!g)
    return RowStatus::Overflow;
  int64_t &constant = row.back();
  if (*g == 0)
    return constant >= 0 ? RowStatus::Trivial : RowStatus::Infeasible;
  if (*g != 1) {
    for (int64_t &v : row.first(row.size() - 1))
      v /= *g;
    // 2x - 3 >= 0 becomes x - 2 >= 0, as -1.5 rounds down to -2. Truncating toward zero would give
    // x - 1 >= 0 and admit x = 1, which the original row excludes.
    constant = floorDiv(constant, *g);
  }
  return RowStatus::Ok;
}

// `out` may be the same row as `x` or `y`, because entry i is read before it is written;
// substituteFromEquality relies on this. On overflow the entries before the failing one are
// already overwritten.
bool detail::combineRows(std::span<int64_t> out, int64_t a, std::span<const int64_t> x, int64_t b,
                         std::span<const int64_t> y) {
  for (size_t i = 0, e = out.size(); i < e; ++i) {
    std::optional<int64_t> ax = checkedMul(a, x[i]);
    std::optional<int64_t> by = checkedMul(b, y[i]);
    if (!ax || !by)
      return false;
    std::optional<int64_t> sum = checkedAdd(*ax, *by);
    if (!sum)
      return false;
    out[i] = *sum;
  }
  return true;
}

namespace {
/// Normalizes every row of `rows` with `normalize`, dropping trivial ones.
template <typename NormalizeFn> Outcome normalizeRows(Matrix &rows, NormalizeFn normalize) {
  unsigned numRows = rows.getNumRows();
  std::vector<bool> drop(numRows, false);
  bool anyDropped = false;
  for (unsigned r = 0; r < numRows; ++r) {
    switch (normalize(rows.getRow(r))) {
    case RowStatus::Ok:
      break;
    case RowStatus::Trivial:
      drop[r] = anyDropped = true;
      break;
    case RowStatus::Infeasible:
      return Outcome::Empty;
    case RowStatus::Overflow:
      return Outcome::Unknown;
    }
  }
  if (anyDropped)
    rows.removeRowsIf(drop);
  return Outcome::NonEmpty;
}

/// Sign of the first non-zero variable coefficient (rows are never constant
/// here: normalization removed those).
int rowSign(std::span<const int64_t> row) {
  for (int64_t v : row.first(row.size() - 1))
    if (v != 0)
      return v > 0 ? 1 : -1;
  return 0;
}

/// Lexicographic order of the variable parts of two rows after multiplying
/// each by its sign, so that a form and its negation compare equal.
int compareCanonical(std::span<const int64_t> x, int sx, std::span<const int64_t> y, int sy) {
  for (size_t i = 0, e = x.size() - 1; i < e; ++i) {
    // Entries are never INT64_MIN after normalization: negation is safe.
    int64_t a = sx * x[i], b = sy * y[i];
    if (a != b)
      return a < b ? -1 : 1;
  }
  return 0;
}
} // namespace

Outcome detail::simplify(LinearSystem &system) {
  Outcome outcome = normalizeRows(system.eqs, normalizeEquality);
  if (outcome == Outcome::NonEmpty)
    outcome = normalizeRows(system.ineqs, normalizeInequality);
  if (outcome == Outcome::Empty)
    system.setInfeasible();
  if (outcome != Outcome::NonEmpty)
    return outcome;

  Matrix &ineqs = system.ineqs;
  unsigned numRows = ineqs.getNumRows();
  if (numRows < 2)
    return Outcome::NonEmpty;

  // Sorting by the canonical form groups parallel rows in O(n log n).
  std::vector<int> signs(numRows);
  for (unsigned r = 0; r < numRows; ++r)
    signs[r] = rowSign(ineqs.getRow(r));
  std::vector<unsigned> order(numRows);
  std::iota(order.begin(), order.end(), 0u);
  // The sort permutes indices only, so `signs` and the row numbers stay valid. Stability keeps
  // parallel rows in their original order, and the first of several identical rows survives below.
  std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
    return compareCanonical(ineqs.getRow(a), signs[a], ineqs.getRow(b), signs[b]) < 0;
  });

  std::vector<bool> drop(numRows, false);
  for (unsigned begin = 0; begin < numRows;) {
    unsigned end = begin + 1;
    while (end < numRows && compareCanonical(ineqs.getRow(order[begin]), signs[order[begin]],
                                             ineqs.getRow(order[end]), signs[order[end]]) == 0)
      ++end;
    // Within a group keep the tightest row of each direction: `e + c >= 0`
    // is tighter the smaller c is.
    std::optional<unsigned> best[2];
    for (unsigned i = begin; i < end; ++i) {
      unsigned r = order[i];
      std::optional<unsigned> &slot = best[signs[r] > 0 ? 0 : 1];
      // Of x - 3 >= 0 and x - 5 >= 0, the second has the smaller constant and replaces the first
      // in the slot.
      if (!slot || ineqs.at(r, system.getNumVars()) < ineqs.at(*slot, system.getNumVars())) {
        if (slot)
          drop[*slot] = true;
        slot = r;
      } else {
        drop[r] = true;
      }
    }
    if (best[0] && best[1]) {
      // e + c1 >= 0 and -e + c2 >= 0 hold together only when c1 + c2 >= 0;
      // at equality they pin e to -c1.
      int64_t c1 = ineqs.at(*best[0], system.getNumVars());
      int64_t c2 = ineqs.at(*best[1], system.getNumVars());
      std::optional<int64_t> sum = checkedAdd(c1, c2);
      // Pairs pinned by earlier groups may already have been appended to the equalities while
      // their inequalities are still present; that is redundant but does not change the solutions.
      if (!sum)
        return Outcome::Unknown;
      // x - 5 >= 0 and -x + 3 >= 0 sum to -2, a contradiction; with -x + 5 >= 0 instead, the sum
      // is 0 and x - 5 == 0 is recorded.
      if (*sum < 0) {
        system.setInfeasible();
        return Outcome::Empty;
      }
      if (*sum == 0) {
        system.eqs.appendRow(ineqs.getRow(*best[0]));
        (void)normalizeEquality(system.eqs.getRow(system.eqs.getNumRows() - 1));
        drop[*best[0]] = drop[*best[1]] = true;
      }
    }
    begin = end;
  }
  // Removal waits until all groups are done, since `order`, `signs` and the slots refer to rows by
  // index.
  if (std::find(drop.begin(), drop.end(), true) != drop.end())
    ineqs.removeRowsIf(drop);
  return Outcome::NonEmpty;
}

bool detail::eliminateByFourierMotzkin(LinearSystem &system, unsigned var, bool darkShadow,
                                       Budget &budget) {
  const Matrix &ineqs = system.ineqs;
  unsigned cols = system.getNumCols();
  std::vector<unsigned> lower, upper;
  Matrix result(0, cols);
  // Rows must hold no INT64_MIN, as after `simplify`, because upper coefficients are negated
  // below. If the variable has only lower or only upper bounds, no pairs exist and the rows
  // mentioning it simply vanish.
  for (unsigned r = 0, e = ineqs.getNumRows(); r < e; ++r) {
    int64_t coeff = ineqs.at(r, var);
    if (coeff > 0)
      lower.push_back(r);
    else if (coeff < 0)
      upper.push_back(r);
    else
      result.appendRow(ineqs.getRow(r));
  }
  size_t newRows = result.getNumRows() + lower.size() * upper.size();
  // Checking the count before building any pair keeps an oversized product from being allocated.
  if (newRows > Budget::kMaxRows || !budget.spend(unsigned(newRows)))
    return false;
  result.reserveRows(unsigned(newRows));
  for (unsigned l : lower) {
    int64_t a = ineqs.at(l, var);
    for (unsigned u : upper) {
      int64_t b = -ineqs.at(u, var);
      unsigned out = result.appendZeroRow();
      // b * (a x + L) + a * (-b x + U) = b L + a U: x cancels.
      if (!combineRows(result.getRow(out), b, ineqs.getRow(l), a, ineqs.getRow(u)))
        return false;
      // From 2x - 3 >= 0 and -3x + 10 >= 0, a = 2 and b = 3 give 11 >= 0; the slack (2 - 1)(3 - 1)
      // = 2 tightens it to 9 >= 0. When a or b is 1 the slack is 0 and both shadows coincide.
      if (darkShadow) {
        std::optional<int64_t> slack = checkedMul(a - 1, b - 1);
        std::optional<int64_t> constant =
            slack ? checkedSub(result.at(out, cols - 1), *slack) : std::nullopt;
        if (!constant)
          return false;
        result.at(out, cols - 1) = *constant;
      }
    }
  }
  // The system is replaced only here, so a false return leaves its rows untouched.
  system.ineqs = std::move(result);
  return true;
}

bool detail::substituteFromEquality(LinearSystem &system, unsigned eqRow, unsigned var) {
  // A copy is negated when needed, so the pivot row inside the system keeps its sign.
  std::vector<int64_t> pivot(system.eqs.getRow(eqRow).begin(), system.eqs.getRow(eqRow).end());
  if (pivot[var] < 0)
    for (int64_t &v : pivot) {
      std::optional<int64_t> neg = checkedNeg(v);
      if (!neg)
        return false;
      v = *neg;
    }
  int64_t a = pivot[var];
  auto eliminateIn = [&](Matrix &rows, std::optional<unsigned> skip) {
    for (unsigned r = 0, e = rows.getNumRows(); r < e; ++r) {
      int64_t b = rows.at(r, var);
      if (b == 0 || r == skip)
        continue;
      // a > 0 keeps the direction of inequalities.
      std::optional<int64_t> negB = checkedNeg(b);
      std::span<int64_t> row = rows.getRow(r);
      // The new coefficient of the variable is a * b - b * a = 0. With pivot 2x - y == 0, the row
      // 3x - 6 >= 0 becomes 2(3x - 6) - 3(2x - y), that is 3y - 12 >= 0. Rows are rewritten in
      // place, so after a false return the system may be half converted and must be discarded.
      if (!negB || !combineRows(row, a, row, *negB, pivot))
        return false;
    }
    return true;
  };
  return eliminateIn(system.eqs, eqRow) && eliminateIn(system.ineqs, std::nullopt);
}
