// The `func` dialect: functions, calls and returns, the host of test IR.
#ifndef ZOLM_DIALECT_FUNC_FUNCDIALECT_H
#define ZOLM_DIALECT_FUNC_FUNCDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace func {

class FuncDialect : public Dialect {
public:
  explicit FuncDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "func"; }
};

} // namespace func
} // namespace zolm

#endif // ZOLM_DIALECT_FUNC_FUNCDIALECT_H
