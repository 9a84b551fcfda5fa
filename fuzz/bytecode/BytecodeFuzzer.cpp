// The bytecode reader on arbitrary bytes: any input must give an error or IR,
// never a crash, hang, leak or assertion. IR that is read is verified, and
// IR that verifies is printed and written again, so that whatever the reader
// builds is also safe for the rest of the framework. The unit test
// bytecode-test replays corrupted round-trip files through this entry.

#include "Registration.h"

#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace zolm;
  ZolmContext context(getAllDialectsRegistry());
  context.allowUnregisteredDialects();
  ScopedDiagnosticHandler ignoreDiagnostics(&context, [](Diagnostic &) {});

  quarn::StringRef bytes(reinterpret_cast<const char *>(data), size);
  Operation *root = readBytecodeFile(bytes, &context, "fuzz");
  if (!root) return 0;
  if (succeeded(verify(root))) {
    std::string out;
    quarn::raw_string_ostream os(out);
    printOperation(root, os, OpPrintingFlags(), /*assumeVerified=*/true);
    (void)writeBytecodeToFile(root, os);
  }
  root->destroy();
  return 0;
}
