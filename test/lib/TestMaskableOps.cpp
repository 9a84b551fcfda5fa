// The maskable ops of the `test` dialect, so that `vector.mask` can be tested before the vector
// dialect's own maskable ops exist.
#include "TestDialect.h"
#include "TestVectorMasking.h"

#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/MaskableOpInterface.h"

namespace zolm {
namespace test {

namespace {

Type maskTypeFor(Operation *op) {
  Type i1 = IntegerType::get(op->getContext(), 1);
  if (op->getNumOperands() == 0) return i1;
  auto vector = quarn::dyn_cast<VectorType>(op->getOperand(0).getType());
  return vector ? Type(VectorType::get(vector.getShape(), i1, vector.getScalableDims())) : i1;
}

/// Any operands and results; no pass-through value. Its effects are unknown, so it is never dead.
class MaskableOp
    : public Op<MaskableOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, vector::MaskableOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.maskable"; }
  Type getExpectedMaskType() const { return maskTypeFor(getOperation()); }
};

/// As test.maskable, accepting a pass-through value.
class MaskablePassthruOp
    : public Op<MaskablePassthruOp, OpTrait::ZeroRegions, OpTrait::VariadicResults,
                OpTrait::ZeroSuccessors, OpTrait::VariadicOperands,
                vector::MaskableOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.maskable_passthru"; }
  Type getExpectedMaskType() const { return maskTypeFor(getOperation()); }
  bool supportsPassthru() const { return true; }
};

void addMaskableOps(ZolmContext *, TestDialect *dialect) {
  dialect->addTestOperations<MaskableOp, MaskablePassthruOp>();
}

} // namespace

void registerTestMaskableOps(DialectRegistry &registry) { registry.addExtension(&addMaskableOps); }

} // namespace test
} // namespace zolm
