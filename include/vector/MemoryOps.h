// The direct memory ops: `vector.load`, `vector.store`, `vector.maskedload`, `vector.maskedstore`,
// `vector.expandload`, `vector.compressstore`, `vector.gather` and `vector.scatter`. They address memory
// from a base and index operands, without a permutation map. Include VectorOps.h.
//
// All eight share an optional `alignment` (a positive power of two, in bytes), one memory effect on the
// base (a read for the loads, a write for the stores), the in-place memory-space-cast answer, and a
// builder taking the alignment as a `quarn::MaybeAlign`. Rewrites that turn one memory op into another
// never carry the alignment over.
#ifndef VECTOR_MEMORYOPS_H
#define VECTOR_MEMORYOPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/MemOpInterfaces.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/Alignment.h"
#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
namespace vector {


// Shared pieces


using MemoryEffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;
using UnrollShape = std::optional<quarn::SmallVector<int64_t, 4>>;

/// The record of the six ops whose only inherent attribute is `alignment` (one type per op).
template <typename OpT> struct AlignedAccessProperties {
  IntegerAttr alignment;
  static constexpr auto kFields = std::tuple(
      prop::optional<&AlignedAccessProperties::alignment, prop::AsInt<uint64_t>>(
          "alignment", &constraints::kAttr1));
};

/// The record of `vector.load` and `vector.store`; `nontemporal` reads as false when absent and is
/// checked before `alignment`.
template <typename OpT> struct LoadStoreProperties {
  IntegerAttr alignment;
  BoolAttr nontemporal;
  static constexpr auto kFields = std::tuple(
      prop::optional<&LoadStoreProperties::alignment, prop::AsInt<uint64_t>>("alignment",
                                                                           &constraints::kAttr1),
      prop::readDefault<&LoadStoreProperties::nontemporal, prop::AsBool>(
          "nontemporal", &constraints::kAttr8, false));
  static constexpr quarn::StringRef kDeclarationOrder[] = {"nontemporal", "alignment"};
};

/// The `alignment` getters of an op and its adaptors.
template <typename Self, typename P> class AlignmentAccessors : public OpAccessors<Self> {
public:
  IntegerAttr getAlignmentAttr() const { return this->template attr<&P::alignment>(); }
  /// Empty when absent; else the low 64 bits of the value.
  std::optional<uint64_t> getAlignment() const {
    IntegerAttr attr = getAlignmentAttr();
    return attr ? std::optional<uint64_t>(attr.getValue().getLowWord()) : std::nullopt;
  }
};

/// The `nontemporal` getters: the adaptors substitute false for an absent attribute, the op's
/// attribute getter gives what is stored.
template <typename Self, typename P> class NontemporalAccessors : public AlignmentAccessors<Self, P> {
public:
  BoolAttr getNontemporalAttr() const { return this->template attr<&P::nontemporal>(); }
  bool getNontemporal() const { return this->template value<&P::nontemporal>(); }
};

/// The members every direct memory op class adds to its op base (CRTP): alignment setters and the
/// interface answers that depend only on the alignment.
template <typename Self, typename P> class DirectMemoryOpMembers {
public:
  void setAlignment(std::optional<uint64_t> value) const {
    self().template setPropValue<&P::alignment>(value);
  }
  void setAlignmentAttr(IntegerAttr value) const { self().template setPropAttr<&P::alignment>(value); }
  /// None unless the low 64 bits of `alignment` form a power of two.
  quarn::MaybeAlign getMaybeAlign() const;

private:
  const Self &self() const { return static_cast<const Self &>(*this); }
};

namespace detail {
/// The alignment held by `attr` (low 64 bits), or none when it is null or not a power of two.
quarn::MaybeAlign getMaybeAlignFrom(IntegerAttr attr);
} // namespace detail

template <typename Self, typename P>
quarn::MaybeAlign DirectMemoryOpMembers<Self, P>::getMaybeAlign() const {
  return detail::getMaybeAlignFrom(self().getAlignmentAttr());
}


// vector.load


class LoadOp;
using LoadOpProperties = LoadStoreProperties<LoadOp>;

template <typename Self> class LoadOpAccessors : public NontemporalAccessors<Self, LoadOpProperties> {
public:
  auto getBase() const { return this->operandValue(0); }
  auto getIndices() const { return this->operandValues(1); }
};

template <typename RangeT>
class LoadOpGenericAdaptor : public OpGenericAdaptor<LoadOp, RangeT>,
                             public LoadOpAccessors<LoadOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<LoadOp, RangeT>::OpGenericAdaptor;
};
using LoadOpAdaptor = LoadOpGenericAdaptor<ValueRange>;

