// Tokens of the textual IR

#include "zolm/AsmParser/Lexer.h"

#include "quarn/ArrayRef.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <cstring>

using namespace zolm;
using quarn::StringRef;

namespace {

// Character classes, one table lookup per character.
enum CharClass : uint8_t {
  kLetter = 1,
  kDigit = 2,
  kHexDigit = 4,
  kBareIdentifier = 8,   // letters, digits, _ $ .
  kSuffixIdentifier = 16, // the same and -
};

// Bytes outside ASCII get no class, so they can't be part of an unquoted identifier or a number.
constexpr auto kCharClasses = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    bool bare = letter || digit || c == '_' || c == '$' || c == '.';
    table[size_t(c)] = uint8_t((letter ? kLetter : 0) | (digit ? kDigit : 0) | (hex ? kHexDigit : 0) |
                               (bare ? kBareIdentifier : 0) |
                               (bare || c == '-' ? kSuffixIdentifier : 0));
  }
  return table;
}();

bool hasClass(char c, CharClass charClass) {
  // The cast matters where char is signed: a byte such as 0xC3 would otherwise become a negative
  // index.
  return kCharClasses[static_cast<unsigned char>(c)] & charClass;
}
bool isLetter(char c) { return hasClass(c, kLetter); }
bool isDigit(char c) { return hasClass(c, kDigit); }
bool isHexDigit(char c) { return hasClass(c, kHexDigit); }
bool isBareIdentifierChar(char c) { return hasClass(c, kBareIdentifier); }
bool isSuffixIdentifierChar(char c) { return hasClass(c, kSuffixIdentifier); }

struct KeywordEntry {
  StringRef spelling;
  Token::Kind kind;
};

constexpr KeywordEntry keywordTable[] = {
#define TOK_KEYWORD(SPELLING) {#SPELLING, Token::kw_##SPELLING},
#include "zolm/AsmParser/TokenKinds.def"
};

// Both length bounds are computed from the table, so they follow by themselves when a keyword is
// added.
constexpr size_t kMinKeywordLength = [] {
  size_t length = ~size_t(0);
  for (const KeywordEntry &entry : keywordTable)
    length = std::min(length, entry.spelling.size());
  return length;
}();
constexpr size_t kMaxKeywordLength = [] {
  size_t length = 0;
  for (const KeywordEntry &entry : keywordTable)
    length = std::max(length, entry.spelling.size());
  return length;
}();

/// The run of keywordTable (sorted by spelling) whose entries start with `c`.
quarn::ArrayRef<KeywordEntry> keywordsStartingWith(char c) {
  // Positions are kept in one byte. As `end` holds the last index plus one, the table may have at
  // most 255 entries.
  struct Ranges {
    uint8_t begin[256] = {};
    uint8_t end[256] = {};
  };
  static constexpr Ranges ranges = [] {
    Ranges result;
    for (size_t i = 0; i < std::size(keywordTable); ++i) {
      unsigned char first = static_cast<unsigned char>(keywordTable[i].spelling[0]);
      // Zero in `end` means the letter has not been seen yet, since a real end is at least 1.
      // `begin` keeps the first hit and `end` moves with each later one. A letter without keywords
      // keeps 0 and 0, an empty range.
      if (result.end[first] == 0)
        result.begin[first] = uint8_t(i);
      result.end[first] = uint8_t(i + 1);
    }
    return result;
  }();
  unsigned char index = static_cast<unsigned char>(c);
  return quarn::ArrayRef<KeywordEntry>(keywordTable + ranges.begin[index],
                                       size_t(ranges.end[index] - ranges.begin[index]));
}

/// `[su]?i[0-9]+` is an integer type, not an identifier.
bool isIntTypeSpelling(StringRef text) {
  if (text.starts_with("si") || text.starts_with("ui"))
    text = text.drop_front(2);
  else if (text.starts_with('i'))
    text = text.drop_front();
  else
    return false;
  // `i32`, `si8` and `ui16` match, while `index` fails on its letters. The empty test is needed
  // for a lone `i`, because all_of() accepts an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

} // namespace

