// `arith.constant`: a constant integer, index or float, or a dense vector or
// tensor of them (`arith.constant 3 : i32`, `arith.constant dense<2> :
// vector<4xi32>`). The value's type is the result type; integer types are
// signless.
//
// `ConstantIntOp`, `ConstantIndexOp` and `ConstantFloatOp` are views of an
// `arith.constant` with a scalar integer, index or float result: they share
// its op kind (and TypeID), recognise it by its result type and build it
// from a plain number.
#ifndef ZOLM_DIALECT_ARITH_CONSTANTOPS_H
#define ZOLM_DIALECT_ARITH_CONSTANTOPS_H

#include "zolm/Dialect/Arith/ArithOpBase.h"

#include "zolm/IR/BuiltinAttributeInterfaces.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"

#include "quarn/APFloat.h"

#include <cstdint>
#include <tuple>

namespace zolm {
namespace arith {

class ConstantOp;

struct ConstantOpProperties {
  TypedAttr value;
  static constexpr auto kFields =
      std::tuple(prop::required<&ConstantOpProperties::value>("value", &kTypedAttr));
};

template <typename Self> class ConstantOpAccessors : public OpAccessors<Self> {
  using P = ConstantOpProperties;

public:
  TypedAttr getValueAttr() const { return this->template attr<&P::value>(); }
};

template <typename RangeT>
class ConstantOpGenericAdaptor : public OpGenericAdaptor<ConstantOp, RangeT>,
                                 public ConstantOpAccessors<ConstantOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ConstantOp, RangeT>::OpGenericAdaptor;
};

class ConstantOp
    : public Op<ConstantOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, OpTrait::ConstantLike,
                BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                OpAsmOpInterface::Trait, InferIntRangeInterface::Trait>,
      public ConstantOpAccessors<ConstantOp> {
public:
  using Op::build;
  using Op::Op;
  using Properties = ConstantOpProperties;
  using FoldAdaptor = ConstantOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "arith.constant"; }
  static constexpr ValueGroup kResultGroups[] = {{"result", GroupKind::Single, nullptr}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Verify;

  /// The result type is the value's.
  static void build(OpBuilder &builder, OperationState &state, TypedAttr value);
  static void build(OpBuilder &builder, OperationState &state, Type type, TypedAttr value);

  /// Whether `value` can be the value of a constant of `type`: an integer,
  /// float or dense elements attribute whose type is `type`, integers
  /// signless.
  static bool isBuildableWith(Attribute value, Type type);
  /// A constant of `type` holding `value` at the builder's insertion point,
  /// or null (nothing created) when `isBuildableWith` says no.
  static ConstantOp materialize(OpBuilder &builder, Attribute value, Type type, Location loc);

  TypedAttr getValue() const { return getValueAttr(); }
  Type getType() const { return getResult().getType(); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor) const { return getValue(); }
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(Effects &) const {}
  /// `%c4` (index), `%c4_i32`, `%true`/`%false` (i1), `%cst` otherwise.
  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// An `arith.constant` of a signless integer type.
class ConstantIntOp : public ConstantOp {
public:
  using ConstantOp::ConstantOp;
  static bool classof(Operation *op);

  /// `value` truncated to `type`'s width.
  static void build(OpBuilder &builder, OperationState &state, Type type, int64_t value);
  static void build(OpBuilder &builder, OperationState &state, int64_t value, unsigned width);
  static ConstantIntOp create(OpBuilder &builder, Location loc, Type type, int64_t value);
  static ConstantIntOp create(OpBuilder &builder, Location loc, int64_t value, unsigned width);

  /// The value, sign-extended.
  int64_t value() const;
};

/// An `arith.constant` of index type.
class ConstantIndexOp : public ConstantOp {
public:
  using ConstantOp::ConstantOp;
  static bool classof(Operation *op);

  static void build(OpBuilder &builder, OperationState &state, int64_t value);
  static ConstantIndexOp create(OpBuilder &builder, Location loc, int64_t value);
  static ConstantIndexOp create(ImplicitLocOpBuilder &builder, int64_t value);

  int64_t value() const;
};

/// An `arith.constant` of a float type.
class ConstantFloatOp : public ConstantOp {
public:
  using ConstantOp::ConstantOp;
  static bool classof(Operation *op);

  /// `value` must have `type`'s semantics.
  static void build(OpBuilder &builder, OperationState &state, FloatType type,
                    const quarn::APFloat &value);
  static ConstantFloatOp create(OpBuilder &builder, Location loc, FloatType type,
                                const quarn::APFloat &value);

  quarn::APFloat value() const;
};

} // namespace arith

// The views share the identity of the op kind they view, so that
// `builder.create<arith::ConstantIndexOp>(...)` finds the registered
// `arith.constant`.
namespace detail {
template <> struct TypeIDResolver<arith::ConstantIntOp> {
  static TypeID resolve() { return TypeID::get<arith::ConstantOp>(); }
};
template <> struct TypeIDResolver<arith::ConstantIndexOp> {
  static TypeID resolve() { return TypeID::get<arith::ConstantOp>(); }
};
template <> struct TypeIDResolver<arith::ConstantFloatOp> {
  static TypeID resolve() { return TypeID::get<arith::ConstantOp>(); }
};
} // namespace detail
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_CONSTANTOPS_H
