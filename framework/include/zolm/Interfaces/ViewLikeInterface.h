// Ops that view other values
//
// `ViewLikeOpInterface`: an op whose result is a view of one of its operands
// (same memory, another type). `OffsetSizeAndStrideOpInterface`: ops that
// address a sub-block of a shaped value by offsets, sizes and strides, each
// a mix of static values and operands.

#ifndef ZOLM_INTERFACES_VIEWLIKEINTERFACE_H
#define ZOLM_INTERFACES_VIEWLIKEINTERFACE_H

#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/SmallVector.h"

namespace zolm {

struct ViewLikeOpInterfaceTraits {
  struct Concept {
    Value (*getViewSource)(const Concept *, Operation *);
    Value (*getViewDest)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&source, &dest} {}
    static Value source(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getViewSource(); }
    static Value dest(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getViewDest(); }
  };
};

class ViewLikeOpInterface : public OpInterface<ViewLikeOpInterface, ViewLikeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  /// The operand being viewed.
  Value getViewSource() const { return getImpl()->getViewSource(getImpl(), getOperation()); }
  /// The view; by default the op's first result.
  Value getViewDest() const { return getImpl()->getViewDest(getImpl(), getOperation()); }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    Value getViewDest() const { return this->getOperation()->getResult(0); }
  };
};

struct OffsetSizeAndStrideOpInterfaceTraits {
  using Mixed = quarn::SmallVector<OpFoldResult, 4>;
  struct Concept {
    Mixed (*getMixedOffsets)(const Concept *, Operation *);
    Mixed (*getMixedSizes)(const Concept *, Operation *);
    Mixed (*getMixedStrides)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&offsets, &sizes, &strides} {}
    static Mixed offsets(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getMixedOffsets(); }
    static Mixed sizes(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getMixedSizes(); }
    static Mixed strides(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getMixedStrides(); }
  };
};

class OffsetSizeAndStrideOpInterface
    : public OpInterface<OffsetSizeAndStrideOpInterface, OffsetSizeAndStrideOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  using Mixed = quarn::SmallVector<OpFoldResult, 4>;
  /// Each entry a constant (an integer attribute) or an index operand.
  Mixed getMixedOffsets() const { return getImpl()->getMixedOffsets(getImpl(), getOperation()); }
  Mixed getMixedSizes() const { return getImpl()->getMixedSizes(getImpl(), getOperation()); }
  Mixed getMixedStrides() const { return getImpl()->getMixedStrides(getImpl(), getOperation()); }
  /// Every stride is the constant 1.
  bool hasUnitStride() const;
  /// Every offset is the constant 0.
  bool hasZeroOffset() const;
};

} // namespace zolm

#endif // ZOLM_INTERFACES_VIEWLIKEINTERFACE_H
