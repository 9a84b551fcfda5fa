// Mask classification: all set, none set or undecided, read from the mask's producer.
#include "masking/MaskFormat.h"

#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

namespace {

/// A dense constant is all set or none set only when its lanes agree; the walk stops at the first lane
/// that disagrees with those before it, without copying the elements.
MaskState classifyDenseConstant(DenseIntElementsAttr values) {
  int64_t count = 0;
  for (bool lane : values.getValues<bool>()) {
    if (lane && count >= 0) ++count;
    else if (!lane && count <= 0) --count;
    else return MaskState::Undecided;
  }
  if (count > 0) return MaskState::AllSet;
  if (count < 0) return MaskState::NoneSet;
  return MaskState::Undecided;
}

MaskState classifyConstantMask(ConstantMaskOp op) {
  quarn::ArrayRef<int64_t> sizes = op.getMaskDimSizes();
  VectorType type = op.getType();
  // An empty list is read as all set only for the 0-D mask it describes; on a ranked mask it cannot
  // verify, and no answer is safe.
  if (sizes.empty()) return type.getRank() == 0 ? MaskState::AllSet : MaskState::Undecided;
  if (type.getRank() == 0) return sizes[0] == 1 ? MaskState::AllSet : MaskState::NoneSet;
  if (sizes.size() != size_t(type.getRank())) return MaskState::Undecided;
  bool allSet = true, noneSet = true;
  for (size_t i = 0; i < sizes.size(); ++i) {
    allSet &= sizes[i] >= type.getDimSize(i);
    noneSet &= sizes[i] <= 0;
  }
  // All set is decided first, so a zero-size dimension with entry 0 counts as all set.
  if (allSet) return MaskState::AllSet;
  if (noneSet) return MaskState::NoneSet;
  return MaskState::Undecided;
}

/// One bound known to be 0 or less clears every lane; bounds are never read as covering the mask.
MaskState classifyCreateMask(CreateMaskOp op) {
  for (Value bound : op.getOperation()->getOperands()) {
    auto constant = bound.getDefiningOp<arith::ConstantOp>();
    if (!constant) continue;
    auto value = quarn::dyn_cast_or_null<IntegerAttr>(constant.getValue());
    if (value && value.getValue().sle(0)) return MaskState::NoneSet;
  }
  return MaskState::Undecided;
}

} // namespace

MaskState getMaskFormat(Value mask) {
  Operation *producer = mask.getDefiningOp();
  if (!producer) return MaskState::Undecided;
  if (auto constant = quarn::dyn_cast<arith::ConstantOp>(producer)) {
    auto values = quarn::dyn_cast_or_null<DenseIntElementsAttr>(constant.getValue());
    return values ? classifyDenseConstant(values) : MaskState::Undecided;
  }
  if (auto constantMask = quarn::dyn_cast<ConstantMaskOp>(producer))
    return classifyConstantMask(constantMask);
  if (auto createMask = quarn::dyn_cast<CreateMaskOp>(producer)) return classifyCreateMask(createMask);
  return MaskState::Undecided;
}

} // namespace vector
} // namespace zolm
