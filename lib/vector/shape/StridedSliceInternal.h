// Helpers shared by the sources of the strided-slice ops. Never installed.
#ifndef VECTOR_SHAPE_STRIDEDSLICEINTERNAL_H
#define VECTOR_SHAPE_STRIDEDSLICEINTERNAL_H

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/PatternMatch.h"

#include "quarn/Casting.h"
#include "quarn/SmallVector.h"

#include <cstdint>

namespace zolm {
namespace vector {
namespace detail {

/// The integer values of a verified list of `offsets`, `sizes` or `strides`.
inline quarn::SmallVector<int64_t, 4> getI64Values(ArrayAttr list) {
  quarn::SmallVector<int64_t, 4> values;
  if (!list) return values;
  values.reserve(list.size());
  for (Attribute entry : list) values.push_back(quarn::cast<IntegerAttr>(entry).getInt());
  return values;
}

/// Whether dimension `dim` of `type` is scalable (types without flags have none).
inline bool isScalableDim(VectorType type, size_t dim) {
  quarn::ArrayRef<bool> flags = type.getScalableDims();
  return dim < flags.size() && flags[dim];
}

/// The row-major linear indices, within a vector of `shape`, of the box that starts at `origin` and
/// spans `extent` (one entry per dimension each), listed in the box's own row-major order. Empty when
/// some extent is not positive.
quarn::SmallVector<int64_t> getBoxIndices(quarn::ArrayRef<int64_t> shape,
                                          quarn::ArrayRef<int64_t> origin,
                                          quarn::ArrayRef<int64_t> extent);

/// A constant of `type` holding the elements of `source` at `indices` (row-major), in that order;
/// null when the element kinds do not fit.
DenseElementsAttr gatherElements(DenseElementsAttr source, ShapedType type,
                                 quarn::ArrayRef<int64_t> indices);

/// `dest` with the elements of `source`, in row-major order, stored at `indices` (one per element of
/// `source`); null when the element kinds do not fit.
DenseElementsAttr scatterElements(DenseElementsAttr dest, DenseElementsAttr source,
                                  quarn::ArrayRef<int64_t> indices);

} // namespace detail

/// Adds `StridedSliceConstantMaskFolder` (a slice of vector.constant_mask becomes a smaller one) with
/// `benefit`, for `populateVectorToVectorCanonicalizationPatterns`.
void populateStridedSliceConstantMaskFolder(RewritePatternSet &patterns, PatternBenefit benefit);

} // namespace vector
} // namespace zolm

#endif // VECTOR_SHAPE_STRIDEDSLICEINTERNAL_H
