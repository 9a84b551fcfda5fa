/*
 * Parses the text of a check pattern into pieces and searches the input for them. A pattern
 * without regex or definition pieces becomes a plain string search. Otherwise the pieces are
 * joined into one regex, compiled during parsing if no earlier variable value is needed and at
 * each search if one is. The regex is tried line by line, so its match cannot cross a newline.
 * Parsing assigns capture group numbers that regexSource must reproduce and searchRegex reads
 * back, so these three have to change together.
 */
#include "Pattern.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <unordered_map>

namespace zolm::check {

void clearLocalVariables(Variables &vars) {
  std::erase_if(vars, [](const auto &entry) { return entry.first.empty() || entry.first[0] != '$'; });
}

namespace {

constexpr size_t npos = std::string_view::npos;
// Literals at least this long are searched with Boyer-Moore-Horspool; shorter ones with a plain find.
constexpr size_t kSkipTableMinLength = 8;

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// With `.` and `$` included, names such as `foo.bar` stay one word when a pattern is split.
bool isWordChar(char c) { return isNameChar(c) || c == '.' || c == '$'; }

// The "}}" closing a regex that starts at `pos`. Braces of the regex itself (`x{2}`) nest, escapes are
// skipped, so `{{x{2}}}` is the regex `x{2}`.
size_t findRegexEnd(std::string_view s, size_t pos) {
  int depth = 0;
  for (size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '{') {
      ++depth;
    } else if (s[i] == '}') {
      // A single `}` at depth zero that is not followed by another is taken as part of the regex.
      if (depth > 0)
        --depth;
      else if (i + 1 < s.size() && s[i + 1] == '}')
        return i;
    }
  }
  return npos;
}

// The "]]" closing a variable definition's regex, with bracket expressions (`[0-9]`) nesting.
size_t findVariableEnd(std::string_view s, size_t pos) {
  // In `[[N:[0-9]]]` the first "]]" includes the bracket that closes the class. Counting depth
  // skips that one and ends the regex one character later, giving `[0-9]`.
  int depth = 0;
  for (size_t i = pos; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
    } else if (s[i] == '[') {
      ++depth;
    } else if (s[i] == ']') {
      if (depth > 0)
        --depth;
      else if (i + 1 < s.size() && s[i + 1] == ']')
        return i;
    }
  }
  return npos;
}

void appendEscaped(std::string &out, std::string_view literal) {
  for (char c : literal) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != npos)
      out.push_back('\\');
    out.push_back(c);
  }
}

std::optional<Regex> compileRegex(const std::string &source, std::string &error) {
  std::string reason;
  auto re = Regex::compile(source, reason);
  if (!re)
    error = "invalid regex '" + source + "': " + reason;
  return re;
}

void appendWords(std::vector<std::string> &words, std::string_view s, bool onlyNames) {
  for (size_t i = 0; i < s.size();) {
    if (isWordChar(s[i])) {
      size_t start = i;
      while (i < s.size() && isWordChar(s[i]))
        ++i;
      // In a regex, single characters are mostly syntax: `foo\d+` yields only `foo`, dropping the
      // `d`. Literal text keeps one-character words, and its punctuation marks become words of
      // their own.
      if (!onlyNames || i - start >= 2)
        words.emplace_back(s.substr(start, i - start));
      continue;
    }
    if (!onlyNames && !isHorizontalSpace(s[i]))
      words.emplace_back(1, s[i]);
    ++i;
  }
}

} // namespace

