// Fixture of the op-definition tests
//
// A context with the test dialect, a free block to build ops into (its
// arguments provide values of any type) and capture of every diagnostic.

#ifndef ZOLM_TEST_UNIT_OPDEF_OPDEFTESTSUPPORT_H
#define ZOLM_TEST_UNIT_OPDEF_OPDEFTESTSUPPORT_H

#include "TestDialect.h"
#include "TestOps.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolm {
namespace test {

class OpDefTest : public ::testing::Test {
protected:
  OpDefTest() : builder(&ctx) {
    ctx.getOrLoadDialect<TestDialect>();
    block = std::make_unique<Block>();
    builder.setInsertionPointToEnd(block.get());
  }
  ~OpDefTest() override {
    // Ops first (they use the arguments), newest first.
    while (!block->empty()) {
      Operation *op = &block->back();
      op->dropAllUses();
      op->erase();
    }
  }

  /// A value of type `type` (a new block argument).
  Value value(Type type) { return block->addArgument(type, loc); }
  Type i32() { return builder.getI32Type(); }
  Type index() { return builder.getIndexType(); }
  VectorType vec(quarn::ArrayRef<int64_t> shape, Type element = Type()) {
    return VectorType::get(shape, element ? element : builder.getF32Type());
  }

  /// The texts of the diagnostics reported since the last call.
  std::string takeDiagnostics() {
    std::string text;
    for (const auto &record : diagnostics.getRecords()) {
      if (!text.empty()) text += "\n";
      text += record.message;
    }
    diagnostics.clear();
    return text;
  }
  /// Verifies `op` and returns the diagnostics ("" on success).
  std::string verifyText(Operation *op) {
    takeDiagnostics();
    bool ok = succeeded(zolm::verify(op));
    std::string text = takeDiagnostics();
    EXPECT_EQ(ok, text.empty()) << text;
    return text;
  }
  /// An emitter that reports at `loc`.
  auto emitter() {
    return [this]() { return emitError(loc); };
  }

  ZolmContext ctx;
  CapturingDiagnosticHandler diagnostics{&ctx};
  OpBuilder builder;
  std::unique_ptr<Block> block;
  Location loc{UnknownLoc::get(&ctx)};
};

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_UNIT_OPDEF_OPDEFTESTSUPPORT_H
