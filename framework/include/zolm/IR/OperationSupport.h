// Op names, op state, op ranges
//
// `OperationName` is a pointer to the context's record of one op name, an
// `OperationName::Impl`. For a registered op kind the Impl is the op's
// registration model: a table of virtual hooks through which the framework
// reaches the op for everything (folding, patterns, parsing, printing,
// verification, properties, inherent attributes, traits, interfaces). Names
// that no dialect registered get the unregistered Impl: no properties, every
// attribute discardable, no fold, generic printing.
//
// `OperationState` gathers what creating an op needs; `Operation::create`
// consumes it. Also here: the opaque properties handles, `RegionRange`,
// `MutableOperandRange` and the printing flags.

#ifndef ZOLM_IR_OPERATIONSUPPORT_H
#define ZOLM_IR_OPERATIONSUPPORT_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/InterfaceSupport.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quarn {
class raw_ostream;
}

namespace zolm {
class Dialect;
class OpAsmParser;
class OpAsmPrinter;
class OpFoldResult;
class Operation;
class OperationName;
class Region;
class RegisteredOperationName;
class RewritePatternSet;
class ZolmContext;
class OperationState;

namespace detail {
/// The tag whose TypeID names a trait template (traits are templates over
/// the op class, so they have no TypeID of their own).
template <template <typename> class Trait> struct TraitTypeIDTag {};
/// The TypeID every unregistered op name carries.
struct UnregisteredOpTypeIDTag {};
} // namespace detail

/// The TypeID by which op registration models answer `hasTrait` for `Trait`.
template <template <typename> class Trait> TypeID getTraitTypeID() {
  return TypeID::get<detail::TraitTypeIDTag<Trait>>();
}

// Traits the IR core asks about itself (terminators, constant producers);
// defined with the op-definition machinery.
namespace OpTrait {
template <typename ConcreteType> class IsTerminator;
template <typename ConcreteType> class ConstantLike;
} // namespace OpTrait


// Properties handles


/// Untyped pointer to a properties record; null for ops without properties.
class OpaqueProperties {
public:
  OpaqueProperties(std::nullptr_t = nullptr) {}
  OpaqueProperties(void *properties) : properties(properties) {}
  template <typename T> T *as() const { return static_cast<T *>(properties); }
  void *get() const { return properties; }
  explicit operator bool() const { return properties != nullptr; }

private:
  void *properties = nullptr;
};

/// A properties record and the TypeID of its class, for checked access.
class PropertyRef {
public:
  PropertyRef() = default;
  PropertyRef(TypeID typeID, const void *data) : typeID(typeID), data(data) {}
  template <typename T>
  explicit PropertyRef(const T *record) : typeID(TypeID::get<T>()), data(record) {}

  TypeID getTypeID() const { return typeID; }
  const void *getData() const { return data; }
  explicit operator bool() const { return data != nullptr; }
  /// The record as T; T must be the record's class.
  template <typename T> const T *as() const {
    assert((!data || typeID == TypeID::get<T>()) && "properties of another class");
    return static_cast<const T *>(data);
  }

private:
  TypeID typeID;
  const void *data = nullptr;
};


// OperationName


class OperationName {
public:
  /// The hook table of one op name. Registered kinds derive their model from
  /// it (OpDefinition.h); every hook is pure so a model cannot forget one.
  class Impl {
  public:
    Impl(StringAttr name, Dialect *dialect, TypeID typeID, detail::InterfaceMap interfaceMap);
    virtual ~Impl();
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    //===-- Folding and canonicalization -----------------------------------===//
    /// Failure: no change. Success with no results: updated in place.
    /// Success with one entry per result: replace the results.
    virtual quarn::LogicalResult foldHook(Operation *op, quarn::ArrayRef<Attribute> operands,
                                          quarn::SmallVectorImpl<OpFoldResult> &results) = 0;
    virtual void getCanonicalizationPatterns(RewritePatternSet &patterns,
                                             ZolmContext *context) = 0;

    //===-- Traits --------------------------------------------------------===//
    virtual bool hasTrait(TypeID traitID) = 0;

    //===-- Assembly ------------------------------------------------------===//
    virtual quarn::ParseResult parseAssembly(OpAsmParser &parser, OperationState &state) = 0;
    virtual void printAssembly(Operation *op, OpAsmPrinter &printer,
                               quarn::StringRef defaultDialect) = 0;

