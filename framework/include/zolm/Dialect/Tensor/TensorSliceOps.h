// tensor.extract_slice and tensor.insert_slice.
//
// A slice is addressed by one offset, size and stride per dimension of the
// sliced tensor, each a constant or an index operand: the op keeps the
// constants in `static_offsets`, `static_sizes` and `static_strides`, with
// `kDynamic` in the slots whose values are operands (in order). The slice's
// own type has the sizes as its shape (dynamic where the size is), possibly
// with unit dimensions dropped ("rank-reducing"). Where offsets, sizes,
// strides and the sliced dimension are all static, the slice must lie
// within the tensor.
#ifndef ZOLM_DIALECT_TENSOR_TENSORSLICEOPS_H
#define ZOLM_DIALECT_TENSOR_TENSORSLICEOPS_H

#include "zolm/Dialect/Tensor/TensorDialect.h"
#include "zolm/Dialect/Utils/CommonConstraints.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/DestinationStyleOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

#include <array>
#include <optional>
#include <tuple>

namespace zolm {
namespace tensor {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// The record of both slice ops; N operand groups.
template <size_t N> struct SliceOpProperties {
  DenseI64ArrayAttr static_offsets;
  DenseI64ArrayAttr static_sizes;
  DenseI64ArrayAttr static_strides;
  std::array<int32_t, N> operandSegmentSizes{};
  static constexpr auto kFields = std::tuple(
      prop::required<&SliceOpProperties::static_offsets, prop::AsI64Array>(
          "static_offsets", &constraint::kI64ArrayAttr),
      prop::required<&SliceOpProperties::static_sizes, prop::AsI64Array>(
          "static_sizes", &constraint::kI64ArrayAttr),
      prop::required<&SliceOpProperties::static_strides, prop::AsI64Array>(
          "static_strides", &constraint::kI64ArrayAttr),
      prop::operandSegments<&SliceOpProperties::operandSegmentSizes>());
};

/// The offsets, sizes and strides of a slice op whose offsets are operand
/// group `OffsetsGroup` (sizes and strides the next two, the last groups).
template <typename ConcreteOp, unsigned OffsetsGroup> class SliceOpAccessors {
public:
  static constexpr unsigned kNumLeadingOperands = OffsetsGroup;

  OperandRange getOffsets() const { return self().getODSOperands(OffsetsGroup); }
  OperandRange getSizes() const { return self().getODSOperands(OffsetsGroup + 1); }
  OperandRange getStrides() const { return self().getODSOperands(OffsetsGroup + 2); }
  quarn::ArrayRef<int64_t> getStaticOffsets() const { return list(self().getProperties().static_offsets); }
  quarn::ArrayRef<int64_t> getStaticSizes() const { return list(self().getProperties().static_sizes); }
  quarn::ArrayRef<int64_t> getStaticStrides() const { return list(self().getProperties().static_strides); }
  quarn::SmallVector<OpFoldResult, 4> getMixedOffsets() const {
    return getMixedValues(getStaticOffsets(), getOffsets(), self().getContext());
  }
  quarn::SmallVector<OpFoldResult, 4> getMixedSizes() const {
    return getMixedValues(getStaticSizes(), getSizes(), self().getContext());
  }
  quarn::SmallVector<OpFoldResult, 4> getMixedStrides() const {
    return getMixedValues(getStaticStrides(), getStrides(), self().getContext());
  }

  /// Every stride is the constant 1; every offset the constant 0.
  bool hasUnitStride() const { return areAllConstantIntValue(getMixedStrides(), 1); }
  bool hasZeroOffset() const { return areAllConstantIntValue(getMixedOffsets(), 0); }

  /// Replaces the offsets, sizes and strides in place (operands, static
  /// lists and segment sizes together). The caller keeps the op valid.
  void setMixedOffsetsSizesStrides(quarn::ArrayRef<OpFoldResult> offsets,
                                   quarn::ArrayRef<OpFoldResult> sizes,
                                   quarn::ArrayRef<OpFoldResult> strides) const {
    Operation *op = self().getOperation();
    quarn::SmallVector<Value, 8> operands(op->getOperands().begin(),
                                          op->getOperands().begin() + OffsetsGroup);
    quarn::SmallVector<int64_t, 4> staticOffsets, staticSizes, staticStrides;
    auto &properties = self().getProperties();
    size_t start = operands.size();
    dispatchIndexOpFoldResults(offsets, operands, staticOffsets);
    properties.operandSegmentSizes[OffsetsGroup] = int32_t(operands.size() - start);
    start = operands.size();
    dispatchIndexOpFoldResults(sizes, operands, staticSizes);
    properties.operandSegmentSizes[OffsetsGroup + 1] = int32_t(operands.size() - start);
    start = operands.size();
    dispatchIndexOpFoldResults(strides, operands, staticStrides);
    properties.operandSegmentSizes[OffsetsGroup + 2] = int32_t(operands.size() - start);
    ZolmContext *ctx = op->getContext();
    properties.static_offsets = DenseI64ArrayAttr::get(ctx, staticOffsets);
    properties.static_sizes = DenseI64ArrayAttr::get(ctx, staticSizes);
    properties.static_strides = DenseI64ArrayAttr::get(ctx, staticStrides);
    op->setOperands(operands);
  }

private:
  const ConcreteOp &self() const { return static_cast<const ConcreteOp &>(*this); }
  static quarn::ArrayRef<int64_t> list(DenseI64ArrayAttr attr) {
    return attr ? attr.asArrayRef() : quarn::ArrayRef<int64_t>();
  }
};


// tensor.extract_slice


/// The slice of `source` at the given offsets, sizes and strides.
class ExtractSliceOp
    : public Op<ExtractSliceOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::AttrSizedOperandSegments,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, OffsetSizeAndStrideOpInterface::Trait,
                ValueBoundsOpInterface::Trait>,
      public SliceOpAccessors<ExtractSliceOp, 1> {
public:
  using Op::Op;
  using Op::build;
  using Properties = SliceOpProperties<4>;
  using FoldAdaptor = OpGenericAdaptor<ExtractSliceOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.extract_slice"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kRankedTensor},
      {"offsets", GroupKind::Variadic, &constraint::kIndex},
      {"sizes", GroupKind::Variadic, &constraint::kIndex},
      {"strides", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kRankedTensor}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// A null `resultType` is inferred from the sizes (no rank reduction).
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    quarn::ArrayRef<OpFoldResult> offsets, quarn::ArrayRef<OpFoldResult> sizes,
                    quarn::ArrayRef<OpFoldResult> strides,
                    quarn::ArrayRef<NamedAttribute> attributes = {});
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    quarn::ArrayRef<OpFoldResult> offsets, quarn::ArrayRef<OpFoldResult> sizes,
                    quarn::ArrayRef<OpFoldResult> strides,
                    quarn::ArrayRef<NamedAttribute> attributes = {});

