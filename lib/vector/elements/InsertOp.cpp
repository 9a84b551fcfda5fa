// vector.insert: builders, position queries, result-type and range inference, verification and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"

#include <algorithm>

namespace zolm {
namespace vector {


// Builders


void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest) {
  int64_t rank = quarn::cast<VectorType>(dest.getType()).getRank();
  quarn::SmallVector<int64_t, 4> zeros(rank, 0);
  build(builder, state, valueToStore, dest, quarn::ArrayRef<int64_t>(zeros));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                     quarn::ArrayRef<int64_t> position) {
  quarn::SmallVector<OpFoldResult, 4> mixed;
  for (int64_t entry : position) mixed.push_back(builder.getI64IntegerAttr(entry));
  build(builder, state, valueToStore, dest, quarn::ArrayRef<OpFoldResult>(mixed));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                     int64_t position) {
  build(builder, state, valueToStore, dest, quarn::ArrayRef<int64_t>(position));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                     OpFoldResult position) {
  build(builder, state, valueToStore, dest, quarn::ArrayRef<OpFoldResult>(position));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                     quarn::ArrayRef<OpFoldResult> position) {
  quarn::SmallVector<int64_t, 4> staticPosition;
  quarn::SmallVector<Value, 4> dynamicPosition;
  dispatchIndexOpFoldResults(position, dynamicPosition, staticPosition);
  build(builder, state, valueToStore, dest, ValueRange(dynamicPosition),
        builder.getDenseI64ArrayAttr(staticPosition));
}

void InsertOp::build(OpBuilder &, OperationState &state, Value valueToStore, Value dest,
                     ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition) {
  state.addOperands(valueToStore);
  state.addOperands(dest);
  state.addOperands(dynamicPosition);
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  addInferredResultTypes(state);
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                     Value dest, ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition) {
  build(builder, state, TypeRange(resultType), valueToStore, dest, dynamicPosition, staticPosition);
}

void InsertOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value valueToStore,
                     Value dest, ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition) {
  state.addOperands(valueToStore);
  state.addOperands(dest);
  state.addOperands(dynamicPosition);
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  state.addTypes(resultTypes);
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                     Value dest, ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, resultType, valueToStore, dest, dynamicPosition,
        builder.getDenseI64ArrayAttr(staticPosition));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                     ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, valueToStore, dest, dynamicPosition,
        builder.getDenseI64ArrayAttr(staticPosition));
}

void InsertOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                     Value valueToStore, Value dest, ValueRange dynamicPosition,
                     quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, resultTypes, valueToStore, dest, dynamicPosition,
        builder.getDenseI64ArrayAttr(staticPosition));
}


// Queries


bool InsertOp::hasSameElementType(InsertOp op) {
  return getElementTypeOrSelf(op.getValueToStore().getType()) ==
         getElementTypeOrSelf(op->getResult(0).getType());
}

bool InsertOp::destMatchesResult(InsertOp op) {
  return op.getDest().getType() == op->getResult(0).getType();
}

quarn::SmallVector<OpFoldResult> InsertOp::getMixedPosition() const {
  quarn::SmallVector<OpFoldResult, 4> mixed =
      getMixedValues(getStaticPosition(), getDynamicPosition(), getContext());
  return quarn::SmallVector<OpFoldResult>(mixed.begin(), mixed.end());
}

bool InsertOp::hasDynamicPosition() const {
  auto dynamic = getDynamicPosition();
  return std::any_of(dynamic.begin(), dynamic.end(), [](Value value) { return bool(value); });
}

quarn::LogicalResult InsertOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                ValueRange operands, DictionaryAttr, PropertyRef,
                                                RegionRange,
                                                quarn::SmallVectorImpl<Type> &inferredReturnTypes) {
  return zolm::detail::inferResultTypesFromOperand(operands, 1, 1, inferredReturnTypes);
}

void InsertOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                 SetIntRangeFn setResultRange) const {
  setResultRange(getResult(), argRanges[0].rangeUnion(argRanges[1]));
}


// Verification


quarn::LogicalResult InsertOp::verify() const {
  auto sourceVectorType = quarn::dyn_cast<VectorType>(getValueToStoreType());
  if (sourceVectorType && sourceVectorType.getRank() == 0)
    return getOperation()->emitError()
           << "expected a scalar instead of a 0-d vector as the source operand";
  VectorType destType = getDestVectorType();
  quarn::ArrayRef<int64_t> position = getStaticPosition();
  // Every dynamic entry needs its operand: the folds and the printer pair them in order.
  size_t numDynamic = size_t(std::count(position.begin(), position.end(), kDynamic));
  if (numDynamic != getDynamicPosition().size())
    return emitOpError() << "expected " << numDynamic
                         << " dynamic position operands, one per dynamic entry, but found "
                         << getDynamicPosition().size();
  int64_t numEntries = int64_t(position.size());
  if (numEntries > destType.getRank())
    return emitOpError() << "expected position attribute of rank no greater than dest vector rank";
  if (sourceVectorType) {
    if (numEntries + sourceVectorType.getRank() != destType.getRank())
      return emitOpError()
             << "expected position attribute rank + source rank to match dest vector rank";
  } else if (numEntries != destType.getRank()) {
    return emitOpError() << "expected position attribute rank to match the dest vector rank";
  }
  for (int64_t i = 0; i < numEntries; ++i) {
    int64_t entry = position[i];
    if (entry == kDynamic || entry == -1) continue;
    if (entry < 0 || entry >= destType.getDimSize(unsigned(i)))
      return emitOpError() << "expected position attribute #" << (i + 1)
                           << " to be a non-negative integer smaller than the corresponding dest "
                              "vector dimension";
  }
  return quarn::success();
}


// Assembly


quarn::ParseResult InsertOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand valueToStore, dest;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> dynamicPosition;
  DenseI64ArrayAttr staticPosition;
  Type valueToStoreType;
  VectorType destType;
  if (parser.parseOperand(valueToStore) || parser.parseComma() || parser.parseOperand(dest) ||
      parseDynamicIndexList(parser, dynamicPosition, staticPosition))
    return quarn::failure();
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  if (detail::parseOptionalAttrDictChecked<InsertOp>(parser, state) || parser.parseColon() ||
      parser.parseType(valueToStoreType) || parser.parseKeyword("into") ||
      parser.parseType(destType))
    return quarn::failure();
  state.addTypes(destType);
  Type indexType = parser.getBuilder().getIndexType();
  if (parser.resolveOperand(valueToStore, valueToStoreType, state.operands) ||
      parser.resolveOperand(dest, destType, state.operands) ||
      parser.resolveOperands(dynamicPosition, indexType, state.operands))
    return quarn::failure();
  return quarn::success();
}

void InsertOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getValueToStore());
  printer << ", ";
  printer.printOperand(getDest());
  printer << ' ';
  printDynamicIndexList(printer, getOperation(), getDynamicPosition(), getStaticPosition());
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"static_position"});
  printer << " : ";
  printer.printType(getValueToStoreType());
  printer << " into ";
  printer.printType(getDest().getType());
}

} // namespace vector
} // namespace zolm
