// The steps of the vector.extract fold chain that look through one producer op each. Every step either
// rewires the extract in place (and answers its result), answers an existing value, or answers null
// without touching the op.
#ifndef VECTOR_ELEMENTS_EXTRACTFOLDSTEPS_H
#define VECTOR_ELEMENTS_EXTRACTFOLDSTEPS_H

#include "vector/VectorOps.h"

#include "quarn/ArrayRef.h"

#include <cstdint>

namespace zolm {
namespace vector {
namespace extract_detail {

/// Whether dimension `dim` of `type` is scalable.
inline bool isScalableDim(VectorType type, int64_t dim) {
  quarn::ArrayRef<bool> flags = type.getScalableDims();
  return !flags.empty() && flags[size_t(dim)];
}

/// The row-major index of a full position into `shape`.
inline int64_t rowMajorIndex(quarn::ArrayRef<int64_t> position, quarn::ArrayRef<int64_t> shape) {
  int64_t index = 0, stride = 1;
  for (size_t i = shape.size(); i-- > 0;) {
    index += position[i] * stride;
    stride *= shape[i];
  }
  return index;
}

/// Points `op` at `source` and `position` (no dynamic positions); answers the op's result.
Value rewireExtract(ExtractOp op, Value source, quarn::ArrayRef<int64_t> position);

/// The input of a producer that only repeats it along new leading dimensions: a `vector.broadcast`, or a
/// `vector.shape_cast` whose result shape ends with its input's (sizes and scalable flags). Null
/// otherwise.
Value getBroadcastLikeInput(Value source);

/// Looks through a chain of `vector.insert` and `vector.transpose` ops.
Value foldExtractFromInsertTransposeChain(ExtractOp op);

Value foldExtractFromShuffle(ExtractOp op);
Value foldExtractFromShapeCast(ExtractOp op);
Value foldExtractFromExtractStrided(ExtractOp op);
Value foldExtractStridedOpFromInsertChain(ExtractOp op);
Value foldScalarExtractFromFromElements(ExtractOp op);

} // namespace extract_detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_ELEMENTS_EXTRACTFOLDSTEPS_H
