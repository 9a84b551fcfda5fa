// One token of the textual IR
//
// A token is a kind and the exact characters it covers in the source buffer;
// it owns nothing and lives as long as the buffer. Values (integers, floats,
// string contents) are decoded on demand so that lexing stays a plain scan.

#ifndef ZOLM_ASMPARSER_TOKEN_H
#define ZOLM_ASMPARSER_TOKEN_H

#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zolm {

class Token {
public:
  enum Kind {
#define TOK_MARKER(NAME) NAME,
#define TOK_IDENTIFIER(NAME) NAME,
#define TOK_LITERAL(NAME) NAME,
#define TOK_PUNCTUATION(NAME, SPELLING) NAME,
#define TOK_KEYWORD(SPELLING) kw_##SPELLING,
#include "zolm/AsmParser/TokenKinds.def"
  };

  Token() = default;
  Token(Kind kind, quarn::StringRef spelling) : kind(kind), spelling(spelling) {}

  Kind getKind() const { return kind; }
  quarn::StringRef getSpelling() const { return spelling; }
  const char *getLoc() const { return spelling.data(); }

  bool is(Kind k) const { return kind == k; }
  bool isNot(Kind k) const { return kind != k; }
  template <typename... Ks> bool isAny(Ks... ks) const { return ((kind == ks) || ...); }
  bool isKeyword() const;
  /// A token that reads as a word: a bare identifier, a keyword or an integer
  /// type such as i32 (all valid op keywords).
  bool isWord() const { return kind == bare_identifier || kind == inttype || isKeyword(); }

  /// The value of an integer token when it fits in 64 bits unsigned.
  std::optional<uint64_t> getUInt64IntegerValue() const;
  /// The value of a float token (decimal text), or none when out of range.
  std::optional<double> getFloatingPointValue() const;
  /// The width of an integer-type token (i32 -> 32), or none when too wide.
  std::optional<unsigned> getIntTypeBitwidth() const;
  /// The signedness prefix of an integer-type token: 's', 'u' or 0.
  char getIntTypeSignedness() const;
  /// The contents of a string token with escapes decoded; for @"..." the
  /// quoted name. Escapes were validated when lexing.
  std::string getStringValue() const;
  /// The text after the sigil of an identifier token (#, %, ^, !, @); for
  /// @"..." the decoded name.
  std::string getSymbolName() const;
  /// For #N (a result number), N when it fits in 32 bits.
  std::optional<unsigned> getHashIdentifierNumber() const;

  /// A printable name for a kind, for diagnostics ("'->'", "integer").
  static quarn::StringRef getKindName(Kind kind);

private:
  Kind kind = eof;
  quarn::StringRef spelling;
};

} // namespace zolm

#endif // ZOLM_ASMPARSER_TOKEN_H