std::optional<Pattern> Pattern::parse(std::string_view text, unsigned checkLine, std::string &error,
                                      size_t &errorOffset) {
  Pattern pattern;
  std::string literal;
  // Counts the capture groups opened so far in the joined regex, including those inside the user's
  // fragments. In `{{(a|b)}} [[X:[0-9]+]]` the first fragment brings it to 1, so X gets group 2.
  unsigned groups = 0;
  std::unordered_map<std::string, unsigned> definedHere;
  auto flushLiteral = [&] {
    if (literal.empty())
      return;
    // Only literal text is collapsed like the input; regex sources stay as written. Two plain
    // spaces in a row inside `{{ }}` therefore cannot match, since the searched text never holds
    // two together.
    pattern.pieces_.push_back({Piece::Kind::Literal, canonicaliseSpaces(literal), {}, 0});
    literal.clear();
  };
  auto fail = [&](size_t offset, std::string message) -> std::optional<Pattern> {
    errorOffset = offset;
    error = std::move(message);
    return std::nullopt;
  };

  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, 2) == "{{") {
      size_t end = findRegexEnd(text, i + 2);
      if (end == npos)
        return fail(i, "found start of regex string with no end '}}'");
      std::string source(text.substr(i + 2, end - i - 2));
      if (source.empty())
        return fail(i, "found empty regex string");
      // Each fragment is compiled alone first, both to learn its group count and to report an
      // error at the fragment's own offset.
      auto re = compileRegex(source, error);
      if (!re)
        return fail(i, error);
      flushLiteral();
      groups += re->groupCount();
      pattern.pieces_.push_back({Piece::Kind::Regex, std::move(source), {}, 0});
      i = end + 2;
      continue;
    }
    if (text.substr(i, 2) == "[[") {
      size_t j = i + 2;
      if (text.substr(j, 5) == "@LINE") {
        j += 5;
        long long line = checkLine;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
          bool negative = text[j] == '-';
          unsigned long long offset = 0;
          auto [ptr, ec] = std::from_chars(text.data() + j + 1, text.data() + text.size(), offset);
          // The pointer test rejects a sign with no digits after it, and the limit keeps the sum
          // below far from overflow.
          if (ec != std::errc() || ptr == text.data() + j + 1 || offset > 1000000)
            return fail(i, "invalid @LINE expression");
          j = static_cast<size_t>(ptr - text.data());
          line = negative ? line - static_cast<long long>(offset) : line + static_cast<long long>(offset);
        }
        if (text.substr(j, 2) != "]]")
          return fail(i, "invalid @LINE expression");
        literal += std::to_string(line);
        i = j + 2;
        continue;
      }
      size_t nameStart = j;
      if (j < text.size() && text[j] == '$')
        ++j;
      if (j < text.size() && isNameStart(text[j])) {
        while (j < text.size() && isNameChar(text[j]))
          ++j;
        std::string name(text.substr(nameStart, j - nameStart));
        if (text.substr(j, 2) == "]]") {
          flushLiteral();
          auto here = definedHere.find(name);
          // Real groups start at 1, so 0 can mean that the value comes from an earlier match. The
          // lookup sees only definitions to the left: in `[[X]] [[X:a]]` the first X is an earlier
          // value, while in `[[X:a]] [[X]]` the second is a back-reference.
          unsigned group = here == definedHere.end() ? 0 : here->second;
          pattern.needsVariables_ |= group == 0;
          pattern.pieces_.push_back({Piece::Kind::Use, {}, std::move(name), group});
          i = j + 2;
          continue;
        }
        if (j < text.size() && text[j] == ':') {
          size_t end = findVariableEnd(text, j + 1);
          if (end == npos)
            return fail(i, "found start of variable definition with no end ']]'");
          std::string source(text.substr(j + 1, end - j - 1));
          auto re = compileRegex(source, error);
          if (!re)
            return fail(i, error);
          if (!definedHere.emplace(name, groups + 1).second)
            return fail(i, "variable '" + name + "' is defined twice in one pattern");
          flushLiteral();
          // The definition's own parenthesis opens before the groups inside it and so is numbered
          // first. In `[[X:(a|b)c]]` X is group 1 and the inner group is 2, so a following
          // definition gets 3.
          pattern.pieces_.push_back({Piece::Kind::Define, std::move(source), std::move(name), ++groups});
          groups += re->groupCount();
          i = end + 2;
          continue;
        }
      }
      // Not a variable: nested brackets such as `[[1, 2], [3, 4]]` are literal text.
      literal += "[[";
      i += 2;
      continue;
    }
    literal.push_back(text[i++]);
  }
  flushLiteral();

  for (const Piece &piece : pattern.pieces_) {
    if (piece.kind == Piece::Kind::Regex || piece.kind == Piece::Kind::Define)
      pattern.hasRegex_ = true;
    if (piece.kind == Piece::Kind::Literal && piece.text.size() > pattern.anchor_.size())
      pattern.anchor_ = piece.text;
  }
  if (pattern.hasRegex_ && !pattern.needsVariables_) {
    std::string unused;
    // Dereferencing is fine here: regexSource returns nothing only when an earlier variable value
    // is missing, and this branch has ruled out needing one.
    pattern.compiled_ = compileRegex(*pattern.regexSource({}, unused), error);
    if (!pattern.compiled_)
      return fail(0, error);
  }
  return pattern;
}

