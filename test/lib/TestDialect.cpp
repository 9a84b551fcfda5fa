// Registration of the test dialect

#include "TestDialect.h"

#include "TestAttributes.h"
#include "TestOps.h"

#include "zolm/IR/Builders.h"
#include "zolm/Interfaces/InlinerInterface.h"
#include "zolm/Interfaces/PromisedInterfaces.h"

namespace zolm {
namespace test {

namespace {
/// Every test op may be inlined anywhere.
class TestInlinerInterface final : public DialectInlinerInterface {
public:
  using DialectInlinerInterface::DialectInlinerInterface;
  bool isLegalToInline(Operation *, Region *, bool, IRMapping &) const override { return true; }
};
} // namespace

TestDialect::TestDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<TestDialect>()) {
  addAttributes<SevenAttr>();
  addOperations<AlignedOp, ChildOp, ConstantOp, EffectsOp, ElementwiseOp, IndexingOp, InferIndexOp, IsolatedOp,
                OptionalOperandOp, PropFormsOp, RegionOp, SegmentsOp, TwoResultsOp, ViewOp,
                YieldOp>();
  addInterfaces<TestInlinerInterface>();
  // A promise no library keeps, and one that tests keep by attaching a model.
  declarePromisedInterface(TypeID::get<SegmentsOp>(), promised::subsetOpInterface());
  declarePromisedInterface(TypeID::get<ElementwiseOp>(), VectorUnrollOpInterface::getInterfaceID());
  allowUnknownOperations();
}

Operation *TestDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                            Location loc) {
  return ConstantOp::create(builder, loc, type, value).getOperation();
}

} // namespace test
} // namespace zolm
