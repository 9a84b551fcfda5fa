// Property records driven by a field table
//
// An op's inherent attributes live in a properties record inside the op: one
// typed attribute handle per attribute, null when absent. The record carries
// a table, `kFields`, naming each field: its attribute name, its form, the
// constraint its value must meet and its plain-value form. Every generic
// operation on records follows from that table:
//
//   struct Properties {
//     IntegerAttr pos;
//     BoolAttr nontemporal;
//     static constexpr auto kFields = std::tuple(
//         prop::required<&Properties::pos, prop::AsInt<uint64_t>>("pos", &kI64Attr),
//         prop::readDefault<&Properties::nontemporal, prop::AsBool>("nontemporal",
//                                                                  &kBoolAttr, false));
//   };
//
// Fields stand in ascending byte order of their names, which is also the
// order of the op's attribute-name list; an `operandSegmentSizes` field
// (`prop::operandSegments`) comes last. When the attribute checks run in
// another order than the record's, the record lists it as
// `static constexpr quarn::StringRef kDeclarationOrder[]`.
//
// Forms (how an absent attribute behaves):
//  - required: the invariant check rejects a null field;
//  - optional: null means absent;
//  - default-valued: null until the op is created, then the default;
//  - optional with a read default: stays null, getters substitute the default.
//
// The record owns nothing (attributes are uniqued in the context); copying
// copies handles and two records are equal when every handle is identical.

#ifndef ZOLM_IR_PROPERTIES_H
#define ZOLM_IR_PROPERTIES_H

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OperationSupport.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/Hashing.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/StringRef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zolm {

/// A shared attribute constraint: accepts a null attribute; on rejection
/// calls the emitter once, streams "attribute '<name>' failed to satisfy
/// constraint: <summary>" and fails.
struct AttrConstraint {
  quarn::LogicalResult (*verify)(Attribute attr, quarn::StringRef name,
                                 quarn::function_ref<InFlightDiagnostic()> emitError);
};

/// How an absent inherent attribute behaves.
enum class PropertyForm : uint8_t { Required, Optional, DefaultValued, OptionalWithReadDefault };

/// Converts a dense i32 array attribute into the fixed list `storage`: any
/// other attribute, or an array of another length, is reported through the
/// emitter (when given) and fails, leaving `storage` unchanged.
quarn::LogicalResult convertFromAttribute(quarn::MutableArrayRef<int32_t> storage, Attribute attr,
                                          quarn::function_ref<InFlightDiagnostic()> emitError);


// Plain-value forms


/// How a property reads and writes as a plain value. A form provides
/// `Value`, `static Value get(AttrT)` (a null attribute gives a
/// value-initialised Value) and `static AttrT make(ZolmContext *, Value)`.
namespace prop {

/// No plain form: the attribute is its own value.
struct AsAttr {};

/// An IntegerAttr of the signless 64-bit type read as T.
template <typename T> struct AsInt {
  using Value = T;
  static T get(IntegerAttr attr) {
    if (!attr) return T();
    if constexpr (std::is_signed_v<T>) return static_cast<T>(attr.getValue().getSExtValue());
    else return static_cast<T>(attr.getValue().getZExtValue());
  }
  static IntegerAttr make(ZolmContext *ctx, T value) {
    return IntegerAttr::get(IntegerType::get(ctx, 64), static_cast<int64_t>(value));
  }
};

/// A dense i64 array read as a list of integers.
struct AsI64Array {
  using Value = quarn::ArrayRef<int64_t>;
  static Value get(DenseI64ArrayAttr attr) { return attr ? attr.asArrayRef() : Value(); }
  static DenseI64ArrayAttr make(ZolmContext *ctx, Value value) {
    return DenseI64ArrayAttr::get(ctx, value);
  }
};

struct AsBool {
  using Value = bool;
  static bool get(BoolAttr attr) { return attr && attr.getValue(); }
  static BoolAttr make(ZolmContext *ctx, bool value) { return BoolAttr::get(ctx, value); }
};

struct AsString {
  using Value = quarn::StringRef;
  static Value get(StringAttr attr) { return attr ? attr.getValue() : Value(); }
  static StringAttr make(ZolmContext *ctx, Value value) { return StringAttr::get(ctx, value); }
};

struct AsAffineMap {
  using Value = AffineMap;
  static AffineMap get(AffineMapAttr attr) { return attr ? attr.getValue() : AffineMap(); }
  static AffineMapAttr make(ZolmContext *, AffineMap map) { return AffineMapAttr::get(map); }
};

/// An enum attribute (`EnumAttrT::get(ctx, value)`, `getValue()`) read as its enum.
template <typename EnumAttrT> struct AsEnum {
  using Value = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<EnumAttrT>().getValue())>>;
  static Value get(EnumAttrT attr) { return attr ? attr.getValue() : Value(); }
  static EnumAttrT make(ZolmContext *ctx, Value value) { return EnumAttrT::get(ctx, value); }
};

} // namespace prop


