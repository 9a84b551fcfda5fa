// vector.extract_strided_slice: builders, result-type inference, verification and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"
#include "shape/StridedSliceInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Describes a slice by three lists that cover the leading dimensions of the source; dimensions
// past the end of the lists are taken whole. inferStridedSliceOpResultType derives the result type
// from them. The builder taking integer arrays uses it to set the type, while the two builders
// taking attributes store whatever type the caller gives, and verify later compares that type with
// the inferred one. The printer and parser share one textual form in which both types are written
// out.
bool hasNonUnitStrideEntries(ArrayAttr strides) {
  // A missing list counts as all ones.
  if (!strides) return false;
  for (Attribute entry : strides) {
    // An entry that is not an integer counts as non-unit, so folds that ask this question back off
    // instead of reading it.
    auto stride = quarn::dyn_cast_or_null<IntegerAttr>(entry);
    if (!stride || stride.getInt() != 1) return true;
  }
  return false;
}

VectorType inferStridedSliceOpResultType(VectorType sourceType, ArrayAttr offsets, ArrayAttr sizes,
                                         ArrayAttr) {
  quarn::ArrayRef<int64_t> sourceShape = sourceType.getShape();
  size_t rank = sourceShape.size();
  // Offsets matter here only through their number, which is clamped to the rank to keep the writes
  // to `shape` in bounds.
  size_t sliced = std::min<size_t>(offsets ? offsets.size() : 0, rank);
  // Lists outside the precondition keep the rank: a missing size takes the source dimension, so the
  // source's scalable flags still fit.
  quarn::SmallVector<int64_t, 4> shape(sourceShape.begin(), sourceShape.end());
  // A 4x8x16 source with two offsets and sizes [2, 3] gives 2x3x16.
  for (size_t i = 0; i < sliced && sizes && i < sizes.size(); ++i)
    if (auto size = quarn::dyn_cast_or_null<IntegerAttr>(sizes[i])) shape[i] = size.getInt();
  return VectorType::get(shape, sourceType.getElementType(), sourceType.getScalableDims());
}


// Builders


void ExtractStridedSliceOp::build(OpBuilder &builder, OperationState &state, Value source,
                                  quarn::ArrayRef<int64_t> offsets, quarn::ArrayRef<int64_t> sizes,
                                  quarn::ArrayRef<int64_t> strides) {
  state.addOperands(source);
  ArrayAttr offsetsAttr = builder.getI64ArrayAttr(offsets);
  ArrayAttr sizesAttr = builder.getI64ArrayAttr(sizes);
  ArrayAttr stridesAttr = builder.getI64ArrayAttr(strides);
  // The source must already have a vector type, because the cast does not allow for anything else.
  state.addTypes(inferStridedSliceOpResultType(quarn::cast<VectorType>(source.getType()), offsetsAttr,
                                               sizesAttr, stridesAttr));
  state.addAttribute("offsets", offsetsAttr);
  state.addAttribute("sizes", sizesAttr);
  state.addAttribute("strides", stridesAttr);
}

void ExtractStridedSliceOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                                  Value source, ArrayAttr offsets, ArrayAttr sizes,
                                  ArrayAttr strides) {
  build(builder, state, TypeRange(resultType), source, offsets, sizes, strides);
}

void ExtractStridedSliceOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                                  Value source, ArrayAttr offsets, ArrayAttr sizes,
                                  ArrayAttr strides) {
  state.addOperands(source);
  // The lists go straight into the properties, and neither they nor the result types are checked
  // here.
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.offsets = offsets;
  properties.sizes = sizes;
  properties.strides = strides;
  state.addTypes(resultTypes);
}


// Queries and verification


void ExtractStridedSliceOp::getOffsets(quarn::SmallVectorImpl<int64_t> &results) const {
  // Appends without clearing, so a caller that wants only the offsets must pass an empty vector.
  for (Attribute entry : getOffsets()) results.push_back(quarn::cast<IntegerAttr>(entry).getInt());
}

bool ExtractStridedSliceOp::sameElementType(ExtractStridedSliceOp op) {
  // Looks only at operand 0 and result 0; both must have shaped types.
  return quarn::cast<ShapedType>(op->getOperand(0).getType()).getElementType() ==
         quarn::cast<ShapedType>(op->getResult(0).getType()).getElementType();
}

