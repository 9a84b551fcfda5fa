// The strided-slice ops: `vector.extract_strided_slice` and `vector.insert_strided_slice`. Include
// VectorOps.h.
//
// Their `offsets`, `sizes` and `strides` are array attributes of i64 integer attributes (not dense
// arrays); only a stride of 1 verifies.
#ifndef VECTOR_STRIDEDSLICEOPS_H
#define VECTOR_STRIDEDSLICEOPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
namespace vector {

using EffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// Whether some entry of `strides` (integer attributes) is not 1.
bool hasNonUnitStrideEntries(ArrayAttr strides);


// vector.extract_strided_slice


class ExtractStridedSliceOp;

struct ExtractStridedSliceOpProperties {
  ArrayAttr offsets;
  ArrayAttr sizes;
  ArrayAttr strides;
  static constexpr auto kFields = std::tuple(
      prop::required<&ExtractStridedSliceOpProperties::offsets>("offsets", &constraints::kAttr7),
      prop::required<&ExtractStridedSliceOpProperties::sizes>("sizes", &constraints::kAttr7),
      prop::required<&ExtractStridedSliceOpProperties::strides>("strides", &constraints::kAttr7));
};

template <typename Self> class ExtractStridedSliceOpAccessors : public OpAccessors<Self> {
  using P = ExtractStridedSliceOpProperties;

public:
  auto getSource() const { return this->operandValue(0); }
  ArrayAttr getOffsetsAttr() const { return this->template attr<&P::offsets>(); }
  ArrayAttr getSizesAttr() const { return this->template attr<&P::sizes>(); }
  ArrayAttr getStridesAttr() const { return this->template attr<&P::strides>(); }
  ArrayAttr getOffsets() const { return getOffsetsAttr(); }
  ArrayAttr getSizes() const { return getSizesAttr(); }
  ArrayAttr getStrides() const { return getStridesAttr(); }
};

template <typename RangeT>
class ExtractStridedSliceOpGenericAdaptor
    : public OpGenericAdaptor<ExtractStridedSliceOp, RangeT>,
      public ExtractStridedSliceOpAccessors<ExtractStridedSliceOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ExtractStridedSliceOp, RangeT>::OpGenericAdaptor;
};
using ExtractStridedSliceOpAdaptor = ExtractStridedSliceOpGenericAdaptor<ValueRange>;

/// `%r = vector.extract_strided_slice %v {offsets = [0, 2], sizes = [2, 4], strides = [1, 1]}
///   : vector<4x8x16xf32> to vector<2x4x16xf32>`: the box of the k leading dimensions that starts at
/// `offsets` and spans `sizes`; dimensions k and beyond are taken whole. The rank, element type and
/// scalable flags are kept; a scalable dimension can only be taken whole.
class ExtractStridedSliceOp
    : public Op<ExtractStridedSliceOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::OneOperand, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait>,
      public ExtractStridedSliceOpAccessors<ExtractStridedSliceOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ExtractStridedSliceOpProperties;
  using Adaptor = ExtractStridedSliceOpAdaptor;
  using FoldAdaptor = ExtractStridedSliceOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.extract_strided_slice"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static bool sameElementType(ExtractStridedSliceOp op);
  static constexpr OpPredicate<ExtractStridedSliceOp> kPredicates[] = {
      {&sameElementType, "operand and result have same element type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// The main builder: the lists become i64 array attributes, the result type is inferred.
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    quarn::ArrayRef<int64_t> offsets, quarn::ArrayRef<int64_t> sizes,
                    quarn::ArrayRef<int64_t> strides);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    ArrayAttr offsets, ArrayAttr sizes, ArrayAttr strides);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    ArrayAttr offsets, ArrayAttr sizes, ArrayAttr strides);

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  /// Appends the integer values of `offsets` to `results` (which is not cleared).
  void getOffsets(quarn::SmallVectorImpl<int64_t> &results) const;
  using ExtractStridedSliceOpAccessors<ExtractStridedSliceOp>::getOffsets;
  bool hasNonUnitStrides() const { return hasNonUnitStrideEntries(getStrides()); }

  void setOffsetsAttr(ArrayAttr value) const { setPropAttr<&Properties::offsets>(value); }
  void setSizesAttr(ArrayAttr value) const { setPropAttr<&Properties::sizes>(value); }
  void setStridesAttr(ArrayAttr value) const { setPropAttr<&Properties::strides>(value); }
  MutableOperandRange getSourceMutable() const { return getODSOperandsMutable(0); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(EffectList &) const {}
};

