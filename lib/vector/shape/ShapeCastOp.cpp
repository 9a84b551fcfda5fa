// vector.shape_cast: builders, verification, integer ranges, assembly, and the order test that the
// reshape and transpose folds share.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/Dialect/Utils/VerificationUtils.h"
#include "zolm/IR/OpImplementation.h"

#include <algorithm>

namespace zolm {
namespace vector {

// Lets a cast change the shape of a vector but not its elements or their row-major order. The
// verifier compares only element type, element count and number of scalable dimensions, so the
// shapes themselves need no common factor structure. keepsNonUnitDimOrder answers the related
// question for a transpose: ShapeCastOp::fold reads through one only when this test holds, since
// the transpose then acts as a plain reshape.
bool keepsNonUnitDimOrder(quarn::ArrayRef<int64_t> permutation, VectorType inputType) {
  quarn::ArrayRef<int64_t> shape = inputType.getShape();
  quarn::ArrayRef<bool> scalable = inputType.getScalableDims();
  int64_t highest = 0;
  for (int64_t dim : permutation) {
    if (dim < 0 || dim >= inputType.getRank()) return false;
    // A `[1]` dimension holds vscale elements, so moving it would reorder them.
    if (shape[dim] == 1 && !scalable[dim]) continue;
    // Unit dimensions were skipped, so only the others must come in rising order. For shape 4x1x3,
    // [1, 0, 2] visits 0 then 2 and passes, while [2, 1, 0] visits 2 then 0 and fails.
    if (dim < highest) return false;
    highest = std::max(highest, dim);
  }
  return true;
}

void ShapeCastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

void ShapeCastOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}

void ShapeCastOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                    SetIntRangeFn setResultRange) const {
  // Reshaping changes no element value, so the operand's range holds for the result too.
  setResultRange(getResult(), argRanges.front());
}

quarn::LogicalResult ShapeCastOp::verify() const {
  VectorType sourceType = getSourceVectorType();
  VectorType resultType = getResultVectorType();
  if (quarn::failed(
          verifyElementTypesMatch(getOperation(), sourceType, resultType, "source", "result")))
    return quarn::failure();
  int64_t sourceCount = sourceType.getNumElements();
  int64_t resultCount = resultType.getNumElements();
  if (sourceCount != resultCount)
    return emitOpError() << "has different number of elements at source (" << sourceCount
                         << ") and result (" << resultCount << ")";
  // Only the number of scalable dimensions is compared, not their positions, so a cast may move
  // the flag to another dimension.
  unsigned sourceScalable = sourceType.getNumScalableDims();
  unsigned resultScalable = resultType.getNumScalableDims();
  if (sourceScalable != resultScalable)
    return emitOpError() << "has different number of scalable dims at source (" << sourceScalable
                         << ") and result (" << resultScalable << ")";
  return quarn::success();
}

quarn::ParseResult ShapeCastOp::parse(OpAsmParser &parser, OperationState &state) {
  return detail::parseCastLikeOp<VectorType>(parser, state);
}

void ShapeCastOp::print(OpAsmPrinter &printer) const { detail::printCastLikeOp(printer, getOperation()); }

} // namespace vector
} // namespace zolm
