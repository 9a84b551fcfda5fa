// vector.from_elements: builder, the element-count relation and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

void FromElementsOp::build(OpBuilder &, OperationState &state, Type resultType, ValueRange elements) {
  state.addOperands(elements);
  state.addTypes(resultType);
}

bool FromElementsOp::elementsMatchDest(FromElementsOp op) {
  auto type = quarn::cast<VectorType>(op->getResult(0).getType());
  auto elements = op.getElements();
  if (int64_t(elements.size()) != type.getNumElements()) return false;
  Type elementType = type.getElementType();
  for (Value element : elements)
    if (element.getType() != elementType) return false;
  return true;
}

quarn::ParseResult FromElementsOp::parse(OpAsmParser &parser, OperationState &state) {
  SMLoc operandsLoc = parser.getCurrentLocation();
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 8> elements;
  VectorType resultType;
  if (parser.parseOperandList(elements) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColon() || parser.parseType(resultType))
    return quarn::failure();
  // The operand types follow from the result type, so it is checked here, in the checker's words.
  if (resultType.isScalable() || quarn::isa<TokenType>(resultType.getElementType()))
    return parser.emitError(parser.getNameLoc())
           << "'dest' must be " << detail::getTypeConstraintSummary(13) << ", but got " << resultType;
  state.addTypes(resultType);
  // One operand per element, counted without a list of the type's size.
  return parser.resolveOperands(elements, resultType.getElementType(),
                                uint64_t(resultType.getNumElements()), operandsLoc, state.operands);
}

void FromElementsOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperands(getElements());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getType());
}

} // namespace vector
} // namespace zolm
