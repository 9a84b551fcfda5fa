// The transfer ops, `vector.transfer_read` and `vector.transfer_write`: a whole vector moved between a
// vector value and a memref or ranked tensor through a permutation map, with per-dimension in-bounds
// flags and an optional i1 mask; plus the queries that relate two transfers on the same data. Include
// VectorOps.h.
#ifndef VECTOR_TRANSFEROPS_H
#define VECTOR_TRANSFEROPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/DestinationStyleOpInterface.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/MemOpInterfaces.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
class RewriterBase;

namespace vector {

using TransferEffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;


// Shared model


/// The default permutation map of a transfer between `shapedType` and `vectorType`: the minor identity
/// onto the vector's dimensions (those not covered by a vector element type), or `() -> (0)` for a rank-0
/// source read as a one-element vector.
AffineMap getTransferMinorIdentityMap(ShapedType shapedType, VectorType vectorType);

/// The mask type of a transfer of `vectorType` through `permutationMap`: one i1 dimension per source
/// dimension the map uses, in source order, sized (and scalable) as the vector dimension that walks it;
/// `vector<1xi1>` when the map uses none.
VectorType inferTransferOpMaskType(VectorType vectorType, AffineMap permutationMap);

/// The record both transfer ops share: the checks run on `permutation_map` before `in_bounds`.
template <typename Tag> struct TransferOpPropertiesT {
  ArrayAttr in_bounds;
  AffineMapAttr permutation_map;
  std::array<int32_t, 4> operandSegmentSizes{};
  static constexpr auto kFields = std::tuple(
      prop::required<&TransferOpPropertiesT::in_bounds>("in_bounds", &constraints::kAttr13),
      prop::required<&TransferOpPropertiesT::permutation_map, prop::AsAffineMap>(
          "permutation_map", &constraints::kAttr12),
      prop::operandSegments<&TransferOpPropertiesT::operandSegmentSizes>());
  static constexpr quarn::StringRef kDeclarationOrder[] = {"permutation_map", "in_bounds"};
};
struct TransferReadTag;
struct TransferWriteTag;
using TransferReadOpProperties = TransferOpPropertiesT<TransferReadTag>;
using TransferWriteOpProperties = TransferOpPropertiesT<TransferWriteTag>;

/// Accessors both ops and their adaptors share; `BaseGroup` is the base's operand group.
template <typename Self, typename Props, unsigned BaseGroup>
class TransferOpAccessors : public OpAccessors<Self> {
public:
  auto getBase() const { return this->operandValue(BaseGroup); }
  auto getIndices() const { return this->operandValues(BaseGroup + 1); }
  /// The mask, or null.
  auto getMask() const { return this->operandValue(3); }
  ArrayAttr getInBoundsAttr() const { return this->template attr<&Props::in_bounds>(); }
  ArrayAttr getInBounds() const { return getInBoundsAttr(); }
  AffineMapAttr getPermutationMapAttr() const { return this->template attr<&Props::permutation_map>(); }
  AffineMap getPermutationMap() const { return this->template value<&Props::permutation_map>(); }
};


// vector.transfer_read


class TransferReadOp;

template <typename Self>
class TransferReadOpAccessors : public TransferOpAccessors<Self, TransferReadOpProperties, 0> {
public:
  auto getPadding() const { return this->operandValue(2); }
};

template <typename RangeT>
class TransferReadOpGenericAdaptor
    : public OpGenericAdaptor<TransferReadOp, RangeT>,
      public TransferReadOpAccessors<TransferReadOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<TransferReadOp, RangeT>::OpGenericAdaptor;
};
using TransferReadOpAdaptor = TransferReadOpGenericAdaptor<ValueRange>;

