// The constants that identify a bytecode file; the layout itself is
// documented in docs/bytecode.md.
#ifndef ZOLM_BYTECODE_BYTECODEFORMAT_H
#define ZOLM_BYTECODE_BYTECODEFORMAT_H

#include "quarn/StringRef.h"

#include <cstdint>

namespace zolm {

/// The version the writer emits unless told otherwise.
inline constexpr uint64_t kCurrentBytecodeVersion = 6;
/// The oldest version the writer can emit and the reader accepts.
inline constexpr uint64_t kMinBytecodeVersion = 5;

/// The first bytes of every bytecode file. The leading byte is a UTF-8
/// continuation byte, so no textual IR file starts this way.
inline constexpr char kBytecodeMagic[] = "\x89ZBC";
inline constexpr unsigned kBytecodeMagicSize = 4;

/// Whether `buffer` starts with the bytecode magic.
inline bool isBytecode(quarn::StringRef buffer) {
  return buffer.starts_with(quarn::StringRef(kBytecodeMagic, kBytecodeMagicSize));
}

} // namespace zolm

#endif // ZOLM_BYTECODE_BYTECODEFORMAT_H
