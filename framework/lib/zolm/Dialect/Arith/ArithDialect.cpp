// Registration of the arith dialect and its constant materializer.

#include "zolm/Dialect/Arith/ArithDialect.h"

#include "ArithInternal.h"

#include "zolm/Dialect/Arith/ArithOps.h"
#include "zolm/Dialect/UB/UBDialect.h"
#include "zolm/Dialect/UB/UBOps.h"

#include "zolm/IR/ZolmContext.h"

namespace zolm {
namespace arith {

// Registers the attributes and ops of arith and creates constant ops for folded values. Poison
// values are handed on to the ub dialect, which the constructor therefore loads unless ub is
// itself in the middle of loading; asking for it then would re-enter an unfinished load. The
// value-bounds models are attached last, once the ops they extend are registered.
ArithDialect::ArithDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<ArithDialect>()) {
  if (!context->isDialectLoading(ub::UBDialect::getDialectNamespace()))
    context->getOrLoadDialect<ub::UBDialect>();
  addAttributes<FastMathFlagsAttr, IntegerOverflowFlagsAttr>();
  addOperations<ConstantOp, AddIOp, SubIOp, MulIOp, AndIOp, OrIOp, XOrIOp, MaxSIOp, MaxUIOp,
                MinSIOp, MinUIOp, AddFOp, SubFOp, MulFOp, DivFOp, MaximumFOp, MinimumFOp, MaxNumFOp,
                MinNumFOp, CmpIOp, CmpFOp, SelectOp, IndexCastOp, ExtSIOp, ExtUIOp, TruncIOp>();
  detail::attachValueBoundsModels(*context);
}

Operation *ArithDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                             Location loc) {
  // A null value is tolerated by this test and goes on to the arith path.
  if (quarn::isa_and_nonnull<ub::PoisonAttrInterface>(value)) {
    Dialect *ub = getContext()->getLoadedDialect(ub::UBDialect::getDialectNamespace());
    // When ub is not loaded the result is null, meaning no operation was created.
    return ub ? ub->materializeConstant(builder, value, type, loc) : nullptr;
  }
  return ConstantOp::materialize(builder, value, type, loc).getOperation();
}

} // namespace arith
} // namespace zolm
