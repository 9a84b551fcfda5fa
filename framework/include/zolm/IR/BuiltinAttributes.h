// The attributes of the builtin dialect
//
// Scalars (integer, float, bool, string, unit, type), aggregates (array,
// dictionary), references (symbols), affine maps, strided layouts, and the
// dense arrays of plain numbers. Dense element attributes are in
// DenseElementsAttr.h, included at the end.
//
// Getters that the parser or generic builders can reach with unfit
// parameters return null instead of asserting (an integer attribute from an
// APInt of the wrong width, a float from other semantics).

#ifndef ZOLM_IR_BUILTINATTRIBUTES_H
#define ZOLM_IR_BUILTINATTRIBUTES_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Types.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace zolm {

class AffineMap;
class AsmParser;
class AsmPrinter;

namespace detail {
struct ArrayAttrStorage;
struct DenseArrayAttrStorage;
struct DictionaryAttrStorage;
struct FloatAttrStorage;
struct IntegerAttrStorage;
struct OpaquePointerAttrStorage;
struct StridedLayoutAttrStorage;
struct StringAttrStorage;
struct SymbolRefAttrStorage;
struct TypeAttrStorage;
} // namespace detail


// StringAttr: uniqued strings, also the interned names of the IR


class StringAttr : public AttrBase<StringAttr, Attribute, detail::StringAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.string";

  static StringAttr get(ZolmContext *ctx, quarn::StringRef value);
  /// The empty string.
  static StringAttr get(ZolmContext *ctx) { return get(ctx, quarn::StringRef()); }

  /// The characters, NUL-terminated in the context's arena.
  quarn::StringRef getValue() const;
  quarn::StringRef strref() const { return getValue(); }
  std::string str() const { return getValue().str(); }
  const char *data() const { return getValue().data(); }
  size_t size() const { return getValue().size(); }
  bool empty() const { return getValue().empty(); }
  operator quarn::StringRef() const { return getValue(); }

  /// Ordered by characters.
  int compare(StringAttr other) const { return getValue().compare(other.getValue()); }
  friend bool operator==(StringAttr a, StringAttr b) {
    return a.getAsOpaquePointer() == b.getAsOpaquePointer();
  }
  friend bool operator!=(StringAttr a, StringAttr b) {
    return a.getAsOpaquePointer() != b.getAsOpaquePointer();
  }
  friend bool operator==(StringAttr a, quarn::StringRef b) { return a.getValue() == b; }
  friend bool operator!=(StringAttr a, quarn::StringRef b) { return a.getValue() != b; }
  bool operator<(StringAttr other) const { return compare(other) < 0; }
};


// Numbers


/// An integer value of an integer or index type; the APInt has the type's
/// width (64 for index).
class IntegerAttr
    : public AttrBase<IntegerAttr, Attribute, detail::IntegerAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.integer";

  /// `value` truncated or sign-extended to the type's width.
  static IntegerAttr get(Type type, int64_t value);
  /// Null when `value`'s width differs from the type's, or the type is no
  /// integer or index type.
  static IntegerAttr get(Type type, const quarn::APInt &value);
  static IntegerAttr getChecked(EmitErrorFn emitError, Type type, const quarn::APInt &value);
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, Type type,
                                               const quarn::APInt &value);

  Type getType() const;
  quarn::APInt getValue() const;
  /// The value of a signless or index type, sign-extended.
  int64_t getInt() const;
  /// The value of a signed type, sign-extended.
  int64_t getSInt() const;
  /// The value of an unsigned type, zero-extended.
  uint64_t getUInt() const;
};

/// A view of an i1 IntegerAttr.
class BoolAttr : public IntegerAttr {
public:
  using IntegerAttr::IntegerAttr;
  BoolAttr() = default;
  explicit BoolAttr(const Attribute &attr) : IntegerAttr(attr) {}
  static bool classof(Attribute attr);
  static BoolAttr get(ZolmContext *ctx, bool value);
  bool getValue() const;
};

/// A float value of a float type; +0.0 and -0.0 (and NaN payloads) differ.
class FloatAttr
    : public AttrBase<FloatAttr, Attribute, detail::FloatAttrStorage, TypedAttr::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.float";

  /// `value` rounded to the type's semantics.
  static FloatAttr get(Type type, double value);
  /// Null when `value`'s semantics are not the type's.
  static FloatAttr get(Type type, const quarn::APFloat &value);
  static FloatAttr getChecked(EmitErrorFn emitError, Type type, const quarn::APFloat &value);
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, Type type,
                                               const quarn::APFloat &value);

  Type getType() const;
  quarn::APFloat getValue() const;
  double getValueAsDouble() const;
};


