// Op classes from small tables
//
// HOW TO DEFINE AN OP. An op class is its tables plus its own logic; the
// machinery (adaptors, properties conversion, hashing, inherent-attribute
// hooks, bytecode of properties, `create`, the generic builders, the
// invariant check, registration) follows from them. The worked example is
// `test.prop_forms` in test/lib/TestOps.h, with its logic in TestOps.cpp.
//
//  1. Properties (only with inherent attributes): a record with one typed
//     attribute per attribute, fields in byte order of their names, and its
//     `kFields` table (Properties.h); `kDeclarationOrder` when the checks run
//     in another order. Without one the op uses `EmptyProperties`.
//  2. An accessor mixin `template <typename Self> class FooOpAccessors :
//     public OpAccessors<Self>` with the getters the op shares with its
//     adaptors: `auto getSource() const { return this->operandValue(0); }`,
//     `IntegerAttr getPosAttr() const { return this->template attr<&P::pos>(); }`.
//  3. `FooOpGenericAdaptor<RangeT>` from `OpGenericAdaptor` and the mixin
//     (Adaptor.h); `using FooOpAdaptor = FooOpGenericAdaptor<ValueRange>;`.
//  4. The op, `class FooOp : public Op<FooOp, traits and interface traits in
//     verification order>, public FooOpAccessors<FooOp>`, with
//       - `static constexpr quarn::StringRef getOperationName()`;
//       - `using Properties = ...; using Adaptor = ...; using FoldAdaptor =
//         FooOpGenericAdaptor<quarn::ArrayRef<Attribute>>;`;
//       - `static constexpr ValueGroup kOperandGroups[]` and `kResultGroups[]`
//         (OpGroups.h), optionally `kRegionGroups[]` and `kPredicates[]`
//         (OpInvariants.h); constraints are objects the tables point to, so
//         their checker functions may stay private to the dialect's sources;
//       - `static constexpr OpHooks kHooks = OpHook::Verify | ...;` naming the
//         hooks it defines (fold, canonicalization patterns, parse and print,
//         verify, verifyRegions); a claimed hook that is missing, or a defined
//         one that is not claimed, fails to build;
//       - `using Op::Op; using Op::build;` and its own `build` overloads, each
//         taking (OpBuilder &, OperationState &, ...); typed builders that
//         infer end with `addInferredResultTypes(state)`;
//       - setters through `setPropAttr<&P::f>(attr)` / `setPropValue<&P::f>(v)`,
//         mutable groups through `getODSOperandsMutable(i)`.
//     Inside the class, `emitError` is OpState's: write `zolm::emitError(loc)`
//     for a location. An op inferring through its adaptor adds
//     `using OpTrait::InferTypeOpAdaptor<FooOp>::inferReturnTypes;`.
//  5. The dialect registers it with `addOperations<FooOp>()`.
// `FooOp::create(builder, loc, args...)` and `create(implicitLocBuilder,
// args...)` forward to the matching `build`; brace-initialiser arguments
// cannot be deduced through them, so pass typed values.

#ifndef ZOLM_IR_OPDEFINITION_H
#define ZOLM_IR_OPDEFINITION_H

#include "zolm/IR/Adaptor.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/OpGroups.h"
#include "zolm/IR/OpInvariants.h"
#include "zolm/IR/OpState.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Properties.h"

#include "quarn/ErrorHandling.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zolm {

class OpAsmParser;
class OpAsmPrinter;
class RewritePatternSet;


// Hook claims


/// The hooks an op class may define beyond its tables.
enum class OpHook : uint32_t {
  None = 0,
  Fold = 1u << 0,          // OpFoldResult fold(FoldAdaptor), or the multi-result form
  Canonicalize = 1u << 1,  // static void getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *)
  Assembly = 1u << 2,      // static ParseResult parse(OpAsmParser &, OperationState &); void print(OpAsmPrinter &)
  Verify = 1u << 3,        // LogicalResult verify()
  RegionVerify = 1u << 4,  // LogicalResult verifyRegions()
};
using OpHooks = OpHook;
constexpr OpHook operator|(OpHook a, OpHook b) { return OpHook(uint32_t(a) | uint32_t(b)); }
constexpr bool claims(OpHook set, OpHook hook) { return (uint32_t(set) & uint32_t(hook)) != 0; }

