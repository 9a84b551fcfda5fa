/*
 * Turns the text of a check file into an ordered list of directives, each with its parsed pattern
 * and position. The buffer is scanned line by line; each line yields at most one directive, the
 * leftmost one whose prefix and suffix both match. Its pattern text is trimmed, checked against
 * the rules for its kind and then parsed. Errors are printed as they are met and scanning goes on,
 * so one run reports every bad line, but a single error makes the whole result empty.
 */
#include "CheckFile.h"

#include "Report.h"

#include <algorithm>
#include <cctype>

namespace zolm::check {

namespace {

struct Suffix {
  std::string_view text;
  DirectiveKind kind;
};
// No entry is the beginning of another, so at most one can match and their order does not matter.
constexpr Suffix kSuffixes[] = {
    {":", DirectiveKind::Plain},       {"-NEXT:", DirectiveKind::Next}, {"-SAME:", DirectiveKind::Same},
    {"-NOT:", DirectiveKind::Not},     {"-LABEL:", DirectiveKind::Label}, {"-DAG:", DirectiveKind::Dag},
    {"-EMPTY:", DirectiveKind::Empty},
};

// Characters that may precede a prefix inside one word: `XCHECK:` and `FOO-CHECK:` are not `CHECK:`.
bool continuesWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

struct FoundDirective {
  DirectiveKind kind;
  std::string prefix;
  // The directive as written but without the colon, such as `CHECK-NEXT`, for use in messages.
  std::string spelling;
  size_t patternStart;
};

// `prefixes` is sorted longest first, so that of `A` and `AB` the longer one wins at the same position.
std::optional<FoundDirective> findDirective(std::string_view line, const std::vector<std::string> &prefixes) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (i > 0 && continuesWord(line[i - 1]))
      continue;
    // When a prefix matches but no suffix follows it, the shorter prefixes are still tried at the
    // same position.
    for (const std::string &prefix : prefixes) {
      if (line.substr(i, prefix.size()) != prefix)
        continue;
      std::string_view rest = line.substr(i + prefix.size());
      for (const Suffix &suffix : kSuffixes)
        if (rest.substr(0, suffix.text.size()) == suffix.text)
          return FoundDirective{suffix.kind, prefix, prefix + std::string(suffix.text.substr(0, suffix.text.size() - 1)),
                                i + prefix.size() + suffix.text.size()};
    }
  }
  return std::nullopt;
}

std::string quotedPrefixList(const std::vector<std::string> &prefixes) {
  std::string out = prefixes.size() == 1 ? "prefix " : "prefixes ";
  for (size_t i = 0; i < prefixes.size(); ++i)
    out += (i ? ", '" : "'") + prefixes[i] + ":'";
  return out;
}

} // namespace

std::optional<std::vector<Directive>> parseCheckFile(std::string_view fileName, std::string_view buffer,
                                                     const std::vector<std::string> &prefixes) {
  // Sorting a copy keeps the caller's order for the message about missing check strings.
  std::vector<std::string> byLength = prefixes;
  std::stable_sort(byLength.begin(), byLength.end(),
                   [](const std::string &a, const std::string &b) { return a.size() > b.size(); });

  std::vector<Directive> directives;
  bool ok = true;
  bool havePositive = false;
  unsigned lineNumber = 0;
  // The second condition gives an empty buffer one pass, as a single empty line.
  for (size_t lineStart = 0; lineStart < buffer.size() || lineNumber == 0;) {
    // A last line without a newline ends at the buffer's end; the next start then lies past it and
    // stops the loop.
    size_t lineEnd = std::min(buffer.find('\n', lineStart), buffer.size());
    std::string_view line = buffer.substr(lineStart, lineEnd - lineStart);
    ++lineNumber;
    lineStart = lineEnd + 1;

    auto found = findDirective(line, byLength);
    if (!found)
      continue;
    size_t begin = found->patternStart, end = line.size();
    while (begin < end && isHorizontalSpace(line[begin]))
      ++begin;
    while (end > begin && isHorizontalSpace(line[end - 1]))
      --end;
    std::string_view text = line.substr(begin, end - begin);
    auto fail = [&](size_t column, const std::string &message) {
      Report::print(std::string(fileName) + ":" + std::to_string(lineNumber) + ":" + std::to_string(column + 1),
                    "error", message, line, column, 0);
      ok = false;
    };

    DirectiveKind kind = found->kind;
    if (kind == DirectiveKind::Empty && !text.empty()) {
      fail(begin, "found non-empty check string for empty check with prefix '" + found->spelling + ":'");
      continue;
    }
    if (kind != DirectiveKind::Empty && text.empty()) {
      fail(begin, "found empty check string with prefix '" + found->spelling + ":'");
      continue;
    }
    // These kinds are placed relative to an earlier match, which a `-NOT` cannot supply. A
    // rejected directive does not count either, so one bad line can cause a further error here.
    if ((kind == DirectiveKind::Next || kind == DirectiveKind::Same || kind == DirectiveKind::Empty) &&
        !havePositive) {
      fail(begin, "found '" + found->spelling + "' without previous '" + found->prefix + ":' line");
      continue;
    }
    std::string error;
    size_t errorOffset = 0;
    auto pattern = Pattern::parse(text, lineNumber, error, errorOffset);
    if (!pattern) {
      // The parser's offset counts from the trimmed text, so adding `begin` turns it into a column
      // of the line.
      fail(begin + errorOffset, error);
      continue;
    }
    if (kind == DirectiveKind::Label && pattern->usesVariables()) {
      fail(begin, "found variable use in '" + found->spelling + ":' (labels are matched before any variable is set)");
      continue;
    }
    havePositive |= kind != DirectiveKind::Not;
    // The spelling and the pattern are moved out here, so neither may be used after this point.
    directives.push_back(Directive{kind, std::move(found->spelling), std::move(*pattern), lineNumber,
                                   static_cast<unsigned>(begin + 1), line});
  }
  if (!ok)
    return std::nullopt;
  if (directives.empty()) {
    Report::print(fileName, "error", "no check strings found with " + quotedPrefixList(prefixes));
    return std::nullopt;
  }
  return directives;
}

} // namespace zolm::check
