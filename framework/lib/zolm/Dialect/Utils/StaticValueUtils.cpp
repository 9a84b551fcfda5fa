// Conversions between the mixed and the split form of static/dynamic lists.

#include "zolm/Dialect/Utils/StaticValueUtils.h"

#include "zolm/IR/Matchers.h"

#include <cassert>

namespace zolm {

// Converts between two forms of an index list: the mixed form, where each entry is an attribute or
// an SSA value, and the split form, where an integer list marks dynamic positions with kDynamic
// and a second list holds their values in order. Reading a constant goes through
// getConstantIntValue, on which the comparisons and the splitting are built. getMixedValues joins
// the split form and the dispatch functions take it apart again.
std::optional<int64_t> getConstantIntValue(OpFoldResult ofr) {
  if (Value value = ofr.getValue()) {
    quarn::APInt constant;
    // A value counts as constant when the matcher finds an integer constant behind it, so SSA
    // constants and attributes are read alike.
    if (!matchPattern(value, m_ConstantInt(&constant))) return std::nullopt;
    return constant.trySExtValue();
  }
  // An empty entry has a null attribute and ends up as no constant.
  if (auto attr = quarn::dyn_cast_or_null<IntegerAttr>(ofr.getAttribute()))
    return attr.getValue().trySExtValue();
  return std::nullopt;
}

// All or nothing: one entry that is not constant discards the whole result. An empty input gives
// an empty list, which differs from no result.
std::optional<quarn::SmallVector<int64_t, 4>>
getConstantIntValues(quarn::ArrayRef<OpFoldResult> ofrs) {
  quarn::SmallVector<int64_t, 4> values;
  values.reserve(ofrs.size());
  for (OpFoldResult ofr : ofrs) {
    std::optional<int64_t> value = getConstantIntValue(ofr);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

bool isConstantIntValue(OpFoldResult ofr, int64_t value) {
  std::optional<int64_t> constant = getConstantIntValue(ofr);
  return constant && *constant == value;
}

// True for an empty list.
bool areAllConstantIntValue(quarn::ArrayRef<OpFoldResult> ofrs, int64_t value) {
  for (OpFoldResult ofr : ofrs)
    if (!isConstantIntValue(ofr, value)) return false;
  return true;
}

bool isEqualConstantIntOrValue(OpFoldResult a, OpFoldResult b) {
  std::optional<int64_t> constantA = getConstantIntValue(a);
  std::optional<int64_t> constantB = getConstantIntValue(b);
  // Only the numbers are compared, so an i64 attribute 4 equals an index constant op producing 4.
  if (constantA && constantB) return *constantA == *constantB;
  // Without two constants, equality means the same handle; two separate ops computing the same
  // number count as different.
  return a == b;
}

bool isEqualConstantIntOrValueArray(quarn::ArrayRef<OpFoldResult> a,
                                    quarn::ArrayRef<OpFoldResult> b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!isEqualConstantIntOrValue(a[i], b[i])) return false;
  return true;
}

// Accepts any constant, not only integers, so the attribute returned need not be an IntegerAttr.
OpFoldResult getAsOpFoldResult(Value value) {
  Attribute attr;
  if (matchPattern(value, m_Constant(&attr))) return attr;
  return value;
}

quarn::SmallVector<OpFoldResult, 4> getAsOpFoldResult(ValueRange values) {
  quarn::SmallVector<OpFoldResult, 4> result;
  result.reserve(values.size());
  for (Value value : values) result.push_back(getAsOpFoldResult(value));
  return result;
}

quarn::SmallVector<OpFoldResult, 4> getAsOpFoldResult(ArrayAttr attr) {
  quarn::SmallVector<OpFoldResult, 4> result;
  result.reserve(attr.size());
  for (Attribute element : attr) result.push_back(element);
  return result;
}

// The attribute has index type, while getMixedValues creates i64 ones. The two differ as
// attributes even for equal numbers, so compare them with isEqualConstantIntOrValue.
OpFoldResult getAsIndexOpFoldResult(ZolmContext *ctx, int64_t value) {
  return IntegerAttr::get(IndexType::get(ctx), value);
}

quarn::SmallVector<OpFoldResult, 4> getAsIndexOpFoldResult(ZolmContext *ctx,
                                                           quarn::ArrayRef<int64_t> values) {
  quarn::SmallVector<OpFoldResult, 4> result;
  result.reserve(values.size());
  for (int64_t value : values) result.push_back(getAsIndexOpFoldResult(ctx, value));
  return result;
}

// Static [4, kDynamic, 8] with dynamic [v] gives [4, v, 8].
quarn::SmallVector<OpFoldResult, 4> getMixedValues(quarn::ArrayRef<int64_t> staticValues,
                                                   ValueRange dynamicValues, ZolmContext *ctx) {
  quarn::SmallVector<OpFoldResult, 4> result;
  result.reserve(staticValues.size());
  IntegerType i64 = IntegerType::get(ctx, 64);
  size_t next = 0;
  for (int64_t value : staticValues) {
    // Dynamic values are consumed strictly left to right, so their order must follow that of the
    // markers.
    if (value == ShapedType::kDynamic && next < dynamicValues.size())
      result.push_back(dynamicValues[next++]);
    else
      result.push_back(IntegerAttr::get(i64, value));
  }
  return result;
}

quarn::SmallVector<OpFoldResult, 4> getMixedValues(quarn::ArrayRef<int64_t> staticValues,
                                                   ValueRange dynamicValues, Builder &builder) {
  return getMixedValues(staticValues, dynamicValues, builder.getContext());
}

// Appends one static entry per call but a dynamic one only for an SSA value. A value stays dynamic
// even if a constant defines it; run it through getAsOpFoldResult first to make it static.
void dispatchIndexOpFoldResult(OpFoldResult ofr, quarn::SmallVectorImpl<Value> &dynamicValues,
                               quarn::SmallVectorImpl<int64_t> &staticValues) {
  if (Value value = ofr.getValue()) {
    dynamicValues.push_back(value);
    staticValues.push_back(ShapedType::kDynamic);
    return;
  }
  std::optional<int64_t> constant = getConstantIntValue(ofr);
  assert(constant && "static entries are integers of at most 64 bits");
  staticValues.push_back(constant.value_or(ShapedType::kDynamic));
}

void dispatchIndexOpFoldResults(quarn::ArrayRef<OpFoldResult> ofrs,
                                quarn::SmallVectorImpl<Value> &dynamicValues,
                                quarn::SmallVectorImpl<int64_t> &staticValues) {
  for (OpFoldResult ofr : ofrs) dispatchIndexOpFoldResult(ofr, dynamicValues, staticValues);
}

std::pair<quarn::SmallVector<int64_t, 4>, quarn::SmallVector<Value, 4>>
decomposeMixedValues(quarn::ArrayRef<OpFoldResult> mixedValues) {
  std::pair<quarn::SmallVector<int64_t, 4>, quarn::SmallVector<Value, 4>> result;
  result.first.reserve(mixedValues.size());
  // The pair holds static entries first and dynamic values second, the reverse of the argument
  // order here.
  for (OpFoldResult ofr : mixedValues) dispatchIndexOpFoldResult(ofr, result.second, result.first);
  return result;
}

} // namespace zolm
