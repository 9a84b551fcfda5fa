#pragma once

#include <bitset>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::check {

// The ECMAScript regex subset check lines use: literals and escapes, `.`, classes (`[a-z]`, `[^...]`, `\d\w\s`
// and their negations), groups (capturing, `(?:)`), lookahead (`(?=)`, `(?!)`), alternation, greedy and lazy
// quantifiers (`* + ? {n} {n,} {n,m}`), `^ $ \b \B` and back-references.
//
// Matching is backtracking over a compiled program with an explicit stack, so no input can exhaust the
// call stack. Without back-references or lookahead each (instruction, position) pair is tried at most once,
// which bounds a search by program size times line length; otherwise a step budget bounds it.
class Regex {
public:
  static std::optional<Regex> compile(std::string_view source, std::string &error);

  unsigned groupCount() const { return groups_; }

  enum class Outcome { Match, NoMatch, TooComplex };
  // The leftmost match in `line` that starts in [start, limit] and ends at or before `limit`. Anchors and
  // word boundaries see the whole line. `captures` receives begin/end offsets for group 0 (the match) and each
  // group, npos when a group did not take part.
  Outcome search(std::string_view line, size_t start, size_t limit, std::vector<size_t> &captures) const;

private:
  enum class Op : uint8_t {
    Char, Any, Class, Split, Jump, Save, Mark, Progress, LineStart, LineEnd, WordBoundary, NotWordBoundary,
    BackRef, Lookahead, NegativeLookahead, Match,
  };
  struct Inst {
    Op op;
    uint32_t x = 0; // Char: byte; Class: index; Split/Jump: target; Save: slot; Mark/Progress: register;
                    // BackRef: group; Lookahead: continuation
    uint32_t y = 0; // Split: second target
  };
  struct Node;
  class Parser;
  class Compiler;
  struct Run;

  void computeFirstBytes();

  std::vector<Inst> program_;
  std::vector<std::bitset<256>> classes_;
  unsigned groups_ = 0;
  unsigned registers_ = 0;
  bool memoizable_ = true;
  // Bytes a match can start with; all of them when a match may start with an assertion or be empty.
  std::bitset<256> firstBytes_;
};

// Word characters for `\w` and `\b`.
inline bool isRegexWordByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

} // namespace zolm::check