/// `%v = vector.load %base[%i, %j] : memref<?x?xf32>, vector<8xf32>`: reads a vector whose first element
/// is at the indices. Verified: one index per memref dimension, the memref's rank at least the vector's,
/// matching element types (or a memref of exactly this vector type), and a unit-stride innermost memref
/// dimension unless the access is scalar-like. Folds memref casts into its base.
class LoadOp
    : public Op<LoadOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                VectorUnrollOpInterface::Trait, MemorySpaceCastConsumerOpInterface::Trait,
                AlignmentAttrOpInterface::Trait, MemoryEffectOpInterface::Trait>,
      public LoadOpAccessors<LoadOp>,
      public DirectMemoryOpMembers<LoadOp, LoadOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = LoadOpProperties;
  using Adaptor = LoadOpAdaptor;
  using FoldAdaptor = LoadOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using LoadOpAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.load"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType4}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                    ValueRange indices, bool nontemporal = false, quarn::MaybeAlign alignment = {});
  /// `nontemporal` is always stored, false included; a null `alignment` is left out.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, bool nontemporal, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, bool nontemporal, quarn::MaybeAlign alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, bool nontemporal, IntegerAttr alignment);
  /// Each attribute stored only when not null.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getResult().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }
  void setNontemporal(std::optional<bool> value) const {
    setPropValue<&Properties::nontemporal>(value);
  }
  void setNontemporalAttr(BoolAttr value) const { setPropAttr<&Properties::nontemporal>(value); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
  /// The result's sizes (scalable flags dropped).
  UnrollShape getShapeForUnroll() const;
};


// vector.store


class StoreOp;
using StoreOpProperties = LoadStoreProperties<StoreOp>;

template <typename Self>
class StoreOpAccessors : public NontemporalAccessors<Self, StoreOpProperties> {
public:
  auto getValueToStore() const { return this->operandValue(0); }
  auto getBase() const { return this->operandValue(1); }
  auto getIndices() const { return this->operandValues(2); }
};

template <typename RangeT>
class StoreOpGenericAdaptor : public OpGenericAdaptor<StoreOp, RangeT>,
                              public StoreOpAccessors<StoreOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<StoreOp, RangeT>::OpGenericAdaptor;
};
using StoreOpAdaptor = StoreOpGenericAdaptor<ValueRange>;

/// `vector.store %v, %base[%i, %j] : memref<?x?xf32>, vector<8xf32>`: writes a vector whose first element
/// goes to the indices; verified as `vector.load` with the stored value in place of the result.
class StoreOp
    : public Op<StoreOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                VectorUnrollOpInterface::Trait, MemorySpaceCastConsumerOpInterface::Trait,
                AlignmentAttrOpInterface::Trait, MemoryEffectOpInterface::Trait>,
      public StoreOpAccessors<StoreOp>,
      public DirectMemoryOpMembers<StoreOp, StoreOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = StoreOpProperties;
  using Adaptor = StoreOpAdaptor;
  using FoldAdaptor = StoreOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using StoreOpAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.store"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"valueToStore", GroupKind::Single, &constraints::kType4},
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, bool nontemporal = false, quarn::MaybeAlign alignment = {});
  /// `nontemporal` is always stored, false included; a null `alignment` is left out.
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, bool nontemporal, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value base,
                    ValueRange indices, BoolAttr nontemporal, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value base, ValueRange indices, BoolAttr nontemporal,
                    IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value base, ValueRange indices, bool nontemporal,
                    IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getValueToStore().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(2); }
  void setNontemporal(std::optional<bool> value) const {
    setPropValue<&Properties::nontemporal>(value);
  }
  void setNontemporalAttr(BoolAttr value) const { setPropAttr<&Properties::nontemporal>(value); }

  quarn::LogicalResult verify() const;
  /// Folds memref casts into the base: success without replacement values.
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
  /// The stored value's sizes (scalable flags dropped).
  UnrollShape getShapeForUnroll() const;
};


// vector.maskedload and vector.expandload


class MaskedLoadOp;
class ExpandLoadOp;
using MaskedLoadOpProperties = AlignedAccessProperties<MaskedLoadOp>;
using ExpandLoadOpProperties = AlignedAccessProperties<ExpandLoadOp>;

/// base, indices, mask, pass_thru.
template <typename Self, typename P> class MaskedLoadLikeAccessors : public AlignmentAccessors<Self, P> {
public:
  auto getBase() const { return this->operandValue(0); }
  auto getIndices() const { return this->operandValues(1); }
  auto getMask() const { return this->operandValue(2); }
  auto getPassThru() const { return this->operandValue(3); }
};

