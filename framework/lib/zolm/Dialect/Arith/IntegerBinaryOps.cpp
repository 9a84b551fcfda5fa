// Folds and range inference of the integer two-operand ops. Each fold tries
// constant operands first, then the identities, cheapest first; the
// commutative ops look for an identity constant on either side (operands
// keep their order).

#include "zolm/Dialect/Arith/BinaryOps.h"

#include "ConstantFolding.h"
#include "IntRangeInference.h"

#include <utility>

namespace zolm {
namespace arith {

using detail::constFoldBinaryOp;
using detail::isIntOrSplatAllOnes;
using detail::isIntOrSplatEqualTo;
using quarn::APInt;

namespace {
template <typename Fn> Attribute foldInts(quarn::ArrayRef<Attribute> operands, Type type, Fn &&fn) {
  return constFoldBinaryOp<APInt, APInt>(operands, type, [&](const APInt &a, const APInt &b) {
    return std::optional<APInt>(fn(a, b));
  });
}

/// Calls `setResultRange` with `infer`'s answer for two operand ranges.
void setBinaryRange(Value result, quarn::ArrayRef<ConstantIntRanges> argRanges,
                    SetIntRangeFn setResultRange,
                    std::optional<ConstantIntRanges> (*infer)(const ConstantIntRanges &,
                                                              const ConstantIntRanges &)) {
  if (argRanges.size() != 2) return;
  if (std::optional<ConstantIntRanges> ranges = infer(argRanges[0], argRanges[1]))
    setResultRange(result, *ranges);
}
} // namespace


// addi, subi, muli


OpFoldResult AddIOp::fold(FoldAdaptor adaptor) const {
  // c0 + c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a + b; }))
    return folded;
  // x + 0 -> x, 0 + x -> x
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return getLhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 0)) return getRhs();
  // (a - b) + b -> a
  if (auto sub = getLhs().getDefiningOp<SubIOp>(); sub && sub.getRhs() == getRhs())
    return sub.getLhs();
  // b + (a - b) -> a
  if (auto sub = getRhs().getDefiningOp<SubIOp>(); sub && sub.getRhs() == getLhs())
    return sub.getLhs();
  return {};
}

void AddIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferAdd);
}

OpFoldResult SubIOp::fold(FoldAdaptor adaptor) const {
  // c0 - c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a - b; }))
    return folded;
  // x - 0 -> x
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return getLhs();
  // x - x -> 0 (of the result type, a splat for vectors)
  if (getLhs() == getRhs())
    if (TypedAttr zero = Builder(getContext()).getZeroAttr(getType())) return zero;
  // (a + b) - b -> a, (b + a) - b -> a
  if (auto add = getLhs().getDefiningOp<AddIOp>()) {
    if (add.getRhs() == getRhs()) return add.getLhs();
    if (add.getLhs() == getRhs()) return add.getRhs();
  }
  // a - (a - b) -> b
  if (auto sub = getRhs().getDefiningOp<SubIOp>(); sub && sub.getLhs() == getLhs())
    return sub.getRhs();
  return {};
}

void SubIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferSub);
}

OpFoldResult MulIOp::fold(FoldAdaptor adaptor) const {
  // c0 * c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a * b; }))
    return folded;
  // x * 0 -> 0, 0 * x -> 0
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return adaptor.getRhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 0)) return adaptor.getLhs();
  // x * 1 -> x, 1 * x -> x
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 1)) return getLhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 1)) return getRhs();
  return {};
}

void MulIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferMul);
}


// andi, ori, xori


OpFoldResult AndIOp::fold(FoldAdaptor adaptor) const {
  // c0 & c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a & b; }))
    return folded;
  // x & 0 -> 0, 0 & x -> 0
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return adaptor.getRhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 0)) return adaptor.getLhs();
  // x & ~0 -> x, ~0 & x -> x
  if (isIntOrSplatAllOnes(adaptor.getRhs())) return getLhs();
  if (isIntOrSplatAllOnes(adaptor.getLhs())) return getRhs();
  // x & x -> x
  if (getLhs() == getRhs()) return getLhs();
  return {};
}

void AndIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferAnd);
}

