// The `memref` dialect: allocation, element access and casts of memrefs.
#ifndef ZOLM_DIALECT_MEMREF_MEMREFDIALECT_H
#define ZOLM_DIALECT_MEMREF_MEMREFDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace memref {

class MemRefDialect : public Dialect {
public:
  explicit MemRefDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "memref"; }

  /// Constants (the sizes that `memref.dim` folds to) become `arith.constant`.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace memref
} // namespace zolm

#endif // ZOLM_DIALECT_MEMREF_MEMREFDIALECT_H
