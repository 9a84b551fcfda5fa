// The non-template parts of the shared fold helpers.

#include "ConstantFolding.h"

#include "zolm/IR/Matchers.h"

namespace zolm {
namespace arith {
namespace detail {

std::optional<quarn::APInt> getIntOrSplat(Attribute attr) {
  quarn::APInt value;
  // The matcher helper fills value only on success, so its result must be tested before value is
  // used.
  if (!zolm::detail::getIntOrSplatValue(attr, value)) return std::nullopt;
  return value;
}

std::optional<quarn::APFloat> getFloatOrSplat(Attribute attr) {
  // The casts accept null, so a missing operand falls through both tests to nullopt. So does a
  // dense constant whose elements differ.
  if (auto value = quarn::dyn_cast_or_null<FloatAttr>(attr)) return value.getValue();
  if (auto dense = quarn::dyn_cast_or_null<DenseFPElementsAttr>(attr))
    if (dense.isSplat()) return dense.getSplatValue<quarn::APFloat>();
  return std::nullopt;
}

bool isIntOrSplatEqualTo(Attribute attr, int64_t value) {
  // The null test comes first because the matcher is handed the attribute directly.
  return attr && zolm::detail::constant_int_value_matcher(value).match(attr);
}

bool isIntOrSplatAllOnes(Attribute attr) {
  std::optional<quarn::APInt> value = getIntOrSplat(attr);
  // Judged at the constant's own width: 255 qualifies as i8 but not as i16, and for i1 the value 1
  // is already all ones.
  return value && value->isAllOnes();
}

bool isFloatOrSplatEqualTo(Attribute attr, double value) {
  std::optional<quarn::APFloat> constant = getFloatOrSplat(attr);
  if (!constant) return false;
  // The expected value is brought into the constant's own float format first, since a bitwise
  // comparison needs equal formats. Comparing bits keeps 0.0 and -0.0 apart, which == would not.
  quarn::APFloat expected = quarn::APFloat::fromDouble(constant->getSemantics(), value);
  return constant->bitwiseIsEqual(expected);
}

Attribute constFoldSelect(Attribute condition, Attribute trueValue, Attribute falseValue,
                          Type resultType) {
  auto mask = quarn::dyn_cast_or_null<DenseElementsAttr>(condition);
  auto onTrue = quarn::dyn_cast_or_null<DenseElementsAttr>(trueValue);
  auto onFalse = quarn::dyn_cast_or_null<DenseElementsAttr>(falseValue);
  if (!mask || !onTrue || !onFalse || !mask.getElementType().isSignlessInteger(1))
    return Attribute();
  // Both values must have exactly the result type. Together with the element count checked next,
  // this lets the three iterators below advance in step without running past an end.
  if (onTrue.getType() != resultType || onFalse.getType() != resultType) return Attribute();
  ShapedType shaped = staticShapeFor(resultType, mask.getNumElements());
  if (!shaped) return Attribute();
  quarn::SmallVector<Attribute, 8> elements;
  elements.reserve(size_t(mask.getNumElements()));
  auto maskIt = mask.value_begin<bool>();
  auto trueIt = onTrue.value_begin<Attribute>();
  auto falseIt = onFalse.value_begin<Attribute>();
  // Elements are handled as attributes, so integers and floats share this loop. The mask [1, 0, 1]
  // over [a, b, c] and [x, y, z] gives [a, y, c].
  for (int64_t i = 0, e = mask.getNumElements(); i < e; ++i, ++maskIt, ++trueIt, ++falseIt)
    elements.push_back(*maskIt ? *trueIt : *falseIt);
  return DenseElementsAttr::get(shaped, quarn::ArrayRef<Attribute>(elements));
}

} // namespace detail
} // namespace arith
} // namespace zolm
