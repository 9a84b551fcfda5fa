// Ops of the `test` dialect
//
// Each op exercises a part of the op-definition machinery; `test.prop_forms`
// is the worked example of the guide in zolm/IR/OpDefinition.h.

#ifndef ZOLM_TEST_TESTOPS_H
#define ZOLM_TEST_TESTOPS_H

#include "TestConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/ControlFlowInterfaces.h"
#include "zolm/Interfaces/DestinationStyleOpInterface.h"
#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/IndexingMapOpInterface.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/MemOpInterfaces.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

#include <array>
#include <optional>
#include <tuple>

namespace zolm {
namespace test {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;


// test.prop_forms: one property of each form, a single and a variadic
// operand group, a type-relation predicate, its own verify (pos below 100)
// and result-type inference (the result has the source's type).


class PropFormsOp;

/// 1. The properties record: fields in byte order of their names.
struct PropFormsOpProperties {
  IntegerAttr alignment;
  StringAttr mode;
  BoolAttr nontemporal;
  IntegerAttr pos;
  // Ties each member to its name, form and constraint. The form decides what a read gives when the
  // attribute is missing, as the accessors show: alignment reads as an optional, while mode and
  // nontemporal read as plain values with "fast" and false as defaults. The conversion type, such
  // as prop::AsInt<uint64_t>, sets the C++ type of the read.
  static constexpr auto kFields = std::tuple(
      prop::optional<&PropFormsOpProperties::alignment, prop::AsInt<uint64_t>>("alignment",
                                                                             &kPowerOfTwoI64Attr),
      prop::defaultValued<&PropFormsOpProperties::mode, prop::AsString>("mode", &kStringAttr,
                                                                       "fast"),
      prop::readDefault<&PropFormsOpProperties::nontemporal, prop::AsBool>("nontemporal",
                                                                          &kBoolAttr, false),
      prop::required<&PropFormsOpProperties::pos, prop::AsInt<uint64_t>>("pos", &kI64Attr));
  /// The checks run in this order, not in record order.
  static constexpr quarn::StringRef kDeclarationOrder[] = {"pos", "alignment", "mode",
                                                           "nontemporal"};
};

/// 2. The accessors shared by the op and its adaptors.
template <typename Self> class PropFormsOpAccessors : public OpAccessors<Self> {
  using P = PropFormsOpProperties;

public:
  // The argument is a position in kOperandGroups, not an operand number. The return type is auto
  // because the element depends on Self: a Value on the op, an Attribute on the fold adaptor.
  auto getSource() const { return this->operandValue(0); }
  // Yields the whole variadic group as a range, which may be empty.
  auto getIndices() const { return this->operandValues(1); }
  // Each property has two readers. The one ending in Attr gives the stored attribute, and the
  // other gives the converted value.
  IntegerAttr getAlignmentAttr() const { return this->template attr<&P::alignment>(); }
  // Returns an optional because alignment has no default; callers must handle its absence.
  std::optional<uint64_t> getAlignment() const { return this->template value<&P::alignment>(); }
  StringAttr getModeAttr() const { return this->template attr<&P::mode>(); }
  quarn::StringRef getMode() const { return this->template value<&P::mode>(); }
  BoolAttr getNontemporalAttr() const { return this->template attr<&P::nontemporal>(); }
  // Gives a plain bool, since a missing attribute reads as false.
  bool getNontemporal() const { return this->template value<&P::nontemporal>(); }
  IntegerAttr getPosAttr() const { return this->template attr<&P::pos>(); }
  uint64_t getPos() const { return this->template value<&P::pos>(); }
};

/// 3. The adaptors.
template <typename RangeT>
class PropFormsOpGenericAdaptor : public OpGenericAdaptor<PropFormsOp, RangeT>,
                                  public PropFormsOpAccessors<PropFormsOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<PropFormsOp, RangeT>::OpGenericAdaptor;
};
using PropFormsOpAdaptor = PropFormsOpGenericAdaptor<ValueRange>;

/// 4. The op: tables, claimed hooks, builders and its own logic.
class PropFormsOp
    : public Op<PropFormsOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                InferTypeOpInterface::Trait, OpTrait::InferTypeOpAdaptor>,
      public PropFormsOpAccessors<PropFormsOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = PropFormsOpProperties;
  using Adaptor = PropFormsOpAdaptor;
  using FoldAdaptor = PropFormsOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "test.prop_forms"; }
  // Only one group varies in length, so the operand count alone fixes the layout: with four
  // operands, the first is the source and the other three are the indices. The accessors and
  // getIndicesMutable use these positions, so reordering the entries means changing them too.
  static constexpr ValueGroup kOperandGroups[] = {{"source", GroupKind::Single, &kAnyNonToken},
                                                  {"indices", GroupKind::Variadic, &kIndex}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, &kAnyNonToken}};
  static bool sourceMatchesResult(PropFormsOp op);
  // Relations between values belong here; the constraints in the group tables look at one value at
  // a time.
  static constexpr OpPredicate<PropFormsOp> kPredicates[] = {
      {&sourceMatchesResult, "all of {source, result} have same type"}};
  // Claims the op's own verify, where the limit on pos is enforced.
  static constexpr OpHooks kHooks = OpHook::Verify;

  /// Infers the result type; `pos` given as a plain value.
  static void build(OpBuilder &builder, OperationState &state, Value source, ValueRange indices,
                    uint64_t pos);
  /// Explicit result type; a null `alignment` leaves the field absent.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    ValueRange indices, IntegerAttr pos, IntegerAttr alignment = {});

  // The setters are const because the op object is a handle: the change lands in the operation it
  // points to, and other handles to that operation see it.
  void setPos(uint64_t value) const { setPropValue<&Properties::pos>(value); }
  // Takes an optional to mirror getAlignment, so absence can be passed as well as a value. The
  // power-of-two rule belongs to the constraint in the field table.
  void setAlignment(std::optional<uint64_t> value) const {
    setPropValue<&Properties::alignment>(value);
  }
  // Accepts an optional although getNontemporal returns a plain bool, so the attribute can be
  // absent while still reading as false.
  void setNontemporal(std::optional<bool> value) const {
    setPropValue<&Properties::nontemporal>(value);
  }
  // Group 1 is the indices, as in getIndices; the two numbers must stay equal.
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }

  using OpTrait::InferTypeOpAdaptor<PropFormsOp>::inferReturnTypes;
  // Declaring this overload would hide the one inherited from the trait, hence the using
  // declaration above. It takes the typed adaptor, so the implementation can ask for the source by
  // name.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               Adaptor adaptor, quarn::SmallVectorImpl<Type> &types);
  quarn::LogicalResult verify() const;
  // Adding nothing states that the op has no memory effects. Together with the speculation traits
  // this lets an unused op be deleted or a used one be moved, so an effect added here would also
  // call those traits into question.
  void getEffects(Effects &) const {}
};


