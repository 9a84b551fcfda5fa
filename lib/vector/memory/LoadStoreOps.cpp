// vector.load and vector.store: builders, verification, the memref-cast fold, interfaces and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"
#include "memory/DirectMemoryCommon.h"

#include "zolm/Dialect/MemRef/MemRefOps.h"
#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

namespace {


// The three message texts in which load and store differ. Both verifiers fill it by position, so
// reordering these fields would swap messages without a compile error.
struct LoadStoreTexts {
  const char *lowerRank;
  const char *vectorMismatch;
  const char *elementMismatch;
};

/// The checks load and store share, on the accessed vector type.
quarn::LogicalResult verifyLoadStore(Operation *op, VectorType vectorType, MemRefType memRefType,
                                     size_t numIndices, const LoadStoreTexts &texts) {
  // The checks run in a fixed order and stop at the first failure, so a type pair that breaks
  // several rules gets one message, and a layout problem is reported before a rank problem.
  if (!detail::hasLoadStoreLayout(vectorType, memRefType))
    return op->emitOpError() << "most minor memref dim must have unit stride";
  // Equal ranks pass: a rank-2 vector fits a rank-2 or rank-3 memref, while a rank-1 memref is
  // rejected. The test comes before the element type is looked at, so it binds memrefs of vectors
  // too.
  if (memRefType.getRank() < vectorType.getRank()) return op->emitOpError() << texts.lowerRank;
  Type memElementType = memRefType.getElementType();
  // A memref whose elements are vectors must hold exactly the accessed type:
  // memref<4xvector<8xf32>> goes with vector<8xf32>, not with vector<4xf32>. Unwrapping to the
  // scalar element type then lets both kinds of memref share the comparison below.
  if (auto memVectorType = quarn::dyn_cast<VectorType>(memElementType)) {
    if (memVectorType != vectorType) return op->emitOpError() << texts.vectorMismatch;
    memElementType = memVectorType.getElementType();
  }
  if (vectorType.getElementType() != memElementType) return op->emitOpError() << texts.elementMismatch;
  // One index is needed per memref dimension, not per vector dimension: a rank-1 vector on a
  // rank-3 memref takes three indices. The cast keeps the comparison signed, like the rank.
  if (int64_t(numIndices) != memRefType.getRank())
    return op->emitOpError() << "requires " << memRefType.getRank() << " indices";
  return quarn::success();
}

// Copies the dimension sizes out of the type, so vector<2x8xf32> gives 2, 8.
UnrollShape sizesOf(VectorType type) {
  return quarn::SmallVector<int64_t, 4>(type.getShape().begin(), type.getShape().end());
}

/// Reads `attr-dict : memref-type, vector-type`, leaving the two types.
template <typename OpT>
quarn::ParseResult parseTail(OpAsmParser &parser, OperationState &state, MemRefType &memRefType,
                             VectorType &vectorType) {
  // A parser call that converts to true has failed, so the chain stops at the first error and
  // otherwise consumes the tokens in their written order. The memref type must come before the
  // vector type, as both print methods write it.
  if (detail::parseOptionalAttrDictChecked<OpT>(parser, state) || parser.parseColon() ||
      parser.parseType(memRefType) || parser.parseComma() || parser.parseType(vectorType))
    return quarn::failure();
  return quarn::success();
}

/// The dictionary without a `nontemporal` that holds its default.
void printAttrDict(OpAsmPrinter &printer, Operation *op, BoolAttr nontemporal) {
  quarn::SmallVector<quarn::StringRef, 1> elided;
  // The null test must come first, because getValue needs an attribute to read. An explicit false
  // is left out of the text, while true is printed.
  if (nontemporal && !nontemporal.getValue()) elided.push_back("nontemporal");
  printer.printOptionalAttrDict(op->getAttrs(), elided);
}

} // namespace


// vector.load


