// The registration model of an op class
//
// `OpModel<ConcreteOp>` is the `OperationName::Impl` registered for one op
// kind: the framework reaches the op class only through it. Every hook is
// answered by the class's own member when the class defines it (detected at
// compile time, and checked against the hooks the class claims in `kHooks`)
// and by the framework default otherwise: no fold, no patterns, no
// properties, no custom assembly.

#ifndef ZOLM_IR_OPMODEL_H
#define ZOLM_IR_OPMODEL_H

#include "zolm/IR/OpDefinition.h"

#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>

namespace zolm {

namespace detail {
/// The assembly of an op without custom syntax: printed in the generic form;
/// the custom form cannot be parsed (OpDefinition.cpp).
void printOpWithoutCustomAssembly(Operation *op, OpAsmPrinter &printer);
quarn::ParseResult parseOpWithoutCustomAssembly(OpAsmParser &parser, OperationState &state);
} // namespace detail

// Each registered op class gets one instance, whose only own data is the sorted trait list. Hooks
// that work on an operation receive a plain `Operation *` and wrap it in a short-lived
// `ConcreteOp` handle, which costs one pointer copy. Choices are made with `if constexpr`, so a
// member the class lacks is never named in compiled code.
template <typename ConcreteOp> class OpModel final : public OperationName::Impl {
  using Props = PropertiesOf<ConcreteOp>;
  using FoldAdaptor = typename detail::FoldAdaptorOf<ConcreteOp>::type;
  // When this is false, every property hook below takes its `else` branch and never casts the
  // opaque pointer, because such an op has no record behind it.
  static constexpr bool kHasProperties = !std::is_same_v<Props, EmptyProperties>;
  static constexpr OpHook kClaimed = detail::claimedHooks<ConcreteOp>();

  // A hook the class claims must exist with its exact signature, and a hook
  // the class defines must be claimed: neither can drift silently.
  static constexpr bool kHasFold =
      detail::HasSingleResultFold<ConcreteOp> || detail::HasMultiResultFold<ConcreteOp>;
  static_assert(claims(kClaimed, OpHook::Fold) == kHasFold,
                "kHooks and the class disagree on `fold(FoldAdaptor)` "
                "(or `fold(FoldAdaptor, SmallVectorImpl<OpFoldResult> &)`)");
  static_assert(claims(kClaimed, OpHook::Canonicalize) == detail::HasCanonicalizer<ConcreteOp>,
                "kHooks and the class disagree on `static void "
                "getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *)`");
  // Both halves are compared with the same claim, so a class has a parser and a printer or
  // neither. One that defines only `print` fails to build whether or not it claims `Assembly`.
  static_assert(claims(kClaimed, OpHook::Assembly) == detail::HasParser<ConcreteOp> &&
                    claims(kClaimed, OpHook::Assembly) == detail::HasPrinter<ConcreteOp>,
                "kHooks and the class disagree on `static ParseResult parse(OpAsmParser &, "
                "OperationState &)` and `void print(OpAsmPrinter &)`");
  static_assert(claims(kClaimed, OpHook::Verify) == detail::HasVerifier<ConcreteOp>,
                "kHooks and the class disagree on `LogicalResult verify()`");
  static_assert(claims(kClaimed, OpHook::RegionVerify) == detail::HasRegionVerifier<ConcreteOp>,
                "kHooks and the class disagree on `LogicalResult verifyRegions()`");
  static_assert(ConcreteOp::template hasTrait<OpTrait::AttrSizedOperandSegments>() ==
                    detail::hasSegmentSizes<Props>(),
                "AttrSizedOperandSegments goes with a `prop::operandSegments` field");
  // `kOperandGroups` is read only in the last branch, so classes without that member still
  // compile. Segment sizes without groups give false; three groups with two segment sizes give 3
  // == 2, also false, and the build stops.
  static constexpr bool segmentsMatchGroups() {
    if constexpr (!detail::hasSegmentSizes<Props>()) return true;
    else if constexpr (!detail::hasOperandGroups<ConcreteOp>) return false;
    else return std::size(ConcreteOp::kOperandGroups) == detail::numSegments<Props>();
  }
  static_assert(segmentsMatchGroups(), "one operand segment size per operand group");
  static_assert(detail::isValidFieldTable<Props>(),
                "property fields must be in byte order of their names, unique, segment sizes "
                "last, and kDeclarationOrder a permutation of them");
  // With 8-byte pointers a 16-byte record passes and a 12-byte one is rejected. `EmptyProperties`
  // is exempt whatever its size, since it is never stored.
  static_assert(sizeof(Props) % alignof(void *) == 0 || !kHasProperties,
                "properties records are laid out in pointer-sized words");

public:
  explicit OpModel(Dialect *dialect)
      : Impl(StringAttr::get(dialect->getContext(), ConcreteOp::getOperationName()), dialect,
             TypeID::get<ConcreteOp>(), ConcreteOp::getInterfaceMap()) {
    ConcreteOp::getTraitIDs(traitIDs);
    // `hasTrait` does a binary search, so the list must be sorted after the last ID is added. An
    // ID appended later without sorting again could be missed.
    std::sort(traitIDs.begin(), traitIDs.end());
  }

  // For the single-result form, failure means nothing folded, success with `results` untouched
  // means the op was changed in place, and success with one new entry gives the replacement. The
  // result count is tested before `getResult(0)`, so an op without results is never indexed.
  quarn::LogicalResult foldHook(Operation *op, quarn::ArrayRef<Attribute> operands,
                                quarn::SmallVectorImpl<OpFoldResult> &results) override {
    if constexpr (detail::HasSingleResultFold<ConcreteOp>) {
      ConcreteOp concrete(op);
      OpFoldResult result = concrete.fold(FoldAdaptor(operands, concrete));
      if (!result) return quarn::failure();
      // The op's own result means it was updated in place.
      if (op->getNumResults() == 1 && result == OpFoldResult(Value(op->getResult(0))))
        return quarn::success();
      results.push_back(result);
      return quarn::success();
    } else if constexpr (detail::HasMultiResultFold<ConcreteOp>) {
      ConcreteOp concrete(op);
      // The class's answer is passed on as it is: the own-result test of the single-result form is
      // not applied, so whatever `fold` appends reaches the caller.
      return concrete.fold(FoldAdaptor(operands, concrete), results);
    } else {
      (void)op, (void)operands, (void)results;
      return quarn::failure();
    }
  }

  void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) override {
    if constexpr (detail::HasCanonicalizer<ConcreteOp>)
      ConcreteOp::getCanonicalizationPatterns(patterns, context);
    else
      (void)patterns, (void)context;
  }

