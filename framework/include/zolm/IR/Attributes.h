// The Attribute handle
//
// An `Attribute` is a pointer-sized handle to uniqued, immutable storage:
// equal attributes are the same object. A default `Attribute` is null.
//
// Defining a kind (a dialect attribute such as `#vector.kind<add>`):
//   struct KindAttrStorage : AttributeStorage {
//     using KeyTy = uint32_t;
//     explicit KindAttrStorage(uint32_t value) : value(value) {}
//     bool operator==(KeyTy key) const { return key == value; }
//     static KindAttrStorage *construct(StorageUniquer::StorageAllocator &a, KeyTy key) {
//       return new (a.allocate<KindAttrStorage>()) KindAttrStorage(key);
//     }
//     uint32_t value;
//   };
//   class KindAttr : public AttrBase<KindAttr, Attribute, KindAttrStorage> {
//   public:
//     using Base::Base;
//     static constexpr const char *name = "vector.kind";
//     static quarn::StringRef getMnemonic() { return "kind"; }
//     static KindAttr get(ZolmContext *ctx, Kind k) { return Base::get(ctx, uint32_t(k)); }
//     void print(AsmPrinter &printer) const;               // "<add>"
//     static Attribute parse(AsmParser &parser, Type type); // reads "<add>"
//   };
// registered with `addAttributes<KindAttr>()`. The framework prints
// "#vector." and then asks the dialect's `printAttribute`, whose default
// writes the mnemonic and calls `print`.

#ifndef ZOLM_IR_ATTRIBUTES_H
#define ZOLM_IR_ATTRIBUTES_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/StorageUniquerSupport.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/Types.h"

#include "quarn/Casting.h"
#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class AsmParser;
class AsmPrinter;
class Dialect;
class StringAttr;
class Type;
class ZolmContext;

class Attribute {
public:
  using ImplType = AttributeStorage;

  constexpr Attribute() = default;
  /* implicit */ Attribute(const ImplType *impl) : impl(const_cast<ImplType *>(impl)) {}

  friend bool operator==(Attribute a, Attribute b) { return a.impl == b.impl; }
  friend bool operator!=(Attribute a, Attribute b) { return a.impl != b.impl; }
  explicit operator bool() const { return impl != nullptr; }
  bool operator!() const { return impl == nullptr; }

  TypeID getTypeID() const { return impl->getAbstractAttribute().getTypeID(); }
  const AbstractAttribute &getAbstractAttribute() const { return impl->getAbstractAttribute(); }
  Dialect &getDialect() const { return impl->getAbstractAttribute().getDialect(); }
  ZolmContext *getContext() const { return getDialect().getContext(); }

  template <template <typename> class Trait> bool hasTrait() const {
    return getAbstractAttribute().hasTrait<Trait>();
  }

  /// Full textual form, with the type where the syntax has one (`4 : i64`).
  void print(quarn::raw_ostream &os) const;
  /// Without the trailing type of typed attributes (`4`).
  void printStripped(quarn::raw_ostream &os) const;
  void dump() const;

  const void *getAsOpaquePointer() const { return impl; }
  static Attribute getFromOpaquePointer(const void *pointer) {
    return Attribute(static_cast<const ImplType *>(pointer));
  }

  ImplType *getImpl() const { return impl; }

  template <typename H> friend H AbslHashValue(H h, Attribute attr) {
    return H::combine(std::move(h), attr.getAsOpaquePointer());
  }

protected:
  ImplType *impl = nullptr;
};

inline quarn::hash_code hash_value(Attribute attr) {
  return quarn::hash_value(attr.getAsOpaquePointer());
}

/// Attributes stream into printers and diagnostics in full textual form.
quarn::raw_ostream &operator<<(quarn::raw_ostream &os, Attribute attr);

namespace AttributeTrait {
/// Base of attribute traits (and of attribute-interface traits).
template <typename ConcreteType, template <typename> class TraitType> class TraitBase {};
} // namespace AttributeTrait