/// The type a slice of `sourceType` has: the `sizes` of the sliced dimensions, then the source's
/// remaining dimensions; the source's element type and scalable flags. The strides are ignored. Expects
/// at least as many `sizes` as `offsets` and no more `offsets` than the rank; entries beyond what the
/// source can hold are left out.
VectorType inferStridedSliceOpResultType(VectorType sourceType, ArrayAttr offsets, ArrayAttr sizes,
                                         ArrayAttr strides);


// vector.insert_strided_slice


class InsertStridedSliceOp;

struct InsertStridedSliceOpProperties {
  ArrayAttr offsets;
  ArrayAttr strides;
  static constexpr auto kFields = std::tuple(
      prop::required<&InsertStridedSliceOpProperties::offsets>("offsets", &constraints::kAttr7),
      prop::required<&InsertStridedSliceOpProperties::strides>("strides", &constraints::kAttr7));
};

template <typename Self> class InsertStridedSliceOpAccessors : public OpAccessors<Self> {
  using P = InsertStridedSliceOpProperties;

public:
  auto getValueToStore() const { return this->operandValue(0); }
  auto getDest() const { return this->operandValue(1); }
  ArrayAttr getOffsetsAttr() const { return this->template attr<&P::offsets>(); }
  ArrayAttr getStridesAttr() const { return this->template attr<&P::strides>(); }
  ArrayAttr getOffsets() const { return getOffsetsAttr(); }
  ArrayAttr getStrides() const { return getStridesAttr(); }
};

template <typename RangeT>
class InsertStridedSliceOpGenericAdaptor
    : public OpGenericAdaptor<InsertStridedSliceOp, RangeT>,
      public InsertStridedSliceOpAccessors<InsertStridedSliceOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<InsertStridedSliceOp, RangeT>::OpGenericAdaptor;
};
using InsertStridedSliceOpAdaptor = InsertStridedSliceOpGenericAdaptor<ValueRange>;

/// `%r = vector.insert_strided_slice %a, %b {offsets = [2, 2], strides = [1, 1]}
///   : vector<2x4xf32> into vector<4x8xf32>`: `dest` with the block `valueToStore` written at `offsets`
/// (one entry per `dest` dimension; the leading ones that `valueToStore` lacks pick a single index).
/// `strides` has one entry per `valueToStore` dimension. The result has `dest`'s type; scalable
/// dimensions must be written whole.
class InsertStridedSliceOp
    : public Op<InsertStridedSliceOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferTypeOpInterface::Trait>,
      public InsertStridedSliceOpAccessors<InsertStridedSliceOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = InsertStridedSliceOpProperties;
  using Adaptor = InsertStridedSliceOpAdaptor;
  using FoldAdaptor = InsertStridedSliceOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.insert_strided_slice"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"valueToStore", GroupKind::Single, &constraints::kType8},
      {"dest", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static bool sameElementType(InsertStridedSliceOp op);
  static bool destMatchesResult(InsertStridedSliceOp op);
  static constexpr OpPredicate<InsertStridedSliceOp> kPredicates[] = {
      {&sameElementType, "operand #0 and result have same element type"},
      {&destMatchesResult, "all of {dest, result} have same type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// The main builder: the lists become i64 array attributes; the result has `dest`'s type.
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    quarn::ArrayRef<int64_t> offsets, quarn::ArrayRef<int64_t> strides);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value dest, ArrayAttr offsets, ArrayAttr strides);
  /// The result type is inferred (`dest`'s type).
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    ArrayAttr offsets, ArrayAttr strides);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value dest, ArrayAttr offsets, ArrayAttr strides);

  /// One type, operand #1's; fails silently with fewer than two operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);

  VectorType getSourceVectorType() const {
    return quarn::cast<VectorType>(getValueToStore().getType());
  }
  VectorType getDestVectorType() const { return quarn::cast<VectorType>(getDest().getType()); }
  bool hasNonUnitStrides() const { return hasNonUnitStrideEntries(getStrides()); }

  void setOffsetsAttr(ArrayAttr value) const { setPropAttr<&Properties::offsets>(value); }
  void setStridesAttr(ArrayAttr value) const { setPropAttr<&Properties::strides>(value); }
  MutableOperandRange getValueToStoreMutable() const { return getODSOperandsMutable(0); }
  MutableOperandRange getDestMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  /// `valueToStore` when it has `dest`'s type (it overwrites everything).
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(EffectList &) const {}
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_STRIDEDSLICEOPS_H
