// vector.fma: builders, inference, the unroll shape and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Handles a three-operand op whose operands and result share one vector type. The builders store
// the operands in the order lhs, rhs, acc and either take the result type from the caller or have
// it inferred from acc. The parser reads one type and gives it to the result and to each operand,
// so the printer writes only the type of lhs.
void FMAOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                  Value acc) {
  build(builder, state, TypeRange(resultType), lhs, rhs, acc);
}

void FMAOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs, Value acc) {
  // The operands go in before the inference call, because the result type is derived from them.
  state.addOperands({lhs, rhs, acc});
  addInferredResultTypes(state);
}

void FMAOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value lhs, Value rhs,
                  Value acc) {
  state.addOperands({lhs, rhs, acc});
  state.addTypes(resultTypes);
}

quarn::LogicalResult FMAOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                             ValueRange operands, DictionaryAttr, PropertyRef,
                                             RegionRange, quarn::SmallVectorImpl<Type> &types) {
  // Index 2 is acc in the operand order that the builders and the parser keep; reordering the
  // operands would change which one supplies the result type.
  return zolm::detail::inferResultTypesFromOperand(operands, 2, 1, types);
}

bool FMAOp::hasOneType(FMAOp op) {
  // The lhs type serves as the reference, so three comparisons cover all four values.
  Type type = op.getLhs().getType();
  return op.getRhs().getType() == type && op.getAcc().getType() == type &&
         op.getResult().getType() == type;
}

UnrollShape FMAOp::getShapeForUnroll() const {
  auto type = quarn::dyn_cast<VectorType>(getLhs().getType());
  // Without a vector type there is no shape to unroll; otherwise the sizes are copied out, so
  // vector<4x8xf32> gives {4, 8}.
  if (!type) return std::nullopt;
  return quarn::SmallVector<int64_t, 4>(type.getShape().begin(), type.getShape().end());
}

// Assembly: $lhs `,` $rhs `,` $acc attr-dict `:` type($lhs), the one type of every operand and the result.

quarn::ParseResult FMAOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand lhs, rhs, acc;
  VectorType type;
  if (parser.parseOperand(lhs) || parser.parseComma() || parser.parseOperand(rhs) ||
      parser.parseComma() || parser.parseOperand(acc) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColon() ||
      parser.parseType(type))
    return quarn::failure();
  state.addTypes(type);
  // Operands are resolved in the order lhs, rhs, acc, the same order the builders use.
  if (parser.resolveOperand(lhs, type, state.operands) ||
      parser.resolveOperand(rhs, type, state.operands) ||
      parser.resolveOperand(acc, type, state.operands))
    return quarn::failure();
  return quarn::success();
}

void FMAOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getLhs() << ", " << getRhs() << ", " << getAcc();
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : " << getLhs().getType();
}

} // namespace vector
} // namespace zolm
