// `vector.contract`: contracts `lhs` and `rhs` into `acc` over an iteration space that one affine map per
// operand describes. Reduction dimensions indexing both `lhs` and `rhs` are contracted, parallel ones
// indexing both are batch dimensions, and the rest survive into the result, whose type is that of `acc`.
// Include VectorOps.h.
#ifndef VECTOR_CONTRACTIONOP_H
#define VECTOR_CONTRACTIONOP_H

#include "vector/VectorAttributes.h"
#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/IndexingMapOpInterface.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zolm {
namespace vector {

class ContractionOp;

/// `kind` defaults to add and `fastmath` to none; the checks run in declaration order.
struct ContractionOpProperties {
  arith::FastMathFlagsAttr fastmath;
  ArrayAttr indexing_maps;
  ArrayAttr iterator_types;
  CombiningKindAttr kind;
  static constexpr auto kFields = std::tuple(
      prop::defaultValued<&ContractionOpProperties::fastmath, prop::AsEnum<arith::FastMathFlagsAttr>>(
          "fastmath", &constraints::kAttr6, arith::FastMathFlags::none),
      prop::required<&ContractionOpProperties::indexing_maps>("indexing_maps", &constraints::kAttr3),
      prop::required<&ContractionOpProperties::iterator_types>("iterator_types", &constraints::kAttr4),
      prop::defaultValued<&ContractionOpProperties::kind, prop::AsEnum<CombiningKindAttr>>(
          "kind", &constraints::kAttr5, CombiningKind::Add));
  static constexpr quarn::StringRef kDeclarationOrder[] = {"indexing_maps", "iterator_types", "kind",
                                                           "fastmath"};
};

template <typename Self> class ContractionOpAccessors : public OpAccessors<Self> {
  using P = ContractionOpProperties;

public:
  auto getLhs() const { return this->operandValue(0); }
  auto getRhs() const { return this->operandValue(1); }
  auto getAcc() const { return this->operandValue(2); }
  arith::FastMathFlagsAttr getFastmathAttr() const { return this->template attr<&P::fastmath>(); }
  arith::FastMathFlags getFastmath() const { return this->template value<&P::fastmath>(); }
  ArrayAttr getIndexingMaps() const { return this->template attr<&P::indexing_maps>(); }
  ArrayAttr getIteratorTypes() const { return this->template attr<&P::iterator_types>(); }
  CombiningKindAttr getKindAttr() const { return this->template attr<&P::kind>(); }
  CombiningKind getKind() const { return this->template value<&P::kind>(); }
};

template <typename RangeT>
class ContractionOpGenericAdaptor
    : public OpGenericAdaptor<ContractionOp, RangeT>,
      public ContractionOpAccessors<ContractionOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ContractionOp, RangeT>::OpGenericAdaptor;
};
using ContractionOpAdaptor = ContractionOpGenericAdaptor<ValueRange>;

/// (position in the lhs map's results, position in the rhs map's results), one per iteration dimension
/// that both maps reach.
using DimPairList = std::vector<std::pair<int64_t, int64_t>>;

/// `vector.contract {indexing_maps = [...], iterator_types = ["parallel", "reduction"],
/// kind = #vector.kind<add>} %a, %b, %c : vector<4x8xf32>, vector<8xf32> into vector<4xf32>`.
/// Masked by wrapping it in `vector.mask` with a mask over the whole iteration space.
class ContractionOp
    : public Op<ContractionOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<Type>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<3>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                IndexingMapOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                arith::ArithFastMathInterface::Trait, MaskableOpInterface::Trait,
                VectorUnrollOpInterface::Trait>,
      public ContractionOpAccessors<ContractionOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ContractionOpProperties;
  using Adaptor = ContractionOpAdaptor;
  using FoldAdaptor = ContractionOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.contract"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"lhs", GroupKind::Single, &constraints::kType10},
      {"rhs", GroupKind::Single, &constraints::kType10},
      {"acc", GroupKind::Single, &constraints::kType3}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType3}};
  static bool lhsAndRhsElementTypesMatch(ContractionOp op);
  static bool accAndResultElementTypesMatch(ContractionOp op);
  static constexpr OpPredicate<ContractionOp> kPredicates[] = {
      {&lhsAndRhsElementTypesMatch, "lhs and rhs have same element type"},
      {&accAndResultElementTypesMatch, "third operand acc and result have same element type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// Maps inferred from one expression list per operand; kind and flags keep their defaults.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                    quarn::ArrayRef<quarn::SmallVector<AffineExpr, 4>> indexingExprs,
                    quarn::ArrayRef<IteratorType> iteratorTypes);
  /// Kind add, flags none.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                    ArrayAttr indexingMaps, ArrayAttr iteratorTypes);
  /// `fastmath` stored only when not none.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                    ArrayAttr indexingMaps, ArrayAttr iteratorTypes, CombiningKind kind,
                    arith::FastMathFlags fastmath);
  /// Handles: a null `kind` or `fastmath` is left to the default.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                    Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes, CombiningKindAttr kind,
                    arith::FastMathFlagsAttr fastmath);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                    CombiningKindAttr kind, arith::FastMathFlagsAttr fastmath);
  /// Plain values: both always stored.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                    Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes, CombiningKind kind,
                    arith::FastMathFlags fastmath);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                    CombiningKind kind, arith::FastMathFlags fastmath);

  void setKind(CombiningKind kind) const { setPropValue<&Properties::kind>(kind); }
  void setKindAttr(CombiningKindAttr kind) const { setPropAttr<&Properties::kind>(kind); }
  void setFastmath(arith::FastMathFlags flags) const { setPropValue<&Properties::fastmath>(flags); }
  void setFastmathAttr(arith::FastMathFlagsAttr flags) const {
    setPropAttr<&Properties::fastmath>(flags);
  }
  void setIndexingMapsAttr(ArrayAttr maps) const { setPropAttr<&Properties::indexing_maps>(maps); }
  void setIteratorTypesAttr(ArrayAttr types) const {
    setPropAttr<&Properties::iterator_types>(types);
  }

  /// The names the assembly form carries in its leading dictionary.
  static quarn::ArrayRef<quarn::StringRef> getTraitAttrNames();
  /// The fast-math interface's flags: the `fastmath` property.
  Attribute getFastMathFlagsAttr() const { return getFastmathAttr(); }

  /// The indexing maps in array order: lhs, rhs, acc.
  quarn::SmallVector<AffineMap, 4> getIndexingMapsArray() const;
  /// Pairs of the reduction (contracting) and parallel (batch) dimensions that both lhs and rhs use.
  DimPairList getContractingDimMap() const;
  DimPairList getBatchDimMap() const;
  /// The i1 vector over the iteration space; a dimension that neither lhs nor rhs reaches has no size,
  /// and then the answer is a null type.
  VectorType getExpectedMaskType() const;
  /// Appends one size per iteration dimension: reduction ones from lhs, parallel ones from the result.
  void getIterationBounds(quarn::SmallVectorImpl<int64_t> &bounds) const;
  /// One map per indexing map from iteration dimension to its result position in that map.
  void getIterationIndexMap(std::vector<std::unordered_map<int64_t, int64_t>> &iterationIndexMap) const;
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const;

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &) const {}
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_CONTRACTIONOP_H
