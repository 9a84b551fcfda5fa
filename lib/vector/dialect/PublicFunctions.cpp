// Conversions between constant indices, values and integers, and the vector subscript type and
// attribute: small helpers for passes that build vector IR.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/ConstantOps.h"

#include <cassert>

namespace zolm {
namespace vector {

// Moves between index constants, attributes and plain integers for code that builds vector IR.
// Both getAsIntegers overloads only read, keep the input order and need constant input, while
// getAsValues may create new ops through the builder. The remaining helpers fix the subscript
// element type to i64 and close a region body.
quarn::SmallVector<int64_t> getAsIntegers(quarn::ArrayRef<Value> values) {
  quarn::SmallVector<int64_t> integers;
  integers.reserve(values.size());
  for (Value value : values) {
    auto constant = value.getDefiningOp<arith::ConstantIndexOp>();
    assert(constant && "getAsIntegers expects values defined by arith.constant of index type");
    integers.push_back(constant.value());
  }
  return integers;
}

quarn::SmallVector<int64_t> getAsIntegers(quarn::ArrayRef<OpFoldResult> foldResults) {
  quarn::SmallVector<int64_t> integers;
  integers.reserve(foldResults.size());
  for (OpFoldResult foldResult : foldResults) {
    auto attr = quarn::dyn_cast<IntegerAttr>(foldResult);
    assert(attr && "getAsIntegers expects integer attributes");
    // Sign-extended, so an 8-bit attribute with all bits set reads as -1, not 255.
    integers.push_back(attr.getValue().getSExtValue());
  }
  return integers;
}

quarn::SmallVector<Value> getAsValues(OpBuilder &builder, Location loc,
                                      quarn::ArrayRef<OpFoldResult> foldResults) {
  quarn::SmallVector<Value> values;
  values.reserve(foldResults.size());
  for (OpFoldResult foldResult : foldResults) {
    if (Attribute attr = foldResult.getAttribute()) {
      auto integer = quarn::dyn_cast<IntegerAttr>(attr);
      assert(integer && "getAsValues expects integer attributes");
      // The constant has index type whatever the attribute's type was: a 32-bit 7 becomes an index
      // constant 7.
      values.push_back(
          arith::ConstantIndexOp::create(builder, loc, integer.getValue().getSExtValue()));
    } else {
      // Existing values pass through in place, so result i still belongs to entry i.
      values.push_back(foldResult.getValue());
    }
  }
  return values;
}

IntegerType getVectorSubscriptType(Builder &builder) { return builder.getI64Type(); }

ArrayAttr getVectorSubscriptAttr(Builder &builder, quarn::ArrayRef<int64_t> values) {
  return builder.getI64ArrayAttr(values);
}

// The yield carries no operands, which suits bodies that produce no results.
void buildTerminatedBody(OpBuilder &builder, Location loc) { YieldOp::create(builder, loc); }

} // namespace vector
} // namespace zolm
