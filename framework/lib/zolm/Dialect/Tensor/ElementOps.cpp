// tensor.extract and tensor.insert.

#include "zolm/Dialect/Tensor/TensorOps.h"

#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace tensor {

namespace {

quarn::LogicalResult verifyIndexCount(Operation *op, RankedTensorType type, size_t numIndices) {
  if (int64_t(numIndices) == type.getRank()) return quarn::success();
  return op->emitOpError() << "expects " << type.getRank() << " indices, one per dimension, but got "
                           << int64_t(numIndices);
}

/// The element of `dense` at constant `indices`, when every index is known
/// and in range.
Attribute elementAt(DenseElementsAttr dense, quarn::ArrayRef<Attribute> indices) {
  auto type = quarn::dyn_cast<RankedTensorType>(dense.getType());
  if (!type || int64_t(indices.size()) != type.getRank()) return {};
  quarn::SmallVector<int64_t, 4> position;
  for (size_t i = 0; i < indices.size(); ++i) {
    std::optional<int64_t> index = getConstantIntValue(indices[i]);
    if (!index || *index < 0 || *index >= type.getDimSize(unsigned(i))) return {};
    position.push_back(*index);
  }
  int64_t linear = linearize(position, computeSuffixProduct(type.getShape()));
  return dense.getValues<Attribute>()[size_t(linear)];
}

// `%t[%i, %j] {attrs} : tensor-type`, after any leading operands.
quarn::ParseResult parseIndexedTensor(OpAsmParser &parser, OperationState &state,
                                      RankedTensorType &type) {
  OpAsmParser::UnresolvedOperand tensor;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  if (parser.parseOperand(tensor) ||
      parser.parseOperandList(indices, AsmParser::Delimiter::Square) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(type) ||
      parser.resolveOperand(tensor, type, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  return quarn::success();
}

void printIndexedTensor(OpAsmPrinter &printer, Operation *op, Value tensor, OperandRange indices) {
  printer << tensor << '[';
  printer.printOperands(indices);
  printer << ']';
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << tensor.getType();
}

} // namespace


// tensor.extract


bool ExtractOp::resultIsElementType(ExtractOp op) {
  return op.getResult().getType() == op.getTensorType().getElementType();
}

void ExtractOp::build(OpBuilder &, OperationState &state, Value tensor, ValueRange indices) {
  state.addOperands(tensor);
  state.addOperands(indices);
  auto type = quarn::dyn_cast<RankedTensorType>(tensor.getType());
  assert(type && "tensor.extract reads a ranked tensor");
  state.addTypes(type.getElementType());
}

quarn::LogicalResult ExtractOp::verify() const {
  return verifyIndexCount(getOperation(), getTensorType(), getIndices().size());
}

OpFoldResult ExtractOp::fold(FoldAdaptor adaptor) const {
  quarn::ArrayRef<Attribute> constants = adaptor.getOperands();
  // extract(splat c) -> c; extract(dense<...>, constant indices) -> element
  if (auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(constants[0])) {
    if (dense.isSplat()) return dense.getSplatValue<Attribute>();
    if (Attribute element = elementAt(dense, constants.drop_front())) return element;
  }
  // extract(insert(v, t, i), i) -> v
  if (auto insert = getTensor().getDefiningOp<InsertOp>();
      insert && ValueRange(insert.getIndices()) == ValueRange(getIndices()))
    return insert.getScalar();
  if (quarn::succeeded(foldTensorCast(getOperation()))) return getResult();
  return {};
}

quarn::ParseResult ExtractOp::parse(OpAsmParser &parser, OperationState &state) {
  RankedTensorType type;
  if (parseIndexedTensor(parser, state, type)) return quarn::failure();
  state.addTypes(type.getElementType());
  return quarn::success();
}

void ExtractOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printIndexedTensor(printer, getOperation(), getTensor(), getIndices());
}


// tensor.insert


bool InsertOp::scalarIsElementType(InsertOp op) {
  return op.getScalar().getType() == op.getDestType().getElementType();
}

bool InsertOp::destMatchesResult(InsertOp op) {
  return op.getDest().getType() == op.getResult().getType();
}

void InsertOp::build(OpBuilder &, OperationState &state, Value scalar, Value dest,
                     ValueRange indices) {
  state.addOperands({scalar, dest});
  state.addOperands(indices);
  state.addTypes(dest.getType());
}

quarn::LogicalResult InsertOp::verify() const {
  return verifyIndexCount(getOperation(), getDestType(), getIndices().size());
}

OpFoldResult InsertOp::fold(FoldAdaptor adaptor) const {
  // insert(extract(t, i), t, i) -> t
  if (auto extract = getScalar().getDefiningOp<ExtractOp>();
      extract && extract.getTensor() == getDest() &&
      ValueRange(extract.getIndices()) == ValueRange(getIndices()))
    return getDest();
  // insert(c, splat c, i) -> splat c
  quarn::ArrayRef<Attribute> constants = adaptor.getOperands();
  if (auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(constants[1]);
      dense && dense.isSplat() && constants[0] && dense.getSplatValue<Attribute>() == constants[0])
    return dense;
  return {};
}

// `%v into %t[%i] {attrs} : tensor-type`
quarn::ParseResult InsertOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand scalar;
  if (parser.parseOperand(scalar) || parser.parseKeyword("into")) return quarn::failure();
  // The scalar comes first among the operands but takes its type from the
  // tensor: resolve it afterwards and move it to the front.
  RankedTensorType type;
  if (parseIndexedTensor(parser, state, type)) return quarn::failure();
  quarn::SmallVector<Value, 1> resolved;
  if (parser.resolveOperand(scalar, type.getElementType(), resolved)) return quarn::failure();
  state.operands.insert(state.operands.begin(), resolved.front());
  state.addTypes(type);
  return quarn::success();
}

void InsertOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getScalar() << " into ";
  printIndexedTensor(printer, getOperation(), getDest(), getIndices());
}

} // namespace tensor
} // namespace zolm
