// vector.create_mask: builders, verification, assembly, and the query for constant multiples of
// `vector.vscale` that its folder relies on.
#include "vector/VectorOps.h"

#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Gives vector.create_mask its construction, checking and text form, with one index operand as the
// bound of each mask dimension. The builders append whatever bounds they are given, so a wrong
// count surfaces only in verification. Parsing and printing mirror each other and spell out just
// the result type. The multiplier query stands apart from the op: it inspects the producer of a
// single bound.
void CreateMaskOp::build(OpBuilder &, OperationState &state, Type resultType, ValueRange operands) {
  state.addOperands(operands);
  state.addTypes(resultType);
}

void CreateMaskOp::build(OpBuilder &builder, OperationState &state, VectorType resultType,
                         quarn::ArrayRef<OpFoldResult> maskDimSizes) {
  // Sizes are appended in dimension order, and the attribute ones first become index constants,
  // because the op takes its bounds only as operands.
  for (OpFoldResult size : maskDimSizes)
    state.addOperands(getValueOrCreateConstantIndexOp(builder, state.location, size));
  state.addTypes(resultType);
}

quarn::LogicalResult CreateMaskOp::verify() const {
  VectorType type = getType();
  unsigned numOperands = getOperation()->getNumOperands();
  // A 0-D vector still has one lane, so it needs one bound, where the rank rule below would ask
  // for none.
  if (type.getRank() == 0) {
    if (numOperands != 1)
      return emitOpError() << "must specify exactly one operand for 0-D create_mask";
  } else if (numOperands != unsigned(type.getRank())) {
    return emitOpError() << "must specify an operand for each result vector dimension";
  }
  return quarn::success();
}

quarn::ParseResult CreateMaskOp::parse(OpAsmParser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  quarn::SmallVector<Type, 1> types;
  if (parser.parseOperandList(operands) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonTypeList(types))
    return quarn::failure();
  state.addTypes(types);
  return parser.resolveOperands(operands, parser.getBuilder().getIndexType(), state.operands);
}

void CreateMaskOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperands(getOperation()->getOperands());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printTypes(getOperation()->getResultTypes());
}

std::optional<int64_t> getConstantVscaleMultiplier(Value value) {
  if (value.getDefiningOp<VectorScaleOp>()) return 1;
  auto mul = value.getDefiningOp<arith::MulIOp>();
  if (!mul) return std::nullopt;
  Value lhs = mul.getLhs();
  Value rhs = mul.getRhs();
  // The constant may stand on either side: vscale * 4 and 4 * vscale both give 4. Two vscale
  // factors give no multiplier, since neither is a constant.
  if (lhs.getDefiningOp<VectorScaleOp>()) return getConstantIntValue(rhs);
  if (rhs.getDefiningOp<VectorScaleOp>()) return getConstantIntValue(lhs);
  return std::nullopt;
}

} // namespace vector
} // namespace zolm
