// Element moves of the strided-slice folds: the linear indices of a box inside a vector, and
// gathering or scattering the elements of dense constants at such indices.
#include "shape/StridedSliceInternal.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

namespace zolm {
namespace vector {
namespace detail {

// Turns a box inside a vector into a flat list of element positions, then copies constant elements
// from or to those positions. getBoxIndices makes the list, and its order is what ties the two
// steps together: entry i names the place in the large vector of element i of the small one.
// gatherElements and scatterElements check type and count first, then pick the element
// representation for the shared templates.
quarn::SmallVector<int64_t> getBoxIndices(quarn::ArrayRef<int64_t> shape,
                                          quarn::ArrayRef<int64_t> origin,
                                          quarn::ArrayRef<int64_t> extent) {
  size_t rank = shape.size();
  quarn::SmallVector<int64_t> indices;
  int64_t count = 1;
  for (int64_t size : extent) {
    if (size <= 0) return indices;
    count *= size;
  }
  // A stride is the product of the sizes to its right: shape 2x3x4 gives 12, 4, 1.
  quarn::SmallVector<int64_t, 4> strides(rank, 1);
  for (size_t d = rank; d-- > 1;) strides[d - 1] = strides[d] * shape[d];
  indices.reserve(size_t(count));
  // An odometer over the box; `linear` follows it incrementally.
  quarn::SmallVector<int64_t, 4> counter(origin.begin(), origin.end());
  int64_t linear = 0;
  for (size_t d = 0; d < rank; ++d) linear += origin[d] * strides[d];
  while (true) {
    indices.push_back(linear);
    size_t d = rank;
    while (d > 0) {
      --d;
      // The innermost dimension that can still advance does so. In shape 3x4, origin [1, 1] and
      // extent [2, 2] give 5, 6, 9, 10.
      if (++counter[d] < origin[d] + extent[d]) {
        linear += strides[d];
        break;
      }
      counter[d] = origin[d];
      // Takes back the extent - 1 steps made in this dimension, so that `linear` matches the reset
      // counter before the next outer dimension advances.
      linear -= (extent[d] - 1) * strides[d];
      if (d == 0) return indices;
    }
    // Rank 0 never enters the inner loop; its single index 0 is already stored.
    if (rank == 0) return indices;
  }
}

namespace {

template <typename T>
DenseElementsAttr gather(DenseElementsAttr source, ShapedType type, quarn::ArrayRef<int64_t> indices) {
  auto elements = source.getValues<T>();
  quarn::SmallVector<T, 16> values;
  values.reserve(indices.size());
  for (int64_t index : indices) values.push_back(elements[size_t(index)]);
  return DenseElementsAttr::get(type, quarn::ArrayRef<T>(values));
}

template <typename T>
DenseElementsAttr scatter(DenseElementsAttr dest, DenseElementsAttr source,
                          quarn::ArrayRef<int64_t> indices) {
  auto destElements = dest.getValues<T>();
  quarn::SmallVector<T, 16> values(destElements.begin(), destElements.end());
  auto sourceElements = source.getValues<T>();
  // The values start as a copy of `dest`, so positions not listed keep their element.
  for (size_t i = 0; i < indices.size(); ++i) values[size_t(indices[i])] = sourceElements[i];
  return DenseElementsAttr::get(dest.getType(), quarn::ArrayRef<T>(values));
}

} // namespace

DenseElementsAttr gatherElements(DenseElementsAttr source, ShapedType type,
                                 quarn::ArrayRef<int64_t> indices) {
  // A count mismatch would leave elements missing or left over. The null result tells the caller
  // to give up, as the extract fold does.
  if (source.getElementType() != type.getElementType() ||
      int64_t(indices.size()) != type.getNumElements())
    return DenseElementsAttr();
  if (quarn::isa<FloatType>(type.getElementType()))
    return gather<quarn::APFloat>(source, type, indices);
  return gather<quarn::APInt>(source, type, indices);
}

DenseElementsAttr scatterElements(DenseElementsAttr dest, DenseElementsAttr source,
                                  quarn::ArrayRef<int64_t> indices) {
  if (source.getElementType() != dest.getElementType() ||
      int64_t(indices.size()) != source.getNumElements())
    return DenseElementsAttr();
  // Element types that are not floats are all read as APInt.
  if (quarn::isa<FloatType>(dest.getElementType())) return scatter<quarn::APFloat>(dest, source, indices);
  return scatter<quarn::APInt>(dest, source, indices);
}

} // namespace detail
} // namespace vector
} // namespace zolm
