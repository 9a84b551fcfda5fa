// tensor.cast, shape joins and the cast folding other ops use.

#include "zolm/Dialect/Tensor/TensorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace tensor {

std::optional<Type> joinShapes(Type a, Type b) {
  auto tensorA = quarn::dyn_cast<TensorType>(a);
  auto tensorB = quarn::dyn_cast<TensorType>(b);
  if (!tensorA || !tensorB || tensorA.getElementType() != tensorB.getElementType())
    return std::nullopt;
  auto rankedA = quarn::dyn_cast<RankedTensorType>(a);
  auto rankedB = quarn::dyn_cast<RankedTensorType>(b);
  if (!rankedA) return b;
  if (!rankedB) return a;
  if (rankedA.getRank() != rankedB.getRank() || rankedA.getEncoding() != rankedB.getEncoding())
    return std::nullopt;
  quarn::SmallVector<int64_t, 4> shape;
  for (int64_t i = 0; i < rankedA.getRank(); ++i) {
    int64_t sizeA = rankedA.getDimSize(unsigned(i));
    int64_t sizeB = rankedB.getDimSize(unsigned(i));
    if (ShapedType::isDynamic(sizeA)) shape.push_back(sizeB);
    else if (ShapedType::isDynamic(sizeB) || sizeA == sizeB) shape.push_back(sizeA);
    else return std::nullopt;
  }
  return Type(RankedTensorType::get(shape, rankedA.getElementType(), rankedA.getEncoding()));
}

bool preservesStaticInformation(Type target, Type source) {
  if (target == source) return true;
  auto rankedTarget = quarn::dyn_cast<RankedTensorType>(target);
  auto rankedSource = quarn::dyn_cast<RankedTensorType>(source);
  if (!rankedTarget || !rankedSource ||
      rankedTarget.getElementType() != rankedSource.getElementType() ||
      rankedTarget.getRank() != rankedSource.getRank() ||
      rankedTarget.getEncoding() != rankedSource.getEncoding())
    return false;
  for (int64_t i = 0; i < rankedTarget.getRank(); ++i)
    if (!rankedTarget.isDynamicDim(unsigned(i)) && rankedSource.isDynamicDim(unsigned(i)))
      return false;
  return true;
}

void CastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

bool CastOp::areCastCompatible(Type from, Type to) {
  auto fromTensor = quarn::dyn_cast<TensorType>(from);
  auto toTensor = quarn::dyn_cast<TensorType>(to);
  if (!fromTensor || !toTensor || fromTensor.getElementType() != toTensor.getElementType())
    return false;
  auto fromRanked = quarn::dyn_cast<RankedTensorType>(from);
  auto toRanked = quarn::dyn_cast<RankedTensorType>(to);
  if (!fromRanked || !toRanked) return true;
  if (fromRanked.getRank() != toRanked.getRank()) return false;
  for (int64_t i = 0; i < fromRanked.getRank(); ++i) {
    int64_t a = fromRanked.getDimSize(unsigned(i)), b = toRanked.getDimSize(unsigned(i));
    if (!ShapedType::isDynamic(a) && !ShapedType::isDynamic(b) && a != b) return false;
  }
  return true;
}

bool CastOp::canFoldIntoConsumerOp(CastOp castOp) {
  return castOp && quarn::isa<RankedTensorType>(castOp.getSource().getType()) &&
         preservesStaticInformation(castOp.getType(), castOp.getSource().getType());
}

bool CastOp::canFoldIntoProducerOp(CastOp castOp) {
  return castOp && quarn::isa<RankedTensorType>(castOp.getType()) &&
         preservesStaticInformation(castOp.getSource().getType(), castOp.getType());
}

quarn::LogicalResult CastOp::verify() const {
  if (areCastCompatible(getSource().getType(), getType())) return quarn::success();
  return emitOpError() << "operand type " << getSource().getType() << " and result type "
                       << getType() << " are cast incompatible";
}

OpFoldResult CastOp::fold(FoldAdaptor) const {
  Value source = getSource();
  // cast(x : T) : T -> x
  if (source.getType() == getType()) return source;
  auto inner = source.getDefiningOp<CastOp>();
  if (!inner) return {};
  Value innerSource = inner.getSource();
  // cast(cast(x : T) : U) : T -> x
  if (innerSource.getType() == getType()) return innerSource;
  // cast(cast(x)) -> cast(x) unless the middle type claims sizes that
  // neither end does: dropping it would drop that claim.
  std::optional<Type> sourceAndMiddle = joinShapes(innerSource.getType(), inner.getType());
  std::optional<Type> all =
      sourceAndMiddle ? joinShapes(*sourceAndMiddle, getType()) : std::nullopt;
  std::optional<Type> ends = joinShapes(innerSource.getType(), getType());
  if (!all || !ends || *all != *ends) return {};
  getOperation()->setOperand(0, innerSource);
  return getResult();
}

// `%x {attrs} : from-type to to-type`
quarn::ParseResult CastOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  Type from, to;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(from) || parser.parseKeyword("to") || parser.parseType(to) ||
      parser.resolveOperand(source, from, state.operands))
    return quarn::failure();
  state.addTypes(to);
  return quarn::success();
}

void CastOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getSource();
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : " << getSource().getType() << " to " << getType();
}

quarn::LogicalResult foldTensorCast(Operation *op) {
  bool folded = false;
  for (OpOperand &operand : op->getOpOperands()) {
    auto cast = operand.get().getDefiningOp<CastOp>();
    if (CastOp::canFoldIntoConsumerOp(cast)) {
      operand.set(cast.getSource());
      folded = true;
    }
  }
  return quarn::success(folded);
}

} // namespace tensor
} // namespace zolm
