// Maps, shapes and loop ranges

#include "zolm/Interfaces/IndexingMapOpInterface.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/Operation.h"

namespace zolm {

// Relates an op's loops to its operand shapes through one affine map per operand. The maps are
// concatenated in operand order, and the static shapes are strung together in the same order, so
// entry n of one describes entry n of the other. Inverting the concatenated map and applying it to
// the shape list gives the loop ranges. The verifier first makes the counts and ranks line up,
// then checks the ranges back against the operand shapes.
quarn::SmallVector<AffineMap> IndexingMapOpInterface::getIndexingMapsArray() const {
  quarn::SmallVector<AffineMap> maps;
  if (ArrayAttr attr = getIndexingMaps())
    for (Attribute entry : attr) {
      // An entry that is no affine map becomes a null map instead of being dropped, so that
      // positions still match operand numbers and verifyImpl can name the bad one.
      auto map = quarn::dyn_cast_or_null<AffineMapAttr>(entry);
      maps.push_back(map ? map.getValue() : AffineMap());
    }
  return maps;
}

AffineMap IndexingMapOpInterface::getMatchingIndexingMap(OpOperand *operand) const {
  quarn::SmallVector<AffineMap> maps = getIndexingMapsArray();
  unsigned index = operand->getOperandNumber();
  return index < maps.size() ? maps[index] : AffineMap();
}

// Null when there are no maps or when one of them is null, since a partial concatenation would no
// longer line up with getStaticShape.
AffineMap IndexingMapOpInterface::getLoopsToShapesMap() const {
  quarn::SmallVector<AffineMap> maps = getIndexingMapsArray();
  for (AffineMap map : maps)
    if (!map) return AffineMap();
  if (maps.empty()) return AffineMap();
  return concatAffineMaps(maps, getOperation()->getContext());
}

AffineMap IndexingMapOpInterface::getShapesToLoopsMap() const {
  AffineMap loopsToShapes = getLoopsToShapesMap();
  return loopsToShapes ? inversePermutation(loopsToShapes) : AffineMap();
}

// An unranked or non-shaped operand gives an empty shape, the same as rank 0, so verifyImpl wants
// a map with zero results for a scalar.
quarn::SmallVector<int64_t> IndexingMapOpInterface::getStaticOperandShape(OpOperand *operand) const {
  quarn::SmallVector<int64_t> shape;
  if (auto shaped = quarn::dyn_cast<ShapedType>(operand->get().getType()))
    if (shaped.hasRank()) shape.append(shaped.getShape().begin(), shaped.getShape().end());
  return shape;
}

quarn::SmallVector<int64_t> IndexingMapOpInterface::getStaticShape() const {
  quarn::SmallVector<int64_t> shape;
  for (OpOperand &operand : getOperation()->getOpOperands()) {
    quarn::SmallVector<int64_t> operandShape = getStaticOperandShape(&operand);
    shape.append(operandShape.begin(), operandShape.end());
  }
  return shape;
}

quarn::SmallVector<int64_t, 4> IndexingMapOpInterface::getStaticLoopRanges() const {
  AffineMap shapesToLoops = getShapesToLoopsMap();
  quarn::SmallVector<int64_t> shape = getStaticShape();
  // For shapes 4x8 and 8x16 with maps (d0, d1) and (d1, d2), the shape list is [4, 8, 8, 16] and
  // the ranges are [4, 8, 16]. An empty answer means that the ranges could not be worked out, or
  // that there are no loops.
  if (!shapesToLoops || shapesToLoops.getNumInputs() != shape.size()) return {};
  return shapesToLoops.compose(shape);
}

quarn::LogicalResult IndexingMapOpInterface::verifyImpl() const {
  Operation *op = getOperation();
  quarn::SmallVector<AffineMap> maps = getIndexingMapsArray();
  if (maps.size() != op->getNumOperands())
    return op->emitOpError() << "expected one indexing map per operand (" << op->getNumOperands()
                             << "), but found " << uint64_t(maps.size());
  for (unsigned i = 0; i < maps.size(); ++i) {
    if (!maps[i]) return op->emitOpError() << "expected indexing map #" << i << " to be an affine map";
    int64_t rank = int64_t(getStaticOperandShape(&op->getOpOperand(i)).size());
    // This check also keeps shape[r] in bounds in the last loop, which runs r over the map's
    // results.
    if (int64_t(maps[i].getNumResults()) != rank)
      return op->emitOpError() << "expected indexing map #" << i << " to have " << rank
                               << " results (the rank of operand #" << i << "), but found "
                               << maps[i].getNumResults();
  }
  AffineMap shapesToLoops = getShapesToLoopsMap();
  if (!shapesToLoops)
    return op->emitOpError() << "expected the concatenated indexing maps to be invertible";

  // Every operand dimension that a loop dimension indexes alone must agree
  // with that loop's range.
  quarn::SmallVector<int64_t, 4> ranges = getStaticLoopRanges();
  for (unsigned i = 0; i < maps.size(); ++i) {
    quarn::SmallVector<int64_t> shape = getStaticOperandShape(&op->getOpOperand(i));
    for (unsigned r = 0; r < maps[i].getNumResults(); ++r) {
      auto dim = quarn::dyn_cast<AffineDimExpr>(maps[i].getResult(r));
      // Compound results such as d0 + d1 say nothing about a single loop and are passed over.
      if (!dim || dim.getPosition() >= ranges.size()) continue;
      int64_t range = ranges[dim.getPosition()];
      if (ShapedType::isDynamic(range) || ShapedType::isDynamic(shape[r])) continue;
      // The ranges come from the operand shapes themselves, so this catches operands that
      // disagree: if d1 indexes a dimension of 8 in one and 7 in another, one of them fails.
      if (shape[r] != range)
        return op->emitOpError() << "expected dimension #" << r << " of operand #" << i
                                 << " to be " << range << " (the range of loop d"
                                 << dim.getPosition() << "), but found " << shape[r];
    }
  }
  return quarn::success();
}

} // namespace zolm
