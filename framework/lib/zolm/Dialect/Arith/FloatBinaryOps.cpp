// Folds of the float two-operand ops. Constant folding rounds in the
// operands' semantics; the identities are those that hold for every value
// including NaN, infinities and signed zeros (x + -0.0 is x, x + +0.0 is not
// for x = -0.0).

#include "zolm/Dialect/Arith/BinaryOps.h"

#include "ConstantFolding.h"

#include <utility>

namespace zolm {
namespace arith {

using detail::isFloatOrSplatEqualTo;
using quarn::APFloat;

namespace {
template <typename Fn>
Attribute foldFloats(quarn::ArrayRef<Attribute> operands, Type type, Fn &&fn) {
  return detail::constFoldBinaryOp<APFloat, APFloat>(
      operands, type,
      [&](const APFloat &a, const APFloat &b) { return std::optional<APFloat>(fn(a, b)); });
}
} // namespace

OpFoldResult AddFOp::fold(FoldAdaptor adaptor) const {
  // c0 + c1
  if (Attribute folded = foldFloats(adaptor.getOperands(), getType(),
                                    [](const APFloat &a, const APFloat &b) { return a + b; }))
    return folded;
  // x + -0.0 -> x, -0.0 + x -> x
  if (isFloatOrSplatEqualTo(adaptor.getRhs(), -0.0)) return getLhs();
  if (isFloatOrSplatEqualTo(adaptor.getLhs(), -0.0)) return getRhs();
  return {};
}

OpFoldResult SubFOp::fold(FoldAdaptor adaptor) const {
  // c0 - c1
  if (Attribute folded = foldFloats(adaptor.getOperands(), getType(),
                                    [](const APFloat &a, const APFloat &b) { return a - b; }))
    return folded;
  // x - +0.0 -> x
  if (isFloatOrSplatEqualTo(adaptor.getRhs(), 0.0)) return getLhs();
  return {};
}

OpFoldResult MulFOp::fold(FoldAdaptor adaptor) const {
  // c0 * c1
  if (Attribute folded = foldFloats(adaptor.getOperands(), getType(),
                                    [](const APFloat &a, const APFloat &b) { return a * b; }))
    return folded;
  // x * 1.0 -> x, 1.0 * x -> x
  if (isFloatOrSplatEqualTo(adaptor.getRhs(), 1.0)) return getLhs();
  if (isFloatOrSplatEqualTo(adaptor.getLhs(), 1.0)) return getRhs();
  return {};
}

OpFoldResult DivFOp::fold(FoldAdaptor adaptor) const {
  // c0 / c1 (a zero divisor gives the IEEE infinity or NaN)
  if (Attribute folded = foldFloats(adaptor.getOperands(), getType(),
                                    [](const APFloat &a, const APFloat &b) { return a / b; }))
    return folded;
  // x / 1.0 -> x
  if (isFloatOrSplatEqualTo(adaptor.getRhs(), 1.0)) return getLhs();
  return {};
}

namespace {
/// The folds the four float min/max ops share: constants, op(x, x) -> x
/// (NaN for a NaN x in every form), and an infinite operand.
template <typename OpT>
OpFoldResult foldFloatMinMax(OpT op, typename OpT::FoldAdaptor adaptor,
                             APFloat (*fn)(const APFloat &, const APFloat &), bool isMax,
                             bool propagatesNaN) {
  if (Attribute folded = foldFloats(adaptor.getOperands(), op.getType(), fn)) return folded;
  // op(x, x) -> x
  if (op.getLhs() == op.getRhs()) return op.getLhs();
  for (auto [constant, other] :
       {std::pair(adaptor.getRhs(), op.getLhs()), std::pair(adaptor.getLhs(), op.getRhs())}) {
    std::optional<APFloat> value = detail::getFloatOrSplat(constant);
    if (!value || !value->isInfinity()) continue;
    // The infinity that never wins (-inf for max, +inf for min) leaves x,
    // also a NaN x, but only when NaN propagates: maxnum(NaN, -inf) is -inf.
    bool neverWins = value->isNegative() == isMax;
    if (neverWins && propagatesNaN) return other;
    // The infinity that always wins is the answer unless a NaN x would be.
    if (!neverWins && !propagatesNaN) return constant;
  }
  return {};
}
} // namespace

OpFoldResult MaximumFOp::fold(FoldAdaptor adaptor) const {
  return foldFloatMinMax(*this, adaptor, &quarn::maximum, /*isMax=*/true, /*propagatesNaN=*/true);
}
OpFoldResult MinimumFOp::fold(FoldAdaptor adaptor) const {
  return foldFloatMinMax(*this, adaptor, &quarn::minimum, /*isMax=*/false, /*propagatesNaN=*/true);
}
OpFoldResult MaxNumFOp::fold(FoldAdaptor adaptor) const {
  return foldFloatMinMax(*this, adaptor, &quarn::maxnum, /*isMax=*/true, /*propagatesNaN=*/false);
}
OpFoldResult MinNumFOp::fold(FoldAdaptor adaptor) const {
  return foldFloatMinMax(*this, adaptor, &quarn::minnum, /*isMax=*/false, /*propagatesNaN=*/false);
}

} // namespace arith
} // namespace zolm
