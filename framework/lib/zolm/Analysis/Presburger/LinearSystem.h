// Constraint rows shared by the algorithms
//
// Private to the Presburger code. A `LinearSystem` is a conjunction of
// equalities (row == 0) and inequalities (row >= 0) over integer variables;
// each row holds one coefficient per variable and the constant last. The
// algorithms here see every column as a plain variable: the dimension /
// symbol / local split belongs to IntegerRelation.

#ifndef ZOLM_LIB_ANALYSIS_PRESBURGER_LINEARSYSTEM_H
#define ZOLM_LIB_ANALYSIS_PRESBURGER_LINEARSYSTEM_H

#include "zolm/Analysis/Presburger/Matrix.h"

#include <cstdint>
#include <span>

namespace zolm::presburger::detail {

struct LinearSystem {
  explicit LinearSystem(unsigned numVars) : eqs(0, numVars + 1), ineqs(0, numVars + 1) {}
  LinearSystem(Matrix eqs, Matrix ineqs) : eqs(std::move(eqs)), ineqs(std::move(ineqs)) {}

  unsigned getNumVars() const { return eqs.getNumColumns() - 1; }
  unsigned getNumCols() const { return eqs.getNumColumns(); }

  /// Replaces the system by one that has no integer point.
  void setInfeasible();

  Matrix eqs;
  Matrix ineqs;
};

/// The answer of a decision procedure. `Unknown` means an intermediate value
/// overflowed int64_t or the work budget ran out: callers fail the query.
enum class Outcome { Empty, NonEmpty, Unknown };

/// Bounds the work of one query: every elimination step and every row
/// created counts. The systems built from IR are small; this only stops a
/// pathological input from running away.
class Budget {
public:
  bool spend(unsigned steps = 1) {
    if (remaining < steps) {
      remaining = 0;
      return false;
    }
    remaining -= steps;
    return true;
  }
  bool exhausted() const { return remaining == 0; }
  static constexpr unsigned kMaxRows = 4096;

private:
  unsigned remaining = 200000;
};

enum class RowStatus { Ok, Trivial, Infeasible, Overflow };

/// Divides an equality by the gcd of its variable coefficients and makes its
/// first non-zero coefficient positive. A constant row is trivial when 0 and
/// infeasible otherwise; so is a row whose gcd does not divide the constant.
RowStatus normalizeEquality(std::span<int64_t> row);
/// Divides an inequality by the gcd of its variable coefficients, rounding
/// the constant down: the integer tightening of `sum a_i x_i + c >= 0`.
RowStatus normalizeInequality(std::span<int64_t> row);

/// out = a * x + b * y, entry by entry; false on overflow.
bool combineRows(std::span<int64_t> out, int64_t a, std::span<const int64_t> x, int64_t b,
                 std::span<const int64_t> y);

/// Normalizes every row, drops trivial ones, merges parallel inequalities
/// (keeping the tightest) and turns opposite pairs that pin a form to one
/// value into equalities. `Empty` when some row is infeasible, `Unknown` on
/// overflow, `NonEmpty` otherwise (meaning only "not refuted").
Outcome simplify(LinearSystem &system);

/// Eliminates variable `var`, which must not occur in any equality, by
/// Fourier-Motzkin. With `darkShadow` each combined row is tightened by
/// (a - 1)(b - 1), giving the Omega test's dark shadow instead of the real
/// shadow. Returns false on overflow or when the row budget is exceeded.
bool eliminateByFourierMotzkin(LinearSystem &system, unsigned var, bool darkShadow, Budget &budget);

/// Substitutes the variable with coefficient `coeff` (|coeff| == 1 is exact)
/// of equality `eqRow` into every other row. Rows are scaled by |coeff|, so
/// with |coeff| > 1 only the rational shadow survives; the equality row is
/// left in place for the caller to drop or keep. False on overflow.
bool substituteFromEquality(LinearSystem &system, unsigned eqRow, unsigned var);

/// Decides whether the system has an integer point.
Outcome checkIntegerEmptiness(LinearSystem system, Budget &budget);

/// Whether inequality `row` is implied by the rest of the system over the
/// integers. `Unknown` counts as "not implied".
bool isRedundantInequality(const LinearSystem &system, unsigned row, Budget &budget);

} // namespace zolm::presburger::detail

#endif // ZOLM_LIB_ANALYSIS_PRESBURGER_LINEARSYSTEM_H
