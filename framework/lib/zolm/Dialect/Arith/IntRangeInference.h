// Ranges of the results of integer arith ops from the ranges of their
// operands. Each function is sound: every value the op can produce lies in
// the answer; an operation that may wrap answers the full range of the
// reading (signed or unsigned) in which it may wrap. Operands of unequal
// widths give no answer.
#ifndef ZOLM_LIB_DIALECT_ARITH_INTRANGEINFERENCE_H
#define ZOLM_LIB_DIALECT_ARITH_INTRANGEINFERENCE_H

#include "zolm/Dialect/Arith/ArithEnums.h"

#include "zolm/Analysis/IntRange/ConstantIntRanges.h"

#include <optional>

namespace zolm {
namespace arith {
namespace detail {

using Ranges = ConstantIntRanges;

std::optional<Ranges> inferAdd(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferSub(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferMul(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferAnd(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferOr(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferXor(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferMinS(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferMaxS(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferMinU(const Ranges &lhs, const Ranges &rhs);
std::optional<Ranges> inferMaxU(const Ranges &lhs, const Ranges &rhs);
/// i1 ranges: the constant when the predicate is decided by the ranges.
std::optional<Ranges> inferCmp(CmpIPredicate pred, const Ranges &lhs, const Ranges &rhs);

Ranges inferSignExtend(const Ranges &value, unsigned width);
Ranges inferZeroExtend(const Ranges &value, unsigned width);
Ranges inferTruncate(const Ranges &value, unsigned width);

} // namespace detail
} // namespace arith
} // namespace zolm

#endif // ZOLM_LIB_DIALECT_ARITH_INTRANGEINFERENCE_H