namespace detail {
/// The concept of `interfaceID` for `op`: its kind's table, else its
/// dialect's fallback. Use of a promised but never attached interface is
/// reported by the dialect.
const void *lookupOpInterface(Operation *op, TypeID interfaceID);
/// Adds `model` (a concept) to the table of the registered op kind `opID` and settles
/// a promise of its dialect; stops the process when the kind is not
/// registered in `ctx`.
void attachOpInterface(ZolmContext &ctx, TypeID opID, quarn::StringRef opName, TypeID interfaceID,
                       void *model, InterfaceMap::Deleter deleter);
} // namespace detail

/// Reports the fatal end of a typed build whose result types could not be
/// inferred.
[[noreturn]] void reportFatalInferReturnTypesError(OperationState &state);
namespace detail {
using zolm::reportFatalInferReturnTypesError;
} // namespace detail

namespace detail {
template <typename OpT> struct FoldAdaptorOf {
  using type = OpGenericAdaptor<OpT, quarn::ArrayRef<Attribute>>;
};
template <typename OpT>
  requires requires { typename OpT::FoldAdaptor; }
struct FoldAdaptorOf<OpT> {
  using type = typename OpT::FoldAdaptor;
};

template <typename OpT>
concept HasSingleResultFold = requires(OpT op, typename FoldAdaptorOf<OpT>::type adaptor) {
  { op.fold(adaptor) } -> std::same_as<OpFoldResult>;
};
template <typename OpT>
concept HasMultiResultFold =
    requires(OpT op, typename FoldAdaptorOf<OpT>::type adaptor,
             quarn::SmallVectorImpl<OpFoldResult> &results) {
      { op.fold(adaptor, results) } -> std::same_as<quarn::LogicalResult>;
    };
template <typename OpT>
concept HasCanonicalizer = requires(RewritePatternSet &patterns, ZolmContext *ctx) {
  OpT::getCanonicalizationPatterns(patterns, ctx);
};
template <typename OpT>
concept HasParser = requires(OpAsmParser &parser, OperationState &state) {
  { OpT::parse(parser, state) } -> std::same_as<quarn::ParseResult>;
};
template <typename OpT>
concept HasPrinter = requires(OpT op, OpAsmPrinter &printer) { op.print(printer); };
template <typename OpT>
concept HasVerifier = requires(OpT op) {
  { op.verify() } -> std::same_as<quarn::LogicalResult>;
};
template <typename OpT>
concept HasRegionVerifier = requires(OpT op) {
  { op.verifyRegions() } -> std::same_as<quarn::LogicalResult>;
};
template <typename OpT> struct AdaptorOf {
  using type = OpGenericAdaptor<OpT, ValueRange>;
};
template <typename OpT>
  requires requires { typename OpT::Adaptor; }
struct AdaptorOf<OpT> {
  using type = typename OpT::Adaptor;
};

/// `static LogicalResult inferReturnTypes(ZolmContext *, std::optional<Location>,
/// ValueRange, DictionaryAttr, PropertyRef, RegionRange, SmallVectorImpl<Type> &)`.
template <typename OpT>
concept InfersFromPieces =
    requires(ZolmContext *ctx, std::optional<Location> loc, ValueRange operands,
             DictionaryAttr attrs, PropertyRef properties, RegionRange regions,
             quarn::SmallVectorImpl<Type> &types) {
      {
        OpT::inferReturnTypes(ctx, loc, operands, attrs, properties, regions, types)
      } -> std::same_as<quarn::LogicalResult>;
    };
/// The adaptor form: `static LogicalResult inferReturnTypes(ZolmContext *,
/// std::optional<Location>, Adaptor, SmallVectorImpl<Type> &)`.
template <typename OpT>
concept InfersFromAdaptor =
    requires(ZolmContext *ctx, std::optional<Location> loc, typename AdaptorOf<OpT>::type adaptor,
             quarn::SmallVectorImpl<Type> &types) {
      { OpT::inferReturnTypes(ctx, loc, adaptor, types) } -> std::same_as<quarn::LogicalResult>;
    };
template <typename OpT>
concept InfersResultTypes = InfersFromPieces<OpT> || InfersFromAdaptor<OpT>;

/// Runs the op's inference in whichever form it defines; the adaptor form
/// gets an adaptor built from the pieces.
template <typename OpT>
quarn::LogicalResult inferReturnTypesOf(ZolmContext *ctx, std::optional<Location> loc,
                                        ValueRange operands, DictionaryAttr attrs,
                                        PropertyRef properties, RegionRange regions,
                                        quarn::SmallVectorImpl<Type> &types) {
  if constexpr (InfersFromAdaptor<OpT>) {
    typename AdaptorOf<OpT>::type adaptor(operands, attrs, properties, regions);
    return OpT::inferReturnTypes(ctx, loc, adaptor, types);
  } else {
    return OpT::inferReturnTypes(ctx, loc, operands, attrs, properties, regions, types);
  }
}

template <typename OpT, typename... Args>
concept BuildableWith = requires(OpBuilder &builder, OperationState &state, Args &&...args) {
  OpT::build(builder, state, std::forward<Args>(args)...);
};

template <typename OpT> constexpr OpHook claimedHooks() {
  if constexpr (requires { OpT::kHooks; }) return OpT::kHooks;
  else return OpHook::None;
}

template <typename T> bool verifyOneTrait(Operation *op) {
  if constexpr (requires { T::verifyTrait(op); }) return quarn::succeeded(T::verifyTrait(op));
  else return true;
}
template <typename T> bool verifyOneRegionTrait(Operation *op) {
  if constexpr (requires { T::verifyRegionTrait(op); })
    return quarn::succeeded(T::verifyRegionTrait(op));
  else
    return true;
}
template <template <typename> class Trait, typename C>
void collectTraitIDs(quarn::SmallVectorImpl<TypeID> &ids);
template <typename C, template <typename> class... Ts>
void collectSubTraitIDs(TraitList<Ts...>, quarn::SmallVectorImpl<TypeID> &ids) {
  (collectTraitIDs<Ts, C>(ids), ...);
}
template <template <typename> class Trait, typename C>
void collectTraitIDs(quarn::SmallVectorImpl<TypeID> &ids) {
  ids.push_back(getTraitTypeID<Trait>());
  if constexpr (requires { typename Trait<C>::SubTraits; })
    collectSubTraitIDs<C>(typename Trait<C>::SubTraits(), ids);
}

/// The one empty record all property-less ops share (it has no state).
inline EmptyProperties &emptyPropertiesRecord() {
  static EmptyProperties record;
  return record;
}
} // namespace detail


