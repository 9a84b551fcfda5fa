// Signed and unsigned integer ranges

#include "zolm/Analysis/IntRange/ConstantIntRanges.h"

#include "zolm/IR/BuiltinTypes.h"

#include "quarn/raw_ostream.h"

using namespace zolm;
using quarn::APInt;

// Bounds an integer of fixed width twice, by an unsigned and a signed interval with inclusive
// ends, and a value must lie in both. When only one interval is given, the factories derive the
// other from it, or use the full range if the sign bit differs between the ends. Union widens the
// intervals, while intersection narrows them and may leave one inverted, which is how an empty
// range is represented.
ConstantIntRanges::ConstantIntRanges(const APInt &umin, const APInt &umax, const APInt &smin,
                                     const APInt &smax)
    : uminVal(umin), umaxVal(umax), sminVal(smin), smaxVal(smax) {
  assert(umin.getBitWidth() == umax.getBitWidth() && umin.getBitWidth() == smin.getBitWidth() &&
         umin.getBitWidth() == smax.getBitWidth() && "ranges of one bit width");
}

ConstantIntRanges ConstantIntRanges::maxRange(unsigned bitwidth) {
  return ConstantIntRanges(APInt::getZero(bitwidth), APInt::getMaxValue(bitwidth),
                           APInt::getSignedMinValue(bitwidth), APInt::getSignedMaxValue(bitwidth));
}

ConstantIntRanges ConstantIntRanges::constant(const APInt &value) {
  return ConstantIntRanges(value, value, value, value);
}

ConstantIntRanges ConstantIntRanges::range(const APInt &min, const APInt &max, bool isSigned) {
  return isSigned ? fromSigned(min, max) : fromUnsigned(min, max);
}

// In 8 bits, [-3, -1] has the unsigned patterns 253 to 255 and keeps its order. [-1, 1] covers
// 255, 0 and 1, which no single unsigned interval holds tightly, so that side becomes [0, 255].
ConstantIntRanges ConstantIntRanges::fromSigned(const APInt &smin, const APInt &smax) {
  unsigned width = smin.getBitWidth();
  // Both non-negative or both negative: the unsigned order agrees.
  if (smin.isNegative() == smax.isNegative() && smin.sle(smax))
    return ConstantIntRanges(smin, smax, smin, smax);
  return ConstantIntRanges(APInt::getZero(width), APInt::getMaxValue(width), smin, smax);
}

// In 8 bits, [100, 200] crosses from 127 to -128 when read as signed, so the signed side becomes
// [-128, 127]. An inverted pair fails the order test and stays inverted, so isEmpty reports it.
ConstantIntRanges ConstantIntRanges::fromUnsigned(const APInt &umin, const APInt &umax) {
  unsigned width = umin.getBitWidth();
  if (umin.isNegative() == umax.isNegative() && umin.ule(umax))
    return ConstantIntRanges(umin, umax, umin, umax);
  return ConstantIntRanges(umin, umax, APInt::getSignedMinValue(width),
                           APInt::getSignedMaxValue(width));
}

// The result is the hull and may admit values of neither operand: [0, 2] and [8, 9] give [0, 9].
ConstantIntRanges ConstantIntRanges::rangeUnion(const ConstantIntRanges &other) const {
  auto pick = [](const APInt &a, const APInt &b, bool takeFirst) -> const APInt & {
    return takeFirst ? a : b;
  };
  return ConstantIntRanges(pick(uminVal, other.uminVal, uminVal.ule(other.uminVal)),
                           pick(umaxVal, other.umaxVal, umaxVal.uge(other.umaxVal)),
                           pick(sminVal, other.sminVal, sminVal.sle(other.sminVal)),
                           pick(smaxVal, other.smaxVal, smaxVal.sge(other.smaxVal)));
}

// Takes the larger minimum and the smaller maximum. Disjoint operands are not rejected: [0, 2] and
// [8, 9] give the inverted [8, 2].
ConstantIntRanges ConstantIntRanges::intersection(const ConstantIntRanges &other) const {
  auto pick = [](const APInt &a, const APInt &b, bool takeFirst) -> const APInt & {
    return takeFirst ? a : b;
  };
  return ConstantIntRanges(pick(uminVal, other.uminVal, uminVal.uge(other.uminVal)),
                           pick(umaxVal, other.umaxVal, umaxVal.ule(other.umaxVal)),
                           pick(sminVal, other.sminVal, sminVal.sge(other.sminVal)),
                           pick(smaxVal, other.smaxVal, smaxVal.sle(other.smaxVal)));
}

// One inverted interval is enough, since a value has to satisfy both.
bool ConstantIntRanges::isEmpty() const { return uminVal.ugt(umaxVal) || sminVal.sgt(smaxVal); }

std::optional<APInt> ConstantIntRanges::getConstantValue() const {
  if (uminVal == umaxVal)
    return uminVal;
  // Either interval can pin the value alone, even while the other is still wide.
  if (sminVal == smaxVal)
    return sminVal;
  return std::nullopt;
}

// Shaped types answer for their elements, and index counts as 64 bits. Zero means that the type
// has no integer width, which callers must check for.
unsigned ConstantIntRanges::getStorageBitwidth(Type type) {
  if (auto shaped = quarn::dyn_cast<ShapedType>(type))
    type = shaped.getElementType();
  if (quarn::isa<IndexType>(type))
    return 64;
  if (auto integer = quarn::dyn_cast<IntegerType>(type))
    return integer.getWidth();
  return 0;
}

bool ConstantIntRanges::operator==(const ConstantIntRanges &other) const {
  // The widths are compared first, so bounds of different widths never meet.
  return getBitWidth() == other.getBitWidth() && uminVal == other.uminVal &&
         umaxVal == other.umaxVal && sminVal == other.sminVal && smaxVal == other.smaxVal;
}

void ConstantIntRanges::print(quarn::raw_ostream &os) const {
  os << "unsigned(";
  uminVal.print(os, /*isSigned=*/false);
  os << ", ";
  umaxVal.print(os, /*isSigned=*/false);
  os << ") signed(";
  sminVal.print(os, /*isSigned=*/true);
  os << ", ";
  smaxVal.print(os, /*isSigned=*/true);
  os << ')';
}

quarn::raw_ostream &zolm::operator<<(quarn::raw_ostream &os, const ConstantIntRanges &ranges) {
  ranges.print(os);
  return os;
}
