#pragma once

#include "InputText.h"
#include "Regex.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zolm::check {

// Values captured by `[[NAME:regex]]`. Names starting with `$` are global; the rest are cleared at each label.
using Variables = std::unordered_map<std::string, std::string>;

void clearLocalVariables(Variables &vars);

struct SearchResult {
  enum class Status { Found, NotFound, UndefinedVariable, TooComplex };
  Status status = Status::NotFound;
  size_t start = 0, end = 0;
  std::vector<std::pair<std::string, std::string>> definitions;
  std::string undefinedName;

  bool found() const { return status == Status::Found; }
};

// One check pattern: literal text (whitespace runs canonicalised), `{{regex}}`, `[[NAME:regex]]` definitions,
// `[[NAME]]` uses and `[[@LINE]]`/`[[@LINE+N]]`/`[[@LINE-N]]` (the check line's number). A match lies on one
// input line.
class Pattern {
public:
  // `checkLine` is the 1-based line of the directive. On failure, `error` says why and `errorOffset` points
  // into `text`.
  static std::optional<Pattern> parse(std::string_view text, unsigned checkLine, std::string &error,
                                      size_t &errorOffset);

  // The leftmost match that starts at or after `from` and ends at or before `to`.
  SearchResult search(const InputText &input, size_t from, size_t to, const Variables &vars) const;

  bool usesVariables() const;
  // Words of the pattern (literal text, known variable values, identifiers inside regexes), for ranking
  // near-miss lines in a report.
  std::vector<std::string> words(const Variables &vars) const;

private:
  struct Piece {
    enum class Kind { Literal, Regex, Define, Use };
    Kind kind;
    std::string text;        // literal text or regex source
    std::string name;        // Define, Use
    unsigned group = 0;      // Define: its capture group; Use of an earlier Define in this pattern: its group
  };

  Pattern() = default;
  bool isLiteral() const { return !hasRegex_; }
  std::optional<std::string> literalText(const Variables &vars, std::string &undefined) const;
  std::optional<std::string> regexSource(const Variables &vars, std::string &undefined) const;
  SearchResult searchLiteral(const InputText &input, std::string_view needle, size_t from, size_t to) const;
  SearchResult searchRegex(const InputText &input, const Regex &re, size_t from, size_t to) const;

  std::vector<Piece> pieces_;
  bool hasRegex_ = false;        // any Regex or Define piece
  bool needsVariables_ = false;  // any Use of a value from an earlier match
  std::optional<Regex> compiled_; // when the regex does not depend on variables
  std::string anchor_;           // longest literal piece: every match contains it
};

} // namespace zolm::check