template <typename RangeT>
class MaskedLoadOpGenericAdaptor
    : public OpGenericAdaptor<MaskedLoadOp, RangeT>,
      public MaskedLoadLikeAccessors<MaskedLoadOpGenericAdaptor<RangeT>, MaskedLoadOpProperties> {
public:
  using OpGenericAdaptor<MaskedLoadOp, RangeT>::OpGenericAdaptor;
};
using MaskedLoadOpAdaptor = MaskedLoadOpGenericAdaptor<ValueRange>;

template <typename RangeT>
class ExpandLoadOpGenericAdaptor
    : public OpGenericAdaptor<ExpandLoadOp, RangeT>,
      public MaskedLoadLikeAccessors<ExpandLoadOpGenericAdaptor<RangeT>, ExpandLoadOpProperties> {
public:
  using OpGenericAdaptor<ExpandLoadOp, RangeT>::OpGenericAdaptor;
};
using ExpandLoadOpAdaptor = ExpandLoadOpGenericAdaptor<ValueRange>;

/// `%r = vector.maskedload %base[%i], %mask, %pt : memref<?xf32>, vector<16xi1>, vector<16xf32> into
/// vector<16xf32>`: reads the lanes the mask sets, takes the others from `pass_thru`. Verified: base and
/// result element types match, one index per memref dimension, result and mask sizes equal, `pass_thru`
/// of the result type. An all-set mask makes it `vector.load`, a none-set one its pass-through value.
class MaskedLoadOp
    : public Op<MaskedLoadOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<3>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public MaskedLoadLikeAccessors<MaskedLoadOp, MaskedLoadOpProperties>,
      public DirectMemoryOpMembers<MaskedLoadOp, MaskedLoadOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = MaskedLoadOpProperties;
  using Adaptor = MaskedLoadOpAdaptor;
  using FoldAdaptor = MaskedLoadOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using MaskedLoadLikeAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.maskedload"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"mask", GroupKind::Single, &constraints::kType16},
      {"pass_thru", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                    ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment = {});
  /// The form rewrites use; a null `alignment` is left out.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, Value mask, Value passThru, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value mask, Value passThru, IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getPassThruVectorType() const { return quarn::cast<VectorType>(getPassThru().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getResult().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
};

/// `%r = vector.expandload %base[%i], %mask, %pt : memref<?xf32>, vector<16xi1>, vector<16xf32> into
/// vector<16xf32>`: reads consecutive elements into the lanes the mask sets, in lane order; the others
/// come from `pass_thru`. Verified as `vector.maskedload`; the mask must be fixed-length. Never folds.
class ExpandLoadOp
    : public Op<ExpandLoadOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<3>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public MaskedLoadLikeAccessors<ExpandLoadOp, ExpandLoadOpProperties>,
      public DirectMemoryOpMembers<ExpandLoadOp, ExpandLoadOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ExpandLoadOpProperties;
  using Adaptor = ExpandLoadOpAdaptor;
  using FoldAdaptor = ExpandLoadOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using MaskedLoadLikeAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.expandload"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"mask", GroupKind::Single, &constraints::kType7},
      {"pass_thru", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                    ValueRange indices, Value mask, Value passThru, quarn::MaybeAlign alignment = {});
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, Value mask, Value passThru, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value mask, Value passThru, IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getPassThruVectorType() const { return quarn::cast<VectorType>(getPassThru().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getResult().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
};


// vector.maskedstore and vector.compressstore


class MaskedStoreOp;
class CompressStoreOp;
using MaskedStoreOpProperties = AlignedAccessProperties<MaskedStoreOp>;
using CompressStoreOpProperties = AlignedAccessProperties<CompressStoreOp>;

/// base, indices, mask, valueToStore.
template <typename Self, typename P> class MaskedStoreLikeAccessors : public AlignmentAccessors<Self, P> {
public:
  auto getBase() const { return this->operandValue(0); }
  auto getIndices() const { return this->operandValues(1); }
  auto getMask() const { return this->operandValue(2); }
  auto getValueToStore() const { return this->operandValue(3); }
};

template <typename RangeT>
class MaskedStoreOpGenericAdaptor
    : public OpGenericAdaptor<MaskedStoreOp, RangeT>,
      public MaskedStoreLikeAccessors<MaskedStoreOpGenericAdaptor<RangeT>, MaskedStoreOpProperties> {
public:
  using OpGenericAdaptor<MaskedStoreOp, RangeT>::OpGenericAdaptor;
};
using MaskedStoreOpAdaptor = MaskedStoreOpGenericAdaptor<ValueRange>;

template <typename RangeT>
class CompressStoreOpGenericAdaptor
    : public OpGenericAdaptor<CompressStoreOp, RangeT>,
      public MaskedStoreLikeAccessors<CompressStoreOpGenericAdaptor<RangeT>, CompressStoreOpProperties> {
public:
  using OpGenericAdaptor<CompressStoreOp, RangeT>::OpGenericAdaptor;
};
using CompressStoreOpAdaptor = CompressStoreOpGenericAdaptor<ValueRange>;

/// `vector.maskedstore %base[%i], %mask, %v : memref<?xf32>, vector<16xi1>, vector<16xf32>`: writes the
/// lanes the mask sets. Verified: base and value element types match, one index per memref dimension,
/// value and mask sizes equal. An all-set mask makes it `vector.store`; a none-set one erases it.
class MaskedStoreOp
    : public Op<MaskedStoreOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<3>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public MaskedStoreLikeAccessors<MaskedStoreOp, MaskedStoreOpProperties>,
      public DirectMemoryOpMembers<MaskedStoreOp, MaskedStoreOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = MaskedStoreOpProperties;
  using Adaptor = MaskedStoreOpAdaptor;
  using FoldAdaptor = MaskedStoreOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using MaskedStoreLikeAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.maskedstore"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"mask", GroupKind::Single, &constraints::kType16},
      {"valueToStore", GroupKind::Single, &constraints::kType8}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                    Value mask, Value valueToStore, quarn::MaybeAlign alignment = {});
  static void build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                    Value mask, Value valueToStore, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value mask, Value valueToStore, IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getValueToStore().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  /// Folds memref casts into the base: success without replacement values.
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
};

