// The `arith` dialect: integer and float constants and arithmetic on scalars
// and, element by element, on vectors and tensors of them.
#ifndef ZOLM_DIALECT_ARITH_ARITHDIALECT_H
#define ZOLM_DIALECT_ARITH_ARITHDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace arith {

class ArithDialect : public Dialect {
public:
  /// Loads `ub` too (unless it is loading right now), so that poison values
  /// can be materialised wherever arith ops fold.
  explicit ArithDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "arith"; }

  /// Poison attributes go to the ub dialect; everything else to
  /// `ConstantOp::materialize` (null when no constant can hold it).
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_ARITHDIALECT_H