// test.segments: four operand groups sized by `operandSegmentSizes`, an
// optional result, the destination-style rule (the base is the init) and
// the transfer and maskable interfaces.


class SegmentsOp;

struct SegmentsOpProperties {
  ArrayAttr in_bounds;
  AffineMapAttr permutation_map;
  // One entry for each operand group, in table order. The braces start the sizes at zero, so code
  // that creates the op has to fill them in, as build does.
  std::array<int32_t, 4> operandSegmentSizes{};
  // The segment sizes are a field of their own form, so they are stored with the properties and
  // not as an ordinary constrained attribute.
  static constexpr auto kFields = std::tuple(
      prop::required<&SegmentsOpProperties::in_bounds>("in_bounds", &kBoolArrayAttr),
      prop::required<&SegmentsOpProperties::permutation_map, prop::AsAffineMap>("permutation_map",
                                                                               &kAffineMapAttr),
      prop::operandSegments<&SegmentsOpProperties::operandSegmentSizes>());
  // Lists the map before the flags, the reverse of the record. The segment sizes are not part of
  // this list.
  static constexpr quarn::StringRef kDeclarationOrder[] = {"permutation_map", "in_bounds"};
};

// The numbers passed below are group positions. The segment sizes turn them into operand
// positions: with two indices, the padding is group 2 but operand 3.
template <typename Self> class SegmentsOpAccessors : public OpAccessors<Self> {
  using P = SegmentsOpProperties;

public:
  auto getBase() const { return this->operandValue(0); }
  auto getIndices() const { return this->operandValues(1); }
  auto getPadding() const { return this->operandValue(2); }
  auto getMask() const { return this->operandValue(3); }
  // Returns the array attribute itself, while the map getter below unwraps its attribute into an
  // AffineMap.
  ArrayAttr getInBounds() const { return this->template attr<&P::in_bounds>(); }
  AffineMap getPermutationMap() const { return this->template value<&P::permutation_map>(); }
};

