// Type kinds and type storage
//
// `AbstractType` is the registration record of one type kind in a context:
// its dialect, TypeID, interface map, trait query and the name used in
// typed-parse messages ("builtin.vector"). `TypeStorage` is the base of every
// type's uniqued storage and points at its kind's record.

#ifndef ZOLM_IR_TYPESUPPORT_H
#define ZOLM_IR_TYPESUPPORT_H

#include "zolm/IR/Dialect.h"
#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/StringRef.h"
#include "quarn/TypeName.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace zolm {

class AbstractType {
public:
  using HasTraitFn = bool (*)(TypeID);

  /// The record of kind T in `dialect`.
  template <typename T> static std::unique_ptr<AbstractType> get(Dialect &dialect) {
    return std::unique_ptr<AbstractType>(new AbstractType(
        dialect, T::getInterfaceMap(), T::getHasTraitFn(), T::getTypeID(), kindName<T>()));
  }

  /// The registered record of `typeID`; stops the process when the kind's
  /// dialect was never loaded into `ctx` (a programmer error).
  static const AbstractType &lookup(TypeID typeID, ZolmContext *ctx);

  Dialect &getDialect() const { return *dialect; }
  TypeID getTypeID() const { return typeID; }
  /// "dialect.mnemonic" for kinds that declare `name`, else the class name.
  quarn::StringRef getName() const { return name; }

  template <typename InterfaceT> typename InterfaceT::Concept *getInterface() const {
    return interfaceMap.lookup<InterfaceT>();
  }
  bool hasInterface(TypeID interfaceID) const { return interfaceMap.contains(interfaceID); }
  bool hasTrait(TypeID traitID) const { return hasTraitFn(traitID); }
  template <template <typename> class Trait> bool hasTrait() const {
    return hasTraitFn(TypeID::get<Trait>());
  }

  /// For external models; settles a promise of the dialect, if any.
  void attachInterface(TypeID interfaceID, void *conceptPtr, detail::InterfaceMap::Deleter deleter);

private:
  AbstractType(Dialect &dialect, detail::InterfaceMap &&interfaceMap, HasTraitFn hasTraitFn,
               TypeID typeID, quarn::StringRef name)
      : dialect(&dialect), interfaceMap(std::move(interfaceMap)), hasTraitFn(hasTraitFn),
        typeID(typeID), name(name) {}

  template <typename T> static quarn::StringRef kindName() {
    if constexpr (requires { T::name; })
      return quarn::StringRef(T::name);
    else
      return quarn::getTypeName<T>();
  }

  Dialect *dialect;
  detail::InterfaceMap interfaceMap;
  HasTraitFn hasTraitFn;
  TypeID typeID;
  quarn::StringRef name;
};

/// Base of every type storage. Kinds without parameters use it directly.
class TypeStorage : public StorageUniquer::BaseStorage {
public:
  const AbstractType &getAbstractType() const {
    assert(abstractType && "type storage used before initialisation");
    return *abstractType;
  }
  void initialize(const AbstractType &type) { abstractType = &type; }

  TypeStorage() = default;

private:
  const AbstractType *abstractType = nullptr;
};

namespace detail {

/// Gets and registers type storage in a context.
struct TypeUniquer {
  template <typename T, typename... Args> static T get(ZolmContext *ctx, Args &&...args) {
    return getWithTypeID<T>(ctx, T::getTypeID(), std::forward<Args>(args)...);
  }

  template <typename T, typename... Args>
  static T getWithTypeID(ZolmContext *ctx, TypeID typeID, Args &&...args) {
    using Storage = typename T::ImplType;
    if constexpr (std::is_same_v<Storage, TypeStorage>) {
      static_assert(sizeof...(Args) == 0, "a kind without storage takes no parameters");
      return T(ctx->getStorageUniquer().get<TypeStorage>(typeID));
    } else {
      return T(ctx->getStorageUniquer().get<Storage>(
          [ctx, typeID](Storage *storage) {
            storage->initialize(AbstractType::lookup(typeID, ctx));
          },
          typeID, std::forward<Args>(args)...));
    }
  }

  template <typename T> static void registerType(ZolmContext *ctx, TypeID typeID) {
    using Storage = typename T::ImplType;
    if constexpr (std::is_same_v<Storage, TypeStorage>) {
      ctx->getStorageUniquer().registerSingletonStorageType<TypeStorage>(
          typeID, [ctx, typeID](TypeStorage *storage) {
            storage->initialize(AbstractType::lookup(typeID, ctx));
          });
    } else {
      ctx->getStorageUniquer().registerParametricStorageType<Storage>(typeID);
    }
  }

  template <typename T, typename InterfaceT, typename ModelT>
  static void attachInterface(ZolmContext &ctx) {
    AbstractType *type = ctx.lookupMutableAbstractType(T::getTypeID());
    assert(type && "attaching an interface to a type kind that is not registered");
    type->attachInterface(InterfaceT::getInterfaceID(), new ModelT(),
                          [](void *p) { delete static_cast<ModelT *>(p); });
  }
};

template <typename T> void registerTypeKind(Dialect &dialect) {
  ZolmContext *ctx = dialect.getContext();
  if (ctx->lookupAbstractType(T::getTypeID())) return;
  ctx->registerType(AbstractType::get<T>(dialect));
  TypeUniquer::registerType<T>(ctx, T::getTypeID());
}

} // namespace detail
} // namespace zolm

#endif // ZOLM_IR_TYPESUPPORT_H
