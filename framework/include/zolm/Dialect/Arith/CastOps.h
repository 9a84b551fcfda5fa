// Integer casts, element by element: `arith.extsi %a : i8 to i32`.
//  - index_cast: between index and a signless integer type (sign-extending
//    when widening, truncating when narrowing);
//  - extsi / extui: to a wider integer type, sign- or zero-extending;
//  - trunci: to a narrower integer type, keeping the low bits.
// Operand and result have the same shape.
#ifndef ZOLM_DIALECT_ARITH_CASTOPS_H
#define ZOLM_DIALECT_ARITH_CASTOPS_H

#include "zolm/Dialect/Arith/ArithOpBase.h"

namespace zolm {
namespace arith {

namespace detail {
template <typename Self> class CastOpAccessors : public OpAccessors<Self> {
public:
  auto getIn() const { return this->operandValue(0); }
};

quarn::ParseResult parseCastOp(OpAsmParser &parser, OperationState &state);
void printCastOp(Operation *op, OpAsmPrinter &printer);
} // namespace detail

template <typename OpT, typename RangeT>
class CastOpGenericAdaptor : public OpGenericAdaptor<OpT, RangeT>,
                             public detail::CastOpAccessors<CastOpGenericAdaptor<OpT, RangeT>> {
public:
  using OpGenericAdaptor<OpT, RangeT>::OpGenericAdaptor;
};

namespace detail {
/// The traits every cast has, in verification order.
template <typename ConcreteOp>
using CastOpTraits =
    Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
       OpTrait::OneOperand, OpTrait::OpInvariants, OpTrait::ElementwiseMappable,
       ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
       MemoryEffectOpInterface::Trait, InferIntRangeInterface::Trait>;
} // namespace detail

/// The base of the casts: one operand, one result, element-wise, pure.
template <typename ConcreteOp, const TypeConstraint *Constraint>
class ArithCastOp : public detail::CastOpTraits<ConcreteOp>,
                    public detail::CastOpAccessors<ConcreteOp> {
  using OpBase = detail::CastOpTraits<ConcreteOp>;

public:
  using OpBase::build;
  using OpBase::OpBase;
  using FoldAdaptor = CastOpGenericAdaptor<ConcreteOp, quarn::ArrayRef<Attribute>>;

  Type getType() const { return this->getResult().getType(); }

  static constexpr ValueGroup kOperandGroups[] = {{"in", GroupKind::Single, Constraint}};
  static constexpr ValueGroup kResultGroups[] = {{"out", GroupKind::Single, Constraint}};

  static void build(OpBuilder &, OperationState &state, Type resultType, Value in) {
    state.addOperands(in);
    state.addTypes(resultType);
  }

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state) {
    return detail::parseCastOp(parser, state);
  }
  void print(OpAsmPrinter &printer) const { detail::printCastOp(this->getOperation(), printer); }
  void getEffects(Effects &) const {}
};

/// arith.index_cast: index to integer or integer to index.
class IndexCastOp : public ArithCastOp<IndexCastOp, &kSignlessIntegerLike> {
public:
  using ArithCastOp::ArithCastOp;
  using ArithCastOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.index_cast"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Verify;
  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.extsi: sign extension to a wider type.
class ExtSIOp : public ArithCastOp<ExtSIOp, &kSignlessFixedWidthIntegerLike> {
public:
  using ArithCastOp::ArithCastOp;
  using ArithCastOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.extsi"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Verify;
  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.extui: zero extension to a wider type.
class ExtUIOp : public ArithCastOp<ExtUIOp, &kSignlessFixedWidthIntegerLike> {
public:
  using ArithCastOp::ArithCastOp;
  using ArithCastOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.extui"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Verify;
  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.trunci: truncation to a narrower type.
class TruncIOp : public ArithCastOp<TruncIOp, &kSignlessFixedWidthIntegerLike> {
public:
  using ArithCastOp::ArithCastOp;
  using ArithCastOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.trunci"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Verify;
  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_CASTOPS_H
