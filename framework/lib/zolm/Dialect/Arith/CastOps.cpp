// The integer casts: width rules, folds and ranges.

#include "zolm/Dialect/Arith/CastOps.h"

#include "ConstantFolding.h"
#include "IntRangeInference.h"

namespace zolm {
namespace arith {

using quarn::APInt;

namespace {
/// The width of the elements (64 for index).
unsigned elementWidth(Type type) {
  // Vectors and tensors are measured by their element, so vector<4xi8> gives 8. Index has no bit
  // width of its own to ask for and takes its storage width instead.
  Type element = getElementTypeOrSelf(type);
  return element.isIndex() ? IndexType::kInternalStorageBitWidth : element.getIntOrFloatBitWidth();
}

/// Extensions need a wider result, truncations a narrower one.
quarn::LogicalResult verifyWidening(Operation *op, bool wider) {
  // Shared by extsi, extui and trunci, and reads only operand 0 and result 0.
  Type in = op->getOperand(0).getType(), out = op->getResult(0).getType();
  unsigned inWidth = elementWidth(in), outWidth = elementWidth(out);
  // The comparison is strict in both directions, so i32 to i32 is neither a valid extension nor a
  // valid truncation. Index counts as 64 bits here, like i64.
  if (wider ? outWidth > inWidth : outWidth < inWidth) return quarn::success();
  return op->emitOpError() << "result type " << out << " must be " << (wider ? "wider" : "shorter")
                           << " than operand type " << in;
}

// Adapts a plain APInt function to constFoldUnaryOp, which expects an optional result. The wrapped
// function never declines an element, so a null result comes from the operand or the result type:
// not an integer constant, or shapes that don't match.
template <typename Fn> Attribute foldCast(Attribute operand, Type resultType, Fn &&fn) {
  return detail::constFoldUnaryOp<APInt, APInt>(
      operand, resultType, [&](const APInt &value) { return std::optional<APInt>(fn(value)); });
}

// Passes the operand's range to the given rule together with the element width of the result. With
// any other number of ranges nothing is reported and the result stays unconstrained by this op.
void setCastRange(Value result, quarn::ArrayRef<ConstantIntRanges> argRanges,
                  SetIntRangeFn setResultRange,
                  ConstantIntRanges (*infer)(const ConstantIntRanges &, unsigned)) {
  if (argRanges.size() != 1) return;
  setResultRange(result, infer(argRanges[0], elementWidth(result.getType())));
}
} // namespace


// index_cast


quarn::LogicalResult IndexCastOp::verify() const {
  Type in = getElementTypeOrSelf(getIn().getType());
  Type out = getElementTypeOrSelf(getType());
  // Exactly one side must be index. i32 to index passes, while index to index and i32 to i64 are
  // both rejected. For shaped types the element types are compared.
  if (in.isIndex() != out.isIndex()) return quarn::success();
  return emitOpError() << "operand type " << getIn().getType() << " and result type " << getType()
                       << " are cast incompatible";
}

// Tries the constant first and then the round trip through another index_cast. An empty result
// means no fold applied.
OpFoldResult IndexCastOp::fold(FoldAdaptor adaptor) const {
  unsigned width = elementWidth(getType());
  // index_cast(c)
  if (Attribute folded = foldCast(adaptor.getIn(), getType(),
                                  [&](const APInt &v) { return v.sextOrTrunc(width); }))
    return folded;
  // index_cast(index_cast(x)) -> x when the inner cast lost nothing: it
  // widened x to index (or went from index to a type at least as wide).
  if (auto inner = getIn().getDefiningOp<IndexCastOp>()) {
    // For i32 -> index -> i32 the inner width 64 is at least 32, so x is returned. For index ->
    // i32 -> index it is 32 against 64: the upper bits were dropped, and the pair has to stay.
    Value source = inner.getIn();
    if (source.getType() == getType() &&
        elementWidth(inner.getType()) >= elementWidth(source.getType()))
      return source;
  }
  return {};
}

void IndexCastOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                    SetIntRangeFn setResultRange) const {
  if (argRanges.size() != 1) return;
  unsigned width = elementWidth(getType());
  const ConstantIntRanges &in = argRanges[0];
  // The direction of the cast is known only from the widths. Equal widths, such as i64 to index,
  // take the sign-extend branch; narrower results, such as index to i8, take the truncating one.
  setResultRange(getResult(), width >= in.getBitWidth() ? detail::inferSignExtend(in, width)
                                                        : detail::inferTruncate(in, width));
}


// extsi, extui


quarn::LogicalResult ExtSIOp::verify() const { return verifyWidening(getOperation(), true); }

OpFoldResult ExtSIOp::fold(FoldAdaptor adaptor) const {
  unsigned width = elementWidth(getType());
  // extsi(c)
  if (Attribute folded =
          foldCast(adaptor.getIn(), getType(), [&](const APInt &v) { return v.sext(width); }))
    return folded;
  // extsi(extsi(x)) -> extsi(x), in place
  if (auto inner = getIn().getDefiningOp<ExtSIOp>()) {
    // For i8 -> i16 -> i32 this op now reads the i8 directly and keeps its i32 result, so the
    // widening rule still holds. The inner op is left alone because it may have other users.
    getOperation()->setOperand(0, inner.getIn());
    // Returning the op's own result, not another value, reports that the op was changed in place
    // and is not to be replaced.
    return Value(getResult());
  }
  return {};
}

void ExtSIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setCastRange(getResult(), argRanges, setResultRange, &detail::inferSignExtend);
}

