#include "Regex.h"

// GCC 12 with sanitizers warns about the library's own std::function members inside <regex>.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zolm::check::Regex;

namespace {

constexpr size_t npos = std::string_view::npos;

Regex compileOrDie(const std::string &pattern) {
  std::string error;
  auto re = Regex::compile(pattern, error);
  EXPECT_TRUE(re) << pattern << ": " << error;
  return re ? std::move(*re) : *Regex::compile("", error);
}

// The library's ECMAScript engine is the reference: same match, same groups, on patterns both accept.
TEST(RegexTest, AgreesWithLibraryEngine) {
  struct Case {
    const char *pattern;
    std::vector<std::string> subjects;
  };
  const Case cases[] = {
      {"abc", {"xabcx", "ab", ""}},
      {"a|ab", {"ab"}},
      {"ab|a", {"ab", "a"}},
      {"a*", {"", "bbb", "aab"}},
      {"a+?", {"aaa"}},
      {"a*?b", {"aaab", "b"}},
      {"(a+)(b*)", {"xaabbb", "xa"}},
      {"(?:ab)+", {"ababa"}},
      {"a{2,3}", {"aaaa", "a"}},
      {"a{2,}?", {"aaaa"}},
      {"a{0}b", {"ab"}},
      {"x{2}y{1,}", {"xxyy", "xy"}},
      {"[a-c]+", {"zzabcabz"}},
      {"[^a-c]+", {"abcxyz"}},
      {"[\\d.]+", {"v1.25x"}},
      {"[\\]\\-]+", {"a]-]b"}},
      {"[-a]+", {"--a"}},
      {"\\w+\\s\\W", {"foo_1 ,", "foo"}},
      {"\\bfoo\\b", {"foofoo foo", "xfoo"}},
      {"\\Boo", {"foo", "oo"}},
      {"^ab", {"abab", "bab"}},
      {"ab$", {"abab", "aba"}},
      {"(a|b)*c", {"ababc", "ab"}},
      // Only the extent: on what an empty last iteration leaves in a group, the library differs from
      // ECMAScript (which keeps the previous iteration's capture, as this engine does).
      {"(?:a*)*b", {"aaab", "aaa"}},
      {"(?:a*)+$", {"aa"}},
      {"(x)?y", {"y", "xy"}},
      {"(\\d+)-\\1", {"12-13 12-12", "1-2"}},
      {"(?=ab)a", {"aab", "ac"}},
      {"a(?!b)", {"abac", "ab"}},
      {"\\x41\\u0042", {"zAB"}},
      {"\\.\\$\\^\\(", {"a.$^(b"}},
      {"%(.*) = arith\\.addi", {"%12 = arith.addi %a"}},
      {"(a|ab)(c|bcd)(d*)", {"abcd"}},
      {".+?o", {"hello world"}},
      {"(\\w+)\\s(\\w+)", {"hello world"}},
      {"((a)|b)+?c", {"abc"}},
      {"[\\s\\S]", {"\x01"}},
  };
  for (const Case &c : cases) {
    std::regex reference(c.pattern, std::regex::ECMAScript);
    Regex re = compileOrDie(c.pattern);
    EXPECT_EQ(re.groupCount(), reference.mark_count()) << c.pattern;
    for (const std::string &subject : c.subjects) {
      std::smatch expected;
      bool found = std::regex_search(subject, expected, reference);
      std::vector<size_t> captures;
      Regex::Outcome outcome = re.search(subject, 0, subject.size(), captures);
      ASSERT_EQ(outcome == Regex::Outcome::Match, found) << c.pattern << " on '" << subject << "'";
      if (!found)
        continue;
      for (size_t g = 0; g < expected.size(); ++g) {
        SCOPED_TRACE(std::string(c.pattern) + " on '" + subject + "' group " + std::to_string(g));
        if (!expected[g].matched) {
          EXPECT_EQ(captures[2 * g], npos);
          continue;
        }
        EXPECT_EQ(captures[2 * g], static_cast<size_t>(expected.position(g)));
        EXPECT_EQ(captures[2 * g + 1], static_cast<size_t>(expected.position(g) + expected.length(g)));
      }
    }
  }
}

// The search window: a match starts at or after `start`, ends by `limit`; anchors and word boundaries
// still see the whole line. Brackets and braces that form no construct are plain text.
TEST(RegexTest, WindowAndLiteralPunctuation) {
  struct Case {
    const char *pattern;
    const char *line;
    size_t start, limit;
    size_t matchBegin, matchEnd; // npos: no match
  };
  const Case cases[] = {
      {"b", "abc", 1, 3, 1, 2},
      {"^b", "abc", 1, 3, npos, npos},
      {"\\bb", "ab", 1, 2, npos, npos},
      {"\\bb", "a b", 2, 3, 2, 3},
      {"c$", "abc", 0, 2, npos, npos},
      {"bc", "abc", 0, 2, npos, npos},
      {"a", "aaa", 2, 3, 2, 3},
      {"x*", "abc", 3, 3, 3, 3},
      {"a{", "xa{", 0, 3, 1, 3},
      {"a{,2}", "a{,2}", 0, 5, 0, 5},
      {"]}", "]}", 0, 2, 0, 2},
      {"[]a]", "]", 0, 1, npos, npos},
      {"[^]", "q", 0, 1, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on '" + c.line + "'");
    Regex re = compileOrDie(c.pattern);
    std::vector<size_t> captures;
    Regex::Outcome outcome = re.search(c.line, c.start, c.limit, captures);
    if (c.matchBegin == npos) {
      EXPECT_EQ(outcome, Regex::Outcome::NoMatch);
      continue;
    }
    ASSERT_EQ(outcome, Regex::Outcome::Match);
    EXPECT_EQ(captures[0], c.matchBegin);
    EXPECT_EQ(captures[1], c.matchEnd);
  }
}

TEST(RegexTest, RejectsMalformedPatterns) {
  struct Case {
    std::string pattern;
    const char *error;
  };
  const Case cases[] = {
      {"[a-", "missing ']'"},
      {"(a", "missing ')'"},
      {"a)", "unmatched ')'"},
      {"*a", "nothing to repeat"},
      {"a**", "nothing to repeat"},
      {"^*", "nothing to repeat"},
      {"{2}", "nothing to repeat"},
      {"[z-a]", "invalid range in character class"},
      {"\\q", "invalid escape '\\q'"},
      {"\\x4", "invalid escape '\\x'"},
      {"\\u0100", "escape beyond one byte"},
      {"a\\", "trailing backslash"},
      {"(a)\\2", "back-reference to a missing group"},
      {"a{3,2}", "repetition range out of order"},
      {"a{1001}", "repetition count too large"},
      {"(?<n>a)", "unsupported group syntax"},
      {std::string(300, '(') + "a" + std::string(300, ')'), "regex nests too deeply"},
      {"((a{1000}){1000}){1000}", "regex too large"},
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_FALSE(Regex::compile(c.pattern, error)) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern;
  }
}

// Long lines and patterns that backtrack badly neither overflow the stack nor run away.
TEST(RegexTest, BoundedOnHostileInput) {
  std::string line(1000000, 'a');
  line += 'x';
  std::vector<size_t> captures;
  EXPECT_EQ(compileOrDie(".*x").search(line, 0, line.size(), captures), Regex::Outcome::Match);
  EXPECT_EQ(captures[1], line.size());
  // Exponential for plain backtracking; each (instruction, position) pair is tried once here.
  std::string as(5000, 'a');
  EXPECT_EQ(compileOrDie("(a|aa)*b").search(as, 0, as.size(), captures), Regex::Outcome::NoMatch);
  // A back-reference rules out that bound, so the step budget stops the search.
  std::string thirty(30, 'a');
  EXPECT_EQ(compileOrDie("(a|a)*\\1b").search(thirty, 0, thirty.size(), captures), Regex::Outcome::TooComplex);
}

} // namespace
