// The ops of the `memref` dialect.
//
// A memref is a reference to a buffer: a shape (dynamic sizes are `?`), an
// element type, a layout (identity, strided or an affine map) and a memory
// space. Allocation takes one index operand per dynamic size and one per
// symbol of the layout; loads and stores take one index per dimension.
// Casts change only static information (`memref.cast`) or the memory space
// (`memref.memory_space_cast`); what a cast asserts about run-time sizes is
// undefined behaviour when false.
#ifndef ZOLM_DIALECT_MEMREF_MEMREFOPS_H
#define ZOLM_DIALECT_MEMREF_MEMREFOPS_H

#include "zolm/Dialect/MemRef/MemRefDialect.h"
#include "zolm/Dialect/Utils/CommonConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

#include <array>
#include <optional>
#include <tuple>

namespace zolm {
namespace memref {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;


// memref.alloc, memref.alloca


struct AllocLikeOpProperties {
  IntegerAttr alignment;
  std::array<int32_t, 2> operandSegmentSizes{};
  static constexpr auto kFields = std::tuple(
      prop::optional<&AllocLikeOpProperties::alignment, prop::AsInt<uint64_t>>(
          "alignment", &constraint::kNonNegativeI64Attr),
      prop::operandSegments<&AllocLikeOpProperties::operandSegmentSizes>());
};

/// A new buffer of the result type: `dynamicSizes` gives the dynamic
/// dimensions in order, `symbolOperands` the symbols of the layout map. The
/// verifier checks both counts. `alignment`, when set, is the byte alignment.
/// OnStack selects the stack (`alloca`: freed when the enclosing scope ends)
/// over the heap (`alloc`: freed by `memref.dealloc`).
template <typename ConcreteOp, bool OnStack>
class AllocLikeOp
    : public Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::AttrSizedOperandSegments,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait, MemoryEffectOpInterface::Trait,
                ValueBoundsOpInterface::Trait> {
  using Base =
      Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
         OpTrait::VariadicOperands, OpTrait::AttrSizedOperandSegments, OpTrait::OpInvariants,
         BytecodeOpInterface::Trait, MemoryEffectOpInterface::Trait, ValueBoundsOpInterface::Trait>;

public:
  using Base::Base;
  using Base::build;
  using Properties = AllocLikeOpProperties;

  static constexpr ValueGroup kOperandGroups[] = {
      {"dynamicSizes", GroupKind::Variadic, &constraint::kIndex},
      {"symbolOperands", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"memref", GroupKind::Single, &constraint::kRankedMemRef}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// A null `alignment` leaves the attribute absent.
  static void build(OpBuilder &builder, OperationState &state, MemRefType type,
                    ValueRange dynamicSizes = {}, ValueRange symbolOperands = {},
                    IntegerAttr alignment = {});

  OperandRange getDynamicSizes() const { return this->getODSOperands(0); }
  OperandRange getSymbolOperands() const { return this->getODSOperands(1); }
  Value getMemref() const { return this->getOperation()->getResult(0); }
  MemRefType getType() const { return quarn::cast<MemRefType>(getMemref().getType()); }
  IntegerAttr getAlignmentAttr() const { return this->getProperties().alignment; }
  std::optional<uint64_t> getAlignment() const {
    return this->template getPropValue<&Properties::alignment>();
  }

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  /// Constant dynamic sizes move into the type (a `memref.cast` restores
  /// the old type for the users); an allocation whose only users are
  /// deallocations goes away with them.
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx);

  void getEffects(Effects &effects) const;
  /// A dynamic dimension of the result equals its size operand.
  void populateBoundsForShapedValueDim(Value value, int64_t dim,
                                       ValueBoundsConstraintSet &cstr) const;
};

class AllocOp : public AllocLikeOp<AllocOp, false> {
public:
  using AllocLikeOp::AllocLikeOp;
  static constexpr quarn::StringRef getOperationName() { return "memref.alloc"; }
};

class AllocaOp : public AllocLikeOp<AllocaOp, true> {
public:
  using AllocLikeOp::AllocLikeOp;
  static constexpr quarn::StringRef getOperationName() { return "memref.alloca"; }
};


// memref.dealloc


/// Frees a buffer made by `memref.alloc`.
class DeallocOp
    : public Op<DeallocOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::OneOperand, OpTrait::OpInvariants, MemoryEffectOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<DeallocOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.dealloc"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"memref", GroupKind::Single, &constraint::kAnyMemRef}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value memref);
  Value getMemref() const { return getOperation()->getOperand(0); }

  /// Frees the source of a foldable `memref.cast` instead.
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &effects) const;
};


// memref.load, memref.store


struct AccessOpProperties {
  BoolAttr nontemporal;
  static constexpr auto kFields =
      std::tuple(prop::readDefault<&AccessOpProperties::nontemporal, prop::AsBool>(
          "nontemporal", &constraint::kBoolAttr, false));
};

