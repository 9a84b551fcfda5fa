// Bounds of index values over the scalable multiplier: the query and the reading of its answer.
#include "vector/ScalableValueBoundsConstraintSet.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/Types.h"

namespace zolm {
namespace vector {

char ScalableValueBoundsConstraintSet::ID = 0;

quarn::FailureOr<ScalableValueBoundsConstraintSet::ConstantOrScalableBound>
ScalableValueBoundsConstraintSet::computeScalableBound(Value value, std::optional<int64_t> dim,
                                                       uint32_t minVscale, uint32_t maxVscale,
                                                       presburger::BoundType boundType,
                                                       ValueBoundsOptions options,
                                                       StopConditionFn stopCondition) {
  if (!stopCondition)
    stopCondition = [](Value, std::optional<int64_t>, ValueBoundsConstraintSet &) { return false; };
  ZolmContext *ctx = value.getType().getContext();
  ScalableValueBoundsConstraintSet cstr(ctx, std::move(stopCondition), minVscale, maxVscale,
                                        options);
  // The queried value is the one dimension column; whatever the worklist reaches becomes a symbol.
  cstr.insert(value, dim, /*isSymbol=*/false, /*addToWorklist=*/true);
  cstr.processWorklist();

  quarn::FailureOr<bool> empty = cstr.getConstraints().isIntegerEmpty();
  if (quarn::failed(empty) || *empty) return quarn::failure();

  // Keep only the queried column and the multiplier; projections renumber columns, so the queried
  // position is looked up again afterwards.
  const int64_t queriedDim = dim.value_or(ValueBoundsConstraintSet::kIndexValue);
  if (quarn::failed(cstr.projectOut([&](const ValueDim &valueDim) {
        bool isQueried = valueDim.first == value && valueDim.second == queriedDim;
        return !isQueried && valueDim.first != cstr.vscaleValue;
      })))
    return quarn::failure();
  if (quarn::failed(cstr.projectOutAnonymous(cstr.getPos(value, dim))) ||
      quarn::failed(cstr.projectOutLocals()))
    return quarn::failure();
  unsigned pos = cstr.getPos(value, dim);

  // Anything left besides the queried column must be the multiplier itself.
  for (unsigned column = 0, e = cstr.getNumDimVars() + cstr.getNumSymbolVars(); column < e;
       ++column) {
    if (column == pos) continue;
    std::optional<ValueDim> valueDim = cstr.getValueDim(column);
    if (!valueDim || !cstr.vscaleValue || valueDim->first != cstr.vscaleValue ||
        valueDim->second != ValueBoundsConstraintSet::kIndexValue)
      return quarn::failure();
  }

  quarn::SmallVector<AffineMap, 1> lowerBounds, upperBounds;
  if (quarn::failed(cstr.getConstraints().getSliceBounds(pos, 1, ctx, &lowerBounds, &upperBounds,
                                                         options.isClosedUpperBound())))
    return quarn::failure();
  AffineMap lower = lowerBounds.empty() ? AffineMap() : lowerBounds[0];
  AffineMap upper = upperBounds.empty() ? AffineMap() : upperBounds[0];
  auto isSingleBound = [](AffineMap map) { return map && map.getNumResults() == 1; };

  switch (boundType) {
  case presburger::BoundType::EQ:
    // With an open upper bound, upper is lower + 1 and never equal to it.
    if (isSingleBound(lower) && lower == upper) return ConstantOrScalableBound{lower};
    return quarn::failure();
  case presburger::BoundType::LB:
    if (isSingleBound(lower)) return ConstantOrScalableBound{lower};
    return quarn::failure();
  case presburger::BoundType::UB:
    if (isSingleBound(upper)) return ConstantOrScalableBound{upper};
    return quarn::failure();
  }
  return quarn::failure();
}

std::optional<ScalableBoundSize>
ScalableValueBoundsConstraintSet::ConstantOrScalableBound::getSize() const {
  if (map.isSingleConstant()) return ScalableBoundSize{map.getSingleConstantResult(), false};
  if (map.getNumResults() != 1 || map.getNumInputs() != 1) return std::nullopt;
  // Only `c * s0` (either order) is a scalable size; the bare `s0` stays unreported on purpose.
  auto product = quarn::dyn_cast<AffineBinaryOpExpr>(map.getResult(0));
  if (!product || product.getKind() != AffineExprKind::Mul) return std::nullopt;
  auto readFactor = [](AffineExpr constant, AffineExpr symbol) -> std::optional<ScalableBoundSize> {
    auto factor = quarn::dyn_cast<AffineConstantExpr>(constant);
    if (!factor || !quarn::isa<AffineSymbolExpr>(symbol)) return std::nullopt;
    return ScalableBoundSize{factor.getValue(), true};
  };
  if (auto size = readFactor(product.getLHS(), product.getRHS())) return size;
  return readFactor(product.getRHS(), product.getLHS());
}

} // namespace vector
} // namespace zolm
