// Independent cases in one file

#include "zolm/AsmParser/SplitInputFile.h"

using namespace zolm;
using quarn::StringRef;

// Cuts a buffer at its marker lines and runs a callback on each piece, writing the marker between
// the outputs. A marker line may be indented and may end only in dashes, spaces, tabs or a
// carriage return, so other text after the marker makes it ordinary input.
static bool isMarkerLine(StringRef line, StringRef marker) {
  line = line.ltrim(" \t");
  if (!line.consume_front(marker))
    return false;
  return line.find_first_not_of("- \t\r") == StringRef::npos;
}

quarn::SmallVector<StringRef, 8> zolm::splitInputBuffer(StringRef buffer, StringRef marker) {
  quarn::SmallVector<StringRef, 8> chunks;
  size_t chunkStart = 0;
  size_t lineStart = 0;
  while (lineStart < buffer.size()) {
    size_t newline = buffer.find('\n', lineStart);
    size_t lineEnd = newline == StringRef::npos ? buffer.size() : newline;
    size_t next = newline == StringRef::npos ? buffer.size() : newline + 1;
    if (isMarkerLine(buffer.slice(lineStart, lineEnd), marker)) {
      chunks.push_back(buffer.slice(chunkStart, lineStart));
      chunkStart = next;
    }
    lineStart = next;
  }
  // The rest is pushed even if empty, so n marker lines give n + 1 chunks and an empty buffer
  // gives one.
  chunks.push_back(buffer.slice(chunkStart, buffer.size()));
  return chunks;
}

quarn::LogicalResult zolm::splitAndProcessBuffer(
    StringRef buffer,
    quarn::function_ref<quarn::LogicalResult(StringRef, quarn::raw_ostream &)> processChunk,
    quarn::raw_ostream &os, StringRef marker) {
  bool hadFailure = false;
  bool first = true;
  for (StringRef chunk : splitInputBuffer(buffer, marker)) {
    if (!first)
      os << marker << '\n';
    first = false;
    // A failing chunk does not stop the later ones; it only makes the final result a failure.
    if (quarn::failed(processChunk(chunk, os)))
      hadFailure = true;
  }
  return quarn::success(!hadFailure);
}
