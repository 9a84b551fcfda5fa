// vector.contract: verification of the maps, the dimension pairs, the accumulator and result shapes and
// the combining kind.
#include "vector/VectorOps.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"

#include <optional>
#include <unordered_set>

namespace zolm {
namespace vector {

// Compares element types alone and leaves shapes to `verify`: vector<2x3xf32> and vector<3x4xf32>
// match here.
bool ContractionOp::lhsAndRhsElementTypesMatch(ContractionOp op) {
  return getElementTypeOrSelf(op.getLhs().getType()) == getElementTypeOrSelf(op.getRhs().getType());
}

// The accumulator and result may be scalars, which stand for their own element type. For this test
// f32 and vector<4xf32> match; `verify` settles whether the shapes agree.
bool ContractionOp::accAndResultElementTypesMatch(ContractionOp op) {
  return getElementTypeOrSelf(op.getType()) == getElementTypeOrSelf(op.getAcc().getType());
}

namespace {

// A scalar counts as rank 0, so the map of a scalar accumulator must have no results, as in `(d0)
// -> ()`.
int64_t rankOf(Type type) {
  auto vector = quarn::dyn_cast<VectorType>(type);
  return vector ? vector.getRank() : 0;
}

/// Whether every pair names dimensions of `lhs` and `rhs` of equal size (scalable flags aside).
bool arePairsValid(const DimPairList &pairs, VectorType lhs, VectorType rhs) {
  for (auto [lhsDim, rhsDim] : pairs) {
    // The range test must precede the size lookups below, which index the shapes with these
    // positions.
    if (lhsDim < 0 || lhsDim >= lhs.getRank() || rhsDim < 0 || rhsDim >= rhs.getRank()) return false;
    if (lhs.getDimSize(lhsDim) != rhs.getDimSize(rhsDim)) return false;
  }
  // An empty list is valid. That is normal for batch pairs; `verify` rejects an empty contracting
  // list by itself.
  return true;
}

} // namespace

// The checks build on one another: first the maps are proved well formed, then the pairs drawn
// from them, then the shapes computed from both. Moving a later step forward would let it read
// positions that nothing has checked yet.
quarn::LogicalResult ContractionOp::verify() const {
  auto lhsType = quarn::cast<VectorType>(getLhs().getType());
  auto rhsType = quarn::cast<VectorType>(getRhs().getType());
  Type accType = getAcc().getType();
  Type resultType = getType();

  // Float and index elements are no `IntegerType` and pass this test.
  if (auto integer = quarn::dyn_cast<IntegerType>(lhsType.getElementType()); integer && !integer.isSignless())
    return emitOpError() << "only supports signless integer types";

  // Everything below reads the maps as affine maps.
  for (Attribute element : getIndexingMaps())
    if (!quarn::isa<AffineMapAttr>(element))
      return emitOpError() << "expected indexing_maps to hold only affine maps, but got " << element;
  quarn::SmallVector<AffineMap, 4> maps = getIndexingMapsArray();
  if (maps.size() != 3) return emitOpError() << "expected an indexing map for each vector operand";

  int64_t numIterationDims = getIteratorTypes().size();
  int64_t operandRanks[3] = {lhsType.getRank(), rhsType.getRank(), rankOf(accType)};
  // A matrix product of vector<2x3xf32> and vector<3x4xf32> has three iterators, so the lhs map
  // `(d0, d1, d2) -> (d0, d2)` needs three inputs and, for rank 2, two results. The projected
  // permutation test makes the results distinct dimensions, which the `getDimPosition` calls below
  // rely on.
  for (int64_t i = 0; i < 3; ++i) {
    AffineMap map = maps[i];
    if (map.getNumSymbols() != 0)
      return emitOpError() << "expected indexing map " << i << " to have no symbols";
    if (int64_t(map.getNumDims()) != numIterationDims)
      return emitOpError() << "expected indexing map " << i << " to have " << numIterationDims
                           << " number of inputs";
    if (int64_t(map.getNumResults()) != operandRanks[i])
      return emitOpError() << "expected indexing map " << i << " to have " << operandRanks[i]
                           << " number of outputs";
    if (!map.isProjectedPermutation())
      return emitOpError() << "expected indexing map " << i
                           << " to be a projected permutation of its inputs";
  }

  // Pairs hold positions within lhs and rhs, not iteration dimensions. In the matrix product d2 is
  // result 1 of the lhs map and result 0 of the rhs map, giving the pair (1, 0).
  DimPairList contracting = getContractingDimMap();
  DimPairList batch = getBatchDimMap();
  if (contracting.empty()) return emitOpError() << "expected at least one contracting dimension pair";
  if (!arePairsValid(contracting, lhsType, rhsType))
    return emitOpError() << "invalid contracting dimension map";
  if (!arePairsValid(batch, lhsType, rhsType)) return emitOpError() << "invalid batch dimension map";

  std::unordered_set<int64_t> lhsContracting, rhsContracting, rhsBatch;
  for (auto [lhsDim, rhsDim] : contracting) {
    lhsContracting.insert(lhsDim);
    rhsContracting.insert(rhsDim);
  }
  // Batch dimensions occur in both operands but once in the result. They are counted on the lhs
  // side and so must be left out on the rhs side.
  for (auto [lhsDim, rhsDim] : batch) rhsBatch.insert(rhsDim);
  // Batched matrix product: lhs (b, m, k) adds 2, rhs (b, k, n) adds 1, so the result has 3
  // dimensions. A dot product adds 0 and yields a scalar.
  int64_t numResultDims = 0;
  for (int64_t d = 0; d < lhsType.getRank(); ++d) numResultDims += !lhsContracting.count(d);
  for (int64_t d = 0; d < rhsType.getRank(); ++d)
    numResultDims += !rhsContracting.count(d) && !rhsBatch.count(d);

  auto accVector = quarn::dyn_cast<VectorType>(accType);
  auto resultVector = quarn::dyn_cast<VectorType>(resultType);
  if (numResultDims == 0) {
    // Rank-0 vectors are rejected here too: a full reduction must use the bare element type.
    if (accVector || resultVector) return emitOpError() << "invalid accumulator/result vector shape";
  } else {
    if (!accVector || !resultVector) return emitOpError() << "invalid accumulator/result vector shape";
    if (getUnusedDimsBitVector({maps[0], maps[1]}).any())
      return emitOpError() << "expected all dimensions to be either a LHS or a RHS dimension";

    // lhs extents first; rhs only fills what lhs left open.
    quarn::SmallVector<std::optional<int64_t>, 4> extents(numIterationDims);
    auto take = [&](AffineMap map, VectorType type) {
      for (int64_t j = 0; j < type.getRank(); ++j) {
        unsigned dim = map.getDimPosition(j);
        // A dimension present in both operands was already checked as a pair of equal size, so
        // keeping the first extent loses nothing.
        if (!extents[dim]) extents[dim] = type.getDimSize(j);
      }
    };
    take(maps[0], lhsType);
    take(maps[1], rhsType);
    quarn::SmallVector<int64_t, 4> sizes;
    sizes.reserve(numIterationDims);
    for (const std::optional<int64_t> &extent : extents) {
      if (!extent)
        return emitOpError()
               << "expected all dimensions to get an extent as either a LHS or a RHS dimension";
      sizes.push_back(*extent);
    }
    quarn::SmallVector<int64_t, 4> expectedShape;
    AffineMap accMap = maps[2];
    expectedShape.reserve(accMap.getNumResults());
    // With lhs 2x3, rhs 3x4 and k as d2, `sizes` is {2, 4, 3}; the accumulator map `(d0, d1, d2)
    // -> (d0, d1)` picks 2x4.
    for (unsigned r = 0, e = accMap.getNumResults(); r < e; ++r)
      expectedShape.push_back(sizes[accMap.getDimPosition(r)]);
    // The result's own flags, when it has one per expected dimension.
    quarn::SmallVector<bool, 4> scalable(expectedShape.size(), false);
    // With another rank the flags stay false, one per expected dimension, and the comparison below
    // fails on the shape.
    if (size_t(resultVector.getRank()) == expectedShape.size())
      scalable.assign(resultVector.getScalableDims().begin(), resultVector.getScalableDims().end());
    VectorType expected = VectorType::get(expectedShape, resultVector.getElementType(), scalable);
    // Compares whole types, so the accumulator must also share the result's element type and
    // scalable flags.
    if (resultType != expected || accType != expected)
      return emitOpError() << "invalid accumulator/result vector shape, expected: " << expected;
  }

  // Must precede `getKind()`, which needs the attribute to be there.
  if (!getKindAttr())
    return emitOpError() << "expected 'kind' attribute of type CombiningKind (e.g. 'vector.kind<add>')";
  // Add on f32 passes, while `and` on f32 is reported.
  if (!detail::isSupportedCombiningKind(getKind(), getElementTypeOrSelf(resultType)))
    return emitOpError() << "unsupported contraction type";

  return quarn::cast<IndexingMapOpInterface>(getOperation()).verifyImpl();
}

} // namespace vector
} // namespace zolm
