// Process-wide class identities
//
// A `TypeID` names a C++ class (an op, type, attribute, interface, dialect)
// by the address of a per-class static object. Every kind test in the IR
// compares TypeIDs, so they are one pointer wide and compare by identity.
//
// `TypeID::get<T>()` initialises its object lazily under the language's guard
// for function-local statics. `TypeID::getFromName` serves interfaces that are
// known only by their qualified name (promised interfaces implemented by no
// library of this layer): the same name always yields the same id.

#ifndef ZOLM_IR_TYPEID_H
#define ZOLM_IR_TYPEID_H

#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace zolm {

class TypeID;

namespace detail {
/// The object whose address is a TypeID. Empty: only its identity matters.
struct alignas(8) TypeIDStorage {};

template <typename T> struct TypeIDResolver;
template <template <typename> class Trait> struct TraitTypeIDResolver;
} // namespace detail

class TypeID {
public:
  /// The null id: names no class; distinct from every real id.
  constexpr TypeID() = default;

  template <typename T> static TypeID get();
  /// The id of a trait template (`TypeID::get<OpTrait::OneResult>()`).
  template <template <typename> class Trait> static TypeID get();

  /// The id registered under `qualifiedName` ("zolm::SubsetOpInterface"),
  /// created on first request. Thread-safe; ids live for the process.
  static TypeID getFromName(quarn::StringRef qualifiedName);

  const void *getAsOpaquePointer() const { return storage; }
  static TypeID getFromOpaquePointer(const void *pointer) {
    return TypeID(static_cast<const detail::TypeIDStorage *>(pointer));
  }

  explicit operator bool() const { return storage != nullptr; }
  friend bool operator==(TypeID a, TypeID b) { return a.storage == b.storage; }
  friend bool operator!=(TypeID a, TypeID b) { return a.storage != b.storage; }
  /// An arbitrary but fixed order (by address), for sorted tables.
  friend bool operator<(TypeID a, TypeID b) {
    return std::less<const void *>()(a.storage, b.storage);
  }

  template <typename H> friend H AbslHashValue(H h, TypeID id) {
    return H::combine(std::move(h), id.storage);
  }

private:
  constexpr explicit TypeID(const detail::TypeIDStorage *storage) : storage(storage) {}
  template <typename T> friend struct detail::TypeIDResolver;
  template <template <typename> class Trait> friend struct detail::TraitTypeIDResolver;

  const detail::TypeIDStorage *storage = nullptr;
};

namespace detail {
template <typename T> struct TypeIDResolver {
  static TypeID resolve() {
    static TypeIDStorage instance;
    return TypeID(&instance);
  }
};
template <template <typename> class Trait> struct TraitTypeIDResolver {
  static TypeID resolve() {
    static TypeIDStorage instance;
    return TypeID(&instance);
  }
};
} // namespace detail

template <typename T> TypeID TypeID::get() {
  return detail::TypeIDResolver<std::remove_cv_t<std::remove_reference_t<T>>>::resolve();
}
template <template <typename> class Trait> TypeID TypeID::get() {
  return detail::TraitTypeIDResolver<Trait>::resolve();
}

inline quarn::hash_code hash_value(TypeID id) {
  return quarn::hash_value(id.getAsOpaquePointer());
}

} // namespace zolm

template <> struct std::hash<zolm::TypeID> {
  size_t operator()(zolm::TypeID id) const noexcept {
    return std::hash<const void *>()(id.getAsOpaquePointer());
  }
};

#endif // ZOLM_IR_TYPEID_H
