// A fixture for the bytecode tests: a context with every dialect of the
// driver, unregistered ops accepted, every diagnostic captured, and helpers
// that parse, write and read.
#ifndef ZOLM_TEST_UNIT_BYTECODE_BYTECODETESTSUPPORT_H
#define ZOLM_TEST_UNIT_BYTECODE_BYTECODETESTSUPPORT_H

#include "Registration.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zolm {
namespace test {

struct OpDeleter {
  void operator()(Operation *op) const { op->destroy(); }
};
using OwningOp = std::unique_ptr<Operation, OpDeleter>;

class BytecodeTest : public ::testing::Test {
protected:
  BytecodeTest() : ctx(getAllDialectsRegistry()) { ctx.allowUnregisteredDialects(); }

  /// The module of `text`, which must parse and verify.
  OwningOp parse(quarn::StringRef text) {
    OwningOp op(parseSourceStringAsModule(text, ParserConfig(&ctx), "input.zir"));
    EXPECT_TRUE(op) << takeDiagnostics();
    return op;
  }
  std::string write(Operation *op, int64_t version = int64_t(kCurrentBytecodeVersion)) {
    std::string bytes;
    quarn::raw_string_ostream os(bytes);
    EXPECT_TRUE(succeeded(writeBytecodeToFile(op, os, BytecodeWriterConfig(version))))
        << takeDiagnostics();
    return bytes;
  }
  /// Reads `bytes` in `context` (this fixture's by default).
  OwningOp read(quarn::StringRef bytes, ZolmContext *context = nullptr) {
    return OwningOp(readBytecodeFile(bytes, context ? context : &ctx, "input.zbc"));
  }
  /// The diagnostics since the last call, one per line.
  std::string takeDiagnostics() {
    std::string text;
    for (const auto &record : diagnostics.getRecords()) {
      if (!text.empty()) text += "\n";
      text += record.message;
    }
    diagnostics.clear();
    return text;
  }
  /// Reading `bytes` fails with exactly one error, whose text it returns.
  std::string readError(quarn::StringRef bytes) {
    takeDiagnostics();
    OwningOp op = read(bytes);
    EXPECT_FALSE(op);
    EXPECT_EQ(diagnostics.size(), 1u) << diagnostics.str();
    return takeDiagnostics();
  }

  ZolmContext ctx;
  CapturingDiagnosticHandler diagnostics{&ctx};
};

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_UNIT_BYTECODE_BYTECODETESTSUPPORT_H