/// Reads the element at `indices` (one per dimension) of a ranked memref;
/// the result has the memref's element type.
class LoadOp
    : public Op<LoadOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, MemoryEffectOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using Properties = AccessOpProperties;
  using FoldAdaptor = OpGenericAdaptor<LoadOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.load"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"memref", GroupKind::Single, &constraint::kRankedMemRef},
      {"indices", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, nullptr}};
  static bool resultIsElementType(LoadOp op);
  static constexpr OpPredicate<LoadOp> kPredicates[] = {
      {&resultIsElementType, "result type matches element type of 'memref'"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  /// The result type is the memref's element type.
  static void build(OpBuilder &builder, OperationState &state, Value memref,
                    ValueRange indices = {}, bool nontemporal = false);

  Value getMemref() const { return getOperation()->getOperand(0); }
  OperandRange getIndices() const { return getODSOperands(1); }
  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getMemref().getType()); }
  bool getNontemporal() const { return getPropValue<&Properties::nontemporal>(); }

  quarn::LogicalResult verify() const;
  /// Reads through a foldable `memref.cast` (the op itself is the answer).
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &effects) const;
};

/// Writes `value` at `indices` of a ranked memref of the value's type.
class StoreOp
    : public Op<StoreOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, MemoryEffectOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using Properties = AccessOpProperties;
  using FoldAdaptor = OpGenericAdaptor<StoreOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.store"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"value", GroupKind::Single, nullptr},
      {"memref", GroupKind::Single, &constraint::kRankedMemRef},
      {"indices", GroupKind::Variadic, &constraint::kIndex}};
  static bool valueIsElementType(StoreOp op);
  static constexpr OpPredicate<StoreOp> kPredicates[] = {
      {&valueIsElementType, "type of 'value' matches element type of 'memref'"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value value, Value memref,
                    ValueRange indices = {}, bool nontemporal = false);

  Value getValueToStore() const { return getOperation()->getOperand(0); }
  Value getMemref() const { return getOperation()->getOperand(1); }
  OperandRange getIndices() const { return getODSOperands(2); }
  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getMemref().getType()); }
  bool getNontemporal() const { return getPropValue<&Properties::nontemporal>(); }

  quarn::LogicalResult verify() const;
  /// Writes through a foldable `memref.cast` (in place, no results).
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &effects) const;
};


// memref.dim


/// The size of dimension `index` of a memref. An index out of range is
/// undefined behaviour, not invalid IR (it may become constant anywhere
/// later): folds and bounds simply ignore it.
class DimOp
    : public Op<DimOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                MemoryEffectOpInterface::Trait, ValueBoundsOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<DimOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.dim"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kAnyMemRef},
      {"index", GroupKind::Single, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kIndex}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value source, Value index);
  /// The index as a new `arith.constant`.
  static void build(OpBuilder &builder, OperationState &state, Value source, int64_t index);

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getIndex() const { return getOperation()->getOperand(1); }
  /// The index when it is a constant.
  std::optional<int64_t> getConstantIndex() const;

  /// A static size; the size operand of the allocation that made the
  /// memref; or, in place, the size of a cast's source.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  /// Speculatable only with a constant index known to be in range.
  Speculation::Speculatability getSpeculatability() const;
  /// The result equals the source's dimension at a constant index.
  void populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const;
};


// memref.cast, memref.memory_space_cast


/// Converts a memref to a compatible type: same element type and memory
/// space, and where both are ranked the same rank, with every size, stride
/// and offset equal or dynamic on one side. Ranked to unranked and back are
/// allowed, unranked to unranked is not.
class CastOp
    : public Op<CastOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::OneOperand, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                ViewLikeOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<CastOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.cast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kAnyMemRef}};
  static constexpr ValueGroup kResultGroups[] = {
      {"dest", GroupKind::Single, &constraint::kAnyMemRef}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getDest() const { return getOperation()->getResult(0); }
  Type getType() const { return getDest().getType(); }

  /// Whether a value of type `from` may be cast to `to` (see the class).
  static bool areCastCompatible(Type from, Type to);
  /// Whether users of the cast may use its source instead: both ranked, and
  /// every size, stride and offset static in the result is static (and
  /// therefore equal) in the source.
  static bool canFoldIntoConsumerOp(CastOp castOp);

  quarn::LogicalResult verify() const;
  /// A cast to its own type is its source; a cast of a foldable cast casts
  /// that cast's source (in place), or is it when the types agree.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  Value getViewSource() const { return getSource(); }
};

/// Moves a memref to another memory space: source and result differ at most
/// in their memory space (both ranked with one shape and layout, or both
/// unranked).
class MemorySpaceCastOp
    : public Op<MemorySpaceCastOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::ZeroSuccessors, OpTrait::OneOperand, OpTrait::OpInvariants,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, ViewLikeOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<MemorySpaceCastOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "memref.memory_space_cast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kAnyMemRef}};
  static constexpr ValueGroup kResultGroups[] = {
      {"dest", GroupKind::Single, &constraint::kAnyMemRef}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getDest() const { return getOperation()->getResult(0); }

  static bool areCastCompatible(Type from, Type to);

  quarn::LogicalResult verify() const;
  /// A cast to its own memory space is its source; a cast of a cast casts
  /// the inner source (in place), or is it when the types agree.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  Value getViewSource() const { return getSource(); }
};


// Helpers for other ops


/// Replaces, in place, every operand of `op` that a foldable `memref.cast`
/// produces (CastOp::canFoldIntoConsumerOp) with the cast's source, except
/// operands whose value is `inner`. Success when an operand changed.
quarn::LogicalResult foldMemRefCast(Operation *op, Value inner = {});

} // namespace memref
} // namespace zolm

#endif // ZOLM_DIALECT_MEMREF_MEMREFOPS_H
