// `arith.select %c, %t, %f : T` yields %t where the condition holds and %f
// elsewhere. The condition is i1 (choosing whole values, even vectors) or
// a vector or tensor of i1 of the result's shape (choosing element by
// element: `arith.select %m, %a, %b : vector<4xi1>, vector<4xf32>`). Both
// values and the result have one type.
#ifndef ZOLM_DIALECT_ARITH_SELECTOP_H
#define ZOLM_DIALECT_ARITH_SELECTOP_H

#include "zolm/Dialect/Arith/ArithOpBase.h"

namespace zolm {

class RewritePatternSet;

namespace arith {

class SelectOp;

template <typename Self> class SelectOpAccessors : public OpAccessors<Self> {
public:
  auto getCondition() const { return this->operandValue(0); }
  auto getTrueValue() const { return this->operandValue(1); }
  auto getFalseValue() const { return this->operandValue(2); }
};

template <typename RangeT>
class SelectOpGenericAdaptor : public OpGenericAdaptor<SelectOp, RangeT>,
                               public SelectOpAccessors<SelectOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<SelectOp, RangeT>::OpGenericAdaptor;
};

class SelectOp
    : public Op<SelectOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<3>::Impl, OpTrait::OpInvariants,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferIntRangeInterface::Trait>,
      public SelectOpAccessors<SelectOp> {
public:
  using Op::build;
  using Op::Op;
  using FoldAdaptor = SelectOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "arith.select"; }
  static constexpr ValueGroup kOperandGroups[] = {{"condition", GroupKind::Single, &kBoolLike},
                                                  {"true_value", GroupKind::Single, nullptr},
                                                  {"false_value", GroupKind::Single, nullptr}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, nullptr}};
  static bool valuesMatchResult(SelectOp op);
  static constexpr OpPredicate<SelectOp> kPredicates[] = {
      {&valuesMatchResult, "all of {true_value, false_value, result} have same type"}};
  static constexpr OpHooks kHooks =
      OpHook::Fold | OpHook::Assembly | OpHook::Verify | OpHook::Canonicalize;

  /// The result has the true value's type.
  static void build(OpBuilder &builder, OperationState &state, Value condition, Value trueValue,
                    Value falseValue);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value condition,
                    Value trueValue, Value falseValue);

  Type getType() const { return getResult().getType(); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_SELECTOP_H
