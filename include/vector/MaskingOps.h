// The masking ops: `vector.constant_mask`, `vector.create_mask`, the region op `vector.mask` with its
// terminator `vector.yield`, and the helpers that mask an op or select a pass-through value. Include
// VectorOps.h.
#ifndef VECTOR_MASKINGOPS_H
#define VECTOR_MASKINGOPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/ControlFlowInterfaces.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
namespace vector {

using EffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// What the kind builder of `vector.constant_mask` sets.
enum class ConstantMaskKind : uint32_t { NoneSet = 0, AllSet = 1 };


// vector.constant_mask


class ConstantMaskOp;

struct ConstantMaskOpProperties {
  DenseI64ArrayAttr mask_dim_sizes;
  static constexpr auto kFields =
      std::tuple(prop::required<&ConstantMaskOpProperties::mask_dim_sizes, prop::AsI64Array>(
          "mask_dim_sizes", &constraints::kAttr2));
};

template <typename Self> class ConstantMaskOpAccessors : public OpAccessors<Self> {
  using P = ConstantMaskOpProperties;

public:
  DenseI64ArrayAttr getMaskDimSizesAttr() const { return this->template attr<&P::mask_dim_sizes>(); }
  quarn::ArrayRef<int64_t> getMaskDimSizes() const { return this->template value<&P::mask_dim_sizes>(); }
};

template <typename RangeT>
class ConstantMaskOpGenericAdaptor
    : public OpGenericAdaptor<ConstantMaskOp, RangeT>,
      public ConstantMaskOpAccessors<ConstantMaskOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ConstantMaskOp, RangeT>::OpGenericAdaptor;
};
using ConstantMaskOpAdaptor = ConstantMaskOpGenericAdaptor<ValueRange>;

/// `vector.constant_mask [4, 3] : vector<4x3xi1>`: a mask whose set lanes form a box at the origin, lane
/// (i, j, ...) set when every index is below its entry of `mask_dim_sizes`. Verified: one entry per
/// dimension, each within its dimension; a scalable dimension only 0 or its base size; either all entries
/// 0 or none. A 0-D mask has exactly one entry, 0 or 1. Folds to a splat when all or none is set.
class ConstantMaskOp
    : public Op<ConstantMaskOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, VectorUnrollOpInterface::Trait>,
      public ConstantMaskOpAccessors<ConstantMaskOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ConstantMaskOpProperties;
  using Adaptor = ConstantMaskOpAdaptor;
  using FoldAdaptor = ConstantMaskOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.constant_mask"; }
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType9}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  /// The form other subsystems build: result type and sizes.
  static void build(OpBuilder &builder, OperationState &state, Type resultType,
                    quarn::ArrayRef<int64_t> maskDimSizes);
  /// All set (the type's shape, base sizes for scalable dimensions) or none set (zeros). A 0-D type gets
  /// an empty list, which verification rejects.
  static void build(OpBuilder &builder, OperationState &state, VectorType resultType,
                    ConstantMaskKind kind);
  static void build(OpBuilder &builder, OperationState &state, Type resultType,
                    DenseI64ArrayAttr maskDimSizes);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    DenseI64ArrayAttr maskDimSizes);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    quarn::ArrayRef<int64_t> maskDimSizes);

  void setMaskDimSizes(quarn::ArrayRef<int64_t> sizes) const {
    setPropValue<&Properties::mask_dim_sizes>(sizes);
  }
  void setMaskDimSizesAttr(DenseI64ArrayAttr sizes) const {
    setPropAttr<&Properties::mask_dim_sizes>(sizes);
  }
  /// Whether every lane is set: the single entry is 1 (0-D), or every entry reaches its dimension.
  bool isAllOnesMask() const;

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(EffectList &) const {}
};


// vector.create_mask


class CreateMaskOp;

template <typename Self> class CreateMaskOpAccessors : public OpAccessors<Self> {
public:
  /// The bounds, one index per result dimension (one for a 0-D mask).
  auto getMaskDimSizes() const { return this->operandValues(0); }
};

template <typename RangeT>
class CreateMaskOpGenericAdaptor : public OpGenericAdaptor<CreateMaskOp, RangeT>,
                                   public CreateMaskOpAccessors<CreateMaskOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<CreateMaskOp, RangeT>::OpGenericAdaptor;
};
using CreateMaskOpAdaptor = CreateMaskOpGenericAdaptor<ValueRange>;

/// `vector.create_mask %a, %b : vector<4x3xi1>`: lane (i, j) set when i < %a and j < %b; a bound of 0 or
/// less sets nothing along its dimension, one at or above the size sets all of it. Verified: one operand
/// per dimension (exactly one for a 0-D mask). `CreateMaskFolder` turns it into `vector.constant_mask`
/// when every bound is known at compile time.
class CreateMaskOp
    : public Op<CreateMaskOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait>,
      public CreateMaskOpAccessors<CreateMaskOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = CreateMaskOpAdaptor;
  using FoldAdaptor = CreateMaskOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.create_mask"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"operands", GroupKind::Variadic, &constraints::kType6}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType9}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, ValueRange operands);
  /// Attribute entries become `arith.constant` index ops at the state's location.
  static void build(OpBuilder &builder, OperationState &state, VectorType resultType,
                    quarn::ArrayRef<OpFoldResult> maskDimSizes);

  MutableOperandRange getMaskDimSizesMutable() const { return getODSOperandsMutable(0); }

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(EffectList &) const {}
};

