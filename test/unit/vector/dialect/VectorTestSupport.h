// A context with the vector, arith and func dialects, a free block whose arguments give values of any
// type, capture of every diagnostic, and text helpers.
#ifndef VECTOR_TEST_UNIT_VECTORTESTSUPPORT_H
#define VECTOR_TEST_UNIT_VECTORTESTSUPPORT_H

#include "vector/VectorOps.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Func/FuncDialect.h"
#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolm {
namespace vector {

class VectorTest : public ::testing::Test {
protected:
  VectorTest() : builder(&ctx) {
    ctx.getOrLoadDialect<VectorDialect>();
    ctx.getOrLoadDialect<func::FuncDialect>();
    block = std::make_unique<Block>();
    builder.setInsertionPointToEnd(block.get());
  }
  ~VectorTest() override {
    // Ops first (they use the arguments), newest first.
    while (!block->empty()) {
      Operation *op = &block->back();
      op->dropAllUses();
      op->erase();
    }
  }

  /// A value of type `type` (a new block argument).
  Value value(Type type) { return block->addArgument(type, loc); }
  Type f32() { return builder.getF32Type(); }
  Type i1() { return builder.getI1Type(); }
  Type index() { return builder.getIndexType(); }
  VectorType vec(quarn::ArrayRef<int64_t> shape, Type element = Type(),
                 quarn::ArrayRef<bool> scalable = {}) {
    return VectorType::get(shape, element ? element : f32(), scalable);
  }

  /// The texts of the diagnostics reported since the last call, one per line.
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
    bool ok = quarn::succeeded(zolm::verify(op));
    std::string text = takeDiagnostics();
    EXPECT_EQ(ok, text.empty()) << text;
    return text;
  }
  /// An emitter that reports at the fixture's location.
  auto emitter() {
    return [this]() { return emitError(loc); };
  }
  /// The custom (or generic) form of `op`.
  static std::string print(Operation *op, bool generic = false) {
    std::string text;
    quarn::raw_string_ostream os(text);
    op->print(os, OpPrintingFlags().printGenericOpForm(generic).useLocalScope());
    return text;
  }
  /// Parses `text` into a module; null after reporting.
  Operation *parse(quarn::StringRef text, bool verifyAfterParse = true) {
    return parseSourceStringAsModule(text, ParserConfig(&ctx, verifyAfterParse));
  }

  ZolmContext ctx;
  CapturingDiagnosticHandler diagnostics{&ctx};
  OpBuilder builder;
  std::unique_ptr<Block> block;
  Location loc{UnknownLoc::get(&ctx)};
};

/// Owns a parsed module.
struct OwnedModule {
  explicit OwnedModule(Operation *op) : op(op) {}
  ~OwnedModule() {
    if (op) op->destroy();
  }
  OwnedModule(const OwnedModule &) = delete;
  OwnedModule &operator=(const OwnedModule &) = delete;
  Operation *op;
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_TEST_UNIT_VECTORTESTSUPPORT_H
