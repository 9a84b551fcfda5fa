// Variables, comparisons and bounds
//
// Each query builds a set whose queried variables are dimension columns,
// runs the worklist, and then decides with the exact integer emptiness test
// (comparisons) or by projection (bounds). An empty relation proves
// nothing: it means the facts contradict each other (dead code), so every
// query fails on it instead of answering vacuously.


#include "zolm/Analysis/ValueBoundsConstraintSet.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"
#include "zolm/IR/BuiltinAttributes.h"

using namespace zolm;
using presburger::BoundType;
using presburger::IntegerRelation;
using quarn::failure;
using quarn::FailureOr;
using quarn::LogicalResult;
using quarn::SmallVector;
using quarn::success;


// Variable


ValueBoundsConstraintSet::Variable::Variable(Value indexValue) {
  if (!indexValue)
    return;
  ZolmContext *ctx = indexValue.getContext();
  map = AffineMap::get(0, 1, getAffineSymbolExpr(0, ctx));
  mapOperands.push_back({indexValue, std::nullopt});
}

ValueBoundsConstraintSet::Variable::Variable(Value shapedValue, int64_t dim) {
  if (!shapedValue)
    return;
  ZolmContext *ctx = shapedValue.getContext();
  map = AffineMap::get(0, 1, getAffineSymbolExpr(0, ctx));
  mapOperands.push_back({shapedValue, dim});
}

ValueBoundsConstraintSet::Variable::Variable(OpFoldResult ofr) {
  if (Value value = ofr.getValue()) {
    *this = Variable(value);
    return;
  }
  // Anything but an integer attribute leaves the variable null: queries on
  // it fail.
  if (auto attr = quarn::dyn_cast_or_null<IntegerAttr>(ofr.getAttribute()))
    map = AffineMap::getConstantMap(attr.getInt(), attr.getContext());
}

ValueBoundsConstraintSet::Variable::Variable(AffineMap map,
                                             quarn::ArrayRef<Variable> mapOperands) {
  if (!map || map.getNumResults() != 1 || map.getNumInputs() != mapOperands.size())
    return;
  // Every operand's own inputs become symbols of the combined map, in order.
  ZolmContext *ctx = map.getContext();
  SmallVector<AffineExpr, 4> replacements;
  unsigned numSymbols = 0;
  for (const Variable &operand : mapOperands) {
    if (!operand.map)
      return;
    AffineMap operandMap = operand.map;
    SmallVector<AffineExpr, 4> inputs;
    for (unsigned i = 0, e = operandMap.getNumInputs(); i < e; ++i)
      inputs.push_back(getAffineSymbolExpr(numSymbols + i, ctx));
    quarn::ArrayRef<AffineExpr> all(inputs);
    replacements.push_back(operandMap.getResult(0).replaceDimsAndSymbols(
        all.take_front(operandMap.getNumDims()), all.drop_front(operandMap.getNumDims())));
    numSymbols += operandMap.getNumInputs();
    this->mapOperands.append(operand.mapOperands.begin(), operand.mapOperands.end());
  }
  quarn::ArrayRef<AffineExpr> all(replacements);
  AffineExpr result = map.getResult(0).replaceDimsAndSymbols(all.take_front(map.getNumDims()),
                                                             all.drop_front(map.getNumDims()));
  this->map = AffineMap::get(0, numSymbols, result);
}

ValueBoundsConstraintSet::Variable::Variable(AffineMap map, quarn::ArrayRef<Value> mapOperands)
    : Variable(map, [&] {
        SmallVector<Variable, 4> operands;
        for (Value value : mapOperands)
          operands.push_back(Variable(value));
        return operands;
      }()) {}


// Queries


namespace {
/// The optional dimension of a recorded value dim.
std::optional<int64_t> toDim(int64_t dim) {
  return dim == ValueBoundsConstraintSet::kIndexValue ? std::nullopt : std::optional<int64_t>(dim);
}

/// Whether `rel` plus one constraint has no integer point: `row >= 0`
/// (`isEquality`: `row == 0`). Failure when undecided.
FailureOr<bool> isEmptyWith(const IntegerRelation &rel, quarn::ArrayRef<int64_t> row,
                            bool isEquality) {
  IntegerRelation test = rel;
  if (isEquality)
    test.addEquality(row);
  else
    test.addInequality(row);
  return test.isIntegerEmpty();
}

/// The row `sign * (col a - col b) + constant`.
SmallVector<int64_t, 8> differenceRow(const IntegerRelation &rel, unsigned a, unsigned b,
                                      int64_t sign, int64_t constant) {
  SmallVector<int64_t, 8> row(rel.getNumCols(), 0);
  row[a] += sign;
  row[b] -= sign;
  row.back() = constant;
  return row;
}
} // namespace

