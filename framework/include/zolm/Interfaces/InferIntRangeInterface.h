// Integer range inference
//
// Ops that know bounds on their integer (and index) results from bounds on
// their operands. The ranges themselves and the driver that propagates them
// are the analysis's (zolm/Analysis/IntRange).

#ifndef ZOLM_INTERFACES_INFERINTRANGEINTERFACE_H
#define ZOLM_INTERFACES_INFERINTRANGEINTERFACE_H

#include "zolm/Analysis/IntRange/ConstantIntRanges.h"
#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/ArrayRef.h"

namespace zolm {

struct InferIntRangeInterfaceTraits {
  struct Concept {
    void (*inferResultRanges)(const Concept *impl, Operation *op,
                              quarn::ArrayRef<ConstantIntRanges> argRanges, SetIntRangeFn setResultRange);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&inferResultRangesImpl} {}
    static void inferResultRangesImpl(const Concept *, Operation *op,
                                      quarn::ArrayRef<ConstantIntRanges> argRanges,
                                      SetIntRangeFn setResultRange) {
      quarn::cast<ConcreteOp>(op).inferResultRanges(argRanges, setResultRange);
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&inferResultRangesImpl} {}
    static void inferResultRangesImpl(const Concept *impl, Operation *op,
                                      quarn::ArrayRef<ConstantIntRanges> argRanges,
                                      SetIntRangeFn setResultRange) {
      static_cast<const ExtModel *>(impl)->inferResultRanges(op, argRanges, setResultRange);
    }
  };
};

class InferIntRangeInterface
    : public OpInterface<InferIntRangeInterface, InferIntRangeInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  /// Calls `setResultRange` for the results it can bound, given one range
  /// per operand (a maximal range for operands it knows nothing about).
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const {
    getImpl()->inferResultRanges(getImpl(), getOperation(), argRanges, setResultRange);
  }
};

} // namespace zolm

#endif // ZOLM_INTERFACES_INFERINTRANGEINTERFACE_H
