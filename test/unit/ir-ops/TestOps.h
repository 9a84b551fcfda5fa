// Hand-written op models for the IR core tests
//
// The IR core cannot lean on the op-definition templates (they build on it),
// so these tests register op kinds through a small hand-written model: an
// optional single inherent attribute `value` (an IntegerAttr property with an
// optional default), optional fold behaviour and trait answers. The dialect
// `tops` materialises constants as `tops.const`.

#ifndef ZOLM_TEST_UNIT_IR_OPS_TESTOPS_H
#define ZOLM_TEST_UNIT_IR_OPS_TESTOPS_H

#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace zolm::test {

/// The properties record of ops with the `value` attribute.
struct ValueProps {
  // Null means unset. Defaults fill it when the op is created, and the model leaves it out of
  // attribute dictionaries.
  Attribute value;
};

// Describes one op kind as plain data; TestOpModel turns it into hook answers. The dialect fills
// it by position, so changing the field order means changing the add calls too.
struct TestOpDesc {
  quarn::StringRef name;
  bool hasValueProperty = false;
  /// Filled into a null `value` when properties are initialised.
  std::function<Attribute(ZolmContext *)> defaultValue;
  bool constantLike = false;
  bool terminator = false;
  // Failure means nothing was folded, success with no results means the op was folded in place,
  // and otherwise the replacements are pushed into the results. If left empty, the model reports
  // failure.
  std::function<quarn::LogicalResult(Operation *, quarn::ArrayRef<Attribute>,
                                     quarn::SmallVectorImpl<OpFoldResult> &)>
      fold;
};

// One model object serves all ops of its kind, so state that belongs to a single op lives in the
// properties storage passed to the hooks, not here.
class TestOpModel final : public OperationName::Impl {
public:
  // The base class is initialised before the member, so desc.name is read before the description
  // is moved away. The parameter hides the member of the same name here.
  TestOpModel(ZolmContext *ctx, Dialect *dialect, TypeID typeID, TestOpDesc desc)
      : Impl(StringAttr::get(ctx, desc.name), dialect, typeID, detail::InterfaceMap()),
        desc(std::move(desc)) {}

  // Views raw storage as the record. It may be called only for kinds with the value property,
  // since the others have no record to refer to.
  static ValueProps &props(OpaqueProperties storage) { return *storage.as<ValueProps>(); }
  static ValueProps &props(Operation *op) { return props(op->getPropertiesStorage()); }

