// Offsets, sizes and strides

#include "zolm/Interfaces/ViewLikeInterface.h"

#include "zolm/IR/BuiltinAttributes.h"

namespace zolm {

namespace {
// Tests whether strides are all 1 or offsets all 0, counting only constants known as attributes; a
// dynamic value fails the test even if it would equal the number at run time.
bool isConstant(OpFoldResult ofr, int64_t value) {
  auto attr = quarn::dyn_cast_or_null<IntegerAttr>(ofr.getAttribute());
  return attr && attr.getValue().getBitWidth() <= 64 && attr.getInt() == value;
}
} // namespace

bool OffsetSizeAndStrideOpInterface::hasUnitStride() const {
  // An empty list passes.
  for (OpFoldResult stride : getMixedStrides())
    if (!isConstant(stride, 1)) return false;
  return true;
}

bool OffsetSizeAndStrideOpInterface::hasZeroOffset() const {
  for (OpFoldResult offset : getMixedOffsets())
    if (!isConstant(offset, 0)) return false;
  return true;
}

} // namespace zolm
