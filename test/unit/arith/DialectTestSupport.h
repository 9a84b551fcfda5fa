// A context with the builtin, func, arith, ub and test dialects, parsing of
// IR text into an owned module, and capture of every diagnostic.
#ifndef ZOLM_TEST_UNIT_ARITH_DIALECTTESTSUPPORT_H
#define ZOLM_TEST_UNIT_ARITH_DIALECTTESTSUPPORT_H

#include "zolm/AsmParser/Parser.h"
#include "zolm/Dialect/Arith/ArithOps.h"
#include "zolm/Dialect/Func/FuncOps.h"
#include "zolm/Dialect/UB/UBOps.h"
#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolm {
namespace testing {

struct OpDestroyer {
  void operator()(Operation *op) const { op->destroy(); }
};
using OwnedOp = std::unique_ptr<Operation, OpDestroyer>;

class DialectTest : public ::testing::Test {
protected:
  DialectTest() : builder(&ctx), loc(UnknownLoc::get(&ctx)) {
    ctx.getOrLoadDialect<func::FuncDialect>();
    ctx.getOrLoadDialect<arith::ArithDialect>();
    ctx.allowUnregisteredDialects();
    module.reset(ModuleOp::create(loc).getOperation());
    builder.setInsertionPointToEnd(ModuleOp(module.get()).getBody());
  }

  /// The module of `text`; a parse or verification failure fails the test.
  OwnedOp parse(quarn::StringRef text) {
    OwnedOp parsed(parseSourceStringAsModule(text, ParserConfig(&ctx), "test"));
    EXPECT_TRUE(parsed) << diagnostics.str();
    return parsed;
  }
  /// The first function of `moduleOp`.
  static func::FuncOp firstFunction(Operation *moduleOp) {
    for (Operation &op : *ModuleOp(moduleOp).getBody())
      if (auto function = quarn::dyn_cast<func::FuncOp>(&op)) return function;
    return func::FuncOp();
  }
  /// Operand `index` of the return of the first function of `moduleOp`.
  static Value returned(Operation *moduleOp, unsigned index = 0) {
    func::FuncOp function = firstFunction(moduleOp);
    return function.getBody().front().back().getOperand(index);
  }

  /// A function `@name` of `type` with an entry block in the fixture's
  /// module; the builder is left at the end of that block.
  func::FuncOp makeFunction(quarn::StringRef name, FunctionType type) {
    builder.setInsertionPointToEnd(ModuleOp(module.get()).getBody());
    auto function = func::FuncOp::create(builder, loc, name, type);
    builder.setInsertionPointToEnd(function.addEntryBlock());
    return function;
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

  ZolmContext ctx;
  CapturingDiagnosticHandler diagnostics{&ctx};
  OpBuilder builder;
  Location loc;
  OwnedOp module;
};

} // namespace testing
} // namespace zolm

#endif // ZOLM_TEST_UNIT_ARITH_DIALECTTESTSUPPORT_H
