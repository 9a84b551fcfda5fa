// `arith.cmpi` and `arith.cmpf` compare two operands of one type with a
// predicate and yield i1, or a vector or tensor of i1 of the operands'
// shape (the element-wise rule checks the shapes):
// `arith.cmpi slt, %a, %b : i32`. The predicate is stored as its number
// (CmpIPredicates.def, CmpFPredicates.def).
#ifndef ZOLM_DIALECT_ARITH_COMPAREOPS_H
#define ZOLM_DIALECT_ARITH_COMPAREOPS_H

#include "zolm/Dialect/Arith/ArithOpBase.h"

#include <tuple>

namespace zolm {
namespace arith {

class CmpIOp;
class CmpFOp;

/// The i1 type, or a vector or tensor of i1 with the shape of `type`.
Type getI1SameShape(Type type);

struct CmpIOpProperties {
  IntegerAttr predicate;
  static constexpr auto kFields =
      std::tuple(prop::required<&CmpIOpProperties::predicate, detail::AsIntEnum<CmpIPredicate>>(
          "predicate", &kCmpIPredicateAttr));
};

template <typename Self> class CmpIOpAccessors : public detail::BinaryOpAccessors<Self> {
  using P = CmpIOpProperties;

public:
  IntegerAttr getPredicateAttr() const { return this->template attr<&P::predicate>(); }
  CmpIPredicate getPredicate() const { return this->template value<&P::predicate>(); }
};

template <typename RangeT>
class CmpIOpGenericAdaptor : public OpGenericAdaptor<CmpIOp, RangeT>,
                             public CmpIOpAccessors<CmpIOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<CmpIOp, RangeT>::OpGenericAdaptor;
};

class CmpIOp
    : public Op<CmpIOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, OpTrait::SameTypeOperands,
                OpTrait::ElementwiseMappable, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferIntRangeInterface::Trait>,
      public CmpIOpAccessors<CmpIOp> {
public:
  using Op::build;
  using Op::Op;
  using Properties = CmpIOpProperties;
  using FoldAdaptor = CmpIOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "arith.cmpi"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"lhs", GroupKind::Single, &kSignlessIntegerLike},
      {"rhs", GroupKind::Single, &kSignlessIntegerLike}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, &kBoolLike}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  /// The result is i1 shaped like the operands.
  static void build(OpBuilder &builder, OperationState &state, CmpIPredicate predicate, Value lhs,
                    Value rhs);

  void setPredicate(CmpIPredicate predicate) const {
    setPropValue<&Properties::predicate>(predicate);
  }

  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

struct CmpFOpProperties {
  FastMathFlagsAttr fastmath;
  IntegerAttr predicate;
  static constexpr auto kFields =
      std::tuple(prop::defaultValued<&CmpFOpProperties::fastmath, prop::AsEnum<FastMathFlagsAttr>>(
                     "fastmath", &kFastMathAttr, FastMathFlags::none),
                 prop::required<&CmpFOpProperties::predicate, detail::AsIntEnum<CmpFPredicate>>(
                     "predicate", &kCmpFPredicateAttr));
  static constexpr quarn::StringRef kDeclarationOrder[] = {"predicate", "fastmath"};
};

template <typename Self> class CmpFOpAccessors : public detail::BinaryOpAccessors<Self> {
  using P = CmpFOpProperties;

public:
  IntegerAttr getPredicateAttr() const { return this->template attr<&P::predicate>(); }
  CmpFPredicate getPredicate() const { return this->template value<&P::predicate>(); }
  FastMathFlagsAttr getFastmathAttr() const { return this->template attr<&P::fastmath>(); }
};

template <typename RangeT>
class CmpFOpGenericAdaptor : public OpGenericAdaptor<CmpFOp, RangeT>,
                             public CmpFOpAccessors<CmpFOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<CmpFOp, RangeT>::OpGenericAdaptor;
};

class CmpFOp
    : public Op<CmpFOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, OpTrait::SameTypeOperands,
                OpTrait::ElementwiseMappable, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, ArithFastMathInterface::Trait>,
      public CmpFOpAccessors<CmpFOp> {
public:
  using Op::build;
  using Op::Op;
  using Properties = CmpFOpProperties;
  using FoldAdaptor = CmpFOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "arith.cmpf"; }
  static constexpr ValueGroup kOperandGroups[] = {{"lhs", GroupKind::Single, &kFloatLike},
                                                  {"rhs", GroupKind::Single, &kFloatLike}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, &kBoolLike}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, CmpFPredicate predicate, Value lhs,
                    Value rhs, FastMathFlags flags = FastMathFlags::none);

  /// ArithFastMathInterface: the `fastmath` property.
  FastMathFlagsAttr getFastMathFlagsAttr() const { return getFastmathAttr(); }
  FastMathFlags getFastmath() const {
    return getFastmathAttr() ? getFastmathAttr().getValue() : FastMathFlags::none;
  }

  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_COMPAREOPS_H
