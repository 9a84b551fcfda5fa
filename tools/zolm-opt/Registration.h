// What zolm-opt knows about
//
// The one place where dialects, passes and the bytecode format are made known
// to the driver (and to the parser fuzzer, which links the same lists).

#ifndef ZOLM_TOOLS_ZOLM_OPT_REGISTRATION_H
#define ZOLM_TOOLS_ZOLM_OPT_REGISTRATION_H

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"
#include "quarn/raw_ostream.h"

#include <cstdint>
#include <functional>

namespace zolm {

class DialectRegistry;
class Operation;
class ZolmContext;

/// Adds every dialect the driver can load.
void registerAllDialects(DialectRegistry &registry);
/// A registry of every dialect the driver can load, built on first use, for
/// callers that make many contexts (fuzzers, tests, benchmarks).
const DialectRegistry &getAllDialectsRegistry();
/// Registers every pass (PassRegistry.h) the driver can run.
void registerAllPasses();

/// Reading and writing bytecode, when a bytecode library is linked (each
/// hook is empty otherwise).
struct BytecodeHooks {
  /// Whether the buffer holds bytecode (starts with its magic).
  std::function<bool(quarn::StringRef buffer)> isBytecode;
  /// Reads the buffer into a detached top-level op the caller owns; null
  /// after a reported error.
  std::function<Operation *(quarn::StringRef buffer, quarn::StringRef bufferName, ZolmContext *ctx)>
      read;
  /// Writes `root` as bytecode of `version`; failure has been reported.
  std::function<quarn::LogicalResult(Operation *root, quarn::raw_ostream &os, int64_t version)>
      write;
};
/// The hooks, filled by Registration.cpp.
const BytecodeHooks &getBytecodeHooks();

} // namespace zolm

#endif // ZOLM_TOOLS_ZOLM_OPT_REGISTRATION_H
