// Ops indexed by affine maps
//
// An op whose operands are indexed by one affine map each, from the op's
// loop dimensions to the operand's dimensions (a contraction). The op
// supplies `getIndexingMaps` (an ArrayAttr of AffineMapAttr); the rest are
// defaults derived from it. `verifyImpl` checks: one map per operand, each
// with as many results as its operand's rank, an invertible concatenation,
// and static loop ranges that all operands agree on.

#ifndef ZOLM_INTERFACES_INDEXINGMAPOPINTERFACE_H
#define ZOLM_INTERFACES_INDEXINGMAPOPINTERFACE_H

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/SmallVector.h"

#include <cstdint>

namespace zolm {

struct IndexingMapOpInterfaceTraits {
  struct Concept {
    ArrayAttr (*getIndexingMaps)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&mapsImpl} {}
    static ArrayAttr mapsImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getIndexingMaps();
    }
  };
};

class IndexingMapOpInterface
    : public OpInterface<IndexingMapOpInterface, IndexingMapOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  ArrayAttr getIndexingMaps() const { return getImpl()->getIndexingMaps(getImpl(), getOperation()); }
  /// The maps (null entries for attributes that are not affine maps).
  quarn::SmallVector<AffineMap> getIndexingMapsArray() const;
  /// The map of `operand` (null when it has none).
  AffineMap getMatchingIndexingMap(OpOperand *operand) const;
  /// All maps concatenated: loops to every operand dimension.
  AffineMap getLoopsToShapesMap() const;
  /// Its inverse; null when it is not invertible.
  AffineMap getShapesToLoopsMap() const;
  /// The operand's shape; empty for a scalar.
  quarn::SmallVector<int64_t> getStaticOperandShape(OpOperand *operand) const;
  /// Every operand's shape, concatenated.
  quarn::SmallVector<int64_t> getStaticShape() const;
  /// The loop ranges from the static shapes; empty when the shapes-to-loops
  /// map does not exist.
  quarn::SmallVector<int64_t, 4> getStaticLoopRanges() const;
  quarn::LogicalResult verifyImpl() const;
};

} // namespace zolm

#endif // ZOLM_INTERFACES_INDEXINGMAPOPINTERFACE_H
