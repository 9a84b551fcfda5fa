// Views of an op before it exists
//
// A generic adaptor gives the accessors of an op over pieces that need no
// op: an operand range, the attribute dictionary, a copy of the properties
// record and the regions. Result-type inference and verification use it
// over values (`ValueRange`), folding over the constant operands
// (`quarn::ArrayRef<Attribute>`).
//
// Each op defines its adaptor from the shared template and the op's
// accessor mixin (OpDefinition.h):
//
//   template <typename RangeT>
//   class FooOpGenericAdaptor : public OpGenericAdaptor<FooOp, RangeT>,
//                               public FooOpAccessors<FooOpGenericAdaptor<RangeT>> {
//   public:
//     using OpGenericAdaptor<FooOp, RangeT>::OpGenericAdaptor;
//   };
//   using FooOpAdaptor = FooOpGenericAdaptor<ValueRange>;

#ifndef ZOLM_IR_ADAPTOR_H
#define ZOLM_IR_ADAPTOR_H

#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Properties.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace zolm {

namespace detail {
template <typename T> struct PropertiesOfImpl {
  using type = EmptyProperties;
};
template <typename T>
  requires requires { typename T::Properties; }
struct PropertiesOfImpl<T> {
  using type = typename T::Properties;
};
} // namespace detail

/// The properties record of op class T, or EmptyProperties.
template <typename T> using PropertiesOf = typename detail::PropertiesOfImpl<T>::type;

/// What every adaptor holds besides its operands.
template <typename PropertiesT> class OpAdaptorBase {
public:
  using Properties = PropertiesT;

  OpAdaptorBase(DictionaryAttr attrs, const Properties &properties, RegionRange regions,
                std::optional<OperationName> opName)
      : dictionary(attrs), opName(opName), properties(properties), regionRange(regions) {}
  /// The op name `name` is known when `attrs` is given; it is looked up only
  /// when asked for.
  OpAdaptorBase(DictionaryAttr attrs, const Properties &properties, RegionRange regions,
                quarn::StringRef nameIfDictionary)
      : dictionary(attrs), lazyName(attrs ? nameIfDictionary : quarn::StringRef()),
        properties(properties), regionRange(regions) {}

  /// The attribute dictionary; may be null.
  DictionaryAttr getAttributes() const { return dictionary; }
  const Properties &getProperties() const { return properties; }
  RegionRange getRegions() const { return regionRange; }
  std::optional<OperationName> getOperationNameIfKnown() const {
    if (!opName && !lazyName.empty()) opName.emplace(lazyName, dictionary.getContext());
    return opName;
  }
  /// The context of the dictionary or of the op name; null when neither is known.
  ZolmContext *getContext() const {
    if (dictionary) return dictionary.getContext();
    return opName ? opName->getContext() : nullptr;
  }

protected:
  DictionaryAttr dictionary;
  mutable std::optional<OperationName> opName;
  quarn::StringRef lazyName;
  Properties properties;
  RegionRange regionRange;
};

/// The shared adaptor template of op class OpT over operand range RangeT.
template <typename OpT, typename RangeT>
class OpGenericAdaptor : public OpAdaptorBase<PropertiesOf<OpT>> {
  using Base = OpAdaptorBase<PropertiesOf<OpT>>;

public:
  using Properties = PropertiesOf<OpT>;
  using ValueT = std::remove_cvref_t<decltype(std::declval<const RangeT &>()[0])>;

  /// From pieces. The op name is set, in the dictionary's context, only when
  /// the dictionary is given.
  OpGenericAdaptor(RangeT values, DictionaryAttr attrs = {}, const Properties &properties = {},
                   RegionRange regions = {})
      : Base(attrs, properties, regions, OpT::getOperationName()), operandValues(values) {}
  /// From pieces with a type-checked properties reference (as inference gets
  /// them); a null reference means a cleared record.
  OpGenericAdaptor(RangeT values, DictionaryAttr attrs, PropertyRef properties,
                   RegionRange regions)
      : Base(attrs, recordFrom(properties), regions, OpT::getOperationName()),
        operandValues(values) {}
  /// From an op, with other operand values (a fold's constant operands).
  OpGenericAdaptor(RangeT values, OpT op)
      : Base(op->getDiscardableAttrDictionary(), op.getProperties(), op->getRegions(),
             std::optional<OperationName>(op->getName())),
        operandValues(values) {}
  /// From an op and its own operands.
  explicit OpGenericAdaptor(OpT op)
    requires std::is_same_v<RangeT, ValueRange>
      : OpGenericAdaptor(ValueRange(op->getOperands()), op) {}

