// memref.cast, memref.memory_space_cast and the cast folding other ops use.

#include "zolm/Dialect/MemRef/MemRefOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace memref {

namespace {

/// Two sizes (or strides, offsets) that may describe the same run-time value.
bool compatible(int64_t a, int64_t b) {
  return ShapedType::isDynamic(a) || ShapedType::isDynamic(b) || a == b;
}

/// A static value on the result side that the source does not fix.
bool losesStaticInfo(int64_t source, int64_t result) {
  return ShapedType::isDynamic(source) && !ShapedType::isDynamic(result);
}

// `%x : from-type to to-type`
quarn::ParseResult parseCast(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  Type from, to;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(from) || parser.parseKeyword("to") || parser.parseType(to) ||
      parser.resolveOperand(source, from, state.operands))
    return quarn::failure();
  state.addTypes(to);
  return quarn::success();
}

void printCast(OpAsmPrinter &printer, Operation *op) {
  printer << ' ' << op->getOperand(0);
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op->getOperand(0).getType() << " to " << op->getResult(0).getType();
}

quarn::LogicalResult verifyCast(Operation *op, bool compatible) {
  if (compatible) return quarn::success();
  return op->emitOpError() << "operand type " << op->getOperand(0).getType() << " and result type "
                           << op->getResult(0).getType() << " are cast incompatible";
}

} // namespace


// memref.cast


void CastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

bool CastOp::areCastCompatible(Type from, Type to) {
  auto fromMemRef = quarn::dyn_cast<BaseMemRefType>(from);
  auto toMemRef = quarn::dyn_cast<BaseMemRefType>(to);
  if (!fromMemRef || !toMemRef) return false;
  if (fromMemRef.getElementType() != toMemRef.getElementType() ||
      fromMemRef.getMemorySpace() != toMemRef.getMemorySpace())
    return false;
  auto fromRanked = quarn::dyn_cast<MemRefType>(from);
  auto toRanked = quarn::dyn_cast<MemRefType>(to);
  // Unranked to unranked says nothing and is not a cast.
  if (!fromRanked || !toRanked) return fromRanked || toRanked;
  if (fromRanked.getRank() != toRanked.getRank()) return false;
  for (int64_t i = 0; i < fromRanked.getRank(); ++i)
    if (!compatible(fromRanked.getDimSize(unsigned(i)), toRanked.getDimSize(unsigned(i))))
      return false;
  if (fromRanked.getLayout() == toRanked.getLayout()) return true;
  quarn::SmallVector<int64_t, 4> fromStrides, toStrides;
  int64_t fromOffset = 0, toOffset = 0;
  if (quarn::failed(fromRanked.getStridesAndOffset(fromStrides, fromOffset)) ||
      quarn::failed(toRanked.getStridesAndOffset(toStrides, toOffset)))
    return false;
  if (!compatible(fromOffset, toOffset)) return false;
  for (size_t i = 0; i < fromStrides.size(); ++i)
    if (!compatible(fromStrides[i], toStrides[i])) return false;
  return true;
}

bool CastOp::canFoldIntoConsumerOp(CastOp castOp) {
  if (!castOp) return false;
  auto source = quarn::dyn_cast<MemRefType>(castOp.getSource().getType());
  auto result = quarn::dyn_cast<MemRefType>(castOp.getType());
  if (!source || !result || source.getRank() != result.getRank()) return false;
  for (int64_t i = 0; i < source.getRank(); ++i)
    if (losesStaticInfo(source.getDimSize(unsigned(i)), result.getDimSize(unsigned(i))))
      return false;
  quarn::SmallVector<int64_t, 4> sourceStrides, resultStrides;
  int64_t sourceOffset = 0, resultOffset = 0;
  if (quarn::failed(source.getStridesAndOffset(sourceStrides, sourceOffset)) ||
      quarn::failed(result.getStridesAndOffset(resultStrides, resultOffset)))
    return false;
  if (losesStaticInfo(sourceOffset, resultOffset)) return false;
  for (size_t i = 0; i < sourceStrides.size(); ++i)
    if (losesStaticInfo(sourceStrides[i], resultStrides[i])) return false;
  return true;
}

quarn::LogicalResult CastOp::verify() const {
  return verifyCast(getOperation(), areCastCompatible(getSource().getType(), getType()));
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
  // cast(cast(x)) -> cast(x) when the inner cast only forgets static
  // information and x itself casts to the result.
  if (canFoldIntoConsumerOp(inner) && areCastCompatible(innerSource.getType(), getType())) {
    getOperation()->setOperand(0, innerSource);
    return getResult();
  }
  return {};
}

quarn::ParseResult CastOp::parse(OpAsmParser &parser, OperationState &state) {
  return parseCast(parser, state);
}

void CastOp::print(OpAsmPrinter &printer) const { printCast(printer, getOperation()); }


// memref.memory_space_cast


void MemorySpaceCastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

bool MemorySpaceCastOp::areCastCompatible(Type from, Type to) {
  auto fromMemRef = quarn::dyn_cast<BaseMemRefType>(from);
  auto toMemRef = quarn::dyn_cast<BaseMemRefType>(to);
  if (!fromMemRef || !toMemRef || fromMemRef.getElementType() != toMemRef.getElementType())
    return false;
  auto fromRanked = quarn::dyn_cast<MemRefType>(from);
  auto toRanked = quarn::dyn_cast<MemRefType>(to);
  if (!fromRanked || !toRanked) return !fromRanked && !toRanked;
  return fromRanked.getShape() == toRanked.getShape() &&
         fromRanked.getLayout() == toRanked.getLayout();
}

quarn::LogicalResult MemorySpaceCastOp::verify() const {
  return verifyCast(getOperation(),
                    areCastCompatible(getSource().getType(), getDest().getType()));
}

OpFoldResult MemorySpaceCastOp::fold(FoldAdaptor) const {
  Value source = getSource();
  // memory_space_cast(x : T) : T -> x
  if (source.getType() == getDest().getType()) return source;
  auto inner = source.getDefiningOp<MemorySpaceCastOp>();
  if (!inner) return {};
  // Two casts differ from their source at most in the memory space.
  Value innerSource = inner.getSource();
  if (innerSource.getType() == getDest().getType()) return innerSource;
  getOperation()->setOperand(0, innerSource);
  return getResult();
}

quarn::ParseResult MemorySpaceCastOp::parse(OpAsmParser &parser, OperationState &state) {
  return parseCast(parser, state);
}

void MemorySpaceCastOp::print(OpAsmPrinter &printer) const { printCast(printer, getOperation()); }


// Cast folding into consumers


quarn::LogicalResult foldMemRefCast(Operation *op, Value inner) {
  bool folded = false;
  for (OpOperand &operand : op->getOpOperands()) {
    auto cast = operand.get().getDefiningOp<CastOp>();
    if (cast && operand.get() != inner && CastOp::canFoldIntoConsumerOp(cast)) {
      operand.set(cast.getSource());
      folded = true;
    }
  }
  return quarn::success(folded);
}

} // namespace memref
} // namespace zolm
