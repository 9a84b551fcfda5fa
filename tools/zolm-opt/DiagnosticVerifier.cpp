//===- DiagnosticVerifier.cpp - --verify-diagnostics ----------------------===//

#include "DiagnosticVerifier.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Location.h"

#include <cctype>
#include <optional>

using namespace zolm;
using quarn::StringRef;

namespace {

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

DiagnosticVerifier::DiagnosticVerifier(SourceMgr &sourceMgr, StringRef bufferName, StringRef chunk,
                                       ZolmContext *ctx, quarn::raw_ostream &os)
    : sourceMgr(sourceMgr), bufferName(bufferName.str()), os(os),
      handler(ctx, [this](Diagnostic &diag) { handle(diag); }) {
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
      searchFrom = pos + 1;
      StringRef tail = text.substr(pos);
      const SeverityKeyword *kind = nullptr;
      for (const SeverityKeyword &candidate : kSeverityKeywords)
        if (tail.starts_with(candidate.keyword) &&
            (tail.size() == candidate.keyword.size() ||
             (!std::isalnum(static_cast<unsigned char>(tail[candidate.keyword.size()])) &&
              tail[candidate.keyword.size()] != '-')))
          kind = &candidate;
      if (!kind)
        continue;
      unsigned column = unsigned(pos + 1);
      tail = tail.drop_front(kind->keyword.size()).ltrim(" \t");

      int64_t offset = 0;
      if (tail.consume_front("@")) {
        bool negative = tail.starts_with('-');
        if (!tail.consume_front("+") && !tail.consume_front("-")) {
          report(thisLine, column, "expected '+' or '-' after '@' in a diagnostic expectation");
          continue;
        }
        StringRef digits = tail.take_while(isDigit);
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

void DiagnosticVerifier::report(unsigned line, unsigned column, StringRef message) {
  malformed = true;
  os << bufferName << ':' << line << ':' << column << ": error: " << message << '\n';
}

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
    std::string rendered;
    quarn::raw_string_ostream stream(rendered);
    if (inThisFile)
      stream << bufferName << ':' << fileLoc->getLine() << ':' << fileLoc->getColumn() << ": ";
    else
      stream << diag.getLocation() << ": ";
    stream << "error: unexpected " << getSeverityName(diag.getSeverity()) << ": " << diag.str();
    unexpected.push_back(std::move(rendered));
  }
  for (const auto &note : diag.getNotes())
    handle(*note);
}

quarn::LogicalResult DiagnosticVerifier::verify() {
  bool ok = !malformed;
  for (const Expectation &expectation : expectations) {
    if (expectation.matched)
      continue;
    ok = false;
    os << bufferName << ':' << expectation.commentLine << ':' << expectation.commentColumn
       << ": error: expected " << getSeverityName(expectation.severity) << " \""
       << expectation.text << "\" on line " << expectation.line << " was not produced\n";
  }
  for (const std::string &message : unexpected) {
    ok = false;
    os << message << '\n';
  }
  return quarn::success(ok);
}
