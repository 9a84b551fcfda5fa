#pragma once

#include "Pattern.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::check {

enum class DirectiveKind { Plain, Next, Same, Not, Label, Dag, Empty };

struct Directive {
  DirectiveKind kind;
  std::string spelling;      // as written, e.g. "CHECK-NEXT"
  Pattern pattern;
  unsigned line;             // 1-based
  unsigned column;           // 1-based, where the pattern starts
  std::string_view lineText; // the check-file line, for reports
};

// The directives of a check file, in order. Reads `P:`, `P-NEXT:`, ... for each prefix P; a prefix counts only
// at the start of a word, and only the first directive of a line is read. Errors are reported on stderr.
std::optional<std::vector<Directive>> parseCheckFile(std::string_view fileName, std::string_view buffer,
                                                     const std::vector<std::string> &prefixes);

} // namespace zolm::check
