// vector.gather and vector.scatter: builders, verification, interfaces and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"
#include "memory/DirectMemoryCommon.h"

#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"
#include "zolm/Dialect/Utils/VerificationUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

namespace {

/// `%r` is pass_thru for a gather, valueToStore for a scatter.
template <typename OpT>
void buildIndexedAccess(OperationState &state, TypeRange resultTypes, Value base, ValueRange offsets,
                        Value indices, Value mask, Value last, IntegerAttr alignment) {
  // The order base, offsets, indices, mask, last value is a contract: the effect and cast-bubbling
  // methods address the base as operand 0, and the parser appends in the same order. Only the
  // offsets vary in number, so the later positions shift with the base's rank: with two offsets
  // the indices are operand 3, with none they are operand 1.
  state.addOperands(base);
  state.addOperands(offsets);
  state.addOperands(indices);
  state.addOperands(mask);
  state.addOperands(last);
  // A null attribute leaves the properties untouched, so the op then carries no alignment at all.
  if (alignment) state.getOrAddProperties<typename OpT::Properties>().alignment = alignment;
  state.addTypes(resultTypes);
}

/// The checks gather and scatter share; `vectorType` is the gathered result or the scattered value,
/// named `vectorName` in the texts.
template <typename OpT>
quarn::LogicalResult verifyIndexedAccess(OpT op, VectorType vectorType, quarn::StringRef vectorName,
                                         quarn::function_ref<quarn::LogicalResult()> beforeAlignment) {
  // The kind of the base comes first because the cast to a shaped type and the rank check below
  // depend on it.
  Type baseType = op.getBase().getType();
  if (!quarn::isa<MemRefType, RankedTensorType>(baseType))
    return op.emitOpError() << "requires base to be a memref or ranked tensor type";
  auto shapedBase = quarn::cast<ShapedType>(baseType);
  if (quarn::failed(
          verifyElementTypesMatch(op.getOperation(), shapedBase, vectorType, "base", vectorName)))
    return quarn::failure();
  // The offsets give one position in the base, so their number follows the base's rank and not the
  // vector's: a memref<8x16xf32> takes two offsets even when the vector is one-dimensional.
  if (int64_t(op.getOffsets().size()) != shapedBase.getRank())
    return op.emitOpError() << "requires " << shapedBase.getRank() << " indices";
  // Only sizes are compared, so the element types are free to differ: a vector<4xf32> goes with
  // vector<4xi32> indices.
  if (!detail::haveSameSizes(vectorType, op.getIndexVectorType()))
    return op.emitOpError() << "expected " << vectorName << " dim to match indices dim";
  if (!detail::haveSameSizes(vectorType, op.getMaskVectorType()))
    return op.emitOpError() << "expected " << vectorName << " dim to match mask dim";
  // The op's own check runs between the shape checks and the alignment check. This fixes which
  // error is reported when several apply: a gather with both a wrong pass_thru type and an
  // alignment on a tensor base reports the pass_thru.
  if (quarn::failed(beforeAlignment())) return quarn::failure();
  if (op.getAlignmentAttr() && !quarn::isa<MemRefType>(baseType))
    return op.emitOpError() << "alignment is only supported for memref bases, not tensor bases";
  return quarn::success();
}

// Carries names and types from parsing to resolving. The text lists all operands before the first
// type, so no operand can be resolved until the whole list has been read.
struct ParsedIndexedAccess {
  OpAsmParser::UnresolvedOperand base, indices, mask, last;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> offsets;
  ShapedType baseType;
  Type indicesType, maskType, lastType;
};

/// `%base[%offsets] [%indices], %mask, %last attr-dict : base, indices, mask, last`; only the base type
/// is parsed with its kind checked.
template <typename OpT>
quarn::ParseResult parseIndexedAccess(OpAsmParser &parser, OperationState &state,
                                      ParsedIndexedAccess &parsed) {
  // The chain is the grammar: it runs left to right and stops at the first failure, so reordering
  // calls changes the accepted syntax. The printer has to change along with it. An empty offset
  // list is accepted, as a rank-0 base needs.
  if (parser.parseOperand(parsed.base) || detail::parseBracketedOperands(parser, parsed.offsets) ||
      parser.parseLSquare() || parser.parseOperand(parsed.indices) || parser.parseRSquare() ||
      parser.parseComma() || parser.parseOperand(parsed.mask) || parser.parseComma() ||
      parser.parseOperand(parsed.last) || detail::parseOptionalAttrDictChecked<OpT>(parser, state) ||
      parser.parseColon() || parser.parseType(parsed.baseType) || parser.parseComma() ||
      parser.parseType(parsed.indicesType) || parser.parseComma() ||
      parser.parseType(parsed.maskType) || parser.parseComma() || parser.parseType(parsed.lastType))
    return quarn::failure();
  return quarn::success();
}

// Resolving appends to the operand list, so these calls must keep the order the builders use,
// whatever order the names had in the text. The offsets get the index type here because the text
// gives no type for them.
quarn::ParseResult resolveIndexedAccess(OpAsmParser &parser, OperationState &state,
                                        const ParsedIndexedAccess &parsed) {
  if (parser.resolveOperand(parsed.base, parsed.baseType, state.operands) ||
      parser.resolveOperands(parsed.offsets, parser.getBuilder().getIndexType(), state.operands) ||
      parser.resolveOperand(parsed.indices, parsed.indicesType, state.operands) ||
      parser.resolveOperand(parsed.mask, parsed.maskType, state.operands) ||
      parser.resolveOperand(parsed.last, parsed.lastType, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Writes what the shared parser reads, in the same order, and stops after the four types. The
// caller adds the ending that differs: the result type after `into` for a gather, or after an
// optional arrow for a scatter.
template <typename OpT> void printIndexedAccess(OpT op, Value last, OpAsmPrinter &printer) {
  printer << ' ' << op.getBase();
  detail::printBracketedOperands(printer, op.getOffsets());
  printer << " [" << op.getIndices() << "], " << op.getMask() << ", " << last;
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op.getBase().getType() << ", " << op.getIndices().getType() << ", "
          << op.getMask().getType() << ", " << last.getType();
}

// Returns an owned copy of the sizes, for example 2 and 4 for vector<2x4xf32>.
UnrollShape sizesOf(VectorType type) {
  return quarn::SmallVector<int64_t, 4>(type.getShape().begin(), type.getShape().end());
}

} // namespace


// vector.gather


void GatherOp::build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                     ValueRange offsets, Value indices, Value mask, Value passThru,
                     quarn::MaybeAlign alignment) {
  // Converting to a plain Type selects the overload that takes one result type and an attribute.
  // An unset alignment arrives there as a null attribute and is dropped.
  build(builder, state, Type(resultType), base, offsets, indices, mask, passThru,
        detail::alignmentAttrFor(builder, alignment));
}

void GatherOp::build(OpBuilder &, OperationState &state, Type resultType, Value base,
                     ValueRange offsets, Value indices, Value mask, Value passThru,
                     IntegerAttr alignment) {
  buildIndexedAccess<GatherOp>(state, TypeRange(resultType), base, offsets, indices, mask, passThru,
                               alignment);
}

void GatherOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                     ValueRange offsets, Value indices, Value mask, Value passThru,
                     IntegerAttr alignment) {
  buildIndexedAccess<GatherOp>(state, resultTypes, base, offsets, indices, mask, passThru, alignment);
}

quarn::LogicalResult GatherOp::verify() const {
  VectorType resultType = getVectorType();
  // The callback runs before the shared check returns, so capturing the local result type by
  // reference is enough. It compares whole types, which is stricter than the size comparisons: a
  // vector<4xi32> pass_thru for a vector<4xf32> result is rejected.
  return verifyIndexedAccess(*this, resultType, "result", [&]() -> quarn::LogicalResult {
    if (getPassThru().getType() != resultType)
      return emitOpError() << "expected pass_thru of same type as result type";
    return quarn::success();
  });
}

void GatherOp::getEffects(MemoryEffectList &effects) const {
  // Index 0 is where the builders and the parser put the base; the effect must move with it if the
  // operand order changes.
  detail::addBaseEffect<MemoryEffects::Read>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult GatherOp::bubbleDownCasts(OpBuilder &) const {
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            getOperation()->getResults());
}

UnrollShape GatherOp::getShapeForUnroll() const { return sizesOf(getVectorType()); }

// The mask type is derived from the index vector, one i1 lane per index. Base, indices, mask and
// pass_thru make four operands even with no offsets, so a shorter list cannot be taken apart.
Type GatherOp::getExpectedMaskType() const {
  // Asked by an enclosing vector.mask before this op is verified: a malformed op has no mask type.
  if (getOperation()->getNumOperands() < 4) return Type();
  // The null type makes the enclosing mask's verifier stop without an error of its own and leave
  // the report to this op.
  auto indexType = quarn::dyn_cast<VectorType>(getIndices().getType());
  if (!indexType) return Type();
  // The scalable flags are carried over because the enclosing mask compares types exactly:
  // vector<2x[4]xi32> indices expect a vector<2x[4]xi1> mask.
  return VectorType::get(indexType.getShape(), IntegerType::get(getContext(), 1),
                         indexType.getScalableDims());
}

quarn::ParseResult GatherOp::parse(OpAsmParser &parser, OperationState &state) {
  ParsedIndexedAccess parsed;
  Type resultType;
  // The result type is taken from the text rather than inferred from the pass_thru type;
  // verification compares the two later.
  if (parseIndexedAccess<GatherOp>(parser, state, parsed) || parser.parseKeyword("into") ||
      parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  return resolveIndexedAccess(parser, state, parsed);
}

void GatherOp::print(OpAsmPrinter &printer) const {
  printIndexedAccess(*this, getPassThru(), printer);
  printer << " into " << getResult().getType();
}


// vector.scatter


void ScatterOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                      ValueRange offsets, Value indices, Value mask, Value valueToStore,
                      quarn::MaybeAlign alignment) {
  build(builder, state, resultType, base, offsets, indices, mask, valueToStore,
        detail::alignmentAttrFor(builder, alignment));
}

void ScatterOp::build(OpBuilder &, OperationState &state, Type resultType, Value base,
                      ValueRange offsets, Value indices, Value mask, Value valueToStore,
                      IntegerAttr alignment) {
  // A null result type means a scatter without a result. It has to become an empty range, since
  // wrapping it would declare one result with a null type.
  buildIndexedAccess<ScatterOp>(state, resultType ? TypeRange(resultType) : TypeRange(), base,
                                offsets, indices, mask, valueToStore, alignment);
}

void ScatterOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                      ValueRange offsets, Value indices, Value mask, Value valueToStore,
                      IntegerAttr alignment) {
  buildIndexedAccess<ScatterOp>(state, resultTypes, base, offsets, indices, mask, valueToStore,
                                alignment);
}

