// The interface mechanism
//
// An interface is a set of methods that objects of many kinds (attributes,
// types, ops) implement. Each kind keeps an `InterfaceMap` from interface
// TypeID to a `Concept`: a struct of function pointers filled by a `Model`
// for the concrete kind. An interface handle is the object plus the conceptPtr
// found in its kind's map, so calls cost one indirect call.
//
// Defining an interface (attribute flavour; types and ops are alike):
//
//   struct FooAttrInterfaceTraits {
//     struct Concept {
//       // The conceptPtr pointer comes first so external models can keep state.
//       int64_t (*getFoo)(const Concept *impl, Attribute attr);
//     };
//     template <typename ConcreteAttr> struct Model : Concept {
//       Model() : Concept{&getFooImpl} {}
//       static int64_t getFooImpl(const Concept *, Attribute attr) {
//         return quarn::cast<ConcreteAttr>(attr).getFoo();
//       }
//     };
//     // Optional: models written outside the attribute class, attached at run
//     // time; `ExtModel` implements `getFoo(Attribute) const`.
//     template <typename ExtModel, typename ConcreteAttr> struct ExternalModel : Concept {
//       ExternalModel() : Concept{&getFooImpl} {}
//       static int64_t getFooImpl(const Concept *impl, Attribute attr) {
//         return static_cast<const ExtModel *>(impl)->getFoo(attr);
//       }
//     };
//   };
//   class FooAttrInterface : public AttrInterface<FooAttrInterface, FooAttrInterfaceTraits> {
//   public:
//     using AttrInterface::AttrInterface;
//     int64_t getFoo() const { return getImpl()->getFoo(getImpl(), *this); }
//   };
//
// A kind implements the interface by listing `FooAttrInterface::Trait` among
// its traits (see AttrBase / TypeBase): registration then builds
// `Model<ConcreteAttr>` into the kind's map. Default method bodies go into a
// derived trait (`template <typename T> struct Trait :
// AttrInterface<...>::Trait<T> { int64_t getFoo() const { return 0; } };`)
// which the concrete class inherits, so the model finds them as its own.

#ifndef ZOLM_IR_INTERFACESUPPORT_H
#define ZOLM_IR_INTERFACESUPPORT_H

#include "zolm/IR/TypeID.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace zolm {
namespace detail {

/// Sorted table from interface TypeID to the conceptPtr of one kind. Owns the
/// concepts. Lookup is a binary search; entries may be added at run time
/// (external models), which must happen before concurrent use of the kind.
class InterfaceMap {
public:
  using Deleter = void (*)(void *);

  InterfaceMap() = default;
  InterfaceMap(InterfaceMap &&other) noexcept : entries(std::move(other.entries)) {
    other.entries.clear();
  }
  InterfaceMap &operator=(InterfaceMap &&other) noexcept {
    if (this != &other) {
      destroyAll();
      entries = std::move(other.entries);
      other.entries.clear();
    }
    return *this;
  }
  InterfaceMap(const InterfaceMap &) = delete;
  InterfaceMap &operator=(const InterfaceMap &) = delete;
  ~InterfaceMap() { destroyAll(); }

  /// The map of the interface traits among `Traits` (those with a `ModelT`);
  /// other traits are skipped.
  template <typename... Traits> static InterfaceMap get() {
    InterfaceMap map;
    (map.insertIfInterface<Traits>(), ...);
    return map;
  }

  /// The conceptPtr registered for `interfaceID`, or null.
  void *lookup(TypeID interfaceID) const {
    auto it = lowerBound(interfaceID);
    return it != entries.end() && it->id == interfaceID ? it->conceptPtr : nullptr;
  }
  template <typename Interface> typename Interface::Concept *lookup() const {
    return static_cast<typename Interface::Concept *>(lookup(Interface::getInterfaceID()));
  }
  bool contains(TypeID interfaceID) const { return lookup(interfaceID) != nullptr; }

