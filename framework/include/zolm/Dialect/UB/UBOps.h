// `ub.poison : T` produces a poison value of type T: any value may be
// assumed for it, and a use whose result depends on it is poison too. The
// op is a pure constant whose value is `#ub.poison` unless another poison
// attribute is given (`ub.poison <#x.other> : T`).
#ifndef ZOLM_DIALECT_UB_UBOPS_H
#define ZOLM_DIALECT_UB_UBOPS_H

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/Dialect/UB/UBDialect.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/Matchers.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include <tuple>

namespace zolm {
namespace ub {

struct PoisonOpProperties {
  PoisonAttrInterface value;
  static constexpr auto kFields = std::tuple(prop::optional<&PoisonOpProperties::value>("value"));
};

class PoisonOp
    : public Op<PoisonOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, OpTrait::ConstantLike,
                BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait> {
public:
  using Op::build;
  using Op::Op;
  using Properties = PoisonOpProperties;

  static constexpr quarn::StringRef getOperationName() { return "ub.poison"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;

  /// A poison of `type`; a null `value` means `#ub.poison`.
  static void build(OpBuilder &builder, OperationState &state, Type type,
                    PoisonAttrInterface value = {});

  /// The poison attribute the op produces (`#ub.poison` when none is stored).
  PoisonAttrInterface getValue() const;
  Type getType() const { return getResult().getType(); }

  OpFoldResult fold(OpGenericAdaptor<PoisonOp, quarn::ArrayRef<Attribute>>) const {
    return getValue();
  }
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &) const {}
};

namespace detail {
/// Matches a constant-like producer whose attribute is a poison attribute.
struct poison_attr_matcher {
  bool match(Operation *op) const {
    return zolm::detail::constant_op_binder<PoisonAttrInterface>().match(op);
  }
  bool match(Attribute attr) const { return quarn::isa_and_nonnull<PoisonAttrInterface>(attr); }
};
} // namespace detail

/// `matchPattern(value, m_Poison())`: the value is a poison constant.
inline detail::poison_attr_matcher m_Poison() { return detail::poison_attr_matcher(); }

} // namespace ub
} // namespace zolm

#endif // ZOLM_DIALECT_UB_UBOPS_H
