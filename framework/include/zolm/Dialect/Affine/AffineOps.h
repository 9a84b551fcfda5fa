// `affine.apply` and the composition of affine functions of index values.
//
// `affine.apply #map(%d0, ...)[%s0, ...]` applies a one-result affine map
// to index operands, one per map input (dimensions first, then symbols).
// This layer draws no line between dimension and symbol operands (there are
// no affine scopes): both are plain index values.
#ifndef ZOLM_DIALECT_AFFINE_AFFINEOPS_H
#define ZOLM_DIALECT_AFFINE_AFFINEOPS_H

#include "zolm/Dialect/Affine/AffineDialect.h"
#include "zolm/Dialect/Utils/CommonConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"

#include "quarn/LogicalResult.h"

#include <tuple>

namespace zolm {
namespace affine {

struct AffineApplyOpProperties {
  AffineMapAttr map;
  static constexpr auto kFields =
      std::tuple(prop::required<&AffineApplyOpProperties::map, prop::AsAffineMap>(
          "map", &constraint::kAffineMapAttr));
};

/// The value of `map` (one result) at the operands. The verifier checks the
/// result count and one operand per map input.
class AffineApplyOp
    : public Op<AffineApplyOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, ValueBoundsOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using Properties = AffineApplyOpProperties;
  using FoldAdaptor = OpGenericAdaptor<AffineApplyOp, quarn::ArrayRef<Attribute>>;
  static constexpr quarn::StringRef getOperationName() { return "affine.apply"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"mapOperands", GroupKind::Variadic, &constraint::kIndex}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraint::kIndex}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, AffineMap map,
                    ValueRange mapOperands);
  /// `expr` over dimensions only, one operand per dimension.
  static void build(OpBuilder &builder, OperationState &state, AffineExpr expr,
                    ValueRange mapOperands);

  AffineMap getAffineMap() const { return getPropValue<&Properties::map>(); }
  AffineMapAttr getMapAttr() const { return getProperties().map; }
  OperandRange getMapOperands() const { return getOperation()->getOperands(); }
  OperandRange getDimOperands() const {
    return getMapOperands().slice(0, getAffineMap().getNumDims());
  }
  OperandRange getSymbolOperands() const {
    return getMapOperands().slice(getAffineMap().getNumDims(), getAffineMap().getNumSymbols());
  }

  quarn::LogicalResult verify() const;
  /// The operand a map result names; the constant the result is once the
  /// constant operands are put in (no fold that divides by zero or
  /// overflows).
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  /// Composes producing applications into the map, puts constant operands
  /// in, and drops duplicate and unused operands.
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx);
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &) const {}
  /// The result equals the map applied to the operands' expressions.
  void populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const;
};

/// Rewrites (`map`, `operands`) into an equivalent pair: operands produced
/// by `affine.apply` are composed in when `composeProducers` (one level),
/// constant operands become constants of the map, and repeated or unused
/// operands are removed. Whether anything changed.
bool canonicalizeMapAndOperands(AffineMap &map, quarn::SmallVectorImpl<Value> &operands,
                                bool composeProducers = true);

/// The constant difference `a - b` of two index values once both are
/// written as affine expressions of the values that are not `affine.apply`
/// results (composing every chain of applications; constant leaves count as
/// constants); failure when the difference is not a constant.
quarn::FailureOr<int64_t> fullyComposeAndComputeConstantDelta(Value a, Value b);

} // namespace affine
} // namespace zolm

#endif // ZOLM_DIALECT_AFFINE_AFFINEOPS_H
