// A context with the func, arith, memref, tensor and affine dialects,
// parsing of IR text into an owned module, and capture of diagnostics.
#ifndef ZOLM_TEST_UNIT_DIALECT_UTILS_COMPANIONTESTSUPPORT_H
#define ZOLM_TEST_UNIT_DIALECT_UTILS_COMPANIONTESTSUPPORT_H

#include "zolm/AsmParser/Parser.h"
#include "zolm/Dialect/Affine/AffineOps.h"
#include "zolm/Dialect/Arith/ArithOps.h"
#include "zolm/Dialect/Func/FuncOps.h"
#include "zolm/Dialect/MemRef/MemRefOps.h"
#include "zolm/Dialect/Tensor/TensorOps.h"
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

class CompanionTest : public ::testing::Test {
protected:
  CompanionTest() : builder(&ctx), loc(UnknownLoc::get(&ctx)) {
    ctx.getOrLoadDialect<func::FuncDialect>();
    ctx.getOrLoadDialect<arith::ArithDialect>();
    ctx.getOrLoadDialect<affine::AffineDialect>();
    ctx.getOrLoadDialect<memref::MemRefDialect>();
    ctx.getOrLoadDialect<tensor::TensorDialect>();
    ctx.allowUnregisteredDialects();
  }

  /// The module of `text`; a parse or verification failure fails the test.
  OwnedOp parse(quarn::StringRef text) {
    OwnedOp parsed(parseSourceStringAsModule(text, ParserConfig(&ctx), "test"));
    EXPECT_TRUE(parsed) << takeDiagnostics();
    return parsed;
  }
  /// The entry block of the first function of `moduleOp`.
  static Block &body(Operation *moduleOp) {
    for (Operation &op : *ModuleOp(moduleOp).getBody())
      if (auto function = quarn::dyn_cast<func::FuncOp>(&op)) return function.getBody().front();
    ADD_FAILURE() << "no function";
    return *ModuleOp(moduleOp).getBody();
  }
  /// Operand `index` of the terminator of the first function.
  static Value returned(Operation *moduleOp, unsigned index) {
    return body(moduleOp).back().getOperand(index);
  }
  /// The first op of class OpT in the first function.
  template <typename OpT> static OpT first(Operation *moduleOp) {
    for (Operation &op : body(moduleOp))
      if (auto typed = quarn::dyn_cast<OpT>(&op)) return typed;
    ADD_FAILURE() << "no " << OpT::getOperationName().str();
    return OpT();
  }
  /// The first op named `name` in the first function.
  static Operation *firstNamed(Operation *moduleOp, quarn::StringRef name) {
    for (Operation &op : body(moduleOp))
      if (op.getName().getStringRef() == name) return &op;
    ADD_FAILURE() << "no " << name.str();
    return nullptr;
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
};

} // namespace testing
} // namespace zolm

#endif // ZOLM_TEST_UNIT_DIALECT_UTILS_COMPANIONTESTSUPPORT_H
