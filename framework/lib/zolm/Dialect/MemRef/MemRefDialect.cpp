// Registration of the memref dialect.

#include "zolm/Dialect/MemRef/MemRefDialect.h"

#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/MemRef/MemRefOps.h"
#include "zolm/IR/ZolmContext.h"

namespace zolm {
namespace memref {

MemRefDialect::MemRefDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<MemRefDialect>()) {
  // Folded sizes become arith constants.
  context->getOrLoadDialect<arith::ArithDialect>();
  addOperations<AllocOp, AllocaOp, CastOp, DeallocOp, DimOp, LoadOp, MemorySpaceCastOp, StoreOp>();
}

Operation *MemRefDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                              Location loc) {
  return arith::ConstantOp::materialize(builder, value, type, loc).getOperation();
}

} // namespace memref
} // namespace zolm
