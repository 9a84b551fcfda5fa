// Independent cases in one file
//
// A file may hold several independent cases separated by marker lines
// (`// -----`). Each chunk is a view into the original buffer, so locations in
// it still give line numbers of the whole file.

#ifndef ZOLM_ASMPARSER_SPLITINPUTFILE_H
#define ZOLM_ASMPARSER_SPLITINPUTFILE_H

#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"
#include "quarn/raw_ostream.h"

namespace zolm {

inline constexpr const char *kDefaultSplitMarker = "// -----";

/// The chunks of `buffer` between marker lines (a line whose text, after
/// leading blanks, is the marker followed only by dashes and blanks). The
/// marker lines belong to no chunk; with no marker the buffer is one chunk.
quarn::SmallVector<quarn::StringRef, 8>
splitInputBuffer(quarn::StringRef buffer, quarn::StringRef marker = kDefaultSplitMarker);

/// Runs `processChunk` on every chunk, even after one fails, writing the
/// chunks' outputs to `os` separated by a line holding the marker. Fails when
/// any chunk failed.
quarn::LogicalResult splitAndProcessBuffer(
    quarn::StringRef buffer,
    quarn::function_ref<quarn::LogicalResult(quarn::StringRef chunk, quarn::raw_ostream &os)>
        processChunk,
    quarn::raw_ostream &os, quarn::StringRef marker = kDefaultSplitMarker);

} // namespace zolm

#endif // ZOLM_ASMPARSER_SPLITINPUTFILE_H
