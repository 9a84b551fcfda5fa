// Registration of the ub dialect and its constant materializer.

#include "zolm/Dialect/UB/UBDialect.h"

#include "zolm/Dialect/UB/UBOps.h"

#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace ub {

// Registers the poison attribute and poison op with the context, and turns a poison attribute back
// into a PoisonOp when a constant has to be materialized.
UBDialect::UBDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<UBDialect>()) {
  addAttributes<PoisonAttr>();
  addOperations<PoisonOp>();
}

Operation *UBDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                          Location loc) {
  auto poison = quarn::dyn_cast_or_null<PoisonAttrInterface>(value);
  // A null or non-poison attribute, or a missing type, yields null: no op is built for it.
  if (!poison || !type) return nullptr;
  return PoisonOp::create(builder, loc, type, poison).getOperation();
}

PoisonAttr PoisonAttr::get(ZolmContext *ctx) { return Base::get(ctx); }

Attribute PoisonAttr::parse(AsmParser &parser, Type) { return get(parser.getContext()); }

} // namespace ub
} // namespace zolm
