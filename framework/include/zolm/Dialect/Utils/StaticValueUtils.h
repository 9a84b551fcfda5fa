// Static and dynamic values side by side: an OpFoldResult is either a
// constant (an integer attribute) or an SSA value. Ops that take offsets,
// sizes, positions and the like keep the constants in a static list, with
// `kDynamic` in the slots whose values are operands; these helpers convert
// between that split form and the mixed form.
#ifndef ZOLM_DIALECT_UTILS_STATICVALUEUTILS_H
#define ZOLM_DIALECT_UTILS_STATICVALUEUTILS_H

#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace zolm {

/// The integer that `ofr` is known to hold: an integer attribute of at most
/// 64 bits, or a value produced by a constant-like op whose attribute is
/// such an integer or a splat of one (sign-extended).
std::optional<int64_t> getConstantIntValue(OpFoldResult ofr);
/// Each entry's constant, or nothing when some entry is not constant.
std::optional<quarn::SmallVector<int64_t, 4>> getConstantIntValues(quarn::ArrayRef<OpFoldResult> ofrs);

/// Whether `ofr` is known to hold `value`.
bool isConstantIntValue(OpFoldResult ofr, int64_t value);
/// Whether every entry is known to hold `value`.
bool areAllConstantIntValue(quarn::ArrayRef<OpFoldResult> ofrs, int64_t value);
/// Whether `a` and `b` are the same constant or the same value.
bool isEqualConstantIntOrValue(OpFoldResult a, OpFoldResult b);
/// Entry by entry; lists of different lengths differ.
bool isEqualConstantIntOrValueArray(quarn::ArrayRef<OpFoldResult> a,
                                    quarn::ArrayRef<OpFoldResult> b);

/// The constant attribute of a value produced by a constant-like op, else
/// the value itself.
OpFoldResult getAsOpFoldResult(Value value);
quarn::SmallVector<OpFoldResult, 4> getAsOpFoldResult(ValueRange values);
/// The elements of an array attribute.
quarn::SmallVector<OpFoldResult, 4> getAsOpFoldResult(ArrayAttr attr);
/// `value` as an index attribute.
OpFoldResult getAsIndexOpFoldResult(ZolmContext *ctx, int64_t value);
quarn::SmallVector<OpFoldResult, 4> getAsIndexOpFoldResult(ZolmContext *ctx,
                                                           quarn::ArrayRef<int64_t> values);

/// The mixed form of a static list and its dynamic values: each `kDynamic`
/// slot takes the next value, every other entry becomes an i64 integer
/// attribute. A `kDynamic` slot left without a value (only in IR that fails
/// verification) keeps `kDynamic` as its attribute.
quarn::SmallVector<OpFoldResult, 4> getMixedValues(quarn::ArrayRef<int64_t> staticValues,
                                                   ValueRange dynamicValues, ZolmContext *ctx);
quarn::SmallVector<OpFoldResult, 4> getMixedValues(quarn::ArrayRef<int64_t> staticValues,
                                                   ValueRange dynamicValues, Builder &builder);

/// The split form: integer attributes go to `staticValues`, values to
/// `dynamicValues` with `kDynamic` in their static slot. An attribute that
/// is not an integer of at most 64 bits (a programmer error) is asserted.
void dispatchIndexOpFoldResult(OpFoldResult ofr, quarn::SmallVectorImpl<Value> &dynamicValues,
                               quarn::SmallVectorImpl<int64_t> &staticValues);
void dispatchIndexOpFoldResults(quarn::ArrayRef<OpFoldResult> ofrs,
                                quarn::SmallVectorImpl<Value> &dynamicValues,
                                quarn::SmallVectorImpl<int64_t> &staticValues);

/// The split form as a pair (static list with `kDynamic`, values): the
/// inverse of getMixedValues (values stay values, constant or not).
std::pair<quarn::SmallVector<int64_t, 4>, quarn::SmallVector<Value, 4>>
decomposeMixedValues(quarn::ArrayRef<OpFoldResult> mixedValues);

/// The value of `ofr`, creating an `arith.constant` of index type at the
/// builder's insertion point for an attribute.
Value getValueOrCreateConstantIndexOp(OpBuilder &builder, Location loc, OpFoldResult ofr);
quarn::SmallVector<Value, 4> getValueOrCreateConstantIndexOp(OpBuilder &builder, Location loc,
                                                             quarn::ArrayRef<OpFoldResult> ofrs);

} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_STATICVALUEUTILS_H
