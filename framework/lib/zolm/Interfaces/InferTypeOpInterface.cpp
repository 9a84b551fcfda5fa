// Result-type inference checks

#include "zolm/Interfaces/InferTypeOpInterface.h"

#include "zolm/IR/Operation.h"

namespace zolm {

// Runs an op's own type inference on the op as it stands and compares the outcome with the result
// types it carries. The verifier infers first, then asks the interface whether the two lists are
// compatible, and only on a mismatch builds the diagnostic that prints both. The operand-based
// helper serves ops whose results all share one operand's type.
quarn::LogicalResult InferTypeOpInterface::inferReturnTypes(std::optional<Location> loc,
                                                            quarn::SmallVectorImpl<Type> &types) const {
  Operation *op = getOperation();
  return getImpl()->inferReturnTypes(op->getContext(), loc, ValueRange(op->getOperands()),
                                     op->getDiscardableAttrDictionary(), getImpl()->getProperties(op),
                                     RegionRange(op->getRegions()), types);
}

namespace detail {

quarn::LogicalResult verifyInferredResultTypes(Operation *op) {
  auto iface = quarn::cast<InferTypeOpInterface>(op);
  quarn::SmallVector<Type, 4> inferred;
  // A failed inference ends the check here without a further message, as there are no inferred
  // types to print.
  if (quarn::failed(iface.inferReturnTypes(op->getLoc(), inferred))) return quarn::failure();
  if (iface.isCompatibleReturnTypes(inferred, op->getResultTypes())) return quarn::success();
  return reportInferredResultTypeMismatch(op, inferred);
}

quarn::LogicalResult reportInferredResultTypeMismatch(Operation *op, TypeRange inferred) {
  TypeRange actual = op->getResultTypes();
  InFlightDiagnostic diag = op->emitOpError();
  diag << "expected the inferred result types (";
  for (size_t i = 0; i < inferred.size(); ++i) diag << (i ? ", " : "") << inferred[i];
  diag << ") to be compatible with the result types (";
  for (size_t i = 0; i < actual.size(); ++i) diag << (i ? ", " : "") << actual[i];
  diag << ")";
  return diag;
}

// Appends to `types` and keeps what is already there; with index 0 and three results, operand 0's
// type is added three times. An index out of range fails before anything is added.
quarn::LogicalResult inferResultTypesFromOperand(ValueRange operands, unsigned index,
                                                 unsigned numResults,
                                                 quarn::SmallVectorImpl<Type> &types) {
  if (index >= operands.size()) return quarn::failure();
  types.append(numResults, operands[index].getType());
  return quarn::success();
}

} // namespace detail
} // namespace zolm