// Field descriptors


namespace detail {
template <typename M> struct MemberPointerTraits;
template <typename C, typename T> struct MemberPointerTraits<T C::*> {
  using Class = C;
  using Member = T;
};
template <typename Plain> constexpr bool hasPlainValue = !std::is_same_v<Plain, prop::AsAttr>;
template <typename Plain, bool = hasPlainValue<Plain>> struct PlainDefault {
  struct None {};
  using type = None;
};
template <typename Plain> struct PlainDefault<Plain, true> {
  using type = typename Plain::Value;
};
} // namespace detail

/// One attribute field of a record: `Member` is `&Record::field`.
template <auto Member, typename Plain, PropertyForm Form> struct PropField {
  using Record = typename detail::MemberPointerTraits<decltype(Member)>::Class;
  using AttrT = typename detail::MemberPointerTraits<decltype(Member)>::Member;
  using PlainForm = Plain;
  using DefaultValue = typename detail::PlainDefault<Plain>::type;
  static constexpr bool kIsSegmentSizes = false;
  static constexpr bool kHasPlainValue = detail::hasPlainValue<Plain>;
  static constexpr auto kMember = Member;
  static constexpr PropertyForm kForm = Form;
  static_assert(Form == PropertyForm::Required || Form == PropertyForm::Optional ||
                    detail::hasPlainValue<Plain>,
                "default-valued and read-default fields need a plain-value form");

  quarn::StringRef name;
  const AttrConstraint *constraint;
  /// The default of default-valued and read-default fields.
  DefaultValue defaultValue;

  static AttrT &ref(Record &record) { return record.*Member; }
  static const AttrT &ref(const Record &record) { return record.*Member; }
  static constexpr bool isRequired() { return Form == PropertyForm::Required; }
};

/// The operand-group sizes of an op whose groups a count cannot tell apart:
/// a `std::array<int32_t, N>` member, always last.
template <auto Member> struct SegmentSizesField {
  using Record = typename detail::MemberPointerTraits<decltype(Member)>::Class;
  using Storage = typename detail::MemberPointerTraits<decltype(Member)>::Member;
  static constexpr bool kIsSegmentSizes = true;
  static constexpr bool kHasPlainValue = false;
  static constexpr auto kMember = Member;
  static constexpr size_t kNumSegments = std::tuple_size_v<Storage>;
  static_assert(std::is_same_v<typename Storage::value_type, int32_t>,
                "operand segment sizes are an std::array of int32_t");

  quarn::StringRef name = "operandSegmentSizes";
  /// The older spelling that dictionaries and inherent lookups still accept.
  static constexpr quarn::StringRef kLegacyName = "operand_segment_sizes";

  static Storage &ref(Record &record) { return record.*Member; }
  static const Storage &ref(const Record &record) { return record.*Member; }
  static constexpr bool isRequired() { return false; }
};

