// The `vector` dialect: loads `arith` and `ub` (whose ops the vector folds build), then registers the
// three enum attribute kinds, the op kinds of VectorOps.def in that order, the inliner hook (every vector
// op may be inlined anywhere) and the interfaces other libraries promise to implement.
#ifndef VECTOR_VECTORDIALECT_H
#define VECTOR_VECTORDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace vector {

class VectorDialect : public Dialect {
public:
  explicit VectorDialect(ZolmContext *context);
  ~VectorDialect() override;
  static quarn::StringRef getDialectNamespace() { return "vector"; }

  /// A poison attribute goes to its own dialect's materializer; every other attribute, null included, to
  /// `arith::ConstantOp::materialize`. Null when nothing was built.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;

  /// `kind<add>`, `iterator_type<parallel>`, `punctuation<comma>` (after "#vector.").
  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;
  void printAttribute(Attribute attr, DialectAsmPrinter &printer) const override;

private:
  /// The registration proper, run once at the end of the constructor.
  void initialize();
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTORDIALECT_H
