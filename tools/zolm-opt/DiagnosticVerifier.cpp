// --verify-diagnostics

#include "DiagnosticVerifier.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Location.h"

#include <cctype>
#include <optional>

using namespace zolm;
using quarn::StringRef;

namespace {

// Checks the diagnostics of one chunk against the expected-* comments written in it. The
// constructor installs the diagnostic handler, then scans the chunk line by line into
// `expectations`. While the chunk is processed, each diagnostic arriving at `handle` either marks
// one expectation as matched or is stored, already rendered, in `unexpected`. `verify` therefore
// belongs after the last diagnostic, since it reports only what has been collected by then.
// Malformed expectations are printed at once during the scan and remembered in `malformed`, so
// they still fail the final check.
struct SeverityKeyword {
  StringRef keyword;
  DiagnosticSeverity severity;
};
constexpr SeverityKeyword kSeverityKeywords[] = {
    {"expected-error", DiagnosticSeverity::Error},
    {"expected-warning", DiagnosticSeverity::Warning},
    {"expected-note", DiagnosticSeverity::Note},
    {"expected-remark", DiagnosticSeverity::Remark},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The handler captures `this`, so the object must stay at the address where it was built.
// `handler` is the last member: the vectors that `handle` uses exist before it is installed and
// outlive it.
DiagnosticVerifier::DiagnosticVerifier(SourceMgr &sourceMgr, StringRef bufferName, StringRef chunk,
                                       ZolmContext *ctx, quarn::raw_ostream &os)
    : sourceMgr(sourceMgr), bufferName(bufferName.str()), os(os),
      handler(ctx, [this](Diagnostic &diag) { handle(diag); }) {
  // When the buffer name is unknown the chunk stands in for the buffer, and its lines count from
  // 1.
  std::optional<unsigned> bufferId = sourceMgr.findBufferByName(bufferName);
  StringRef buffer = bufferId ? sourceMgr.getBufferContents(*bufferId) : chunk;
  // Lines count from the start of the whole buffer.
  unsigned line = 1;
  for (const char *p = buffer.begin(); p < chunk.begin() && p < buffer.end(); ++p)
    line += *p == '\n';

  StringRef rest = chunk;
  while (!rest.empty()) {
    auto [text, next] = rest.split('\n');
    rest = next;
    unsigned thisLine = line++;
    size_t searchFrom = 0;
    while (true) {
      size_t pos = text.find("expected-", searchFrom);
      if (pos == StringRef::npos)
        break;
      // Moving on before the checks below lets each `continue` resume the search past this hit
      // instead of finding it again.
      searchFrom = pos + 1;
      StringRef tail = text.substr(pos);
      const SeverityKeyword *kind = nullptr;
      // The keyword must end where the word ends: "expected-error@+1" matches, while
      // "expected-errors" and "expected-error-x" do not. No keyword is a prefix of another, so at
      // most one candidate fits.
      for (const SeverityKeyword &candidate : kSeverityKeywords)
        if (tail.starts_with(candidate.keyword) &&
            (tail.size() == candidate.keyword.size() ||
             (!std::isalnum(static_cast<unsigned char>(tail[candidate.keyword.size()])) &&
              tail[candidate.keyword.size()] != '-')))
          kind = &candidate;
      // Other words starting with "expected-" are ordinary text, not malformed expectations.
      if (!kind)
        continue;
      unsigned column = unsigned(pos + 1);
      tail = tail.drop_front(kind->keyword.size()).ltrim(" \t");

      int64_t offset = 0;
      if (tail.consume_front("@")) {
        // The sign has to be read before consume_front removes it.
        bool negative = tail.starts_with('-');
        if (!tail.consume_front("+") && !tail.consume_front("-")) {
          report(thisLine, column, "expected '+' or '-' after '@' in a diagnostic expectation");
          continue;
        }
        StringRef digits = tail.take_while(isDigit);
        // Six digits cap the offset at 999999, far from overflow in the sums below.
        if (digits.empty() || digits.size() > 6) {
          report(thisLine, column, "expected a line offset after '@+' or '@-'");
          continue;
        }
        tail = tail.drop_front(digits.size());
        int64_t magnitude = 0;
        for (char c : digits)
          magnitude = magnitude * 10 + (c - '0');
        offset = negative ? -magnitude : magnitude;
        tail = tail.ltrim(" \t");
      }
      if (!tail.consume_front("{{")) {
        report(thisLine, column, "expected '{{' to start the expected diagnostic text");
        continue;
      }
      size_t end = tail.find("}}");
      if (end == StringRef::npos) {
        report(thisLine, column, "expected '}}' to end the expected diagnostic text");
        continue;
      }
      int64_t target = int64_t(thisLine) + offset;
      if (target < 1) {
        report(thisLine, column, "the expected diagnostic line is before the start of the file");
        continue;
      }
      expectations.push_back(Expectation{kind->severity, tail.substr(0, end).str(),
                                         unsigned(target), thisLine, column});
    }
  }
}

std::string DiagnosticVerifier::render(unsigned line, unsigned column, StringRef message) const {
  std::string text;
  quarn::raw_string_ostream stream(text);
  stream << bufferName << ':' << line << ':' << column << ": error: " << message << '\n';
  // Without a known buffer or line, only the header line is rendered.
  std::optional<unsigned> bufferId = sourceMgr.findBufferByName(bufferName);
  if (std::optional<StringRef> source = bufferId ? sourceMgr.getLineText(*bufferId, line)
                                                 : std::nullopt) {
    stream << *source << '\n';
    // Writes column - 1 padding characters, so column 5 gets four. Tabs of the source line are
    // copied so the caret lines up at whatever tab width is in use, and columns past the end of
    // the line get spaces.
    for (unsigned i = 1; i < column; ++i)
      stream << ((*source).size() >= i && (*source)[i - 1] == '\t' ? '\t' : ' ');
    stream << "^\n";
  }
  return text;
}

void DiagnosticVerifier::report(unsigned line, unsigned column, StringRef message) {
  malformed = true;
  os << render(line, column, message);
}

// Matching is greedy in the order of writing: the first unmatched expectation with the same
// severity, line and text takes the diagnostic. Each expectation is used once, so two identical
// errors on a line need two expectations.
void DiagnosticVerifier::handle(const Diagnostic &diag) {
  std::optional<FileLineColLoc> fileLoc = diag.getLocation().findFileLineColLoc();
  bool inThisFile = fileLoc && fileLoc->getFilename().getValue() == StringRef(bufferName);
  bool matched = false;
  if (inThisFile) {
    for (Expectation &expectation : expectations) {
      if (expectation.matched || expectation.severity != diag.getSeverity() ||
          expectation.line != fileLoc->getLine() ||
          StringRef(diag.str()).find(expectation.text) == StringRef::npos)
        continue;
      expectation.matched = true;
      matched = true;
      break;
    }
  }
  if (!matched) {
    // The header printed in front says "error" whatever the severity, so a stray warning reads
    // "error: unexpected warning: ...".
    std::string message = "unexpected " + getSeverityName(diag.getSeverity()).str() + ": " + diag.str();
    if (inThisFile) {
      unexpected.push_back(render(fileLoc->getLine(), fileLoc->getColumn(), message));
    } else {
      // A diagnostic outside this buffer, or without a file position, cannot meet an expectation;
      // its location is printed without a source line.
      std::string rendered;
      quarn::raw_string_ostream stream(rendered);
      stream << diag.getLocation() << ": error: " << message << '\n';
      unexpected.push_back(std::move(rendered));
    }
  }
  // Attached notes go through the same matching as separate diagnostics, so each needs its own
  // expected-note, even when its parent was matched.
  for (const auto &note : diag.getNotes())
    handle(*note);
}

quarn::LogicalResult DiagnosticVerifier::verify() {
  bool ok = !malformed;
  for (const Expectation &expectation : expectations) {
    if (expectation.matched)
      continue;
    ok = false;
    // Points at the comment, not at the target line, and names the target line in the message.
    os << render(expectation.commentLine, expectation.commentColumn,
                 "expected " + getSeverityName(expectation.severity).str() + " \"" +
                     expectation.text + "\" on line " + std::to_string(expectation.line) +
                     " was not produced");
  }
  for (const std::string &message : unexpected) {
    ok = false;
    os << message;
  }
  return quarn::success(ok);
}