quarn::LogicalResult ExtUIOp::verify() const { return verifyWidening(getOperation(), true); }

OpFoldResult ExtUIOp::fold(FoldAdaptor adaptor) const {
  unsigned width = elementWidth(getType());
  // extui(c)
  if (Attribute folded =
          foldCast(adaptor.getIn(), getType(), [&](const APInt &v) { return v.zext(width); }))
    return folded;
  // extui(extui(x)) -> extui(x), in place
  if (auto inner = getIn().getDefiningOp<ExtUIOp>()) {
    // Only an inner extui is matched, so both steps fill with zeros and one wider zero extension
    // gives the same bits. The inner op itself is not touched.
    getOperation()->setOperand(0, inner.getIn());
    return Value(getResult());
  }
  return {};
}

void ExtUIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                SetIntRangeFn setResultRange) const {
  setCastRange(getResult(), argRanges, setResultRange, &detail::inferZeroExtend);
}


// trunci


quarn::LogicalResult TruncIOp::verify() const { return verifyWidening(getOperation(), false); }

OpFoldResult TruncIOp::fold(FoldAdaptor adaptor) const {
  unsigned width = elementWidth(getType());
  // trunci(c)
  if (Attribute folded =
          foldCast(adaptor.getIn(), getType(), [&](const APInt &v) { return v.trunc(width); }))
    return folded;
  Operation *producer = getIn().getDefiningOp();
  // Block arguments have no defining op, and the checks below need one.
  if (!producer) return {};
  // trunci(ext(x)) -> x when x already has the result type
  if (quarn::isa<ExtSIOp, ExtUIOp>(producer) && producer->getOperand(0).getType() == getType())
    return producer->getOperand(0);
  // trunci(trunci(x)) -> trunci(x), in place
  if (auto inner = quarn::dyn_cast<TruncIOp>(producer)) {
    // For i64 -> i32 -> i8 the op now reads the i64 value. Truncation keeps only the low bits, so
    // the middle step has no effect on the result.
    getOperation()->setOperand(0, inner.getIn());
    return Value(getResult());
  }
  return {};
}

void TruncIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                 SetIntRangeFn setResultRange) const {
  setCastRange(getResult(), argRanges, setResultRange, &detail::inferTruncate);
}

} // namespace arith
} // namespace zolm