namespace prop {
template <auto Member, typename Plain = AsAttr>
constexpr PropField<Member, Plain, PropertyForm::Required>
required(quarn::StringRef name, const AttrConstraint *constraint = nullptr) {
  return {name, constraint, {}};
}
template <auto Member, typename Plain = AsAttr>
constexpr PropField<Member, Plain, PropertyForm::Optional>
optional(quarn::StringRef name, const AttrConstraint *constraint = nullptr) {
  return {name, constraint, {}};
}
/// Filled with `Plain::make(ctx, defaultValue)` when the op is created.
template <auto Member, typename Plain>
constexpr PropField<Member, Plain, PropertyForm::DefaultValued>
defaultValued(quarn::StringRef name, const AttrConstraint *constraint,
              typename Plain::Value defaultValue) {
  return {name, constraint, defaultValue};
}
/// Stays null when absent; getters read `defaultValue` instead.
template <auto Member, typename Plain>
constexpr PropField<Member, Plain, PropertyForm::OptionalWithReadDefault>
readDefault(quarn::StringRef name, const AttrConstraint *constraint,
            typename Plain::Value defaultValue) {
  return {name, constraint, defaultValue};
}
template <auto Member> constexpr SegmentSizesField<Member> operandSegments() { return {}; }
} // namespace prop


// The record of ops without inherent attributes


struct EmptyProperties {
  static constexpr std::tuple<> kFields{};
  friend bool operator==(const EmptyProperties &, const EmptyProperties &) { return true; }
};

namespace detail {

template <typename Props> constexpr size_t numFields = std::tuple_size_v<decltype(Props::kFields)>;
template <typename Props, size_t I>
using FieldType = std::remove_cv_t<std::tuple_element_t<I, decltype(Props::kFields)>>;
template <typename Props, size_t I> constexpr const auto &field() {
  return std::get<I>(Props::kFields);
}

/// Calls fn(field, index) for each field in record order while it succeeds.
template <typename Props, typename Fn>
constexpr quarn::LogicalResult forEachFieldUntilFailure(Fn &&fn) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    bool ok = (... && quarn::succeeded(fn(field<Props, I>(), std::integral_constant<size_t, I>())));
    return quarn::success(ok);
  }(std::make_index_sequence<numFields<Props>>());
}
template <typename Props, typename Fn> constexpr void forEachField(Fn &&fn) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    (fn(field<Props, I>(), std::integral_constant<size_t, I>()), ...);
  }(std::make_index_sequence<numFields<Props>>());
}
/// Calls fn(field) for the field at run-time index `index`.
template <typename Props, typename Fn> constexpr void visitField(size_t index, Fn &&fn) {
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((index == I ? (fn(field<Props, I>()), 0) : 0), ...);
  }(std::make_index_sequence<numFields<Props>>());
}

template <typename Props> constexpr bool hasSegmentSizes() {
  if constexpr (numFields<Props> == 0) return false;
  else return FieldType<Props, numFields<Props> - 1>::kIsSegmentSizes;
}
template <typename Props> constexpr size_t numSegments() {
  if constexpr (hasSegmentSizes<Props>()) return FieldType<Props, numFields<Props> - 1>::kNumSegments;
  else return 0;
}
/// The number of attribute (non-segment) fields.
template <typename Props> constexpr size_t numAttrFields() {
  return numFields<Props> - (hasSegmentSizes<Props>() ? 1 : 0);
}

/// The index of the field whose member is `Member`.
template <typename Props, auto Member> constexpr size_t fieldIndexOf() {
  size_t result = numFields<Props>;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (([&] {
       if constexpr (std::is_same_v<std::remove_cv_t<decltype(FieldType<Props, I>::kMember)>,
                                    std::remove_cv_t<decltype(Member)>>) {
         if (FieldType<Props, I>::kMember == Member) result = I;
       }
     }()),
     ...);
  }(std::make_index_sequence<numFields<Props>>());
  return result;
}
template <typename Props, auto Member> constexpr const auto &fieldOf() {
  constexpr size_t index = fieldIndexOf<Props, Member>();
  static_assert(index < numFields<Props>, "the member is not a field of the record's table");
  return field<Props, index>();
}