  RangeT getOperands() const { return operandValues; }

  /// Start and length of operand group `index`.
  std::pair<unsigned, unsigned> getODSOperandIndexAndLength(unsigned index) const {
    unsigned numValues = unsigned(operandValues.size());
    if constexpr (detail::hasSegmentSizes<Properties>()) {
      const auto &sizes = detail::FieldType<Properties, detail::numFields<Properties> - 1>::ref(
          this->properties);
      return detail::segmentIndexAndLength(quarn::ArrayRef<int32_t>(sizes.data(), sizes.size()),
                                           index, numValues);
    } else {
      return detail::groupIndexAndLength(OpT::kOperandGroups, index, numValues);
    }
  }
  RangeT getODSOperands(unsigned index) const {
    auto [start, length] = getODSOperandIndexAndLength(index);
    return operandValues.slice(start, length);
  }

  /// The field's attribute (a read-default field's default substituted).
  template <auto Member> auto getPropAttr() const {
    return getPropertyAttr<Member>(this->properties, this->getContext());
  }
  template <auto Member> auto getPropValue() const {
    return getPropertyValue<Member>(this->properties);
  }

  /// Checks the inherent attributes held in the properties copy, reporting
  /// at `loc`: required fields first, in record order, then each
  /// attribute's constraint in declaration order.
  quarn::LogicalResult verify(Location loc) const {
    using Props = Properties;
    quarn::StringRef name = OpT::getOperationName();
    bool ok = true;
    detail::forEachField<Props>([&](const auto &f, auto) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (!F::kIsSegmentSizes && F::isRequired()) {
        if (ok && !F::ref(this->properties)) {
          emitError(loc) << "'" << name << "' op requires attribute '" << f.name << "'";
          ok = false;
        }
      }
    });
    if (!ok) return quarn::failure();
    auto emitter = [&]() -> InFlightDiagnostic {
      InFlightDiagnostic diag = emitError(loc);
      diag << "'" << name << "' op ";
      return diag;
    };
    for (uint32_t index : detail::DeclarationOrder<Props>::kOrder) {
      detail::visitField<Props>(index, [&](const auto &f) {
        using F = std::remove_cvref_t<decltype(f)>;
        if constexpr (!F::kIsSegmentSizes) {
          if (ok && f.constraint && F::ref(this->properties))
            ok = quarn::succeeded(f.constraint->verify(F::ref(this->properties), f.name, emitter));
        }
      });
      if (!ok) return quarn::failure();
    }
    return quarn::success();
  }

private:
  static Properties recordFrom(PropertyRef ref) {
    if constexpr (std::is_same_v<Properties, EmptyProperties>) {
      return Properties();
    } else {
      if (!ref || ref.getTypeID() != TypeID::get<Properties>()) return Properties();
      return *ref.as<Properties>();
    }
  }

  RangeT operandValues;
};

/// Helpers for an op's accessor mixin, shared by the op class and its
/// adaptors: `Self` is the op or adaptor class deriving from the mixin.
template <typename Self> class OpAccessors {
protected:
  const Self &self() const { return static_cast<const Self &>(*this); }

  /// The value of a single or optional group (null when it is empty).
  auto operandValue(unsigned group) const {
    auto values = self().getODSOperands(group);
    using V = std::remove_cvref_t<decltype(values[0])>;
    return values.empty() ? V() : V(values[0]);
  }
  /// The values of a group.
  auto operandValues(unsigned group) const { return self().getODSOperands(group); }

  template <auto Member> auto attr() const { return self().template getPropAttr<Member>(); }
  template <auto Member> auto value() const { return self().template getPropValue<Member>(); }
};

} // namespace zolm

#endif // ZOLM_IR_ADAPTOR_H
