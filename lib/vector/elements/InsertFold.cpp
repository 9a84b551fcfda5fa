// The fold of vector.insert: whole-vector inserts, constant dynamic positions, chains at one position,
// poison positions and constant destinations.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

namespace {

/// Dynamic entries whose operand is a constant in range (or -1) become static entries, in place.
bool foldConstantDynamicPositions(InsertOp op, quarn::ArrayRef<Attribute> dynamicConstants) {
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  quarn::ArrayRef<int64_t> shape = op.getDestVectorType().getShape();
  auto dynamicOperands = op.getDynamicPosition();
  quarn::SmallVector<int64_t, 4> newPosition(position.begin(), position.end());
  quarn::SmallVector<Value, 4> keptOperands;
  bool changed = false;
  size_t k = 0;
  for (size_t i = 0; i < position.size(); ++i) {
    if (position[i] != kDynamic) continue;
    // Verified ops pair every dynamic entry with an operand; an unpaired entry stays as it is.
    if (k >= dynamicOperands.size()) break;
    Value operand = dynamicOperands[k];
    Attribute constant = k < dynamicConstants.size() ? dynamicConstants[k] : Attribute();
    ++k;
    if (auto integer = quarn::dyn_cast_or_null<IntegerAttr>(constant)) {
      int64_t value = integer.getValue().getSExtValue();
      if (i < shape.size() && value >= -1 && value < shape[i]) {
        newPosition[i] = value;
        changed = true;
        continue;
      }
    }
    keptOperands.push_back(operand);
  }
  if (!changed) return false;
  for (; k < dynamicOperands.size(); ++k) keptOperands.push_back(dynamicOperands[k]);
  op.setStaticPosition(newPosition);
  op.getDynamicPositionMutable().assign(ValueRange(keptOperands));
  return true;
}

/// insert(v, insert(w, d, p), p) writes over all that the inner insert wrote: read d instead.
bool foldInsertOverInsert(InsertOp op) {
  auto inner = op.getDest().getDefiningOp<InsertOp>();
  if (!inner) return false;
  // In a graph region the inner insert can be this one: its dest is then already the inner dest.
  if (inner.getDest() == op.getDest() || op.getMixedPosition() != inner.getMixedPosition()) return false;
  op->setOperand(1, inner.getDest());
  return true;
}

/// A constant destination with a constant inserted at a static position becomes a constant.
Attribute foldConstantInsert(InsertOp op, Attribute destConstant, Attribute valueConstant) {
  if (op.hasDynamicPosition()) return {};
  auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(destConstant);
  if (!dense || !valueConstant) return {};
  VectorType destType = op.getDestVectorType();
  if (destType.isScalable()) return {};
  int64_t numElements = destType.getNumElements();
  // Large constants are duplicated only when the insert is their one user.
  if (numElements > 256 && !op->getResult(0).hasOneUse()) return {};
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  std::optional<int64_t> begin = detail::getLinearPosition(position, destType);
  if (!begin) return {};

  // The inserted vector must have dest's fixed trailing shape, or its elements would land elsewhere.
  Type elementType = destType.getElementType();
  quarn::SmallVector<Attribute, 16> inserted;
  if (auto denseValue = quarn::dyn_cast<DenseElementsAttr>(valueConstant)) {
    auto valueType = quarn::dyn_cast<VectorType>(op.getValueToStoreType());
    quarn::ArrayRef<int64_t> trailing = destType.getShape().drop_front(position.size());
    if (!valueType || valueType.isScalable() || valueType.getShape() != trailing) return {};
    for (Attribute element : denseValue.getValues<Attribute>())
      inserted.push_back(detail::convertNumericAttr(element, elementType));
  } else {
    if (quarn::isa<VectorType>(op.getValueToStoreType())) return {};
    inserted.push_back(detail::convertNumericAttr(valueConstant, elementType));
  }
  if (*begin + int64_t(inserted.size()) > numElements) return {};

  quarn::SmallVector<Attribute, 16> values;
  values.reserve(size_t(numElements));
  for (Attribute element : dense.getValues<Attribute>()) values.push_back(element);
  std::copy(inserted.begin(), inserted.end(), values.begin() + *begin);
  return DenseElementsAttr::get(destType, values);
}

} // namespace

OpFoldResult InsertOp::fold(FoldAdaptor adaptor) const {
  // The adaptor keeps the position the fold was called with; the op's own may change below.
  quarn::ArrayRef<int64_t> calledPosition = adaptor.getStaticPosition();
  if (getStaticPosition().empty() && getValueToStoreType() == getType()) return getValueToStore();

  OpFoldResult result;
  if (hasDynamicPosition() && !getStaticPosition().empty() &&
      foldConstantDynamicPositions(*this, adaptor.getDynamicPosition()))
    result = getResult();
  if (foldInsertOverInsert(*this)) return getResult();
  if (std::find(calledPosition.begin(), calledPosition.end(), -1) != calledPosition.end())
    return ub::PoisonAttr::get(getContext());
  if (Attribute constant =
          foldConstantInsert(*this, adaptor.getDest(), adaptor.getValueToStore()))
    return constant;
  return result;
}

} // namespace vector
} // namespace zolm