// Op


/// The base of every op class: the handle, the trait list in verification
/// order, and the members every op class has (see the guide above).
template <typename ConcreteType, template <typename T> class... Traits>
class Op : public OpState, public Traits<ConcreteType>... {
public:
  Op() = default;
  Op(std::nullptr_t) {}
  explicit Op(Operation *op) : OpState(op) {}

  /// Hides the traits' own accessors of the same name.
  Operation *getOperation() const { return OpState::getOperation(); }

  static TypeID getTypeID() { return TypeID::get<ConcreteType>(); }
  /// True when `op` is of this class (compares TypeIDs).
  static bool classof(Operation *op) { return op->getName().getTypeID() == getTypeID(); }
  static bool classof(const OpState &op) { return classof(op.getOperation()); }

  /// Whether `Trait` is in the list (at compile time).
  template <template <typename> class Trait> static constexpr bool hasTrait() {
    return (std::is_base_of_v<Trait<ConcreteType>, Traits<ConcreteType>> || ...);
  }

  /// The op-level checks of the traits, in list order; stops at the first failure.
  static quarn::LogicalResult verifyTraits(Operation *op) {
    return quarn::success((detail::verifyOneTrait<Traits<ConcreteType>>(op) && ...));
  }
  /// The region-level checks of the traits, in list order.
  static quarn::LogicalResult verifyRegionTraits(Operation *op) {
    return quarn::success((detail::verifyOneRegionTrait<Traits<ConcreteType>>(op) && ...));
  }
  /// The TypeIDs by which `hasTrait` answers (sub-traits included).
  static void getTraitIDs(quarn::SmallVectorImpl<TypeID> &ids) {
    (detail::collectTraitIDs<Traits, ConcreteType>(ids), ...);
  }

