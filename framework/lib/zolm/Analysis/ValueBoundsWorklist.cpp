// Asking the ops along use-def chains

#include "zolm/Analysis/ValueBoundsConstraintSet.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"

using namespace zolm;

bool ValueBoundsConstraintSet::populateFromModel(Value value, std::optional<int64_t> dim) {
  Operation *op = value.getDefiningOp();
  if (!op)
    return false;
  auto model = quarn::dyn_cast<ValueBoundsOpInterface>(op);
  if (!model)
    return false;
  // Models are only asked about what the interface promises them: index
  // values, and existing dimensions of ranked shaped values.
  if (!dim) {
    if (!quarn::isa<IndexType>(value.getType()))
      return false;
    model.populateBoundsForIndexValue(value, *this);
    return true;
  }
  auto shaped = quarn::dyn_cast<ShapedType>(value.getType());
  if (!shaped || !shaped.hasRank() || *dim < 0 || *dim >= shaped.getRank())
    return false;
  model.populateBoundsForShapedValueDim(value, *dim, *this);
  return true;
}

void ValueBoundsConstraintSet::processWorklist() {
  while (!worklist.empty()) {
    ValueDim valueDim = worklist.front();
    worklist.pop_front();
    std::optional<int64_t> dim =
        valueDim.second == kIndexValue ? std::nullopt : std::optional<int64_t>(valueDim.second);
    if (stopCondition && stopCondition(valueDim.first, dim, *this))
      continue;
    if (populateFromModel(valueDim.first, dim))
      populated.insert(valueDim);
  }
}
