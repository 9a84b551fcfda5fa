// Columns, constraints and decisions

#include "zolm/Analysis/Presburger/IntegerRelation.h"

#include "LinearSystem.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"

#include "quarn/raw_ostream.h"

#include <vector>

using namespace zolm::presburger;
using namespace zolm::presburger::detail;
using quarn::ArrayRef;
using quarn::failure;
using quarn::FailureOr;
using quarn::LogicalResult;
using quarn::success;

// Stores linear constraints over integers as two matrices, whose rows mean "== 0" and ">= 0". Both
// share one column order: dimensions, symbols, locals, then the constant. Column positions are
// computed from the three counts, so a change of columns has to update both matrices and the
// counts together. Decisions run on copies of the system through checkIntegerEmptiness under a
// work budget, and constant bounds are found by projecting to one variable and then probing with
// that same test.
IntegerRelation::IntegerRelation(unsigned numDims, unsigned numSymbols, unsigned numLocals)
    : numDims(numDims), numSymbols(numSymbols), numLocals(numLocals),
      equalities(0, numDims + numSymbols + numLocals + 1),
      inequalities(0, numDims + numSymbols + numLocals + 1) {}

unsigned IntegerRelation::getNumVarKind(VarKind kind) const {
  switch (kind) {
  case VarKind::Dimension:
    return numDims;
  case VarKind::Symbol:
    return numSymbols;
  case VarKind::Local:
    return numLocals;
  }
  return 0;
}

// With 2 dimensions and 3 symbols, symbols start at column 2 and locals at column 5.
unsigned IntegerRelation::getVarKindOffset(VarKind kind) const {
  switch (kind) {
  case VarKind::Dimension:
    return 0;
  case VarKind::Symbol:
    return numDims;
  case VarKind::Local:
    return numDims + numSymbols;
  }
  return 0;
}

VarKind IntegerRelation::getVarKindAt(unsigned pos) const {
  assert(pos < getNumVars() && "column out of range");
  if (pos < numDims)
    return VarKind::Dimension;
  return pos < numDims + numSymbols ? VarKind::Symbol : VarKind::Local;
}

// Here pos counts within the kind, while the result is an absolute column: position 1 among the
// symbols after 2 dimensions is column 3. A pos equal to the kind's count appends.
unsigned IntegerRelation::insertVar(VarKind kind, unsigned pos, unsigned num) {
  assert(pos <= getNumVarKind(kind) && "position beyond the kind's columns");
  unsigned absolute = getVarKindOffset(kind) + pos;
  equalities.insertColumns(absolute, num);
  inequalities.insertColumns(absolute, num);
  switch (kind) {
  case VarKind::Dimension:
    numDims += num;
    break;
  case VarKind::Symbol:
    numSymbols += num;
    break;
  case VarKind::Local:
    numLocals += num;
    break;
  }
  return absolute;
}

unsigned IntegerRelation::appendVar(VarKind kind, unsigned num) {
  return insertVar(kind, getNumVarKind(kind), num);
}

// Adjusts the counts only, not the matrices. The kind is looked up from the current counts, so
// they must still include the column at pos.
void IntegerRelation::removeColumnBookkeeping(unsigned pos) {
  switch (getVarKindAt(pos)) {
  case VarKind::Dimension:
    --numDims;
    break;
  case VarKind::Symbol:
    --numSymbols;
    break;
  case VarKind::Local:
    --numLocals;
    break;
  }
}

void IntegerRelation::addEquality(ArrayRef<int64_t> row) {
  assert(row.size() == getNumCols() && "one coefficient per column and the constant");
  equalities.appendRow(row);
}

void IntegerRelation::addInequality(ArrayRef<int64_t> row) {
  assert(row.size() == getNumCols() && "one coefficient per column and the constant");
  inequalities.appendRow(row);
}

void IntegerRelation::addBound(BoundType type, unsigned pos, int64_t value) {
  assert(pos < getNumVars() && "column out of range");
  // EQ and UB as value - x (never overflows); LB as x - value, where only
  // x >= INT64_MIN cannot be negated, and it holds anyway.
  if (type == BoundType::LB && value == INT64_MIN)
    return;
  // For x and the constant, x >= 5 becomes (1, -5), x <= 5 becomes (-1, 5), and x == 5 becomes
  // (-1, 5) as an equality.
  std::vector<int64_t> row(getNumCols(), 0);
  row[pos] = type == BoundType::LB ? 1 : -1;
  row.back() = type == BoundType::LB ? -value : value;
  if (type == BoundType::EQ)
    equalities.appendRow(row);
  else
    inequalities.appendRow(row);
}

