// vector.extract: builders, result-type and range inference, verification and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"

#include <algorithm>

namespace zolm {
namespace vector {


// Builders


void ExtractOp::build(OpBuilder &, OperationState &state, Value source, ValueRange dynamicPosition,
                      DenseI64ArrayAttr staticPosition) {
  state.addOperands(source);
  state.addOperands(dynamicPosition);
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  addInferredResultTypes(state);
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source) {
  int64_t rank = quarn::cast<VectorType>(source.getType()).getRank();
  quarn::SmallVector<int64_t, 4> zeros(size_t(rank), 0);
  build(builder, state, source, ValueRange(), builder.getDenseI64ArrayAttr(zeros));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source,
                      quarn::ArrayRef<int64_t> position) {
  build(builder, state, source, ValueRange(), builder.getDenseI64ArrayAttr(position));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source, int64_t position) {
  build(builder, state, source, quarn::ArrayRef<int64_t>(position));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source, OpFoldResult position) {
  build(builder, state, source, quarn::ArrayRef<OpFoldResult>(position));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source,
                      quarn::ArrayRef<OpFoldResult> position) {
  quarn::SmallVector<int64_t, 4> staticPosition;
  quarn::SmallVector<Value, 4> dynamicPosition;
  dispatchIndexOpFoldResults(position, dynamicPosition, staticPosition);
  build(builder, state, source, ValueRange(dynamicPosition),
        builder.getDenseI64ArrayAttr(staticPosition));
}

void ExtractOp::build(OpBuilder &, OperationState &state, Type resultType, Value source,
                      ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition) {
  state.addOperands(source);
  state.addOperands(dynamicPosition);
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  state.addTypes(resultType);
}

void ExtractOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source,
                      ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition) {
  state.addOperands(source);
  state.addOperands(dynamicPosition);
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  state.addTypes(resultTypes);
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                      ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, resultType, source, dynamicPosition,
        builder.getDenseI64ArrayAttr(staticPosition));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, Value source,
                      ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, source, dynamicPosition, builder.getDenseI64ArrayAttr(staticPosition));
}

void ExtractOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                      ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition) {
  build(builder, state, resultTypes, source, dynamicPosition,
        builder.getDenseI64ArrayAttr(staticPosition));
}


// Inference and queries


quarn::LogicalResult ExtractOp::inferReturnTypes(ZolmContext *, std::optional<Location> loc,
                                                 Adaptor adaptor, quarn::SmallVectorImpl<Type> &types) {
  Value source = adaptor.getSource();
  // Only reachable with hand-built IR that the verifier rejects; answer without reading a non-vector.
  auto vectorType = source ? quarn::dyn_cast<VectorType>(source.getType()) : VectorType();
  if (!vectorType) {
    if (loc) zolm::emitError(*loc) << "expected a vector source to infer the result type from";
    return quarn::failure();
  }
  size_t numIndices = adaptor.getStaticPosition().size();
  size_t rank = size_t(vectorType.getRank());
  if (numIndices == rank) {
    types.push_back(vectorType.getElementType());
    return quarn::success();
  }
  size_t first = std::min(numIndices, rank);
  quarn::ArrayRef<bool> scalable = vectorType.getScalableDims();
  quarn::ArrayRef<bool> trailingScalable =
      scalable.empty() ? scalable : scalable.drop_front(first);
  types.push_back(VectorType::get(vectorType.getShape().drop_front(first),
                                  vectorType.getElementType(), trailingScalable));
  return quarn::success();
}

quarn::SmallVector<OpFoldResult, 4> ExtractOp::getMixedPosition() const {
  return getMixedValues(getStaticPosition(), getDynamicPosition(), getContext());
}

void ExtractOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                  SetIntRangeFn setResultRange) const {
  setResultRange(getResult(), argRanges.front());
}


// Verification


bool ExtractOp::hasSameElementType(ExtractOp op) {
  auto elementOf = [](Type type) {
    if (auto shaped = quarn::dyn_cast<ShapedType>(type)) return shaped.getElementType();
    return type;
  };
  return elementOf(op.getResult().getType()) == elementOf(op.getSource().getType());
}

quarn::LogicalResult ExtractOp::verify() const {
  // Reported without the op-name prefix.
  if (auto resultType = quarn::dyn_cast<VectorType>(getResult().getType());
      resultType && resultType.getRank() == 0)
    return getOperation()->emitError()
           << "expected a scalar instead of a 0-d vector as the result type";
  quarn::ArrayRef<int64_t> position = getStaticPosition();
  size_t numMarkers = size_t(std::count(position.begin(), position.end(), kDynamic));
  if (numMarkers != getDynamicPosition().size())
    return emitOpError() << "mismatch between dynamic and static positions (kDynamic marker but no "
                            "corresponding dynamic position) -- this can only happen due to an "
                            "incorrect fold/rewrite";
  VectorType sourceType = getSourceVectorType();
  if (int64_t(position.size()) > sourceType.getRank())
    return emitOpError() << "expected position attribute of rank no greater than vector rank";
  for (size_t i = 0; i < position.size(); ++i) {
    int64_t entry = position[i];
    if (entry == kDynamic || entry == -1) continue;
    if (entry < 0 || entry >= sourceType.getDimSize(unsigned(i)))
      return emitOpError() << "expected position attribute #" << unsigned(i + 1)
                           << " to be a non-negative integer smaller than the corresponding vector "
                              "dimension or poison (-1)";
  }
  return quarn::success();
}


// Assembly


quarn::ParseResult ExtractOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> dynamicPosition;
  DenseI64ArrayAttr staticPosition;
  Type resultType;
  VectorType sourceType;
  if (parser.parseOperand(source) ||
      parseDynamicIndexList(parser, dynamicPosition, staticPosition))
    return quarn::failure();
  state.getOrAddProperties<Properties>().static_position = staticPosition;
  if (detail::parseOptionalAttrDictChecked<ExtractOp>(parser, state) ||
      parser.parseColonType(resultType) || parser.parseKeyword("from") ||
      parser.parseType(sourceType))
    return quarn::failure();
  state.addTypes(resultType);
  if (parser.resolveOperand(source, sourceType, state.operands) ||
      parser.resolveOperands(dynamicPosition, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  return quarn::success();
}

void ExtractOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  printDynamicIndexList(printer, getOperation(), getDynamicPosition(), getStaticPosition());
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"static_position"});
  printer << " : ";
  printer.printType(getResult().getType());
  printer << " from ";
  printer.printType(getSource().getType());
}

} // namespace vector
} // namespace zolm
