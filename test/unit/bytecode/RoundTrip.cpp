/*
 * Parses a text into a module, then for each bytecode version writes it, reads it into a separate
 * context, verifies it, and compares both its printed forms and its rewritten bytes with the first
 * ones. The first check that fails ends the run with a message naming the version. The expected
 * prints are made once, before the version loop, so every version is held to the same text.
 */
#include "RoundTrip.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <memory>

namespace zolm {
namespace test {
namespace {

// Lets unique_ptr release an operation through destroy() instead of delete.
struct OpDeleter {
  void operator()(Operation *op) const { op->destroy(); }
};
using OwningOp = std::unique_ptr<Operation, OpDeleter>;

/// The first line where `a` and `b` differ, for the failure message.
std::string firstDifference(const std::string &a, const std::string &b) {
  size_t lineStart = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) break;
    if (a[i] == '\n') lineStart = i + 1;
  }
  // When no newline follows, `end` is npos and substr stops at the end of the text. For "x\nyz"
  // and "x\nyw" the scan stops at index 3 with lineStart 2, so the lines shown are "yz" and "yw".
  auto lineOf = [&](const std::string &s) {
    size_t end = s.find('\n', lineStart);
    return lineStart > s.size() ? std::string() : s.substr(lineStart, end - lineStart);
  };
  return "  before: " + lineOf(a) + "\n  after:  " + lineOf(b);
}

} // namespace

std::string printForComparison(Operation *op, bool generic, bool debugInfo) {
  std::string text;
  quarn::raw_string_ostream os(text);
  OpPrintingFlags flags;
  flags.printGenericOpForm(generic).enableDebugInfo(debugInfo);
  // assumeVerified obliges callers to pass verified IR, which is why roundTripText verifies the
  // module it read before printing it.
  printOperation(op, os, flags, /*assumeVerified=*/true);
  return text;
}

RoundTripResult roundTripText(quarn::StringRef text, const DialectRegistry &registry) {
  RoundTripResult result;
  ZolmContext context(registry);
  context.allowUnregisteredDialects();
  // Declared after `context` so that it is destroyed first, while the context its operations
  // belong to is still alive. `read` and `readContext` follow the same order.
  OwningOp original;
  {
    ScopedDiagnosticHandler ignore(&context, [](Diagnostic &) {});
    original.reset(parseSourceStringAsModule(text, ParserConfig(&context), "input.zir"));
  }
  // The kind is still Skipped here, its default.
  if (!original) return result;

  struct Mode {
    bool generic, debugInfo;
  };
  const Mode modes[] = {{false, false}, {true, false}, {false, true}};
  std::string expected[3];
  for (int m = 0; m < 3; ++m)
    expected[m] = printForComparison(original.get(), modes[m].generic, modes[m].debugInfo);

  auto fail = [&](std::string message) {
    result.kind = RoundTripResult::Failed;
    result.message = std::move(message);
    return result;
  };
  for (int64_t version = int64_t(kMinBytecodeVersion); version <= int64_t(kCurrentBytecodeVersion);
       ++version) {
    std::string vtag = "version " + std::to_string(version) + ": ";
    std::string bytes;
    {
      quarn::raw_string_ostream os(bytes);
      CapturingDiagnosticHandler diagnostics(&context);
      if (quarn::failed(writeBytecodeToFile(original.get(), os, BytecodeWriterConfig(version))))
        return fail(vtag + "writing failed: " + diagnostics.str());
    }
    // Set only once the loop reaches the current version, so a failure in an earlier version
    // returns with empty bytecode, while a later failure in this iteration keeps it.
    if (version == int64_t(kCurrentBytecodeVersion)) result.bytecode = bytes;

    // A fresh context: nothing may come from the writer's uniqued state.
    ZolmContext readContext(registry);
    readContext.allowUnregisteredDialects();
    // Stays in place for the rest of the iteration, so it serves reading, verifying and rewriting
    // alike.
    CapturingDiagnosticHandler diagnostics(&readContext);
    OwningOp read(readBytecodeFile(bytes, &readContext, "input.zbc"));
    if (!read) return fail(vtag + "reading failed: " + diagnostics.str());
    if (quarn::failed(verify(read.get())))
      return fail(vtag + "the IR read back does not verify: " + diagnostics.str());
    for (int m = 0; m < 3; ++m) {
      std::string actual = printForComparison(read.get(), modes[m].generic, modes[m].debugInfo);
      if (actual != expected[m])
        return fail(vtag + "prints differently" + (modes[m].generic ? " (generic)" : "") +
                    (modes[m].debugInfo ? " (with locations)" : "") + ":\n" +
                    firstDifference(expected[m], actual));
    }
    std::string rewritten;
    {
      quarn::raw_string_ostream os(rewritten);
      if (quarn::failed(writeBytecodeToFile(read.get(), os, BytecodeWriterConfig(version))))
        return fail(vtag + "writing the IR read back failed: " + diagnostics.str());
    }
    // Catches differences that none of the three printing modes shows.
    if (rewritten != bytes) return fail(vtag + "the IR read back writes different bytes");
  }
  result.kind = RoundTripResult::Passed;
  return result;
}

} // namespace test
} // namespace zolm