/// CRTP base of attribute kinds; see the file comment.
template <typename ConcreteT, typename BaseT, typename StorageT,
          template <typename T> class... Traits>
using AttrBase =
    detail::StorageUserBase<ConcreteT, BaseT, StorageT, detail::AttributeUniquer, Traits...>;

/// Base of attribute interfaces (see InterfaceSupport.h).
template <typename ConcreteType, typename Traits>
class AttrInterface
    : public Interface<ConcreteType, Attribute, Traits, Attribute, AttributeTrait::TraitBase> {
public:
  using Base = AttrInterface<ConcreteType, Traits>;
  using InterfaceBase = Interface<ConcreteType, Attribute, Traits, Attribute, AttributeTrait::TraitBase>;
  using InterfaceBase::InterfaceBase;

  static const typename Traits::Concept *getInterfaceFor(Attribute attr) {
    return attr.getAbstractAttribute().template getInterface<ConcreteType>();
  }
};

namespace detail {
template <typename T> void registerAttributeKind(Dialect &dialect) {
  ZolmContext *ctx = dialect.getContext();
  if (ctx->lookupAbstractAttribute(T::getTypeID())) return;
  std::unique_ptr<AbstractAttribute> abstract = AbstractAttribute::get<T>(dialect);
  quarn::StringRef mnemonic;
  AbstractAttribute::PrintFn printFn = nullptr;
  AbstractAttribute::ParseFn parseFn = nullptr;
  if constexpr (requires { T::getMnemonic(); })
    mnemonic = quarn::StringRef(T::getMnemonic());
  if constexpr (requires(const T &attr, AsmPrinter &printer) { attr.print(printer); })
    printFn = [](Attribute attr, AsmPrinter &printer) { T(attr).print(printer); };
  if constexpr (requires(AsmParser &parser, Type type) { T::parse(parser, type); })
    parseFn = [](AsmParser &parser, Type type) -> Attribute { return T::parse(parser, type); };
  abstract->setAssemblyHooks(mnemonic, printFn, parseFn);
  ctx->registerAttribute(std::move(abstract));
  AttributeUniquer::registerAttribute<T>(ctx, T::getTypeID());
}
} // namespace detail


// NamedAttribute


/// A (name, value) pair; the name is a uniqued StringAttr, so comparing names
/// for equality is a pointer compare. Ordered by the name's characters.
class NamedAttribute {
public:
  NamedAttribute() = default;
  NamedAttribute(StringAttr name, Attribute value);

  StringAttr getName() const;
  /// The name's characters.
  quarn::StringRef getNameStr() const;
  Attribute getValue() const { return value; }
  void setName(StringAttr newName);
  void setValue(Attribute newValue) { value = newValue; }

  /// Orders by name, then nothing else (values are not ordered).
  bool operator<(const NamedAttribute &rhs) const;
  bool operator<(quarn::StringRef rhs) const;
  friend bool operator==(const NamedAttribute &a, const NamedAttribute &b) {
    return a.name == b.name && a.value == b.value;
  }
  friend bool operator!=(const NamedAttribute &a, const NamedAttribute &b) { return !(a == b); }

  template <typename H> friend H AbslHashValue(H h, const NamedAttribute &attr) {
    return H::combine(std::move(h), attr.name, attr.value);
  }
  friend quarn::hash_code hash_value(const NamedAttribute &attr) {
    return quarn::hash_combine(attr.name.getAsOpaquePointer(), attr.value.getAsOpaquePointer());
  }

private:
  /// Held as a plain handle so that this header needs no StringAttr.
  Attribute name;
  Attribute value;
};

} // namespace zolm

template <> struct std::hash<zolm::Attribute> {
  size_t operator()(zolm::Attribute attr) const noexcept {
    return std::hash<const void *>()(attr.getAsOpaquePointer());
  }
};

#endif // ZOLM_IR_ATTRIBUTES_H
