// Ops that infer their result types
//
// An op that lists `InferTypeOpInterface::Trait` has a static
// `inferReturnTypes` in one of two forms (OpDefinition.h):
//   from pieces:  (ZolmContext *, std::optional<Location>, ValueRange operands,
//                  DictionaryAttr, PropertyRef, RegionRange, SmallVectorImpl<Type> &)
//   from adaptor: (ZolmContext *, std::optional<Location>, Adaptor, SmallVectorImpl<Type> &)
// The adaptor form goes with `OpTrait::InferTypeOpAdaptor`, which supplies
// the form from pieces (an op declaring the adaptor form hides it; add
// `using OpTrait::InferTypeOpAdaptor<FooOp>::inferReturnTypes;` to keep it
// callable on the class). Inference reports a diagnostic only when given a
// location. After the ops nested in it are verified, an op's inferred types
// are compared with its actual ones (`isCompatibleReturnTypes`, by default
// equality of the lists).

#ifndef ZOLM_INTERFACES_INFERTYPEOPINTERFACE_H
#define ZOLM_INTERFACES_INFERTYPEOPINTERFACE_H

#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/SmallVector.h"

#include <optional>

namespace zolm {

namespace detail {
/// Compares the types `op` infers for itself with its result types.
quarn::LogicalResult verifyInferredResultTypes(Operation *op);
/// Reports that `inferred` is not compatible with `op`'s result types.
quarn::LogicalResult reportInferredResultTypeMismatch(Operation *op, TypeRange inferred);
/// Fills `types` with `numResults` copies of operand `index`'s type; fails
/// (without a diagnostic) when there is no such operand.
quarn::LogicalResult inferResultTypesFromOperand(ValueRange operands, unsigned index,
                                                 unsigned numResults,
                                                 quarn::SmallVectorImpl<Type> &types);
} // namespace detail

struct InferTypeOpInterfaceTraits {
  struct Concept {
    quarn::LogicalResult (*inferReturnTypes)(ZolmContext *ctx, std::optional<Location> loc,
                                             ValueRange operands, DictionaryAttr attributes,
                                             PropertyRef properties, RegionRange regions,
                                             quarn::SmallVectorImpl<Type> &types);
    bool (*isCompatibleReturnTypes)(TypeRange lhs, TypeRange rhs);
    /// The op's properties record with its class's TypeID (null when none).
    PropertyRef (*getProperties)(Operation *op);
  };
  template <typename ConcreteOp> static PropertyRef propertiesOf(Operation *op) {
    using Props = PropertiesOf<ConcreteOp>;
    if constexpr (std::is_same_v<Props, EmptyProperties>) return (void)op, PropertyRef();
    else return PropertyRef(op->getPropertiesStorage().template as<Props>());
  }
  template <typename ConcreteOp> struct Model : Concept {
    Model()
        : Concept{&detail::inferReturnTypesOf<ConcreteOp>, &ConcreteOp::isCompatibleReturnTypes,
                  &propertiesOf<ConcreteOp>} {}
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel()
        : Concept{&ExtModel::inferReturnTypes, &ExtModel::isCompatibleReturnTypes,
                  &propertiesOf<ConcreteOp>} {}
    static bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) { return lhs == rhs; }
  };
};

class InferTypeOpInterface : public OpInterface<InferTypeOpInterface, InferTypeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  /// Inference through the registered kind `name` (no op needed).
  static quarn::LogicalResult inferReturnTypes(OperationName name, ZolmContext *ctx,
                                               std::optional<Location> loc, ValueRange operands,
                                               DictionaryAttr attributes, PropertyRef properties,
                                               RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types) {
    const Concept *impl = name.getInterface<InferTypeOpInterface>();
    if (!impl) return quarn::failure();
    return impl->inferReturnTypes(ctx, loc, operands, attributes, properties, regions, types);
  }
  /// Inference for this op from its own operands, attributes and properties.
  quarn::LogicalResult inferReturnTypes(std::optional<Location> loc,
                                        quarn::SmallVectorImpl<Type> &types) const;
  bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) const {
    return getImpl()->isCompatibleReturnTypes(lhs, rhs);
  }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    static bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) { return lhs == rhs; }
    /// Infers from the op's own pieces (with its location, so inference
    /// reports its own failures) and compares with its result types.
    static quarn::LogicalResult verifyRegionTrait(Operation *op) {
      quarn::SmallVector<Type, 4> inferred;
      if (quarn::failed(inferOwnReturnTypes(op, inferred))) return quarn::failure();
      if (ConcreteOp::isCompatibleReturnTypes(inferred, op->getResultTypes())) return quarn::success();
      return detail::reportInferredResultTypeMismatch(op, inferred);
    }

  private:
    static quarn::LogicalResult inferOwnReturnTypes(Operation *op, quarn::SmallVectorImpl<Type> &types) {
      ValueRange operands(op->getOperands());
      DictionaryAttr attrs = op->getDiscardableAttrDictionary();
      PropertyRef properties = InferTypeOpInterfaceTraits::propertiesOf<ConcreteOp>(op);
      RegionRange regions(op->getRegions());
      if constexpr (zolm::detail::InfersFromAdaptor<ConcreteOp>) {
        // Called directly rather than through inferReturnTypesOf, whose pieces would be passed on the
        // stack and copied once more into the adaptor. The adaptor is built before the context call
        // so that its stores have landed when it is copied into the argument slot.
        typename zolm::detail::AdaptorOf<ConcreteOp>::type adaptor(operands, attrs, properties, regions);
        ZolmContext *ctx = op->getContext();
        return ConcreteOp::inferReturnTypes(ctx, op->getLoc(), adaptor, types);
      } else {
        return zolm::detail::inferReturnTypesOf<ConcreteOp>(op->getContext(), op->getLoc(), operands,
                                                            attrs, properties, regions, types);
      }
    }
  };
};

namespace OpTrait {
/// Supplies the inference from pieces for an op with the adaptor form.
template <typename ConcreteType>
class InferTypeOpAdaptor : public TraitBase<ConcreteType, InferTypeOpAdaptor> {
public:
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types) {
    typename zolm::detail::AdaptorOf<ConcreteType>::type adaptor(operands, attributes, properties,
                                                                 regions);
    return ConcreteType::inferReturnTypes(ctx, loc, adaptor, types);
  }
};
} // namespace OpTrait

} // namespace zolm

#endif // ZOLM_INTERFACES_INFERTYPEOPINTERFACE_H