/// `%v = vector.transfer_read %base[%i, %j], %pad, %mask {permutation_map = ..., in_bounds = [...]}
///  : memref<?x?xf32>, vector<4xf32>`: reads a vector starting at one index per base dimension; lanes
/// the mask clears, and lanes outside the base along dimensions not flagged in bounds, take `%pad`.
/// Folds a read of what a tensor write just stored, infers in-bounds flags, drops all-set masks.
class TransferReadOp
    : public Op<TransferReadOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::AttrSizedOperandSegments,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait, VectorTransferOpInterface::Trait,
                VectorUnrollOpInterface::Trait, MaskableOpInterface::Trait,
                MemoryEffectOpInterface::Trait, ConditionallySpeculatable::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, DestinationStyleOpInterface::Trait>,
      public TransferReadOpAccessors<TransferReadOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = TransferReadOpProperties;
  using Adaptor = TransferReadOpAdaptor;
  using FoldAdaptor = TransferReadOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.transfer_read"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"base", GroupKind::Single, &constraints::kType22},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"padding", GroupKind::Single, &constraints::kType3},
      {"mask", GroupKind::Optional, &constraints::kType16}};
  static constexpr ValueGroup kResultGroups[] = {
      {"vector", GroupKind::Single, &constraints::kType4}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// A null map becomes the default map; missing or empty flags become all false. Without padding a
  /// `ub.poison` of the base's element type is created and used.
  static void build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                    ValueRange indices, std::optional<Value> padding, AffineMap permutationMap,
                    std::optional<quarn::ArrayRef<bool>> inBounds = std::nullopt);
  static void build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                    ValueRange indices, std::optional<Value> padding, AffineMapAttr permutationMap,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, VectorType vectorType, Value base,
                    ValueRange indices, std::optional<Value> padding,
                    std::optional<quarn::ArrayRef<bool>> inBounds = std::nullopt);
  /// Everything as given; a null mask is left out.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, AffineMapAttr permutationMap, Value padding, Value mask,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, AffineMapAttr permutationMap, Value padding, Value mask,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value base,
                    ValueRange indices, AffineMap permutationMap, Value padding, Value mask,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                    ValueRange indices, AffineMap permutationMap, Value padding, Value mask,
                    ArrayAttr inBounds);

  MutableOperandRange getBaseMutable() const { return getODSOperandsMutable(0); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(1); }
  MutableOperandRange getPaddingMutable() const { return getODSOperandsMutable(2); }
  MutableOperandRange getMaskMutable() const { return getODSOperandsMutable(3); }
  void setPermutationMap(AffineMap map) const {
    setPropAttr<&Properties::permutation_map>(AffineMapAttr::get(map));
  }
  void setInBoundsAttr(ArrayAttr inBounds) const { setPropAttr<&Properties::in_bounds>(inBounds); }

  // VectorTransferOpInterface.
  static quarn::StringRef getInBoundsAttrName() { return "in_bounds"; }
  static quarn::StringRef getPermutationMapAttrName() { return "permutation_map"; }
  Value getVector() const { return getOperation()->getResult(0); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getVector().getType()); }
  bool mayUpdateStartingPosition() const { return true; }
  void updateStartingPosition(RewriterBase &rewriter, Value newBase, ValueRange newIndices,
                              AffineMapAttr newMap) const;
  // MaskableOpInterface.
  Type getExpectedMaskType() const;
  bool supportsPassthru() const { return true; }
  // VectorUnrollOpInterface.
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const;
  // ConditionallySpeculatable: only a read of a tensor.
  Speculation::Speculatability getSpeculatability() const;
  // MemorySpaceCastConsumerOpInterface.
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
  // MemoryEffectOpInterface: a read of a memref base.
  void getEffects(TransferEffectList &effects) const;
  // DestinationStyleOpInterface: no inits.
  MutableOperandRange getDpsInitsMutable() const;

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.transfer_write


class TransferWriteOp;

template <typename Self>
class TransferWriteOpAccessors : public TransferOpAccessors<Self, TransferWriteOpProperties, 1> {
public:
  auto getValueToStore() const { return this->operandValue(0); }
};

template <typename RangeT>
class TransferWriteOpGenericAdaptor
    : public OpGenericAdaptor<TransferWriteOp, RangeT>,
      public TransferWriteOpAccessors<TransferWriteOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<TransferWriteOp, RangeT>::OpGenericAdaptor;
};
using TransferWriteOpAdaptor = TransferWriteOpGenericAdaptor<ValueRange>;

