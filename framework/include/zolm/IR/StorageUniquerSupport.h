// CRTP base of uniqued kinds
//
// `StorageUserBase` is what `TypeBase` and `AttrBase` expand to: the
// per-kind TypeID, `classof`, the `get`/`getChecked` pair, the interface map
// built from the kind's trait list, trait queries and `attachInterface`.
//
// `get` asserts that the parameters are valid (a programmer error otherwise);
// `getChecked(emitError, ...)` reports through `emitError` and returns null.
// Both run the kind's `static LogicalResult verifyInvariants(EmitErrorFn,
// params...)` (default: accept). An empty `emitError` only fails.

#ifndef ZOLM_IR_STORAGEUNIQUERSUPPORT_H
#define ZOLM_IR_STORAGEUNIQUERSUPPORT_H

#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"

#include <cassert>
#include <type_traits>
#include <utility>

namespace zolm {

class Attribute;
class InFlightDiagnostic;
class Type;

/// Reports one diagnostic; may be empty, in which case checks only fail.
using EmitErrorFn = quarn::function_ref<InFlightDiagnostic()>;

namespace detail {

template <typename ConcreteT, typename BaseT, typename StorageT, typename UniquerT,
          template <typename T> class... Traits>
class StorageUserBase : public BaseT, public Traits<ConcreteT>... {
public:
  using BaseT::BaseT;
  using Base = StorageUserBase;
  using ImplType = StorageT;
  using HasTraitFn = bool (*)(TypeID);

  /// Converting constructor used by `cast`: the caller has checked the kind.
  template <typename U, typename = std::enable_if_t<std::is_class_v<U> &&
                                                    std::is_constructible_v<BaseT, U> &&
                                                    !std::is_same_v<U, ConcreteT>>>
  explicit StorageUserBase(U other) : BaseT(other) {}

  static TypeID getTypeID() { return TypeID::get<ConcreteT>(); }

  /// True when `value` (any handle of this family) is of this kind.
  template <typename T> static bool classof(T value) {
    return value.getTypeID() == getTypeID();
  }

  static InterfaceMap getInterfaceMap() { return InterfaceMap::template get<Traits<ConcreteT>...>(); }
  static HasTraitFn getHasTraitFn() {
    return [](TypeID id) {
      (void)id;
      return ((id == TypeID::get<Traits>()) || ... || false);
    };
  }

  /// The uniqued object for the parameters, which must be valid.
  template <typename... Args> static ConcreteT get(ZolmContext *ctx, Args &&...args) {
#ifndef NDEBUG
    assert(quarn::succeeded(ConcreteT::verifyInvariants(EmitErrorFn(), args...)) &&
           "invalid parameters for this kind (use getChecked on untrusted input)");
#endif
    return UniquerT::template get<ConcreteT>(ctx, std::forward<Args>(args)...);
  }
  /// The uniqued object, or null after reporting through `emitError`.
  template <typename... Args>
  static ConcreteT getChecked(EmitErrorFn emitError, ZolmContext *ctx, Args &&...args) {
    if (quarn::failed(ConcreteT::verifyInvariants(emitError, args...))) return ConcreteT();
    return UniquerT::template get<ConcreteT>(ctx, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static quarn::LogicalResult verifyInvariants(EmitErrorFn, const Args &...) {
    return quarn::success();
  }

  /// Adds external interface models to this kind in `ctx`: each pair is
  /// (interface, model). Call before concurrent use of the kind.
  template <typename InterfaceT, typename ModelT> static void attachInterface(ZolmContext &ctx) {
    UniquerT::template attachInterface<ConcreteT, InterfaceT, ModelT>(ctx);
  }

  ImplType *getImpl() const { return static_cast<ImplType *>(BaseT::getImpl()); }

  /// Sub-element hooks of kinds that hold other attributes or types; the
  /// defaults say there is nothing to visit or replace.
  void walkImmediateSubElements(quarn::function_ref<void(Attribute)>,
                                quarn::function_ref<void(Type)>) const {}
  ConcreteT replaceImmediateSubElements(quarn::ArrayRef<Attribute>, quarn::ArrayRef<Type>) const {
    return static_cast<const ConcreteT &>(*this);
  }

  static ConcreteT getFromOpaquePointer(const void *pointer) {
    return ConcreteT(BaseT::getFromOpaquePointer(pointer));
  }

protected:
  /// For a kind's own `get` overloads: unique without the validity check.
  template <typename... Args> static ConcreteT getUnchecked(ZolmContext *ctx, Args &&...args) {
    return UniquerT::template get<ConcreteT>(ctx, std::forward<Args>(args)...);
  }
};

} // namespace detail
} // namespace zolm

#endif // ZOLM_IR_STORAGEUNIQUERSUPPORT_H