bool Pattern::usesVariables() const {
  return std::any_of(pieces_.begin(), pieces_.end(),
                     [](const Piece &piece) { return piece.kind == Piece::Kind::Use; });
}

std::optional<std::string> Pattern::literalText(const Variables &vars, std::string &undefined) const {
  std::string out;
  // Called only for patterns without regex or definition pieces, so whatever is not a literal is a
  // use with group 0.
  for (const Piece &piece : pieces_) {
    if (piece.kind == Piece::Kind::Literal) {
      out += piece.text;
      continue;
    }
    auto it = vars.find(piece.name);
    if (it == vars.end()) {
      undefined = piece.name;
      return std::nullopt;
    }
    out += it->second;
  }
  return out;
}

std::optional<std::string> Pattern::regexSource(const Variables &vars, std::string &undefined) const {
  std::string out;
  for (const Piece &piece : pieces_) {
    switch (piece.kind) {
    case Piece::Kind::Literal:
      appendEscaped(out, piece.text);
      break;
    case Piece::Kind::Regex:
      // Grouped so that an alternation inside stays inside.
      out += "(?:" + piece.text + ")";
      break;
    case Piece::Kind::Define:
      // This is the only capturing group added while joining. The `(?:` wrappers and the escaped
      // text add none, so the numbers counted during parsing still hold.
      out += "(" + piece.text + ")";
      break;
    case Piece::Kind::Use:
      if (piece.group != 0) {
        // Grouped so that a digit after the reference is not read as part of its number.
        out += "(?:\\" + std::to_string(piece.group) + ")";
        break;
      }
      auto it = vars.find(piece.name);
      if (it == vars.end()) {
        undefined = piece.name;
        return std::nullopt;
      }
      // A captured value has to match as exact text: `a+b` goes in as `a\+b`.
      appendEscaped(out, it->second);
      break;
    }
  }
  return out;
}

SearchResult Pattern::search(const InputText &input, size_t from, size_t to, const Variables &vars) const {
  SearchResult undefinedResult;
  undefinedResult.status = SearchResult::Status::UndefinedVariable;
  // The name of a missing variable is written straight into undefinedResult, which is returned
  // only if building the needle or the regex source fails.
  if (!hasRegex_) {
    auto needle = literalText(vars, undefinedResult.undefinedName);
    if (!needle)
      return undefinedResult;
    return searchLiteral(input, *needle, from, to);
  }
  if (compiled_)
    return searchRegex(input, *compiled_, from, to);
  auto source = regexSource(vars, undefinedResult.undefinedName);
  if (!source)
    return undefinedResult;
  std::string error;
  // Variable values are escaped, so this compiles whenever the pattern's own fragments did.
  auto re = Regex::compile(*source, error);
  if (!re)
    return {};
  return searchRegex(input, *re, from, to);
}