/// The constant c for which `value` is c x `vector.vscale`: 1 for the multiplier itself, c for
/// `arith.muli` of the multiplier and a constant (either order); empty otherwise.
std::optional<int64_t> getConstantVscaleMultiplier(Value value);


// vector.yield


/// `vector.yield %r : vector<16xf32>`: ends the body of `vector.mask`, whose results are its operands.
class YieldOp
    : public Op<YieldOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                RegionBranchTerminatorOpInterface::Trait, OpTrait::ReturnLike,
                OpTrait::IsTerminator> {
public:
  using Op::Op;
  using Op::build;

  static constexpr quarn::StringRef getOperationName() { return "vector.yield"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"operands", GroupKind::Variadic, &constraints::kType12}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state);
  static void build(OpBuilder &builder, OperationState &state, ValueRange operands);

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(EffectList &) const {}
};


// vector.mask


class MaskOp;

template <typename Self> class MaskOpAccessors : public OpAccessors<Self> {
public:
  auto getMask() const { return this->operandValue(0); }
  /// The pass-through value, or null.
  auto getPassthru() const { return this->operandValue(1); }
};

template <typename RangeT>
class MaskOpGenericAdaptor : public OpGenericAdaptor<MaskOp, RangeT>,
                             public MaskOpAccessors<MaskOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<MaskOp, RangeT>::OpGenericAdaptor;
};
using MaskOpAdaptor = MaskOpGenericAdaptor<ValueRange>;

/// Fills the body of a `vector.mask` being built: called with the insertion point at the end of the new
/// block and the op to mask.
using MaskRegionBuilder = quarn::function_ref<void(OpBuilder &, Operation *)>;

/// `%r = vector.mask %m, %pt { %x = <maskable op> } : vector<16xi1> -> vector<16xf32>`: runs one maskable
/// op under `%m`; lanes the mask clears take the optional pass-through value where the op accepts one.
/// The one block holds that op and `vector.yield` of its results, or the terminator alone (then the op
/// forwards what it yields). Verified: the mask type is the one the op expects, the results are the op's,
/// a pass-through value only for an op that supports it and matches its one result. Its effects are those
/// of its body.
class MaskOp
    : public Op<MaskOp, OpTrait::OneRegion, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::SingleBlock,
                OpTrait::SingleBlockImplicitTerminator<YieldOp>::Impl, OpTrait::NoRegionArguments,
                OpTrait::OpInvariants, MaskingOpInterface::Trait, OpTrait::HasRecursiveMemoryEffects>,
      public MaskOpAccessors<MaskOp> {
public:
  using Op::Op;
  using Adaptor = MaskOpAdaptor;
  using FoldAdaptor = MaskOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.mask"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"mask", GroupKind::Single, &constraints::kType16},
      {"passthru", GroupKind::Optional, &constraints::kType3}};
  static constexpr ValueGroup kResultGroups[] = {
      {"results", GroupKind::Variadic, &constraints::kType12}};
  static constexpr RegionGroup kRegionGroups[] = {{"maskRegion", &kSizedRegionOne}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// No results, no pass-through value.
  static void build(OpBuilder &builder, OperationState &state, Value mask, Operation *maskableOp,
                    MaskRegionBuilder maskRegionBuilder);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value mask,
                    Operation *maskableOp, MaskRegionBuilder maskRegionBuilder);
  /// The main builder: the body is one new block filled by `maskRegionBuilder`; a null `passthru` is
  /// left out. The builder's insertion point is restored afterwards; when it was anchored at
  /// `maskableOp`, which the region builder moves away, it is re-anchored to where that op stood.
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value mask,
                    Value passthru, Operation *maskableOp, MaskRegionBuilder maskRegionBuilder);

  Region &getMaskRegion() const { return getOperation()->getRegion(0); }
  MutableOperandRange getPassthruMutable() const { return getODSOperandsMutable(1); }
  bool hasPassthru() const {
    return getOperation()->getNumOperands() > 1 && getOperation()->getOperand(1);
  }
  /// The op under the mask: the first op of a body holding two; null for a body holding only its
  /// terminator (or nothing).
  Operation *getMaskableOp() const;

  /// Used by the parser: an empty region or block gets an operand-less `vector.yield`; a block holding
  /// exactly one op that is not `vector.yield` gets `vector.yield` of all that op's results.
  static void ensureTerminator(Region &region, OpBuilder &builder, Location loc);

  quarn::LogicalResult verify() const;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// Masking helpers


/// Wraps `maskableOp` in a new `vector.mask` under `mask` (with `passthru` when it is not null), built at
/// the builder's insertion point and the op's location, and returns it; with a null mask returns
/// `maskableOp` and changes nothing. Uses of the op's results are left for the caller to redirect. When
/// the insertion point is anchored at `maskableOp`, the mask goes where the op stood.
Operation *maskOperation(OpBuilder &builder, Operation *maskableOp, Value mask,
                         Value passthru = Value());

/// The region builder of `maskOperation`: moves `maskableOp` (which must sit in a block) to the start of
/// the builder's insertion block and ends that block with `vector.yield` of all its results.
void createMaskOpRegion(OpBuilder &builder, Operation *maskableOp);

/// `newValue` when `mask` is null, else a new `arith.select %mask, newValue, passthru` at `newValue`'s
/// location.
Value selectPassthru(OpBuilder &builder, Value mask, Value newValue, Value passthru);

} // namespace vector
} // namespace zolm

#endif // VECTOR_MASKINGOPS_H
