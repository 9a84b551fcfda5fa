// Ops with init operands
//
// A destination-style op writes into some of its operands, its inits
// ("outs"); the others are its inputs. On tensors each tensor init has a
// tied result of the same type; on buffers the op writes in place and has
// no results. The op supplies `getDpsInitsMutable`; the rest are defaults.
// The region-level check `detail::verifyDestinationStyleOpInterface` holds
// the op to that rule.

#ifndef ZOLM_INTERFACES_DESTINATIONSTYLEOPINTERFACE_H
#define ZOLM_INTERFACES_DESTINATIONSTYLEOPINTERFACE_H

#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/OperationSupport.h"

#include "quarn/SmallVector.h"

namespace zolm {

namespace detail {
/// When some init is a tensor: one result per tensor init, each of its
/// init's type. When every init is a buffer: no results.
quarn::LogicalResult verifyDestinationStyleOpInterface(Operation *op);
} // namespace detail

struct DestinationStyleOpInterfaceTraits {
  struct Concept {
    MutableOperandRange (*getDpsInitsMutable)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&initsImpl} {}
    static MutableOperandRange initsImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getDpsInitsMutable();
    }
  };
};

class DestinationStyleOpInterface
    : public OpInterface<DestinationStyleOpInterface, DestinationStyleOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  MutableOperandRange getDpsInitsMutable() const {
    return getImpl()->getDpsInitsMutable(getImpl(), getOperation());
  }
  OperandRange getDpsInits() const { return getDpsInitsMutable().getAsOperandRange(); }
  unsigned getNumDpsInits() const { return getDpsInitsMutable().size(); }
  OpOperand *getDpsInitOperand(unsigned i) const { return &getDpsInitsMutable()[i]; }
  bool isDpsInit(OpOperand *operand) const;
  bool isDpsInput(OpOperand *operand) const { return !isDpsInit(operand); }
  /// The operands that are not inits, in order.
  quarn::SmallVector<OpOperand *> getDpsInputOperands() const;
  /// No operand is a buffer and every init is a tensor (and the reverse).
  bool hasPureTensorSemantics() const;
  bool hasPureBufferSemantics() const;
  /// The result tied to a tensor init, or null.
  OpResult getTiedOpResult(OpOperand *init) const;
  /// The init tied to a result.
  OpOperand *getTiedOpOperand(OpResult result) const;

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    static quarn::LogicalResult verifyRegionTrait(Operation *op) {
      return detail::verifyDestinationStyleOpInterface(op);
    }
  };
};

} // namespace zolm

#endif // ZOLM_INTERFACES_DESTINATIONSTYLEOPINTERFACE_H