// With columns x, y and the constant, x >= 2y + 3 arrives as (0, 2, 3) and is stored as (1, -2,
// -3). The row is appended only after every checked step has succeeded, so a failure leaves the
// relation unchanged.
LogicalResult IntegerRelation::addBound(BoundType type, unsigned pos, ArrayRef<int64_t> expr) {
  assert(pos < getNumVars() && expr.size() == getNumCols() && "bad column or form width");
  // x >= e  <=>  x - e >= 0;  x <= e  <=>  e - x >= 0;  x == e  <=>  x - e == 0.
  bool negateForm = type != BoundType::UB;
  std::vector<int64_t> row(getNumCols());
  for (unsigned i = 0, e = getNumCols(); i < e; ++i) {
    std::optional<int64_t> v = negateForm ? checkedNeg(expr[i]) : std::optional<int64_t>(expr[i]);
    if (!v)
      return failure();
    row[i] = *v;
  }
  // The form may mention the bounded variable itself, so its coefficient is added to rather than
  // overwritten.
  std::optional<int64_t> self = checkedAdd(row[pos], negateForm ? 1 : -1);
  if (!self)
    return failure();
  row[pos] = *self;
  if (type == BoundType::EQ)
    equalities.appendRow(row);
  else
    inequalities.appendRow(row);
  return success();
}

FailureOr<bool> IntegerRelation::isIntegerEmpty() const {
  Budget budget;
  switch (checkIntegerEmptiness(LinearSystem(equalities, inequalities), budget)) {
  case Outcome::Empty:
    return true;
  case Outcome::NonEmpty:
    return false;
  case Outcome::Unknown:
    break;
  }
  // Failure means undecided, through overflow or a spent budget; it must not be read as either
  // answer.
  return failure();
}

namespace {
/// Whether the system plus `x <= value` (upper == false: `x >= value`) has an
/// integer point.
Outcome probe(const LinearSystem &system, unsigned pos, int64_t value, bool atMost,
              Budget &budget) {
  LinearSystem test = system;
  unsigned r = test.ineqs.appendZeroRow();
  std::span<int64_t> row = test.ineqs.getRow(r);
  // value - x >= 0  or  x - value >= 0.
  row[pos] = atMost ? -1 : 1;
  // Negating INT64_MIN overflows, so that probe answers Unknown and the search above it gives up.
  std::optional<int64_t> constant = atMost ? std::optional<int64_t>(value) : checkedNeg(value);
  if (!constant)
    return Outcome::Unknown;
  row.back() = *constant;
  return checkIntegerEmptiness(std::move(test), budget);
}

/// The least (atMost) or greatest value v of column `pos` on a non-empty
/// system, knowing that `start` is a valid outer bound and `limit`, when
/// present, a valid inner one (a value some point reaches beyond).
std::optional<int64_t> tightenBound(const LinearSystem &system, unsigned pos, int64_t start,
                                    std::optional<int64_t> limit, bool lower, Budget &budget) {
  // For a lower bound: find the least v with a point x <= v. Monotone in v.
  auto reaches = [&](int64_t v) { return probe(system, pos, v, /*atMost=*/lower, budget); };
  Outcome first = reaches(start);
  if (first == Outcome::Unknown)
    return std::nullopt;
  // No point lies beyond an outer bound, so one that is reached is already the exact answer.
  if (first == Outcome::NonEmpty)
    return start;
  // Gallop away from `start` until a point is reached, then bisect.
  int64_t bad = start;
  std::optional<int64_t> good = limit;
  // With a lower start of 0 and a true minimum of 5, probes at 1, 2 and 4 miss and 8 hits.
  // Bisecting between 4 and 8 then tries 6 and 5, both hits, and ends with 4 missed and 5 reached.
  // A given limit skips the galloping.
  for (int64_t step = 1; !good; step *= 2) {
    std::optional<int64_t> next = lower ? checkedAdd(start, step) : checkedSub(start, step);
    // The second test stops before doubling step would overflow.
    if (!next || step > INT64_MAX / 2)
      return std::nullopt;
    Outcome outcome = reaches(*next);
    if (outcome == Outcome::Unknown)
      return std::nullopt;
    if (outcome == Outcome::NonEmpty)
      good = *next;
    else
      bad = *next;
  }
  // Invariant: `bad` is not reached, `good` is. The distance between them
  // fits in uint64_t whatever their signs.
  auto distance = [&] {
    return lower ? uint64_t(*good) - uint64_t(bad) : uint64_t(bad) - uint64_t(*good);
  };
  while (distance() > 1) {
    // Half of any uint64_t distance fits in int64_t, so mid stays between the two ends without
    // overflow.
    int64_t half = int64_t(distance() / 2);
    int64_t mid = lower ? bad + half : bad - half;
    Outcome outcome = reaches(mid);
    if (outcome == Outcome::Unknown)
      return std::nullopt;
    (outcome == Outcome::NonEmpty ? *good : bad) = mid;
  }
  return good;
}
} // namespace

