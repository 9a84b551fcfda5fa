// vector.transfer_read: builders, assembly, verification and interface answers.
#include "memory/TransferShared.h"

#include "VectorInternal.h"

#include "zolm/Dialect/UB/UBOps.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {


// Builders


void TransferReadOp::build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                           ValueRange indices, std::optional<Value> padding, AffineMap permutationMap,
                           std::optional<quarn::ArrayRef<bool>> inBounds) {
  // A null map means the minor identity, and it has to be settled before the flags, since a
  // missing flag list gets one false entry per map result. A vector<4x8xf32> read from a
  // memref<?x?x?xf32> gets (d0, d1, d2) -> (d1, d2) and so two flags.
  if (!permutationMap)
    permutationMap = getTransferMinorIdentityMap(quarn::cast<ShapedType>(base.getType()), vectorType);
  ArrayAttr inBoundsAttr = detail::getTransferInBoundsAttr(builder, permutationMap, inBounds);
  build(builder, state, vectorType, base, indices, padding, AffineMapAttr::get(permutationMap),
        inBoundsAttr);
}

// The overloads with optional padding pass through here, and this is the step that fills it in.
// The builders that take a plain Value for the padding add it as given.
void TransferReadOp::build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                           ValueRange indices, std::optional<Value> padding,
                           AffineMapAttr permutationMap, ArrayAttr inBounds) {
  // An empty optional and an optional holding a null Value end up the same, so both get the poison
  // padding.
  Value paddingValue = padding.value_or(Value());
  if (!paddingValue) {
    // The padding takes the source's element type, not the vector's, because verify() compares it
    // with the source. For a memref<4xvector<2xf32>> the poison is a vector<2xf32>.
    Type elementType = quarn::cast<ShapedType>(base.getType()).getElementType();
    paddingValue = ub::PoisonOp::create(builder, state.location, elementType).getResult();
  }
  // Map and padding swap places in this overload. The null Value is the mask: builders with
  // optional padding make unmasked reads only.
  build(builder, state, Type(vectorType), base, indices, permutationMap, paddingValue, Value(),
        inBounds);
}

// The null map makes the overload it calls pick the default one.
void TransferReadOp::build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                           ValueRange indices, std::optional<Value> padding,
                           std::optional<quarn::ArrayRef<bool>> inBounds) {
  build(builder, state, vectorType, base, indices, padding, AffineMap(), inBounds);
}

void TransferReadOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                           ValueRange indices, AffineMapAttr permutationMap, Value padding, Value mask,
                           ArrayAttr inBounds) {
  build(builder, state, TypeRange(resultType), base, indices, permutationMap, padding, mask, inBounds);
}

// All other builders end here. The order in which operands are added is fixed: base, indices,
// padding, mask. getEffects() and bubbleDownCasts() rely on it by taking operand 0 as the base.
void TransferReadOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value base,
                           ValueRange indices, AffineMapAttr permutationMap, Value padding, Value mask,
                           ArrayAttr inBounds) {
  state.addOperands(base);
  state.addOperands(indices);
  state.addOperands(padding);
  if (mask) state.addOperands(mask);
  Properties &properties = state.getOrAddProperties<Properties>();
  // The sizes must match the operands just added, or the accessors would split the list wrongly.
  // Two indices with a mask give {1, 2, 1, 1} for five operands; without a mask they give {1, 2,
  // 1, 0} for four.
  properties.operandSegmentSizes = {1, int32_t(indices.size()), 1, mask ? 1 : 0};
  properties.permutation_map = permutationMap;
  properties.in_bounds = inBounds;
  state.addTypes(resultTypes);
}

void TransferReadOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                           ValueRange indices, AffineMap permutationMap, Value padding, Value mask,
                           ArrayAttr inBounds) {
  build(builder, state, resultType, base, indices, AffineMapAttr::get(permutationMap), padding, mask,
        inBounds);
}

void TransferReadOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                           ValueRange indices, AffineMap permutationMap, Value padding, Value mask,
                           ArrayAttr inBounds) {
  build(builder, state, resultTypes, base, indices, AffineMapAttr::get(permutationMap), padding, mask,
        inBounds);
}


