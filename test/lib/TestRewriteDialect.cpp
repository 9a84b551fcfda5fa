// The `test_rewrite` dialect and the folds of its ops.
#include "TestRewriteDialect.h"

#include "TestDialect.h"
#include "TestOps.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpFoldResult.h"

namespace zolm {
namespace test {

using namespace rewrite;

// Registers the ops and implements their folds, which answer in one of three ways: with an
// existing value, with an attribute, or by changing an operand in place. An empty result or a
// failure means that nothing folded. Attributes can become ops only through materializeConstant,
// which takes integers of exactly the requested type, so the strings that OpaqueOp and HalfOp fold
// to never turn into constants. TestDialect is loaded by the constructor because those constants
// are its ops.
TestRewriteDialect::TestRewriteDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<TestRewriteDialect>()) {
  // Its constants are `test.constant` ops.
  context->getOrLoadDialect<TestDialect>();
  addOperations<AddOp, BumpOp, ExpandOp, FoldFirstOp, ForwardOp, HalfOp, NamesOp, OpaqueOp, PickOp,
                SplitOp, StoreOp, SwapOp>();
}

Operation *TestRewriteDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                                   Location loc) {
  auto integer = quarn::dyn_cast_or_null<IntegerAttr>(value);
  // A null or non-integer attribute ends here, and so does a type mismatch: an i32 attribute
  // requested as i64 gives no op rather than a constant whose attribute and result disagree.
  if (!integer || integer.getType() != type)
    return nullptr;
  return ConstantOp::create(builder, loc, type, value).getOperation();
}

void registerTestRewriteDialect(DialectRegistry &registry) {
  registry.insert<TestDialect, TestRewriteDialect>();
}

namespace rewrite {

void AddOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs) {
  state.addOperands({lhs, rhs});
  state.addTypes(lhs.getType());
}

// An operand that is not a known integer constant shows up as null. For i8, 200 + 100 folds to 44,
// since 300 wraps at 256.
OpFoldResult AddOp::fold(FoldAdaptor adaptor) const {
  Operation *op = getOperation();
  Type type = op->getResult(0).getType();
  auto lhs = quarn::dyn_cast_or_null<IntegerAttr>(adaptor.getOperands()[0]);
  auto rhs = quarn::dyn_cast_or_null<IntegerAttr>(adaptor.getOperands()[1]);
  if (rhs && rhs.getType() != type)
    return {};
  // c1 + c2 -> c, wrapping at the type's width
  if (lhs && rhs && lhs.getType() == type)
    return IntegerAttr::get(type, lhs.getValue() + rhs.getValue());
  // x + 0 -> x
  if (rhs && rhs.getValue() == 0)
    return op->getOperand(0);
  // Also reached for add(0, x): the zero rule looks only at the right operand and relies on
  // constants having been moved there.
  return {};
}

// Each call skips one link, so a chain of three forwards needs a second fold. The inner op is left
// alone, as it may have other users.
OpFoldResult ForwardOp::fold(FoldAdaptor) const {
  Operation *op = getOperation();
  // forward(forward(x)) -> forward(x), in place; a forward of itself (in a
  // graph region) has nothing to give, and claiming a change would loop.
  auto inner = op->getOperand(0).getDefiningOp<ForwardOp>();
  if (!inner || inner->getOperand(0) == op->getOperand(0))
    return {};
  op->setOperand(0, inner->getOperand(0));
  // Returning the op's own result reports an in-place change; an empty result would deny it.
  return Value(op->getResult(0));
}

quarn::LogicalResult SwapOp::fold(FoldAdaptor,
                                  quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Operation *op = getOperation();
  results.push_back(op->getOperand(1));
  results.push_back(op->getOperand(0));
  return quarn::success();
}

quarn::LogicalResult SplitOp::fold(FoldAdaptor,
                                   quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Operation *op = getOperation();
  Type type = op->getResult(1).getType();
  // Checked before anything is pushed, so a failed fold leaves the results empty.
  if (!quarn::isa<IntegerType>(type))
    return quarn::failure();
  results.push_back(op->getOperand(0));
  results.push_back(IntegerAttr::get(type, 0));
  return quarn::success();
}

quarn::LogicalResult StoreOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &) const {
  Operation *op = getOperation();
  // store(forward(x)) -> store(x), in place
  auto forward = op->getOperand(0).getDefiningOp<ForwardOp>();
  if (!forward)
    return quarn::failure();
  op->setOperand(0, forward->getOperand(0));
  return quarn::success();
}

// The declared write keeps this op, which has no results to be used, from counting as dead.
void StoreOp::getEffects(Effects &effects) const {
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Write::get()));
}

OpFoldResult OpaqueOp::fold(FoldAdaptor) const {
  return StringAttr::get(getContext(), "opaque");
}

quarn::LogicalResult HalfOp::fold(FoldAdaptor,
                                  quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Type type = getOperation()->getResult(0).getType();
  if (!quarn::isa<IntegerType>(type))
    return quarn::failure();
  // The integer comes first, so a folder that materialises in order already holds a constant when
  // the string is refused.
  results.push_back(IntegerAttr::get(type, 5));
  results.push_back(StringAttr::get(getContext(), "half"));
  return quarn::success();
}

OpFoldResult FoldFirstOp::fold(FoldAdaptor) const { return getOperation()->getOperand(0); }

} // namespace rewrite
} // namespace test
} // namespace zolm
