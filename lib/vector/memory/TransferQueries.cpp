// Queries relating two transfers on the same data: same value read back, same chunk written, disjoint
// index ranges. They only read the IR.
#include "memory/TransferShared.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Affine/AffineOps.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/Matchers.h"

#include <algorithm>
#include <limits>

namespace zolm {
namespace vector {

namespace {
/// Whether `read`'s padding equals the splat `write` stores, so that lanes a mask leaves to the padding
/// hold the stored value anyway.
bool paddingMatchesStoredSplat(TransferWriteOp write, TransferReadOp read) {
  DenseElementsAttr stored;
  Attribute padding;
  if (!matchPattern(write.getVector(), m_Constant(&stored)) || !stored.isSplat() ||
      !matchPattern(read.getPadding(), m_Constant(&padding)))
    return false;
  return stored.getSplatValue<Attribute>() == padding;
}

/// The extent of each source dimension: the size of the vector dimension that walks it, 1 when none does,
/// and unbounded for a scalable one (its run-time length is unknown).
quarn::SmallVector<int64_t> transferExtents(VectorTransferOpInterface op) {
  AffineMap map = op.getPermutationMap();
  VectorType vectorType = op.getVectorType();
  quarn::SmallVector<int64_t> extents(map.getNumDims(), 1);
  for (unsigned i = 0, e = std::min<unsigned>(map.getNumResults(), unsigned(vectorType.getRank())); i < e;
       ++i)
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(map.getResult(i)))
      extents[dim.getPosition()] = vectorType.getScalableDims()[i]
                                       ? std::numeric_limits<int64_t>::max()
                                       : vectorType.getDimSize(i);
  return extents;
}

/// `a - b` proves disjointness when `a` starts at or past the end of `b`'s extent or the reverse.
bool separates(int64_t delta, int64_t extentA, int64_t extentB) {
  return delta >= extentB || delta <= -extentA;
}
} // namespace

bool checkSameValueRAW(TransferWriteOp write, TransferReadOp read) {
  if (write.hasOutOfBoundsDim()) return false;
  if (!detail::sameIndices(write.getIndices(), read.getIndices())) return false;
  if (write.getVectorType() != read.getVectorType()) return false;
  if (write.getPermutationMap() != read.getPermutationMap()) return false;
  Value writeMask = write.getMask(), readMask = read.getMask();
  if (!writeMask && !readMask) return true;
  if (writeMask && !readMask) return false;
  if (writeMask && readMask && writeMask != readMask) return false;
  return paddingMatchesStoredSplat(write, read);
}

bool checkSameValueWAW(TransferWriteOp write, TransferWriteOp priorWrite) {
  return detail::sameIndices(write.getIndices(), priorWrite.getIndices()) &&
         write.getMask() == priorWrite.getMask() &&
         write.getVectorType() == priorWrite.getVectorType() &&
         write.getPermutationMap() == priorWrite.getPermutationMap();
}

bool isDisjointTransferIndices(VectorTransferOpInterface transferA, VectorTransferOpInterface transferB,
                               bool testDynamicValueUsingBounds) {
  if (transferA.getVectorType() != transferB.getVectorType()) return false;
  ValueRange indicesA = transferA.getIndices(), indicesB = transferB.getIndices();
  if (indicesA.empty() || indicesA.size() != indicesB.size()) return false;
  // Each position is measured along the vector dimension that really walks it, so transposed and
  // broadcasting maps cannot claim a gap that their chunks cover.
  quarn::SmallVector<int64_t> extentsA = transferExtents(transferA);
  quarn::SmallVector<int64_t> extentsB = transferExtents(transferB);
  if (extentsA.size() != indicesA.size() || extentsB.size() != indicesA.size()) return false;
  for (size_t i = 0, e = indicesA.size(); i < e; ++i) {
    Value a = indicesA[i], b = indicesB[i];
    int64_t extentA = extentsA[i], extentB = extentsB[i];
    std::optional<int64_t> constantA = getConstantIntValue(a), constantB = getConstantIntValue(b);
    if (constantA && constantB) {
      int64_t delta = 0;
      if (!__builtin_sub_overflow(*constantA, *constantB, &delta) && separates(delta, extentA, extentB))
        return true;
      continue;
    }
    if (!testDynamicValueUsingBounds) continue;
    quarn::FailureOr<int64_t> delta = affine::fullyComposeAndComputeConstantDelta(a, b);
    if (quarn::succeeded(delta) && separates(*delta, extentA, extentB)) return true;
    if (extentA == 1 && extentB == 1) {
      quarn::FailureOr<bool> equal = ValueBoundsConstraintSet::areEqual(
          ValueBoundsConstraintSet::Variable(a), ValueBoundsConstraintSet::Variable(b));
      if (quarn::succeeded(equal) && !*equal) return true;
    } else {
      quarn::FailureOr<int64_t> bound = ValueBoundsConstraintSet::computeConstantDelta(a, b);
      if (quarn::succeeded(bound) && separates(*bound, extentA, extentB)) return true;
    }
  }
  return false;
}

bool isDisjointTransferSet(VectorTransferOpInterface transferA, VectorTransferOpInterface transferB,
                           bool testDynamicValueUsingBounds) {
  if (transferA.getBase() != transferB.getBase()) return false;
  return isDisjointTransferIndices(transferA, transferB, testDynamicValueUsingBounds);
}

} // namespace vector
} // namespace zolm
