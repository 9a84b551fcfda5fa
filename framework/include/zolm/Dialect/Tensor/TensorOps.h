// The ops of the `tensor` dialect; the slice ops are in TensorSliceOps.h,
// included at the end.
//
// Tensors are values: "inserting" gives a new tensor. A dynamic size is
// `?`; ops that create tensors take one index operand per dynamic size.
// `tensor.cast` changes only static shape information; what it asserts
// about run-time sizes is undefined behaviour when false.
#ifndef ZOLM_DIALECT_TENSOR_TENSOROPS_H
#define ZOLM_DIALECT_TENSOR_TENSOROPS_H

#include "zolm/Dialect/Tensor/TensorDialect.h"
#include "zolm/Dialect/Utils/CommonConstraints.h"

#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/DestinationStyleOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"

#include <optional>

namespace zolm {
namespace tensor {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// The ops' common traits: no regions or successors, no memory effects,
/// always speculatable.
template <typename ConcreteOp, template <typename> class... Traits>
using PureOp = Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors, Traits...,
                  ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                  MemoryEffectOpInterface::Trait>;


// tensor.empty


/// A tensor of the result type whose contents are unspecified (only its
/// shape matters); one size operand per dynamic dimension.
class EmptyOp : public PureOp<EmptyOp, OpTrait::OneResult, OpTrait::VariadicOperands,
                              OpTrait::OpInvariants, ValueBoundsOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  static constexpr quarn::StringRef getOperationName() { return "tensor.empty"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"dynamicSizes", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kRankedTensor}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, RankedTensorType type,
                    ValueRange dynamicSizes = {});
  static void build(OpBuilder &builder, OperationState &state, quarn::ArrayRef<int64_t> shape,
                    Type elementType, ValueRange dynamicSizes = {}, Attribute encoding = {});
  /// A static entry per constant size, an operand per value.
  static void build(OpBuilder &builder, OperationState &state,
                    quarn::ArrayRef<OpFoldResult> sizes, Type elementType,
                    Attribute encoding = {});

  OperandRange getDynamicSizes() const { return getOperation()->getOperands(); }
  RankedTensorType getType() const { return quarn::cast<RankedTensorType>(getResult().getType()); }
  /// The size of every dimension, static ones as index attributes.
  quarn::SmallVector<OpFoldResult, 4> getMixedSizes() const;
  /// The operand of dynamic dimension `dim`.
  Value getDynamicSize(unsigned dim) const;

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  /// Constant sizes move into the type, a `tensor.cast` restoring it.
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx);
  void getEffects(Effects &) const {}
  void populateBoundsForShapedValueDim(Value value, int64_t dim,
                                       ValueBoundsConstraintSet &cstr) const;
};


// tensor.dim


/// The size of dimension `index` of a tensor. An index out of range is
/// undefined behaviour, not invalid IR: folds and bounds ignore it.
class DimOp : public Op<DimOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors, OpTrait::OneResult,
                        OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants,
                        ConditionallySpeculatable::Trait, MemoryEffectOpInterface::Trait,
                        ValueBoundsOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<DimOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.dim"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kAnyTensor},
      {"index", GroupKind::Single, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kIndex}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value source, Value index);
  /// The index as a new `arith.constant`.
  static void build(OpBuilder &builder, OperationState &state, Value source, int64_t index);

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getIndex() const { return getOperation()->getOperand(1); }
  std::optional<int64_t> getConstantIndex() const;

  /// A static size; the size of the op that made the tensor (empty,
  /// extract_slice); in place, the same dimension of a cast's source or of
  /// an insertion's destination.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  /// Speculatable only with a constant index known to be in range.
  Speculation::Speculatability getSpeculatability() const;
  void populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const;
};


// tensor.cast