quarn::LogicalResult ExtractStridedSliceOp::verify() const {
  VectorType sourceType = getSourceVectorType();
  quarn::ArrayRef<int64_t> shape = sourceType.getShape();
  size_t rank = shape.size();
  quarn::SmallVector<int64_t, 4> offsets = detail::getI64Values(getOffsets());
  quarn::SmallVector<int64_t, 4> sizes = detail::getI64Values(getSizes());
  quarn::SmallVector<int64_t, 4> strides = detail::getI64Values(getStrides());

  // Equal lengths come first, because the later loops use one index for several lists.
  if (offsets.size() != sizes.size() || offsets.size() != strides.size())
    return emitOpError() << "expected offsets, sizes and strides attributes of same size";
  const std::pair<quarn::StringRef, size_t> lists[] = {
      {"offsets", offsets.size()}, {"sizes", sizes.size()}, {"strides", strides.size()}};
  // This bound must hold before the loops below, which read shape[i] for each list entry.
  for (const auto &[name, length] : lists)
    if (length > rank)
      return emitOpError() << "expected " << name << " attribute of rank no greater than vector rank";

  // An offset equal to the dimension is rejected too, since no element starts there.
  for (size_t i = 0; i < offsets.size(); ++i)
    if (offsets[i] < 0 || offsets[i] >= shape[i])
      return emitOpError() << "expected offsets dimension " << uint64_t(i) << " to be confined to [0, "
                           << shape[i] << ")";
  // The lower bound of 1 rules out empty slices.
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i] < 1 || sizes[i] > shape[i])
      return emitOpError() << "expected sizes dimension " << uint64_t(i) << " to be confined to [1, "
                           << shape[i] + 1 << ")";
  for (int64_t stride : strides)
    if (stride != 1) return emitOpError() << "expected strides to be confined to [1, 2)";
  // Both terms are within the dimension by now, so the sum cannot overflow.
  for (size_t i = 0; i < std::min(offsets.size(), sizes.size()) && i < rank; ++i) {
    // An offset and a size can each be valid while the box still runs past the end: in a dimension
    // of 8, offset 5 and size 4 pass the loops above but reach 9.
    int64_t sum = offsets[i] + sizes[i];
    if (sum < 0 || sum > shape[i])
      return emitOpError() << "expected sum(offsets, sizes) dimension " << uint64_t(i)
                           << " to be confined to [1, " << shape[i] + 1 << ")";
  }

  // Inference trusts the sizes, so it runs after they have been checked. The source's scalable
  // flags are part of the comparison as well.
  VectorType inferred =
      inferStridedSliceOpResultType(sourceType, getOffsets(), getSizes(), getStrides());
  if (getType() != inferred) return emitOpError() << "expected result type to be " << inferred;

  // A part of a scalable dimension would depend on the run-time multiplier.
  for (size_t i = 0; i < sizes.size(); ++i)
    if (detail::isScalableDim(sourceType, i) && sizes[i] != shape[i])
      return emitOpError() << "expected size at idx=" << uint64_t(i)
                           << " to match the corresponding base size from the input vector ("
                           << sizes[i] << " vs " << shape[i] << ")";
  // A scalable dimension named in the lists is taken whole by now, and the bound on the sum then
  // forces its offset to 0.
  return quarn::success();
}


// Assembly


quarn::ParseResult ExtractStridedSliceOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  VectorType sourceType;
  quarn::SmallVector<Type, 1> resultTypes;
  // The source type comes after the attributes, so the operand is only recorded here and is
  // resolved once that type is known.
  if (parser.parseOperand(source) ||
      detail::parseOptionalAttrDictChecked<ExtractStridedSliceOp>(parser, state) ||
      parser.parseColonType(sourceType) || parser.parseKeyword("to") ||
      parser.parseTypeList(resultTypes))
    return quarn::failure();
  // The result types are taken as written; comparing them with the lists is left to verify.
  state.addTypes(resultTypes);
  return parser.resolveOperand(source, sourceType, state.operands);
}

void ExtractStridedSliceOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  // The order of operand, attributes, source type and result types must stay in step with parse,
  // or printed ops no longer read back.
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getSource().getType());
  printer << " to ";
  printer.printTypes(getOperation()->getResultTypes());
}

} // namespace vector
} // namespace zolm