SearchResult Pattern::searchLiteral(const InputText &input, std::string_view needle, size_t from,
                                    size_t to) const {
  SearchResult result;
  if (from > to)
    return result;
  // Cutting only the tail keeps offsets absolute while making sure that a match ends by `to`. The
  // guard above also keeps `begin() + from` within this view.
  std::string_view haystack = input.text().substr(0, to);
  size_t at;
  if (needle.size() >= kSkipTableMinLength) {
    auto it = std::search(haystack.begin() + from, haystack.end(),
                          std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
    at = it == haystack.end() ? npos : static_cast<size_t>(it - haystack.begin());
  } else {
    at = haystack.find(needle, from);
  }
  if (at == npos)
    return result;
  result.status = SearchResult::Status::Found;
  result.start = at;
  result.end = at + needle.size();
  return result;
}

SearchResult Pattern::searchRegex(const InputText &input, const Regex &re, size_t from, size_t to) const {
  SearchResult result;
  std::string_view text = input.text();
  if (from > to)
    return result;
  std::vector<size_t> captures;
  // Runs the regex over [segmentStart, segmentEnd) of the line starting at `lineStart`.
  auto tryLine = [&](size_t lineStart, size_t lineEnd, size_t segmentStart, size_t segmentEnd) {
    // The regex gets the whole line, with the segment given as offsets into it, so captures come
    // back relative to the line. With lineStart 20, captures 3 and 7 mean the range [23, 27).
    // Returning true tells the caller to stop, which covers a search that gave up as well as a
    // match.
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    switch (re.search(line, segmentStart - lineStart, segmentEnd - lineStart, captures)) {
    case Regex::Outcome::NoMatch:
      return false;
    case Regex::Outcome::TooComplex:
      result.status = SearchResult::Status::TooComplex;
      return true;
    case Regex::Outcome::Match:
      break;
    }
    result.status = SearchResult::Status::Found;
    result.start = lineStart + captures[0];
    result.end = lineStart + captures[1];
    for (const Piece &piece : pieces_) {
      if (piece.kind != Piece::Kind::Define)
        continue;
      // Group g occupies slots 2g and 2g + 1, with the whole match in slots 0 and 1. A group that
      // took no part in the match defines its variable as an empty string.
      size_t b = captures[2 * piece.group], e = captures[2 * piece.group + 1];
      result.definitions.emplace_back(piece.name, b == npos || e == npos ? "" : std::string(line.substr(b, e - b)));
    }
    return true;
  };
  // An empty input has no line starts to index, yet a regex that accepts empty text must still get
  // its chance.
  if (input.numLines() == 0) {
    tryLine(0, 0, 0, 0);
    return result;
  }
  std::string_view haystack = text.substr(0, to);
  for (size_t pos = from;;) {
    size_t line, segmentStart;
    if (!anchor_.empty()) {
      // Only lines holding the pattern's longest literal can match; jump straight to the next one.
      size_t at = haystack.find(anchor_, pos);
      if (at == npos)
        return result;
      line = input.lineOf(at);
      // The match may begin before the anchor, so the search starts at the line start and not at
      // the anchor. For `{{[a-z]+}} = add` the anchor is ` = add`, and the name lies to its left.
      // The max keeps the first line from being searched before `from`.
      segmentStart = std::max(pos, input.lineStart(line));
    } else {
      line = input.lineOf(pos);
      segmentStart = pos;
    }
    size_t lineEnd = input.lineEnd(line);
    size_t segmentEnd = std::min(lineEnd, to);
    if (segmentStart > segmentEnd)
      return result;
    if (tryLine(input.lineStart(line), lineEnd, segmentStart, segmentEnd))
      return result;
    // Another round is useful only if a next line exists and starts no later than `to`.
    if (input.isLastLine(line) || lineEnd + 1 > to)
      return result;
    pos = lineEnd + 1;
  }
}

std::vector<std::string> Pattern::words(const Variables &vars) const {
  std::vector<std::string> words;
  for (const Piece &piece : pieces_) {
    switch (piece.kind) {
    case Piece::Kind::Literal:
      appendWords(words, piece.text, false);
      break;
    case Piece::Kind::Regex:
    case Piece::Kind::Define:
      appendWords(words, piece.text, true);
      break;
    case Piece::Kind::Use:
      // A variable with no known value contributes no words.
      if (auto it = vars.find(piece.name); it != vars.end())
        appendWords(words, it->second, false);
      break;
    }
  }
  return words;
}

} // namespace zolm::check
