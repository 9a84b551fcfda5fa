// Unrolling and vector transfers
//
// `VectorUnrollOpInterface`: the shape an op would be unrolled to; by
// default the shape of its vector result.
//
// `VectorTransferOpInterface`: ops that move a vector between a vector value
// and a shaped base (memref or ranked tensor) through a permutation map, with
// one in-bounds flag per map result and an optional mask. The op supplies
// the accessors; the derived queries below are defaults.

#ifndef ZOLM_INTERFACES_VECTORINTERFACES_H
#define ZOLM_INTERFACES_VECTORINTERFACES_H

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>

namespace zolm {

class RewriterBase;


// VectorUnrollOpInterface


namespace detail {
/// The shape of the op's only result when that is a vector.
std::optional<quarn::SmallVector<int64_t, 4>> getVectorResultShape(Operation *op);
} // namespace detail

struct VectorUnrollOpInterfaceTraits {
  using Shape = std::optional<quarn::SmallVector<int64_t, 4>>;
  struct Concept {
    Shape (*getShapeForUnroll)(const Concept *impl, Operation *op);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&getShapeForUnrollImpl} {}
    static Shape getShapeForUnrollImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getShapeForUnroll();
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&getShapeForUnrollImpl} {}
    static Shape getShapeForUnrollImpl(const Concept *impl, Operation *op) {
      return static_cast<const ExtModel *>(impl)->getShapeForUnroll(op);
    }
    Shape getShapeForUnroll(Operation *op) const { return detail::getVectorResultShape(op); }
  };
};

class VectorUnrollOpInterface
    : public OpInterface<VectorUnrollOpInterface, VectorUnrollOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const {
    return getImpl()->getShapeForUnroll(getImpl(), getOperation());
  }
  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const {
      return detail::getVectorResultShape(this->getOperation());
    }
  };
};


// VectorTransferOpInterface


namespace detail {
/// One entry per base dimension: 1, except the vector size for each base
/// dimension that a map result names (walking results and vector dimensions
/// together up to the shorter).
quarn::SmallVector<int64_t> transferChunkAccessed(AffineMap map, ShapedType baseType,
                                                  VectorType vectorType);
/// Some of the first `transferRank` in-bounds flags is false (or missing).
bool transferHasOutOfBoundsDim(ArrayAttr inBounds, unsigned transferRank);
} // namespace detail

struct VectorTransferOpInterfaceTraits {
  struct Concept {
    quarn::StringRef (*getInBoundsAttrName)(const Concept *, Operation *);
    quarn::StringRef (*getPermutationMapAttrName)(const Concept *, Operation *);
    ArrayAttr (*getInBounds)(const Concept *, Operation *);
    AffineMap (*getPermutationMap)(const Concept *, Operation *);
    ValueRange (*getIndices)(const Concept *, Operation *);
    Value (*getMask)(const Concept *, Operation *);
    Value (*getBase)(const Concept *, Operation *);
    Value (*getVector)(const Concept *, Operation *);
    VectorType (*getVectorType)(const Concept *, Operation *);
    bool (*mayUpdateStartingPosition)(const Concept *, Operation *);
    void (*updateStartingPosition)(const Concept *, Operation *, RewriterBase &, Value, ValueRange,
                                   AffineMapAttr);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model()
        : Concept{&inBoundsName, &mapName,   &inBounds,  &map,        &indices,       &mask,
                  &base,         &vector,    &vectorType, &mayUpdate, &updateStart} {}
    static ConcreteOp op(Operation *o) { return quarn::cast<ConcreteOp>(o); }
    static quarn::StringRef inBoundsName(const Concept *, Operation *o) {
      return op(o).getInBoundsAttrName();
    }
    static quarn::StringRef mapName(const Concept *, Operation *o) {
      return op(o).getPermutationMapAttrName();
    }
    static ArrayAttr inBounds(const Concept *, Operation *o) { return op(o).getInBounds(); }
    static AffineMap map(const Concept *, Operation *o) { return op(o).getPermutationMap(); }
    static ValueRange indices(const Concept *, Operation *o) { return op(o).getIndices(); }
    static Value mask(const Concept *, Operation *o) { return op(o).getMask(); }
    static Value base(const Concept *, Operation *o) { return op(o).getBase(); }
    static Value vector(const Concept *, Operation *o) { return op(o).getVector(); }
    static VectorType vectorType(const Concept *, Operation *o) { return op(o).getVectorType(); }
    static bool mayUpdate(const Concept *, Operation *o) { return op(o).mayUpdateStartingPosition(); }
    static void updateStart(const Concept *, Operation *o, RewriterBase &rewriter, Value newBase,
                            ValueRange newIndices, AffineMapAttr newMap) {
      op(o).updateStartingPosition(rewriter, newBase, newIndices, newMap);
    }
  };
};

