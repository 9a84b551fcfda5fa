// The text parser on arbitrary bytes
//
// Any input must give diagnostics or a module, never a crash, hang, leak or
// assertion. Parsed modules are verified (part of the parse) and printed, so
// the verifiers and printers of every registered dialect are reached too.
// The unit test asm-fuzz-corpus replays the seed corpus through this entry.


#include "Registration.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace zolm;
  ZolmContext context(getAllDialectsRegistry());
  // Unknown ops stay accepted so that the generic form is explored beyond the
  // registered op names.
  context.allowUnregisteredDialects();
  ScopedDiagnosticHandler ignoreDiagnostics(&context, [](Diagnostic &) {});

  quarn::StringRef text(reinterpret_cast<const char *>(data), size);
  if (Operation *module = parseSourceStringAsModule(text, ParserConfig(&context), "fuzz")) {
    std::string printed;
    quarn::raw_string_ostream os(printed);
    printOperation(module, os, OpPrintingFlags(), /*assumeVerified=*/true);
    module->destroy();
  }
  return 0;
}
