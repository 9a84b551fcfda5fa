// Source buffers and their diagnostic printer

#include "zolm/IR/Diagnostics.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace zolm;

// Keeps source texts in memory and turns a pointer or byte offset inside one into a line, column,
// line text or location. Adding a buffer builds a line index once, and the later queries read that
// index instead of rescanning the text. Buffer ids are positions in the buffer list, while lines
// and columns count from 1. The diagnostic handler goes the other way: from a file location it
// finds the buffer by name and prints the message, the source line and a caret under the column.
struct SourceMgr::Buffer {
  std::string name;
  std::string contents;
  /// Offset of the first byte of each line; lineStarts[0] == 0.
  std::vector<size_t> lineStarts;
};

// Defaulted here rather than in the class because the buffer list owns Buffer objects, whose
// definition is only complete in this file.
SourceMgr::SourceMgr() = default;
SourceMgr::~SourceMgr() = default;

// Returns the id that the other queries take. Each buffer has its own heap allocation, so pointers
// into its text stay valid when the list grows.
unsigned SourceMgr::addBuffer(std::string contents, std::string name) {
  auto buffer = std::make_unique<Buffer>();
  buffer->name = std::move(name);
  buffer->contents = std::move(contents);
  buffer->lineStarts.push_back(0);
  // Taken after the move, since moving a short string can change where its bytes live.
  const char *data = buffer->contents.data();
  size_t size = buffer->contents.size();
  // For "ab\ncd" this records starts 0 and 3. A trailing newline adds a start equal to the size,
  // which stands for an empty last line.
  for (const char *p = data; (p = static_cast<const char *>(std::memchr(p, '\n', size - (p - data))));)
    buffer->lineStarts.push_back(static_cast<size_t>(++p - data));
  buffers.push_back(std::move(buffer));
  return static_cast<unsigned>(buffers.size() - 1);
}

quarn::StringRef SourceMgr::getBufferContents(unsigned id) const {
  assert(id < buffers.size() && "no such buffer");
  return buffers[id]->contents;
}

quarn::StringRef SourceMgr::getBufferName(unsigned id) const {
  assert(id < buffers.size() && "no such buffer");
  return buffers[id]->name;
}

std::optional<unsigned> SourceMgr::findBufferByName(quarn::StringRef name) const {
  // Searches backwards, so the newest buffer wins when names repeat.
  for (size_t i = buffers.size(); i-- > 0;)
    if (quarn::StringRef(buffers[i]->name) == name)
      return static_cast<unsigned>(i);
  return std::nullopt;
}

std::optional<unsigned> SourceMgr::findBufferContaining(const char *ptr) const {
  // std::less_equal gives a total order even for pointers into unrelated allocations, where the
  // built-in operator does not.
  std::less_equal<const char *> lessEq;
  for (size_t i = 0; i < buffers.size(); ++i) {
    const std::string &contents = buffers[i]->contents;
    // The end is inclusive so that a position at end of input still maps to its buffer.
    if (lessEq(contents.data(), ptr) && lessEq(ptr, contents.data() + contents.size()))
      return static_cast<unsigned>(i);
  }
  return std::nullopt;
}

std::pair<unsigned, unsigned> SourceMgr::getLineAndColumn(unsigned id, size_t offset) const {
  assert(id < buffers.size() && "no such buffer");
  const Buffer &buffer = *buffers[id];
  offset = std::min(offset, buffer.contents.size());
  auto next = std::upper_bound(buffer.lineStarts.begin(), buffer.lineStarts.end(), offset);
  size_t lineIndex = static_cast<size_t>(next - buffer.lineStarts.begin()) - 1;
  return {static_cast<unsigned>(lineIndex + 1),
          static_cast<unsigned>(offset - buffer.lineStarts[lineIndex] + 1)};
}

