// The value-bounds model of vector.vscale and the registry extension that attaches it.
#include "vector/ValueBoundsOpInterfaceImpl.h"

#include "vector/ScalableValueBoundsConstraintSet.h"
#include "vector/VectorOps.h"

#include "zolm/IR/DialectRegistry.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"

namespace zolm {
namespace vector {

namespace {

/// The first `vector.vscale` a scalable set meets stands for the multiplier and gets its range; later
/// ones are tied to it, so that every vscale in the analysed IR is the same symbol.
struct VectorScaleOpInterface
    : ValueBoundsOpInterface::ExternalModel<VectorScaleOpInterface, VectorScaleOp> {
  void populateBoundsForIndexValue(Operation *op, Value value, ValueBoundsConstraintSet &cstr) const {
    if (!cstr.isA<ScalableValueBoundsConstraintSet>()) return;
    auto &scalable = static_cast<ScalableValueBoundsConstraintSet &>(cstr);
    if (scalable.vscaleValue) {
      scalable.bound(value) == scalable.getExpr(scalable.vscaleValue);
      return;
    }
    scalable.bound(value) >= int64_t(scalable.minVscale);
    scalable.bound(value) <= int64_t(scalable.maxVscale);
    scalable.vscaleValue = op->getResult(0);
  }
};

void attachVectorValueBoundsModels(ZolmContext *ctx, VectorDialect *) {
  VectorScaleOp::attachInterface<VectorScaleOpInterface>(*ctx);
}

} // namespace

void registerValueBoundsOpInterfaceExternalModels(DialectRegistry &registry) {
  registry.addExtension(&attachVectorValueBoundsModels);
}

} // namespace vector
} // namespace zolm
