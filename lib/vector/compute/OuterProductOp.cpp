// vector.outerproduct: builders, verification, the mask type and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void OuterProductOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs, Value acc) {
  state.addOperands({lhs, rhs, acc});
  state.addTypes(acc.getType());
}

void OuterProductOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs,
                           Value rhs, Value acc, CombiningKindAttr kind) {
  build(builder, state, TypeRange(resultType), lhs, rhs, acc, kind);
}

void OuterProductOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value lhs,
                           Value rhs, Value acc, CombiningKindAttr kind) {
  state.addOperands({lhs, rhs});
  if (acc) state.addOperands(acc);
  if (kind) state.getOrAddProperties<Properties>().kind = kind;
  state.addTypes(resultTypes);
}

void OuterProductOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs,
                           Value rhs, Value acc, CombiningKind kind) {
  build(builder, state, TypeRange(resultType), lhs, rhs, acc,
        CombiningKindAttr::get(builder.getContext(), kind));
}

void OuterProductOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                           Value lhs, Value rhs, Value acc, CombiningKind kind) {
  build(builder, state, resultTypes, lhs, rhs, acc,
        CombiningKindAttr::get(builder.getContext(), kind));
}


// Verification and the mask type


bool OuterProductOp::hasLhsElementType(OuterProductOp op) {
  return getElementTypeOrSelf(op.getLhs().getType()) == op.getType().getElementType();
}

bool OuterProductOp::hasRhsElementType(OuterProductOp op) {
  return getElementTypeOrSelf(op.getRhs().getType()) == op.getType().getElementType();
}

quarn::LogicalResult OuterProductOp::verify() const {
  VectorType lhsType = getOperandVectorTypeLHS();
  VectorType resultType = getResultVectorType();
  if (lhsType.getRank() != 1) return emitOpError() << "expected 1-d vector for operand #1";
  if (auto rhsType = quarn::dyn_cast<VectorType>(getOperandTypeRHS())) {
    if (rhsType.getRank() != 1) return emitOpError() << "expected 1-d vector for operand #2";
    if (resultType.getRank() != 2) return emitOpError() << "expected 2-d vector result";
    if (lhsType.getDimSize(0) != resultType.getDimSize(0))
      return emitOpError() << "expected #1 operand dim to match result dim #1";
    if (rhsType.getDimSize(0) != resultType.getDimSize(1))
      return emitOpError() << "expected #2 operand dim to match result dim #2";
    if (lhsType.getScalableDims()[0] && !rhsType.getScalableDims()[0])
      return emitOpError() << "expected either both or only #2 operand dim to be scalable";
  } else {
    if (resultType.getRank() != 1) return emitOpError() << "expected 1-d vector result";
    if (lhsType.getDimSize(0) != resultType.getDimSize(0))
      return emitOpError() << "expected #1 operand dim to match result dim #1";
  }
  if (Value acc = getAcc(); acc && acc.getType() != Type(resultType))
    return emitOpError() << "expected operand #3 of same type as result type";
  if (!getKindAttr())
    return emitOpError() << "expected 'kind' attribute of type CombiningKind (e.g. 'vector.kind<add>')";
  if (!detail::isSupportedCombiningKind(getKind(), resultType.getElementType()))
    return emitOpError() << "unsupported outerproduct type";
  return quarn::success();
}

// vector.mask asks before the op's own checks have run, so a missing result, or one of another kind,
// gives no type.
Type OuterProductOp::getExpectedMaskType() const {
  if (getOperation()->getNumResults() == 0) return Type();
  auto type = quarn::dyn_cast<VectorType>(getOperation()->getResult(0).getType());
  if (!type) return Type();
  return VectorType::get(type.getShape(), IntegerType::get(getContext(), 1), type.getScalableDims());
}


// Assembly: operands, then (with an accumulator, or a kind other than add) the attribute dictionary,
// then `:` type(lhs) `,` type(rhs); the result type is inferred from the operand types.


quarn::ParseResult OuterProductOp::parse(OpAsmParser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 3> operands;
  Type lhsType, rhsType;
  // The dictionary's kind is checked here: op creation would replace a wrong one by the default.
  if (parser.parseOperandList(operands) ||
      detail::parseOptionalAttrDictChecked<OuterProductOp>(parser, state) || parser.parseColon() || parser.parseType(lhsType) || parser.parseComma() ||
      parser.parseType(rhsType))
    return quarn::failure();

  SMLoc nameLoc = parser.getNameLoc();
  if (operands.size() < 2) return parser.emitError(nameLoc) << "expected at least 2 operands";
  // The op holds at most one accumulator; a fourth name would otherwise be dropped unseen.
  if (operands.size() > 3) return parser.emitError(nameLoc) << "expected at most 3 operands";
  auto lhsVector = quarn::dyn_cast<VectorType>(lhsType);
  if (!lhsVector) return parser.emitError(nameLoc) << "expected vector type for operand #1";
  // The result type is read off the first dimensions, which 0-D vectors lack.
  if (lhsVector.getRank() == 0) return parser.emitError(nameLoc) << "expected 1-d vector for operand #1";
  auto rhsVector = quarn::dyn_cast<VectorType>(rhsType);
  if (rhsVector && rhsVector.getRank() == 0)
    return parser.emitError(nameLoc) << "expected 1-d vector for operand #2";

  VectorType resultType;
  if (rhsVector)
    resultType = VectorType::get({lhsVector.getDimSize(0), rhsVector.getDimSize(0)},
                                 lhsVector.getElementType(),
                                 {lhsVector.getScalableDims()[0], rhsVector.getScalableDims()[0]});
  else
    resultType = VectorType::get({lhsVector.getDimSize(0)}, lhsVector.getElementType(),
                                 {lhsVector.getScalableDims()[0]});

  if (!state.attributes.get("kind"))
    state.addAttribute("kind", CombiningKindAttr::get(parser.getContext(), CombiningKind::Add));

  if (parser.resolveOperand(operands[0], lhsType, state.operands) ||
      parser.resolveOperand(operands[1], rhsType, state.operands))
    return quarn::failure();
  if (operands.size() > 2 && parser.resolveOperand(operands[2], resultType, state.operands))
    return quarn::failure();
  state.addTypes(resultType);
  return quarn::success();
}

void OuterProductOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getLhs() << ", " << getRhs();
  if (Value acc = getAcc()) {
    printer << ", " << acc;
    printer.printOptionalAttrDict(getOperation()->getAttrs());
  } else {
    // Without an accumulator the default kind is left out, but anything else in the dictionary
    // (another kind, discardable attributes) is kept, or the text would read back differently.
    CombiningKindAttr kind = getKindAttr();
    if (kind && kind.getValue() == CombiningKind::Add)
      printer.printOptionalAttrDict(getOperation()->getAttrs(), {"kind"});
    else
      printer.printOptionalAttrDict(getOperation()->getAttrs());
  }
  printer << " : " << getLhs().getType() << ", " << getRhs().getType();
}

} // namespace vector
} // namespace zolm
