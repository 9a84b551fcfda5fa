// vector.insert_strided_slice: builders, result-type inference, verification, the fold and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"
#include "shape/StridedSliceInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void InsertStridedSliceOp::build(OpBuilder &builder, OperationState &state, Value valueToStore,
                                 Value dest, quarn::ArrayRef<int64_t> offsets,
                                 quarn::ArrayRef<int64_t> strides) {
  state.addOperands({valueToStore, dest});
  // The result takes the destination's type, so callers of this overload pass no result type.
  state.addTypes(dest.getType());
  state.addAttribute("offsets", builder.getI64ArrayAttr(offsets));
  state.addAttribute("strides", builder.getI64ArrayAttr(strides));
}

void InsertStridedSliceOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                                 Value valueToStore, Value dest, ArrayAttr offsets,
                                 ArrayAttr strides) {
  // Wrapping the single type in a range selects the overload that records the given types instead
  // of inferring them.
  build(builder, state, TypeRange(resultType), valueToStore, dest, offsets, strides);
}

void InsertStridedSliceOp::build(OpBuilder &, OperationState &state, Value valueToStore, Value dest,
                                 ArrayAttr offsets, ArrayAttr strides) {
  state.addOperands({valueToStore, dest});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.offsets = offsets;
  properties.strides = strides;
  // Must follow addOperands, because inference reads the operand types from the state.
  addInferredResultTypes(state);
}

void InsertStridedSliceOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                                 Value valueToStore, Value dest, ArrayAttr offsets,
                                 ArrayAttr strides) {
  state.addOperands({valueToStore, dest});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.offsets = offsets;
  properties.strides = strides;
  state.addTypes(resultTypes);
}

quarn::LogicalResult InsertStridedSliceOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                            ValueRange operands, DictionaryAttr,
                                                            PropertyRef, RegionRange,
                                                            quarn::SmallVectorImpl<Type> &types) {
  // Operands are stored as value, then destination, so index 1 is the destination whose type the
  // result shares.
  return zolm::detail::inferResultTypesFromOperand(operands, 1, 1, types);
}


// Verification


bool InsertStridedSliceOp::sameElementType(InsertStridedSliceOp op) {
  // Compares the stored value with the result rather than with the destination; destMatchesResult
  // ties the result to the destination, so the two predicates together cover all three types.
  return quarn::cast<ShapedType>(op->getOperand(0).getType()).getElementType() ==
         quarn::cast<ShapedType>(op->getResult(0).getType()).getElementType();
}

bool InsertStridedSliceOp::destMatchesResult(InsertStridedSliceOp op) {
  return op->getOperand(1).getType() == op->getResult(0).getType();
}

quarn::LogicalResult InsertStridedSliceOp::verify() const {
  VectorType sourceType = getSourceVectorType();
  VectorType destType = getDestVectorType();
  quarn::ArrayRef<int64_t> sourceShape = sourceType.getShape();
  quarn::ArrayRef<int64_t> destShape = destType.getShape();
  size_t srcRank = sourceShape.size();
  size_t dstRank = destShape.size();
  quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(getOffsets());
  quarn::SmallVector<int64_t, 4> strides = detail::getI64Values(getStrides());

  // The size checks come first because the loops below index offsets by destination dimension, and
  // the rank difference is unsigned and would wrap if the source had the higher rank.
  if (offsets.size() != dstRank)
    return emitOpError() << "expected offsets of same size as destination vector rank";
  if (strides.size() != srcRank)
    return emitOpError() << "expected strides of same size as source vector rank";
  if (srcRank > dstRank)
    return emitOpError() << "expected source rank to be no greater than destination rank";
  // The upper bound is exclusive: a dimension of size 4 accepts offsets 0 to 3, and one of size 0
  // accepts none.
  for (size_t i = 0; i < dstRank; ++i)
    if (offsets[i] < 0 || offsets[i] >= destShape[i])
      return emitOpError() << "expected offsets dimension " << uint64_t(i) << " to be confined to [0, "
                           << destShape[i] << ")";
  // The half-open range in the message contains just the value 1, so unit strides are the sole
  // accepted ones.
  for (int64_t stride : strides)
    if (stride != 1) return emitOpError() << "expected strides to be confined to [1, 2)";
  // The source is aligned with the trailing destination dimensions; a leading one it lacks counts 0.
  size_t diff = dstRank - srcRank;
  // Inserting a 2x4 source into an 8x4x8 destination at offsets [3, 1, 2] gives a rank difference
  // of 1 and sums 3 + 0, 1 + 2 and 2 + 4, all within bounds. A sum equal to the destination size
  // is accepted, as the slice then ends flush with the edge. Testing i against the difference
  // first keeps the unsigned subtraction from wrapping.
  for (size_t i = 0; i < dstRank; ++i) {
    int64_t sum = offsets[i] + (i < diff ? 0 : sourceShape[i - diff]);
    if (sum < 0 || sum > destShape[i])
      return emitOpError() << "expected sum(offsets, source vector shape) dimension " << uint64_t(i)
                           << " to be confined to [1, " << destShape[i] + 1 << ")";
  }
  // A scalable dimension can only be written whole.
  for (size_t j = 0; j < srcRank; ++j) {
    bool scalable = detail::isScalableDim(sourceType, j);
    if (scalable != detail::isScalableDim(destType, j + diff))
      return emitOpError() << "mismatching scalable flags (at source vector idx=" << uint64_t(j) << ")";
    // Equal sizes combined with the sum check above force the offset of a scalable dimension to be
    // 0.
    if (scalable && sourceShape[j] != destShape[j + diff])
      return emitOpError() << "expected size at idx=" << uint64_t(j)
                           << " to match the corresponding base size from the input vector ("
                           << sourceShape[j] << " vs " << destShape[j + diff] << ")";
  }
  return quarn::success();
}


// Fold


OpFoldResult InsertStridedSliceOp::fold(FoldAdaptor) const {
  // With equal types the bounds checked by verify leave 0 as the only possible offset in every
  // dimension, so the stored value overwrites the whole destination. Constant operands are not
  // looked at here; the canonicalization patterns merge those.
  if (getValueToStore().getType() == getDest().getType()) return getValueToStore();
  return {};
}


// Assembly


quarn::ParseResult InsertStridedSliceOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand valueToStore, dest;
  VectorType sourceType, destType;
  // Reads "value, dest {attributes} : sourceType into destType". The operands stay unresolved at
  // first because their types appear only at the end.
  if (parser.parseOperand(valueToStore) || parser.parseComma() || parser.parseOperand(dest) ||
      detail::parseOptionalAttrDictChecked<InsertStridedSliceOp>(parser, state) ||
      parser.parseColonType(sourceType) || parser.parseKeyword("into") ||
      parser.parseType(destType))
    return quarn::failure();
  // The text carries no separate result type; the destination type serves for both.
  state.addTypes(destType);
  // The resolve order fixes the operand order: value at index 0 and destination at index 1, which
  // inference and the predicates rely on.
  if (parser.resolveOperand(valueToStore, sourceType, state.operands) ||
      parser.resolveOperand(dest, destType, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Must stay in step with parse, including the word "into" and the order of the two types. The
// result type is not printed because it equals the destination type.
void InsertStridedSliceOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getValueToStore());
  printer << ", ";
  printer.printOperand(getDest());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getValueToStore().getType());
  printer << " into ";
  printer.printType(getDest().getType());
}

} // namespace vector
} // namespace zolm