// One template serves several element types: with ValueRange it wraps operands, and with an array
// of attributes it gives the fold adaptor its constant operands. The named accessors work the same
// way on both.
template <typename RangeT>
class SegmentsOpGenericAdaptor : public OpGenericAdaptor<SegmentsOp, RangeT>,
                                 public SegmentsOpAccessors<SegmentsOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<SegmentsOp, RangeT>::OpGenericAdaptor;
};

// Two groups vary in length, so a count cannot settle the layout: four operands could be two
// indices without a mask or one index with a mask. That is why the op needs
// AttrSizedOperandSegments. The minimum of two operands covers the base and the padding.
class SegmentsOp
    : public Op<SegmentsOp, OpTrait::ZeroRegions, OpTrait::VariadicResults,
                OpTrait::ZeroSuccessors, OpTrait::AtLeastNOperands<2>::Impl,
                OpTrait::AttrSizedOperandSegments, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, DestinationStyleOpInterface::Trait,
                VectorTransferOpInterface::Trait, vector::MaskableOpInterface::Trait,
                VectorUnrollOpInterface::Trait, MemoryEffectOpInterface::Trait,
                OffsetSizeAndStrideOpInterface::Trait>,
      public SegmentsOpAccessors<SegmentsOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = SegmentsOpProperties;
  using FoldAdaptor = SegmentsOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "test.segments"; }
  // The four entries match the four segment sizes. Adding or moving a group means updating the
  // size array, build, and the group numbers in the accessors and mutable ranges.
  static constexpr ValueGroup kOperandGroups[] = {{"base", GroupKind::Single, &kShaped},
                                                  {"indices", GroupKind::Variadic, &kIndex},
                                                  {"padding", GroupKind::Single, &kAnyNonToken},
                                                  {"mask", GroupKind::Optional, &kI1Vector}};
  // The result may be missing, so code that wants the vector should go through getVector or
  // getVectorType instead of taking result 0.
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Optional, &kAnyVector}};

  /// Sizes {1, indices, 1, 0 or 1}; in-bounds flags all false.
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value padding, AffineMap map, Value mask = {});

  // Gives a range and not a fixed list, so updateStartingPosition can assign new indices as one
  // group.
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }
  // The range covers the optional group, so it holds at most one operand.
  MutableOperandRange getMaskMutable() const { return getODSOperandsMutable(3); }

  // DestinationStyleOpInterface.
  MutableOperandRange getDpsInitsMutable() const { return getODSOperandsMutable(0); }
  // VectorTransferOpInterface.
  static quarn::StringRef getInBoundsAttrName() { return "in_bounds"; }
  // Both names must match the strings in kFields, because the interface finds the attributes
  // through them.
  static quarn::StringRef getPermutationMapAttrName() { return "permutation_map"; }
  // Checks the result count first, as asking for result 0 of an op without results is invalid.
  Value getVector() const { return getOperation()->getNumResults() ? getOperation()->getResult(0) : Value(); }
  // Handles two cases with one null answer: no result at all, which gives a null type, and a
  // result that is not a vector. Callers such as getExpectedMaskType test for that null.
  VectorType getVectorType() const { return quarn::dyn_cast_or_null<VectorType>(getVector() ? getVector().getType() : Type()); }
  // Answers yes without conditions, which pairs with updateStartingPosition below being
  // implemented.
  bool mayUpdateStartingPosition() const { return true; }
  void updateStartingPosition(RewriterBase &, Value newBase, ValueRange newIndices,
                              AffineMapAttr newMap) const;
  // MaskableOpInterface.
  Type getExpectedMaskType() const;
  // A masked op may carry a replacement value for the lanes that are switched off.
  bool supportsPassthru() const { return true; }
  // Reads its base.
  void getEffects(Effects &effects) const;
  // OffsetSizeAndStrideOpInterface: the indices, unit sizes and strides.
  quarn::SmallVector<OpFoldResult, 4> getMixedOffsets() const;
  // Holds a constant index attribute 1 for each index.
  quarn::SmallVector<OpFoldResult, 4> getMixedSizes() const;
  // Strides are also all ones, so they share the sizes; changing getMixedSizes changes both.
  quarn::SmallVector<OpFoldResult, 4> getMixedStrides() const { return getMixedSizes(); }
};


// test.optional_operand: a single and an optional operand group (like a
// reduction with an optional accumulator); folds to its accumulator.


