// The `ub` dialect: values whose use is undefined behaviour (poison).
#ifndef ZOLM_DIALECT_UB_UBDIALECT_H
#define ZOLM_DIALECT_UB_UBDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace ub {

class UBDialect : public Dialect {
public:
  explicit UBDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "ub"; }

  /// An attribute that implements PoisonAttrInterface becomes a `ub.poison`
  /// op of `type` holding it; anything else gives null.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace ub
} // namespace zolm

#endif // ZOLM_DIALECT_UB_UBDIALECT_H
