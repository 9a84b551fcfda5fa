// Canonicalization patterns of the arith ops: one struct per law.

#include "zolm/Dialect/Arith/ArithOps.h"

#include "ConstantFolding.h"

#include "zolm/IR/Matchers.h"
#include "zolm/IR/PatternMatch.h"

#include <optional>
#include <utility>

namespace zolm {
namespace arith {

using quarn::APInt;

namespace {

/// The constant operand of a two-operand op and the other operand, taking
/// the right-hand constant when both are constants.
std::optional<std::pair<Attribute, Value>> splitConstant(Operation *op) {
  // Side 1 is tried first, and 1 - side then picks the operand that is not the constant. The op
  // must have two operands.
  for (unsigned side : {1u, 0u}) {
    Attribute constant;
    if (matchPattern(op->getOperand(side), m_Constant(&constant)))
      return std::pair(constant, op->getOperand(1 - side));
  }
  return std::nullopt;
}

/// op(op(x, c0), c1) -> op(x, c0 op c1) for an associative and commutative
/// op; the constants may stand on either side. Overflow flags are dropped:
/// the combined constant may overflow where the two steps did not.
template <typename OpT> class ReassociateConstants : public OpRewritePattern<OpT> {
public:
  using Combine = APInt (*)(const APInt &, const APInt &);
  // Combine is a plain function pointer, so the lambdas passed by the derived patterns must not
  // capture anything.
  ReassociateConstants(ZolmContext *context, Combine combine)
      : OpRewritePattern<OpT>(context), combine(combine) {}

  // For addi(addi(x, 3), 5), the outer split gives 5 and the inner addi, the inner split gives 3
  // and x, and the result is addi(x, 8).
  quarn::LogicalResult matchAndRewrite(OpT op, PatternRewriter &rewriter) const override {
    std::optional<std::pair<Attribute, Value>> outer = splitConstant(op.getOperation());
    if (!outer) return rewriter.notifyMatchFailure(op, "no constant operand");
    // Gives null when the value is a block argument or comes from a different op.
    auto inner = outer->second.template getDefiningOp<OpT>();
    if (!inner) return rewriter.notifyMatchFailure(op, "the other operand is not the same op");
    std::optional<std::pair<Attribute, Value>> innerSplit = splitConstant(inner.getOperation());
    if (!innerSplit) return rewriter.notifyMatchFailure(op, "the inner op has no constant operand");
    Type type = op.getType();
    // The inner constant is passed first, in the order the two steps ran. The wrapped result is
    // never empty, so the combiner itself cannot refuse, but the fold as a whole may still give
    // null.
    Attribute combined = detail::constFoldBinaryOp<APInt, APInt>(
        {innerSplit->first, outer->first}, type,
        [&](const APInt &a, const APInt &b) { return std::optional<APInt>(combine(a, b)); });
    auto typed = quarn::dyn_cast_or_null<TypedAttr>(combined);
    if (!typed) return rewriter.notifyMatchFailure(op, "the constants do not combine");
    // Created only after all the checks, so a failed match leaves no stray constant in the IR.
    Value constant = ConstantOp::create(rewriter, op.getLoc(), type, typed);
    // Only the outer op is replaced. The inner one stays for any other users it has, and the new
    // constant stands on the right whichever side the old ones were on.
    rewriter.replaceOpWithNewOp<OpT>(op, innerSplit->second, constant);
    return quarn::success();
  }

private:
  Combine combine;
};

/// addi(addi(x, c0), c1) -> addi(x, c0 + c1)
struct AddIAddConstant : ReassociateConstants<AddIOp> {
  // APInt addition wraps at the bit width, just as the two separate steps would: for i8, 200 + 100
  // gives 44.
  explicit AddIAddConstant(ZolmContext *context)
      : ReassociateConstants(context, [](const APInt &a, const APInt &b) { return a + b; }) {}
};

/// muli(muli(x, c0), c1) -> muli(x, c0 * c1)
struct MulIMulConstant : ReassociateConstants<MulIOp> {
  // The product wraps too, and still agrees with multiplying twice: for i8, 20 * 20 gives 144.
  explicit MulIMulConstant(ZolmContext *context)
      : ReassociateConstants(context, [](const APInt &a, const APInt &b) { return a * b; }) {}
};

/// xori(xori(x, c0), c1) -> xori(x, c0 ^ c1)
struct XOrIXOrConstant : ReassociateConstants<XOrIOp> {
  // Equal constants cancel: 5 ^ 5 is 0, which leaves xori(x, 0).
  explicit XOrIXOrConstant(ZolmContext *context)
      : ReassociateConstants(context, [](const APInt &a, const APInt &b) { return a ^ b; }) {}
};

/// xori(cmpi(p, a, b), true) -> cmpi(!p, a, b)
struct XOrINotCmpI : OpRewritePattern<XOrIOp> {
  using OpRewritePattern::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(XOrIOp op, PatternRewriter &rewriter) const override {
    std::optional<std::pair<Attribute, Value>> split = splitConstant(op.getOperation());
    // The split is tested first because it is dereferenced last. For i1, all ones means true, so
    // the xori is a logical not.
    if (!split || !getElementTypeOrSelf(op.getType()).isSignlessInteger(1) ||
        !detail::isIntOrSplatAllOnes(split->first))
      return rewriter.notifyMatchFailure(op, "not a negation of i1 values");
    auto compare = split->second.getDefiningOp<CmpIOp>();
    if (!compare) return rewriter.notifyMatchFailure(op, "the negated value is not a cmpi");
    // The old cmpi is not changed, as other users may still need its result; a new one is built on
    // the same operands.
    rewriter.replaceOpWithNewOp<CmpIOp>(op, invertPredicate(compare.getPredicate()),
                                        compare.getLhs(), compare.getRhs());
    return quarn::success();
  }
};

/// select(c, 1, 0) -> extui(c); select(c, 0, 1) -> extui(c ^ true), for
/// integer results wider than i1 shaped like the condition.
struct SelectOfOneZeroToExtUI : OpRewritePattern<SelectOp> {
  using OpRewritePattern::OpRewritePattern;
  quarn::LogicalResult matchAndRewrite(SelectOp op, PatternRewriter &rewriter) const override {
    Type type = op.getType();
    Type element = getElementTypeOrSelf(type);
    // An i1 result is left out because extui must widen. The shape test refuses a scalar condition
    // that selects between whole vectors, since extui works element by element.
    if (!element.isSignlessInteger() || element.isSignlessInteger(1) ||
        getI1SameShape(type) != op.getCondition().getType())
      return rewriter.notifyMatchFailure(op, "not an integer result shaped like the condition");
    Attribute onTrue, onFalse;
    if (!matchPattern(op.getTrueValue(), m_Constant(&onTrue)) ||
        !matchPattern(op.getFalseValue(), m_Constant(&onFalse)))
      return rewriter.notifyMatchFailure(op, "the values are not constants");
    // For vectors both constants must be splats; a vector mixing 0 and 1 matches neither form.
    bool direct = detail::isIntOrSplatEqualTo(onTrue, 1) && detail::isIntOrSplatEqualTo(onFalse, 0);
    bool inverted =
        detail::isIntOrSplatEqualTo(onTrue, 0) && detail::isIntOrSplatEqualTo(onFalse, 1);
    if (!direct && !inverted) return rewriter.notifyMatchFailure(op, "the values are not 1 and 0");
    Value condition = op.getCondition();
    if (inverted) {
      // Checked before any op is created, so this failure also leaves the IR untouched.
      TypedAttr allTrue = Builder(op.getContext()).getOneAttr(condition.getType());
      if (!allTrue) return rewriter.notifyMatchFailure(op, "no constant of the condition type");
      Value one = ConstantOp::create(rewriter, op.getLoc(), condition.getType(), allTrue);
      // Negating the condition swaps the two values: for select(c, 0, 1) with c true, c ^ true is
      // false and extends to 0.
      condition = XOrIOp::create(rewriter, op.getLoc(), condition, one);
    }
    // Zero extension is needed here: it turns true into 1, where sign extension would give -1.
    rewriter.replaceOpWithNewOp<ExtUIOp>(op, type, condition);
    return quarn::success();
  }
};

} // namespace

void AddIOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<AddIAddConstant>(context);
}

void MulIOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<MulIMulConstant>(context);
}

void XOrIOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  // The two patterns do not compete for the same operand: the first needs an inner xori, the
  // second an inner cmpi.
  patterns.add<XOrIXOrConstant, XOrINotCmpI>(context);
}

void SelectOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<SelectOfOneZeroToExtUI>(context);
}

} // namespace arith
} // namespace zolm
