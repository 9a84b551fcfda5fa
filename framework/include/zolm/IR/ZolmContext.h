// The owner of all IR-wide state
//
// A context owns the loaded dialects, every uniqued type, attribute and
// affine storage (in its arena), the registered kinds, the operation-name
// table and the diagnostic engine. Everything it owns dies with it. Uniquing,
// kind lookup and the name tables are safe to use from several threads.
//
// Dialects load on request (`getOrLoadDialect`); a dialect may load others
// from its constructor, and `isDialectLoading` tells it which constructors
// are running, so mutually dependent dialects load once without recursion.
// Loading a dialect applies the registry's extensions for it, once.

#ifndef ZOLM_IR_ZOLMCONTEXT_H
#define ZOLM_IR_ZOLMCONTEXT_H

#include "zolm/IR/TypeID.h"

#include "quarn/ArrayRef.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <memory>
#include <type_traits>

namespace zolm {

class AbstractAttribute;
class AbstractType;
class DiagnosticEngine;
class Dialect;
class DialectRegistry;
class OperationName;
class StorageUniquer;
class ZolmContextImpl;

class ZolmContext {
public:
  /// A context with the builtin dialect loaded.
  ZolmContext();
  /// Also takes the dialects and extensions of `registry` (nothing loaded).
  explicit ZolmContext(const DialectRegistry &registry);
  ~ZolmContext();
  ZolmContext(const ZolmContext &) = delete;
  ZolmContext &operator=(const ZolmContext &) = delete;

  //===--------------------------------------------------------------------===//
  // Dialects
  //===--------------------------------------------------------------------===//

  /// The loaded dialect of class T, loading it first when needed. Null when
  /// T's constructor is running right now (a dependency cycle).
  template <typename T> T *getOrLoadDialect() {
    return static_cast<T *>(getOrLoadDialect(T::getDialectNamespace(), TypeID::get<T>(),
                                             [this]() -> std::unique_ptr<Dialect> {
                                               return std::unique_ptr<Dialect>(new T(this));
                                             }));
  }
  /// Loads `name` through the registry; null when it is neither loaded nor
  /// registered (or mid-load).
  Dialect *getOrLoadDialect(quarn::StringRef name);
  /// The dialect of namespace `name` if loaded, else null.
  Dialect *getLoadedDialect(quarn::StringRef name) const;
  template <typename T> T *getLoadedDialect() const {
    return static_cast<T *>(getLoadedDialect(T::getDialectNamespace()));
  }
  /// Loaded dialects in namespace order.
  quarn::SmallVector<Dialect *, 8> getLoadedDialects() const;
  /// True while the constructor of dialect `name` runs (on any thread).
  bool isDialectLoading(quarn::StringRef name) const;

  /// Merges `registry` into the context's registry. Extensions for dialects
  /// that are already loaded run at once.
  void appendDialectRegistry(const DialectRegistry &registry);
  const DialectRegistry &getDialectRegistry() const;

  /// Whether ops and attributes of dialects that are not loaded may appear.
  void allowUnregisteredDialects(bool allow = true);
  bool allowsUnregisteredDialects() const;

  //===--------------------------------------------------------------------===//
  // Kinds and storage
  //===--------------------------------------------------------------------===//

  StorageUniquer &getStorageUniquer() { return *uniquer; }
  DiagnosticEngine &getDiagEngine();

  /// The registered kind of `typeID`, or null.
  const AbstractType *lookupAbstractType(TypeID typeID) const;
  const AbstractAttribute *lookupAbstractAttribute(TypeID typeID) const;
  /// Mutable forms, for attaching interface models after registration.
  AbstractType *lookupMutableAbstractType(TypeID typeID);
  AbstractAttribute *lookupMutableAbstractAttribute(TypeID typeID);
  /// The attribute kinds registered by `dialect`, in no particular order.
  quarn::SmallVector<const AbstractAttribute *, 8> getAttributeKinds(const Dialect &dialect) const;
  /// Registers a kind; a second registration of the same TypeID is ignored.
  void registerType(std::unique_ptr<AbstractType> type);
  void registerAttribute(std::unique_ptr<AbstractAttribute> attr);

  //===--------------------------------------------------------------------===//
  // Operation names (the entries are OperationName::Impl objects; the
  // template parameter only keeps OperationSupport.h out of this header and
  // is always the default).
  //===--------------------------------------------------------------------===//

  /// The entry for `name` (registered or not), or null.
  template <typename Name = OperationName>
  typename Name::Impl *lookupOperationName(quarn::StringRef name) const {
    return static_cast<typename Name::Impl *>(lookupOperationNameImpl(name));
  }
  /// The entry for `name`, created by `factory` when there is none.
  template <typename Name = OperationName>
  typename Name::Impl *
  getOrInsertOperationName(quarn::StringRef name,
                           quarn::function_ref<std::unique_ptr<typename Name::Impl>()> factory) {
    using ImplT = typename Name::Impl;
    return static_cast<ImplT *>(getOrInsertOperationNameImpl(name, [&]() -> OwnedOpName {
      std::unique_ptr<ImplT> impl = factory();
      return OwnedOpName(impl.release(), &deleteOpName<ImplT>);
    }));
  }
  /// Takes over a registered op kind's entry. An unregistered entry of the
  /// same name is replaced; pointers to it stay valid until the context dies.
  template <typename Name = OperationName>
  void registerOperation(std::unique_ptr<typename Name::Impl> impl) {
    using ImplT = typename Name::Impl;
    quarn::StringRef name = impl->getName().strref();
    TypeID typeID = impl->getTypeID();
    registerOperationImpl(name, typeID, OwnedOpName(impl.release(), &deleteOpName<ImplT>));
  }
  /// The registered entry of the op class `typeID`, or null.
  template <typename Name = OperationName>
  typename Name::Impl *lookupRegisteredOperation(TypeID typeID) const {
    return static_cast<typename Name::Impl *>(lookupRegisteredOperationImpl(typeID));
  }
  /// Registered entries in registration order.
  template <typename Name = OperationName>
  quarn::SmallVector<typename Name::Impl *, 0> getRegisteredOperations() const {
    quarn::SmallVector<typename Name::Impl *, 0> result;
    for (void *impl : getRegisteredOperationsImpl())
      result.push_back(static_cast<typename Name::Impl *>(impl));
    return result;
  }

  ZolmContextImpl &getImpl() { return *impl; }
  const ZolmContextImpl &getImpl() const { return *impl; }

private:
  using OwnedOpName = std::unique_ptr<void, void (*)(void *)>;
  template <typename ImplT> static void deleteOpName(void *p) { delete static_cast<ImplT *>(p); }

  Dialect *getOrLoadDialect(quarn::StringRef name, TypeID typeID,
                            quarn::function_ref<std::unique_ptr<Dialect>()> ctor);
  void *lookupOperationNameImpl(quarn::StringRef name) const;
  void *getOrInsertOperationNameImpl(quarn::StringRef name,
                                     quarn::function_ref<OwnedOpName()> factory);
  void registerOperationImpl(quarn::StringRef name, TypeID typeID, OwnedOpName impl);
  void *lookupRegisteredOperationImpl(TypeID typeID) const;
  quarn::SmallVector<void *, 0> getRegisteredOperationsImpl() const;

  std::unique_ptr<ZolmContextImpl> impl;
  /// Inside `impl`; kept here so that uniquing needs no call to reach it.
  StorageUniquer *uniquer;
};

} // namespace zolm

#endif // ZOLM_IR_ZOLMCONTEXT_H
