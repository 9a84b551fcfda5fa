// Aliases and dialect attributes/types
//
// `#name` / `!name` refer to aliases; `#dialect.rest` / `!dialect.rest` hand
// `rest` to the dialect's hook, which reads it from the shared token stream.


#include "AsmParserImpl.h"

#include "zolm/IR/Dialect.h"
#include "zolm/IR/ZolmContext.h"

using namespace zolm;
using namespace zolm::detail;

namespace {

class CustomDialectAsmParser : public AsmParserImpl<DialectAsmParser> {
public:
  CustomDialectAsmParser(SMLoc nameLoc, Parser &parser)
      : AsmParserImpl<DialectAsmParser>(nameLoc, parser) {}

  // Covers the source text from the sigil up to the current token, so the result grows as the hook
  // consumes tokens. For `#foo.bar<1>` it is `#foo.` when the hook starts and the whole symbol
  // once `>` is consumed, plus any blanks before the next token. The comparison keeps an end
  // before the start from turning into a huge size.
  StringRef getFullSymbolSpec() const override {
    const char *start = nameLoc.getPointer();
    const char *end = parser.getToken().getLoc();
    return StringRef(start, end >= start ? size_t(end - start) : 0);
  }
};

} // namespace

/// Splits `#dialect.rest` at the first '.'; false when there is none.
static bool splitDialectSymbol(StringRef body, StringRef &dialectName) {
  // Only the first dot counts: `foo.bar.baz` gives `foo`. A body such as `.bar` still returns
  // true, with an empty name that the caller has to reject.
  size_t dot = body.find('.');
  if (dot == StringRef::npos)
    return false;
  dialectName = body.substr(0, dot);
  return true;
}

// Serves attributes and types alike: T picks the alias table and `hook` makes the matching dialect
// call. A body without a dot is looked up as an alias; any other goes to the dialect named before
// the dot. A null T signals failure.
template <typename T, typename HookFn>
static T parseDialectSymbol(Parser &parser, char sigil, const char *what, HookFn &&hook) {
  const Token &tok = parser.getToken();
  SMLoc loc = parser.getCurrentLocation();
  StringRef body = tok.getSpelling().drop_front();
  StringRef dialectName;
  ParserState &state = parser.getState();

  if (!splitDialectSymbol(body, dialectName)) {
    std::string name = body.str();
    // Attributes and types have separate alias tables, so `#a` and `!a` can stand for different
    // things. The lookup fails at once for an unknown name, so an alias must be in the table
    // before it is used.
    if constexpr (std::is_same_v<T, Type>) {
      auto it = state.symbols.typeAliases.find(name);
      if (it == state.symbols.typeAliases.end()) {
        parser.emitError(loc) << "undefined type alias '" << sigil << name << "'";
        return T();
      }
      parser.consumeToken();
      return it->second;
    } else {
      auto it = state.symbols.attributeAliases.find(name);
      if (it == state.symbols.attributeAliases.end()) {
        parser.emitError(loc) << "undefined attribute alias '" << sigil << name << "'";
        return T();
      }
      parser.consumeToken();
      return it->second;
    }
  }

  if (dialectName.empty()) {
    parser.emitError(loc) << "expected a dialect name after '" << sigil << "'";
    return T();
  }
  Dialect *dialect = parser.getContext()->getOrLoadDialect(dialectName);
  if (!dialect) {
    parser.emitError(loc) << "unknown dialect '" << dialectName << "'";
    return T();
  }
  // The dialect reads what follows the dot from the token stream.
  parser.resetToken(tok.getSpelling().begin() + 1 + dialectName.size() + 1);
  // The lexer had read `#foo.bar` as one token, because dots belong to prefixed identifiers. The
  // reset restarts lexing behind the sigil, the name and the dot, at offset 1 + 3 + 1 = 5, so the
  // hook sees `bar` as an ordinary token. Bare identifiers exclude `-`, so a rest of `my-kind`
  // reaches the hook as three tokens.
  CustomDialectAsmParser dialectParser(loc, parser);
  // A hook may fail with or without a diagnostic of its own. Comparing the error count tells the
  // two apart: a silent failure gets the general message below, and one already reported is not
  // reported twice.
  unsigned errorsBefore = state.numErrors;
  T result = hook(*dialect, dialectParser);
  if (!result && state.numErrors == errorsBefore)
    parser.emitError(loc) << "failed to parse the " << what << " of dialect '" << dialectName
                          << "'";
  return result;
}

// `type` matters only to the dialect hook; an alias lookup ignores it.
Attribute Parser::parseExtendedAttr(Type type) {
  return parseDialectSymbol<Attribute>(
      *this, '#', "attribute", [&](Dialect &dialect, DialectAsmParser &parser) {
        return dialect.parseAttribute(parser, type);
      });
}

Type Parser::parseExtendedType() {
  return parseDialectSymbol<Type>(*this, '!', "type",
                                  [&](Dialect &dialect, DialectAsmParser &parser) {
                                    return dialect.parseType(parser);
                                  });
}


