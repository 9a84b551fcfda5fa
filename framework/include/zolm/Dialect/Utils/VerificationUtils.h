// Checks that op verifiers share.
#ifndef ZOLM_DIALECT_UTILS_VERIFICATIONUTILS_H
#define ZOLM_DIALECT_UTILS_VERIFICATIONUTILS_H

#include "zolm/IR/BuiltinTypeInterfaces.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

namespace zolm {

class Operation;

/// Succeeds when `lhs` and `rhs` have the same element type (a memref of
/// vectors never matches a vector of scalars); otherwise reports through
/// `op` "<lhsName> and <rhsName> must have the same element type, but got
/// <lhs element type> and <rhs element type>" and fails.
quarn::LogicalResult verifyElementTypesMatch(Operation *op, ShapedType lhs, ShapedType rhs,
                                             quarn::StringRef lhsName, quarn::StringRef rhsName);

} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_VERIFICATIONUTILS_H