// Returns one token per call and loops only over blanks and comments. The first character is
// consumed before the switch, so the helpers start with `curPtr` one past `start`. At the end of
// the buffer `curPtr` stays put, so further calls return the empty eof token again.
Token Lexer::lexToken() {
  while (true) {
    if (atEnd())
      return Token(Token::eof, StringRef(curPtr, 0));
    const char *start = curPtr;
    char c = *curPtr++;
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
      continue;
    case ':':
      return formToken(Token::colon, start);
    case ',':
      return formToken(Token::comma, start);
    case '=':
      return formToken(Token::equal, start);
    case '>':
      return formToken(Token::greater, start);
    case '<':
      return formToken(Token::less, start);
    case '{':
      return formToken(Token::l_brace, start);
    case '}':
      return formToken(Token::r_brace, start);
    case '(':
      return formToken(Token::l_paren, start);
    case ')':
      return formToken(Token::r_paren, start);
    case '[':
      return formToken(Token::l_square, start);
    case ']':
      return formToken(Token::r_square, start);
    case '+':
      return formToken(Token::plus, start);
    case '?':
      return formToken(Token::question, start);
    case '*':
      return formToken(Token::star, start);
    case '|':
      return formToken(Token::vertical_bar, start);
    case '-':
      if (peek() == '>') {
        ++curPtr;
        return formToken(Token::arrow, start);
      }
      return formToken(Token::minus, start);
    case '.':
      // A dot starts a token only as part of `...`; dots inside numbers and identifiers are
      // consumed by their own helpers.
      if (peek() == '.' && peek(1) == '.') {
        curPtr += 2;
        return formToken(Token::ellipsis, start);
      }
      return emitError(start, "unexpected character");
    case '/':
      if (peek() == '/') {
        skipComment();
        continue;
      }
      return emitError(start, "unexpected character");
    case '"':
      return lexString(start);
    case '@':
      return lexAtIdentifier(start);
    case '#':
    case '%':
    case '^':
    case '!':
      return lexPrefixedIdentifier(start);
    default:
      // `$` and `.` may occur inside a bare identifier but can't start one.
      if (isLetter(c) || c == '_')
        return lexBareIdentifierOrKeyword(start);
      if (isDigit(c))
        return lexNumber(start);
      return emitError(start, "unexpected character");
    }
  }
}

void Lexer::skipComment() {
  // The search starts at the second slash. Without a newline the comment runs to the end of the
  // buffer, and the next round of lexToken() yields eof.
  const void *newline = std::memchr(curPtr, '\n', size_t(buffer.end() - curPtr));
  curPtr = newline ? static_cast<const char *>(newline) + 1 : buffer.end();
}

Token Lexer::lexBareIdentifierOrKeyword(const char *start) {
  // Dots are taken along, so `foo.bar` is one token. A hyphen ends the identifier, so `a->b` gives
  // `a`, `->` and `b`.
  while (!atEnd() && isBareIdentifierChar(*curPtr))
    ++curPtr;
  StringRef spelling(start, size_t(curPtr - start));
  // Tested before keywords and identifiers, so a name like `i32` can't serve as a bare identifier.
  if (isIntTypeSpelling(spelling))
    return formToken(Token::inttype, start);
  // Keywords are short and lower case: most identifiers are rejected by the
  // length and first-letter ranges before any comparison.
  if (spelling.size() >= kMinKeywordLength && spelling.size() <= kMaxKeywordLength &&
      spelling[0] >= 'a' && spelling[0] <= 'v') {
    // Comparing sizes first keeps memcmp() within both strings and stops a mere prefix from
    // matching. The first-letter limit above is fixed, unlike the lengths: a keyword starting with
    // w to z would be found only if that limit were raised.
    for (const KeywordEntry &entry : keywordsStartingWith(spelling[0]))
      if (entry.spelling.size() == spelling.size() &&
          std::memcmp(entry.spelling.data(), spelling.data(), spelling.size()) == 0)
        return formToken(entry.kind, start);
  }
  return formToken(Token::bare_identifier, start);
}