  /// Takes ownership of `conceptPtr`. A second entry for the same interface
  /// replaces the first (the newest model wins).
  void insert(TypeID interfaceID, void *conceptPtr, Deleter deleter) {
    auto it = lowerBound(interfaceID);
    if (it != entries.end() && it->id == interfaceID) {
      if (it->deleter) it->deleter(it->conceptPtr);
      it->conceptPtr = conceptPtr;
      it->deleter = deleter;
      return;
    }
    entries.insert(it, Entry{interfaceID, conceptPtr, deleter});
  }
  /// Builds and inserts `ModelT` (default constructible) for `interfaceID`.
  template <typename ModelT> void insertModel(TypeID interfaceID) {
    insert(interfaceID, new ModelT(), [](void *p) { delete static_cast<ModelT *>(p); });
  }

  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

private:
  struct Entry {
    TypeID id;
    void *conceptPtr;
    Deleter deleter;
  };

  template <typename T, typename = void> struct HasModel : std::false_type {};
  template <typename T> struct HasModel<T, std::void_t<typename T::ModelT>> : std::true_type {};

  template <typename Trait> void insertIfInterface() {
    if constexpr (HasModel<Trait>::value)
      insertModel<typename Trait::ModelT>(Trait::getInterfaceID());
  }

  Entry *lowerBound(TypeID id) {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const Entry &e, TypeID key) { return e.id < key; });
  }
  const Entry *lowerBound(TypeID id) const {
    return std::lower_bound(entries.begin(), entries.end(), id,
                            [](const Entry &e, TypeID key) { return e.id < key; });
  }
  void destroyAll() {
    for (Entry &e : entries)
      if (e.deleter) e.deleter(e.conceptPtr);
    entries.clear();
  }

  quarn::SmallVector<Entry, 2> entries;
};

} // namespace detail

/// CRTP base of every interface handle.
///  - ConcreteType: the interface class itself.
///  - ValueT: the object handle (Attribute, Type, Operation *).
///  - Traits: provides `Concept` and `Model<T>` (optionally `ExternalModel`).
///  - BaseType: the handle class the interface derives from (usually ValueT,
///    or an op-state class for ops).
///  - BaseTrait: the trait base of the object family, `BaseTrait<ConcreteT,
///    TraitT>`, so that `Trait` can be listed among a kind's traits.
/// ConcreteType must provide `static const Concept *getInterfaceFor(ValueT)`
/// (the AttrInterface / TypeInterface / op-interface bases do).
template <typename ConcreteType, typename ValueT, typename Traits, typename BaseType,
          template <typename, template <typename> class> class BaseTrait>
class Interface : public BaseType {
public:
  using Concept = typename Traits::Concept;
  template <typename T> using Model = typename Traits::template Model<T>;
  using InterfaceBase = Interface;

  /// A null handle.
  Interface() : BaseType(), conceptImpl(nullptr) {}
  Interface(std::nullptr_t) : BaseType(), conceptImpl(nullptr) {}
  /// `value` must implement the interface (or be null).
  Interface(ValueT value)
      : BaseType(value),
        conceptImpl(value ? ConcreteType::getInterfaceFor(value) : nullptr) {
    assert((!value || conceptImpl) && "the object does not implement this interface");
  }
  /// From an object and its known conceptPtr (no lookup).
  Interface(ValueT value, const Concept *conceptImpl)
      : BaseType(value), conceptImpl(conceptImpl) {}

  static TypeID getInterfaceID() { return TypeID::get<ConcreteType>(); }

  /// True when `value`'s kind implements the interface.
  static bool classof(ValueT value) { return ConcreteType::getInterfaceFor(value) != nullptr; }

  /// The trait a kind lists to implement the interface.
  template <typename ConcreteT> struct Trait : public BaseTrait<ConcreteT, Trait> {
    using ModelT = Model<ConcreteT>;
    static TypeID getInterfaceID() { return ConcreteType::getInterfaceID(); }
  };

protected:
  const Concept *getImpl() const { return conceptImpl; }

private:
  const Concept *conceptImpl;
};

} // namespace zolm

#endif // ZOLM_IR_INTERFACESUPPORT_H