  bool hasTrait(TypeID traitID) override {
    return std::binary_search(traitIDs.begin(), traitIDs.end(), traitID);
  }

  // `parse` is static because no operation exists yet; it fills `state`, from which one can be
  // created. Printing has an operation and goes through a handle.
  quarn::ParseResult parseAssembly(OpAsmParser &parser, OperationState &state) override {
    if constexpr (detail::HasParser<ConcreteOp>) return ConcreteOp::parse(parser, state);
    else return detail::parseOpWithoutCustomAssembly(parser, state);
  }
  void printAssembly(Operation *op, OpAsmPrinter &printer, quarn::StringRef) override {
    if constexpr (detail::HasPrinter<ConcreteOp>) ConcreteOp(op).print(printer);
    else detail::printOpWithoutCustomAssembly(op, printer);
  }

  /// Trait checks in list order (OpInvariants among them), then the op's
  /// own verify; the first failure stops.
  quarn::LogicalResult verifyInvariants(Operation *op) override {
    // The op's own `verify` may rely on what the traits have established, such as operand counts
    // and segment sizes, so it must not run after a trait has failed.
    if (quarn::failed(ConcreteOp::verifyTraits(op))) return quarn::failure();
    if constexpr (detail::HasVerifier<ConcreteOp>) return ConcreteOp(op).verify();
    else return quarn::success();
  }
  /// Region-level trait checks in list order, then `verifyRegions`.
  quarn::LogicalResult verifyRegionInvariants(Operation *op) override {
    if (quarn::failed(ConcreteOp::verifyRegionTraits(op))) return quarn::failure();
    if constexpr (detail::HasRegionVerifier<ConcreteOp>) return ConcreteOp(op).verifyRegions();
    else return quarn::success();
  }