/// The field names in record order, as a constant array.
template <typename Props> struct FieldNames {
  static constexpr std::array<quarn::StringRef, numFields<Props>> kNames = []<size_t... I>(
      std::index_sequence<I...>) {
    return std::array<quarn::StringRef, numFields<Props>>{field<Props, I>().name...};
  }(std::make_index_sequence<numFields<Props>>());
};

constexpr bool lessByLengthThenBytes(quarn::StringRef a, quarn::StringRef b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a.compare(b) < 0;
}

/// Name lookup table: every field name (and the segment sizes' legacy name)
/// sorted by length, then bytes, so a lookup is a binary search whose probes
/// mostly compare lengths.
template <typename Props> struct NameIndex {
  struct Entry {
    quarn::StringRef name;
    uint32_t field;
  };
  static constexpr size_t kSize = numFields<Props> + (hasSegmentSizes<Props>() ? 1 : 0);
  static constexpr std::array<Entry, kSize> kEntries = [] {
    std::array<Entry, kSize> entries{};
    for (size_t i = 0; i < numFields<Props>; ++i)
      entries[i] = Entry{FieldNames<Props>::kNames[i], uint32_t(i)};
    if constexpr (hasSegmentSizes<Props>())
      entries[kSize - 1] =
          Entry{FieldType<Props, numFields<Props> - 1>::kLegacyName, uint32_t(numFields<Props> - 1)};
    // Insertion sort: the tables hold a handful of names.
    for (size_t i = 1; i < kSize; ++i)
      for (size_t j = i; j > 0 && lessByLengthThenBytes(entries[j].name, entries[j - 1].name); --j)
        std::swap(entries[j], entries[j - 1]);
    return entries;
  }();

  /// The field named `name`, or -1.
  static int lookup(quarn::StringRef name) {
    size_t lo = 0, hi = kSize;
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      const Entry &e = kEntries[mid];
      if (e.name.size() == name.size()) {
        int c = e.name.compare(name);
        if (c == 0) return int(e.field);
        if (c < 0) lo = mid + 1;
        else hi = mid;
      } else if (e.name.size() < name.size()) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return -1;
  }
};

/// The attribute fields in the order their checks run: `kDeclarationOrder`
/// when the record has one, else record order.
template <typename Props> struct DeclarationOrder {
  static constexpr std::array<uint32_t, numAttrFields<Props>()> kOrder = [] {
    std::array<uint32_t, numAttrFields<Props>()> order{};
    if constexpr (requires { Props::kDeclarationOrder; }) {
      static_assert(std::size(Props::kDeclarationOrder) == numAttrFields<Props>(),
                    "kDeclarationOrder must name every attribute field once");
      for (size_t i = 0; i < order.size(); ++i) {
        order[i] = uint32_t(numAttrFields<Props>());
        for (size_t f = 0; f < numAttrFields<Props>(); ++f)
          if (FieldNames<Props>::kNames[f] == Props::kDeclarationOrder[i]) order[i] = uint32_t(f);
      }
    } else {
      for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    }
    return order;
  }();
};

/// Whether a record's table is well formed: names unique and in byte order,
/// segment sizes only last, the declaration order a permutation.
template <typename Props> constexpr bool isValidFieldTable() {
  constexpr auto &names = FieldNames<Props>::kNames;
  for (size_t i = 1; i < numAttrFields<Props>(); ++i)
    if (!(names[i - 1].compare(names[i]) < 0)) return false;
  bool seen[numAttrFields<Props>() + 1] = {};
  for (uint32_t f : DeclarationOrder<Props>::kOrder) {
    if (f >= numAttrFields<Props>() || seen[f]) return false;
    seen[f] = true;
  }
  bool segmentsOnlyLast = true;
  forEachField<Props>([&](const auto &f, auto index) {
    if (f.kIsSegmentSizes && index() + 1 != numFields<Props>) segmentsOnlyLast = false;
  });
  return segmentsOnlyLast;
}

