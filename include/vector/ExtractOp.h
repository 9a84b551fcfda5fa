// `vector.extract`: reads one element, or the sub-vector of the trailing dimensions, at a position that
// indexes the leading dimensions. Include VectorOps.h.
#ifndef VECTOR_EXTRACTOP_H
#define VECTOR_EXTRACTOP_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"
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

class ExtractOp;

struct ExtractOpProperties {
  DenseI64ArrayAttr static_position;
  static constexpr auto kFields =
      std::tuple(prop::required<&ExtractOpProperties::static_position, prop::AsI64Array>(
          "static_position", &constraints::kAttr2));
};

template <typename Self> class ExtractOpAccessors : public OpAccessors<Self> {
  using P = ExtractOpProperties;

public:
  auto getSource() const { return this->operandValue(0); }
  /// The values of the `kDynamic` entries of the position, in order.
  auto getDynamicPosition() const { return this->operandValues(1); }
  DenseI64ArrayAttr getStaticPositionAttr() const { return this->template attr<&P::static_position>(); }
  quarn::ArrayRef<int64_t> getStaticPosition() const {
    return this->template value<&P::static_position>();
  }
};

template <typename RangeT>
class ExtractOpGenericAdaptor : public OpGenericAdaptor<ExtractOp, RangeT>,
                                public ExtractOpAccessors<ExtractOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ExtractOp, RangeT>::OpGenericAdaptor;
};
using ExtractOpAdaptor = ExtractOpGenericAdaptor<ValueRange>;

/// `%r = vector.extract %v[1, %j] : f32 from vector<3x8xf32>`: position entry i indexes dimension i of the
/// source; `kDynamic` takes the next dynamic position operand, -1 is poison. The result is the element
/// when every dimension is indexed, else the vector of the remaining trailing dimensions (never 0-D).
/// Verified: one operand per `kDynamic` entry, no more entries than the rank, static entries in range or
/// -1. Folds through the ops that produce its source; its patterns turn it into cheaper ops.
class ExtractOp
    : public Op<ExtractOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::OneTypedResult<Type>::Impl,
                OpTrait::ZeroSuccessors, OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants,
                BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                InferIntRangeInterface::Trait, InferTypeOpInterface::Trait, OpTrait::InferTypeOpAdaptor>,
      public ExtractOpAccessors<ExtractOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ExtractOpProperties;
  using Adaptor = ExtractOpAdaptor;
  using FoldAdaptor = ExtractOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.extract"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType4},
      {"dynamic_position", GroupKind::Variadic, &constraints::kType6}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType3}};
  static bool hasSameElementType(ExtractOp op);
  static constexpr OpPredicate<ExtractOp> kPredicates[] = {
      {&hasSameElementType, "operand and result have same element type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// The main builder: the result type is inferred.
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition);
  /// The first element, as a scalar: one 0 per dimension of the source.
  static void build(OpBuilder &builder, OperationState &state, Value source);
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    quarn::ArrayRef<int64_t> position);
  static void build(OpBuilder &builder, OperationState &state, Value source, int64_t position);
  static void build(OpBuilder &builder, OperationState &state, Value source, OpFoldResult position);
  /// Attribute entries become static entries, values dynamic positions.
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    quarn::ArrayRef<OpFoldResult> position);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition);
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition);

  void setStaticPosition(quarn::ArrayRef<int64_t> position) const {
    setPropValue<&Properties::static_position>(position);
  }
  void setStaticPositionAttr(DenseI64ArrayAttr position) const {
    setPropAttr<&Properties::static_position>(position);
  }
  MutableOperandRange getDynamicPositionMutable() const { return getODSOperandsMutable(1); }

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  bool hasDynamicPosition() const { return getOperation()->getNumOperands() > 1; }
  /// The position with each `kDynamic` entry replaced by its operand; other entries (-1 too) as
  /// integer attributes.
  quarn::SmallVector<OpFoldResult, 4> getMixedPosition() const;

  using OpTrait::InferTypeOpAdaptor<ExtractOp>::inferReturnTypes;
  /// Never fails: the element type for a full position, else the trailing dimensions (0-D when the
  /// position is longer than the rank, which verification rejects).
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               Adaptor adaptor, quarn::SmallVectorImpl<Type> &types);
  /// The result has the source's range; positions do not contribute.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &) const {}
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_EXTRACTOP_H