  /// The interface models of the interface traits in the list.
  static detail::InterfaceMap getInterfaceMap() {
    return detail::InterfaceMap::get<Traits<ConcreteType>...>();
  }
  /// Attaches external models (each derived from some op interface's
  /// `ExternalModel<Model, ConcreteType>`) to this op kind in `ctx`.
  template <typename... Models> static void attachInterface(ZolmContext &ctx) {
    (detail::attachOpInterface(ctx, getTypeID(), ConcreteType::getOperationName(),
                               Models::ImplementedInterface::getInterfaceID(), new Models(),
                               [](void *p) { delete static_cast<Models *>(p); }),
     ...);
  }

  //===--------------------------------------------------------------------===//
  // create
  //===--------------------------------------------------------------------===//

  /// Builds the state through the `build` taking `args`, creates the op at
  /// the builder's insertion point and returns it (null when the created op
  /// is of another kind). No registration check.
  template <typename... Args>
  static ConcreteType create(OpBuilder &builder, Location location, Args &&...args) {
    OperationState state(location, ConcreteType::getOperationName());
    ConcreteType::build(builder, state, std::forward<Args>(args)...);
    Operation *op = builder.create(state);
    return quarn::dyn_cast_or_null<ConcreteType>(op);
  }
  /// As above with the builder's own location.
  template <typename... Args>
    requires detail::BuildableWith<ConcreteType, Args...>
  static ConcreteType create(ImplicitLocOpBuilder &builder, Args &&...args) {
    return create(static_cast<OpBuilder &>(builder), builder.getLoc(), std::forward<Args>(args)...);
  }

  //===--------------------------------------------------------------------===//
  // Generic builders (families 5 to 7)
  //===--------------------------------------------------------------------===//

