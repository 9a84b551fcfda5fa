// vector.step: builders, range inference and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

void StepOp::build(OpBuilder &, OperationState &state, Type resultType) { state.addTypes(resultType); }

void StepOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes) {
  state.addTypes(resultTypes);
}

void StepOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges>, SetIntRangeFn setResultRange) const {
  VectorType type = getType();
  // A scalable length is unknown until run time; an empty step has no value to bound, and [0, -1]
  // would be a malformed range.
  if (type.isScalable() || type.getDimSize(0) == 0) return;
  unsigned width = ConstantIntRanges::getStorageBitwidth(type);
  quarn::APInt zero(width, 0);
  quarn::APInt last(width, uint64_t(type.getDimSize(0) - 1));
  setResultRange(getResult(), ConstantIntRanges(zero, last, zero, last));
}

quarn::ParseResult StepOp::parse(OpAsmParser &parser, OperationState &state) {
  VectorType resultType;
  if (parser.parseOptionalAttrDict(state.attributes) || parser.parseColon() ||
      parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  return quarn::success();
}

void StepOp::print(OpAsmPrinter &printer) const {
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getType());
}

} // namespace vector
} // namespace zolm
