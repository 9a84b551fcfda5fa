// The destination-style rule

#include "zolm/Interfaces/DestinationStyleOpInterface.h"

#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"

namespace zolm {

namespace {
// Pairs an op's init operands with its results and checks that the pairing holds. Only tensor
// inits take part: counted in init order with the others skipped, tensor init k belongs to result
// k. The two tied lookups walk that count in opposite directions, and the verifier collects the
// same sequence of tensor types to compare with the results. The semantics queries sort operands
// with the two type tests here, and a type that is neither tensor nor buffer fails both.
bool isTensor(Type type) { return quarn::isa<RankedTensorType, UnrankedTensorType>(type); }
bool isBuffer(Type type) { return quarn::isa<MemRefType, UnrankedMemRefType>(type); }
} // namespace

// Compares operand slots by address, not the values in them, so a value passed both as input and
// as init counts as an init only in its init slot.
bool DestinationStyleOpInterface::isDpsInit(OpOperand *operand) const {
  MutableOperandRange inits = getDpsInitsMutable();
  for (OpOperand &init : inits)
    if (&init == operand) return true;
  return false;
}

quarn::SmallVector<OpOperand *> DestinationStyleOpInterface::getDpsInputOperands() const {
  quarn::SmallVector<OpOperand *> inputs;
  for (OpOperand &operand : getOperation()->getOpOperands())
    if (!isDpsInit(&operand)) inputs.push_back(&operand);
  return inputs;
}

// Buffers are refused among all operands, but being a tensor is demanded of the inits alone, so a
// scalar input is fine. With only scalar inputs and no inits, this and hasPureBufferSemantics are
// both true.
bool DestinationStyleOpInterface::hasPureTensorSemantics() const {
  for (Value operand : getOperation()->getOperands())
    if (isBuffer(operand.getType())) return false;
  for (Value init : getDpsInits())
    if (!isTensor(init.getType())) return false;
  return true;
}

bool DestinationStyleOpInterface::hasPureBufferSemantics() const {
  for (Value operand : getOperation()->getOperands())
    if (isTensor(operand.getType())) return false;
  for (Value init : getDpsInits())
    if (!isBuffer(init.getType())) return false;
  return true;
}

// With inits (memref, tensor A, tensor B) the memref is skipped, so A maps to result 0 and B to
// result 1. The result is null when `init` is not a tensor init of this op, or when the op has too
// few results.
OpResult DestinationStyleOpInterface::getTiedOpResult(OpOperand *init) const {
  unsigned tensorIndex = 0;
  for (OpOperand &candidate : getDpsInitsMutable()) {
    if (!isTensor(candidate.get().getType())) continue;
    if (&candidate == init)
      return tensorIndex < getOperation()->getNumResults() ? getOperation()->getResult(tensorIndex)
                                                           : OpResult();
    ++tensorIndex;
  }
  return OpResult();
}

// Gives null when the result number is not below the count of tensor inits.
OpOperand *DestinationStyleOpInterface::getTiedOpOperand(OpResult result) const {
  unsigned tensorIndex = 0;
  for (OpOperand &candidate : getDpsInitsMutable()) {
    if (!isTensor(candidate.get().getType())) continue;
    if (tensorIndex == result.getResultNumber()) return &candidate;
    ++tensorIndex;
  }
  return nullptr;
}

namespace detail {

quarn::LogicalResult verifyDestinationStyleOpInterface(Operation *op) {
  auto dps = quarn::cast<DestinationStyleOpInterface>(op);
  quarn::SmallVector<Type, 4> tensorInitTypes;
  for (Value init : dps.getDpsInits())
    if (isTensor(init.getType())) tensorInitTypes.push_back(init.getType());

  const unsigned numResults = op->getNumResults();
  // An op without inits may have any results here; the ban on results starts once there are inits
  // and none is a tensor.
  if (tensorInitTypes.empty()) {
    if (dps.getNumDpsInits() != 0 && numResults != 0)
      return op->emitOpError() << "expected no results when every init is a buffer, but found "
                               << numResults;
    return quarn::success();
  }
  if (numResults != tensorInitTypes.size())
    return op->emitOpError() << "expected one result per tensor init (" << uint64_t(tensorInitTypes.size())
                             << "), but found " << numResults;
  for (unsigned i = 0; i < numResults; ++i)
    if (op->getResult(i).getType() != tensorInitTypes[i])
      return op->emitOpError() << "expected result #" << i << " to have the type of its init "
                               << tensorInitTypes[i] << ", but found " << op->getResult(i).getType();
  return quarn::success();
}

} // namespace detail
} // namespace zolm
