// The shared element-wise helpers of the arith folds. Every fold over
// constant operands goes through them, so scalars, splats and dense
// constants behave alike: the function runs on each element (once for
// splats) and the result is an attribute of the result type, or null when
// an operand is not a constant of the expected kind, the shapes disagree,
// or the function declines an element.
#ifndef ZOLM_LIB_DIALECT_ARITH_CONSTANTFOLDING_H
#define ZOLM_LIB_DIALECT_ARITH_CONSTANTFOLDING_H

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/DenseElementsAttr.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/SmallVector.h"

#include <optional>

namespace zolm {
namespace arith {
namespace detail {

template <typename T> struct ElementKind;

template <> struct ElementKind<quarn::APInt> {
  static bool isElementType(Type type) { return type.isIntOrIndex(); }
  static std::optional<quarn::APInt> scalar(Attribute attr) {
    if (auto integer = quarn::dyn_cast_or_null<IntegerAttr>(attr)) return integer.getValue();
    return std::nullopt;
  }
  static Type scalarType(Attribute attr) { return quarn::cast<IntegerAttr>(attr).getType(); }
  /// Null when `value` does not fit `type` (another width or kind).
  static Attribute make(Type type, const quarn::APInt &value) {
    return IntegerAttr::get(type, value);
  }
};

template <> struct ElementKind<quarn::APFloat> {
  static bool isElementType(Type type) { return quarn::isa<FloatType>(type); }
  static std::optional<quarn::APFloat> scalar(Attribute attr) {
    if (auto value = quarn::dyn_cast_or_null<FloatAttr>(attr)) return value.getValue();
    return std::nullopt;
  }
  static Type scalarType(Attribute attr) { return quarn::cast<FloatAttr>(attr).getType(); }
  static Attribute make(Type type, const quarn::APFloat &value) {
    return FloatAttr::get(type, value);
  }
};

/// A dense constant whose elements are InT, with a static shape.
template <typename InT> DenseElementsAttr denseOf(Attribute attr) {
  auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(attr);
  if (!dense || !ElementKind<InT>::isElementType(dense.getElementType()))
    return DenseElementsAttr();
  return dense;
}

/// The result shape for dense folds: a vector or ranked tensor of static
/// shape holding `numElements` elements.
inline ShapedType staticShapeFor(Type resultType, int64_t numElements) {
  auto shaped = quarn::dyn_cast<ShapedType>(resultType);
  if (!shaped || !shaped.hasRank() || !shaped.hasStaticShape()) return ShapedType();
  if (shaped.getNumElements() != numElements) return ShapedType();
  return shaped;
}

/// `fn(lhs, rhs) -> std::optional<OutT>` over two constants of one type.
template <typename InT, typename OutT, typename Fn>
Attribute constFoldBinaryOp(quarn::ArrayRef<Attribute> operands, Type resultType, Fn &&fn) {
  if (operands.size() != 2 || !operands[0] || !operands[1] || !resultType) return Attribute();
  using K = ElementKind<InT>;
  if (std::optional<InT> lhs = K::scalar(operands[0])) {
    std::optional<InT> rhs = K::scalar(operands[1]);
    if (!rhs || K::scalarType(operands[0]) != K::scalarType(operands[1]) ||
        quarn::isa<ShapedType>(resultType))
      return Attribute();
    std::optional<OutT> result = fn(*lhs, *rhs);
    return result ? ElementKind<OutT>::make(resultType, *result) : Attribute();
  }
  DenseElementsAttr lhs = denseOf<InT>(operands[0]), rhs = denseOf<InT>(operands[1]);
  if (!lhs || !rhs || lhs.getType() != rhs.getType()) return Attribute();
  ShapedType shaped = staticShapeFor(resultType, lhs.getNumElements());
  if (!shaped) return Attribute();
  if (lhs.isSplat() && rhs.isSplat()) {
    std::optional<OutT> result =
        fn(lhs.template getSplatValue<InT>(), rhs.template getSplatValue<InT>());
    if (!result) return Attribute();
    return DenseElementsAttr::get(shaped, quarn::ArrayRef<OutT>(*result));
  }
  quarn::SmallVector<OutT, 8> results;
  results.reserve(size_t(lhs.getNumElements()));
  auto lhsIt = lhs.template value_begin<InT>();
  for (auto rhsIt = rhs.template value_begin<InT>(), end = rhs.template value_end<InT>();
       rhsIt != end; ++rhsIt, ++lhsIt) {
    std::optional<OutT> result = fn(*lhsIt, *rhsIt);
    if (!result) return Attribute();
    results.push_back(std::move(*result));
  }
  return DenseElementsAttr::get(shaped, quarn::ArrayRef<OutT>(results));
}

/// `fn(value) -> std::optional<OutT>` over one constant.
template <typename InT, typename OutT, typename Fn>
Attribute constFoldUnaryOp(Attribute operand, Type resultType, Fn &&fn) {
  if (!operand || !resultType) return Attribute();
  if (std::optional<InT> value = ElementKind<InT>::scalar(operand)) {
    if (quarn::isa<ShapedType>(resultType)) return Attribute();
    std::optional<OutT> result = fn(*value);
    return result ? ElementKind<OutT>::make(resultType, *result) : Attribute();
  }
  DenseElementsAttr dense = denseOf<InT>(operand);
  if (!dense) return Attribute();
  ShapedType shaped = staticShapeFor(resultType, dense.getNumElements());
  if (!shaped) return Attribute();
  if (dense.isSplat()) {
    std::optional<OutT> result = fn(dense.template getSplatValue<InT>());
    if (!result) return Attribute();
    return DenseElementsAttr::get(shaped, quarn::ArrayRef<OutT>(*result));
  }
  quarn::SmallVector<OutT, 8> results;
  results.reserve(size_t(dense.getNumElements()));
  for (auto it = dense.template value_begin<InT>(), end = dense.template value_end<InT>();
       it != end; ++it) {
    std::optional<OutT> result = fn(*it);
    if (!result) return Attribute();
    results.push_back(std::move(*result));
  }
  return DenseElementsAttr::get(shaped, quarn::ArrayRef<OutT>(results));
}

/// The value of an integer constant or integer splat.
std::optional<quarn::APInt> getIntOrSplat(Attribute attr);
/// The value of a float constant or float splat.
std::optional<quarn::APFloat> getFloatOrSplat(Attribute attr);

/// The integer constant (or splat) is `value`, read at its own width.
bool isIntOrSplatEqualTo(Attribute attr, int64_t value);
bool isIntOrSplatAllOnes(Attribute attr);
/// The float constant (or splat) is exactly `value` (sign of zero included).
bool isFloatOrSplatEqualTo(Attribute attr, double value);

/// `select(condition, t, f)` of three constants: a non-splat i1 condition
/// picks element by element; the values must have the result's type.
Attribute constFoldSelect(Attribute condition, Attribute trueValue, Attribute falseValue,
                          Type resultType);

} // namespace detail
} // namespace arith
} // namespace zolm

#endif // ZOLM_LIB_DIALECT_ARITH_CONSTANTFOLDING_H
