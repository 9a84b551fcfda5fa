// vector.yield: the terminator of vector.mask.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Builds, parses and prints the terminator that hands values out of a mask body, where yielding
// nothing is a valid form with its own builder. The text puts attributes first, then the operands,
// then their types.
void YieldOp::build(OpBuilder &, OperationState &) {}

void YieldOp::build(OpBuilder &, OperationState &state, ValueRange operands) {
  state.addOperands(operands);
}

quarn::ParseResult YieldOp::parse(OpAsmParser &parser, OperationState &state) {
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  // Remembered before the operands are read, so that a mismatch between operand and type counts is
  // reported at the operand list.
  SMLoc operandsLoc = parser.getCurrentLocation();
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  quarn::SmallVector<Type, 4> types;
  if (parser.parseOperandList(operands)) return quarn::failure();
  // Without operands there is no colon or type list, which matches the early return in the
  // printer.
  if (!operands.empty() && parser.parseColonTypeList(types)) return quarn::failure();
  return parser.resolveOperands(operands, types, operandsLoc, state.operands);
}

void YieldOp::print(OpAsmPrinter &printer) const {
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  if (getOperation()->getNumOperands() == 0) return;
  printer << ' ';
  printer.printOperands(getOperation()->getOperands());
  printer << " : ";
  printer.printTypes(getOperation()->getOperandTypes());
}

} // namespace vector
} // namespace zolm
