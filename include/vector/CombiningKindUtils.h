// What the combining kinds mean: which element types each kind may combine, and the builder that
// combines two values under a kind with the matching `arith` op. Shared by every op that folds many
// values into one (contract, reduction, multi_reduction, outerproduct, scan).
#ifndef VECTOR_COMBININGKINDUTILS_H
#define VECTOR_COMBININGKINDUTILS_H

#include "vector/VectorAttributes.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/Value.h"

namespace zolm {
namespace vector {

/// Combines `value` with `acc` under `kind` by building the `arith` op of the kind at the builder's
/// insertion point (folded at once when `arith` can). `add` and `mul` take the integer form only when
/// both element types are integer or index. `fastmath` (may be null) goes to the float ops only. With a
/// `mask` (i1 of the values' shape), lanes whose bit is off keep `acc`. `value` and `acc` share a type,
/// which is the result's; nothing is checked, so a kind that does not suit the types builds an op that
/// fails verification. A kind outside the enumeration builds nothing and returns null.
Value makeArithReduction(OpBuilder &builder, Location loc, CombiningKind kind, Value value, Value acc,
                         arith::FastMathFlagsAttr fastmath = {}, Value mask = {});

namespace detail {

/// Whether `kind` may combine values of `elementType`: the bitwise and unsigned/signed min/max kinds
/// take integers or index, the float min/max kinds take floats, `add` and `mul` take all three. Kinds
/// outside the enumeration are rejected. Verifiers report their own text on false.
bool isSupportedCombiningKind(CombiningKind kind, Type elementType);

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_COMBININGKINDUTILS_H
