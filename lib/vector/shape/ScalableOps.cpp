// vector.scalable.extract and vector.scalable.insert: builders, the invariant predicates, result-type
// inference of the insert, and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Builds, checks, parses and prints the ops that read a subvector from a vector, or write one into
// it, at a constant position. Builders taking a plain integer convert it to a 64-bit integer
// attribute and forward to those taking an attribute, which store it as the pos property. Both ops
// share one rule, that the position is a multiple of the subvector's element count. In the text
// the position stands in brackets, so the parsers set the property themselves and the printers
// leave it out of the attribute dictionary.
static IntegerAttr makePosAttr(OpBuilder &builder, uint64_t pos) {
  return builder.getI64IntegerAttr(int64_t(pos));
}

/// Whether `pos` is a multiple of the element count of `type`. A zero count makes no multiple rather
/// than dividing by it.
static bool isMultipleOfLength(uint64_t pos, Type type) {
  auto vectorType = quarn::dyn_cast<VectorType>(type);
  // A type that is not a vector has no length to measure against and fails the check.
  if (!vectorType) return false;
  // For a scalable type this is the count without the runtime factor: with vector<[4]xf32>,
  // position 8 passes and position 6 does not.
  uint64_t length = uint64_t(vectorType.getNumElements());
  // The zero test must stay on the left, as it short-circuits the modulo.
  return length != 0 && pos % length == 0;
}

// vector.scalable.extract

void ScalableExtractOp::build(OpBuilder &, OperationState &state, Type resultType, Value source,
                              IntegerAttr pos) {
  state.addOperands(source);
  state.getOrAddProperties<Properties>().pos = pos;
  // The result type is the caller's choice and cannot be derived from the source, so unlike the
  // insert this op has no builder that infers it.
  state.addTypes(resultType);
}

void ScalableExtractOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                              Value source, IntegerAttr pos) {
  state.addOperands(source);
  state.getOrAddProperties<Properties>().pos = pos;
  state.addTypes(resultTypes);
}

void ScalableExtractOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                              Value source, uint64_t pos) {
  // The attribute argument selects the overload above, keeping the property setup in one place.
  build(builder, state, resultType, source, makePosAttr(builder, pos));
}

void ScalableExtractOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                              Value source, uint64_t pos) {
  build(builder, state, resultTypes, source, makePosAttr(builder, pos));
}

bool ScalableExtractOp::hasSameElementType(ScalableExtractOp op) {
  // Compares element types alone; the lengths of source and result may differ.
  return getElementTypeOrSelf(op.getSource().getType()) == getElementTypeOrSelf(op.getType());
}

bool ScalableExtractOp::isPosMultipleOfLength(ScalableExtractOp op) {
  // The subvector here is the result, so its length sets the allowed positions.
  return isMultipleOfLength(op.getPos(), op.getType());
}

quarn::ParseResult ScalableExtractOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  IntegerAttr pos;
  VectorType resultType, sourceType;
  // Passing the i64 type lets the text hold a bare number, as in "source[4]", with no type suffix.
  if (parser.parseOperand(source) || parser.parseLSquare() ||
      parser.parseAttribute(pos, parser.getBuilder().getI64Type()) || parser.parseRSquare())
    return quarn::failure();
  // Set directly from the brackets, before the optional dictionary that holds the remaining
  // attributes is parsed.
  state.getOrAddProperties<Properties>().pos = pos;
  // The result type comes first and the source type after "from", the reverse of the order in
  // which data flows.
  if (detail::parseOptionalAttrDictChecked<ScalableExtractOp>(parser, state) ||
      parser.parseColonType(resultType) || parser.parseKeyword("from") ||
      parser.parseType(sourceType))
    return quarn::failure();
  state.addTypes(resultType);
  return parser.resolveOperand(source, sourceType, state.operands);
}

void ScalableExtractOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  printer << '[';
  printer.printAttributeWithoutType(getPosAttr());
  printer << ']';
  // The position was already printed in brackets, so it is excluded here to avoid appearing twice.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"pos"});
  printer << " : ";
  printer.printType(getType());
  printer << " from ";
  printer.printType(getSource().getType());
}

// vector.scalable.insert

