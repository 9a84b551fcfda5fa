// Defaults of the vector interfaces

#include "zolm/Interfaces/VectorInterfaces.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/Operation.h"

namespace zolm {
namespace detail {

// Gives default shape answers for vector ops and transfers. The result shape exists only for a
// single result of vector type, and the transfer helpers work out the part of the base that is
// touched and whether it may run past the end.
std::optional<quarn::SmallVector<int64_t, 4>> getVectorResultShape(Operation *op) {
  if (op->getNumResults() != 1) return std::nullopt;
  auto vectorType = quarn::dyn_cast<VectorType>(op->getResult(0).getType());
  if (!vectorType) return std::nullopt;
  return quarn::SmallVector<int64_t, 4>(vectorType.getShape().begin(), vectorType.getShape().end());
}

quarn::SmallVector<int64_t> transferChunkAccessed(AffineMap map, ShapedType baseType,
                                                  VectorType vectorType) {
  quarn::SmallVector<int64_t> chunk(size_t(baseType.getRank()), 1);
  quarn::ArrayRef<int64_t> vectorShape = vectorType.getShape();
  unsigned n = std::min<unsigned>(map.getNumResults(), unsigned(vectorShape.size()));
  // For a rank 3 base, map results (d2, d0) and a 4x8 vector, the chunk is [8, 1, 4]. Dimensions
  // the map does not name keep 1, and results that are no plain dimension are skipped.
  for (unsigned i = 0; i < n; ++i) {
    auto dim = quarn::dyn_cast<AffineDimExpr>(map.getResult(i));
    if (dim && dim.getPosition() < chunk.size()) chunk[dim.getPosition()] = vectorShape[i];
  }
  return chunk;
}

bool transferHasOutOfBoundsDim(ArrayAttr inBounds, unsigned transferRank) {
  for (unsigned i = 0; i < transferRank; ++i) {
    // A missing or too short array counts as out of bounds.
    if (!inBounds || i >= inBounds.size()) return true;
    auto flag = quarn::dyn_cast<BoolAttr>(inBounds[i]);
    if (!flag || !flag.getValue()) return true;
  }
  return false;
}

} // namespace detail
} // namespace zolm
