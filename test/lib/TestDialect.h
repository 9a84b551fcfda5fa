// The `test` dialect
//
// Ops that exercise the op-definition machinery (every property form, group
// shape, trait and interface) for the unit and IR tests. Unknown `test.*`
// ops are accepted, so IR tests may also use unregistered ones.
//
// Other test libraries add their own ops without touching this file, from a
// registry extension:
//   registry.addExtension<test::TestDialect>(
//       +[](ZolmContext *, test::TestDialect *d) { d->addTestOperations<MyOp>(); });

#ifndef ZOLM_TEST_TESTDIALECT_H
#define ZOLM_TEST_TESTDIALECT_H

#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpDefinition.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace test {

class TestDialect : public Dialect {
public:
  explicit TestDialect(ZolmContext *context);
  static quarn::StringRef getDialectNamespace() { return "test"; }

  /// Registers more op kinds (see the file comment).
  template <typename... Ops> void addTestOperations() { addOperations<Ops...>(); }

  /// Constants become test.constant ops.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                 Location loc) override;
};

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTDIALECT_H
