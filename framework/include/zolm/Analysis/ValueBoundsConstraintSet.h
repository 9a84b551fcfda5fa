// Bounds of index values
//
// A value-bounds constraint set is an integer relation whose columns stand
// for index-typed SSA values or dimensions of shaped values ("value dims"),
// plus anonymous columns (query helpers) and locals (divisions). Ops add
// what they know about their results through `ValueBoundsOpInterface`: the
// set queues every value dim it meets and asks the defining op's model, so
// that after `processWorklist` the relation holds the facts along the
// use-def chains, up to where the stop condition says to stop.
//
// Columns: the queried value is inserted as a dimension; values reached
// through the worklist become symbols. A dimension of a shaped value is
// always non-negative and equals its static size when it has one.
//
// Expressions from `getExpr` name columns by position (`d_i` for dimension
// column i, `s_j` for symbol column numDims + j): they are valid until the
// next column is inserted before them, i.e. until the next dimension
// insertion or projection. Models only ever append symbols, so expressions
// taken inside a model stay valid.
//
// Soundness: every constraint is exact, or dropped. A constraint that the
// relation cannot hold (a product of two values, a division by a
// non-constant, a coefficient beyond 64 bits) is dropped when the set allows
// conservative bounds (the relation then over-approximates, so every bound
// read from it still holds); otherwise the set records the loss and its
// query helpers fail.

#ifndef ZOLM_ANALYSIS_VALUEBOUNDSCONSTRAINTSET_H
#define ZOLM_ANALYSIS_VALUEBOUNDSCONSTRAINTSET_H

#include "zolm/Analysis/Presburger/IntegerRelation.h"
#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Value.h"

#include "quarn/LogicalResult.h"
#include "quarn/RTTI.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace zolm {

class ZolmContext;

/// Options of a query. Bit 0 chooses closed (inclusive) upper bounds; open
/// ones are one more than the largest value.
struct ValueBoundsOptions {
  static constexpr uint8_t kClosedUpperBound = 1u << 0;

  uint8_t bits = 0;

  bool isClosedUpperBound() const { return bits & kClosedUpperBound; }
  ValueBoundsOptions &setClosedUpperBound(bool closed = true) {
    bits = closed ? uint8_t(bits | kClosedUpperBound) : uint8_t(bits & ~kClosedUpperBound);
    return *this;
  }
  bool operator==(const ValueBoundsOptions &) const = default;
};

