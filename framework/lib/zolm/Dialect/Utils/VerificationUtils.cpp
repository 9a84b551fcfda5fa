// Checks that op verifiers share.

#include "zolm/Dialect/Utils/VerificationUtils.h"

#include "zolm/IR/Operation.h"

namespace zolm {

// Compares the element types of two shaped types and, if they differ, emits an op error that calls
// the operands by the names passed in; shapes are not compared.
quarn::LogicalResult verifyElementTypesMatch(Operation *op, ShapedType lhs, ShapedType rhs,
                                             quarn::StringRef lhsName, quarn::StringRef rhsName) {
  Type lhsElement = lhs.getElementType();
  Type rhsElement = rhs.getElementType();
  if (lhsElement == rhsElement) return quarn::success();
  return op->emitOpError() << lhsName << " and " << rhsName
                           << " must have the same element type, but got " << lhsElement << " and "
                           << rhsElement;
}

} // namespace zolm
