// vector.transfer_write: builders, assembly, verification and interface answers.
#include "memory/TransferShared.h"

#include "VectorInternal.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {


// Builders


void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                            Value valueToStore, Value base, ValueRange indices,
                            AffineMapAttr permutationMap, Value mask, ArrayAttr inBounds) {
  // A null result type must become an empty range. Passed on as it is, it would count as one
  // result with a null type, while a write to a memref has no result.
  build(builder, state, resultType ? TypeRange(resultType) : TypeRange(), valueToStore, base, indices,
        permutationMap, mask, inBounds);
}

// All other builders end here. The stored vector comes first, so the base is operand 1, the
// position getEffects() and bubbleDownCasts() use. In a read the base is operand 0.
void TransferWriteOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                            Value valueToStore, Value base, ValueRange indices,
                            AffineMapAttr permutationMap, Value mask, ArrayAttr inBounds) {
  state.addOperands(valueToStore);
  state.addOperands(base);
  state.addOperands(indices);
  if (mask) state.addOperands(mask);
  Properties &properties = state.getOrAddProperties<Properties>();
  // The sizes follow the order above: value, base, indices, mask. Two indices with a mask give {1,
  // 1, 2, 1} for five operands, and without one {1, 1, 2, 0} for four.
  properties.operandSegmentSizes = {1, 1, int32_t(indices.size()), mask ? 1 : 0};
  properties.permutation_map = permutationMap;
  properties.in_bounds = inBounds;
  state.addTypes(resultTypes);
}

void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                            Value valueToStore, Value base, ValueRange indices,
                            AffineMap permutationMap, Value mask, ArrayAttr inBounds) {
  build(builder, state, resultType, valueToStore, base, indices, AffineMapAttr::get(permutationMap),
        mask, inBounds);
}

void TransferWriteOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                            Value valueToStore, Value base, ValueRange indices,
                            AffineMap permutationMap, Value mask, ArrayAttr inBounds) {
  build(builder, state, resultTypes, valueToStore, base, indices, AffineMapAttr::get(permutationMap),
        mask, inBounds);
}

// The overloads without an explicit result type come through here, where it is derived from the
// destination.
void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                            ValueRange indices, AffineMapAttr permutationMap, Value mask,
                            ArrayAttr inBounds) {
  // A write to a ranked tensor yields the updated tensor, of the destination's own type. Other
  // destinations leave the type null, which the next overload turns into no results.
  Type resultType = quarn::isa<RankedTensorType>(dest.getType()) ? dest.getType() : Type();
  build(builder, state, resultType, vector, dest, indices, permutationMap, mask, inBounds);
}

void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                            ValueRange indices, AffineMapAttr permutationMap, ArrayAttr inBounds) {
  // The null Value stands for an unmasked write.
  build(builder, state, vector, dest, indices, permutationMap, Value(), inBounds);
}

void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                            ValueRange indices, AffineMap permutationMap,
                            std::optional<quarn::ArrayRef<bool>> inBounds) {
  // The map is chosen before the flags because their default count comes from its results. Writing
  // vector<8xf32> into tensor<4x16xf32> gives (d0, d1) -> (d1) and so a single flag.
  if (!permutationMap)
    permutationMap = getTransferMinorIdentityMap(quarn::cast<ShapedType>(dest.getType()),
                                                 quarn::cast<VectorType>(vector.getType()));
  ArrayAttr inBoundsAttr = detail::getTransferInBoundsAttr(builder, permutationMap, inBounds);
  build(builder, state, vector, dest, indices, AffineMapAttr::get(permutationMap), Value(),
        inBoundsAttr);
}

void TransferWriteOp::build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                            ValueRange indices, std::optional<quarn::ArrayRef<bool>> inBounds) {
  // The null map asks the overload above for the default.
  build(builder, state, vector, dest, indices, AffineMap(), inBounds);
}


// Assembly