    //===-- Verification --------------------------------------------------===//
    virtual quarn::LogicalResult verifyInvariants(Operation *op) = 0;
    virtual quarn::LogicalResult verifyRegionInvariants(Operation *op) = 0;

    //===-- Properties ----------------------------------------------------===//
    virtual quarn::LogicalResult
    setPropertiesFromAttr(OperationName name, OpaqueProperties properties, Attribute attr,
                          quarn::function_ref<InFlightDiagnostic()> emitError) = 0;
    /// Null when the op has no properties or all of them are null.
    virtual Attribute getPropertiesAsAttr(Operation *op) = 0;
    /// Bytes of properties storage inside each op; 0 for none. The record
    /// is placed at 8-byte alignment, at most 4 KiB.
    virtual int getOpPropertyByteSize() = 0;
    /// Constructs the record in `storage`: a copy of `init` when given, else
    /// all fields null; then fills default-valued fields.
    virtual void initProperties(OperationName name, OpaqueProperties storage,
                                OpaqueProperties init) = 0;
    /// Fills each null default-valued field with its default.
    virtual void populateDefaultProperties(OperationName name, OpaqueProperties properties) = 0;
    /// Destroys the record (the storage itself belongs to the op).
    virtual void deleteProperties(OpaqueProperties properties) = 0;
    virtual void copyProperties(OpaqueProperties lhs, OpaqueProperties rhs) = 0;
    virtual bool compareProperties(OpaqueProperties lhs, OpaqueProperties rhs) = 0;
    virtual quarn::hash_code hashProperties(OpaqueProperties properties) = 0;

    //===-- Inherent attributes -------------------------------------------===//
    /// Engaged (possibly null) when `name` is an inherent attribute name.
    virtual std::optional<Attribute> getInherentAttr(Operation *op, quarn::StringRef name) = 0;
    /// A value of the wrong kind, or null, clears the field.
    virtual void setInherentAttr(Operation *op, StringAttr name, Attribute value) = 0;
    virtual void populateInherentAttrs(Operation *op, NamedAttrList &attrs) = 0;
    virtual quarn::LogicalResult
    verifyInherentAttrs(OperationName name, NamedAttrList &attributes,
                        quarn::function_ref<InFlightDiagnostic()> emitError) = 0;

    //===-- Data ----------------------------------------------------------===//
    StringAttr getName() const { return name; }
    Dialect *getDialect() const { return dialect; }
    TypeID getTypeID() const { return typeID; }
    bool isRegistered() const { return typeID != TypeID::get<detail::UnregisteredOpTypeIDTag>(); }
    detail::InterfaceMap &getInterfaceMap() { return interfaceMap; }
    const detail::InterfaceMap &getInterfaceMap() const { return interfaceMap; }
    /// The interned inherent attribute names in the op's fixed order.
    quarn::ArrayRef<StringAttr> getAttributeNames() const { return attributeNames; }
    /// Interns `names` as the inherent attribute names (at registration).
    void setAttributeNames(quarn::ArrayRef<quarn::StringRef> names);
    /// Whether `attrName` is one of the inherent names (identity compare).
    bool isInherentAttrName(StringAttr attrName) const;

  protected:
    StringAttr name;
    Dialect *dialect;
    TypeID typeID;
    detail::InterfaceMap interfaceMap;
    quarn::SmallVector<StringAttr, 4> attributeNames;
  };

  /// The name `name` in `context`, created (unregistered) on first use.
  OperationName(quarn::StringRef name, ZolmContext *context);
  explicit OperationName(Impl *impl) : impl(impl) {}

  quarn::StringRef getStringRef() const;
  StringAttr getIdentifier() const { return impl->getName(); }
  /// The text before the first '.', or empty when there is none.
  quarn::StringRef getDialectNamespace() const;
  /// The loaded dialect of the namespace, or null.
  Dialect *getDialect() const { return impl->getDialect(); }
  ZolmContext *getContext() const;
  bool isRegistered() const { return impl->isRegistered(); }
  /// The op class's TypeID when registered, else the unregistered id.
  TypeID getTypeID() const { return impl->getTypeID(); }
  std::optional<RegisteredOperationName> getRegisteredInfo() const;
  quarn::ArrayRef<StringAttr> getAttributeNames() const { return impl->getAttributeNames(); }

