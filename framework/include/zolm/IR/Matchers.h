// Matchers over values, ops and attributes, used as
// `matchPattern(value, m_Constant(&attr))`.
//
// A matcher is any class with `bool match(Operation *)`, `bool match(Value)`
// or `bool match(Attribute)`. Applied to a value, an op matcher looks at the
// value's defining op (block arguments never match). Other libraries add
// their own matchers this way, for example the poison matcher of `ub`, which
// builds on `detail::constant_op_binder`.
//
// A constant is the result of an op with the ConstantLike trait that folds,
// without operands, to one attribute.
#ifndef ZOLM_IR_MATCHERS_H
#define ZOLM_IR_MATCHERS_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Value.h"

#include "quarn/APInt.h"
#include "quarn/Casting.h"
#include "quarn/SmallVector.h"

namespace zolm {

namespace detail {

/// The constant attribute of `op`, or null when `op` is not a constant.
inline Attribute getConstantAttr(Operation *op) {
  if (op->getNumOperands() != 0 || op->getNumResults() != 1 ||
      !op->hasTrait<OpTrait::ConstantLike>())
    return Attribute();
  quarn::SmallVector<OpFoldResult, 1> folded;
  if (quarn::failed(op->fold({}, folded)) || folded.size() != 1)
    return Attribute();
  return folded.front().getAttribute();
}

/// Matches a constant whose attribute is an AttrT and binds it (when
/// `bindValue` is not null).
template <typename AttrT = Attribute> struct constant_op_binder {
  AttrT *bindValue;
  explicit constant_op_binder(AttrT *bindValue = nullptr) : bindValue(bindValue) {}

  bool match(Operation *op) const {
    Attribute attr = getConstantAttr(op);
    if (!attr)
      return false;
    if constexpr (std::is_same_v<AttrT, Attribute>) {
      if (bindValue)
        *bindValue = attr;
      return true;
    } else {
      auto typed = quarn::dyn_cast<AttrT>(attr);
      if (!typed)
        return false;
      if (bindValue)
        *bindValue = typed;
      return true;
    }
  }
};

/// The integer of an IntegerAttr, or of the splat of dense integer elements.
inline bool getIntOrSplatValue(Attribute attr, quarn::APInt &value) {
  if (auto intAttr = quarn::dyn_cast_or_null<IntegerAttr>(attr)) {
    value = intAttr.getValue();
    return true;
  }
  if (auto dense = quarn::dyn_cast_or_null<DenseIntElementsAttr>(attr)) {
    if (!dense.isSplat())
      return false;
    value = dense.getSplatValue<quarn::APInt>();
    return true;
  }
  return false;
}

/// Matches an integer constant (scalar or splat) and binds its value.
struct constant_int_value_binder {
  quarn::APInt *bindValue;
  explicit constant_int_value_binder(quarn::APInt *bindValue) : bindValue(bindValue) {}

  bool match(Attribute attr) const {
    quarn::APInt value;
    if (!getIntOrSplatValue(attr, value))
      return false;
    if (bindValue)
      *bindValue = value;
    return true;
  }
  bool match(Operation *op) const {
    Attribute attr = getConstantAttr(op);
    return attr && match(attr);
  }
};

/// Matches an integer constant (scalar or splat) equal to `expected`.
struct constant_int_value_matcher {
  int64_t expected;
  explicit constant_int_value_matcher(int64_t expected) : expected(expected) {}

  bool match(Attribute attr) const {
    quarn::APInt value;
    if (!getIntOrSplatValue(attr, value))
      return false;
    // Compare at the constant's own width, so that -1 matches all ones.
    if (value.getBitWidth() == 0)
      return expected == 0;
    return value == quarn::APInt(value.getBitWidth(), static_cast<uint64_t>(expected),
                                 /*isSigned=*/true);
  }
  bool match(Operation *op) const {
    Attribute attr = getConstantAttr(op);
    return attr && match(attr);
  }
};

template <typename PatternT>
concept ValueMatcher = requires(PatternT &pattern, Value value) {
  { pattern.match(value) } -> std::convertible_to<bool>;
};
template <typename PatternT>
concept OpMatcher = requires(PatternT &pattern, Operation *op) {
  { pattern.match(op) } -> std::convertible_to<bool>;
};
template <typename PatternT>
concept AttrMatcher = requires(PatternT &pattern, Attribute attr) {
  { pattern.match(attr) } -> std::convertible_to<bool>;
};

} // namespace detail

/// Whether `value` matches: value matchers see it, op matchers see its
/// defining op.
template <typename PatternT> bool matchPattern(Value value, PatternT &&pattern) {
  if (!value)
    return false;
  if constexpr (detail::ValueMatcher<PatternT>) {
    return pattern.match(value);
  } else {
    static_assert(detail::OpMatcher<PatternT>, "a value matcher or an op matcher");
    Operation *op = value.getDefiningOp();
    return op && pattern.match(op);
  }
}
template <typename PatternT> bool matchPattern(Operation *op, PatternT &&pattern) {
  static_assert(detail::OpMatcher<PatternT>, "an op matcher");
  return op && pattern.match(op);
}
template <typename PatternT> bool matchPattern(Attribute attr, PatternT &&pattern) {
  static_assert(detail::AttrMatcher<PatternT>, "an attribute matcher");
  return attr && pattern.match(attr);
}

/// Any constant.
inline detail::constant_op_binder<Attribute> m_Constant() {
  return detail::constant_op_binder<Attribute>();
}
/// A constant whose attribute is an AttrT, bound to `bindValue`.
template <typename AttrT> detail::constant_op_binder<AttrT> m_Constant(AttrT *bindValue) {
  return detail::constant_op_binder<AttrT>(bindValue);
}
/// An integer constant or integer splat constant, its value bound.
inline detail::constant_int_value_binder m_ConstantInt(quarn::APInt *bindValue) {
  return detail::constant_int_value_binder(bindValue);
}
/// An integer constant (or splat) of value 0, or of value 1.
inline detail::constant_int_value_matcher m_Zero() { return detail::constant_int_value_matcher(0); }
inline detail::constant_int_value_matcher m_One() { return detail::constant_int_value_matcher(1); }

} // namespace zolm

#endif // ZOLM_IR_MATCHERS_H
