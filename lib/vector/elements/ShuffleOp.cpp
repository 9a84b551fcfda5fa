// vector.shuffle: builders, result-type inference, verification and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void ShuffleOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value v1, Value v2,
                      DenseI64ArrayAttr mask) {
  // The explicit TypeRange selects the overload that stores the types; passing resultType
  // unchanged would call this same overload again without end.
  build(builder, state, TypeRange(resultType), v1, v2, mask);
}

// The result type is inferred from v1 and the mask, so both are put into the state before the
// inference runs.
void ShuffleOp::build(OpBuilder &, OperationState &state, Value v1, Value v2, DenseI64ArrayAttr mask) {
  state.addOperands({v1, v2});
  state.getOrAddProperties<Properties>().mask = mask;
  addInferredResultTypes(state);
}

void ShuffleOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value v1, Value v2,
                      DenseI64ArrayAttr mask) {
  state.addOperands({v1, v2});
  state.getOrAddProperties<Properties>().mask = mask;
  state.addTypes(resultTypes);
}

void ShuffleOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value v1, Value v2,
                      quarn::ArrayRef<int64_t> mask) {
  build(builder, state, resultType, v1, v2, builder.getDenseI64ArrayAttr(mask));
}

void ShuffleOp::build(OpBuilder &builder, OperationState &state, Value v1, Value v2,
                      quarn::ArrayRef<int64_t> mask) {
  build(builder, state, v1, v2, builder.getDenseI64ArrayAttr(mask));
}

void ShuffleOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value v1,
                      Value v2, quarn::ArrayRef<int64_t> mask) {
  build(builder, state, resultTypes, v1, v2, builder.getDenseI64ArrayAttr(mask));
}


// Inference and verification


quarn::LogicalResult ShuffleOp::inferReturnTypes(ZolmContext *, std::optional<Location> location,
                                                 ShuffleOpAdaptor adaptor,
                                                 quarn::SmallVectorImpl<Type> &inferredReturnTypes) {
  // A missing v1 and a v1 that is not a vector both end in a null v1Type, so one check covers
  // them.
  Value v1 = adaptor.getV1();
  auto v1Type = v1 ? quarn::dyn_cast<VectorType>(v1.getType()) : VectorType();
  if (!v1Type) {
    if (location) zolm::emitError(*location) << "expected vector type";
    return quarn::failure();
  }
  // Without a mask there is no leading size; verification reports the missing mask.
  if (!adaptor.getMaskAttr()) return quarn::failure();
  int64_t maskLength = int64_t(adaptor.getMask().size());
  // An empty mask gets a leading size of 1 here, and verify then rejects it with its own message.
  quarn::SmallVector<int64_t, 4> shape{maskLength == 0 ? 1 : maskLength};
  // The mask replaces only the leading dimension and the rest come from v1: a 2x3 input with a
  // four-entry mask gives 4x3. A 0-D input has nothing to append, so the result is 1-D.
  if (v1Type.getRank() > 1) shape.append(v1Type.getShape().begin() + 1, v1Type.getShape().end());
  inferredReturnTypes.assign(1, VectorType::get(shape, v1Type.getElementType()));
  return quarn::success();
}

// verify compares ranks, sizes and the mask but no element types; this predicate and its v2 twin
// make that comparison.
bool ShuffleOp::v1MatchesResultElements(ShuffleOp op) {
  return getElementTypeOrSelf(op.getV1().getType()) == getElementTypeOrSelf(op->getResult(0).getType());
}

bool ShuffleOp::v2MatchesResultElements(ShuffleOp op) {
  return getElementTypeOrSelf(op.getV2().getType()) == getElementTypeOrSelf(op->getResult(0).getType());
}

quarn::LogicalResult ShuffleOp::verify() const {
  VectorType resultType = getResultVectorType();
  VectorType v1Type = getV1VectorType();
  VectorType v2Type = getV2VectorType();
  int64_t rank = resultType.getRank();
  // 0-D inputs are the one case where the ranks may differ: two of them shuffle into a 1-D result.
  bool zeroDInputs = v1Type.getRank() == 0 && v2Type.getRank() == 0 && rank == 1;
  if (!zeroDInputs && (v1Type.getRank() != rank || v2Type.getRank() != rank))
    return emitOpError() << "rank mismatch";
  // Dimension 0 is left out because the two inputs may differ there and the mask sets the size of
  // the result. The rank check above makes the index valid for all three types.
  for (int64_t i = 1; i < v1Type.getRank(); ++i) {
    int64_t size = resultType.getDimSize(unsigned(i));
    if (size != v1Type.getDimSize(unsigned(i)) || size != v2Type.getDimSize(unsigned(i)))
      return emitOpError() << "dimension mismatch";
  }
  quarn::ArrayRef<int64_t> mask = getMask();
  // Tested before the length comparison so that an empty mask gets its own message.
  if (mask.empty()) return emitOpError() << "invalid mask length";
  if (int64_t(mask.size()) != resultType.getDimSize(0)) return emitOpError() << "mask length mismatch";
  int64_t n1 = v1Type.getRank() == 0 ? 1 : v1Type.getDimSize(0);
  int64_t n2 = v2Type.getRank() == 0 ? 1 : v2Type.getDimSize(0);
  // Entries index the two inputs laid end to end, with -1 for a poison lane. With n1 = 2 and n2 =
  // 3, entry 4 is the last one accepted and 5 is rejected. The message counts positions from 1, so
  // mask[0] is reported as #1.
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i] != -1 && (mask[i] < 0 || mask[i] >= n1 + n2))
      return emitOpError() << "mask index #" << (i + 1) << " out of range";
  return quarn::success();
}


// Assembly


quarn::ParseResult ShuffleOp::parse(OpAsmParser &parser, OperationState &state) {
  // Taken before the operands are consumed, so that a resolution error points at the operand list.
  SMLoc operandsLoc = parser.getCurrentLocation();
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  DenseI64ArrayAttr mask;
  quarn::SmallVector<Type, 2> types;
  if (parser.parseOperandList(operands) || parser.parseCustomAttributeWithFallback(mask))
    return quarn::failure();
  state.getOrAddProperties<Properties>().mask = mask;
  if (detail::parseOptionalAttrDictChecked<ShuffleOp>(parser, state) || parser.parseColonTypeList(types) ||
      parser.resolveOperands(operands, types, operandsLoc, state.operands))
    return quarn::failure();
  // The text names only the operand types, so the result type is inferred as in the builder
  // without result types. This needs the operands resolved and the mask stored in the properties,
  // hence its place at the end.
  ShuffleOpAdaptor adaptor(ValueRange(state.operands), state.attributes.getDictionary(state.getContext()),
                           state.getOrAddProperties<Properties>());
  quarn::SmallVector<Type, 1> resultTypes;
  if (quarn::failed(inferReturnTypes(state.getContext(), state.location, adaptor, resultTypes)))
    return quarn::failure();
  state.addTypes(resultTypes);
  return quarn::success();
}

// Mirrors parse: operands, bare mask, attributes, operand types. The mask is left out of the
// dictionary because it is already printed, and the result type is not printed because parse
// infers it. Both operand types appear since their leading sizes may differ.
void ShuffleOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperands(getOperation()->getOperands());
  printer << ' ';
  printer.printStrippedAttrOrType(getMaskAttr());
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"mask"});
  printer << " : ";
  printer.printTypes(getOperation()->getOperandTypes());
}

} // namespace vector
} // namespace zolm
