#pragma once

#include "CheckFile.h"
#include "InputText.h"
#include "Report.h"

#include <vector>

namespace zolm::check {

// Runs a check file's directives over an input. Labels are found first, in order, and cut the input into
// blocks; every other directive searches only its own block, so one bad block does not hide the others.
// Each block stops at its first failure, which is reported on stderr.
class Matcher {
public:
  Matcher(const InputText &input, const std::vector<Directive> &directives, const Report &report)
      : input_(input), directives_(directives), report_(report) {}

  // True when every directive holds.
  bool run();

private:
  struct Range {
    size_t start, end;
  };

  bool runBlock(size_t firstDirective, size_t lastDirective, size_t blockStart, size_t blockEnd);
  bool matchDagGroup(size_t first, size_t last, size_t &pos, size_t blockEnd, size_t &earliestStart);
  bool checkNots(std::vector<size_t> &pending, size_t from, size_t to);
  bool matchEmpty(const Directive &directive, size_t &pos, size_t blockEnd, size_t &lineStart);
  // Reports a search that could not run (an undefined variable, a runaway regex); true if it did.
  bool reportUnusable(const Directive &directive, const SearchResult &result);
  // Searches for `directive` in [from, to), reporting a missing match or an unusable search.
  bool find(const Directive &directive, size_t from, size_t to, SearchResult &result);
  void reportLine(const Directive &directive, const SearchResult &match, size_t previousEnd,
                  std::string_view message, std::string_view matchNote);
  void define(const SearchResult &result);

  const InputText &input_;
  const std::vector<Directive> &directives_;
  const Report &report_;
  Variables vars_;
};

} // namespace zolm::check