// Simple wrappers


class UnitAttr : public AttrBase<UnitAttr, Attribute, AttributeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.unit";
  static UnitAttr get(ZolmContext *ctx);
};

class TypeAttr : public AttrBase<TypeAttr, Attribute, detail::TypeAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.type";
  static TypeAttr get(Type type);
  Type getValue() const;
};


// Aggregates


class ArrayAttr : public AttrBase<ArrayAttr, Attribute, detail::ArrayAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.array";
  using iterator = const Attribute *;

  static ArrayAttr get(ZolmContext *ctx, quarn::ArrayRef<Attribute> elements);

  quarn::ArrayRef<Attribute> getValue() const;
  size_t size() const { return getValue().size(); }
  bool empty() const { return getValue().empty(); }
  Attribute operator[](size_t index) const { return getValue()[index]; }
  iterator begin() const { return getValue().begin(); }
  iterator end() const { return getValue().end(); }
  operator quarn::ArrayRef<Attribute>() const { return getValue(); }
};

/// Named attributes sorted by name with unique names; lookup is a binary
/// search. An empty dictionary is a real attribute, distinct from null.
class DictionaryAttr : public AttrBase<DictionaryAttr, Attribute, detail::DictionaryAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.dictionary";
  using iterator = const NamedAttribute *;

  /// Sorts a copy of `entries`; of entries with the same name the last one
  /// is kept (use `findDuplicate` first to reject duplicates).
  static DictionaryAttr get(ZolmContext *ctx, quarn::ArrayRef<NamedAttribute> entries = {});
  /// `entries` already sorted by name with unique names.
  static DictionaryAttr getWithSorted(ZolmContext *ctx, quarn::ArrayRef<NamedAttribute> entries);

  /// Sorts `entries` in place (stable) when needed; true if it was unsorted.
  static bool sort(quarn::SmallVectorImpl<NamedAttribute> &entries);
  /// Sorts `entries` in place unless `isSorted`, then returns the first
  /// entry whose name occurs more than once (none when names are unique).
  static std::optional<NamedAttribute> findDuplicate(quarn::SmallVectorImpl<NamedAttribute> &entries,
                                                     bool isSorted);

  Attribute get(quarn::StringRef name) const;
  Attribute get(StringAttr name) const;
  std::optional<NamedAttribute> getNamed(quarn::StringRef name) const;
  std::optional<NamedAttribute> getNamed(StringAttr name) const;
  bool contains(quarn::StringRef name) const { return bool(get(name)); }
  bool contains(StringAttr name) const { return bool(get(name)); }
  template <typename AttrT> AttrT getAs(quarn::StringRef name) const {
    return quarn::dyn_cast_or_null<AttrT>(get(name));
  }

  quarn::ArrayRef<NamedAttribute> getValue() const;
  size_t size() const { return getValue().size(); }
  bool empty() const { return getValue().empty(); }
  iterator begin() const { return getValue().begin(); }
  iterator end() const { return getValue().end(); }
};


// Symbols


/// `@root::@nested...`; a FlatSymbolRefAttr has no nested part.
class SymbolRefAttr : public AttrBase<SymbolRefAttr, Attribute, detail::SymbolRefAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.symbol_ref";
  static SymbolRefAttr get(StringAttr root, quarn::ArrayRef<Attribute> nestedReferences = {});
  static SymbolRefAttr get(ZolmContext *ctx, quarn::StringRef root,
                           quarn::ArrayRef<Attribute> nestedReferences = {});
  StringAttr getRootReference() const;
  /// The last name (the root when nothing is nested).
  StringAttr getLeafReference() const;
  /// Each a FlatSymbolRefAttr.
  quarn::ArrayRef<Attribute> getNestedReferences() const;
};

class FlatSymbolRefAttr : public SymbolRefAttr {
public:
  using SymbolRefAttr::SymbolRefAttr;
  FlatSymbolRefAttr() = default;
  explicit FlatSymbolRefAttr(const Attribute &attr) : SymbolRefAttr(attr) {}
  static bool classof(Attribute attr);
  static FlatSymbolRefAttr get(StringAttr value);
  static FlatSymbolRefAttr get(ZolmContext *ctx, quarn::StringRef value);
  StringAttr getAttr() const { return getRootReference(); }
  quarn::StringRef getValue() const { return getRootReference().getValue(); }
};


