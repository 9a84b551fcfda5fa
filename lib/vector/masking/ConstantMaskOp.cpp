// vector.constant_mask: builders, verification, the splat fold and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void ConstantMaskOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                           quarn::ArrayRef<int64_t> maskDimSizes) {
  build(builder, state, resultType, builder.getDenseI64ArrayAttr(maskDimSizes));
}

void ConstantMaskOp::build(OpBuilder &builder, OperationState &state, VectorType resultType,
                           ConstantMaskKind kind) {
  quarn::SmallVector<int64_t, 4> sizes;
  // For a 2x3 mask, AllSet stores [2, 3] and the other kind stores [0, 0].
  if (kind == ConstantMaskKind::AllSet) sizes.append(resultType.getShape().begin(), resultType.getShape().end());
  else sizes.resize(resultType.getRank(), 0);
  build(builder, state, Type(resultType), quarn::ArrayRef<int64_t>(sizes));
}

void ConstantMaskOp::build(OpBuilder &, OperationState &state, Type resultType,
                           DenseI64ArrayAttr maskDimSizes) {
  // The sizes are stored as given; whether they fit the result type is left to verify.
  state.getOrAddProperties<Properties>().mask_dim_sizes = maskDimSizes;
  state.addTypes(resultType);
}

void ConstantMaskOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                           DenseI64ArrayAttr maskDimSizes) {
  state.getOrAddProperties<Properties>().mask_dim_sizes = maskDimSizes;
  state.addTypes(resultTypes);
}

void ConstantMaskOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                           quarn::ArrayRef<int64_t> maskDimSizes) {
  build(builder, state, resultTypes, builder.getDenseI64ArrayAttr(maskDimSizes));
}


// Queries and verification


bool ConstantMaskOp::isAllOnesMask() const {
  VectorType type = getType();
  quarn::ArrayRef<int64_t> sizes = getMaskDimSizes();
  // A 0-D mask has an empty shape but still carries one size, 1 for set and 0 for not set, so it
  // cannot go through the loop below.
  if (type.getRank() == 0) return sizes.size() == 1 && sizes[0] == 1;
  // Guards the indexing below, as the query may meet an op whose sizes do not match its rank.
  if (sizes.size() != size_t(type.getRank())) return false;
  // A size that reaches the dimension sets all of it. For a scalable dimension, reaching the base
  // size means all set, whatever the multiplier.
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i] < type.getDimSize(i)) return false;
  return true;
}

quarn::LogicalResult ConstantMaskOp::verify() const {
  VectorType type = getType();
  quarn::ArrayRef<int64_t> sizes = getMaskDimSizes();
  // The two 0-D texts carry no op-name prefix.
  if (type.getRank() == 0) {
    // The length is tested before sizes[0] is read.
    if (sizes.size() != 1)
      return getOperation()->emitError() << "array attr must have length 1 for 0-D vectors";
    if (sizes[0] != 0 && sizes[0] != 1)
      return getOperation()->emitError() << "mask dim size must be either 0 or 1 for 0-D vectors";
    return quarn::success();
  }
  // Equal lengths let the loop below use one index for the sizes, the shape and the scalable
  // flags.
  if (sizes.size() != size_t(type.getRank()))
    return emitOpError() << "must specify array attr of size equal vector result rank";
  quarn::ArrayRef<int64_t> shape = type.getShape();
  quarn::ArrayRef<bool> scalable = type.getScalableDims();
  for (size_t i = 0; i < sizes.size(); ++i) {
    int64_t size = sizes[i];
    if (size < 0 || size > shape[i])
      return emitOpError() << "array attr of size out of bounds of vector result dimension size";
    // Full and empty sizes are valid for fixed and scalable dimensions alike. For
    // vector<4x[8]xi1>, [2, 8] passes while [2, 4] is rejected, because only the scalable
    // dimension must be all or nothing.
    if (size == shape[i] || size == 0) continue;
    // A partial scalable dimension would depend on the run-time multiplier.
    if (!scalable.empty() && scalable[i])
      return emitOpError() << "only supports 'none set' or 'all set' scalable dimensions";
  }
  // The set lanes are the product of the per-dimension ranges, so one empty range empties the mask.
  bool anyZero = false, allZero = true;
  // On a 2x3 mask [0, 0] passes and [0, 3] fails, though both set no lane. Keeping a single
  // spelling for the empty mask lets the fold recognize it by testing for zeros in every entry.
  for (int64_t size : sizes) {
    anyZero |= size == 0;
    allZero &= size == 0;
  }
  if (anyZero && !allZero)
    return emitOpError()
           << "expected all mask dim sizes to be zeros, as a result of conjunction with zero mask dim";
  return quarn::success();
}


// Fold


OpFoldResult ConstantMaskOp::fold(FoldAdaptor) const {
  VectorType type = getType();
  quarn::ArrayRef<int64_t> sizes = getMaskDimSizes();
  // 0-D: the single entry decides the single lane.
  if (type.getRank() == 0) {
    // With any other number of entries there is no single value to decide the lane, so nothing is
    // folded.
    if (sizes.size() != 1) return {};
    return DenseElementsAttr::get(type, sizes[0] == 1);
  }
  // Every dimension fully covered: all set.
  if (sizes == type.getShape()) return DenseElementsAttr::get(type, true);
  // Every entry 0: none set.
  if (sizes.size() == size_t(type.getRank()) &&
      std::all_of(sizes.begin(), sizes.end(), [](int64_t size) { return size == 0; }))
    return DenseElementsAttr::get(type, false);
  // A partly set mask is no splat and stays an op: for vector<4xi1>, [4] folds to true and [0] to
  // false, but [2] ends here.
  return {};
}


// Assembly


quarn::ParseResult ConstantMaskOp::parse(OpAsmParser &parser, OperationState &state) {
  DenseI64ArrayAttr sizes;
  if (parser.parseCustomAttributeWithFallback(sizes)) return quarn::failure();
  // The sizes come before the attribute dictionary in the text and are kept as a property rather
  // than as a dictionary entry.
  state.getOrAddProperties<Properties>().mask_dim_sizes = sizes;
  if (detail::parseOptionalAttrDictChecked<ConstantMaskOp>(parser, state)) return quarn::failure();
  quarn::SmallVector<Type, 1> types;
  // The result type has to be spelled out, since the sizes do not determine it: [2] fits a mask of
  // 4 lanes as well as one of 8.
  if (parser.parseColonTypeList(types)) return quarn::failure();
  state.addTypes(types);
  return quarn::success();
}

void ConstantMaskOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printStrippedAttrOrType(getMaskDimSizesAttr());
  // The sizes are already printed in front, so they are left out of the dictionary, where they
  // would appear a second time.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"mask_dim_sizes"});
  printer << " : ";
  printer.printTypes(getOperation()->getResultTypes());
}

} // namespace vector
} // namespace zolm