// Assembly


quarn::ParseResult TransferReadOp::parse(OpAsmParser &parser, OperationState &state) {
  // Types are written after the operands, so the operands are kept unresolved until the type list
  // has been read.
  OpAsmParser::UnresolvedOperand base, padding, mask;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  if (parser.parseOperand(base) || parser.parseOperandList(indices, OpAsmParser::Delimiter::Square) ||
      parser.parseComma() || parser.parseOperand(padding))
    return quarn::failure();
  // The padding is mandatory in the text, so a second comma can only introduce the mask.
  bool hasMask = quarn::succeeded(parser.parseOptionalComma());
  if (hasMask && parser.parseOperand(mask)) return quarn::failure();
  if (detail::parseOptionalAttrDictChecked<TransferReadOp>(parser, state)) return quarn::failure();
  // Taken before the type list, so that later errors about the types point at the list and not
  // past it.
  SMLoc typesLoc = parser.getCurrentLocation();
  quarn::SmallVector<Type, 2> types;
  if (parser.parseColonTypeList(types)) return quarn::failure();
  if (types.size() != 2) return parser.emitError(typesLoc) << "requires two types";
  auto shapedType = quarn::dyn_cast<ShapedType>(types[0]);
  if (!shapedType || !quarn::isa<MemRefType, RankedTensorType>(shapedType))
    return parser.emitError(typesLoc) << "requires memref or ranked tensor type";
  auto vectorType = quarn::dyn_cast<VectorType>(types[1]);
  if (!vectorType) return parser.emitError(typesLoc) << "requires vector type";
  AffineMap map;
  // This has to run before the mask is resolved: it fills `map`, from which the mask's type is
  // inferred.
  if (detail::addTransferParseDefaults(parser, state, typesLoc, shapedType, vectorType, map))
    return quarn::failure();
  Type indexType = parser.getBuilder().getIndexType();
  // Each call appends to state.operands, so the order here must be the one the builders use and
  // the segment sizes below describe.
  if (parser.resolveOperand(base, shapedType, state.operands) ||
      parser.resolveOperands(indices, indexType, state.operands) ||
      parser.resolveOperand(padding, shapedType.getElementType(), state.operands))
    return quarn::failure();
  // The mask's type is not spelled out in the text, and the mask resolves last because it is the
  // last operand group.
  if (hasMask &&
      detail::resolveTransferMask(parser, state, typesLoc, mask, shapedType, vectorType, map))
    return quarn::failure();
  state.attributes.set("operandSegmentSizes",
                       parser.getBuilder().getDenseI32ArrayAttr(
                           {1, int32_t(indices.size()), 1, hasMask ? 1 : 0}));
  state.addTypes(vectorType);
  return quarn::success();
}

// Prints in the order parse() reads, for example `%m[%i, %j], %pad, %mask : memref<?x?xf32>,
// vector<8xf32>`. A change to one of the two needs the same change in the other.
void TransferReadOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getBase());
  printer << '[';
  printer.printOperands(getIndices());
  printer << "], ";
  printer.printOperand(getPadding());
  if (Value mask = getMask()) {
    printer << ", ";
    printer.printOperand(mask);
  }
  // What is left out here, such as a minor-identity map or all-false flags, is put back by the
  // defaults in parse().
  detail::printTransferAttrs(printer, detail::asTransfer(getOperation()));
  printer << " : " << getBase().getType() << ", " << getVectorType();
}


// Verification


