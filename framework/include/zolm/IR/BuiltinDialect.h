// The dialect every context loads
//
// The builtin dialect owns the builtin types and attributes, the location
// attributes and `builtin.module`. Every ZolmContext loads it on creation,
// so builtin kinds are always usable.

#ifndef ZOLM_IR_BUILTINDIALECT_H
#define ZOLM_IR_BUILTINDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {

class BuiltinDialect : public Dialect {
public:
  explicit BuiltinDialect(ZolmContext *ctx);
  ~BuiltinDialect() override;
  static quarn::StringRef getDialectNamespace() { return "builtin"; }

private:
  void registerTypes();
  void registerAttributes();
  void registerLocationAttributes();
  void registerOperations();
};

} // namespace zolm

#endif // ZOLM_IR_BUILTINDIALECT_H