  /// Operands, attributes (converted into the properties when not empty)
  /// and result types.
  static void build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                    ValueRange operands, quarn::ArrayRef<NamedAttribute> attributes = {}) {
    state.addOperands(operands);
    state.addAttributes(attributes);
    state.addTypes(resultTypes);
    convertStateAttributes<>(state);
  }
  /// Operands, a properties record (the op receives a copy), discardable
  /// attributes and result types.
  template <typename C = ConcreteType>
  static void build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                    ValueRange operands, const PropertiesOf<C> &properties,
                    quarn::ArrayRef<NamedAttribute> discardableAttributes) {
    using P = PropertiesOf<C>;
    state.addOperands(operands);
    if constexpr (!std::is_same_v<P, EmptyProperties>) state.useProperties(const_cast<P &>(properties));
    state.addAttributes(discardableAttributes);
    state.addTypes(resultTypes);
  }
  /// As the first generic builder, with inferred result types.
  template <typename C = ConcreteType>
    requires detail::InfersResultTypes<C>
  static void build(OpBuilder &, OperationState &state, ValueRange operands,
                    quarn::ArrayRef<NamedAttribute> attributes = {}) {
    state.addOperands(operands);
    state.addAttributes(attributes);
    convertStateAttributes<C>(state);
    inferOrDie<C>(state, "Failed to infer result type(s).");
  }
  template <typename C = ConcreteType>
    requires detail::InfersResultTypes<C>
  static void build(OpBuilder &, OperationState &state, ValueRange operands,
                    const PropertiesOf<C> &properties,
                    quarn::ArrayRef<NamedAttribute> discardableAttributes) {
    using P = PropertiesOf<C>;
    state.addOperands(operands);
    if constexpr (!std::is_same_v<P, EmptyProperties>) state.useProperties(const_cast<P &>(properties));
    state.addAttributes(discardableAttributes);
    inferOrDie<C>(state, "Failed to infer result type(s).");
  }

  /// For typed builders that infer: adds the inferred result types, or stops
  /// the process through `reportFatalInferReturnTypesError`.
  template <typename C = ConcreteType>
    requires detail::InfersResultTypes<C>
  static void addInferredResultTypes(OperationState &state) {
    quarn::SmallVector<Type, 2> types;
    if (quarn::failed(inferFromState<C>(state, types))) reportFatalInferReturnTypesError(state);
    state.addTypes(types);
  }

  //===--------------------------------------------------------------------===//
  // Properties (Properties.h); an op may hide any of these with its own.
  //===--------------------------------------------------------------------===//

  template <typename C = ConcreteType> static quarn::ArrayRef<quarn::StringRef> getAttributeNames() {
    return zolm::getAttributeNames<PropertiesOf<C>>();
  }
  template <typename P>
  static quarn::LogicalResult setPropertiesFromAttr(P &properties, Attribute attr,
                                                    quarn::function_ref<InFlightDiagnostic()> emitError) {
    return zolm::setPropertiesFromAttr(properties, attr, emitError);
  }
  template <typename P>
  static quarn::LogicalResult
  setPropertiesFromParsedAttr(P &properties, Attribute attr,
                              quarn::function_ref<InFlightDiagnostic()> emitError) {
    return zolm::setPropertiesFromParsedAttr(properties, attr, emitError);
  }
  template <typename P>
  static Attribute getPropertiesAsAttr(ZolmContext *ctx, const P &properties,
                                      quarn::ArrayRef<StringAttr> interned = {}) {
    return zolm::getPropertiesAsAttr(ctx, properties, interned);
  }
  template <typename P> static quarn::hash_code computePropertiesHash(const P &properties) {
    return zolm::computePropertiesHash(properties);
  }
  template <typename P>
  static std::optional<Attribute> getInherentAttr(ZolmContext *ctx, const P &properties,
                                                  quarn::StringRef name) {
    return zolm::getInherentAttr(ctx, properties, name);
  }
  template <typename P>
  static void setInherentAttr(P &properties, quarn::StringRef name, Attribute value) {
    zolm::setInherentAttr(properties, name, value);
  }
  template <typename P>
  static void populateInherentAttrs(ZolmContext *ctx, const P &properties, NamedAttrList &attrs,
                                    quarn::ArrayRef<StringAttr> interned = {}) {
    zolm::populateInherentAttrs(ctx, properties, attrs, interned);
  }
  template <typename C = ConcreteType>
  static quarn::LogicalResult verifyInherentAttrs(OperationName opName, NamedAttrList &attrs,
                                                  quarn::function_ref<InFlightDiagnostic()> emitError) {
    return zolm::verifyInherentAttrs<PropertiesOf<C>>(opName, attrs, emitError);
  }
  template <typename P> static void populateDefaultProperties(OperationName opName, P &properties) {
    zolm::populateDefaultProperties(opName, properties);
  }

  /// The op's record (shared and stateless for property-less ops).
  template <typename C = ConcreteType> PropertiesOf<C> &getProperties() const {
    using P = PropertiesOf<C>;
    if constexpr (std::is_same_v<P, EmptyProperties>)
      return detail::emptyPropertiesRecord();
    else
      return *this->getOperation()->getPropertiesStorage().template as<P>();
  }
  template <auto Member> auto getPropAttr() const {
    return getPropertyAttr<Member>(getProperties(), nullptr);
  }
  template <auto Member> auto getPropValue() const { return getPropertyValue<Member>(getProperties()); }
  template <auto Member, typename AttrT, typename C = ConcreteType>
  void setPropAttr(AttrT value) const {
    using Props = PropertiesOf<C>;
    std::remove_cvref_t<decltype(detail::fieldOf<Props, Member>())>::ref(getProperties()) = value;
  }
  template <auto Member, typename ValueT> void setPropValue(ValueT &&value) const {
    setPropertyValue<Member>(getProperties(), this->getContext(), std::forward<ValueT>(value));
  }

  /// The recorded operand-group sizes (ops with AttrSizedOperandSegments).
  template <typename C = ConcreteType>
    requires(detail::hasSegmentSizes<PropertiesOf<C>>())
  quarn::ArrayRef<int32_t> getOperandSegmentSizes() const {
    using P = PropertiesOf<C>;
    const auto &sizes = detail::FieldType<P, detail::numFields<P> - 1>::ref(getProperties());
    return quarn::ArrayRef<int32_t>(sizes.data(), sizes.size());
  }

  //===--------------------------------------------------------------------===//
  // Operand and result groups (OpGroups.h)
  //===--------------------------------------------------------------------===//

  template <typename C = ConcreteType>
  std::pair<unsigned, unsigned> getODSOperandIndexAndLength(unsigned index) const {
    unsigned numValues = this->getOperation()->getNumOperands();
    using P = PropertiesOf<C>;
    if constexpr (detail::hasSegmentSizes<P>())
      return detail::segmentIndexAndLength(getOperandSegmentSizes(), index, numValues);
    else
      return detail::groupIndexAndLength(C::kOperandGroups, index, numValues);
  }
  OperandRange getODSOperands(unsigned index) const {
    auto [start, length] = getODSOperandIndexAndLength(index);
    return this->getOperation()->getOperands().slice(start, length);
  }
  /// The group as a mutable range; for ops that record segment sizes, a
  /// change of length rewrites `operandSegmentSizes`.
  template <typename C = ConcreteType>
  MutableOperandRange getODSOperandsMutable(unsigned index) const {
    auto [start, length] = getODSOperandIndexAndLength(index);
    Operation *op = this->getOperation();
    using P = PropertiesOf<C>;
    if constexpr (detail::hasSegmentSizes<P>()) {
      StringAttr name = StringAttr::get(op->getContext(), "operandSegmentSizes");
      Attribute sizes = detail::segmentSizesAttr(
          op->getContext(), detail::FieldType<P, detail::numFields<P> - 1>::ref(getProperties()));
      return MutableOperandRange(op, start, length,
                                 {MutableOperandRange::OperandSegment(index, NamedAttribute(name, sizes))});
    } else {
      return MutableOperandRange(op, start, length);
    }
  }
  template <typename C = ConcreteType>
  std::pair<unsigned, unsigned> getODSResultIndexAndLength(unsigned index) const {
    return detail::groupIndexAndLength(C::kResultGroups, index,
                                       this->getOperation()->getNumResults());
  }
  ResultRange getODSResults(unsigned index) const {
    auto [start, length] = getODSResultIndexAndLength(index);
    return this->getOperation()->getResults().slice(start, length);
  }
  /// The result of a single or optional result group (null when empty).
  Value resultValue(unsigned group) const {
    ResultRange results = getODSResults(group);
    return results.empty() ? Value() : Value(results[0]);
  }

  //===--------------------------------------------------------------------===//
  // Verification
  //===--------------------------------------------------------------------===//

  /// The invariant check generated from the op's tables (OpInvariants.h).
  quarn::LogicalResult verifyInvariantsImpl() const {
    return detail::verifyGeneratedInvariants(ConcreteType(this->getOperation()));
  }
  /// `verifyInvariantsImpl`, then the op's own `verify` when it has one.
  quarn::LogicalResult verifyInvariants() const {
    ConcreteType op(this->getOperation());
    if (quarn::failed(op.verifyInvariantsImpl())) return quarn::failure();
    if constexpr (detail::HasVerifier<ConcreteType>) return op.verify();
    else return quarn::success();
  }