  bool hasTrait(TypeID traitID) const { return impl->hasTrait(traitID); }
  template <template <typename> class Trait> bool hasTrait() const {
    return hasTrait(getTraitTypeID<Trait>());
  }
  /// Registered: whether the op has the trait. Unregistered: true, since
  /// nothing is known.
  bool mightHaveTrait(TypeID traitID) const { return !isRegistered() || hasTrait(traitID); }
  template <template <typename> class Trait> bool mightHaveTrait() const {
    return mightHaveTrait(getTraitTypeID<Trait>());
  }

  /// The concept of interface `InterfaceT`, or null.
  template <typename InterfaceT> const typename InterfaceT::Concept *getInterface() const {
    return impl->getInterfaceMap().template lookup<InterfaceT>();
  }
  template <typename InterfaceT> bool hasInterface() const {
    return getInterface<InterfaceT>() != nullptr;
  }
  bool hasInterface(TypeID interfaceID) const {
    return impl->getInterfaceMap().contains(interfaceID);
  }

  void print(quarn::raw_ostream &os) const;

  Impl *getImpl() const { return impl; }
  const void *getAsOpaquePointer() const { return impl; }
  static OperationName getFromOpaquePointer(const void *pointer) {
    return OperationName(static_cast<Impl *>(const_cast<void *>(pointer)));
  }

  friend bool operator==(OperationName a, OperationName b) { return a.impl == b.impl; }
  friend bool operator!=(OperationName a, OperationName b) { return a.impl != b.impl; }
  friend quarn::hash_code hash_value(OperationName name) {
    return quarn::hash_value(static_cast<const void *>(name.impl));
  }
  template <typename H> friend H AbslHashValue(H h, OperationName name) {
    return H::combine(std::move(h), static_cast<const void *>(name.impl));
  }

protected:
  Impl *impl;
};

quarn::raw_ostream &operator<<(quarn::raw_ostream &os, OperationName name);

/// The hook table of names no dialect registered.
class UnregisteredOpModel final : public OperationName::Impl {
public:
  UnregisteredOpModel(StringAttr name, Dialect *dialect);

  quarn::LogicalResult foldHook(Operation *, quarn::ArrayRef<Attribute>,
                                quarn::SmallVectorImpl<OpFoldResult> &) override;
  void getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *) override;
  bool hasTrait(TypeID) override;
  quarn::ParseResult parseAssembly(OpAsmParser &, OperationState &) override;
  void printAssembly(Operation *, OpAsmPrinter &, quarn::StringRef) override;
  quarn::LogicalResult verifyInvariants(Operation *) override;
  quarn::LogicalResult verifyRegionInvariants(Operation *) override;
  quarn::LogicalResult
  setPropertiesFromAttr(OperationName, OpaqueProperties, Attribute,
                        quarn::function_ref<InFlightDiagnostic()> emitError) override;
  Attribute getPropertiesAsAttr(Operation *) override;
  int getOpPropertyByteSize() override;
  void initProperties(OperationName, OpaqueProperties, OpaqueProperties) override;
  void populateDefaultProperties(OperationName, OpaqueProperties) override;
  void deleteProperties(OpaqueProperties) override;
  void copyProperties(OpaqueProperties, OpaqueProperties) override;
  bool compareProperties(OpaqueProperties, OpaqueProperties) override;
  quarn::hash_code hashProperties(OpaqueProperties) override;
  std::optional<Attribute> getInherentAttr(Operation *, quarn::StringRef) override;
  void setInherentAttr(Operation *, StringAttr, Attribute) override;
  void populateInherentAttrs(Operation *, NamedAttrList &) override;
  quarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &,
                                           quarn::function_ref<InFlightDiagnostic()>) override;
};

/// An OperationName known to be registered.
class RegisteredOperationName : public OperationName {
public:
  static std::optional<RegisteredOperationName> lookup(quarn::StringRef name,
                                                       ZolmContext *context);
  static std::optional<RegisteredOperationName> lookup(TypeID typeID, ZolmContext *context);
  /// Registers `impl` (a registered model) with the context of its name;
  /// `attrNames` become its interned inherent attribute names. The context
  /// owns the model afterwards.
  static void insert(std::unique_ptr<OperationName::Impl> impl,
                     quarn::ArrayRef<quarn::StringRef> attrNames);

