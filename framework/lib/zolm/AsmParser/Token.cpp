// One token of the textual IR

#include "zolm/AsmParser/Token.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

using namespace zolm;
using quarn::StringRef;

// Turns the spelling of a single token into the value it stands for, such as a number, a type
// width, a decoded string or a symbol name. Nothing is cached: each accessor works from `kind` and
// `spelling` when called, and the numeric ones return nullopt unless the whole text converts. The
// keyword and punctuation cases expand from TokenKinds.def, so a new keyword there reaches both
// isKeyword and getKindName.
bool Token::isKeyword() const {
  switch (kind) {
#define TOK_KEYWORD(SPELLING) case kw_##SPELLING:
#include "zolm/AsmParser/TokenKinds.def"
    return true;
  default:
    return false;
  }
}

std::optional<uint64_t> Token::getUInt64IntegerValue() const {
  StringRef text = spelling;
  int radix = 10;
  // `std::from_chars` takes no `0x` prefix, so it is dropped first: `0x1F` is read as `1F` in base
  // 16 and gives 31. A bare `0x` leaves no digits and yields nullopt.
  if (text.size() > 1 && text[0] == '0' && text[1] == 'x') {
    text = text.drop_front(2);
    radix = 16;
  }
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.begin(), text.end(), value, radix);
  if (ec != std::errc() || end != text.end())
    return std::nullopt;
  return value;
}

std::optional<double> Token::getFloatingPointValue() const {
  double value = 0;
  auto [end, ec] = std::from_chars(spelling.begin(), spelling.end(), value);
  // A literal such as `1e999` is out of range for a double and yields nullopt rather than
  // infinity.
  if (ec != std::errc() || end != spelling.end() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<unsigned> Token::getIntTypeBitwidth() const {
  // `i32` loses one character, `si8` and `ui8` lose two; the spelling must not be empty.
  StringRef digits = spelling.drop_front(spelling[0] == 'i' ? 1 : 2);
  unsigned width = 0;
  auto [end, ec] = std::from_chars(digits.begin(), digits.end(), width);
  if (ec != std::errc() || end != digits.end())
    return std::nullopt;
  return width;
}

char Token::getIntTypeSignedness() const {
  // Signless gives 0, which tests false, so a caller can ask for a sign and its letter in one
  // condition.
  return spelling[0] == 'i' ? 0 : spelling[0];
}

// Expects a hex digit: any character outside the two tested ranges is computed as an uppercase
// one.
static int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

/// Decodes the body of a quoted string (the lexer validated its escapes).
static std::string decodeString(StringRef quoted) {
  StringRef body = quoted.drop_front().drop_back();
  std::string result;
  result.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c != '\\' || i + 1 >= body.size()) {
      result.push_back(c);
      continue;
    }
    char next = body[++i];
    switch (next) {
    case '"':
    case '\\':
      result.push_back(next);
      break;
    case 'n':
      result.push_back('\n');
      break;
    case 't':
      result.push_back('\t');
      break;
    default:
      if (i + 1 < body.size()) {
        // Two hex digits make one byte: `\41` is 4 * 16 + 1 = 65, the letter A.
        result.push_back(char(hexValue(next) * 16 + hexValue(body[i + 1])));
        ++i;
      }
      break;
    }
  }
  return result;
}

std::string Token::getStringValue() const {
  StringRef text = spelling;
  // `@foo` gives foo; `@"a b"` starts with a quote once the sigil is gone and is decoded like a
  // string.
  if (kind == at_identifier)
    text = text.drop_front();
  if (text.size() >= 2 && text.front() == '"')
    return decodeString(text);
  return text.str();
}

std::string Token::getSymbolName() const {
  if (kind == at_identifier)
    return getStringValue();
  return spelling.drop_front().str();
}

std::optional<unsigned> Token::getHashIdentifierNumber() const {
  StringRef digits = spelling.drop_front();
  unsigned value = 0;
  auto [end, ec] = std::from_chars(digits.begin(), digits.end(), value);
  // `#12` gives 12, while `#map0` has a non-digit and gives nullopt.
  if (digits.empty() || ec != std::errc() || end != digits.end())
    return std::nullopt;
  return value;
}

StringRef Token::getKindName(Kind kind) {
  switch (kind) {
  case eof:
    return "end of input";
  case error:
    return "invalid token";
  case bare_identifier:
    return "identifier";
  case at_identifier:
    return "symbol name";
  case hash_identifier:
    return "attribute alias";
  case percent_identifier:
    return "SSA value";
  case caret_identifier:
    return "block name";
  case exclamation_identifier:
    return "type alias";
  case integer:
    return "integer";
  case floatliteral:
    return "float";
  case string:
    return "string";
  case inttype:
    return "integer type";
#define TOK_PUNCTUATION(NAME, SPELLING) \
  case NAME:                            \
    return "'" SPELLING "'";
#define TOK_KEYWORD(SPELLING) \
  case kw_##SPELLING:         \
    return "'" #SPELLING "'";
#include "zolm/AsmParser/TokenKinds.def"
  }
  return "token";
}