quarn::ParseResult TransferWriteOp::parse(OpAsmParser &parser, OperationState &state) {
  // The operands wait here unresolved, because their types come at the end of the text.
  OpAsmParser::UnresolvedOperand valueToStore, base, mask;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  if (parser.parseOperand(valueToStore) || parser.parseComma() || parser.parseOperand(base) ||
      parser.parseOperandList(indices, OpAsmParser::Delimiter::Square))
    return quarn::failure();
  // After the closing bracket of the indices, a comma can only introduce the mask.
  bool hasMask = quarn::succeeded(parser.parseOptionalComma());
  if (hasMask && parser.parseOperand(mask)) return quarn::failure();
  if (detail::parseOptionalAttrDictChecked<TransferWriteOp>(parser, state)) return quarn::failure();
  // Kept from before the type list, so that the type errors below, and those of the helpers, are
  // reported at its start.
  SMLoc typesLoc = parser.getCurrentLocation();
  quarn::SmallVector<Type, 2> types;
  if (parser.parseColonTypeList(types)) return quarn::failure();
  if (types.size() != 2) return parser.emitError(typesLoc) << "requires two types";
  // The vector type comes first and the destination second, following the order of the operands. A
  // read lists them the other way round.
  auto vectorType = quarn::dyn_cast<VectorType>(types[0]);
  if (!vectorType) return parser.emitError(typesLoc) << "requires vector type";
  auto shapedType = quarn::dyn_cast<ShapedType>(types[1]);
  if (!shapedType || !quarn::isa<MemRefType, RankedTensorType>(shapedType))
    return parser.emitError(typesLoc) << "requires memref or ranked tensor type";
  AffineMap map;
  // Must come before the mask is resolved, since the mask's type is inferred from the map filled
  // in here.
  if (detail::addTransferParseDefaults(parser, state, typesLoc, shapedType, vectorType, map))
    return quarn::failure();
  Type indexType = parser.getBuilder().getIndexType();
  // Resolving appends to state.operands, so value, base and indices must go in this order, with
  // the mask after them, to agree with the segment sizes set below.
  if (parser.resolveOperand(valueToStore, vectorType, state.operands) ||
      parser.resolveOperand(base, shapedType, state.operands) ||
      parser.resolveOperands(indices, indexType, state.operands))
    return quarn::failure();
  if (hasMask &&
      detail::resolveTransferMask(parser, state, typesLoc, mask, shapedType, vectorType, map))
    return quarn::failure();
  // For `%v, %t[%i, %j]` without a mask this records {1, 1, 2, 0}, four operands in all.
  state.attributes.set("operandSegmentSizes",
                       parser.getBuilder().getDenseI32ArrayAttr(
                           {1, 1, int32_t(indices.size()), hasMask ? 1 : 0}));
  // The same rule as in the builders: only the tensor form has a result, and its type is the
  // destination's, so the text need not state it.
  if (quarn::isa<RankedTensorType>(shapedType)) state.addTypes(shapedType);
  return quarn::success();
}

// The output has to stay readable by parse(), for example `%v, %t[%i, %j], %mask : vector<8xf32>,
// tensor<4x16xf32>`.
void TransferWriteOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getValueToStore());
  printer << ", ";
  printer.printOperand(getBase());
  printer << '[';
  printer.printOperands(getIndices());
  printer << ']';
  if (Value mask = getMask()) {
    printer << ", ";
    printer.printOperand(mask);
  }
  // A default map or all-false flags are not printed; parse() fills them in again.
  detail::printTransferAttrs(printer, detail::asTransfer(getOperation()));
  printer << " : " << getVectorType() << ", " << getBase().getType();
}


// Verification


