// The `test_rewrite` dialect: ops with folds of every kind and patterns of
// several benefits, for the tests of folding and the greedy driver.
//
// Its materialiser builds `test.constant` ops for integer attributes and
// nothing for any other attribute, so that constants it materialises meet
// those of another dialect and some folds cannot be materialised at all.
// Ops take their test controls from discardable attributes.
#ifndef ZOLM_TEST_TESTREWRITEDIALECT_H
#define ZOLM_TEST_TESTREWRITEDIALECT_H

#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "quarn/StringRef.h"

namespace zolm {
class DialectRegistry;
class RewritePatternSet;

namespace test {

class TestRewriteDialect : public Dialect {
public:
  explicit TestRewriteDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "test_rewrite"; }

  /// Integer attributes become `test.constant`; others are not materialised.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

/// Adds the dialect to `registry`.
void registerTestRewriteDialect(DialectRegistry &registry);

namespace rewrite {

using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// The traits of an op without regions or successors that has no memory
/// effects and may be speculated.
template <typename ConcreteOp, template <typename> class... Traits>
using PureOp = Op<ConcreteOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors, Traits...,
                  ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                  MemoryEffectOpInterface::Trait>;

/// Integer addition. Folds c1 + c2 to a constant and x + 0 to x; being
/// commutative, the folder moves its constant operand last first.
class AddOp : public PureOp<AddOp, OpTrait::OneResult, OpTrait::NOperands<2>::Impl,
                            OpTrait::IsCommutative> {
public:
  using Op::Op;
  using Op::build;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.add"; }
  using FoldAdaptor = OpGenericAdaptor<AddOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs);
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void getEffects(Effects &) const {}
};

/// Forwards its operand. Folds in place: forward(forward(x)) reads x.
class ForwardOp : public PureOp<ForwardOp, OpTrait::OneResult, OpTrait::OneOperand> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.forward"; }
  using FoldAdaptor = OpGenericAdaptor<ForwardOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void getEffects(Effects &) const {}
};

/// Two results, folding to its operands in swapped order (values only).
class SwapOp : public PureOp<SwapOp, OpTrait::NResults<2>::Impl, OpTrait::NOperands<2>::Impl> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.swap"; }
  using FoldAdaptor = OpGenericAdaptor<SwapOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  void getEffects(Effects &) const {}
};

/// Two results, folding to its operand and the constant 0 of its type (a
/// value and an attribute).
class SplitOp : public PureOp<SplitOp, OpTrait::NResults<2>::Impl, OpTrait::OneOperand> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.split"; }
  using FoldAdaptor = OpGenericAdaptor<SplitOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  void getEffects(Effects &) const {}
};

/// Writes its operand somewhere. A zero-result fold in place: reads x
/// instead of forward(x).
class StoreOp : public Op<StoreOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                          OpTrait::ZeroResults, OpTrait::OneOperand, MemoryEffectOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.store"; }
  using FoldAdaptor = OpGenericAdaptor<StoreOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  void getEffects(Effects &effects) const;
};

/// Folds to a string attribute, which the dialect cannot materialise. Says
/// nothing of its effects, so it is never dead.
class OpaqueOp : public Op<OpaqueOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                           OpTrait::OneResult, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.opaque"; }
  using FoldAdaptor = OpGenericAdaptor<OpaqueOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// Two results folding to the integer 5 (materialisable) and a string (not):
/// the fold as a whole must leave nothing behind.
class HalfOp : public Op<HalfOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                         OpTrait::NResults<2>::Impl, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.half"; }
  using FoldAdaptor = OpGenericAdaptor<HalfOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold;
  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
};

/// Four patterns of benefits 1, 3, 2 and 3, added in that order; each
/// records its tag in `picked` unless `decline` (a list of tags) names it.
class PickOp : public Op<PickOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroResults, OpTrait::VariadicOperands> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.pick"; }
  static constexpr OpHooks kHooks = OpHook::Canonicalize;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
};

/// Folds to its operand, and has a pattern of high benefit that would
/// rewrite it otherwise: the fold must win.
class FoldFirstOp : public PureOp<FoldFirstOp, OpTrait::OneResult, OpTrait::OneOperand> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.fold_first"; }
  using FoldAdaptor = OpGenericAdaptor<FoldFirstOp, quarn::ArrayRef<Attribute>>;
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Canonicalize;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  void getEffects(Effects &) const {}
};

/// Rewritten to `test_rewrite.add(x, 0)` with a new constant, which the
/// driver then merges and folds away.
class ExpandOp : public PureOp<ExpandOp, OpTrait::OneResult, OpTrait::OneOperand> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.expand"; }
  static constexpr OpHooks kHooks = OpHook::Canonicalize;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  void getEffects(Effects &) const {}
};

/// Its pattern raises `count` towards `limit` without telling the rewriter,
/// so each raise shows only in the next pass: a driver that never
/// converges when `limit` is beyond the pass limit.
class BumpOp : public Op<BumpOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroResults, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.bump"; }
  static constexpr OpHooks kHooks = OpHook::Canonicalize;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
};

/// Rewritten by a function pattern, and by a pattern that names itself;
/// both record `done`.
class NamesOp : public Op<NamesOp, OpTrait::ZeroRegions, OpTrait::ZeroSuccessors,
                          OpTrait::ZeroResults, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test_rewrite.names"; }
  static constexpr OpHooks kHooks = OpHook::Canonicalize;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
};

} // namespace rewrite
} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTREWRITEDIALECT_H
