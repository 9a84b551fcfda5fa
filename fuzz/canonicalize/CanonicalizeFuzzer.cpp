// Canonicalization on arbitrary parsed IR
//
// Every input that parses and verifies is canonicalized and must still
// verify: a fold or pattern that builds invalid IR, reads past an op's
// operands or loops without end shows up here as an abort, a sanitizer
// report or a timeout. Inputs that do not parse are the parser fuzzer's
// business and are dropped quietly.

#include "Registration.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"
#include "zolm/Rewrite/Canonicalizer.h"

#include "quarn/raw_ostream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace zolm;
  ZolmContext context(getAllDialectsRegistry());
  bool rewriting = false;
  std::string failure;
  ScopedDiagnosticHandler diagnostics(&context, [&](Diagnostic &diag) {
    if (rewriting && diag.getSeverity() == DiagnosticSeverity::Error && failure.empty())
      failure = diag.str();
  });

  quarn::StringRef text(reinterpret_cast<const char *>(data), size);
  Operation *module = parseSourceStringAsModule(text, ParserConfig(&context), "fuzz");
  if (!module)
    return 0;
  rewriting = true;
  (void)runCanonicalizerPass(module, "", quarn::nulls());
  if (quarn::failed(verify(module))) {
    std::fprintf(stderr, "canonicalization produced IR that fails verification: %s\n", failure.c_str());
    std::abort();
  }
  std::string printed;
  quarn::raw_string_ostream os(printed);
  printOperation(module, os, OpPrintingFlags(), /*assumeVerified=*/true);
  module->destroy();
  return 0;
}