/// Converts a tensor to a compatible type: same element type, and where
/// both are ranked the same rank with every size equal or dynamic on one
/// side.
class CastOp : public PureOp<CastOp, OpTrait::OneResult, OpTrait::OneOperand,
                             OpTrait::OpInvariants> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<CastOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.cast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraint::kAnyTensor}};
  static constexpr ValueGroup kResultGroups[] = {
      {"dest", GroupKind::Single, &constraint::kAnyTensor}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);

  Value getSource() const { return getOperation()->getOperand(0); }
  Value getDest() const { return getOperation()->getResult(0); }
  Type getType() const { return getDest().getType(); }

  static bool areCastCompatible(Type from, Type to);
  /// Whether users may use the cast's source instead: the source is ranked
  /// and static wherever the result is (the cast only forgets information).
  static bool canFoldIntoConsumerOp(CastOp castOp);
  /// Whether the cast's producer could produce the result type directly: the
  /// result is at least as static as the source.
  static bool canFoldIntoProducerOp(CastOp castOp);

  quarn::LogicalResult verify() const;
  /// A cast to its own type is its source; a cast of a cast casts the first
  /// source (in place) unless the middle type knew more than both ends.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
};

/// The join of two compatible shapes (each size the static one where either
/// is static); nothing when they conflict. Unranked joins as the other type.
std::optional<Type> joinShapes(Type a, Type b);
/// `source` is ranked with `target`'s element type, rank and encoding, and
/// static wherever `target` is (equal types also count).
bool preservesStaticInformation(Type target, Type source);

/// Replaces, in place, every operand of `op` that a foldable `tensor.cast`
/// produces (CastOp::canFoldIntoConsumerOp) with the cast's source. Success
/// when an operand changed. Only for ops whose result types do not follow
/// their operands' types.
quarn::LogicalResult foldTensorCast(Operation *op);


// tensor.extract, tensor.insert


/// The element at `indices` (one per dimension) of a ranked tensor.
class ExtractOp : public PureOp<ExtractOp, OpTrait::OneResult, OpTrait::AtLeastNOperands<1>::Impl,
                                OpTrait::OpInvariants> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<ExtractOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.extract"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"tensor", GroupKind::Single, &constraint::kRankedTensor},
      {"indices", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, nullptr}};
  static bool resultIsElementType(ExtractOp op);
  static constexpr OpPredicate<ExtractOp> kPredicates[] = {
      {&resultIsElementType, "result type matches element type of 'tensor'"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  /// The result type is the tensor's element type.
  static void build(OpBuilder &builder, OperationState &state, Value tensor, ValueRange indices);

  Value getTensor() const { return getOperation()->getOperand(0); }
  OperandRange getIndices() const { return getODSOperands(1); }
  RankedTensorType getTensorType() const {
    return quarn::cast<RankedTensorType>(getTensor().getType());
  }

  quarn::LogicalResult verify() const;
  /// The element of a constant (splat, or dense at constant indices in
  /// range); the value an insertion at the same indices put there; in
  /// place, the source of a foldable cast.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
};

/// `dest` with the element at `indices` replaced by `scalar`.
class InsertOp : public PureOp<InsertOp, OpTrait::OneResult, OpTrait::AtLeastNOperands<2>::Impl,
                               OpTrait::OpInvariants, DestinationStyleOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using FoldAdaptor = OpGenericAdaptor<InsertOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "tensor.insert"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"scalar", GroupKind::Single, nullptr},
      {"dest", GroupKind::Single, &constraint::kRankedTensor},
      {"indices", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kRankedTensor}};
  static bool scalarIsElementType(InsertOp op);
  static bool destMatchesResult(InsertOp op);
  static constexpr OpPredicate<InsertOp> kPredicates[] = {
      {&scalarIsElementType, "scalar type matches element type of 'dest'"},
      {&destMatchesResult, "all of {dest, result} have same type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Value scalar, Value dest,
                    ValueRange indices);

  Value getScalar() const { return getOperation()->getOperand(0); }
  Value getDest() const { return getOperation()->getOperand(1); }
  OperandRange getIndices() const { return getODSOperands(2); }
  RankedTensorType getDestType() const { return quarn::cast<RankedTensorType>(getDest().getType()); }
  MutableOperandRange getDpsInitsMutable() const { return getODSOperandsMutable(1); }

  quarn::LogicalResult verify() const;
  /// Putting back what was read from the same place gives `dest`; so does
  /// inserting a splat constant's own value.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
};

} // namespace tensor
} // namespace zolm

#include "zolm/Dialect/Tensor/TensorSliceOps.h"

#endif // ZOLM_DIALECT_TENSOR_TENSOROPS_H