  static bool classof(OperationName name) { return name.isRegistered(); }

private:
  friend class OperationName;
  explicit RegisteredOperationName(Impl *impl) : OperationName(impl) {}
};


// Printing flags (the printer lives in OperationPrinter.cpp)


class OpPrintingFlags {
public:
  OpPrintingFlags() = default;

  /// Print every op in the generic form.
  OpPrintingFlags &printGenericOpForm(bool enable = true) {
    genericForm = enable;
    return *this;
  }
  /// Print locations (`loc(...)`) after each op.
  OpPrintingFlags &enableDebugInfo(bool enable = true) {
    debugInfo = enable;
    return *this;
  }
  /// Number values as if the printed op were the top level.
  OpPrintingFlags &useLocalScope(bool enable = true) {
    localScope = enable;
    return *this;
  }

  bool shouldPrintGenericOpForm() const { return genericForm; }
  bool shouldPrintDebugInfo() const { return debugInfo; }
  bool shouldUseLocalScope() const { return localScope; }

private:
  bool genericForm = false;
  bool debugInfo = false;
  bool localScope = false;
};


// RegionRange


/// A view of regions: an op's own regions, the owned regions of a state, or
/// an array of region pointers.
class RegionRange {
public:
  class iterator : public detail::IndexedIteratorBase<iterator, Region *> {
  public:
    iterator() = default;
    iterator(const RegionRange *range, size_t index)
        : IndexedIteratorBase(index), base(range->base), kind(range->kind) {}
    Region *operator*() const { return RegionRange::at(base, kind, index); }

  private:
    const void *base = nullptr;
    unsigned kind = 0;
  };
  using value_type = Region *;

  RegionRange() = default;
  RegionRange(quarn::MutableArrayRef<Region> regions)
      : base(regions.data()), count(regions.size()), kind(RegionArray) {}
  RegionRange(quarn::ArrayRef<std::unique_ptr<Region>> regions)
      : base(regions.data()), count(regions.size()), kind(OwnedRegions) {}
  RegionRange(const quarn::SmallVectorImpl<std::unique_ptr<Region>> &regions)
      : RegionRange(quarn::ArrayRef<std::unique_ptr<Region>>(regions)) {}
  RegionRange(quarn::ArrayRef<Region *> regions)
      : base(regions.data()), count(regions.size()), kind(RegionPointers) {}

  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Region *operator[](size_t index) const {
    assert(index < count && "region index out of range");
    return at(base, kind, index);
  }
  Region *front() const { return (*this)[0]; }

private:
  enum Kind : unsigned { RegionArray, OwnedRegions, RegionPointers };
  static Region *at(const void *base, unsigned kind, size_t index);

  const void *base = nullptr;
  size_t count = 0;
  unsigned kind = RegionPointers;
};


// OperationState


/// Everything needed to create an operation. Not copyable: it may own a
/// properties record and regions.
class OperationState {
public:
  Location location;
  OperationName name;
  quarn::SmallVector<Value, 4> operands;
  quarn::SmallVector<Type, 4> types;
  NamedAttrList attributes;
  quarn::SmallVector<std::unique_ptr<Region>, 1> regions;
  /// A dictionary converted into the properties at creation (after the
  /// record, before inherent entries of `attributes`). The creator checks it
  /// beforehand: conversion at creation runs without an emitter.
  Attribute propertiesAttr;

  OperationState(Location location, quarn::StringRef name);
  OperationState(Location location, OperationName name);
  OperationState(Location location, OperationName name, ValueRange operands, TypeRange types,
                 quarn::ArrayRef<NamedAttribute> attributes = {});
  ~OperationState();
  OperationState(const OperationState &) = delete;
  OperationState &operator=(const OperationState &) = delete;

  ZolmContext *getContext() const { return location.getContext(); }

