// vector.contract: what its indexing maps and iterator types say about the iteration space. The queries
// tolerate unverified ops: anything that is not what a verified op holds is skipped, never read past.
#include "vector/VectorOps.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"

namespace zolm {
namespace vector {

namespace {

/// The position of the first result of `map` that is dimension `dim`, or -1.
int64_t getResultIndex(AffineMap map, AffineExpr dim) {
  if (!map) return -1;
  for (unsigned i = 0, e = map.getNumResults(); i < e; ++i)
    if (map.getResult(i) == dim) return i;
  return -1;
}

/// The iteration dimension that result `index` of `map` names, or -1 when it is no dimension.
int64_t getDimAt(AffineMap map, unsigned index) {
  auto dim = quarn::dyn_cast<AffineDimExpr>(map.getResult(index));
  return dim ? int64_t(dim.getPosition()) : -1;
}

bool isIterator(Attribute attr, IteratorType wanted) {
  auto type = quarn::dyn_cast_or_null<IteratorTypeAttr>(attr);
  return type && type.getValue() == wanted;
}

DimPairList getDimMap(quarn::ArrayRef<AffineMap> indexingMaps, ArrayAttr iteratorTypes,
                      IteratorType wanted, ZolmContext *context) {
  DimPairList pairs;
  if (indexingMaps.size() < 2 || !iteratorTypes) return pairs;
  for (unsigned n = 0, e = iteratorTypes.size(); n < e; ++n) {
    if (!isIterator(iteratorTypes[n], wanted)) continue;
    AffineExpr dim = getAffineDimExpr(n, context);
    int64_t lhsIndex = getResultIndex(indexingMaps[0], dim);
    int64_t rhsIndex = getResultIndex(indexingMaps[1], dim);
    if (lhsIndex >= 0 && rhsIndex >= 0) pairs.emplace_back(lhsIndex, rhsIndex);
  }
  return pairs;
}

} // namespace

quarn::SmallVector<AffineMap, 4> ContractionOp::getIndexingMapsArray() const {
  quarn::SmallVector<AffineMap, 4> maps;
  ArrayAttr attr = getIndexingMaps();
  if (!attr) return maps;
  maps.reserve(attr.size());
  for (Attribute element : attr) {
    auto map = quarn::dyn_cast_or_null<AffineMapAttr>(element);
    maps.push_back(map ? map.getValue() : AffineMap());
  }
  return maps;
}

DimPairList ContractionOp::getContractingDimMap() const {
  return getDimMap(getIndexingMapsArray(), getIteratorTypes(), IteratorType::Reduction, getContext());
}

DimPairList ContractionOp::getBatchDimMap() const {
  return getDimMap(getIndexingMapsArray(), getIteratorTypes(), IteratorType::Parallel, getContext());
}

VectorType ContractionOp::getExpectedMaskType() const {
  // vector.mask asks before the op's own checks have run.
  if (getOperation()->getNumOperands() < 2) return {};
  quarn::SmallVector<AffineMap, 4> maps = getIndexingMapsArray();
  auto lhsType = quarn::dyn_cast<VectorType>(getLhs().getType());
  auto rhsType = quarn::dyn_cast<VectorType>(getRhs().getType());
  if (maps.size() < 2 || !maps[0] || !maps[1] || !lhsType || !rhsType) return {};
  unsigned numDims = maps[0].getNumDims();
  quarn::SmallVector<int64_t, 4> shape(numDims, ShapedType::kDynamic);
  quarn::SmallVector<bool, 4> scalable(numDims, false);
  // The rhs comes second, so it wins where both index one dimension.
  auto take = [&](AffineMap map, VectorType type) {
    for (unsigned j = 0, e = std::min<unsigned>(map.getNumResults(), type.getRank()); j < e; ++j) {
      int64_t dim = getDimAt(map, j);
      if (dim < 0 || dim >= int64_t(numDims)) continue;
      shape[dim] = type.getDimSize(j);
      scalable[dim] = type.getScalableDims()[j];
    }
  };
  take(maps[0], lhsType);
  take(maps[1], rhsType);
  for (int64_t size : shape)
    if (size == ShapedType::kDynamic) return {};
  return VectorType::get(shape, IntegerType::get(getContext(), 1), scalable);
}

void ContractionOp::getIterationBounds(quarn::SmallVectorImpl<int64_t> &bounds) const {
  quarn::SmallVector<AffineMap, 4> maps = getIndexingMapsArray();
  ArrayAttr iteratorTypes = getIteratorTypes();
  if (maps.size() < 3 || !iteratorTypes) return;
  auto lhsType = quarn::dyn_cast<VectorType>(getLhs().getType());
  auto resultType = quarn::dyn_cast<VectorType>(getType());
  // A dimension that its operand does not reach has no static bound.
  auto sizeAt = [](VectorType type, int64_t position) {
    if (!type || position < 0 || position >= type.getRank()) return ShapedType::kDynamic;
    return type.getDimSize(position);
  };
  for (unsigned n = 0, e = iteratorTypes.size(); n < e; ++n) {
    AffineExpr dim = getAffineDimExpr(n, getContext());
    if (isIterator(iteratorTypes[n], IteratorType::Reduction))
      bounds.push_back(sizeAt(lhsType, getResultIndex(maps[0], dim)));
    else
      bounds.push_back(sizeAt(resultType, getResultIndex(maps[2], dim)));
  }
}

void ContractionOp::getIterationIndexMap(
    std::vector<std::unordered_map<int64_t, int64_t>> &iterationIndexMap) const {
  quarn::SmallVector<AffineMap, 4> maps = getIndexingMapsArray();
  iterationIndexMap.resize(maps.size());
  for (size_t k = 0; k < maps.size(); ++k) {
    if (!maps[k]) continue;
    for (unsigned r = 0, e = maps[k].getNumResults(); r < e; ++r) {
      int64_t dim = getDimAt(maps[k], r);
      if (dim >= 0) iterationIndexMap[k][dim] = r;
    }
  }
}

std::optional<quarn::SmallVector<int64_t, 4>> ContractionOp::getShapeForUnroll() const {
  quarn::SmallVector<int64_t, 4> shape;
  getIterationBounds(shape);
  return shape;
}

} // namespace vector
} // namespace zolm