OpFoldResult OrIOp::fold(FoldAdaptor adaptor) const {
  // c0 | c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a | b; }))
    return folded;
  // x | 0 -> x, 0 | x -> x
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return getLhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 0)) return getRhs();
  // x | ~0 -> ~0, ~0 | x -> ~0
  if (isIntOrSplatAllOnes(adaptor.getRhs())) return adaptor.getRhs();
  if (isIntOrSplatAllOnes(adaptor.getLhs())) return adaptor.getLhs();
  // x | x -> x
  if (getLhs() == getRhs()) return getLhs();
  return {};
}

void OrIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                              SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferOr);
}

OpFoldResult XOrIOp::fold(FoldAdaptor adaptor) const {
  // c0 ^ c1
  if (Attribute folded = foldInts(adaptor.getOperands(), getType(),
                                  [](const APInt &a, const APInt &b) { return a ^ b; }))
    return folded;
  // x ^ 0 -> x, 0 ^ x -> x
  if (isIntOrSplatEqualTo(adaptor.getRhs(), 0)) return getLhs();
  if (isIntOrSplatEqualTo(adaptor.getLhs(), 0)) return getRhs();
  // x ^ x -> 0
  if (getLhs() == getRhs())
    if (TypedAttr zero = Builder(getContext()).getZeroAttr(getType())) return zero;
  // (a ^ b) ^ b -> a, (b ^ a) ^ b -> a
  if (auto inner = getLhs().getDefiningOp<XOrIOp>()) {
    if (inner.getRhs() == getRhs()) return inner.getLhs();
    if (inner.getLhs() == getRhs()) return inner.getRhs();
  }
  return {};
}

void XOrIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferXor);
}


// maxsi, maxui, minsi, minui


namespace {
/// The folds the four min/max ops share: constants, op(x, x) -> x, and the
/// extreme values of the reading (max with the largest value is that value,
/// max with the smallest is x; min likewise).
template <typename OpT>
OpFoldResult foldMinMax(OpT op, typename OpT::FoldAdaptor adaptor,
                        bool (*pickLhs)(const APInt &, const APInt &), APInt (*absorbing)(unsigned),
                        APInt (*identity)(unsigned)) {
  if (Attribute folded =
          foldInts(adaptor.getOperands(), op.getType(),
                   [&](const APInt &a, const APInt &b) { return pickLhs(a, b) ? a : b; }))
    return folded;
  // op(x, x) -> x
  if (op.getLhs() == op.getRhs()) return op.getLhs();
  // The constant may stand on either side.
  for (auto [constant, other] :
       {std::pair(adaptor.getRhs(), op.getLhs()), std::pair(adaptor.getLhs(), op.getRhs())}) {
    std::optional<APInt> value = detail::getIntOrSplat(constant);
    if (!value || value->getBitWidth() == 0) continue;
    unsigned width = value->getBitWidth();
    // max(x, MAX) -> MAX, min(x, MIN) -> MIN
    if (*value == absorbing(width)) return constant;
    // max(x, MIN) -> x, min(x, MAX) -> x
    if (*value == identity(width)) return other;
  }
  return {};
}
} // namespace

OpFoldResult MaxSIOp::fold(FoldAdaptor adaptor) const {
  return foldMinMax(
      *this, adaptor, [](const APInt &a, const APInt &b) { return a.sge(b); },
      &APInt::getSignedMaxValue, &APInt::getSignedMinValue);
}
void MaxSIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferMaxS);
}

OpFoldResult MaxUIOp::fold(FoldAdaptor adaptor) const {
  return foldMinMax(
      *this, adaptor, [](const APInt &a, const APInt &b) { return a.uge(b); }, &APInt::getMaxValue,
      &APInt::getMinValue);
}
void MaxUIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferMaxU);
}

OpFoldResult MinSIOp::fold(FoldAdaptor adaptor) const {
  return foldMinMax(
      *this, adaptor, [](const APInt &a, const APInt &b) { return a.sle(b); },
      &APInt::getSignedMinValue, &APInt::getSignedMaxValue);
}
void MinSIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferMinS);
}

OpFoldResult MinUIOp::fold(FoldAdaptor adaptor) const {
  return foldMinMax(
      *this, adaptor, [](const APInt &a, const APInt &b) { return a.ule(b); }, &APInt::getMinValue,
      &APInt::getMaxValue);
}
void MinUIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setBinaryRange(getResult(), argRanges, setResultRange, &detail::inferMinU);
}

} // namespace arith
} // namespace zolm