inline void emitTo(quarn::function_ref<InFlightDiagnostic()> emitError,
                   quarn::function_ref<void(InFlightDiagnostic &)> stream) {
  if (!emitError) return;
  InFlightDiagnostic diag = emitError();
  stream(diag);
}

/// The sizes as a dense i32 array attribute.
template <size_t N>
DenseI32ArrayAttr segmentSizesAttr(ZolmContext *ctx, const std::array<int32_t, N> &sizes) {
  return DenseI32ArrayAttr::get(ctx, quarn::ArrayRef<int32_t>(sizes.data(), N));
}

/// Converts a dictionary entry into the segment sizes, prefixing every
/// diagnostic with "for `operandSegmentSizes`: ".
quarn::LogicalResult convertSegmentSizes(quarn::MutableArrayRef<int32_t> sizes, Attribute attr,
                                         quarn::function_ref<InFlightDiagnostic()> emitError);

} // namespace detail


// The generic operations on records


/// The inherent attribute names in record order (`operandSegmentSizes` last).
template <typename Props> quarn::ArrayRef<quarn::StringRef> getAttributeNames() {
  static_assert(detail::isValidFieldTable<Props>(),
                "property fields must be in byte order of their names, unique, segment sizes last");
  constexpr auto &names = detail::FieldNames<Props>::kNames;
  return quarn::ArrayRef<quarn::StringRef>(names.data(), names.size());
}

/// Dictionary to record. Stops at the first entry of the wrong kind; fields
/// converted before it keep their new values. Without an emitter nothing is
/// reported.
template <typename Props>
quarn::LogicalResult setPropertiesFromAttr(Props &props, Attribute attr,
                                           quarn::function_ref<InFlightDiagnostic()> emitError) {
  auto dict = quarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    detail::emitTo(emitError, [](InFlightDiagnostic &d) {
      d << "expected DictionaryAttr to set properties";
    });
    return quarn::failure();
  }
  // The dictionary is sorted by name and the attribute fields stand in the
  // same order: one walk over the entries meets the fields in record order,
  // without a search of the dictionary per field.
  constexpr size_t numAttrFields = detail::numAttrFields<Props>();
  for (const NamedAttribute &entry : dict.getValue()) {
    int index = detail::NameIndex<Props>::lookup(entry.getNameStr());
    if (index < 0 || size_t(index) >= numAttrFields) continue;
    bool ok = true;
    detail::visitField<Props>(size_t(index), [&](const auto &f) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (!F::kIsSegmentSizes) {
        if (auto typed = quarn::dyn_cast<typename F::AttrT>(entry.getValue())) {
          F::ref(props) = typed;
          return;
        }
        detail::emitTo(emitError, [&](InFlightDiagnostic &d) {
          d << "Invalid attribute `" << f.name << "` in property conversion: " << entry.getValue();
        });
        ok = false;
      }
    });
    if (!ok) return quarn::failure();
  }
  if constexpr (detail::hasSegmentSizes<Props>()) {
    using F = detail::FieldType<Props, detail::numFields<Props> - 1>;
    const auto &f = detail::field<Props, detail::numFields<Props> - 1>();
    Attribute entry = dict.get(f.name);
    if (!entry) entry = dict.get(F::kLegacyName);
    if (!entry) return quarn::success();
    auto &sizes = F::ref(props);
    return detail::convertSegmentSizes(quarn::MutableArrayRef<int32_t>(sizes.data(), sizes.size()),
                                       entry, emitError);
  }
  return quarn::success();
}

