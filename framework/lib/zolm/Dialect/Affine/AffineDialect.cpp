// Registration of the affine dialect.

#include "zolm/Dialect/Affine/AffineDialect.h"

#include "zolm/Dialect/Affine/AffineOps.h"
#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/IR/ZolmContext.h"

namespace zolm {
namespace affine {

// Loads the arith dialect, registers the one affine op and turns folded constants into ops. The
// materializer builds arith constants, so it depends on the constructor having loaded arith into
// the same context first.
AffineDialect::AffineDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<AffineDialect>()) {
  // Folded applications become arith constants.
  context->getOrLoadDialect<arith::ArithDialect>();
  addOperations<AffineApplyOp>();
}

Operation *AffineDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                              Location loc) {
  // Affine has no constant op of its own, so the operation returned belongs to arith.
  return arith::ConstantOp::materialize(builder, value, type, loc).getOperation();
}

} // namespace affine
} // namespace zolm
