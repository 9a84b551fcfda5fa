// vector.maskedstore and vector.compressstore: builders, verification, the memref-cast fold of the
// masked store, interfaces and assembly. The two differ only in their mask constraint, that fold and the
// argument order of one builder.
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

// Appends base, indices, mask and value. The base is operand 0 here and the value comes last,
// whereas vector.store puts the value first, so operand numbers must not be copied between the
// two.
template <typename OpT> void buildMaskedStore(OperationState &state, TypeRange resultTypes, Value base,
                                              ValueRange indices, Value mask, Value valueToStore,
                                              IntegerAttr alignment) {
  state.addOperands(base);
  state.addOperands(indices);
  state.addOperands(mask);
  state.addOperands(valueToStore);
  // Without an alignment the properties are not touched, so its absence stays distinguishable from
  // a given number.
  if (alignment) state.getOrAddProperties<typename OpT::Properties>().alignment = alignment;
  state.addTypes(resultTypes);
}

// Three checks suffice, as there is no pass-through to compare. Rank against the vector and
// innermost stride get no explicit check, so a store accepted here may still be refused as a
// vector.store; the folder tests for that before rewriting.
template <typename OpT> quarn::LogicalResult verifyMaskedStore(OpT op) {
  MemRefType memRefType = op.getMemRefType();
  VectorType valueType = op.getVectorType();
  if (quarn::failed(
          verifyElementTypesMatch(op.getOperation(), memRefType, valueType, "base", "valueToStore")))
    return quarn::failure();
  // One index per memref dimension: a rank-3 memref takes three, even when the stored vector has
  // rank 1.
  if (int64_t(op.getIndices().size()) != memRefType.getRank())
    return op.emitOpError() << "requires " << memRefType.getRank() << " indices";
  // Every stored lane is paired with one mask lane, so a value of 4 lanes needs a mask of 4.
  if (!detail::haveSameSizes(valueType, op.getMaskVectorType()))
    return op.emitOpError() << "expected valueToStore shape to match mask shape";
  return quarn::success();
}

/// `%base[%i, ...], %mask, %value attr-dict : memref, mask, value`.
template <typename OpT> quarn::ParseResult parseMaskedStore(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand base, mask, valueToStore;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  MemRefType memRefType;
  VectorType maskType, valueType;
  // The dictionary sits between the operands and the colon, and the three types follow in operand
  // order. Any failing step ends the chain, so nothing is resolved from half-read text.
  if (parser.parseOperand(base) || detail::parseBracketedOperands(parser, indices) ||
      parser.parseComma() || parser.parseOperand(mask) || parser.parseComma() ||
      parser.parseOperand(valueToStore) || detail::parseOptionalAttrDictChecked<OpT>(parser, state) ||
      parser.parseColon() || parser.parseType(memRefType) || parser.parseComma() ||
      parser.parseType(maskType) || parser.parseComma() || parser.parseType(valueType))
    return quarn::failure();
  // The sequence has to match buildMaskedStore: `%m[%i], %k, %v` yields m, i, k, v.
  if (parser.resolveOperand(base, memRefType, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands) ||
      parser.resolveOperand(mask, maskType, state.operands) ||
      parser.resolveOperand(valueToStore, valueType, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Mirrors parseMaskedStore token by token. The index types are not printed, because the parser
// gives each index the index type.
template <typename OpT> void printMaskedStore(OpT op, OpAsmPrinter &printer) {
  printer << ' ' << op.getBase();
  detail::printBracketedOperands(printer, op.getIndices());
  printer << ", " << op.getMask() << ", " << op.getValueToStore();
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op.getBase().getType() << ", " << op.getMask().getType() << ", "
          << op.getValueToStore().getType();
}

} // namespace


// vector.maskedstore


void MaskedStoreOp::build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                          Value mask, Value valueToStore, quarn::MaybeAlign alignment) {
  // Calls the helper directly instead of another overload. The empty range stands for the missing
  // results.
  buildMaskedStore<MaskedStoreOp>(state, TypeRange(), base, indices, mask, valueToStore,
                                  detail::alignmentAttrFor(builder, alignment));
}

void MaskedStoreOp::build(OpBuilder &, OperationState &state, Value base, ValueRange indices,
                          Value mask, Value valueToStore, IntegerAttr alignment) {
  // Takes a ready attribute, which may be null to leave the alignment unset.
  buildMaskedStore<MaskedStoreOp>(state, TypeRange(), base, indices, mask, valueToStore, alignment);
}

void MaskedStoreOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                          ValueRange indices, Value mask, Value valueToStore, IntegerAttr alignment) {
  // The caller's result types are forwarded as given, where the two forms above fix them to none.
  buildMaskedStore<MaskedStoreOp>(state, resultTypes, base, indices, mask, valueToStore, alignment);
}

