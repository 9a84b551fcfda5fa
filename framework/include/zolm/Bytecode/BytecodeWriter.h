// Writes an operation, with everything nested in it, as a bytecode file
// (docs/bytecode.md). Reading the file back gives IR that prints exactly as
// the written IR does.
#ifndef ZOLM_BYTECODE_BYTECODEWRITER_H
#define ZOLM_BYTECODE_BYTECODEWRITER_H

#include "zolm/Bytecode/BytecodeFormat.h"

#include "quarn/LogicalResult.h"

#include <cstdint>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class Operation;

class BytecodeWriterConfig {
public:
  BytecodeWriterConfig() = default;
  explicit BytecodeWriterConfig(int64_t version) : version(version) {}

  /// The version to emit: kMinBytecodeVersion to kCurrentBytecodeVersion;
  /// the writer refuses any other.
  void setDesiredBytecodeVersion(int64_t newVersion) { version = newVersion; }
  int64_t getDesiredBytecodeVersion() const { return version; }

private:
  int64_t version = int64_t(kCurrentBytecodeVersion);
};

/// Writes `op` (usually a module) to `os`. Fails, with a diagnostic at `op`
/// and nothing written, for a version it cannot emit or when an operand of a
/// nested op is defined outside `op`.
quarn::LogicalResult writeBytecodeToFile(Operation *op, quarn::raw_ostream &os,
                                         const BytecodeWriterConfig &config = {});

} // namespace zolm

#endif // ZOLM_BYTECODE_BYTECODEWRITER_H