  /// The type of a slice of `sizes` (kDynamic for dynamic ones) of a tensor
  /// of `sourceType`, before any rank reduction.
  static RankedTensorType inferResultType(RankedTensorType sourceType,
                                          quarn::ArrayRef<int64_t> staticSizes);
  static RankedTensorType inferResultType(RankedTensorType sourceType,
                                          quarn::ArrayRef<OpFoldResult> sizes);

  Value getSource() const { return getOperation()->getOperand(0); }
  MutableOperandRange getSourceMutable() const { return getODSOperandsMutable(0); }
  RankedTensorType getSourceType() const {
    return quarn::cast<RankedTensorType>(getSource().getType());
  }
  RankedTensorType getType() const { return quarn::cast<RankedTensorType>(getResult().getType()); }
  RankedTensorType getResultType() const { return getType(); }
  /// For each source dimension, whether the rank reduction dropped it.
  quarn::SmallVector<bool, 4> getDroppedDims() const;

  quarn::LogicalResult verify() const;
  /// The source itself for a slice of all of it; the source of an
  /// insert_slice at the same place; in place: constant offsets and strides
  /// become static, a foldable cast of the source is skipped.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  /// Constant sizes become static, a `tensor.cast` restoring the type.
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx);
  void getEffects(Effects &) const {}
  /// A result dimension equals its size.
  void populateBoundsForShapedValueDim(Value value, int64_t dim,
                                       ValueBoundsConstraintSet &cstr) const;
};


// tensor.insert_slice


/// `dest` with the slice at the given offsets, sizes and strides replaced
/// by `source`, whose type is the slice type (possibly rank-reduced).
class InsertSliceOp
    : public Op<InsertSliceOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::AttrSizedOperandSegments,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, OffsetSizeAndStrideOpInterface::Trait,
                DestinationStyleOpInterface::Trait>,
      public SliceOpAccessors<InsertSliceOp, 2> {
public:
  using Op::Op;
  using Op::build;
  using Properties = SliceOpProperties<5>;
  using FoldAdaptor = OpGenericAdaptor<InsertSliceOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.insert_slice"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kRankedTensor},
      {"dest", GroupKind::Single, &constraint::kRankedTensor},
      {"offsets", GroupKind::Variadic, &constraint::kIndex},
      {"sizes", GroupKind::Variadic, &constraint::kIndex},
      {"strides", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kRankedTensor}};
  static bool destMatchesResult(InsertSliceOp op);
  static constexpr OpPredicate<InsertSliceOp> kPredicates[] = {
      {&destMatchesResult, "all of {dest, result} have same type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Value source, Value dest,
                    quarn::ArrayRef<OpFoldResult> offsets, quarn::ArrayRef<OpFoldResult> sizes,
                    quarn::ArrayRef<OpFoldResult> strides,
                    quarn::ArrayRef<NamedAttribute> attributes = {});

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getDest() const { return getOperation()->getOperand(1); }
  MutableOperandRange getSourceMutable() const { return getODSOperandsMutable(0); }
  MutableOperandRange getDestMutable() const { return getODSOperandsMutable(1); }
  RankedTensorType getSourceType() const {
    return quarn::cast<RankedTensorType>(getSource().getType());
  }
  RankedTensorType getDestType() const { return quarn::cast<RankedTensorType>(getDest().getType()); }
  RankedTensorType getType() const { return quarn::cast<RankedTensorType>(getResult().getType()); }
  MutableOperandRange getDpsInitsMutable() const { return getDestMutable(); }

  quarn::LogicalResult verify() const;
  /// The source for an insertion of all of `dest`; `dest` for putting back
  /// a slice of it at the same place; in place: constant offsets and
  /// strides become static, a foldable cast of the source is skipped (its
  /// static sizes becoming the slice's).
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  /// Constant sizes become static, the source cast to the new slice type.
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx);
  void getEffects(Effects &) const {}
};

} // namespace tensor
} // namespace zolm

#endif // ZOLM_DIALECT_TENSOR_TENSORSLICEOPS_H