quarn::LogicalResult MaskedStoreOp::verify() const { return verifyMaskedStore(*this); }

quarn::LogicalResult MaskedStoreOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &) const {
  // A store has no value to return, so success by itself means that the op was changed in place.
  return memref::foldMemRefCast(getOperation());
}

void MaskedStoreOp::getEffects(MemoryEffectList &effects) const {
  // Operand 0 is the base in this operand order; for vector.store the same effect is placed on
  // operand 1.
  detail::addBaseEffect<MemoryEffects::Write>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult MaskedStoreOp::bubbleDownCasts(OpBuilder &) const {
  // The position follows buildMaskedStore, and the range is empty because the store yields nothing
  // to retype.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            ValueRange());
}

quarn::ParseResult MaskedStoreOp::parse(OpAsmParser &parser, OperationState &state) {
  // The template argument ties the dictionary check to this op and cannot be deduced.
  return parseMaskedStore<MaskedStoreOp>(parser, state);
}

void MaskedStoreOp::print(OpAsmPrinter &printer) const { printMaskedStore(*this, printer); }


// vector.compressstore


void CompressStoreOp::build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                            Value valueToStore, Value mask, quarn::MaybeAlign alignment) {
  // This overload takes the value before the mask, the reverse of the two below. Both are plain
  // Values, so swapped arguments still compile; the call here puts them back into the helper's
  // order, mask first.
  buildMaskedStore<CompressStoreOp>(state, TypeRange(), base, indices, mask, valueToStore,
                                    detail::alignmentAttrFor(builder, alignment));
}

void CompressStoreOp::build(OpBuilder &, OperationState &state, Value base, ValueRange indices,
                            Value mask, Value valueToStore, IntegerAttr alignment) {
  // Here the mask comes before the value. The type of the last argument selects the overload and
  // with it the meaning of the two Values: an IntegerAttr means mask first, a MaybeAlign means
  // value first.
  buildMaskedStore<CompressStoreOp>(state, TypeRange(), base, indices, mask, valueToStore, alignment);
}

void CompressStoreOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                            ValueRange indices, Value mask, Value valueToStore, IntegerAttr alignment) {
  // Also mask first, with the result types left to the caller.
  buildMaskedStore<CompressStoreOp>(state, resultTypes, base, indices, mask, valueToStore, alignment);
}

// Holds the compressing store to the masked store's rules: matching element types, full index
// count, equal mask and value sizes.
quarn::LogicalResult CompressStoreOp::verify() const { return verifyMaskedStore(*this); }

void CompressStoreOp::getEffects(MemoryEffectList &effects) const {
  // The write is declared on the base whatever the mask holds; a store whose mask is known to set
  // no lane is erased by its canonicalization pattern.
  detail::addBaseEffect<MemoryEffects::Write>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult CompressStoreOp::bubbleDownCasts(OpBuilder &) const {
  // Operand 0 again, since both stores share buildMaskedStore's layout.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            ValueRange());
}

quarn::ParseResult CompressStoreOp::parse(OpAsmParser &parser, OperationState &state) {
  // In the text the mask always precedes the value, regardless of which builder made the op.
  return parseMaskedStore<CompressStoreOp>(parser, state);
}

void CompressStoreOp::print(OpAsmPrinter &printer) const { printMaskedStore(*this, printer); }

} // namespace vector
} // namespace zolm