class ValueBoundsConstraintSet
    : public quarn::RTTIExtends<ValueBoundsConstraintSet, quarn::RTTIRoot> {
public:
  static char ID;

  /// The dimension recorded for an index value itself.
  static constexpr int64_t kIndexValue = -1;
  /// A value and a dimension, kIndexValue for an index value.
  using ValueDim = std::pair<Value, int64_t>;
  using ValueDimList = quarn::SmallVector<std::pair<Value, std::optional<int64_t>>, 4>;
  /// Whether the analysis stops at (value, dim): its column stays, but its
  /// defining op is not asked. May be empty (never stop).
  using StopConditionFn =
      std::function<bool(Value, std::optional<int64_t>, ValueBoundsConstraintSet &)>;

  enum class ComparisonOperator { LT, LE, EQ, GT, GE };

  /// Something whose value can be bounded or compared: an index value, a
  /// dimension of a shaped value, a constant, or a single-result affine map
  /// applied to such things.
  class Variable {
  public:
    Variable(Value indexValue);
    Variable(Value shapedValue, int64_t dim);
    /// An attribute must be an integer attribute; a value as above.
    Variable(OpFoldResult ofr);
    /// `map` has one result and one input per operand (dimensions first).
    Variable(AffineMap map, quarn::ArrayRef<Variable> mapOperands);
    Variable(AffineMap map, quarn::ArrayRef<Value> mapOperands);

    AffineMap getMap() const { return map; }
    const ValueDimList &getMapOperands() const { return mapOperands; }
    ZolmContext *getContext() const { return map.getContext(); }

  private:
    friend class ValueBoundsConstraintSet;
    AffineMap map;
    ValueDimList mapOperands;
  };

  ValueBoundsConstraintSet(ZolmContext *ctx, StopConditionFn stopCondition,
                           ValueBoundsOptions options = {}, bool allowConservativeBounds = false);
  ~ValueBoundsConstraintSet() override;

  ZolmContext *getContext() const { return context; }
  ValueBoundsOptions getOptions() const { return options; }
  bool allowsConservativeBounds() const { return allowConservative; }
  /// Whether a constraint was dropped although conservative bounds are not
  /// allowed; the query helpers then fail.
  bool hasLostConstraints() const { return lostConstraints; }

  //===--------------------------------------------------------------------===//
  // Columns
  //===--------------------------------------------------------------------===//

  /// The column of (value, dim), inserted when new: as a symbol or a
  /// dimension, and queued for its defining op when `addToWorklist`. A value
  /// already present keeps its column. `dim` is required for shaped values
  /// and absent for index values; other pairs get a free column.
  unsigned insert(Value value, std::optional<int64_t> dim, bool isSymbol = true,
                  bool addToWorklist = true);
  /// A new anonymous column.
  unsigned insert(bool isSymbol = true);
  /// A column equal to `map` applied to `operands` (the operands' own
  /// columns when the map is a single input). Fails, adding nothing, when
  /// the map cannot be represented.
  quarn::FailureOr<unsigned> insert(AffineMap map, const ValueDimList &operands,
                                    bool isSymbol = true);
  quarn::FailureOr<unsigned> insertVariable(const Variable &var, bool isSymbol = true);

  std::optional<unsigned> lookupPos(Value value, std::optional<int64_t> dim = std::nullopt) const;
  bool isMapped(Value value, std::optional<int64_t> dim = std::nullopt) const {
    return lookupPos(value, dim).has_value();
  }
  /// The column of a mapped (value, dim) (asserted).
  unsigned getPos(Value value, std::optional<int64_t> dim = std::nullopt) const;
  /// The (value, dim) of column `pos`; nullopt for anonymous columns and
  /// locals.
  std::optional<ValueDim> getValueDim(unsigned pos) const;
  quarn::ArrayRef<std::optional<ValueDim>> getPositionToValueDim() const {
    return positionToValueDim;
  }

  unsigned getNumDimVars() const { return relation.getNumDimVars(); }
  unsigned getNumSymbolVars() const { return relation.getNumSymbolVars(); }
  unsigned getNumLocalVars() const { return relation.getNumLocalVars(); }
  unsigned getNumVars() const { return relation.getNumVars(); }
  unsigned getFirstLocalPos() const { return relation.getNumDimAndSymbolVars(); }

  /// The expression of column `pos` (`d_i` or `s_j`; not a local).
  AffineExpr getPosExpr(unsigned pos) const;
  /// The expression of (value, dim), inserting it as a queued symbol when
  /// new; a constant for an index value defined by a constant op and for a
  /// static dimension (no column then), so that products with them stay
  /// linear.
  AffineExpr getExpr(Value value, std::optional<int64_t> dim = std::nullopt);
  /// A constant for an integer attribute, else the value's expression.
  AffineExpr getExpr(OpFoldResult ofr);
  AffineExpr getExpr(int64_t constant);

  //===--------------------------------------------------------------------===//
  // Constraints
  //===--------------------------------------------------------------------===//

  /// Column `pos` EQ / LB (>=) / UB (<=) `expr`, an expression over the
  /// columns (see the top of the file). Divisions and remainders by positive
  /// constants become locals; anything else that is not linear is dropped
  /// as described at the top.
  void addBound(presburger::BoundType type, unsigned pos, AffineExpr expr);
  void addBound(presburger::BoundType type, unsigned pos, int64_t constant);

  /// Fluent bounds of one column: `cstr.bound(v) <= expr`, `cstr.bound(v, 0)
  /// == 4`. `<` and `>` are strict.
  class BoundBuilder {
  public:
    void operator<(AffineExpr expr);
    void operator<=(AffineExpr expr);
    void operator>(AffineExpr expr);
    void operator>=(AffineExpr expr);
    void operator==(AffineExpr expr);
    void operator<(int64_t c) { *this < cstr.getExpr(c); }
    void operator<=(int64_t c) { *this <= cstr.getExpr(c); }
    void operator>(int64_t c) { *this > cstr.getExpr(c); }
    void operator>=(int64_t c) { *this >= cstr.getExpr(c); }
    void operator==(int64_t c) { *this == cstr.getExpr(c); }
    void operator<(OpFoldResult ofr) { *this < cstr.getExpr(ofr); }
    void operator<=(OpFoldResult ofr) { *this <= cstr.getExpr(ofr); }
    void operator>(OpFoldResult ofr) { *this > cstr.getExpr(ofr); }
    void operator>=(OpFoldResult ofr) { *this >= cstr.getExpr(ofr); }
    void operator==(OpFoldResult ofr) { *this == cstr.getExpr(ofr); }

  private:
    friend class ValueBoundsConstraintSet;
    BoundBuilder(ValueBoundsConstraintSet &cstr, Value value, std::optional<int64_t> dim)
        : cstr(cstr), value(value), dim(dim) {}
    unsigned pos();
    ValueBoundsConstraintSet &cstr;
    Value value;
    std::optional<int64_t> dim;
  };
  BoundBuilder bound(Value value, std::optional<int64_t> dim = std::nullopt) {
    return BoundBuilder(*this, value, dim);
  }

  /// The relation, for queries (emptiness, slice bounds). Changes go
  /// through the set, which keeps the column mapping in step.
  const presburger::IntegerRelation &getConstraints() const { return relation; }

  //===--------------------------------------------------------------------===//
  // Worklist and projection
  //===--------------------------------------------------------------------===//

  /// Asks the value-bounds model of each queued value's defining op for its
  /// facts, until the queue is empty. A value at which the stop condition
  /// holds, or without a model, keeps an unconstrained column.
  void processWorklist();

  /// Eliminates column `pos`. On failure (overflow) nothing changes.
  quarn::LogicalResult projectOut(unsigned pos);
  /// Eliminates every mapped dimension or symbol column whose (value, dim)
  /// `condition` selects. Stops at the first failure.
  quarn::LogicalResult projectOut(quarn::function_ref<bool(const ValueDim &)> condition);
  /// Eliminates every anonymous dimension or symbol column except `except`.
  quarn::LogicalResult projectOutAnonymous(std::optional<unsigned> except = std::nullopt);
  /// Eliminates every local column.
  quarn::LogicalResult projectOutLocals();

  //===--------------------------------------------------------------------===//
  // Queries. Each builds its own set and fails when nothing can be proved.
  //===--------------------------------------------------------------------===//

  /// value1[dim1] - value2[dim2] when the facts fix it to one constant.
  static quarn::FailureOr<int64_t>
  computeConstantDelta(Value value1, Value value2, std::optional<int64_t> dim1 = std::nullopt,
                       std::optional<int64_t> dim2 = std::nullopt);

  /// True when `lhs cmp rhs` holds at every point, false when it fails at
  /// every point; failure when the facts decide neither or are empty.
  static quarn::FailureOr<bool> compare(const Variable &lhs, ComparisonOperator cmp,
                                        const Variable &rhs);
  /// compare(var1, EQ, var2).
  static quarn::FailureOr<bool> areEqual(const Variable &var1, const Variable &var2);

  /// The constant EQ / LB / UB bound of `var` (UB inclusive when the
  /// options say so, else one more).
  static quarn::FailureOr<int64_t>
  computeConstantBound(presburger::BoundType type, const Variable &var,
                       StopConditionFn stopCondition = nullptr, ValueBoundsOptions options = {});

  /// A bound of `var` as a single-result map over the value dims at which
  /// the analysis stopped (the stop condition held, or nothing was known
  /// about them): `resultMap` has one symbol per entry of `mapOperands`.
  static quarn::LogicalResult computeBound(AffineMap &resultMap, ValueDimList &mapOperands,
                                           presburger::BoundType type, const Variable &var,
                                           StopConditionFn stopCondition,
                                           ValueBoundsOptions options = {});

  void print(quarn::raw_ostream &os) const;
  void dump() const;

  /// Whether the model of (value, dim)'s defining op was asked for facts
  /// (as opposed to a value at which the analysis stopped, or one without a
  /// model).
  bool wasPopulated(Value value, std::optional<int64_t> dim = std::nullopt) const {
    return populated.contains(ValueDim(value, dim.value_or(kIndexValue)));
  }

private:
  /// Asks the model of `value`'s defining op; false when there is none.
  bool populateFromModel(Value value, std::optional<int64_t> dim);
  void addLostConstraint();
  /// Adds `pos (type) expr` with locals; failure when unrepresentable.
  quarn::LogicalResult addBoundImpl(presburger::BoundType type, unsigned pos, AffineExpr expr);
  /// Re-derives the position map after the relation's columns changed.
  void rebuildPositions();
  unsigned insertColumn(presburger::VarKind kind, std::optional<ValueDim> valueDim);
  /// Adds the facts that hold for every value dim: dims of shaped values are
  /// non-negative and equal to their static size.
  void addStructuralBounds(Value value, std::optional<int64_t> dim, unsigned pos);

  ZolmContext *context;
  StopConditionFn stopCondition;
  ValueBoundsOptions options;
  bool allowConservative;
  bool lostConstraints = false;

  presburger::IntegerRelation relation;
  /// One entry per column of the relation (locals included).
  quarn::SmallVector<std::optional<ValueDim>, 8> positionToValueDim;
  absl::flat_hash_map<ValueDim, unsigned> valueDimToPosition;
  std::deque<ValueDim> worklist;
  absl::flat_hash_set<ValueDim> populated;
};

} // namespace zolm

#endif // ZOLM_ANALYSIS_VALUEBOUNDSCONSTRAINTSET_H
