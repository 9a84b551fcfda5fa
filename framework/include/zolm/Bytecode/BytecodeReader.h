// Reads a bytecode file back into IR. The reader trusts nothing in the file:
// a truncated, corrupted or hostile file gives one error naming the byte
// offset where reading stopped, and nothing of the partly read IR remains.
#ifndef ZOLM_BYTECODE_BYTECODEREADER_H
#define ZOLM_BYTECODE_BYTECODEREADER_H

#include "zolm/Bytecode/BytecodeFormat.h"

#include "quarn/StringRef.h"

namespace zolm {

class Operation;
class ZolmContext;

/// The top-level operation of `buffer` as a detached op that the caller owns
/// (and destroys), or null after an error reported through the context.
/// Errors are located in `sourceName`. The result is not verified. Nothing
/// in the result refers to `buffer`.
Operation *readBytecodeFile(quarn::StringRef buffer, ZolmContext *context,
                            quarn::StringRef sourceName = "");

} // namespace zolm

#endif // ZOLM_BYTECODE_BYTECODEREADER_H
