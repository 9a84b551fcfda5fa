// Ops that bound index values
//
// An op tells a `ValueBoundsConstraintSet` what it knows about one of its
// index results, or about one dimension of one of its shaped results, by
// adding constraints over the set's columns. The default knows nothing.
// Dialects usually attach the models from their own library as external
// models (`FooOp::attachInterface<Model>(ctx)`).

#ifndef ZOLM_INTERFACES_VALUEBOUNDSOPINTERFACE_H
#define ZOLM_INTERFACES_VALUEBOUNDSOPINTERFACE_H

#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/Value.h"

#include <cstdint>

namespace zolm {

class ValueBoundsConstraintSet;

struct ValueBoundsOpInterfaceTraits {
  struct Concept {
    void (*populateBoundsForIndexValue)(const Concept *impl, Operation *op, Value value,
                                        ValueBoundsConstraintSet &cstr);
    void (*populateBoundsForShapedValueDim)(const Concept *impl, Operation *op, Value value,
                                            int64_t dim, ValueBoundsConstraintSet &cstr);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&indexImpl, &shapedImpl} {}
    static void indexImpl(const Concept *, Operation *op, Value value, ValueBoundsConstraintSet &cstr) {
      quarn::cast<ConcreteOp>(op).populateBoundsForIndexValue(value, cstr);
    }
    static void shapedImpl(const Concept *, Operation *op, Value value, int64_t dim,
                           ValueBoundsConstraintSet &cstr) {
      quarn::cast<ConcreteOp>(op).populateBoundsForShapedValueDim(value, dim, cstr);
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&indexImpl, &shapedImpl} {}
    static void indexImpl(const Concept *impl, Operation *op, Value value,
                          ValueBoundsConstraintSet &cstr) {
      static_cast<const ExtModel *>(impl)->populateBoundsForIndexValue(op, value, cstr);
    }
    static void shapedImpl(const Concept *impl, Operation *op, Value value, int64_t dim,
                           ValueBoundsConstraintSet &cstr) {
      static_cast<const ExtModel *>(impl)->populateBoundsForShapedValueDim(op, value, dim, cstr);
    }
    // Defaults: nothing is known.
    void populateBoundsForIndexValue(Operation *, Value, ValueBoundsConstraintSet &) const {}
    void populateBoundsForShapedValueDim(Operation *, Value, int64_t, ValueBoundsConstraintSet &) const {}
  };
};

class ValueBoundsOpInterface
    : public OpInterface<ValueBoundsOpInterface, ValueBoundsOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  /// Adds what the op knows about index value `value` (one of its results).
  void populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const {
    getImpl()->populateBoundsForIndexValue(getImpl(), getOperation(), value, cstr);
  }
  /// Adds what the op knows about dimension `dim` of shaped value `value`.
  void populateBoundsForShapedValueDim(Value value, int64_t dim, ValueBoundsConstraintSet &cstr) const {
    getImpl()->populateBoundsForShapedValueDim(getImpl(), getOperation(), value, dim, cstr);
  }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    void populateBoundsForIndexValue(Value, ValueBoundsConstraintSet &) const {}
    void populateBoundsForShapedValueDim(Value, int64_t, ValueBoundsConstraintSet &) const {}
  };
};

} // namespace zolm

#endif // ZOLM_INTERFACES_VALUEBOUNDSOPINTERFACE_H