quarn::LogicalResult TransferReadOp::verify() const {
  VectorType vectorType = getVectorType();
  AffineMap map = getPermutationMap();
  Value mask = getMask();
  VectorType maskType = mask ? quarn::cast<VectorType>(mask.getType()) : VectorType();
  // Both mask types stay null without a mask, which is how the shared verifier is told there is
  // none.
  VectorType inferredMaskType = mask ? inferTransferOpMaskType(vectorType, map) : VectorType();
  auto shapedType = quarn::cast<ShapedType>(getBase().getType());
  // The index count is tested first and the `||` stops at the first failure, so only one of the
  // two checks reports an error.
  if (quarn::failed(detail::verifyTransferIndexCount(*this, shapedType, getIndices().size())) ||
      quarn::failed(detail::verifyTransferOp(detail::asTransfer(getOperation()), shapedType, vectorType, maskType, inferredMaskType,
                                             map, getInBounds())))
    return quarn::failure();

  Type paddingType = getPadding().getType();
  Type elementType = shapedType.getElementType();
  // With a vector as source element the padding must be that same vector type. A
  // memref<4xvector<2xf32>> needs vector<2xf32> padding, so the scalar element test below is not
  // applied to it.
  if (quarn::isa<VectorType>(elementType)) {
    if (paddingType != elementType)
      return emitOpError() << "requires source element type and padding type to match.";
  } else {
    // Two tests give two messages: a type no vector can hold is reported as such, and a valid but
    // different one, such as f64 padding for an f32 source, as a mismatch.
    if (!VectorType::isValidElementType(paddingType))
      return emitOpError() << "requires valid padding vector elemental type";
    if (paddingType != elementType)
      return emitOpError() << "requires formal padding and source of the same elemental type";
  }
  // A constant 0 result passes here, so a read may broadcast, as in (d0, d1) -> (0, d1).
  // TransferWriteOp::verify() refuses the same map.
  return detail::verifyTransferPermutationMapForm(*this, map);
}


// Interface answers


void TransferReadOp::updateStartingPosition(RewriterBase &rewriter, Value newBase, ValueRange newIndices,
                                            AffineMapAttr newMap) const {
  // Base, indices and map change inside one in-place modification, so the rewriter is told of the
  // update as a whole. The three must fit together, since verify() wants one index per dimension
  // of the new base.
  rewriter.modifyOpInPlace(getOperation(), [&] {
    getBaseMutable().assign(newBase);
    getIndicesMutable().assign(newIndices);
    setPropAttr<&Properties::permutation_map>(newMap);
  });
}

Type TransferReadOp::getExpectedMaskType() const {
  // Asked by an enclosing vector.mask before this op is verified: a malformed op has no mask type.
  Operation *op = getOperation();
  // The result is looked up directly only after this count, as result 0 need not exist on a
  // malformed op.
  if (op->getNumResults() != 1) return Type();
  return inferTransferOpMaskType(quarn::dyn_cast<VectorType>(op->getResult(0).getType()),
                                 getPermutationMap());
}

std::optional<quarn::SmallVector<int64_t, 4>> TransferReadOp::getShapeForUnroll() const {
  // The unroll shape is that of the vector, not of the source: reading vector<4x8xf32> gives {4,
  // 8} whatever the base's size.
  quarn::ArrayRef<int64_t> shape = getVectorType().getShape();
  return quarn::SmallVector<int64_t, 4>(shape.begin(), shape.end());
}

Speculation::Speculatability TransferReadOp::getSpeculatability() const {
  return detail::getTransferSpeculatability(getOperation());
}

MemorySpaceCastBubbleResult TransferReadOp::bubbleDownCasts(OpBuilder &) const {
  // Operand 0 is the base. The results go along because a read always yields a vector.
  return detail::bubbleDownTransferCasts(getOperation(), getOperation()->getOpOperand(0),
                                         getOperation()->getResults());
}

void TransferReadOp::getEffects(TransferEffectList &effects) const {
  // A read from a tensor reports no effect, as tensors are values. On a memref the effect is tied
  // to the base operand, with or without a mask.
  if (quarn::isa<MemRefType>(getBase().getType()))
    effects.emplace_back(MemoryEffects::Read::get(), &getOperation()->getOpOperand(0), 0, false,
                         SideEffects::DefaultResource::get());
}

MutableOperandRange TransferReadOp::getDpsInitsMutable() const {
  // An empty range: a read has no destination operand, its base being only a source.
  return MutableOperandRange(getOperation(), 0, 0);
}

} // namespace vector
} // namespace zolm
