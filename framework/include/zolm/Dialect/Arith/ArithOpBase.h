// Pieces shared by the arith op classes: the plain-value form of predicate
// properties, and `ArithBinaryOp`, the base of the two-operand ops whose
// operands and result have one type (syntax `arith.addi %a, %b : i32`, with
// `overflow<...>` or `fastmath<...>` before the colon when set).
#ifndef ZOLM_DIALECT_ARITH_ARITHOPBASE_H
#define ZOLM_DIALECT_ARITH_ARITHOPBASE_H

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/Dialect/Arith/ArithConstraints.h"
#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ArithEnums.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "quarn/ArrayRef.h"

#include <tuple>
#include <type_traits>

namespace zolm {
namespace arith {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

namespace detail {
/// The plain-value form of an enum stored as a 64-bit signless IntegerAttr
/// holding its number.
template <typename EnumT> struct AsIntEnum {
  using Value = EnumT;
  static EnumT get(IntegerAttr attr) {
    return attr ? EnumT(attr.getValue().getZExtValue()) : EnumT();
  }
  static IntegerAttr make(ZolmContext *ctx, EnumT value) {
    return IntegerAttr::get(IntegerType::get(ctx, 64), int64_t(value));
  }
};
} // namespace detail

/// The flags an `ArithBinaryOp` carries; also decides its operand kind
/// (fast-math flags go with floats, the others with integers).
enum class BinaryFlags { None, Overflow, FastMath };

struct OverflowFlagsProperties {
  IntegerOverflowFlagsAttr overflowFlags;
  static constexpr auto kFields =
      std::tuple(prop::defaultValued<&OverflowFlagsProperties::overflowFlags,
                                     prop::AsEnum<IntegerOverflowFlagsAttr>>(
          "overflowFlags", &kOverflowAttr, IntegerOverflowFlags::none));
};

struct FastMathProperties {
  FastMathFlagsAttr fastmath;
  static constexpr auto kFields = std::tuple(
      prop::defaultValued<&FastMathProperties::fastmath, prop::AsEnum<FastMathFlagsAttr>>(
          "fastmath", &kFastMathAttr, FastMathFlags::none));
};

namespace detail {
template <BinaryFlags Flags> struct BinaryPropertiesFor { using type = EmptyProperties; };
template <> struct BinaryPropertiesFor<BinaryFlags::Overflow> {
  using type = OverflowFlagsProperties;
};
template <> struct BinaryPropertiesFor<BinaryFlags::FastMath> { using type = FastMathProperties; };

/// The accessors of two-operand ops, shared with their adaptors.
template <typename Self> class BinaryOpAccessors : public OpAccessors<Self> {
public:
  auto getLhs() const { return this->operandValue(0); }
  auto getRhs() const { return this->operandValue(1); }
};

quarn::ParseResult parseBinaryOp(OpAsmParser &parser, OperationState &state, BinaryFlags flags);
void printBinaryOp(Operation *op, OpAsmPrinter &printer, Attribute flags, bool flagsAreDefault);
} // namespace detail

template <typename OpT, typename RangeT>
class BinaryOpGenericAdaptor
    : public OpGenericAdaptor<OpT, RangeT>,
      public detail::BinaryOpAccessors<BinaryOpGenericAdaptor<OpT, RangeT>> {
public:
  using OpGenericAdaptor<OpT, RangeT>::OpGenericAdaptor;
};

namespace detail {
/// The traits every two-operand op has, in verification order, then its own.
template <typename ConcreteOp, template <typename> class... Traits>
using BinaryOpTraits =
    Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
       OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, OpTrait::SameOperandsAndResultType,
       OpTrait::ElementwiseMappable, ConditionallySpeculatable::Trait,
       OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait, Traits...>;
} // namespace detail

/// The base of `lhs op rhs` ops: two operands and one result of one type,
/// element-wise on vectors and tensors, pure.
template <typename ConcreteOp, BinaryFlags Flags, template <typename> class... Traits>
class ArithBinaryOp : public detail::BinaryOpTraits<ConcreteOp, Traits...>,
                      public detail::BinaryOpAccessors<ConcreteOp> {
  using OpBase = detail::BinaryOpTraits<ConcreteOp, Traits...>;

public:
  using OpBase::build;
  using OpBase::OpBase;
  using Properties = typename detail::BinaryPropertiesFor<Flags>::type;
  using Adaptor = BinaryOpGenericAdaptor<ConcreteOp, ValueRange>;
  using FoldAdaptor = BinaryOpGenericAdaptor<ConcreteOp, quarn::ArrayRef<Attribute>>;
  static constexpr BinaryFlags kFlags = Flags;

  Type getType() const { return this->getResult().getType(); }

  static constexpr const TypeConstraint *kValueConstraint =
      Flags == BinaryFlags::FastMath ? &kFloatLike : &kSignlessIntegerLike;
  static constexpr ValueGroup kOperandGroups[] = {{"lhs", GroupKind::Single, kValueConstraint},
                                                  {"rhs", GroupKind::Single, kValueConstraint}};
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, kValueConstraint}};