  quarn::LogicalResult foldHook(Operation *op, quarn::ArrayRef<Attribute> operands,
                                quarn::SmallVectorImpl<OpFoldResult> &results) override {
    return desc.fold ? desc.fold(op, operands, results) : quarn::failure();
  }
  void getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *) override {}
  // Answers for two traits, each switched on by its flag; other trait IDs get false.
  bool hasTrait(TypeID traitID) override {
    return (desc.constantLike && traitID == getTraitTypeID<OpTrait::ConstantLike>()) ||
           (desc.terminator && traitID == getTraitTypeID<OpTrait::IsTerminator>());
  }
  quarn::ParseResult parseAssembly(OpAsmParser &, OperationState &) override {
    return quarn::ParseResult(quarn::failure());
  }
  void printAssembly(Operation *, OpAsmPrinter &, quarn::StringRef) override {}
  quarn::LogicalResult verifyInvariants(Operation *) override { return quarn::success(); }
  quarn::LogicalResult verifyRegionInvariants(Operation *) override { return quarn::success(); }
  quarn::LogicalResult
  setPropertiesFromAttr(OperationName, OpaqueProperties storage, Attribute attr,
                        quarn::function_ref<InFlightDiagnostic()> emitError) override {
    // A null attribute and one of another kind take the same error path.
    auto dict = quarn::dyn_cast_or_null<DictionaryAttr>(attr);
    if (!dict) {
      // The callback can be empty, in which case the failure is returned without a message.
      if (emitError)
        emitError() << "expected DictionaryAttr to set properties";
      return quarn::failure();
    }
    // A dictionary without this key leaves the stored value as it was and still counts as success.
    if (Attribute value = dict.get("value"))
      props(storage).value = value;
    return quarn::success();
  }
  Attribute getPropertiesAsAttr(Operation *op) override {
    // The kind is checked first, because props may not be used on an op without the record. An
    // unset value gives a null attribute, not an empty dictionary.
    if (!desc.hasValueProperty || !props(op).value)
      return Attribute();
    Builder b(op->getContext());
    return b.getDictionaryAttr({b.getNamedAttr("value", props(op).value)});
  }
  // Zero declares that the kind has no properties record.
  int getOpPropertyByteSize() override { return desc.hasValueProperty ? sizeof(ValueProps) : 0; }
  void initProperties(OperationName name, OpaqueProperties storage,
                      OpaqueProperties init) override {
    // The storage is raw memory at this point, so the record is built with placement new; the
    // other property hooks rely on that having happened. A given starting record is copied, and
    // the default then applies only if its value is null: a starting value of 1 stays 1, while
    // none at all becomes 7 for tops.prop.
    new (storage.get()) ValueProps(init ? *init.as<ValueProps>() : ValueProps());
    populateDefaultProperties(name, storage);
  }
  void populateDefaultProperties(OperationName name, OpaqueProperties storage) override {
    // Fills a null value and leaves a set one alone, so it can run again after dictionary entries
    // have been applied.
    if (desc.defaultValue && !props(storage).value)
      props(storage).value = desc.defaultValue(name.getContext());
  }
  // Ends the lifetime begun by the placement new in initProperties. The memory itself is not freed
  // here.
  void deleteProperties(OpaqueProperties storage) override { storage.as<ValueProps>()->~ValueProps(); }
  void copyProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    // Plain assignment, so both records must already have been constructed.
    props(lhs) = props(rhs);
  }
  bool compareProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    return props(lhs).value == props(rhs).value;
  }
  quarn::hash_code hashProperties(OpaqueProperties storage) override {
    // Kinds without a record pass null storage and get the hash of nothing. Otherwise the
    // attribute's pointer is hashed, which fits the comparison of values in compareProperties.
    return storage ? quarn::hash_combine(props(storage).value.getAsOpaquePointer())
                   : quarn::hash_combine();
  }
  // There are three outcomes: an empty optional if the name is not inherent, a filled optional
  // holding null if it is inherent but unset, and otherwise the value.
  std::optional<Attribute> getInherentAttr(Operation *op, quarn::StringRef attrName) override {
    if (!desc.hasValueProperty || attrName != "value")
      return std::nullopt;
    return props(op).value;
  }
  // An IntegerAttr is stored; null or another kind resets the value to null, so setting a string
  // erases an earlier integer. Names other than "value" are ignored.
  void setInherentAttr(Operation *op, StringAttr attrName, Attribute value) override {
    if (desc.hasValueProperty && attrName.getValue() == "value")
      props(op).value = quarn::isa_and_nonnull<IntegerAttr>(value) ? value : Attribute();
  }
  void populateInherentAttrs(Operation *op, NamedAttrList &attrs) override {
    // An unset value is skipped, so that merged dictionaries get no null entry.
    if (desc.hasValueProperty && props(op).value)
      attrs.append("value", props(op).value);
  }
  quarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &,
                                           quarn::function_ref<InFlightDiagnostic()>) override {
    return quarn::success();
  }

private:
  TestOpDesc desc;
};

/// Op kinds are told apart by TypeID; these tags give each test kind one.
template <int N> struct TestOpTag {};

/// A handle class over ops named `Name`, enough for create<>, dyn_cast<>
/// and typed walks.
template <typename Tag, const char *Name> class TestOpHandle {
public:
  // Lets nullptr convert to an empty handle, while the constructor from an op is explicit.
  TestOpHandle(std::nullptr_t = nullptr) {}
  explicit TestOpHandle(Operation *op) : op(op) {}
  static quarn::StringRef getOperationName() { return Name; }
  // Compares names rather than TypeIDs, so it also works for UnregisteredOp, whose kind the
  // dialect does not add.
  static bool classof(Operation *op) { return op->getName().getStringRef() == Name; }
  Operation *getOperation() const { return op; }
  // Gives direct access to the Operation interface, so prop->setAttr(...) acts on the op itself.
  Operation *operator->() const { return op; }
  explicit operator bool() const { return op != nullptr; }

  /// Operands, result types and an optional `value` attribute (inherent
  /// when the kind has the property, else discardable).
  static void build(OpBuilder &builder, OperationState &state, TypeRange results,
                    ValueRange operands, Attribute value = Attribute()) {
    state.addTypes(results);
    state.addOperands(operands);
    // The value travels as a named entry here. Whether it ends up in the properties is decided
    // when the op is created from the state.
    if (value)
      state.addAttribute(builder.getStringAttr("value"), value);
  }

private:
  Operation *op = nullptr;
};