/// The strict conversion of a parsed dictionary: attribute fields in
/// declaration order, a required one must be present; then any key that is
/// not an attribute field's name (segment sizes included) is rejected.
template <typename Props>
quarn::LogicalResult setPropertiesFromParsedAttr(Props &props, Attribute attr,
                                                 quarn::function_ref<InFlightDiagnostic()> emitError) {
  auto dict = quarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    detail::emitTo(emitError, [](InFlightDiagnostic &d) {
      d << "expected DictionaryAttr to set properties";
    });
    return quarn::failure();
  }
  for (uint32_t index : detail::DeclarationOrder<Props>::kOrder) {
    bool ok = true;
    detail::visitField<Props>(index, [&](const auto &f) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (!F::kIsSegmentSizes) {
        Attribute entry = dict.get(f.name);
        if (!entry) {
          if constexpr (F::isRequired()) {
            detail::emitTo(emitError, [&](InFlightDiagnostic &d) {
              d << "expected key entry for " << f.name << " in DictionaryAttr to set Properties.";
            });
            ok = false;
          }
          return;
        }
        if (auto typed = quarn::dyn_cast<typename F::AttrT>(entry)) {
          F::ref(props) = typed;
          return;
        }
        detail::emitTo(emitError, [&](InFlightDiagnostic &d) {
          d << "Invalid attribute `" << f.name << "` in property conversion: " << entry;
        });
        ok = false;
      }
    });
    if (!ok) return quarn::failure();
  }
  constexpr auto &names = detail::FieldNames<Props>::kNames;
  for (const NamedAttribute &entry : dict.getValue()) {
    quarn::StringRef key = entry.getNameStr();
    bool known = false;
    for (size_t i = 0; i < detail::numAttrFields<Props>(); ++i) known = known || names[i] == key;
    if (!known) {
      detail::emitTo(emitError, [&](InFlightDiagnostic &d) {
        d << "unknown key '" << key << "' when parsing properties dictionary";
      });
      return quarn::failure();
    }
  }
  return quarn::success();
}

namespace detail {
/// The name object of field `index`: the registered one of the op when
/// `interned` holds them (in record order), which spares a uniquer lookup.
template <typename Props, typename Field>
StringAttr getFieldName(ZolmContext *ctx, const Field &f, size_t index,
                        quarn::ArrayRef<StringAttr> interned) {
  return interned.size() == numFields<Props> ? interned[index] : StringAttr::get(ctx, f.name);
}
} // namespace detail

/// Record to dictionary: one entry per set field (segment sizes always);
/// null when nothing is set. `interned`: as for populateInherentAttrs.
template <typename Props>
Attribute getPropertiesAsAttr(ZolmContext *ctx, const Props &props,
                              quarn::ArrayRef<StringAttr> interned = {}) {
  quarn::SmallVector<NamedAttribute, 4> entries;
  detail::forEachField<Props>([&](const auto &f, auto index) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes) {
      entries.push_back(NamedAttribute(detail::getFieldName<Props>(ctx, f, index(), interned),
                                       detail::segmentSizesAttr(ctx, F::ref(props))));
    } else if (Attribute value = F::ref(props)) {
      entries.push_back(NamedAttribute(detail::getFieldName<Props>(ctx, f, index(), interned), value));
    }
  });
  if (entries.empty()) return Attribute();
  return DictionaryAttr::get(ctx, entries);
}

/// The identities of the fields' attributes in record order, nulls included;
/// segment sizes enter as the hash of their bytes.
template <typename Props> quarn::hash_code computePropertiesHash(const Props &props) {
  constexpr size_t n = detail::numFields<Props>;
  if constexpr (n == 0) {
    return quarn::hash_combine();
  } else {
    uint64_t words[n];
    detail::forEachField<Props>([&](const auto &f, auto index) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (F::kIsSegmentSizes) {
        const auto &sizes = F::ref(props);
        words[index()] = quarn::hash_bytes(sizes.data(), sizes.size() * sizeof(int32_t)).value();
      } else {
        words[index()] = uint64_t(reinterpret_cast<uintptr_t>(F::ref(props).getAsOpaquePointer()));
      }
    });
    return quarn::hash_bytes(words, sizeof(words));
  }
}