  quarn::LogicalResult
  setPropertiesFromAttr(OperationName, OpaqueProperties properties, Attribute attr,
                        quarn::function_ref<InFlightDiagnostic()> emitError) override {
    if constexpr (kHasProperties) {
      return ConcreteOp::setPropertiesFromAttr(*properties.as<Props>(), attr, emitError);
    } else {
      (void)properties, (void)attr;
      // `emitError` may be null, which lets a caller try the conversion without a diagnostic. The
      // result is failure either way.
      if (emitError) emitError() << "this operation has empty properties";
      return quarn::failure();
    }
  }
  Attribute getPropertiesAsAttr(Operation *op) override {
    if constexpr (kHasProperties)
      return ConcreteOp::getPropertiesAsAttr(op->getContext(), record(op),
                                             op->getName().getAttributeNames());
    else
      return (void)op, Attribute();
  }
  // The 0 has to be spelled out, since `sizeof` of even an empty C++ struct is at least 1.
  int getOpPropertyByteSize() override { return kHasProperties ? int(sizeof(Props)) : 0; }
  void initProperties(OperationName name, OpaqueProperties storage,
                      OpaqueProperties init) override {
    if constexpr (kHasProperties) {
      // `storage` is raw memory with room and alignment for a `Props`, and no live record may be
      // in it, because placement new does not destroy an old one.
      Props *props = init ? new (storage.get()) Props(*init.as<Props>())
                          : new (storage.get()) Props();
      // Needs a constructed record, so it follows both forms of construction; a record copied from
      // `init` goes through it too.
      ConcreteOp::populateDefaultProperties(name, *props);
    } else {
      (void)name, (void)storage, (void)init;
    }
  }
  void populateDefaultProperties(OperationName name, OpaqueProperties properties) override {
    if constexpr (kHasProperties) ConcreteOp::populateDefaultProperties(name, *properties.as<Props>());
    else (void)name, (void)properties;
  }
  // Ends the record's lifetime but does not free its memory, which stays with whoever allocated
  // it.
  void deleteProperties(OpaqueProperties properties) override {
    if constexpr (kHasProperties) properties.as<Props>()->~Props();
    else (void)properties;
  }
  // This is assignment, not construction: `lhs` must already hold a live record, unlike the
  // storage given to `initProperties`.
  void copyProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    if constexpr (kHasProperties) *lhs.as<Props>() = *rhs.as<Props>();
    else (void)lhs, (void)rhs;
  }
  bool compareProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    if constexpr (kHasProperties) return arePropertiesEqual(*lhs.as<Props>(), *rhs.as<Props>());
    else return (void)lhs, (void)rhs, true;
  }
  // Equal records must hash alike. `compareProperties` treats absent records as equal, so they all
  // get the hash of an empty sequence.
  quarn::hash_code hashProperties(OpaqueProperties properties) override {
    if constexpr (kHasProperties) return ConcreteOp::computePropertiesHash(*properties.as<Props>());
    else return (void)properties, quarn::hash_combine();
  }

  // `std::nullopt` differs from an optional holding a null `Attribute`; ops without properties
  // return the former for every name.
  std::optional<Attribute> getInherentAttr(Operation *op, quarn::StringRef name) override {
    if constexpr (kHasProperties) return ConcreteOp::getInherentAttr(op->getContext(), record(op), name);
    else return (void)op, (void)name, std::nullopt;
  }
  void setInherentAttr(Operation *op, StringAttr name, Attribute value) override {
    if constexpr (kHasProperties) ConcreteOp::setInherentAttr(record(op), name.getValue(), value);
    else (void)op, (void)name, (void)value;
  }
  void populateInherentAttrs(Operation *op, NamedAttrList &attrs) override {
    if constexpr (kHasProperties)
      ConcreteOp::populateInherentAttrs(op->getContext(), record(op), attrs,
                                        op->getName().getAttributeNames());
    else (void)op, (void)attrs;
  }
  quarn::LogicalResult
  verifyInherentAttrs(OperationName name, NamedAttrList &attributes,
                      quarn::function_ref<InFlightDiagnostic()> emitError) override {
    if constexpr (kHasProperties) return ConcreteOp::verifyInherentAttrs(name, attributes, emitError);
    else return (void)name, (void)attributes, (void)emitError, quarn::success();
  }

private:
  // Returns a reference into the operation's own storage, so `setInherentAttr` writes in place.
  // Call it only when `kHasProperties` holds.
  static Props &record(Operation *op) { return *op->getPropertiesStorage().template as<Props>(); }

  quarn::SmallVector<TypeID, 8> traitIDs;
};

namespace detail {
/// Called by `Dialect::addOperations<...>()`.
template <typename OpT> void registerOperation(Dialect &dialect) {
  // Naming `OpModel<OpT>` here instantiates it, so the static assertions above are checked for
  // each op class a dialect registers. Ownership of the model passes to `insert`.
  RegisteredOperationName::insert(std::make_unique<OpModel<OpT>>(&dialect), OpT::getAttributeNames());
}
} // namespace detail

} // namespace zolm

#endif // ZOLM_IR_OPMODEL_H
