// vector.transpose: builders, verification, integer ranges, assembly and the fold.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Builds, checks, folds, parses and prints an op that reorders the dimensions of a vector: result
// dimension i takes its size from source dimension permutation[i]. The first builder derives the
// result type from the permutation, while the others take it from the caller, so verify is what
// ties type and permutation together. The fold answers with a constant, with the operand itself or
// with nothing. The parser reads the form that the printer writes: operand, permutation, remaining
// attributes, then source and result types.
void TransposeOp::build(OpBuilder &builder, OperationState &state, Value vector,
                        quarn::ArrayRef<int64_t> permutation) {
  VectorType type = quarn::cast<VectorType>(vector.getType());
  quarn::SmallVector<int64_t, 4> shape;
  quarn::SmallVector<bool, 4> scalable;
  shape.reserve(permutation.size());
  scalable.reserve(permutation.size());
  // Entries outside the rank are the verifier's to report; the result keeps them out of the type.
  for (int64_t dim : permutation) {
    // The skip also keeps the two lookups below in bounds. For vector<2x3xf32>, [0, 5] yields
    // vector<2xf32>, and verify then fails on rank 1 against rank 2.
    if (dim < 0 || dim >= type.getRank()) continue;
    shape.push_back(type.getDimSize(unsigned(dim)));
    // The scalable flag travels with its size: vector<2x[4]xf32> under [1, 0] becomes
    // vector<[4]x2xf32>.
    scalable.push_back(type.getScalableDims()[dim]);
  }
  state.addOperands(vector);
  state.addTypes(VectorType::get(shape, type.getElementType(), scalable));
  state.addAttribute("permutation", builder.getDenseI64ArrayAttr(permutation));
}

// The result type is stored as given; a size or rank that disagrees with the permutation surfaces
// only in verify.
void TransposeOp::build(OpBuilder &, OperationState &state, Type resultType, Value vector,
                        DenseI64ArrayAttr permutation) {
  state.addOperands(vector);
  state.getOrAddProperties<Properties>().permutation = permutation;
  state.addTypes(resultType);
}

void TransposeOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value vector,
                        DenseI64ArrayAttr permutation) {
  state.addOperands(vector);
  state.getOrAddProperties<Properties>().permutation = permutation;
  state.addTypes(resultTypes);
}

void TransposeOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value vector,
                        quarn::ArrayRef<int64_t> permutation) {
  build(builder, state, resultType, vector, builder.getDenseI64ArrayAttr(permutation));
}

void TransposeOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                        Value vector, quarn::ArrayRef<int64_t> permutation) {
  build(builder, state, resultTypes, vector, builder.getDenseI64ArrayAttr(permutation));
}

bool TransposeOp::hasSameElementType(TransposeOp op) {
  return getElementTypeOrSelf(op.getVector().getType()) == getElementTypeOrSelf(op.getType());
}

void TransposeOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                    SetIntRangeFn setResultRange) const {
  // Moving elements does not change their values, so a range that covers the operand's elements
  // covers the result's under any permutation.
  setResultRange(getResult(), argRanges.front());
}

quarn::LogicalResult TransposeOp::verify() const {
  VectorType sourceType = getSourceVectorType();
  VectorType resultType = getResultVectorType();
  int64_t rank = resultType.getRank();
  if (sourceType.getRank() != rank) return emitOpError() << "vector result rank mismatch: " << rank;
  quarn::ArrayRef<int64_t> permutation = getPermutation();
  // This must hold before the loop, which reads one permutation entry per result dimension.
  if (int64_t(permutation.size()) != rank)
    return emitOpError() << "transposition length mismatch: " << int64_t(permutation.size());
  if (rank == 0) return quarn::success();
  quarn::SmallVector<bool, 8> seen(size_t(rank), false);
  for (int64_t i = 0; i < rank; ++i) {
    int64_t dim = permutation[i];
    // The range test has to come before dim is used to index seen and the source shape.
    if (dim < 0 || dim >= rank) return emitOpError() << "transposition index out of range: " << dim;
    // With rank entries, all in range and none repeated, each source dimension is used exactly
    // once. For rank 2, [0, 0] stops here at i = 1.
    if (seen[dim]) return emitOpError() << "duplicate position index: " << dim;
    seen[dim] = true;
    // Under [2, 0, 1], vector<2x3x4xf32> must become vector<4x2x3xf32>: at i = 0, dim is 2 and
    // both sizes are 4. The message names the source dimension, not the result position.
    if (resultType.getDimSize(unsigned(i)) != sourceType.getDimSize(unsigned(dim)))
      return emitOpError() << "dimension size mismatch at: " << dim;
  }
  return quarn::success();
}

OpFoldResult TransposeOp::fold(FoldAdaptor adaptor) const {
  Attribute constant = adaptor.getOperands()[0];
  // Only a splat keeps its value under any permutation of the elements.
  if (auto dense = quarn::dyn_cast_if_present<DenseElementsAttr>(constant))
    if (dense.isSplat()) return dense.resizeSplat(getResultVectorType());
  if (quarn::isa_and_present<ub::PoisonAttrInterface>(constant))
    return ub::PoisonAttr::get(getContext());
  // Returning the operand needs equal types, but equal types are not enough: [1, 0] on
  // vector<4x4xf32> keeps the type and still moves elements. On vector<1x1x4xf32>, [1, 0, 2] swaps
  // only unit dimensions, so the operand can stand in for the result.
  if (getSourceVectorType() == getResultVectorType() &&
      keepsNonUnitDimOrder(getPermutation(), getSourceVectorType()))
    return getVector();
  return {};
}

quarn::ParseResult TransposeOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand vector;
  DenseI64ArrayAttr permutation;
  VectorType sourceType, resultType;
  if (parser.parseOperand(vector) || parser.parseComma() ||
      parser.parseCustomAttributeWithFallback(permutation))
    return quarn::failure();
  state.getOrAddProperties<Properties>().permutation = permutation;
  if (detail::parseOptionalAttrDictChecked<TransposeOp>(parser, state) ||
      parser.parseColonType(sourceType) || parser.parseKeyword("to") ||
      parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  // The operand is resolved last because its type is known only once the part after the colon has
  // been read.
  return parser.resolveOperand(vector, sourceType, state.operands);
}

void TransposeOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getVector());
  printer << ", ";
  printer.printStrippedAttrOrType(getPermutationAttr());
  // The permutation is already printed ahead of the dictionary, so it is left out here to avoid
  // appearing twice.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"permutation"});
  printer << " : ";
  printer.printType(getSourceVectorType());
  printer << " to ";
  printer.printType(getResultVectorType());
}

} // namespace vector
} // namespace zolm