/// `vector.compressstore %base[%i], %mask, %v : memref<?xf32>, vector<16xi1>, vector<16xf32>`: writes the
/// lanes the mask sets to consecutive elements, in lane order. Verified as `vector.maskedstore`; the mask
/// must be fixed-length. Never folds.
class CompressStoreOp
    : public Op<CompressStoreOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<3>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public MaskedStoreLikeAccessors<CompressStoreOp, CompressStoreOpProperties>,
      public DirectMemoryOpMembers<CompressStoreOp, CompressStoreOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = CompressStoreOpProperties;
  using Adaptor = CompressStoreOpAdaptor;
  using FoldAdaptor = CompressStoreOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using MaskedStoreLikeAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.compressstore"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType5},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"mask", GroupKind::Single, &constraints::kType7},
      {"valueToStore", GroupKind::Single, &constraints::kType8}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// Takes the value before the mask (the only builder that does); the op's operands stay in the order
  /// base, indices, mask, valueToStore.
  static void build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                    Value valueToStore, Value mask, quarn::MaybeAlign alignment = {});
  static void build(OpBuilder &builder, OperationState &state, Value base, ValueRange indices,
                    Value mask, Value valueToStore, IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, Value mask, Value valueToStore, IntegerAttr alignment);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getBase().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getValueToStore().getType()); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
};


// vector.gather and vector.scatter


class GatherOp;
class ScatterOp;
using GatherOpProperties = AlignedAccessProperties<GatherOp>;
using ScatterOpProperties = AlignedAccessProperties<ScatterOp>;

/// base, offsets, indices, mask, then pass_thru (gather) or valueToStore (scatter).
template <typename Self, typename P> class IndexedAccessAccessors : public AlignmentAccessors<Self, P> {
public:
  auto getBase() const { return this->operandValue(0); }
  auto getOffsets() const { return this->operandValues(1); }
  auto getIndices() const { return this->operandValue(2); }
  auto getMask() const { return this->operandValue(3); }
};

template <typename Self> class GatherOpAccessors : public IndexedAccessAccessors<Self, GatherOpProperties> {
public:
  auto getPassThru() const { return this->operandValue(4); }
};

template <typename Self>
class ScatterOpAccessors : public IndexedAccessAccessors<Self, ScatterOpProperties> {
public:
  auto getValueToStore() const { return this->operandValue(4); }
};

template <typename RangeT>
class GatherOpGenericAdaptor : public OpGenericAdaptor<GatherOp, RangeT>,
                               public GatherOpAccessors<GatherOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<GatherOp, RangeT>::OpGenericAdaptor;
};
using GatherOpAdaptor = GatherOpGenericAdaptor<ValueRange>;

template <typename RangeT>
class ScatterOpGenericAdaptor : public OpGenericAdaptor<ScatterOp, RangeT>,
                                public ScatterOpAccessors<ScatterOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ScatterOp, RangeT>::OpGenericAdaptor;
};
using ScatterOpAdaptor = ScatterOpGenericAdaptor<ValueRange>;