std::optional<int64_t> IntegerRelation::getConstantBound(BoundType type, unsigned pos) const {
  assert(pos < getNumVars() && "column out of range");
  LinearSystem system(equalities, inequalities);
  Budget budget;
  // Empty and undecided systems both end here: the search below relies on at least one point
  // existing.
  if (checkIntegerEmptiness(system, budget) != Outcome::NonEmpty)
    return std::nullopt;

  // Projection gives outer bounds; the exact test then tightens them.
  IntegerRelation single = *this;
  // Columns after pos go first, so that pos is still valid for the second call. The variable is
  // then column 0, and the last call removes whatever still follows it.
  if (failed(single.projectOut(pos + 1, getNumVars() - pos - 1)) ||
      failed(single.projectOut(0, pos)) ||
      failed(single.projectOut(1, single.getNumVars() - 1)))
    return std::nullopt;
  std::optional<int64_t> outerLower, outerUpper;
  auto meet = [](std::optional<int64_t> &slot, int64_t v, bool keepMax) {
    if (!slot || (keepMax ? v > *slot : v < *slot))
      slot = v;
  };
  for (unsigned r = 0, e = single.getNumEqualities(); r < e; ++r) {
    int64_t a = single.atEq(r, 0), c = single.atEq(r, 1);
    if (a == 0 || c == INT64_MIN)
      continue;
    // a x + c == 0 on a non-empty system: a divides c.
    int64_t v = a > 0 ? -c / a : c / -a;
    // An equality bounds both sides: 2x - 6 == 0 sets lower and upper to 3.
    meet(outerLower, v, true);
    meet(outerUpper, v, false);
  }
  for (unsigned r = 0, e = single.getNumInequalities(); r < e; ++r) {
    int64_t a = single.atIneq(r, 0), c = single.atIneq(r, 1);
    // Skipping a row whose negation would overflow only loosens the outer bounds, which remain
    // valid.
    if (a == 0 || a == INT64_MIN || c == INT64_MIN)
      continue;
    // Rounding goes inward to integers: 3x - 7 >= 0 gives x >= 3, and -3x + 7 >= 0 gives x <= 2.
    if (a > 0)
      meet(outerLower, ceilDiv(-c, a), true);
    else
      meet(outerUpper, floorDiv(c, -a), false);
  }

  std::optional<int64_t> lower, upper;
  if (type != BoundType::UB) {
    if (!outerLower)
      return std::nullopt;
    // Every point satisfies x <= outerUpper and the system has a point, so outerUpper can serve as
    // the reached end of the bisection.
    lower = tightenBound(system, pos, *outerLower, outerUpper, /*lower=*/true, budget);
    if (!lower || type == BoundType::LB)
      return lower;
  }
  if (!outerUpper)
    return std::nullopt;
  // For EQ, the exact minimum found above is the reached end; for UB, lower is unset and the
  // search gallops.
  upper = tightenBound(system, pos, *outerUpper, lower, /*lower=*/false, budget);
  if (type == BoundType::UB || !upper)
    return upper;
  // An equal bound exists only when minimum and maximum coincide.
  return *lower == *upper ? lower : std::nullopt;
}

void IntegerRelation::print(quarn::raw_ostream &os) const {
  os << "relation: " << numDims << " dims, " << numSymbols << " symbols, " << numLocals
     << " locals\n";
  // Prints one constraint per line with the constant after the bar, so x - 5 >= 0 on a single
  // variable reads "ge: 1 | -5".
  auto printRows = [&](const Matrix &rows, const char *kind) {
    for (unsigned r = 0, e = rows.getNumRows(); r < e; ++r) {
      os << kind << ":";
      std::span<const int64_t> row = rows.getRow(r);
      for (unsigned c = 0; c + 1 < row.size(); ++c)
        os << ' ' << row[c];
      os << " | " << row.back() << '\n';
    }
  };
  printRows(equalities, "eq");
  printRows(inequalities, "ge");
}

void IntegerRelation::dump() const {
  print(quarn::errs());
  quarn::errs().flush();
}