// Shared literal helpers


std::pair<Token::Kind, StringRef> detail::getPunctuationToken(AsmParser::Punctuation punctuation) {
  using P = AsmParser::Punctuation;
  // With no default case, a compiler's switch warning can point out an enumerator that was added
  // without a token. The return after the switch covers values that match no case.
  switch (punctuation) {
  case P::Arrow:
    return {Token::arrow, "->"};
  case P::Colon:
    return {Token::colon, ":"};
  case P::Comma:
    return {Token::comma, ","};
  case P::Ellipsis:
    return {Token::ellipsis, "..."};
  case P::Equal:
    return {Token::equal, "="};
  case P::Greater:
    return {Token::greater, ">"};
  case P::LBrace:
    return {Token::l_brace, "{"};
  case P::LParen:
    return {Token::l_paren, "("};
  case P::LSquare:
    return {Token::l_square, "["};
  case P::Less:
    return {Token::less, "<"};
  case P::Minus:
    return {Token::minus, "-"};
  case P::Plus:
    return {Token::plus, "+"};
  case P::Question:
    return {Token::question, "?"};
  case P::RBrace:
    return {Token::r_brace, "}"};
  case P::RParen:
    return {Token::r_paren, ")"};
  case P::RSquare:
    return {Token::r_square, "]"};
  case P::Star:
    return {Token::star, "*"};
  case P::VerticalBar:
    return {Token::vertical_bar, "|"};
  }
  return {Token::error, ""};
}

// Yields no result and consumes nothing if the current token is neither `-` nor an integer. Once
// the minus is consumed there is no way back, so a missing integer after it is an error and not an
// absent literal. `result` is written only on success.
OptionalParseResult detail::parseOptionalIntegerLiteral(Parser &parser, quarn::APInt &result) {
  bool isNegative = parser.getToken().is(Token::minus);
  if (!isNegative && parser.getToken().isNot(Token::integer))
    return std::nullopt;
  if (isNegative) {
    parser.consumeToken();
    if (parser.getToken().isNot(Token::integer))
      return ParseResult(parser.emitWrongTokenError("expected integer value"));
  }
  SMLoc loc = parser.getCurrentLocation();
  StringRef digits = parser.getTokenSpelling();
  unsigned radix = 10;
  // Looking at the second character is enough, since the lexer puts an `x` into an integer token
  // only after a leading 0.
  if (digits.size() > 1 && digits[1] == 'x') {
    radix = 16;
    digits = digits.drop_front(2);
  }
  // The extra bit keeps the top bit clear, so a large literal is not taken for a negative one and
  // can be negated without overflow. 5 gets the minimum of 64 bits; 18446744073709551615 needs 64
  // and gets 65.
  unsigned width = std::max(64u, quarn::APInt::getBitsNeeded(digits, radix) + 1);
  std::optional<quarn::APInt> value = quarn::APInt::fromString(width, digits, radix);
  if (!value)
    return ParseResult(parser.emitError(loc, "invalid integer literal"));
  parser.consumeToken();
  if (isNegative)
    value->negate();
  result = *value;
  return ParseResult(success());
}

ParseResult detail::parseFloatLiteral(Parser &parser, const quarn::fltSemantics &semantics,
                                      quarn::APFloat &result) {
  bool isNegative = parser.consumeIf(Token::minus);
  const Token &tok = parser.getToken();
  SMLoc loc = parser.getCurrentLocation();
  if (tok.isNot(Token::floatliteral) && tok.isNot(Token::integer))
    return parser.emitWrongTokenError("expected floating point literal");
  StringRef spelling = tok.getSpelling();
  if (tok.is(Token::integer) && spelling.size() > 1 && spelling[1] == 'x') {
    StringRef digits = spelling.drop_front(2);
    unsigned width = quarn::APFloat::getSizeInBits(semantics);
    std::optional<quarn::APInt> bits =
        quarn::APInt::fromString(quarn::APInt::getBitsNeeded(digits, 16) + 1, digits, 16);
    // A hexadecimal literal is the raw bit pattern with the sign included, so a minus in front is
    // refused. In IEEE single precision 0x3F800000 is 1.0 and has 30 active bits. Leading zeros
    // don't count, but a set bit above the width is an error, so zextOrTrunc() drops no set bit.
    if (isNegative || !bits || bits->getActiveBits() > width)
      return parser.emitError(loc, "invalid hexadecimal float literal");
    result = quarn::APFloat(semantics, bits->zextOrTrunc(width));
    parser.consumeToken();
    return success();
  }
  std::string text = (isNegative ? "-" : "") + spelling.str();
  std::optional<quarn::APFloat> value = quarn::APFloat::fromString(semantics, text);
  // A decimal value that becomes infinity in the target format is refused, for example 1e39 in
  // single precision. An infinity can still be written as a bit pattern, because the hexadecimal
  // branch returns before this test.
  if (!value || value->isInfinity())
    return parser.emitError(loc, "floating point value out of range");
  result = *value;
  parser.consumeToken();
  return success();
}
