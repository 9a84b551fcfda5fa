// Small integer relations
//
// A conjunction of affine equalities (`row == 0`) and inequalities
// (`row >= 0`) over integer columns: dimensions, then symbols, then locals
// (existentially quantified), then the constant. Coefficients are int64_t;
// every computation on them is overflow-checked, and a query whose
// arithmetic would overflow fails instead of answering from wrapped values.
//
// Exactness: `isIntegerEmpty` and `getConstantBound` are exact over the
// integers (see IntegerEmptiness.cpp for the algorithm). `projectOut` is exact
// when each eliminated column is solved from an equality (a non-unit
// coefficient keeps its divisibility through a new local) or eliminated with
// unit coefficients on one side; otherwise it keeps the integer-tightened
// rational shadow, a superset, so bounds read from it stay valid.

#ifndef ZOLM_ANALYSIS_PRESBURGER_INTEGERRELATION_H
#define ZOLM_ANALYSIS_PRESBURGER_INTEGERRELATION_H

#include "zolm/Analysis/Presburger/Matrix.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"

#include <cstdint>
#include <optional>

namespace quarn {
class raw_ostream;
} // namespace quarn

namespace zolm {
class AffineMap;
class ZolmContext;
} // namespace zolm

namespace zolm::presburger {
namespace detail {
class Budget;
} // namespace detail

/// The kind of a bound: the numbers are part of the interface.
enum class BoundType { EQ = 0, LB = 1, UB = 2 };

enum class VarKind { Dimension, Symbol, Local };

class IntegerRelation {
public:
  explicit IntegerRelation(unsigned numDims = 0, unsigned numSymbols = 0, unsigned numLocals = 0);

  //===--------------------------------------------------------------------===//
  // Columns
  //===--------------------------------------------------------------------===//

  unsigned getNumDimVars() const { return numDims; }
  unsigned getNumSymbolVars() const { return numSymbols; }
  unsigned getNumLocalVars() const { return numLocals; }
  unsigned getNumDimAndSymbolVars() const { return numDims + numSymbols; }
  unsigned getNumVars() const { return numDims + numSymbols + numLocals; }
  /// Variables plus the constant column.
  unsigned getNumCols() const { return getNumVars() + 1; }

  unsigned getNumVarKind(VarKind kind) const;
  /// Position of the first column of `kind`.
  unsigned getVarKindOffset(VarKind kind) const;
  VarKind getVarKindAt(unsigned pos) const;

  /// Inserts `num` unconstrained columns of `kind` before the kind-relative
  /// position `pos`; returns the absolute position of the first.
  unsigned insertVar(VarKind kind, unsigned pos, unsigned num = 1);
  unsigned appendVar(VarKind kind, unsigned num = 1);

  //===--------------------------------------------------------------------===//
  // Constraints
  //===--------------------------------------------------------------------===//

  unsigned getNumEqualities() const { return equalities.getNumRows(); }
  unsigned getNumInequalities() const { return inequalities.getNumRows(); }
  unsigned getNumConstraints() const { return getNumEqualities() + getNumInequalities(); }
  quarn::ArrayRef<int64_t> getEquality(unsigned i) const { return equalities.getRow(i); }
  quarn::ArrayRef<int64_t> getInequality(unsigned i) const { return inequalities.getRow(i); }
  int64_t atEq(unsigned i, unsigned j) const { return equalities.at(i, j); }
  int64_t atIneq(unsigned i, unsigned j) const { return inequalities.at(i, j); }

  /// `row` has one coefficient per column and the constant last.
  void addEquality(quarn::ArrayRef<int64_t> row);
  void addInequality(quarn::ArrayRef<int64_t> row);
  void removeEquality(unsigned i) { equalities.removeRow(i); }
  void removeInequality(unsigned i) { inequalities.removeRow(i); }

  /// Column `pos` EQ/LB/UB `value` (==, >=, <=).
  void addBound(BoundType type, unsigned pos, int64_t value);
  /// Column `pos` EQ/LB/UB the affine form `expr` (one coefficient per
  /// column plus the constant; its entry for `pos` itself may be non-zero).
  /// Fails, adding nothing, when the form cannot be moved to one side
  /// without overflow.
  quarn::LogicalResult addBound(BoundType type, unsigned pos, quarn::ArrayRef<int64_t> expr);

  //===--------------------------------------------------------------------===//
  // Queries and transformations. Failing transformations leave the relation
  // unchanged.
  //===--------------------------------------------------------------------===//

  /// True when the relation has no integer point, false when it has one;
  /// failure when that could not be decided (overflow, work budget).
  quarn::FailureOr<bool> isIntegerEmpty() const;

  /// Eliminates columns [pos, pos + num) (any kinds), keeping the other
  /// columns' integer projection as described at the top.
  quarn::LogicalResult projectOut(unsigned pos, unsigned num = 1);

  /// Drops constraints implied by the others over the integers, and
  /// duplicates. Inequalities whose test cannot be decided stay.
  quarn::LogicalResult removeRedundantConstraints();

  /// The exact constant bound of column `pos` over all integer points: the
  /// minimum (LB), the maximum (UB), or the value when it is unique (EQ).
  /// Nullopt when unbounded, when the relation is empty, on overflow, or for
  /// EQ when the column takes several values.
  std::optional<int64_t> getConstantBound(BoundType type, unsigned pos) const;

  /// Bounds of the columns [pos, pos + num), which must be dimensions or
  /// symbols, as affine maps over the remaining dimensions and symbols (in
  /// column order; locals and the other sliced columns are projected out).
  /// On return `lbMaps` and `ubMaps` hold at least `num` entries (shorter
  /// lists are extended with null maps; entries past `num` are kept), entry
  /// i being the bounds of column pos + i: one result per non-redundant
  /// bound (the maximum of the lower results, the minimum of the upper
  /// ones), null when that side is unbounded. Upper bounds are inclusive
  /// when `closedUB`, exclusive (one more) otherwise. Either list may be
  /// null. Fails, setting the entries to null, when the relation is empty
  /// or a computation overflows.
  quarn::LogicalResult getSliceBounds(unsigned pos, unsigned num, ZolmContext *ctx,
                                      quarn::SmallVectorImpl<AffineMap> *lbMaps,
                                      quarn::SmallVectorImpl<AffineMap> *ubMaps,
                                      bool closedUB = false) const;

  /// One row per line: `eq: 1 -1 0 | 3` style, columns then constant.
  void print(quarn::raw_ostream &os) const;
  void dump() const;

  const Matrix &getEqualities() const { return equalities; }
  const Matrix &getInequalities() const { return inequalities; }

private:
  /// Updates the kind counts for the removal of column `pos`.
  void removeColumnBookkeeping(unsigned pos);
  /// Removes column `pos` from the rows and the counts.
  void removeColumn(unsigned pos);
  quarn::LogicalResult eliminateColumn(unsigned pos, detail::Budget &budget);

  unsigned numDims, numSymbols, numLocals;
  Matrix equalities, inequalities;
};

} // namespace zolm::presburger

#endif // ZOLM_ANALYSIS_PRESBURGER_INTEGERRELATION_H
