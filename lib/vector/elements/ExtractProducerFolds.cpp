// vector.extract folding through the shuffle, shape_cast, strided-slice and from_elements ops that
// produce its source. All of them need a fully static position.
#include "ExtractFoldSteps.h"
#include "VectorInternal.h"

#include "zolm/Dialect/Utils/IndexingUtils.h"

namespace zolm {
namespace vector {
namespace extract_detail {

namespace {

bool hasZeroDimVectors(Operation *op) {
  auto isZeroDim = [](Type type) {
    auto vectorType = quarn::dyn_cast<VectorType>(type);
    return vectorType && vectorType.getRank() == 0;
  };
  return quarn::any_of(op->getOperandTypes(), isZeroDim) || quarn::any_of(op->getResultTypes(), isZeroDim);
}

quarn::SmallVector<int64_t, 4> extractVector(ArrayAttr attr) {
  quarn::SmallVector<int64_t, 4> values;
  values.reserve(attr.size());
  for (Attribute entry : attr) values.push_back(quarn::cast<IntegerAttr>(entry).getInt());
  return values;
}

int64_t getDestinationRank(ExtractOp op) {
  auto vectorType = quarn::dyn_cast<VectorType>(op.getResult().getType());
  return vectorType ? vectorType.getRank() : 0;
}

bool sameDim(VectorType a, int64_t dimA, VectorType b, int64_t dimB) {
  return a.getDimSize(unsigned(dimA)) == b.getDimSize(unsigned(dimB)) &&
         isScalableDim(a, dimA) == isScalableDim(b, dimB);
}

} // namespace

Value foldExtractFromShuffle(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto shuffle = op.getSource().getDefiningOp<ShuffleOp>();
  if (!shuffle || shuffle.getResultVectorType().getRank() != 1 ||
      shuffle.getV1VectorType().getRank() != 1)
    return {};
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  quarn::ArrayRef<int64_t> mask = shuffle.getMask();
  if (position.size() != 1 || position[0] < 0 || size_t(position[0]) >= mask.size()) return {};
  int64_t first = shuffle.getV1VectorType().getDimSize(0);
  int64_t entry = mask[size_t(position[0])];
  // A poison entry (-1) selects V1 at -1, which folds to poison next time.
  if (entry < first) return rewireExtract(op, shuffle.getV1(), {entry});
  return rewireExtract(op, shuffle.getV2(), {entry - first});
}

Value foldExtractFromShapeCast(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto shapeCast = op.getSource().getDefiningOp<ShapeCastOp>();
  if (!shapeCast) return {};
  VectorType inputType = shapeCast.getSourceVectorType();
  VectorType sourceType = op.getSourceVectorType();
  auto resultType = quarn::dyn_cast<VectorType>(op.getResult().getType());
  int64_t destinationRank = resultType ? resultType.getRank() : 0;
  int64_t inputRank = inputType.getRank();
  if (destinationRank > inputRank) return {};
  // The kept dimensions must match, scalable flags too, or the rewired extract infers another type.
  for (int64_t k = 1; k <= destinationRank; ++k)
    if (!sameDim(inputType, inputRank - k, resultType, destinationRank - k)) return {};
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  int64_t leadingInput = inputRank - destinationRank;
  // Linear indices over scalable dimensions depend on vscale.
  for (size_t i = 0; i < position.size(); ++i)
    if (isScalableDim(sourceType, int64_t(i))) return {};
  for (int64_t i = 0; i < leadingInput; ++i)
    if (isScalableDim(inputType, i)) return {};
  quarn::SmallVector<int64_t, 4> sourceStrides =
      computeSuffixProduct(sourceType.getShape().take_front(position.size()));
  int64_t linearIndex = linearize(position, sourceStrides);
  quarn::SmallVector<int64_t, 4> inputStrides =
      computeSuffixProduct(inputType.getShape().take_front(size_t(leadingInput)));
  quarn::SmallVector<int64_t, 4> newPosition = delinearize(linearIndex, inputStrides);
  return rewireExtract(op, shapeCast.getSource(), newPosition);
}

Value foldExtractFromExtractStrided(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto slice = op.getSource().getDefiningOp<ExtractStridedSliceOp>();
  if (!slice || hasZeroDimVectors(slice) || slice.hasNonUnitStrides()) return {};
  VectorType sliceSourceType = slice.getSourceVectorType();
  VectorType sliceType = quarn::cast<VectorType>(slice.getResult().getType());
  quarn::SmallVector<int64_t, 4> offsets = extractVector(slice.getOffsets());
  // A trailing zero offset of a dimension the slice keeps whole changes nothing.
  while (!offsets.empty() && offsets.back() == 0 &&
         sliceType.getDimSize(unsigned(offsets.size() - 1)) ==
             sliceSourceType.getDimSize(unsigned(offsets.size() - 1)))
    offsets.pop_back();
  if (sliceSourceType.getRank() - int64_t(offsets.size()) < getDestinationRank(op)) return {};
  quarn::SmallVector<int64_t, 4> position(op.getStaticPosition().begin(), op.getStaticPosition().end());
  if (offsets.size() > position.size()) return {};
  for (size_t i = 0; i < offsets.size(); ++i) position[i] += offsets[i];
  return rewireExtract(op, slice.getSource(), position);
}

Value foldExtractStridedOpFromInsertChain(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto insert = op.getSource().getDefiningOp<InsertStridedSliceOp>();
  if (!insert || hasZeroDimVectors(insert)) return {};
  int64_t destinationRank = getDestinationRank(op);
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  detail::ChainCycleGuard guard;
  while (insert) {
    if (guard.revisits(insert)) return {};
    VectorType insertedType = insert.getSourceVectorType();
    VectorType destType = insert.getDestVectorType();
    int64_t insertedRank = insertedType.getRank();
    if (insertedRank < destinationRank || insert.hasNonUnitStrides()) return {};
    int64_t diff = destType.getRank() - insertedRank;
    quarn::SmallVector<int64_t, 4> offsets = extractVector(insert.getOffsets());
    if (offsets.size() < position.size()) return {};
    quarn::SmallVector<int64_t, 4> relativeOffsets;
    bool disjoint = false;
    for (size_t j = 0; j < position.size() && !disjoint; ++j) {
      int64_t start = offsets[j];
      if (int64_t(j) < diff) {
        disjoint = position[j] != start;
        continue;
      }
      int64_t size = insertedType.getDimSize(unsigned(int64_t(j) - diff));
      disjoint = position[j] < start || position[j] >= start + size;
      relativeOffsets.push_back(position[j] - start);
    }
    if (disjoint) {
      insert = insert.getDest().getDefiningOp<InsertStridedSliceOp>();
      if (insert && hasZeroDimVectors(insert)) return {};
      continue;
    }
    // The extracted block lies in the inserted one only if the kept dimensions are whole in both.
    for (int64_t k = 0; k < destinationRank; ++k)
      if (!sameDim(insertedType, insertedRank - destinationRank + k, destType,
                   diff + insertedRank - destinationRank + k))
        return {};
    return rewireExtract(op, insert.getValueToStore(), relativeOffsets);
  }
  return {};
}

Value foldScalarExtractFromFromElements(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto fromElements = op.getSource().getDefiningOp<FromElementsOp>();
  if (!fromElements) return {};
  VectorType type = quarn::cast<VectorType>(fromElements.getResult().getType());
  if (type.isScalable() || op.getResult().getType() != type.getElementType()) return {};
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  if (position.size() != size_t(type.getRank())) return {};
  int64_t index = rowMajorIndex(position, type.getShape());
  if (index < 0 || index >= int64_t(fromElements->getNumOperands())) return {};
  return fromElements->getOperand(unsigned(index));
}

} // namespace extract_detail
} // namespace vector
} // namespace zolm
