// arith.select.

#include "zolm/Dialect/Arith/SelectOp.h"

#include "zolm/Dialect/Arith/CompareOps.h"

#include "ConstantFolding.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace arith {

// Implements a three-operand choice between two values: construction, verification, folding,
// textual form and range inference. Operands are stored as condition, true value, false value, and
// the builder, the parser and the range inference all depend on that order. The condition is
// either a plain i1 that picks a whole value or a shaped i1 that picks per element, and
// verification, parsing and printing each treat the two forms differently. Folding and range
// inference both take one side outright when the condition is known, with zero meaning the false
// value.
bool SelectOp::valuesMatchResult(SelectOp op) {
  Type type = op.getResult().getType();
  return op.getTrueValue().getType() == type && op.getFalseValue().getType() == type;
}

// The result type is taken from the true value, so the false value is expected to have the same
// type.
void SelectOp::build(OpBuilder &builder, OperationState &state, Value condition, Value trueValue,
                     Value falseValue) {
  build(builder, state, trueValue.getType(), condition, trueValue, falseValue);
}

void SelectOp::build(OpBuilder &, OperationState &state, Type resultType, Value condition,
                     Value trueValue, Value falseValue) {
  // This order must match the indices used in inferResultRanges, where 0 is the condition, 1 the
  // true value and 2 the false value.
  state.addOperands({condition, trueValue, falseValue});
  state.addTypes(resultType);
}

quarn::LogicalResult SelectOp::verify() const {
  // An i1 condition picks a whole value; a shaped one picks element-wise
  // and must match the result's kind and shape.
  auto conditionType = quarn::dyn_cast<ShapedType>(getCondition().getType());
  // A scalar condition has no shape to compare, so it is accepted with any result type, shaped
  // ones included.
  if (!conditionType) return quarn::success();
  Type resultType = getResult().getType();
  // For a vector<4xi32> result this is vector<4xi1>, and the condition type must equal it exactly.
  Type expected = getI1SameShape(resultType);
  if (!quarn::isa<ShapedType>(resultType) || expected != conditionType)
    return emitOpError() << "expected condition type to have the same shape as the result type, "
                            "expected "
                         << expected << ", but got " << Type(conditionType);
  return quarn::success();
}

// The cases run from those that reuse an existing value to the element-wise one that builds a
// constant. The first compares only the two values, so it also applies when the condition is
// unknown.
OpFoldResult SelectOp::fold(FoldAdaptor adaptor) const {
  Value trueValue = getTrueValue(), falseValue = getFalseValue();
  // select(c, x, x) -> x
  if (trueValue == falseValue) return trueValue;
  // select(true, x, y) -> x, select(false, x, y) -> y (also splat conditions)
  if (std::optional<quarn::APInt> condition = detail::getIntOrSplat(adaptor.getCondition()))
    return condition->isZero() ? falseValue : trueValue;
  // select(c, true, false) -> c for i1 results (and i1 vectors like c)
  Type type = getResult().getType();
  // The type check matters because a fold must return a value of the result type: a scalar i1
  // choosing between two vector<4xi1> constants cannot be replaced by the condition itself.
  if (getCondition().getType() == type && getElementTypeOrSelf(type).isSignlessInteger(1) &&
      detail::isIntOrSplatEqualTo(adaptor.getTrueValue(), 1) &&
      detail::isIntOrSplatEqualTo(adaptor.getFalseValue(), 0))
    return getCondition();
  // A non-splat constant condition over constant values, element-wise.
  return detail::constFoldSelect(adaptor.getCondition(), adaptor.getTrueValue(),
                                 adaptor.getFalseValue(), type);
}

// condition `,` true `,` false attr-dict `:` (condition-type `,`)? type
quarn::ParseResult SelectOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand condition, trueValue, falseValue;
  quarn::SmallVector<Type, 2> types;
  SMLoc typesLoc;
  if (parser.parseOperand(condition) || parser.parseComma() || parser.parseOperand(trueValue) ||
      parser.parseComma() || parser.parseOperand(falseValue) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColon())
    return quarn::failure();
  // Recorded before the list is read, so that the error about too many types points at its start.
  typesLoc = parser.getCurrentLocation();
  if (parser.parseTypeList(types)) return quarn::failure();
  if (types.size() > 2)
    return parser.emitError(typesLoc) << "expected the value type, or the condition type and the "
                                         "value type";
  // With a single type the condition is i1 and the type is that of the values; with two, the first
  // is the condition's. Either way the last entry is the value type.
  Type conditionType =
      types.size() == 2 ? types[0] : Type(IntegerType::get(parser.getContext(), 1));
  Type type = types.back();
  // Each call appends to state.operands, so the resolving order fixes the operand order.
  if (parser.resolveOperand(condition, conditionType, state.operands) ||
      parser.resolveOperand(trueValue, type, state.operands) ||
      parser.resolveOperand(falseValue, type, state.operands))
    return quarn::failure();
  state.addTypes(type);
  return quarn::success();
}

// Writes the form that parse reads back: "%c, %a, %b : i32" for a plain i1 condition, and "%c, %a,
// %b : vector<4xi1>, vector<4xi32>" for a shaped one.
void SelectOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getCondition() << ", " << getTrueValue() << ", " << getFalseValue();
  printer.printOptionalAttrDict(getOperation()->getDiscardableAttrDictionary().getValue());
  printer << " : ";
  // The condition type is written when it is not the plain i1.
  if (quarn::isa<ShapedType>(getCondition().getType())) printer << getCondition().getType() << ", ";
  printer << getResult().getType();
}

void SelectOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                 SetIntRangeFn setResultRange) const {
  if (argRanges.size() != 3) return;
  const ConstantIntRanges &onTrue = argRanges[1], &onFalse = argRanges[2];
  // A condition range holding one value means the same side is always taken, so that side's range
  // passes through without being widened by the other.
  if (std::optional<quarn::APInt> condition = argRanges[0].getConstantValue()) {
    setResultRange(getResult(), condition->isZero() ? onFalse : onTrue);
    return;
  }
  // A union is only meaningful between ranges of the same width; otherwise no range is reported.
  if (onTrue.getBitWidth() != onFalse.getBitWidth()) return;
  setResultRange(getResult(), onTrue.rangeUnion(onFalse));
}

} // namespace arith
} // namespace zolm
