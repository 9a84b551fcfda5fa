// Attribute kinds and storage
//
// `AbstractAttribute` is the registration record of one attribute kind in a
// context: its dialect, TypeID, interface map, trait query, name, and the
// kind's own mnemonic and short printer when it has them (the default
// dialect printer uses those). `AttributeStorage` is the base of every
// attribute's uniqued storage and points at its kind's record.

#ifndef ZOLM_IR_ATTRIBUTESUPPORT_H
#define ZOLM_IR_ATTRIBUTESUPPORT_H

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

class AsmParser;
class AsmPrinter;
class Attribute;
class Type;

class AbstractAttribute {
public:
  using HasTraitFn = bool (*)(TypeID);
  /// The kind's own short form, the part after its mnemonic (`<add>`).
  using PrintFn = void (*)(Attribute, AsmPrinter &);
  using ParseFn = Attribute (*)(AsmParser &, Type);

  /// The record of kind T in `dialect`.
  template <typename T> static std::unique_ptr<AbstractAttribute> get(Dialect &dialect) {
    return std::unique_ptr<AbstractAttribute>(new AbstractAttribute(
        dialect, T::getInterfaceMap(), T::getHasTraitFn(), T::getTypeID(), kindName<T>()));
  }

  /// The registered record of `typeID`; stops the process when the kind's
  /// dialect was never loaded into `ctx` (a programmer error).
  static const AbstractAttribute &lookup(TypeID typeID, ZolmContext *ctx);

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

  /// The kind's mnemonic ("kind" for `#vector.kind<add>`), or empty.
  quarn::StringRef getMnemonic() const { return mnemonic; }
  PrintFn getPrintFn() const { return printFn; }
  ParseFn getParseFn() const { return parseFn; }
  /// Set at registration from the kind's `getMnemonic`, `print`, `parse`.
  void setAssemblyHooks(quarn::StringRef newMnemonic, PrintFn newPrintFn, ParseFn newParseFn) {
    mnemonic = newMnemonic;
    printFn = newPrintFn;
    parseFn = newParseFn;
  }

  /// For external models; settles a promise of the dialect, if any.
  void attachInterface(TypeID interfaceID, void *conceptPtr, detail::InterfaceMap::Deleter deleter);

private:
  AbstractAttribute(Dialect &dialect, detail::InterfaceMap &&interfaceMap, HasTraitFn hasTraitFn,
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
  quarn::StringRef mnemonic;
  PrintFn printFn = nullptr;
  ParseFn parseFn = nullptr;
};

/// Base of every attribute storage. Kinds without parameters use it directly.
class AttributeStorage : public StorageUniquer::BaseStorage {
public:
  const AbstractAttribute &getAbstractAttribute() const {
    assert(abstractAttribute && "attribute storage used before initialisation");
    return *abstractAttribute;
  }
  void initialize(const AbstractAttribute &attr) { abstractAttribute = &attr; }

  AttributeStorage() = default;

private:
  const AbstractAttribute *abstractAttribute = nullptr;
};

namespace detail {

/// Gets and registers attribute storage in a context.
struct AttributeUniquer {
  template <typename T, typename... Args> static T get(ZolmContext *ctx, Args &&...args) {
    return getWithTypeID<T>(ctx, T::getTypeID(), std::forward<Args>(args)...);
  }

  template <typename T, typename... Args>
  static T getWithTypeID(ZolmContext *ctx, TypeID typeID, Args &&...args) {
    using Storage = typename T::ImplType;
    if constexpr (std::is_same_v<Storage, AttributeStorage>) {
      static_assert(sizeof...(Args) == 0, "a kind without storage takes no parameters");
      return T(ctx->getStorageUniquer().get<AttributeStorage>(typeID));
    } else {
      return T(ctx->getStorageUniquer().get<Storage>(
          [ctx, typeID](Storage *storage) {
            storage->initialize(AbstractAttribute::lookup(typeID, ctx));
          },
          typeID, std::forward<Args>(args)...));
    }
  }

  template <typename T> static void registerAttribute(ZolmContext *ctx, TypeID typeID) {
    using Storage = typename T::ImplType;
    if constexpr (std::is_same_v<Storage, AttributeStorage>) {
      ctx->getStorageUniquer().registerSingletonStorageType<AttributeStorage>(
          typeID, [ctx, typeID](AttributeStorage *storage) {
            storage->initialize(AbstractAttribute::lookup(typeID, ctx));
          });
    } else {
      ctx->getStorageUniquer().registerParametricStorageType<Storage>(typeID);
    }
  }

  template <typename T, typename InterfaceT, typename ModelT>
  static void attachInterface(ZolmContext &ctx) {
    AbstractAttribute *attr = ctx.lookupMutableAbstractAttribute(T::getTypeID());
    assert(attr && "attaching an interface to an attribute kind that is not registered");
    attr->attachInterface(InterfaceT::getInterfaceID(), new ModelT(),
                          [](void *p) { delete static_cast<ModelT *>(p); });
  }
};

} // namespace detail
} // namespace zolm

#endif // ZOLM_IR_ATTRIBUTESUPPORT_H