class OptionalOperandOp;
// Written once and inherited by the op and its adaptor, so fold can call getAcc on constants just
// as other code calls it on values.
template <typename Self> class OptionalOperandOpAccessors : public OpAccessors<Self> {
public:
  auto getVector() const { return this->operandValue(0); }
  // This group is optional, so the result has to be tested before use, as fold does.
  auto getAcc() const { return this->operandValue(1); }
};
template <typename RangeT>
class OptionalOperandOpGenericAdaptor
    : public OpGenericAdaptor<OptionalOperandOp, RangeT>,
      public OptionalOperandOpAccessors<OptionalOperandOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<OptionalOperandOp, RangeT>::OpGenericAdaptor;
};

// Only the accumulator may be missing, so no segment sizes are needed: one operand means there is
// none, two mean it is present. The minimum of one operand covers the vector.
class OptionalOperandOp
    : public Op<OptionalOperandOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::ZeroSuccessors, OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait>,
      public OptionalOperandOpAccessors<OptionalOperandOp> {
public:
  using Op::Op;
  using FoldAdaptor = OptionalOperandOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "test.optional_operand"; }
  // The accumulator takes any non-token type, and no predicate here relates it to the vector's
  // element type.
  static constexpr ValueGroup kOperandGroups[] = {{"vector", GroupKind::Single, &kAnyVector},
                                                  {"acc", GroupKind::Optional, &kAnyNonToken}};
  static constexpr ValueGroup kResultGroups[] = {{"dest", GroupKind::Single, &kAnyNonToken}};
  // Claims fold, which uses the typed FoldAdaptor above to reach operands by name.
  static constexpr OpHooks kHooks = OpHook::Fold;

  // The range is empty or holds one operand, so the accumulator can be added, replaced or removed
  // through it.
  MutableOperandRange getAccMutable() const { return getODSOperandsMutable(1); }
  /// The accumulator's constant, when there is one.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // No effects: the op only computes a value from its operands.
  void getEffects(Effects &) const {}
};


// Region ops: test.region holds one block without arguments ending in
// test.yield; its effects are those of its body.


class YieldOp : public Op<YieldOp, OpTrait::ZeroRegions, OpTrait::ZeroResults,
                          OpTrait::ZeroSuccessors, OpTrait::VariadicOperands, OpTrait::OpInvariants,
                          ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                          MemoryEffectOpInterface::Trait, RegionBranchTerminatorOpInterface::Trait,
                          OpTrait::ReturnLike, OpTrait::IsTerminator> {
public:
  using Op::Op;
  using Op::build;
  static constexpr quarn::StringRef getOperationName() { return "test.yield"; }
  // Any number of operands is allowed here; whether they fit the enclosing op is decided by
  // RegionOp::verifyRegions.
  static constexpr ValueGroup kOperandGroups[] = {
      {"operands", GroupKind::Variadic, &kAnyNonToken}};
  // Builds a yield without operands, the form an implicit terminator takes. It satisfies a
  // test.region without results; one with results needs the overload below.
  static void build(OpBuilder &, OperationState &) {}
  static void build(OpBuilder &, OperationState &state, ValueRange operands) {
    state.addOperands(operands);
  }
  // The yield has no effects of its own, so it adds nothing when test.region gathers the effects
  // of its body.
  void getEffects(Effects &) const {}
};

// Acts as a plain region op and as a masking op at once. Its operands have no group table, so they
// are read by position and only when present: the mask first, then the pass-through value.
class RegionOp
    : public Op<RegionOp, OpTrait::OneRegion, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::SingleBlock,
                OpTrait::SingleBlockImplicitTerminator<YieldOp>::Impl, OpTrait::NoRegionArguments,
                OpTrait::OpInvariants, OpTrait::HasRecursiveMemoryEffects,
                vector::MaskingOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.region"; }
  static constexpr ValueGroup kResultGroups[] = {{"results", GroupKind::Variadic, &kAnyNonToken}};
  // The region constraint asks for a single block, which verifyRegions relies on when it takes the
  // front block.
  static constexpr RegionGroup kRegionGroups[] = {{"body", &kSizedRegionOne}};
  // The region hook is used instead of the plain verify because the check reads the terminator
  // inside the body.
  static constexpr OpHooks kHooks = OpHook::RegionVerify;

  /// Results must match what the body yields (checked after the body).
  quarn::LogicalResult verifyRegions() const;

  // MaskingOpInterface: operand 0 masks the first op of the body.
  Value getMask() const { return getOperation()->getNumOperands() ? getOperation()->getOperand(0) : Value(); }
  // Null when the body is empty or holds only the yield, so callers must test the result.
  Operation *getMaskableOp() const;
  // Depends on the operand count alone: one operand is just a mask, and a second one is the
  // pass-through. Further operands are ignored by these getters.
  bool hasPassthru() const { return getOperation()->getNumOperands() > 1; }
  // Gives a null Value, and not an invalid operand access, when there is no second operand.
  Value getPassthru() const { return hasPassthru() ? getOperation()->getOperand(1) : Value(); }
};