class VectorTransferOpInterface
    : public OpInterface<VectorTransferOpInterface, VectorTransferOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  quarn::StringRef getInBoundsAttrName() const { return call(&Concept::getInBoundsAttrName); }
  quarn::StringRef getPermutationMapAttrName() const {
    return call(&Concept::getPermutationMapAttrName);
  }
  ArrayAttr getInBounds() const { return call(&Concept::getInBounds); }
  AffineMap getPermutationMap() const { return call(&Concept::getPermutationMap); }
  ValueRange getIndices() const { return call(&Concept::getIndices); }
  Value getMask() const { return call(&Concept::getMask); }
  Value getBase() const { return call(&Concept::getBase); }
  Value getVector() const { return call(&Concept::getVector); }
  VectorType getVectorType() const { return call(&Concept::getVectorType); }
  bool mayUpdateStartingPosition() const { return call(&Concept::mayUpdateStartingPosition); }
  /// In one in-place modification: the base, the indices (the segment size
  /// follows) and the permutation map become the given ones.
  void updateStartingPosition(RewriterBase &rewriter, Value newBase, ValueRange newIndices,
                              AffineMapAttr newMap) const {
    getImpl()->updateStartingPosition(getImpl(), getOperation(), rewriter, newBase, newIndices,
                                      newMap);
  }

  // Derived queries.
  ShapedType getShapedType() const { return quarn::cast<ShapedType>(getBase().getType()); }
  /// The number of map results.
  unsigned getTransferRank() const { return getPermutationMap().getNumResults(); }
  /// The base's rank minus the transfer rank.
  unsigned getLeadingShapedRank() const {
    return unsigned(getShapedType().getRank()) - getTransferRank();
  }
  bool hasOutOfBoundsDim() const {
    return detail::transferHasOutOfBoundsDim(getInBounds(), getTransferRank());
  }
  bool isDimInBounds(unsigned dim) const {
    ArrayAttr flags = getInBounds();
    return dim < flags.size() && quarn::cast<BoolAttr>(flags[dim]).getValue();
  }
  /// Map result `dim` is the constant 0.
  bool isBroadcastDim(unsigned dim) const {
    auto expr = quarn::dyn_cast<AffineConstantExpr>(getPermutationMap().getResult(dim));
    return expr && expr.getValue() == 0;
  }
  bool hasBroadcastDim() const {
    for (unsigned i = 0, e = getTransferRank(); i < e; ++i)
      if (isBroadcastDim(i)) return true;
    return false;
  }
  quarn::SmallVector<int64_t> getTransferChunkAccessed() const {
    return detail::transferChunkAccessed(getPermutationMap(), getShapedType(), getVectorType());
  }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    ShapedType getShapedType() const {
      return quarn::cast<ShapedType>(self().getBase().getType());
    }
    unsigned getTransferRank() const { return self().getPermutationMap().getNumResults(); }
    unsigned getLeadingShapedRank() const {
      return unsigned(getShapedType().getRank()) - getTransferRank();
    }
    bool hasOutOfBoundsDim() const {
      return detail::transferHasOutOfBoundsDim(self().getInBounds(), getTransferRank());
    }
    quarn::SmallVector<int64_t> getTransferChunkAccessed() const {
      return detail::transferChunkAccessed(self().getPermutationMap(), getShapedType(),
                                           self().getVectorType());
    }

  private:
    const ConcreteOp &self() const { return static_cast<const ConcreteOp &>(*this); }
  };

private:
  template <typename R> R call(R (*Concept::*fn)(const Concept *, Operation *)) const {
    return (getImpl()->*fn)(getImpl(), getOperation());
  }
};

} // namespace zolm

#endif // ZOLM_INTERFACES_VECTORINTERFACES_H
