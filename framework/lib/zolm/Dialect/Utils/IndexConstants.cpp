// Index constants for the static entries of mixed lists.

#include "zolm/Dialect/Utils/StaticValueUtils.h"

#include "zolm/Dialect/Arith/ConstantOps.h"

#include <cassert>

namespace zolm {

// Turns static or dynamic index entries into SSA values: an entry that already is a value is
// returned untouched, and an integer attribute becomes a new index constant op at the builder's
// insertion point.
Value getValueOrCreateConstantIndexOp(OpBuilder &builder, Location loc, OpFoldResult ofr) {
  if (Value value = ofr.getValue()) return value;
  std::optional<int64_t> constant = getConstantIntValue(ofr);
  assert(constant && "a static entry is an integer attribute of at most 64 bits");
  return arith::ConstantIndexOp::create(builder, loc, constant.value_or(0)).getResult();
}

// Keeps order and length, so result i belongs to entry i; an empty list creates no ops.
quarn::SmallVector<Value, 4> getValueOrCreateConstantIndexOp(OpBuilder &builder, Location loc,
                                                             quarn::ArrayRef<OpFoldResult> ofrs) {
  quarn::SmallVector<Value, 4> values;
  values.reserve(ofrs.size());
  for (OpFoldResult ofr : ofrs) values.push_back(getValueOrCreateConstantIndexOp(builder, loc, ofr));
  return values;
}

} // namespace zolm
