#pragma once

#include "CheckFile.h"
#include "InputText.h"

#include <string_view>

namespace zolm::check {

// Diagnostics on stderr in the `file:line:col: kind: message` form, each followed by the line and a caret.
class Report {
public:
  explicit Report(std::string_view checkFileName) : checkFileName_(checkFileName) {}

  // `<checkfile>:<line>:<col>: error: <spelling>: <message>` with the directive's line.
  void error(const Directive &directive, std::string_view message) const;
  // `<input>:<line>:<col>: note: <message>` with the input line; `length` characters are underlined.
  void note(const InputText &input, size_t pos, std::string_view message, size_t length = 0) const;
  // A note on the line in [from, to) that looks most like the pattern, if any looks close enough.
  void nearestCandidate(const InputText &input, const Directive &directive, const Variables &vars, size_t from,
                        size_t to) const;

  // One diagnostic; `column` is 0-based in `lineText`.
  static void print(std::string_view location, std::string_view kind, std::string_view message,
                    std::string_view lineText, size_t column, size_t length);
  static void print(std::string_view location, std::string_view kind, std::string_view message);

private:
  std::string_view checkFileName_;
};

} // namespace zolm::check
