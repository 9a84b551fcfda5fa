// Helpers shared by the element ops' folds and patterns.
#include "elements/ElementsInternal.h"

#include "zolm/Dialect/UB/UBOps.h"
#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Matchers.h"

#include "quarn/SmallVector.h"

namespace zolm {
namespace vector {
namespace detail {

// Adapts constant elements and locates them for folds that work on flattened element lists.
// Converting acts only when the target is an IntegerType, and turns a float into its bit pattern
// instead of rounding its value. Positions are checked first and then reduced to one row-major
// index, with empty as the answer for invalid ones.
Attribute convertNumericAttr(Attribute value, Type elementType) {
  auto intType = quarn::dyn_cast<IntegerType>(elementType);
  if (!intType) return value;
  if (auto integer = quarn::dyn_cast<IntegerAttr>(value)) {
    if (integer.getType() == elementType) return value;
    return IntegerAttr::get(elementType, integer.getValue().getSExtValue());
  }
  if (auto floating = quarn::dyn_cast<FloatAttr>(value))
    // The bits keep their pattern; a width that differs is truncated or zero-extended.
    return IntegerAttr::get(elementType,
                            floating.getValue().bitcastToAPInt().zextOrTrunc(intType.getWidth()));
  return value;
}

std::optional<int64_t> getLinearPosition(quarn::ArrayRef<int64_t> position, VectorType type) {
  quarn::ArrayRef<int64_t> shape = type.getShape();
  if (position.size() > shape.size()) return std::nullopt;
  quarn::SmallVector<int64_t, 4> padded(position.begin(), position.end());
  // Checked before padding, so only the entries the caller gave can fail.
  for (size_t i = 0; i < padded.size(); ++i)
    if (padded[i] < 0 || padded[i] >= shape[i]) return std::nullopt;
  padded.resize(shape.size(), 0);
  // In a 2x3 type, position [1] is padded to [1, 0]; with strides 3 and 1 the index is 3.
  return linearize(padded, computeSuffixProduct(shape));
}

bool isPoisonDefined(Value value) { return value && matchPattern(value, ub::m_Poison()); }

} // namespace detail
} // namespace vector
} // namespace zolm