/// `%r = vector.gather %base[%c0] [%idx], %mask, %pt : memref<?xf32>, vector<16xi32>, vector<16xi1>,
/// vector<16xf32> into vector<16xf32>`: lane k reads the element at the offsets plus `indices[k]` along
/// the innermost dimension where the mask is set, else takes `pass_thru[k]`. The base is a memref or a
/// ranked tensor. Verified: element types match, one offset per base dimension, result, index and mask
/// sizes equal, `pass_thru` of the result type, alignment only on a memref. Maskable (mask of the index
/// vector's shape). A none-set mask gives `pass_thru`; indices 0, 1, ..., n-1 on a memref give
/// `vector.maskedload`.
class GatherOp
    : public Op<GatherOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<4>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MaskableOpInterface::Trait, MemorySpaceCastConsumerOpInterface::Trait,
                VectorUnrollOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public GatherOpAccessors<GatherOp>,
      public DirectMemoryOpMembers<GatherOp, GatherOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = GatherOpProperties;
  using Adaptor = GatherOpAdaptor;
  using FoldAdaptor = GatherOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using GatherOpAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.gather"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType14},
      {"offsets", GroupKind::Variadic, &constraints::kType6},
      {"indices", GroupKind::Single, &constraints::kType15},
      {"mask", GroupKind::Single, &constraints::kType16},
      {"pass_thru", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, VectorType resultType, Value base,
                    ValueRange offsets, Value indices, Value mask, Value passThru,
                    quarn::MaybeAlign alignment = {});
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange offsets, Value indices, Value mask, Value passThru,
                    IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange offsets, Value indices, Value mask, Value passThru,
                    IntegerAttr alignment);

  ShapedType getBaseType() const { return quarn::cast<ShapedType>(getBase().getType()); }
  VectorType getIndexVectorType() const { return quarn::cast<VectorType>(getIndices().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getPassThruVectorType() const { return quarn::cast<VectorType>(getPassThru().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getResult().getType()); }
  MutableOperandRange getOffsetsMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
  /// The result's sizes (scalable flags dropped).
  UnrollShape getShapeForUnroll() const;
  /// i1 with the shape and scalable flags of `indices`.
  Type getExpectedMaskType() const;
};

/// `vector.scatter %base[%c0] [%idx], %mask, %v : memref<?xf32>, vector<16xi32>, vector<16xi1>,
/// vector<16xf32>`: the writing twin of `vector.gather`. On a ranked tensor it has one result, the tensor
/// after the writes (`-> tensor<...>`); on a memref none. Verified as the gather, without a pass-through
/// value. A none-set mask removes it (a tensor result becomes the base); indices 0, 1, ..., n-1 on a
/// memref give `vector.maskedstore`.
class ScatterOp
    : public Op<ScatterOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<4>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, AlignmentAttrOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public ScatterOpAccessors<ScatterOp>,
      public DirectMemoryOpMembers<ScatterOp, ScatterOpProperties> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ScatterOpProperties;
  using Adaptor = ScatterOpAdaptor;
  using FoldAdaptor = ScatterOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using DirectMemoryOpMembers::getMaybeAlign;
  using ScatterOpAccessors::getAlignmentAttr;

  static constexpr quarn::StringRef getOperationName() { return "vector.scatter"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType14},
      {"offsets", GroupKind::Variadic, &constraints::kType6},
      {"indices", GroupKind::Single, &constraints::kType15},
      {"mask", GroupKind::Single, &constraints::kType16},
      {"valueToStore", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Optional, &constraints::kType20}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// A null `resultType` builds a scatter without a result (a memref base).
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange offsets, Value indices, Value mask, Value valueToStore,
                    quarn::MaybeAlign alignment = {});
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange offsets, Value indices, Value mask, Value valueToStore,
                    IntegerAttr alignment);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange offsets, Value indices, Value mask, Value valueToStore,
                    IntegerAttr alignment);

  ShapedType getBaseType() const { return quarn::cast<ShapedType>(getBase().getType()); }
  VectorType getIndexVectorType() const { return quarn::cast<VectorType>(getIndices().getType()); }
  VectorType getMaskVectorType() const { return quarn::cast<VectorType>(getMask().getType()); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getValueToStore().getType()); }
  /// The tensor after the writes, or null for a scatter without a result.
  Value getResult() const { return resultValue(0); }
  MutableOperandRange getOffsetsMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(MemoryEffectList &effects) const;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_MEMORYOPS_H