// integer ::= [0-9]+ | 0x[0-9a-fA-F]+
// float   ::= [0-9]+ . [0-9]* ([eE][+-]?[0-9]+)? | [0-9]+ [eE][+-]?[0-9]+
Token Lexer::lexNumber(const char *start) {
  // The hexadecimal form needs a digit after the x: `0x1F` is one integer, whereas `0xg` becomes
  // the integer 0 and the identifier `xg`. Advancing by two passes the x and the digit just
  // checked.
  if (*start == '0' && peek() == 'x' && isHexDigit(peek(1))) {
    curPtr += 2;
    while (!atEnd() && isHexDigit(*curPtr))
      ++curPtr;
    return formToken(Token::integer, start);
  }
  while (!atEnd() && isDigit(*curPtr))
    ++curPtr;
  bool isFloat = false;
  // A second dot keeps the number an integer, so `4...` reads as 4 and an ellipsis. Digits after
  // the dot are optional: `1.` is a float.
  if (peek() == '.' && peek(1) != '.') {
    isFloat = true;
    ++curPtr;
    while (!atEnd() && isDigit(*curPtr))
      ++curPtr;
  }
  // An exponent only counts when digits follow, so `2e` stays an integer and
  // an identifier.
  if (peek() == 'e' || peek() == 'E') {
    // For `1.5e-3` the sign length is 1, peek(2) is the digit 3, and advancing by two lands on it.
    // `1e+` fails the digit test and gives 1, `e` and a plus.
    size_t signLength = (peek(1) == '+' || peek(1) == '-') ? 1 : 0;
    if (isDigit(peek(1 + signLength))) {
      isFloat = true;
      curPtr += 1 + signLength;
      while (!atEnd() && isDigit(*curPtr))
        ++curPtr;
    }
  }
  return formToken(isFloat ? Token::floatliteral : Token::integer, start);
}

// prefixed-id ::= sigil ([0-9]+ | [a-zA-Z_$.-][a-zA-Z0-9_$.-]*)
Token Lexer::lexPrefixedIdentifier(const char *start) {
  Token::Kind kind;
  switch (*start) {
  case '#':
    kind = Token::hash_identifier;
    break;
  case '%':
    kind = Token::percent_identifier;
    break;
  case '^':
    kind = Token::caret_identifier;
    break;
  default:
    kind = Token::exclamation_identifier;
    break;
  }
  // A name that starts with a digit consists of digits only: `%0abc` ends after `%0`, and `abc`
  // becomes the next token.
  if (isDigit(peek())) {
    while (!atEnd() && isDigit(*curPtr))
      ++curPtr;
    return formToken(kind, start);
  }
  if (atEnd() || !(isLetter(*curPtr) || *curPtr == '_' || *curPtr == '$' ||
                   *curPtr == '.' || *curPtr == '-'))
    return emitError(start, "expected an identifier after the sigil");
  // Hyphens and dots belong to the name. `#foo.bar` therefore stays whole until the parser splits
  // it, and `%a->` reads as `%a-` and `>` unless a blank comes before the arrow.
  while (!atEnd() && isSuffixIdentifierChar(*curPtr))
    ++curPtr;
  return formToken(kind, start);
}

// at-id ::= @ suffix-id | @ string
Token Lexer::lexAtIdentifier(const char *start) {
  if (peek() == '"') {
    ++curPtr;
    // lexString() expects `start` on the opening quote and `curPtr` just behind it. Its token is
    // used only to detect an error; the one returned on success begins at `@` and includes the
    // quotes.
    Token str = lexString(curPtr - 1);
    if (str.is(Token::error))
      return str;
    return formToken(Token::at_identifier, start);
  }
  // A leading digit does not limit what follows, unlike with the other sigils, so `@0abc` is one
  // token.
  if (atEnd() || !(isLetter(*curPtr) || *curPtr == '_' || *curPtr == '$' ||
                   *curPtr == '.' || *curPtr == '-' || isDigit(*curPtr)))
    return emitError(start, "expected an identifier after the sigil");
  while (!atEnd() && isSuffixIdentifierChar(*curPtr))
    ++curPtr;
  return formToken(Token::at_identifier, start);
}

// string ::= " ([^"\\\n] | \\ ["\\nt] | \\ hex hex)* "
Token Lexer::lexString(const char *start) {
  // Escapes are checked but not decoded, so the token's spelling keeps the raw text with its
  // quotes. A raw newline counts as a missing end quote, and that error points at `start`.
  while (true) {
    if (atEnd() || *curPtr == '\n')
      return emitError(start, "unterminated string literal");
    char c = *curPtr++;
    if (c == '"')
      return formToken(Token::string, start);
    if (c != '\\')
      continue;
    if (atEnd())
      return emitError(start, "unterminated string literal");
    char escaped = *curPtr;
    if (escaped == '"' || escaped == '\\' || escaped == 'n' || escaped == 't') {
      ++curPtr;
      continue;
    }
    // Hex escapes take exactly two digits. They can't clash with the escapes for newline and tab,
    // because n and t are not hex digits.
    if (isHexDigit(escaped) && isHexDigit(peek(1))) {
      curPtr += 2;
      continue;
    }
    // `curPtr` is still on the character after the backslash, so the error points at the escape
    // itself and not at the start of the string. A backslash before a raw newline ends up here
    // too.
    return emitError(curPtr - 1, "invalid escape sequence in string literal");
  }
}
