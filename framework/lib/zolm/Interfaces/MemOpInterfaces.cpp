// Alignment of memory ops

#include "zolm/Interfaces/MemOpInterfaces.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Operation.h"

#include "quarn/MathExtras.h"

namespace zolm {
namespace detail {

// Reads an op's alignment attribute and accepts only positive powers of two: 16 is returned, while
// 0, -8 and 12 count as no alignment.
quarn::MaybeAlign getAlignmentAttrValue(Operation *op) {
  auto attr = quarn::dyn_cast_or_null<IntegerAttr>(op->getAttr("alignment"));
  // The width is tested before the value is narrowed to int64_t.
  if (!attr || attr.getValue().getBitWidth() > 64) return quarn::MaybeAlign();
  int64_t value = attr.getValue().getSExtValue();
  if (value <= 0 || !quarn::isPowerOf2_64(uint64_t(value))) return quarn::MaybeAlign();
  return quarn::MaybeAlign(uint64_t(value));
}

} // namespace detail
} // namespace zolm
