// Parse and print helpers for the tests
#ifndef ZOLM_TEST_UNIT_ASM_ASMTESTSUPPORT_H
#define ZOLM_TEST_UNIT_ASM_ASMTESTSUPPORT_H

#include "AsmTestDialect.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include <string>

namespace zolm::asmtest {

/// One parse of a text in a fresh context that knows the asmtest dialect.
struct ParsedText {
  std::string printed; ///< the printed module, empty when the parse failed
  std::string errors;  ///< "line:col: message" per diagnostic, one per line
};

inline std::string renderDiagnostics(const CapturingDiagnosticHandler &handler) {
  std::string result;
  for (const auto &record : handler.getRecords()) {
    if (std::optional<FileLineColLoc> loc = Location(record.loc).findFileLineColLoc())
      result += std::to_string(loc->getLine()) + ":" + std::to_string(loc->getColumn()) + ": ";
    result += record.message + "\n";
  }
  return result;
}

inline ParsedText parseAndPrint(quarn::StringRef text, OpPrintingFlags flags = OpPrintingFlags(),
                                bool allowUnregistered = true) {
  ZolmContext context;
  context.allowUnregisteredDialects(allowUnregistered);
  context.getOrLoadDialect<AsmTestDialect>();
  CapturingDiagnosticHandler handler(&context);
  ParsedText result;
  if (Operation *module = parseSourceStringAsModule(text, ParserConfig(&context), "test.zir")) {
    quarn::raw_string_ostream os(result.printed);
    printOperation(module, os, flags, /*assumeVerified=*/false);
    module->destroy();
  }
  result.errors = renderDiagnostics(handler);
  return result;
}

/// The printed ops of the module body, without the module lines.
inline std::string bodyOf(const std::string &printed) {
  size_t open = printed.find("{\n");
  size_t close = printed.rfind("\n}");
  if (open == std::string::npos || close == std::string::npos || close < open)
    return printed;
  std::string body = printed.substr(open + 2, close - open - 2);
  // Drop the module's indentation.
  std::string result;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('\n', pos);
    if (end == std::string::npos)
      end = body.size();
    std::string line = body.substr(pos, end - pos);
    if (line.rfind("  ", 0) == 0)
      line = line.substr(2);
    result += line + "\n";
    pos = end + 1;
  }
  return result;
}

} // namespace zolm::asmtest

#endif // ZOLM_TEST_UNIT_ASM_ASMTESTSUPPORT_H