/// Field by field identity.
template <typename Props> bool arePropertiesEqual(const Props &lhs, const Props &rhs) {
  bool equal = true;
  detail::forEachField<Props>([&](const auto &f, auto) {
    using F = std::remove_cvref_t<decltype(f)>;
    equal = equal && F::ref(lhs) == F::ref(rhs);
  });
  return equal;
}

namespace detail {
/// The field `index` as an attribute (segment sizes as a new dense array).
template <typename Props>
Attribute getFieldAsAttr(ZolmContext *ctx, const Props &props, size_t index) {
  Attribute result;
  visitField<Props>(index, [&](const auto &f) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes) result = segmentSizesAttr(ctx, F::ref(props));
    else result = F::ref(props);
  });
  return result;
}
/// Stores `value` into field `index`: a value of another kind clears it;
/// segment sizes change only for a dense i32 array of the right length.
template <typename Props> void setFieldFromAttr(Props &props, size_t index, Attribute value) {
  visitField<Props>(index, [&](const auto &f) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes) {
      auto array = quarn::dyn_cast_or_null<DenseI32ArrayAttr>(value);
      if (!array || array.size() != F::kNumSegments) return;
      auto values = array.asArrayRef();
      std::copy(values.begin(), values.end(), F::ref(props).begin());
    } else {
      F::ref(props) = quarn::dyn_cast_or_null<typename F::AttrT>(value);
    }
  });
}
} // namespace detail

/// Engaged (possibly null) when `name` is an inherent name.
template <typename Props>
std::optional<Attribute> getInherentAttr(ZolmContext *ctx, const Props &props,
                                         quarn::StringRef name) {
  int index = detail::NameIndex<Props>::lookup(name);
  if (index < 0) return std::nullopt;
  return detail::getFieldAsAttr(ctx, props, size_t(index));
}

/// A value of the field's kind is stored; anything else clears the field.
/// Names that are not inherent are ignored.
template <typename Props> void setInherentAttr(Props &props, quarn::StringRef name, Attribute value) {
  int index = detail::NameIndex<Props>::lookup(name);
  if (index >= 0) detail::setFieldFromAttr(props, size_t(index), value);
}

/// Appends the set fields (segment sizes always) in record order. `interned`:
/// the op's registered attribute names, when the caller has them.
template <typename Props>
void populateInherentAttrs(ZolmContext *ctx, const Props &props, NamedAttrList &attrs,
                           quarn::ArrayRef<StringAttr> interned = {}) {
  detail::forEachField<Props>([&](const auto &f, auto index) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes)
      attrs.append(detail::getFieldName<Props>(ctx, f, index(), interned),
                   detail::segmentSizesAttr(ctx, F::ref(props)));
    else if (Attribute value = F::ref(props))
      attrs.append(detail::getFieldName<Props>(ctx, f, index(), interned), value);
  });
}

/// Runs the constraint of each inherent attribute present in `attrs`, in
/// record order, looked up by the registered name objects of `opName`.
template <typename Props>
quarn::LogicalResult verifyInherentAttrs(OperationName opName, NamedAttrList &attrs,
                                         quarn::function_ref<InFlightDiagnostic()> emitError) {
  quarn::ArrayRef<StringAttr> interned = opName.getAttributeNames();
  bool useInterned = interned.size() == detail::numFields<Props>;
  return detail::forEachFieldUntilFailure<Props>([&](const auto &f, auto index) -> quarn::LogicalResult {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes) {
      return quarn::success();
    } else {
      if (!f.constraint) return quarn::success();
      Attribute entry = useInterned ? attrs.get(interned[index()]) : attrs.get(f.name);
      if (!entry) return quarn::success();
      return f.constraint->verify(entry, f.name, emitError);
    }
  });
}