  /// The result has the operands' type; flags stay at their default.
  static void build(OpBuilder &, OperationState &state, Value lhs, Value rhs) {
    state.addOperands({lhs, rhs});
    state.addTypes(lhs.getType());
  }
  /// With integer overflow flags.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs,
                    IntegerOverflowFlags flags) requires(Flags == BinaryFlags::Overflow) {
    build(builder, state, lhs, rhs);
    state.getOrAddProperties<Properties>().overflowFlags =
        IntegerOverflowFlagsAttr::get(state.getContext(), flags);
  }
  /// With fast-math flags; a null attribute keeps the default.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs,
                    FastMathFlagsAttr flags) requires(Flags == BinaryFlags::FastMath) {
    build(builder, state, lhs, rhs);
    if (flags) state.getOrAddProperties<Properties>().fastmath = flags;
  }
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs,
                    FastMathFlags flags) requires(Flags == BinaryFlags::FastMath) {
    build(builder, state, lhs, rhs, FastMathFlagsAttr::get(state.getContext(), flags));
  }

  IntegerOverflowFlagsAttr getOverflowFlagsAttr() const requires(Flags == BinaryFlags::Overflow) {
    return this->getProperties().overflowFlags;
  }
  IntegerOverflowFlags getOverflowFlags() const requires(Flags == BinaryFlags::Overflow) {
    IntegerOverflowFlagsAttr attr = getOverflowFlagsAttr();
    return attr ? attr.getValue() : IntegerOverflowFlags::none;
  }
  void setOverflowFlags(IntegerOverflowFlags flags) const requires(Flags == BinaryFlags::Overflow) {
    this->getProperties().overflowFlags = IntegerOverflowFlagsAttr::get(this->getContext(), flags);
  }
  /// ArithFastMathInterface: the `fastmath` property.
  FastMathFlagsAttr getFastMathFlagsAttr() const requires(Flags == BinaryFlags::FastMath) {
    return this->getProperties().fastmath;
  }
  FastMathFlags getFastmath() const requires(Flags == BinaryFlags::FastMath) {
    FastMathFlagsAttr attr = getFastMathFlagsAttr();
    return attr ? attr.getValue() : FastMathFlags::none;
  }
  void setFastmath(FastMathFlags flags) const requires(Flags == BinaryFlags::FastMath) {
    this->getProperties().fastmath = FastMathFlagsAttr::get(this->getContext(), flags);
  }

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state) {
    return detail::parseBinaryOp(parser, state, Flags);
  }
  void print(OpAsmPrinter &printer) const {
    if constexpr (Flags == BinaryFlags::Overflow)
      detail::printBinaryOp(this->getOperation(), printer, getOverflowFlagsAttr(),
                            getOverflowFlags() == IntegerOverflowFlags::none);
    else if constexpr (Flags == BinaryFlags::FastMath)
      detail::printBinaryOp(this->getOperation(), printer, getFastMathFlagsAttr(),
                            getFastmath() == FastMathFlags::none);
    else
      detail::printBinaryOp(this->getOperation(), printer, Attribute(), true);
  }
  void getEffects(Effects &) const {}
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_ARITHOPBASE_H
