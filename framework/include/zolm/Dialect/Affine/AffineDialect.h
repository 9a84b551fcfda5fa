// The `affine` dialect: affine functions of index values.
#ifndef ZOLM_DIALECT_AFFINE_AFFINEDIALECT_H
#define ZOLM_DIALECT_AFFINE_AFFINEDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace affine {

class AffineDialect : public Dialect {
public:
  explicit AffineDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "affine"; }

  /// Folded applications become `arith.constant` of index type.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace affine
} // namespace zolm

#endif // ZOLM_DIALECT_AFFINE_AFFINEDIALECT_H