// Layouts and maps


/// An affine map value (`affine_map<(d0) -> (d0)>`).
class AffineMapAttr : public AttrBase<AffineMapAttr, Attribute, detail::OpaquePointerAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.affine_map";
  static AffineMapAttr get(AffineMap map);
  AffineMap getValue() const;
  AffineMap getAffineMap() const;
};

/// `strided<[s0, s1, ...], offset: o>`: element (i0, i1, ...) lives at
/// o + i0*s0 + i1*s1 + ...; kDynamic marks a size known only at run time.
class StridedLayoutAttr
    : public AttrBase<StridedLayoutAttr, Attribute, detail::StridedLayoutAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.strided_layout";
  static StridedLayoutAttr get(ZolmContext *ctx, int64_t offset, quarn::ArrayRef<int64_t> strides);
  int64_t getOffset() const;
  quarn::ArrayRef<int64_t> getStrides() const;
  /// Offset 0 and row-major strides for `shape`.
  bool isIdentityFor(quarn::ArrayRef<int64_t> shape) const;
  /// The layout as `(d0, ...)[s...] -> (offset + d0 * s0 + ...)`, with a
  /// symbol for each dynamic value (offset first, then strides).
  AffineMap getAffineMap() const;
};


// Dense arrays: `array<i64: 1, 2>`


/// A flat array of plain numbers of one element type (i1, i8, i16, i32,
/// i64, f32 or f64), stored as packed C++ values.
class DenseArrayAttr : public AttrBase<DenseArrayAttr, Attribute, detail::DenseArrayAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.dense_array";
  /// `rawData` holds `size` elements of the C++ type that matches `elementType`.
  static DenseArrayAttr getRaw(Type elementType, int64_t size, quarn::ArrayRef<char> rawData);
  Type getElementType() const;
  int64_t getSize() const;
  bool empty() const { return getSize() == 0; }
  quarn::ArrayRef<char> getRawData() const;
};

namespace detail {
/// The typed view of a DenseArrayAttr whose elements are T (bool for i1).
template <typename T> class DenseArrayAttrImpl : public DenseArrayAttr {
public:
  using DenseArrayAttr::DenseArrayAttr;
  DenseArrayAttrImpl() = default;
  explicit DenseArrayAttrImpl(const Attribute &attr) : DenseArrayAttr(attr) {}
  static bool classof(Attribute attr);

  static DenseArrayAttrImpl get(ZolmContext *ctx, quarn::ArrayRef<T> values);
  quarn::ArrayRef<T> asArrayRef() const {
    quarn::ArrayRef<char> raw = getRawData();
    return quarn::ArrayRef<T>(reinterpret_cast<const T *>(raw.data()), size_t(getSize()));
  }
  operator quarn::ArrayRef<T>() const { return asArrayRef(); }
  size_t size() const { return size_t(getSize()); }
  T operator[](size_t index) const { return asArrayRef()[index]; }
  const T *begin() const { return asArrayRef().begin(); }
  const T *end() const { return asArrayRef().end(); }

  /// The short form `[1, 2]`, used where the kind is known from context.
  void print(AsmPrinter &printer) const;
  /// Reads the short form (defined with the parser).
  static Attribute parse(AsmParser &parser, Type type);
};

extern template class DenseArrayAttrImpl<bool>;
extern template class DenseArrayAttrImpl<int8_t>;
extern template class DenseArrayAttrImpl<int16_t>;
extern template class DenseArrayAttrImpl<int32_t>;
extern template class DenseArrayAttrImpl<int64_t>;
extern template class DenseArrayAttrImpl<float>;
extern template class DenseArrayAttrImpl<double>;
} // namespace detail

using DenseBoolArrayAttr = detail::DenseArrayAttrImpl<bool>;
using DenseI8ArrayAttr = detail::DenseArrayAttrImpl<int8_t>;
using DenseI16ArrayAttr = detail::DenseArrayAttrImpl<int16_t>;
using DenseI32ArrayAttr = detail::DenseArrayAttrImpl<int32_t>;
using DenseI64ArrayAttr = detail::DenseArrayAttrImpl<int64_t>;
using DenseF32ArrayAttr = detail::DenseArrayAttrImpl<float>;
using DenseF64ArrayAttr = detail::DenseArrayAttrImpl<double>;

} // namespace zolm

#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/NamedAttrList.h"

#endif // ZOLM_IR_BUILTINATTRIBUTES_H