/// Must sit directly in a test.region.
class ChildOp : public Op<ChildOp, OpTrait::ZeroRegions, OpTrait::ZeroResults,
                          OpTrait::ZeroSuccessors, OpTrait::ZeroOperands,
                          OpTrait::HasParent<RegionOp>::Impl> {
public:
  using Op::Op;
  using Op::build;
  static constexpr quarn::StringRef getOperationName() { return "test.child"; }
  // There is nothing to add to the state. The parent rule is a trait, so it is checked at
  // verification and not when the op is built.
  static void build(OpBuilder &, OperationState &) {}
};

/// A region isolated from above whose block needs no terminator.
class IsolatedOp : public Op<IsolatedOp, OpTrait::OneRegion, OpTrait::ZeroResults,
                             OpTrait::ZeroSuccessors, OpTrait::ZeroOperands,
                             OpTrait::IsolatedFromAbove, OpTrait::NoTerminator> {
public:
  using Op::Op;
  // Nested ops cannot use values defined outside the region, and the block may end in any op, so
  // its contents can be read without looking at what surrounds them.
  static constexpr quarn::StringRef getOperationName() { return "test.isolated"; }
};


// Result shapes, element-wise ops, constants.


/// Two results named res1 and res2; folds both to its operands when it has two.
class TwoResultsOp
    : public Op<TwoResultsOp, OpTrait::ZeroRegions, OpTrait::NResults<2>::Impl,
                OpTrait::ZeroSuccessors, OpTrait::VariadicOperands, OpTrait::OpInvariants,
                OpAsmOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.two_results"; }
  // Two single groups and not one variadic group, so each result has its own name and its own type
  // check.
  static constexpr ValueGroup kResultGroups[] = {{"res1", GroupKind::Single, &kAnyNonToken},
                                                 {"res2", GroupKind::Single, &kAnyNonToken}};
  // Claims fold in its multi-result form, which fills a list instead of returning one value.
  static constexpr OpHooks kHooks = OpHook::Fold;

  // Succeeds only with exactly two operands. The adaptor is not needed because the results are the
  // operand values themselves, constant or not.
  quarn::LogicalResult fold(OpGenericAdaptor<TwoResultsOp, quarn::ArrayRef<Attribute>> adaptor,
                            quarn::SmallVectorImpl<OpFoldResult> &results) const;
  // The names are hints for the printer and have no effect on the meaning of the op.
  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const;
};

/// Element-wise over two operands of one shape (no properties).
class ElementwiseOp
    : public Op<ElementwiseOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, OpTrait::ElementwiseMappable,
                OpTrait::SameOperandsAndResultType, OpTrait::IsCommutative> {
public:
  using Op::Op;
  // There are no group tables or hooks: the operand count and the equality of operand and result
  // types come from the traits alone.
  static constexpr quarn::StringRef getOperationName() { return "test.elementwise"; }
};

// The field names no constraint, so any kind of attribute is accepted, but it must be present.
struct ConstantOpProperties {
  Attribute value;
  static constexpr auto kFields =
      std::tuple(prop::required<&ConstantOpProperties::value>("value"));
};

/// Produces its `value` attribute.
class ConstantOp
    : public Op<ConstantOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, OpTrait::ConstantLike,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, BytecodeOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ConstantOpProperties;
  static constexpr quarn::StringRef getOperationName() { return "test.constant"; }
  // Claims fold, through which generic code can obtain the constant without knowing this op.
  static constexpr OpHooks kHooks = OpHook::Fold;

  // The type is given separately from the value, and nothing in this builder compares the two.
  static void build(OpBuilder &builder, OperationState &state, Type type, Attribute value);
  Attribute getValue() const { return getProperties().value; }
  // Needs no operands and returns the stored attribute. This is the reverse of
  // TestDialect::materializeConstant, which wraps a folded attribute in a new test.constant, so a
  // constant survives the round trip.
  OpFoldResult fold(OpGenericAdaptor<ConstantOp, quarn::ArrayRef<Attribute>>) const {
    return getValue();
  }
  // Having no effects lets a constant that has become unused after folding be removed.
  void getEffects(Effects &) const {}
};