quarn::LogicalResult TransferWriteOp::verify() const {
  VectorType vectorType = getVectorType();
  AffineMap map = getPermutationMap();
  Value mask = getMask();
  VectorType maskType = mask ? quarn::cast<VectorType>(mask.getType()) : VectorType();
  // Computed from the vector type and the map, to be compared with the mask's real type. Null
  // without a mask, like maskType.
  VectorType inferredMaskType = mask ? inferTransferOpMaskType(vectorType, map) : VectorType();
  auto shapedType = quarn::cast<ShapedType>(getBase().getType());
  // The index count is checked on its own first, so a wrong count is reported ahead of the
  // broadcast error below.
  if (quarn::failed(detail::verifyTransferIndexCount(*this, shapedType, getIndices().size())))
    return quarn::failure();
  // A constant 0 result would send several lanes of the vector to one element, so (d0, d1) -> (0,
  // d1) is refused though a read accepts it. Other constants pass this loop and are left to the
  // map form check at the end.
  for (AffineExpr result : map.getResults())
    if (auto constant = quarn::dyn_cast<AffineConstantExpr>(result); constant && constant.getValue() == 0)
      return emitOpError() << "should not have broadcast dimensions";
  if (quarn::failed(detail::verifyTransferOp(detail::asTransfer(getOperation()), shapedType, vectorType, maskType, inferredMaskType,
                                             map, getInBounds())))
    return quarn::failure();
  return detail::verifyTransferPermutationMapForm(*this, map);
}


// Interface answers


void TransferWriteOp::updateStartingPosition(RewriterBase &rewriter, Value newBase,
                                             ValueRange newIndices, AffineMapAttr newMap) const {
  // All three parts change in one modification, so listeners of the rewriter see a single update.
  // The caller must pass indices and a map that fit the new base, as nothing is checked here.
  rewriter.modifyOpInPlace(getOperation(), [&] {
    getBaseMutable().assign(newBase);
    getIndicesMutable().assign(newIndices);
    setPropAttr<&Properties::permutation_map>(newMap);
  });
}

// The segment sizes are tested before the operands are touched, because getValueToStore() relies
// on them. Sizes {1, 1, 2, 0} on an op with three operands add up to four, so the answer is a null
// type.
Type TransferWriteOp::getExpectedMaskType() const {
  // Asked by an enclosing vector.mask before this op is verified: a malformed op has no mask type.
  if (!detail::segmentsFitOperands(getOperation(), getOperandSegmentSizes())) return Type();
  Value vector = getValueToStore();
  if (!vector) return Type();
  // The stored value may still have a non-vector type at this point, hence dyn_cast, which gives
  // null where cast would assert.
  return inferTransferOpMaskType(quarn::dyn_cast<VectorType>(vector.getType()), getPermutationMap());
}

std::optional<quarn::SmallVector<int64_t, 4>> TransferWriteOp::getShapeForUnroll() const {
  // Unrolling goes by the shape of the stored vector, so vector<4x8xf32> gives {4, 8} and the
  // destination's shape plays no part.
  quarn::ArrayRef<int64_t> shape = getVectorType().getShape();
  return quarn::SmallVector<int64_t, 4>(shape.begin(), shape.end());
}

Speculation::Speculatability TransferWriteOp::getSpeculatability() const {
  return detail::getTransferSpeculatability(getOperation());
}

MemorySpaceCastBubbleResult TransferWriteOp::bubbleDownCasts(OpBuilder &) const {
  // Operand 1 is the base here. The result range is empty because the cast is moved only for
  // writes on buffers, which have no result.
  return detail::bubbleDownTransferCasts(getOperation(), getOperation()->getOpOperand(1), ValueRange());
}

void TransferWriteOp::getEffects(TransferEffectList &effects) const {
  // Only a memref is changed in place. A tensor write returns a new value and so reports no
  // effect.
  if (quarn::isa<MemRefType>(getBase().getType()))
    effects.emplace_back(MemoryEffects::Write::get(), &getOperation()->getOpOperand(1), 0, false,
                         SideEffects::DefaultResource::get());
}

} // namespace vector
} // namespace zolm