void LoadOp::build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                   ValueRange indices, bool nontemporal, quarn::MaybeAlign alignment) {
  // Only the alignment is converted here. The call then passes through the Type overload taking a
  // bool and the one taking a BoolAttr, and ends in the TypeRange overload that fills the state.
  build(builder, state, Type(resultType), base, indices, nontemporal,
        detail::alignmentAttrFor(builder, alignment));
}

void LoadOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                   ValueRange indices, bool nontemporal, IntegerAttr alignment) {
  // The flag becomes an attribute even when it is false, so ops built this way store it
  // explicitly; printAttrDict hides that false again.
  build(builder, state, resultType, base, indices, builder.getBoolAttr(nontemporal), alignment);
}

void LoadOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                   ValueRange indices, bool nontemporal, quarn::MaybeAlign alignment) {
  // With a TypeRange the chain is shorter: the bool overload below, then the one that fills the
  // state.
  build(builder, state, resultTypes, base, indices, nontemporal,
        detail::alignmentAttrFor(builder, alignment));
}

void LoadOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                   ValueRange indices, bool nontemporal, IntegerAttr alignment) {
  build(builder, state, resultTypes, base, indices, builder.getBoolAttr(nontemporal), alignment);
}

void LoadOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                   ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment) {
  // Wraps the single type in a range of one, so the op gets exactly one result type.
  build(builder, state, TypeRange(resultType), base, indices, nontemporal, alignment);
}

// The other load builders all end here. The operand order is base, then indices, and getEffects
// and bubbleDownCasts rely on the base being operand 0.
void LoadOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                   ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment) {
  state.addOperands(base);
  state.addOperands(indices);
  Properties &properties = state.getOrAddProperties<Properties>();
  // A null attribute leaves its property untouched, so an alignment that was not given is stored
  // as absent rather than as some number.
  if (alignment) properties.alignment = alignment;
  if (nontemporal) properties.nontemporal = nontemporal;
  state.addTypes(resultTypes);
}

quarn::LogicalResult LoadOp::verify() const {
  // The accessed vector is the result, so the texts speak of the result vector. Their order must
  // follow the fields of LoadStoreTexts.
  return verifyLoadStore(getOperation(), getVectorType(), getMemRefType(), getIndices().size(),
                         {"destination memref has lower rank than the result vector",
                          "base memref and result vector types should match",
                          "base and result element types should match"});
}

OpFoldResult LoadOp::fold(FoldAdaptor) const {
  // A successful cast fold changes this op instead of producing another value, so the op's own
  // result is returned to signal an in-place fold. The empty result below means that nothing
  // folded.
  if (quarn::succeeded(memref::foldMemRefCast(getOperation()))) return getResult();
  return {};
}

void LoadOp::getEffects(MemoryEffectList &effects) const {
  // The number is the operand position of the base and must change together with the order in
  // build and parse.
  detail::addBaseEffect<MemoryEffects::Read>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult LoadOp::bubbleDownCasts(OpBuilder &) const {
  // The base operand is handed over with the op's results, whereas the store has no results to
  // pass.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            getOperation()->getResults());
}

UnrollShape LoadOp::getShapeForUnroll() const { return sizesOf(getVectorType()); }

quarn::ParseResult LoadOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand base;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  MemRefType memRefType;
  VectorType vectorType;
  // The types stand at the end of the text, so the operands are first collected unresolved and get
  // their types only once the tail has been read.
  if (parser.parseOperand(base) || detail::parseBracketedOperands(parser, indices) ||
      parseTail<LoadOp>(parser, state, memRefType, vectorType))
    return quarn::failure();
  state.addTypes(vectorType);
  // Resolving appends to state.operands, so this order must equal the one in build: `%m[%i, %j]`
  // yields m, i, j. The indices all get the index type, which is why the text does not spell it
  // out.
  if (parser.resolveOperand(base, memRefType, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  return quarn::success();
}

// Writes what parse reads, in the same order; a change to one needs the matching change in the
// other.
void LoadOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getBase();
  detail::printBracketedOperands(printer, getIndices());
  printAttrDict(printer, getOperation(), getNontemporalAttr());
  printer << " : " << getBase().getType() << ", " << getResult().getType();
}


// vector.store


void StoreOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, bool nontemporal, quarn::MaybeAlign alignment) {
  // Converts the alignment and forwards to the overload below, which supplies the empty result
  // list and wraps the flag.
  build(builder, state, valueToStore, base, indices, nontemporal,
        detail::alignmentAttrFor(builder, alignment));
}

void StoreOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, bool nontemporal, IntegerAttr alignment) {
  // The empty TypeRange gives the store no results.
  build(builder, state, TypeRange(), valueToStore, base, indices, builder.getBoolAttr(nontemporal),
        alignment);
}

void StoreOp::build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment) {
  build(builder, state, TypeRange(), valueToStore, base, indices, nontemporal, alignment);
}

// The remaining store builders end here. The stored value comes first, so the base is operand 1
// and not 0 as in the load; getEffects and bubbleDownCasts depend on that position.
void StoreOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value valueToStore,
                    Value base, ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment) {
  state.addOperands(valueToStore);
  state.addOperands(base);
  state.addOperands(indices);
  Properties &properties = state.getOrAddProperties<Properties>();
  if (alignment) properties.alignment = alignment;
  if (nontemporal) properties.nontemporal = nontemporal;
  state.addTypes(resultTypes);
}

void StoreOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value base, ValueRange indices, bool nontemporal,
                    IntegerAttr alignment) {
  build(builder, state, resultTypes, valueToStore, base, indices, builder.getBoolAttr(nontemporal),
        alignment);
}

quarn::LogicalResult StoreOp::verify() const {
  // Runs the same checks as the load, with the stored value's type as the accessed vector.
  return verifyLoadStore(getOperation(), getVectorType(), getMemRefType(), getIndices().size(),
                         {"source memref has lower rank than the vector to store",
                          "base memref and valueToStore vector types should match",
                          "base and valueToStore element type should match"});
}

quarn::LogicalResult StoreOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &) const {
  // There is no result to hand back, so the status alone reports an in-place change and the result
  // list stays empty.
  return memref::foldMemRefCast(getOperation());
}

void StoreOp::getEffects(MemoryEffectList &effects) const {
  // Operand 1 is the base; operand 0 is the stored value, which is not memory being written.
  detail::addBaseEffect<MemoryEffects::Write>(getOperation(), 1, effects);
}

MemorySpaceCastBubbleResult StoreOp::bubbleDownCasts(OpBuilder &) const {
  // Again operand 1 for the base, with an empty range because no result has to follow a changed
  // memory space.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(1),
                                                            ValueRange());
}

// The shape is that of the stored vector, not of the memref it goes into.
UnrollShape StoreOp::getShapeForUnroll() const { return sizesOf(getVectorType()); }

quarn::ParseResult StoreOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand valueToStore, base;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  MemRefType memRefType;
  VectorType vectorType;
  if (parser.parseOperand(valueToStore) || parser.parseComma() || parser.parseOperand(base) ||
      detail::parseBracketedOperands(parser, indices) ||
      parseTail<StoreOp>(parser, state, memRefType, vectorType))
    return quarn::failure();
  // The value is resolved first although its type is written last. This keeps state.operands in
  // the order value, base, indices that build uses.
  if (parser.resolveOperand(valueToStore, vectorType, state.operands) ||
      parser.resolveOperand(base, memRefType, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  return quarn::success();
}

void StoreOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getValueToStore() << ", " << getBase();
  detail::printBracketedOperands(printer, getIndices());
  printAttrDict(printer, getOperation(), getNontemporalAttr());
  // The memref type precedes the vector type, the reverse of the operands' order, because
  // parseTail reads them that way.
  printer << " : " << getBase().getType() << ", " << getValueToStore().getType();
}

} // namespace vector
} // namespace zolm