/// Fills every null default-valued field with its default.
template <typename Props> void populateDefaultProperties(OperationName opName, Props &props) {
  detail::forEachField<Props>([&](const auto &f, auto) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (!F::kIsSegmentSizes) {
      if constexpr (F::kForm == PropertyForm::DefaultValued) {
        if (!F::ref(props)) F::ref(props) = F::PlainForm::make(opName.getContext(), f.defaultValue);
      }
    }
  });
}

template <typename Props> constexpr bool hasDefaultValuedFields() {
  return []<size_t... I>(std::index_sequence<I...>) {
    return (false || ... || [] {
      using F = detail::FieldType<Props, I>;
      if constexpr (F::kIsSegmentSizes) return false;
      else return F::kForm == PropertyForm::DefaultValued;
    }());
  }(std::make_index_sequence<detail::numFields<Props>>());
}


// Typed access by member


/// The field's attribute; for a read-default field a null value is replaced
/// by the default when a context is at hand.
template <auto Member, typename Props>
auto getPropertyAttr(const Props &props, ZolmContext *ctxForReadDefault) {
  constexpr const auto &f = detail::fieldOf<Props, Member>();
  using F = std::remove_cvref_t<decltype(f)>;
  typename F::AttrT value = F::ref(props);
  if constexpr (F::kForm == PropertyForm::OptionalWithReadDefault) {
    if (!value && ctxForReadDefault) value = F::PlainForm::make(ctxForReadDefault, f.defaultValue);
  }
  return value;
}

/// The field as a plain value: an optional field as a std::optional, a
/// read-default field with its default substituted, the others as stored (a
/// null field reads as a value-initialised value).
template <auto Member, typename Props> auto getPropertyValue(const Props &props) {
  constexpr const auto &f = detail::fieldOf<Props, Member>();
  using F = std::remove_cvref_t<decltype(f)>;
  static_assert(F::kHasPlainValue, "the field has no plain-value form");
  using Plain = typename F::PlainForm;
  using Value = typename Plain::Value;
  auto attr = F::ref(props);
  if constexpr (F::kForm == PropertyForm::Optional) {
    return attr ? std::optional<Value>(Plain::get(attr)) : std::optional<Value>();
  } else if constexpr (F::kForm == PropertyForm::OptionalWithReadDefault) {
    return attr ? Value(Plain::get(attr)) : Value(f.defaultValue);
  } else {
    return Value(Plain::get(attr));
  }
}

namespace detail {
template <typename Props, auto Member>
using PlainValueOf =
    typename std::remove_cvref_t<decltype(detail::fieldOf<Props, Member>())>::PlainForm::Value;
}

/// Stores a plain value as the field's attribute.
template <auto Member, typename Props>
void setPropertyValue(Props &props, ZolmContext *ctx, detail::PlainValueOf<Props, Member> value) {
  using F = std::remove_cvref_t<decltype(detail::fieldOf<Props, Member>())>;
  F::ref(props) = F::PlainForm::make(ctx, value);
}
/// Optional and read-default fields: an empty value clears the field.
template <auto Member, typename Props>
void setPropertyValue(Props &props, ZolmContext *ctx,
                      std::optional<detail::PlainValueOf<Props, Member>> value) {
  using F = std::remove_cvref_t<decltype(detail::fieldOf<Props, Member>())>;
  static_assert(F::kForm == PropertyForm::Optional ||
                    F::kForm == PropertyForm::OptionalWithReadDefault,
                "only optional fields can be cleared through their plain setter");
  F::ref(props) = value ? F::PlainForm::make(ctx, *value) : typename F::AttrT();
}

} // namespace zolm

#endif // ZOLM_IR_PROPERTIES_H
