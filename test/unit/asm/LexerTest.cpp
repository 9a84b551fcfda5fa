// Tokens of the textual IR

#include "zolm/AsmParser/Lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolm;

namespace {

/// "kind:spelling" of every token up to the end (or the first error, whose
/// message is appended).
std::vector<std::string> lexAll(quarn::StringRef text) {
  Lexer lexer(text);
  std::vector<std::string> result;
  while (true) {
    Token tok = lexer.lexToken();
    // The end token is not recorded, so expected lists stop at the last real token.
    if (tok.is(Token::eof))
      return result;
    // Punctuation kinds have quoted names, so a colon reads `':'::`, which is the name, the
    // separator and the spelling.
    std::string entry = Token::getKindName(tok.getKind()).str() + ":" + tok.getSpelling().str();
    if (tok.is(Token::error)) {
      // An error entry has a third part, the message, and ends the list: `a / b` never gets to
      // `b`.
      result.push_back(entry + ":" + lexer.getErrorMessage().str());
      return result;
    }
    result.push_back(entry);
  }
}

struct LexCase {
  const char *input;
  std::vector<std::string> tokens;
};

TEST(Lexer, TokenTable) {
  // The whole list is compared, so an extra or missing token fails too. Some splits are easy to
  // misjudge: a minus sign is a token of its own, `2e` without exponent digits gives an integer
  // and an identifier, and `0x4xf32` ends its hex number at the second `x`.
  const LexCase cases[] = {
      {"%x#1 = \"test.op\"", {"SSA value:%x", "attribute alias:#1", "'=':=", "string:\"test.op\""}},
      {"^bb0(%arg0: i32)",
       {"block name:^bb0", "'(':(", "SSA value:%arg0", "':'::", "integer type:i32", "')':)"}},
      // Dimension lists: the parser splits `x...` identifiers and `0x..` numbers.
      {"4x[8]xf32", {"integer:4", "identifier:x", "'[':[", "integer:8", "']':]", "identifier:xf32"}},
      {"0x4xf32", {"integer:0x4", "identifier:xf32"}},
      {"1.5 -2.0e-3 1e10 2e 7", {"float:1.5", "'-':-", "float:2.0e-3", "float:1e10", "integer:2",
                                 "identifier:e", "integer:7"}},
      {"si8 ui16 i1 i x32", {"integer type:si8", "integer type:ui16", "integer type:i1",
                             "identifier:i", "identifier:x32"}},
      {"affine_map dense vector foo.bar", {"'affine_map':affine_map", "'dense':dense",
                                            "'vector':vector", "identifier:foo.bar"}},
      {"-> ... ? * | + - < > { } [ ] ( ) , : =",
       {"'->':->", "'...':...", "'?':?", "'*':*", "'|':|", "'+':+", "'-':-", "'<':<", "'>':>",
        "'{':{", "'}':}", "'[':[", "']':]", "'(':(", "')':)", "',':,", "':'::", "'=':="}},
      {"#vector.kind<add> !t @\"sym name\" @f",
       {"attribute alias:#vector.kind", "'<':<", "identifier:add", "'>':>", "type alias:!t",
        "symbol name:@\"sym name\"", "symbol name:@f"}},
      {"a // comment\n b", {"identifier:a", "identifier:b"}},
      // Malformed input ends in an error token with the reason.
      {"\"abc", {"invalid token:\"abc:unterminated string literal"}},
      {"\"a\nb\"", {"invalid token:\"a:unterminated string literal"}},
      {"\"\\q\"", {"invalid token:\\:invalid escape sequence in string literal"}},
      {"a / b", {"identifier:a", "invalid token:/:unexpected character"}},
      {"%", {"invalid token:%:expected an identifier after the sigil"}},
      {"\xC3\xA9", {"invalid token:\xC3:unexpected character"}},
  };
  for (const LexCase &c : cases)
    EXPECT_EQ(lexAll(c.input), c.tokens) << "input: " << c.input;
}

TEST(Lexer, NulBytesAreUnexpected) {
  // The explicit length keeps the NUL and the `b`; built from the pointer alone, the string would
  // end after `a`.
  std::string text("a\0b", 3);
  // The NUL is appended as a char, because adding the literal "\0" would append nothing.
  EXPECT_EQ(lexAll(text), (std::vector<std::string>{"identifier:a",
                                                    std::string("invalid token:") + '\0' +
                                                        ":unexpected character"}));
}

TEST(Lexer, NeverReadsPastTheBuffer) {
  // Every prefix of a text whose constructs are cut anywhere lexes without
  // reading beyond its end (ASan checks the reads of the heap copy).
  std::string text = "%x#12 = \"s\\22\" 1.5e+3 0x1F @\"q\" // c";
  // Runs from the empty prefix up to and including the full text.
  for (size_t length = 0; length <= text.size(); ++length) {
    std::string prefix = text.substr(0, length);
    // Sized to the prefix with no terminator behind it, so a read one past the end leaves the
    // allocation. It must outlive the lexer, which is given a view of it.
    std::vector<char> heap(prefix.begin(), prefix.end());
    Lexer lexer(quarn::StringRef(heap.data(), heap.size()));
    // The text has 36 characters, fewer than the 64 rounds, so the cap matters only if the lexer
    // stops advancing.
    for (int guard = 0; guard < 64; ++guard) {
      Token tok = lexer.lexToken();
      if (tok.isAny(Token::eof, Token::error))
        break;
    }
  }
}

TEST(Token, Values) {
  struct ValueCase {
    const char *text;
    std::optional<uint64_t> integer;
  };
  // The last two rows sit on the limit: 2^64 - 1 still fits, and one more yields no value instead
  // of wrapping.
  const ValueCase integers[] = {{"42", 42},
                                {"0x2A", 42},
                                {"18446744073709551615", UINT64_MAX},
                                {"18446744073709551616", std::nullopt}};
  for (const ValueCase &c : integers) {
    Lexer lexer(c.text);
    EXPECT_EQ(lexer.lexToken().getUInt64IntegerValue(), c.integer) << c.text;
  }
  // Each lexToken call consumes one token, so the checks must follow the order of the text. The
  // escape `\41` is two hex digits, 0x41, hence the `A` at the end of the first value.
  Lexer strings("\"a\\\"b\\n\\41\" @\"x y\" %name ^bb3");
  EXPECT_EQ(strings.lexToken().getStringValue(), "a\"b\nA");
  // getSymbolName strips the sigil, `@`, `%` or `^`, and any quotes.
  EXPECT_EQ(strings.lexToken().getSymbolName(), "x y");
  EXPECT_EQ(strings.lexToken().getSymbolName(), "name");
  EXPECT_EQ(strings.lexToken().getSymbolName(), "bb3");
  Lexer types("i32 si8 ui16 i99999999999");
  // Kept in a variable because two properties of the same token are checked.
  Token i32 = types.lexToken();
  EXPECT_EQ(i32.getIntTypeBitwidth(), 32u);
  // Zero stands for a type without a sign prefix; the others return their prefix letter.
  EXPECT_EQ(i32.getIntTypeSignedness(), 0);
  EXPECT_EQ(types.lexToken().getIntTypeSignedness(), 's');
  EXPECT_EQ(types.lexToken().getIntTypeSignedness(), 'u');
  // The text still lexes as an integer type, but its width is too large to represent, so there is
  // no value.
  EXPECT_EQ(types.lexToken().getIntTypeBitwidth(), std::nullopt);
}

} // namespace