  void addOperands(ValueRange newOperands) {
    operands.append(newOperands.begin(), newOperands.end());
  }
  void addTypes(TypeRange newTypes) { types.append(newTypes.begin(), newTypes.end()); }
  void addAttribute(quarn::StringRef attrName, Attribute attr);
  void addAttribute(StringAttr attrName, Attribute attr);
  void addAttributes(quarn::ArrayRef<NamedAttribute> newAttributes);

  /// Adds an empty region owned by the state and returns it.
  Region *addRegion();
  /// Takes over `region` (which may be null: an empty region is added).
  void addRegion(std::unique_ptr<Region> &&region);
  void addRegions(quarn::MutableArrayRef<std::unique_ptr<Region>> newRegions);

  /// The state's record of class T, created value-initialised (every field
  /// null) on first request and owned by the state.
  template <typename T> T &getOrAddProperties() {
    if (!properties) {
      void *storage = sizeof(T) <= kInlinePropertiesSize && alignof(T) <= kInlineAlign
                          ? static_cast<void *>(inlineProperties)
                          : ::operator new(sizeof(T));
      properties = new (storage) T();
      propertiesTypeID = TypeID::get<T>();
      propertiesDeleter = [](void *record, bool onHeap) {
        static_cast<T *>(record)->~T();
        if (onHeap)
          ::operator delete(record);
      };
      ownsProperties = true;
    }
    assert(propertiesTypeID == TypeID::get<T>() && "properties of another class");
    return *static_cast<T *>(properties);
  }
  /// Uses `record` (not owned; the created op receives a copy).
  template <typename T> void useProperties(T &record) {
    releaseProperties();
    properties = &record;
    propertiesTypeID = TypeID::get<T>();
  }
  /// Uses `record`, a record of the op's properties class (not owned; the
  /// created op receives a copy); typed access does not see it.
  void useRawProperties(OpaqueProperties record) {
    releaseProperties();
    properties = record.get();
  }
  /// The record given to the state, or null.
  OpaqueProperties getRawProperties() const { return OpaqueProperties(properties); }
  TypeID getPropertiesTypeID() const { return propertiesTypeID; }

private:
  static constexpr size_t kInlinePropertiesSize = 96;
  static constexpr size_t kInlineAlign = 16;
  void releaseProperties();

  void *properties = nullptr;
  TypeID propertiesTypeID;
  void (*propertiesDeleter)(void *, bool onHeap) = nullptr;
  bool ownsProperties = false;
  alignas(kInlineAlign) char inlineProperties[kInlinePropertiesSize];
};


// MutableOperandRange


/// A run of an op's operands that can be changed in place. When bound to an
/// operand segment (the segment's index in the op's segment-sizes attribute
/// and that attribute's name), a change of length rewrites the attribute
/// through the op's attribute hooks (inherent names go to the properties).
/// A range does not follow changes made through other ranges of the op.
class MutableOperandRange {
public:
  /// (segment index, the named segment-sizes attribute).
  using OperandSegment = std::pair<unsigned, NamedAttribute>;

  MutableOperandRange(Operation *owner, unsigned start, unsigned length,
                      quarn::ArrayRef<OperandSegment> operandSegments = {});
  /// Every operand of `owner`.
  explicit MutableOperandRange(Operation *owner);
  /// One operand.
  MutableOperandRange(OpOperand &operand);

  /// A sub-range, optionally bound to one more segment.
  MutableOperandRange slice(unsigned subStart, unsigned subLength,
                            std::optional<OperandSegment> segment = std::nullopt) const;

  void append(ValueRange values);
  void assign(ValueRange values);
  void assign(Value value);
  void insert(unsigned subStart, ValueRange values);
  void erase(unsigned subStart, unsigned subLength = 1);
  void clear();

  unsigned size() const { return length; }
  bool empty() const { return length == 0; }
  Operation *getOwner() const { return owner; }
  OperandRange getAsOperandRange() const;
  operator OperandRange() const { return getAsOperandRange(); }
  operator ValueRange() const { return ValueRange(getAsOperandRange()); }
  OpOperand &operator[](unsigned index) const;
  OpOperand *begin() const;
  OpOperand *end() const;

private:
  void updateLength(unsigned newLength);

  Operation *owner;
  unsigned start;
  unsigned length;
  quarn::SmallVector<OperandSegment, 1> operandSegments;
};

} // namespace zolm

#endif // ZOLM_IR_OPERATIONSUPPORT_H
