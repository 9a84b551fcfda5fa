/*
 * Formats diagnostics and writes them to stderr. error and note work out the location, source line
 * and caret column and pass them to the longer print; nearestCandidate ranks input lines against a
 * pattern's words and reports the winner through note.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace zolm::check {

namespace {

// Callers build the whole diagnostic first, so it goes out in one call.
void write(const std::string &s) { std::fwrite(s.data(), 1, s.size(), stderr); }

// Lines looked at when ranking near misses: a report stays quick even when the search range is huge.
constexpr size_t kMaxCandidateLines = 1u << 16;

} // namespace

void Report::print(std::string_view location, std::string_view kind, std::string_view message) {
  write(std::string(location) + ": " + std::string(kind) + ": " + std::string(message) + "\n");
}

void Report::print(std::string_view location, std::string_view kind, std::string_view message,
                   std::string_view lineText, size_t column, size_t length) {
  std::string out = std::string(location) + ": " + std::string(kind) + ": " + std::string(message) + "\n";
  out += lineText;
  out += '\n';
  // Copy tabs so that the caret lines up however the terminal expands them.
  for (size_t i = 0; i < column; ++i)
    out += i < lineText.size() && lineText[i] == '\t' ? '\t' : ' ';
  out += '^';
  // The caret covers the first character, so length 3 prints `^~~`, and lengths 0 and 1 both print
  // a bare caret.
  if (length > 1)
    out.append(length - 1, '~');
  out += '\n';
  write(out);
}

void Report::error(const Directive &directive, std::string_view message) const {
  // directive.column counts from 1 and must not be 0, because the subtraction for the 0-based
  // caret column is unsigned.
  print(std::string(checkFileName_) + ":" + std::to_string(directive.line) + ":" + std::to_string(directive.column),
        "error", directive.spelling + ": " + std::string(message), directive.lineText, directive.column - 1, 0);
}

void Report::note(const InputText &input, size_t pos, std::string_view message, size_t length) const {
  // Without lines there is nothing to look up, so the note points at 1:1 with an empty source
  // line.
  if (input.numLines() == 0) {
    print(std::string(input.name()) + ":1:1", "note", message, {}, 0, 0);
    return;
  }
  size_t line = input.lineOf(pos);
  size_t column = input.originalColumn(pos);
  // Measured as the difference of two original columns, so the underline fits the line as printed,
  // not the text that was matched.
  size_t width = length ? input.originalColumn(pos + length) - column : 0;
  print(std::string(input.name()) + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1), "note",
        message, input.originalLine(line), column, width);
}

void Report::nearestCandidate(const InputText &input, const Directive &directive, const Variables &vars,
                              size_t from, size_t to) const {
  std::vector<std::string> words = directive.pattern.words(vars);
  size_t total = 0;
  for (const std::string &word : words)
    total += word.size();
  if (total == 0 || input.numLines() == 0 || from > to)
    return;

  // Score a line by the characters of the pattern's words it holds in order; the earliest best line wins.
  std::string_view text = input.text();
  size_t bestScore = 0, bestPos = 0;
  size_t first = input.lineOf(from), last = std::min(input.lineOf(to), first + kMaxCandidateLines);
  for (size_t line = first; line <= last; ++line) {
    // The first and last lines are clipped to [from, to), so text outside the searched range earns
    // no score.
    size_t start = std::max(from, input.lineStart(line));
    size_t end = std::min(input.lineEnd(line), to);
    if (start >= end)
      continue;
    std::string_view segment = text.substr(start, end - start);
    size_t score = 0, cursor = 0, firstHit = std::string_view::npos;
    for (const std::string &word : words) {
      // A missing word is skipped and leaves the cursor in place, so later words can still count.
      size_t at = segment.find(word, cursor);
      if (at == std::string_view::npos)
        continue;
      score += word.size();
      cursor = at + word.size();
      firstHit = std::min(firstHit, at);
    }
    if (score > bestScore) {
      bestScore = score;
      bestPos = start + firstHit;
    }
  }
  // More than half of the characters must be found. For words foo, bar and baz (9 characters),
  // "foo baz" scores 6 and is reported, while "foo" alone scores 3 and is not.
  if (2 * bestScore > total)
    note(input, bestPos, "possible intended match here");
}

} // namespace zolm::check