private:
  /// Family 5: the state's attributes into a fresh record; fatal on failure.
  template <typename C = ConcreteType> static void convertStateAttributes(OperationState &state) {
    using P = PropertiesOf<C>;
    if constexpr (!std::is_same_v<P, EmptyProperties>) {
      if (state.attributes.empty()) return;
      P &properties = state.getOrAddProperties<P>();
      if (quarn::failed(C::setPropertiesFromAttr(
              properties, state.attributes.getDictionary(state.getContext()), nullptr)))
        quarn::report_fatal_error("Property conversion failed.");
    }
  }
  template <typename C = ConcreteType>
  static quarn::LogicalResult inferFromState(OperationState &state, quarn::SmallVectorImpl<Type> &types) {
    using P = PropertiesOf<C>;
    PropertyRef properties;
    if constexpr (!std::is_same_v<P, EmptyProperties>) {
      if (state.getRawProperties() && state.getPropertiesTypeID() == TypeID::get<P>())
        properties = PropertyRef(state.getRawProperties().template as<P>());
    }
    return detail::inferReturnTypesOf<C>(state.getContext(), std::nullopt,
                                         ValueRange(state.operands),
                                         state.attributes.getDictionary(state.getContext()),
                                         properties, RegionRange(state.regions), types);
  }
  template <typename C = ConcreteType>
  static void inferOrDie(OperationState &state, const char *fatalText) {
    quarn::SmallVector<Type, 2> types;
    if (quarn::failed(inferFromState<C>(state, types))) quarn::report_fatal_error(fatalText);
    state.addTypes(types);
  }
};

} // namespace zolm

#include "zolm/IR/OpModel.h"

#endif // ZOLM_IR_OPDEFINITION_H
