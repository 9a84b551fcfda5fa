// The Type handle
//
// A `Type` is a pointer-sized handle to uniqued storage: two types are equal
// exactly when they are the same object. A default `Type` is null. Kinds
// are classes derived through `TypeBase`; kind tests go through quarn's
// `isa`/`cast`/`dyn_cast`, which compare TypeIDs.
//
// Defining a kind:
//   class MyType : public TypeBase<MyType, Type, MyTypeStorage,
//                                  VectorElementTypeInterface::Trait> {
//   public:
//     using Base::Base;
//     static constexpr const char *name = "mydialect.my";
//     static MyType get(ZolmContext *ctx, unsigned n) { return Base::get(ctx, n); }
//   };
// and register it in the dialect constructor with `addTypes<MyType>()`.

#ifndef ZOLM_IR_TYPES_H
#define ZOLM_IR_TYPES_H

#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/StorageUniquerSupport.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/TypeSupport.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/Hashing.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class Dialect;
class ZolmContext;

class Type {
public:
  using ImplType = TypeStorage;

  constexpr Type() = default;
  /* implicit */ Type(const ImplType *impl) : impl(const_cast<ImplType *>(impl)) {}

  friend bool operator==(Type a, Type b) { return a.impl == b.impl; }
  friend bool operator!=(Type a, Type b) { return a.impl != b.impl; }
  explicit operator bool() const { return impl != nullptr; }
  bool operator!() const { return impl == nullptr; }

  TypeID getTypeID() const { return impl->getAbstractType().getTypeID(); }
  const AbstractType &getAbstractType() const { return impl->getAbstractType(); }
  Dialect &getDialect() const { return impl->getAbstractType().getDialect(); }
  ZolmContext *getContext() const { return getDialect().getContext(); }

  bool isIndex() const;
  bool isBF16() const;
  bool isF16() const;
  bool isTF32() const;
  bool isF32() const;
  bool isF64() const;
  /// Integer of the width, any signedness.
  bool isInteger() const;
  bool isInteger(unsigned width) const;
  bool isSignlessInteger() const;
  bool isSignlessInteger(unsigned width) const;
  bool isSignedInteger() const;
  bool isSignedInteger(unsigned width) const;
  bool isUnsignedInteger() const;
  bool isUnsignedInteger(unsigned width) const;
  bool isSignlessIntOrIndex() const;
  bool isSignlessIntOrIndexOrFloat() const;
  bool isIntOrIndex() const;
  bool isIntOrFloat() const;
  bool isIntOrIndexOrFloat() const;
  /// Bit width of an integer or float type (asserts on other kinds).
  unsigned getIntOrFloatBitWidth() const;

  template <template <typename> class Trait> bool hasTrait() const {
    return getAbstractType().hasTrait<Trait>();
  }

  void print(quarn::raw_ostream &os) const;
  /// Prints to stderr with a newline (debugging).
  void dump() const;

  const void *getAsOpaquePointer() const { return impl; }
  static Type getFromOpaquePointer(const void *pointer) {
    return Type(static_cast<const ImplType *>(pointer));
  }

  ImplType *getImpl() const { return impl; }

  template <typename H> friend H AbslHashValue(H h, Type type) {
    return H::combine(std::move(h), type.getAsOpaquePointer());
  }

protected:
  ImplType *impl = nullptr;
};

inline quarn::hash_code hash_value(Type type) {
  return quarn::hash_value(type.getAsOpaquePointer());
}

/// Types stream into printers and diagnostics in their textual form.
quarn::raw_ostream &operator<<(quarn::raw_ostream &os, Type type);

namespace TypeTrait {
/// Base of type traits: `template <typename ConcreteT> class MyTrait :
/// public TypeTrait::TraitBase<ConcreteT, MyTrait> {}`.
template <typename ConcreteType, template <typename> class TraitType> class TraitBase {};
} // namespace TypeTrait

/// CRTP base of type kinds; see the file comment.
template <typename ConcreteT, typename BaseT, typename StorageT,
          template <typename T> class... Traits>
using TypeBase = detail::StorageUserBase<ConcreteT, BaseT, StorageT, detail::TypeUniquer, Traits...>;

/// Base of type interfaces (see InterfaceSupport.h).
template <typename ConcreteType, typename Traits>
class TypeInterface
    : public Interface<ConcreteType, Type, Traits, Type, TypeTrait::TraitBase> {
public:
  using Base = TypeInterface<ConcreteType, Traits>;
  using InterfaceBase = Interface<ConcreteType, Type, Traits, Type, TypeTrait::TraitBase>;
  using InterfaceBase::InterfaceBase;

  static const typename Traits::Concept *getInterfaceFor(Type type) {
    return type.getAbstractType().template getInterface<ConcreteType>();
  }
};

} // namespace zolm

template <> struct std::hash<zolm::Type> {
  size_t operator()(zolm::Type type) const noexcept {
    return std::hash<const void *>()(type.getAsOpaquePointer());
  }
};

#endif // ZOLM_IR_TYPES_H
