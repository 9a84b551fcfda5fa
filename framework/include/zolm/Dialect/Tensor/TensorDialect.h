// The `tensor` dialect: creation, element access, casts and slices of
// tensor values.
#ifndef ZOLM_DIALECT_TENSOR_TENSORDIALECT_H
#define ZOLM_DIALECT_TENSOR_TENSORDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace tensor {

class TensorDialect : public Dialect {
public:
  explicit TensorDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "tensor"; }

  /// Folded sizes and elements become `arith.constant`.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace tensor
} // namespace zolm

#endif // ZOLM_DIALECT_TENSOR_TENSORDIALECT_H
