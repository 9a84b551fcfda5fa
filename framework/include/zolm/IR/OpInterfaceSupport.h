// Interfaces implemented by op kinds
//
// An op interface is a handle (an `Op` with no traits of its own) plus the
// concept found in the op kind's interface table (InterfaceSupport.h):
//
//   struct FooOpInterfaceTraits {
//     struct Concept { int64_t (*getFoo)(const Concept *, Operation *); };
//     template <typename ConcreteOp> struct Model : Concept {
//       Model() : Concept{&getFooImpl} {}
//       static int64_t getFooImpl(const Concept *, Operation *op) {
//         return quarn::cast<ConcreteOp>(op).getFoo();
//       }
//     };
//     template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
//       ExternalModel() : Concept{&getFooImpl} {}
//       static int64_t getFooImpl(const Concept *impl, Operation *op) {
//         return static_cast<const ExtModel *>(impl)->getFoo(op);
//       }
//       int64_t getFoo(Operation *) const { return 0; }   // a default
//     };
//   };
//   class FooOpInterface : public OpInterface<FooOpInterface, FooOpInterfaceTraits> {
//   public:
//     using OpInterface::OpInterface;
//     int64_t getFoo() const { return getImpl()->getFoo(getImpl(), getOperation()); }
//     template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
//       int64_t getFoo() const { return 0; }   // default body
//     };
//   };
//
// An op implements it by listing `FooOpInterface::Trait` in its `Op<...>`;
// another library attaches an external model at run time with
// `FooOp::attachInterface<MyModel>(ctx)` (MyModel derives from
// `FooOpInterface::ExternalModel<MyModel, FooOp>`), which settles a promise
// the op's dialect made for that interface.

#ifndef ZOLM_IR_OPINTERFACESUPPORT_H
#define ZOLM_IR_OPINTERFACESUPPORT_H

#include "zolm/IR/Dialect.h"
#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"

#include "quarn/ErrorHandling.h"

#include <string>

namespace zolm {

template <typename ConcreteType, typename Traits>
class OpInterface : public Interface<ConcreteType, Operation *, Traits, Op<ConcreteType>,
                                     OpTrait::TraitBase> {
  using Base =
      Interface<ConcreteType, Operation *, Traits, Op<ConcreteType>, OpTrait::TraitBase>;

public:
  using Base::Base;
  using InterfaceTraits = Traits;

  static const typename Traits::Concept *getInterfaceFor(Operation *op) {
    return static_cast<const typename Traits::Concept *>(
        detail::lookupOpInterface(op, ConcreteType::getInterfaceID()));
  }
  static bool classof(Operation *op) { return getInterfaceFor(op) != nullptr; }

  /// The base of a model written outside the op class (see the file
  /// comment); it records which interface it implements.
  template <typename ExtModel, typename ConcreteOp>
  struct ExternalModel : public Traits::template ExternalModel<ExtModel, ConcreteOp> {
    using ImplementedInterface = ConcreteType;
    using ModelOp = ConcreteOp;
  };

protected:
  using Base::getImpl;
};

} // namespace zolm

#endif // ZOLM_IR_OPINTERFACESUPPORT_H