FailureOr<bool> ValueBoundsConstraintSet::compare(const Variable &lhs, ComparisonOperator cmp,
                                                  const Variable &rhs) {
  if (!lhs.map || !rhs.map)
    return failure();
  ValueBoundsConstraintSet cstr(lhs.getContext(), nullptr, {},
                                /*allowConservativeBounds=*/true);
  // Both are queried, so both are dimensions; appending the second dimension
  // does not move the first.
  FailureOr<unsigned> l = cstr.insertVariable(lhs, /*isSymbol=*/false);
  FailureOr<unsigned> r = cstr.insertVariable(rhs, /*isSymbol=*/false);
  if (failed(l) || failed(r))
    return failure();
  cstr.processWorklist();
  const IntegerRelation &rel = cstr.getConstraints();
  FailureOr<bool> empty = rel.isIntegerEmpty();
  if (failed(empty) || *empty)
    return failure();

  // `holds` and `fails` are the rows (>= 0) of the relation and of its
  // negation; EQ negates to two strict rows.
  auto decide = [&](SmallVector<int64_t, 8> holds, bool holdsIsEquality,
                    quarn::ArrayRef<SmallVector<int64_t, 8>> negations) -> FailureOr<bool> {
    bool proven = true;
    for (const auto &negation : negations) {
      FailureOr<bool> none = isEmptyWith(rel, negation, /*isEquality=*/false);
      if (failed(none) || !*none) {
        proven = false;
        break;
      }
    }
    if (proven)
      return true;
    FailureOr<bool> refuted = isEmptyWith(rel, holds, holdsIsEquality);
    if (succeeded(refuted) && *refuted)
      return false;
    return failure();
  };
  switch (cmp) {
  case ComparisonOperator::LT: // r - l - 1 >= 0; negation l - r >= 0.
    return decide(differenceRow(rel, *r, *l, 1, -1), false, {differenceRow(rel, *l, *r, 1, 0)});
  case ComparisonOperator::LE: // r - l >= 0; negation l - r - 1 >= 0.
    return decide(differenceRow(rel, *r, *l, 1, 0), false, {differenceRow(rel, *l, *r, 1, -1)});
  case ComparisonOperator::GT:
    return decide(differenceRow(rel, *l, *r, 1, -1), false, {differenceRow(rel, *r, *l, 1, 0)});
  case ComparisonOperator::GE:
    return decide(differenceRow(rel, *l, *r, 1, 0), false, {differenceRow(rel, *r, *l, 1, -1)});
  case ComparisonOperator::EQ:
    return decide(differenceRow(rel, *l, *r, 1, 0), true,
                  {differenceRow(rel, *l, *r, 1, -1), differenceRow(rel, *r, *l, 1, -1)});
  }
  return failure();
}

FailureOr<bool> ValueBoundsConstraintSet::areEqual(const Variable &var1, const Variable &var2) {
  return compare(var1, ComparisonOperator::EQ, var2);
}

FailureOr<int64_t> ValueBoundsConstraintSet::computeConstantDelta(Value value1, Value value2,
                                                                  std::optional<int64_t> dim1,
                                                                  std::optional<int64_t> dim2) {
  if (!value1 || !value2)
    return failure();
  ValueBoundsConstraintSet cstr(value1.getContext(), nullptr, {},
                                /*allowConservativeBounds=*/true);
  unsigned a = cstr.insert(value1, dim1, /*isSymbol=*/false);
  unsigned b = cstr.insert(value2, dim2, /*isSymbol=*/false);
  cstr.processWorklist();
  // delta == a - b as a further dimension: appending it moves neither.
  unsigned delta = cstr.insert(/*isSymbol=*/false);
  cstr.addBound(BoundType::EQ, delta, cstr.getPosExpr(a) - cstr.getPosExpr(b));
  std::optional<int64_t> value = cstr.getConstraints().getConstantBound(BoundType::EQ, delta);
  if (!value)
    return failure();
  return *value;
}

