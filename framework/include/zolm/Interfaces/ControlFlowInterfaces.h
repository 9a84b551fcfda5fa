// Terminators of region ops
//
// `RegionBranchTerminatorOpInterface`: a terminator that passes values to
// where control goes next from its region (the parent op's results, or
// another region of it). By default every operand is forwarded.

#ifndef ZOLM_INTERFACES_CONTROLFLOWINTERFACES_H
#define ZOLM_INTERFACES_CONTROLFLOWINTERFACES_H

#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/OperationSupport.h"

namespace zolm {

struct RegionBranchTerminatorOpInterfaceTraits {
  struct Concept {
    MutableOperandRange (*getMutableSuccessorOperands)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&operandsImpl} {}
    static MutableOperandRange operandsImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getMutableSuccessorOperands();
    }
  };
};

class RegionBranchTerminatorOpInterface
    : public OpInterface<RegionBranchTerminatorOpInterface, RegionBranchTerminatorOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  /// The operands passed on, as a mutable range.
  MutableOperandRange getMutableSuccessorOperands() const {
    return getImpl()->getMutableSuccessorOperands(getImpl(), getOperation());
  }
  OperandRange getSuccessorOperands() const {
    return getMutableSuccessorOperands().getAsOperandRange();
  }
  /// The op whose regions this terminator ends (successor regions and
  /// results are its business).
  Operation *getRegionBranchOp() const { return getOperation()->getParentOp(); }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    MutableOperandRange getMutableSuccessorOperands() const {
      return MutableOperandRange(this->getOperation());
    }
  };
};

} // namespace zolm

#endif // ZOLM_INTERFACES_CONTROLFLOWINTERFACES_H