quarn::LogicalResult ScatterOp::verify() const {
  // The stored vector is itself the one the shared checks measure against, so no further operand
  // is left to compare and the callback just succeeds.
  return verifyIndexedAccess(*this, getVectorType(), "valueToStore",
                             []() -> quarn::LogicalResult { return quarn::success(); });
}

void ScatterOp::getEffects(MemoryEffectList &effects) const {
  // Same operand position as in the gather, but the access is a write.
  detail::addBaseEffect<MemoryEffects::Write>(getOperation(), 0, effects);
}

MemorySpaceCastBubbleResult ScatterOp::bubbleDownCasts(OpBuilder &) const {
  // A tensor result carries no memory space, so none is handed on.
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(getOperation()->getOpOperand(0),
                                                            ValueRange());
}

quarn::ParseResult ScatterOp::parse(OpAsmParser &parser, OperationState &state) {
  ParsedIndexedAccess parsed;
  if (parseIndexedAccess<ScatterOp>(parser, state, parsed)) return quarn::failure();
  // The arrow decides whether the op has a result: without it no type is added, and once it is
  // present a type must follow.
  if (succeeded(parser.parseOptionalArrow())) {
    Type resultType;
    if (parser.parseType(resultType)) return quarn::failure();
    state.addTypes(resultType);
  }
  return resolveIndexedAccess(parser, state, parsed);
}

void ScatterOp::print(OpAsmPrinter &printer) const {
  printIndexedAccess(*this, getValueToStore(), printer);
  // The result is null when the op has none, so the arrow is left out, just as the parser expects.
  if (Value result = getResult()) printer << " -> " << result.getType();
}

} // namespace vector
} // namespace zolm