FailureOr<int64_t> ValueBoundsConstraintSet::computeConstantBound(BoundType type,
                                                                  const Variable &var,
                                                                  StopConditionFn stopCondition,
                                                                  ValueBoundsOptions options) {
  if (!var.map)
    return failure();
  ValueBoundsConstraintSet cstr(var.getContext(), std::move(stopCondition), options,
                                /*allowConservativeBounds=*/true);
  FailureOr<unsigned> pos = cstr.insertVariable(var, /*isSymbol=*/false);
  if (failed(pos))
    return failure();
  cstr.processWorklist();
  std::optional<int64_t> bound = cstr.getConstraints().getConstantBound(type, *pos);
  if (!bound)
    return failure();
  if (type == BoundType::UB && !options.isClosedUpperBound()) {
    std::optional<int64_t> open = presburger::checkedAdd(*bound, 1);
    if (!open)
      return failure();
    return *open;
  }
  return *bound;
}

LogicalResult ValueBoundsConstraintSet::computeBound(AffineMap &resultMap,
                                                     ValueDimList &mapOperands, BoundType type,
                                                     const Variable &var,
                                                     StopConditionFn stopCondition,
                                                     ValueBoundsOptions options) {
  if (!var.map)
    return failure();
  ZolmContext *ctx = var.getContext();
  ValueBoundsConstraintSet cstr(ctx, std::move(stopCondition), options,
                                /*allowConservativeBounds=*/true);
  FailureOr<unsigned> pos = cstr.insertVariable(var, /*isSymbol=*/false);
  if (failed(pos))
    return failure();
  cstr.processWorklist();
  FailureOr<bool> empty = cstr.getConstraints().isIntegerEmpty();
  if (failed(empty) || *empty)
    return failure();

  // Keep the queried column and the value dims the analysis stopped at;
  // everything it looked through is eliminated. The queried column is the
  // first dimension, so projecting the others never moves it.
  assert(*pos == 0 && "the queried column is inserted first");
  unsigned queriedPos = *pos;
  std::optional<ValueDim> queried = cstr.getValueDim(queriedPos);
  if (failed(cstr.projectOut([&](const ValueDim &valueDim) {
        return valueDim != queried && cstr.wasPopulated(valueDim.first, toDim(valueDim.second));
      })) ||
      failed(cstr.projectOutAnonymous(queriedPos)) || failed(cstr.projectOutLocals()))
    return failure();

  SmallVector<AffineMap, 1> lower, upper;
  if (failed(cstr.getConstraints().getSliceBounds(queriedPos, 1, ctx, &lower, &upper,
                                                  options.isClosedUpperBound())))
    return failure();
  AffineMap bound;
  switch (type) {
  case BoundType::EQ:
    if (lower[0] && lower[0].getNumResults() == 1 && upper[0] &&
        upper[0].getNumResults() == 1 &&
        (options.isClosedUpperBound() ? lower[0] == upper[0]
                                      : lower[0].getResult(0) + 1 == upper[0].getResult(0)))
      bound = lower[0];
    break;
  case BoundType::LB:
    if (lower[0] && lower[0].getNumResults() == 1)
      bound = lower[0];
    break;
  case BoundType::UB:
    if (upper[0] && upper[0].getNumResults() == 1)
      bound = upper[0];
    break;
  }
  if (!bound)
    return failure();

  // The map's inputs are the remaining columns but the queried one, in
  // order; they all become symbols, and the unused ones are dropped.
  SmallVector<AffineExpr, 4> dimReplacements, symbolReplacements;
  ValueDimList operands;
  unsigned numSymbols = 0;
  for (unsigned col = 0, e = cstr.getFirstLocalPos(); col < e; ++col) {
    if (col == queriedPos)
      continue;
    bool isDim = col < cstr.getNumDimVars();
    unsigned input = isDim ? col - (col > queriedPos ? 1 : 0) : col - cstr.getNumDimVars();
    bool used = isDim ? bound.getResult(0).isFunctionOfDim(input)
                      : bound.getResult(0).isFunctionOfSymbol(input);
    std::optional<ValueDim> valueDim = cstr.getValueDim(col);
    AffineExpr replacement = getAffineConstantExpr(0, ctx);
    if (used) {
      // An anonymous column left over means the bound is not in terms of
      // values; there is none after projectOutAnonymous.
      if (!valueDim)
        return failure();
      replacement = getAffineSymbolExpr(numSymbols++, ctx);
      operands.push_back({valueDim->first, toDim(valueDim->second)});
    }
    (isDim ? dimReplacements : symbolReplacements).push_back(replacement);
  }
  resultMap = AffineMap::get(
      0, numSymbols, bound.getResult(0).replaceDimsAndSymbols(dimReplacements, symbolReplacements));
  mapOperands = std::move(operands);
  return success();
}
