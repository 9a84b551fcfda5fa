// Registration of the tensor dialect.

#include "zolm/Dialect/Tensor/TensorDialect.h"

#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Tensor/TensorOps.h"
#include "zolm/IR/ZolmContext.h"

namespace zolm {
namespace tensor {

TensorDialect::TensorDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<TensorDialect>()) {
  // Folded sizes and elements become arith constants.
  context->getOrLoadDialect<arith::ArithDialect>();
  addOperations<CastOp, DimOp, EmptyOp, ExtractOp, ExtractSliceOp, InsertOp, InsertSliceOp>();
}

Operation *TensorDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                              Location loc) {
  return arith::ConstantOp::materialize(builder, value, type, loc).getOperation();
}

} // namespace tensor
} // namespace zolm
