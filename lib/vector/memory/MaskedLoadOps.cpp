// vector.maskedload and vector.expandload: builders, verification, the memref-cast fold of the masked
// load, interfaces and assembly. The two differ only in their mask constraint and that fold.
#include "vector/VectorOps.h"

#include "VectorInternal.h"
#include "memory/DirectMemoryCommon.h"

#include "zolm/Dialect/MemRef/MemRefOps.h"
#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"
#include "zolm/Dialect/Utils/VerificationUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

namespace {

// Appends base, indices, mask and pass-through in that order. The base stays operand 0, while the
// later positions move with the number of indices: with two indices the mask is operand 3 and the
// pass-through operand 4.
template <typename OpT> void buildMaskedLoad(OperationState &state, TypeRange resultTypes, Value base,
                                             ValueRange indices, Value mask, Value passThru,
                                             IntegerAttr alignment) {
  state.addOperands(base);
  state.addOperands(indices);
  state.addOperands(mask);
  state.addOperands(passThru);
  // The properties are touched only when an alignment is given; a null attribute leaves it absent.
  if (alignment) state.getOrAddProperties<typename OpT::Properties>().alignment = alignment;
  state.addTypes(resultTypes);
}

// Unlike verifyLoadStore, this has no explicit check on the memref's rank against the vector's or
// on its innermost stride. The folders that turn these ops into vector.load therefore test
// plainAccessVerifies first.
template <typename OpT> quarn::LogicalResult verifyMaskedLoad(OpT op) {
  MemRefType memRefType = op.getMemRefType();
  VectorType resultType = op.getVectorType();
  if (quarn::failed(verifyElementTypesMatch(op.getOperation(), memRefType, resultType, "base", "result")))
    return quarn::failure();
  // The count follows the memref's rank, whatever the rank of the vector: a rank-2 memref takes
  // two indices even for a rank-1 result.
  if (int64_t(op.getIndices().size()) != memRefType.getRank())
    return op.emitOpError() << "requires " << memRefType.getRank() << " indices";
  // Each result lane needs its own mask lane, so a result of 16 lanes does not go with a mask of
  // 8.
  if (!detail::haveSameSizes(resultType, op.getMaskVectorType()))
    return op.emitOpError() << "expected result shape to match mask shape";
  // The whole type must match, not just the shape. When the mask sets no lane, the folder replaces
  // the result directly with the pass-through value, which works only if the types are equal.
  if (op.getPassThru().getType() != resultType)
    return op.emitOpError() << "expected pass_thru of same type as result type";
  return quarn::success();
}

/// `%base[%i, ...], %mask, %pass_thru attr-dict : memref, mask, pass_thru into result`.
template <typename OpT> quarn::ParseResult parseMaskedLoad(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand base, mask, passThru;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  MemRefType memRefType;
  VectorType maskType, passThruType, resultType;
  // The pass-through and result types are read separately, so text in which they differ still
  // parses and is rejected later by verifyMaskedLoad. OpT selects the op whose attributes the
  // dictionary is checked against.
  if (parser.parseOperand(base) || detail::parseBracketedOperands(parser, indices) ||
      parser.parseComma() || parser.parseOperand(mask) || parser.parseComma() ||
      parser.parseOperand(passThru) || detail::parseOptionalAttrDictChecked<OpT>(parser, state) ||
      parser.parseColon() || parser.parseType(memRefType) || parser.parseComma() ||
      parser.parseType(maskType) || parser.parseComma() || parser.parseType(passThruType) ||
      parser.parseKeyword("into") || parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  // Must append in the order of buildMaskedLoad, since the base is looked up by position
  // elsewhere.
  if (parser.resolveOperand(base, memRefType, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands) ||
      parser.resolveOperand(mask, maskType, state.operands) ||
      parser.resolveOperand(passThru, passThruType, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Counterpart of parseMaskedLoad, with `into` before the result type. The dictionary is printed
// without an elision list, in contrast to the plain load.
template <typename OpT> void printMaskedLoad(OpT op, OpAsmPrinter &printer) {
  printer << ' ' << op.getBase();
  detail::printBracketedOperands(printer, op.getIndices());
  printer << ", " << op.getMask() << ", " << op.getPassThru();
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op.getBase().getType() << ", " << op.getMask().getType() << ", "
          << op.getPassThru().getType() << " into " << op.getResult().getType();
}

} // namespace


// vector.maskedload


void MaskedLoadOp::build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                         ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment) {
  // Turns the alignment into an attribute and continues in the overload below, which wraps the
  // type as a range of one.
  build(builder, state, Type(resultType), base, indices, mask, passThru,
        detail::alignmentAttrFor(builder, alignment));
}

void MaskedLoadOp::build(OpBuilder &, OperationState &state, Type resultType, Value base,
                         ValueRange indices, Value mask, Value passThru, IntegerAttr alignment) {
  // The explicit template argument decides which op's Properties receive the alignment.
  buildMaskedLoad<MaskedLoadOp>(state, TypeRange(resultType), base, indices, mask, passThru, alignment);
}

void MaskedLoadOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                         ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment) {
  // Keeps the caller's result range and converts only the alignment before going on to the next
  // overload.
  build(builder, state, resultTypes, base, indices, mask, passThru,
        detail::alignmentAttrFor(builder, alignment));
}

void MaskedLoadOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                         ValueRange indices, Value mask, Value passThru, IntegerAttr alignment) {
  buildMaskedLoad<MaskedLoadOp>(state, resultTypes, base, indices, mask, passThru, alignment);
}

// The checks are shared with the expanding load; only the op type, and so the op that reports the
// error, differs.
quarn::LogicalResult MaskedLoadOp::verify() const { return verifyMaskedLoad(*this); }

OpFoldResult MaskedLoadOp::fold(FoldAdaptor) const {
  // The fold works in place, so success is signalled with the op's own result and failure with an
  // empty one.
  if (quarn::succeeded(memref::foldMemRefCast(getOperation()))) return getResult();
  return {};
}

void MaskedLoadOp::getEffects(MemoryEffectList &effects) const {
  // The read on the base is declared without looking at the mask. A load whose mask is known to
  // set no lane is removed by its canonicalization pattern instead.
  detail::addBaseEffect<MemoryEffects::Read>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult MaskedLoadOp::bubbleDownCasts(OpBuilder &) const {
  // Operand 0 is the base, as appended by buildMaskedLoad; the results go along with it.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            getOperation()->getResults());
}

quarn::ParseResult MaskedLoadOp::parse(OpAsmParser &parser, OperationState &state) {
  // Naming the op explicitly is required, as OpT cannot be deduced from the arguments.
  return parseMaskedLoad<MaskedLoadOp>(parser, state);
}

void MaskedLoadOp::print(OpAsmPrinter &printer) const { printMaskedLoad(*this, printer); }


// vector.expandload


void ExpandLoadOp::build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                         ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment) {
  // Same route as in the masked load: convert the alignment, then the Type overload, then the
  // shared helper.
  build(builder, state, Type(resultType), base, indices, mask, passThru,
        detail::alignmentAttrFor(builder, alignment));
}

void ExpandLoadOp::build(OpBuilder &, OperationState &state, Type resultType, Value base,
                         ValueRange indices, Value mask, Value passThru, IntegerAttr alignment) {
  // Operand order is identical to the masked load, which lets one folder template and one printer
  // serve both ops.
  buildMaskedLoad<ExpandLoadOp>(state, TypeRange(resultType), base, indices, mask, passThru, alignment);
}

void ExpandLoadOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                         ValueRange indices, Value mask, Value passThru, IntegerAttr alignment) {
  // The result types are passed on unchecked; whether they fit the mask and pass-through is
  // settled in verify.
  buildMaskedLoad<ExpandLoadOp>(state, resultTypes, base, indices, mask, passThru, alignment);
}

quarn::LogicalResult ExpandLoadOp::verify() const { return verifyMaskedLoad(*this); }

void ExpandLoadOp::getEffects(MemoryEffectList &effects) const {
  // As with the masked load, the effect names the base and does not depend on how many lanes the
  // mask sets.
  detail::addBaseEffect<MemoryEffects::Read>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult ExpandLoadOp::bubbleDownCasts(OpBuilder &) const {
  // Relies on the base being operand 0, just like getEffects above.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            getOperation()->getResults());
}

quarn::ParseResult ExpandLoadOp::parse(OpAsmParser &parser, OperationState &state) {
  // Accepts the masked load's syntax, with the attributes checked against this op.
  return parseMaskedLoad<ExpandLoadOp>(parser, state);
}

void ExpandLoadOp::print(OpAsmPrinter &printer) const { printMaskedLoad(*this, printer); }

} // namespace vector
} // namespace zolm