/// `vector.transfer_write %v, %base[%i, %j], %mask {in_bounds = [...]} : vector<4xf32>, memref<?x?xf32>`:
/// writes the vector into the base; on a ranked tensor the result is the tensor with the vector written
/// into it, on a memref there is no result. Folds away writes that store back what was just read;
/// `FoldWaw` skips tensor writes that a later write overwrites.
class TransferWriteOp
    : public Op<TransferWriteOp, OpTrait::ZeroRegions, OpTrait::VariadicResults,
                OpTrait::ZeroSuccessors, OpTrait::AtLeastNOperands<2>::Impl,
                OpTrait::AttrSizedOperandSegments, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, VectorTransferOpInterface::Trait,
                VectorUnrollOpInterface::Trait, MaskableOpInterface::Trait,
                MemoryEffectOpInterface::Trait, ConditionallySpeculatable::Trait,
                MemorySpaceCastConsumerOpInterface::Trait, DestinationStyleOpInterface::Trait>,
      public TransferWriteOpAccessors<TransferWriteOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = TransferWriteOpProperties;
  using Adaptor = TransferWriteOpAdaptor;
  using FoldAdaptor = TransferWriteOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.transfer_write"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"valueToStore", GroupKind::Single, &constraints::kType4},
      {"base", GroupKind::Single, &constraints::kType22},
      {"indices", GroupKind::Variadic, &constraints::kType6},
      {"mask", GroupKind::Optional, &constraints::kType16}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Optional, &constraints::kType20}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// Everything as given; a null mask is left out, a null result type adds no result.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value base, ValueRange indices, AffineMapAttr permutationMap, Value mask,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value base, ValueRange indices, AffineMapAttr permutationMap,
                    Value mask, ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value base, ValueRange indices, AffineMap permutationMap, Value mask,
                    ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value base, ValueRange indices, AffineMap permutationMap,
                    Value mask, ArrayAttr inBounds);
  /// The result is the dest's type when that is a ranked tensor, else there is none.
  static void build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                    ValueRange indices, AffineMapAttr permutationMap, Value mask, ArrayAttr inBounds);
  static void build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                    ValueRange indices, AffineMapAttr permutationMap, ArrayAttr inBounds);
  /// A null map becomes the default map; missing or empty flags become all false; no mask.
  static void build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                    ValueRange indices, AffineMap permutationMap,
                    std::optional<quarn::ArrayRef<bool>> inBounds = std::nullopt);
  static void build(OpBuilder &builder, OperationState &state, Value vector, Value dest,
                    ValueRange indices, std::optional<quarn::ArrayRef<bool>> inBounds = std::nullopt);

  MutableOperandRange getValueToStoreMutable() const { return getODSOperandsMutable(0); }
  MutableOperandRange getBaseMutable() const { return getODSOperandsMutable(1); }
  MutableOperandRange getIndicesMutable() const { return getODSOperandsMutable(2); }
  MutableOperandRange getMaskMutable() const { return getODSOperandsMutable(3); }
  void setPermutationMap(AffineMap map) const {
    setPropAttr<&Properties::permutation_map>(AffineMapAttr::get(map));
  }
  void setInBoundsAttr(ArrayAttr inBounds) const { setPropAttr<&Properties::in_bounds>(inBounds); }
  /// The tensor result, or null on a memref.
  Value getResult() const { return resultValue(0); }

  // VectorTransferOpInterface.
  static quarn::StringRef getInBoundsAttrName() { return "in_bounds"; }
  static quarn::StringRef getPermutationMapAttrName() { return "permutation_map"; }
  Value getVector() const { return getValueToStore(); }
  VectorType getVectorType() const { return quarn::cast<VectorType>(getVector().getType()); }
  bool mayUpdateStartingPosition() const { return true; }
  void updateStartingPosition(RewriterBase &rewriter, Value newBase, ValueRange newIndices,
                              AffineMapAttr newMap) const;
  // MaskableOpInterface.
  Type getExpectedMaskType() const;
  bool supportsPassthru() const { return false; }
  // VectorUnrollOpInterface.
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const;
  // ConditionallySpeculatable: only a write into a tensor.
  Speculation::Speculatability getSpeculatability() const;
  // MemorySpaceCastConsumerOpInterface.
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const;
  // MemoryEffectOpInterface: a write of a memref base.
  void getEffects(TransferEffectList &effects) const;
  // DestinationStyleOpInterface: the base.
  MutableOperandRange getDpsInitsMutable() const { return getBaseMutable(); }

  quarn::LogicalResult verify() const;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// Queries on two transfers


/// Whether `read` yields exactly the vector `write` stored: same indices, vector type and map, the write
/// fully in bounds, and matching masks (or a masked read whose padding equals the splat the write stored).
bool checkSameValueRAW(TransferWriteOp write, TransferReadOp read);
/// Whether two writes store to the same places in the same way (in-bounds flags aside).
bool checkSameValueWAW(TransferWriteOp write, TransferWriteOp priorWrite);
/// Whether the index ranges of two transfers of the same vector type are proved disjoint; with
/// `testDynamicValueUsingBounds`, non-constant indices are compared through affine and value-bound
/// reasoning. False means "not proved".
bool isDisjointTransferIndices(VectorTransferOpInterface transferA, VectorTransferOpInterface transferB,
                               bool testDynamicValueUsingBounds = false);
/// As `isDisjointTransferIndices` when both transfers share their base; false otherwise.
bool isDisjointTransferSet(VectorTransferOpInterface transferA, VectorTransferOpInterface transferB,
                           bool testDynamicValueUsingBounds = false);

} // namespace vector
} // namespace zolm

#endif // VECTOR_TRANSFEROPS_H