/// Always infers an index result, from pieces (no adaptor form); the result
/// lies in [0, number of operands].
class InferIndexOp
    : public Op<InferIndexOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, InferTypeOpInterface::Trait,
                InferIntRangeInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  // Operands have no group table, so their types are free; inference looks only at how many there
  // are.
  static constexpr quarn::StringRef getOperationName() { return "test.infer_index"; }
  /// Fails for three or more operands, to exercise the fatal paths.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr, PropertyRef,
                                               RegionRange, quarn::SmallVectorImpl<Type> &types);
  /// Typed builder that infers (through the framework's fatal report).
  static void build(OpBuilder &builder, OperationState &state, Value a, Value b, Value c);
  // The upper bound follows the operand count, so an op with no operands has the range [0, 0],
  // which is the constant 0.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};


// One op per remaining interface.


/// Reads operand 0, writes operand 1, allocates its result on the stack.
class EffectsOp : public Op<EffectsOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                            OpTrait::ZeroSuccessors, OpTrait::NOperands<2>::Impl,
                            MemoryEffectOpInterface::Trait, ConditionallySpeculatable::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.effects"; }
  // Reports three effects: a read, a write and an allocation, each tied to its own operand or
  // result.
  void getEffects(Effects &effects) const;
  // The op writes memory, so running it where it would not have run could be observed; this answer
  // keeps it from being hoisted past a condition.
  Speculation::Speculatability getSpeculatability() const { return Speculation::NotSpeculatable; }
};

/// A view of its operand.
class ViewOp : public Op<ViewOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                         OpTrait::OneOperand, ViewLikeOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.view"; }
  // OneOperand guarantees that operand 0 exists, so no count check is needed here.
  Value getViewSource() const { return getOperation()->getOperand(0); }
};

// Both fields may be missing. Only alignment has a constraint: 8 passes and 12 is rejected, while
// fastmath takes whatever attribute it is given.
struct AlignedOpProperties {
  IntegerAttr alignment;
  Attribute fastmath;
  static constexpr auto kFields = std::tuple(
      prop::optional<&AlignedOpProperties::alignment, prop::AsInt<uint64_t>>("alignment",
                                                                           &kPowerOfTwoI64Attr),
      prop::optional<&AlignedOpProperties::fastmath>("fastmath"));
};

/// An optional alignment and fast-math flags (any attribute).
class AlignedOp
    : public Op<AlignedOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, AlignmentAttrOpInterface::Trait,
                arith::ArithFastMathInterface::Trait, MemorySpaceCastConsumerOpInterface::Trait> {
public:
  using Op::Op;
  using Properties = AlignedOpProperties;
  // No accessors are declared here for the two attributes, so access to them comes through the
  // interface traits.
  static constexpr quarn::StringRef getOperationName() { return "test.aligned"; }
  /// Fails: there is never a cast to bubble.
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &) const { return quarn::failure(); }
};

// The constraint requires each element to be an affine map attribute, but it accepts an empty
// array; how the maps relate to the operands is left to the interface's verification.
struct IndexingOpProperties {
  ArrayAttr indexing_maps;
  static constexpr auto kFields = std::tuple(
      prop::required<&IndexingOpProperties::indexing_maps>("indexing_maps", &kAffineMapArrayAttr));
};

/// Operands indexed by `indexing_maps`; its verify runs the interface's.
class IndexingOp
    : public Op<IndexingOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, IndexingMapOpInterface::Trait> {
public:
  using Op::Op;
  using Properties = IndexingOpProperties;
  static constexpr quarn::StringRef getOperationName() { return "test.indexing"; }
  // Claims verify, since the interface's check is reached through the verify method below.
  static constexpr OpHooks kHooks = OpHook::Verify;
  // Returns the stored array without unpacking it into maps.
  ArrayAttr getIndexingMaps() const { return getProperties().indexing_maps; }
  quarn::LogicalResult verify() const {
    // The cast looks up this op's implementation of the interface, so the shared check runs
    // against the getters of this class.
    return quarn::cast<IndexingMapOpInterface>(getOperation()).verifyImpl();
  }
};

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTOPS_H