// Template arguments cannot be string literals, so the names are arrays with static storage. Being
// inline, they are the same object in each translation unit, which keeps the handle types below
// identical everywhere.
inline constexpr char kConstName[] = "tops.const";
inline constexpr char kPropName[] = "tops.prop";
inline constexpr char kFoldName[] = "tops.fold";
inline constexpr char kTermName[] = "tops.term";
inline constexpr char kUnregName[] = "tops.unregistered";
using ConstOp = TestOpHandle<TestOpTag<0>, kConstName>;
using PropOp = TestOpHandle<TestOpTag<1>, kPropName>;
using FoldOp = TestOpHandle<TestOpTag<2>, kFoldName>;
using TermOp = TestOpHandle<TestOpTag<3>, kTermName>;
using UnregisteredOp = TestOpHandle<TestOpTag<4>, kUnregName>;

/// What `tops.fold` answers; tests set it before creating the op.
struct FoldBehaviour {
  // NoFold reports failure and InPlace reports success without results; the other two push one
  // replacement.
  enum Kind { NoFold, InPlace, ToOperand, ToAttr } kind = NoFold;
  Attribute attr;
  /// When set, receives the constant operands the fold was given.
  std::vector<Attribute> *seenOperands = nullptr;
};

// Registers four of the five kinds above, leaving out UnregisteredOp, and materialises constants
// for folding. The behaviour of tops.fold is read from a public member, so a test can steer it
// through the dialect pointer.
class TestOpsDialect : public Dialect {
public:
  explicit TestOpsDialect(ZolmContext *ctx) : Dialect("tops", ctx, TypeID::get<TestOpsDialect>()) {
    auto i64Default = [](ZolmContext *c) -> Attribute {
      return IntegerAttr::get(IntegerType::get(c, 64), 7);
    };
    // A constant folds to its own stored attribute. It has no default, so its value is whatever
    // the creator supplied.
    add<ConstOp>({kConstName, true, nullptr, /*constantLike=*/true, false,
                  [](Operation *op, quarn::ArrayRef<Attribute>,
                     quarn::SmallVectorImpl<OpFoldResult> &results) {
                    results.push_back(TestOpModel::props(op).value);
                    return quarn::success();
                  }});
    add<PropOp>({kPropName, true, i64Default, false, false, nullptr});
    // The function captures the dialect and reads behaviour on every call, so a change made after
    // registration still takes effect.
    add<FoldOp>({kFoldName, false, nullptr, false, false,
                 [this](Operation *op, quarn::ArrayRef<Attribute> operands,
                        quarn::SmallVectorImpl<OpFoldResult> &results) {
                   // Recorded before the switch, so a test sees the operands even when the answer
                   // is NoFold.
                   if (behaviour.seenOperands)
                     behaviour.seenOperands->assign(operands.begin(), operands.end());
                   switch (behaviour.kind) {
                   case FoldBehaviour::NoFold:
                     return quarn::failure();
                   case FoldBehaviour::InPlace:
                     return quarn::success();
                   case FoldBehaviour::ToOperand:
                     // Needs an op with at least one operand.
                     results.push_back(op->getOperand(0));
                     return quarn::success();
                   case FoldBehaviour::ToAttr:
                     results.push_back(behaviour.attr);
                     return quarn::success();
                   }
                   // Reached only if kind holds something other than the four enumerators.
                   return quarn::failure();
                 }});
    add<TermOp>({kTermName, false, nullptr, false, /*terminator=*/true, nullptr});
  }
  static quarn::StringRef getDialectNamespace() { return "tops"; }

  /// Integer attributes become `tops.const`; anything else cannot be.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override {
    // Null tells the caller that no constant could be made.
    if (!quarn::isa<IntegerAttr>(value))
      return nullptr;
    return builder.create<ConstOp>(loc, TypeRange(type), ValueRange(), value).getOperation();
  }

  FoldBehaviour behaviour;

private:
  // Ties the TypeID of the handle class to the registered name.
  template <typename OpT> void add(TestOpDesc desc) {
    // Static, because the array reference passed on below does not own its elements and must not
    // point to a dead local.
    static const quarn::StringRef valueName[] = {"value"};
    quarn::ArrayRef<quarn::StringRef> attrNames;
    // Kinds without the property register no inherent names, so an attribute called "value" on
    // them stays discardable.
    if (desc.hasValueProperty)
      attrNames = valueName;
    RegisteredOperationName::insert(
        std::make_unique<TestOpModel>(getContext(), this, TypeID::get<OpT>(), std::move(desc)),
        attrNames);
  }
};

} // namespace zolm::test

#endif // ZOLM_TEST_UNIT_IR_OPS_TESTOPS_H