std::pair<unsigned, unsigned> SourceMgr::getLineAndColumn(const char *ptr) const {
  std::optional<unsigned> id = findBufferContaining(ptr);
  // Real positions start at 1, so {0, 0} can't be mistaken for one.
  if (!id)
    return {0, 0};
  return getLineAndColumn(*id, static_cast<size_t>(ptr - buffers[*id]->contents.data()));
}

std::optional<quarn::StringRef> SourceMgr::getLineText(unsigned id, unsigned line) const {
  assert(id < buffers.size() && "no such buffer");
  const Buffer &buffer = *buffers[id];
  if (line == 0 || line > buffer.lineStarts.size())
    return std::nullopt;
  size_t begin = buffer.lineStarts[line - 1];
  size_t end = line < buffer.lineStarts.size() ? buffer.lineStarts[line] : buffer.contents.size();
  quarn::StringRef text(buffer.contents.data() + begin, end - begin);
  // A final line that is empty (the buffer ends in a newline) still exists.
  if (text.ends_with('\n'))
    text = text.drop_back();
  // Checked after the newline is gone, so "\r\n" endings are stripped whole.
  if (text.ends_with('\r'))
    text = text.drop_back();
  return text;
}

Location SourceMgr::getLocation(const char *ptr, ZolmContext *ctx) const {
  std::optional<unsigned> id = findBufferContaining(ptr);
  if (!id)
    return UnknownLoc::get(ctx);
  auto [line, column] = getLineAndColumn(*id, static_cast<size_t>(ptr - buffers[*id]->contents.data()));
  return FileLineColLoc::get(ctx, buffers[*id]->name, line, column);
}


// SourceMgrDiagnosticHandler


SourceMgrDiagnosticHandler::SourceMgrDiagnosticHandler(SourceMgr &mgr, ZolmContext *ctx,
                                                       quarn::raw_ostream &os)
    : ScopedDiagnosticHandler(ctx), mgr(mgr), os(os) {
  // The callback captures this, so the handler object must stay at its address while installed.
  setHandler([this](Diagnostic &diag) { emitDiagnostic(diag); });
}

SourceMgrDiagnosticHandler::SourceMgrDiagnosticHandler(SourceMgr &mgr, ZolmContext *ctx)
    : SourceMgrDiagnosticHandler(mgr, ctx, quarn::errs()) {}

void SourceMgrDiagnosticHandler::emitDiagnostic(const Diagnostic &diag) {
  emitDiagnostic(diag.getLocation(), diag.str(), diag.getSeverity());
  // Notes print after their parent, recursively, so nested notes follow in order.
  for (const std::unique_ptr<Diagnostic> &note : diag.getNotes())
    emitDiagnostic(*note);
  os.flush();
}

void SourceMgrDiagnosticHandler::emitDiagnostic(Location loc, quarn::StringRef message,
                                                DiagnosticSeverity severity,
                                                bool displaySourceLine) {
  std::optional<FileLineColLoc> file = loc.findFileLineColLoc();
  if (!file) {
    loc.print(os);
    os << ": " << getSeverityName(severity) << ": " << message << '\n';
    return;
  }
  quarn::StringRef filename = file->getFilename().getValue();
  os << filename << ':' << file->getLine() << ':' << file->getColumn() << ": "
     << getSeverityName(severity) << ": " << message << '\n';
  if (!displaySourceLine)
    return;
  // The location carries only a name, so a file that was never added as a buffer gets the header
  // line alone.
  std::optional<unsigned> id = mgr.findBufferByName(filename);
  if (!id)
    return;
  std::optional<quarn::StringRef> line = mgr.getLineText(*id, file->getLine());
  if (!line)
    return;
  os << *line << '\n';
  // Keep tabs in the caret line so the caret lines up with the source.
  unsigned column = std::max(file->getColumn(), 1u);
  // Writes column - 1 fill characters; a column past the end of the line is padded with spaces.
  for (unsigned i = 0; i + 1 < column; ++i)
    os << (i < line->size() && (*line)[i] == '\t' ? '\t' : ' ');
  os << "^\n";
}