void ScalableInsertOp::build(OpBuilder &, OperationState &state, Type resultType,
                             Value valueToStore, Value dest, IntegerAttr pos) {
  // The value comes first and the destination second; inferReturnTypes depends on this order.
  state.addOperands({valueToStore, dest});
  state.getOrAddProperties<Properties>().pos = pos;
  state.addTypes(resultType);
}

void ScalableInsertOp::build(OpBuilder &, OperationState &state, Value valueToStore, Value dest,
                             IntegerAttr pos) {
  state.addOperands({valueToStore, dest});
  state.getOrAddProperties<Properties>().pos = pos;
  // Inference needs the operands in the state, so this call comes last.
  addInferredResultTypes(state);
}

void ScalableInsertOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                             Value valueToStore, Value dest, IntegerAttr pos) {
  state.addOperands({valueToStore, dest});
  state.getOrAddProperties<Properties>().pos = pos;
  // Given result types are recorded without comparison to the destination; hasDestType expresses
  // that requirement.
  state.addTypes(resultTypes);
}

void ScalableInsertOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                             Value valueToStore, Value dest, uint64_t pos) {
  build(builder, state, resultType, valueToStore, dest, makePosAttr(builder, pos));
}

void ScalableInsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore,
                             Value dest, uint64_t pos) {
  build(builder, state, valueToStore, dest, makePosAttr(builder, pos));
}

void ScalableInsertOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                             Value valueToStore, Value dest, uint64_t pos) {
  build(builder, state, resultTypes, valueToStore, dest, makePosAttr(builder, pos));
}

bool ScalableInsertOp::hasSameElementType(ScalableInsertOp op) {
  // Only the element types are compared, since the inserted value is normally shorter than the
  // destination.
  return getElementTypeOrSelf(op.getValueToStore().getType()) ==
         getElementTypeOrSelf(op.getDest().getType());
}

bool ScalableInsertOp::hasDestType(ScalableInsertOp op) {
  return op.getDest().getType() == op.getType();
}

bool ScalableInsertOp::isPosMultipleOfLength(ScalableInsertOp op) {
  // Here the subvector is the value being inserted, not the result as in the extract.
  return isMultipleOfLength(op.getPos(), op.getValueToStore().getType());
}

quarn::LogicalResult ScalableInsertOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                        ValueRange operands, DictionaryAttr,
                                                        PropertyRef, RegionRange,
                                                        quarn::SmallVectorImpl<Type> &types) {
  // Operand 1 is the destination, and the result has its type because an insert changes elements
  // but not the shape.
  return zolm::detail::inferResultTypesFromOperand(operands, 1, 1, types);
}

quarn::ParseResult ScalableInsertOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand valueToStore, dest;
  IntegerAttr pos;
  VectorType valueType, destType;
  if (parser.parseOperand(valueToStore) || parser.parseComma() || parser.parseOperand(dest) ||
      parser.parseLSquare() ||
      parser.parseAttribute(pos, parser.getBuilder().getI64Type()) || parser.parseRSquare())
    return quarn::failure();
  // As in the extract, the bracketed position becomes the property before the dictionary is read.
  state.getOrAddProperties<Properties>().pos = pos;
  if (detail::parseOptionalAttrDictChecked<ScalableInsertOp>(parser, state) ||
      parser.parseColonType(valueType) || parser.parseKeyword("into") ||
      parser.parseType(destType))
    return quarn::failure();
  // The destination type doubles as the result type, so a parsed op meets hasDestType by
  // construction.
  state.addTypes(destType);
  // Resolving the value before the destination produces the same operand order as the builders.
  if (parser.resolveOperand(valueToStore, valueType, state.operands) ||
      parser.resolveOperand(dest, destType, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Writes the form that parse reads, "value, dest[pos] : valueType into destType", so the two
// methods must change together.
void ScalableInsertOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getValueToStore());
  printer << ", ";
  printer.printOperand(getDest());
  printer << '[';
  printer.printAttributeWithoutType(getPosAttr());
  printer << ']';
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"pos"});
  printer << " : ";
  printer.printType(getValueToStore().getType());
  printer << " into ";
  printer.printType(getDest().getType());
}

} // namespace vector
} // namespace zolm
