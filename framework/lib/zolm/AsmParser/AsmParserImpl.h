// The AsmParser interface over Parser
//
// Implements the virtual parse calls that custom syntax uses (AsmParser and
// its dialect and op flavours) by forwarding to the parser core, which shares
// the token stream: a custom parser continues exactly where the framework
// left off, and the framework continues where it stopped.

#ifndef ZOLM_LIB_ASMPARSER_ASMPARSERIMPL_H
#define ZOLM_LIB_ASMPARSER_ASMPARSERIMPL_H

#include "ParserImpl.h"

#include <algorithm>
#include <string>

namespace zolm::detail {

/// The token of a punctuation kind, and its spelling.
std::pair<Token::Kind, StringRef> getPunctuationToken(AsmParser::Punctuation punctuation);

/// Reads an optional '-' and an integer literal into an APInt wide enough to
/// hold it as a signed value (at least 64 bits). Absent when no integer (or
/// '-') is next.
OptionalParseResult parseOptionalIntegerLiteral(Parser &parser, quarn::APInt &result);
/// A float or decimal integer literal with an optional '-', rounded into
/// `semantics`; a hexadecimal integer is the bit pattern.
ParseResult parseFloatLiteral(Parser &parser, const quarn::fltSemantics &semantics,
                              quarn::APFloat &result);

template <typename BaseT> class AsmParserImpl : public BaseT {
public:
  using Delimiter = AsmParser::Delimiter;
  using Punctuation = AsmParser::Punctuation;

  AsmParserImpl(SMLoc nameLoc, Parser &parser) : nameLoc(nameLoc), parser(parser) {}

  ZolmContext *getContext() const override { return parser.getContext(); }
  SMLoc getCurrentLocation() override { return parser.getCurrentLocation(); }
  SMLoc getNameLoc() const override { return nameLoc; }
  Location getEncodedSourceLoc(SMLoc loc) override { return parser.getEncodedSourceLocation(loc); }
  InFlightDiagnostic emitError(SMLoc loc, StringRef message = {}) override {
    return parser.emitError(loc, message);
  }

  ParseResult parseToken(Punctuation punctuation) override {
    auto [kind, spelling] = getPunctuationToken(punctuation);
    return parser.parseToken(kind, "expected '" + spelling.str() + "'");
  }
  ParseResult parseOptionalToken(Punctuation punctuation) override {
    return success(parser.consumeIf(getPunctuationToken(punctuation).first));
  }

  ParseResult parseOptionalKeyword(StringRef keyword) override {
    const Token &tok = parser.getToken();
    if (!tok.isWord() || tok.getSpelling() != keyword)
      return failure();
    parser.consumeToken();
    return success();
  }
  ParseResult parseOptionalKeyword(StringRef *keyword) override {
    const Token &tok = parser.getToken();
    if (!tok.isWord())
      return failure();
    *keyword = tok.getSpelling();
    parser.consumeToken();
    return success();
  }
  ParseResult parseOptionalKeyword(StringRef *keyword,
                                   quarn::ArrayRef<StringRef> allowedValues) override {
    const Token &tok = parser.getToken();
    if (!tok.isWord() ||
        std::find(allowedValues.begin(), allowedValues.end(), tok.getSpelling()) ==
            allowedValues.end())
      return failure();
    *keyword = tok.getSpelling();
    parser.consumeToken();
    return success();
  }
  ParseResult parseOptionalKeywordOrString(std::string *result) override {
    const Token &tok = parser.getToken();
    if (tok.isWord())
      *result = tok.getSpelling().str();
    else if (tok.is(Token::string))
      *result = tok.getStringValue();
    else
      return failure();
    parser.consumeToken();
    return success();
  }
  ParseResult parseOptionalString(std::string *string) override {
    if (parser.getToken().isNot(Token::string))
      return failure();
    if (string)
      *string = parser.getToken().getStringValue();
    parser.consumeToken();
    return success();
  }
  ParseResult parseOptionalSymbolName(StringAttr &result) override {
    if (parser.getToken().isNot(Token::at_identifier))
      return failure();
    result = StringAttr::get(getContext(), parser.getToken().getSymbolName());
    parser.consumeToken();
    return success();
  }

  OptionalParseResult parseOptionalInteger(quarn::APInt &result) override {
    return parseOptionalIntegerLiteral(parser, result);
  }
  ParseResult parseFloat(double &result) override {
    quarn::APFloat value(0.0);
    if (parseFloatLiteral(parser, quarn::APFloat::IEEEdouble(), value))
      return failure();
    result = value.convertToDouble();
    return success();
  }
  ParseResult parseFloat(const quarn::fltSemantics &semantics, quarn::APFloat &result) override {
    return parseFloatLiteral(parser, semantics, result);
  }

  ParseResult parseCommaSeparatedList(Delimiter delimiter,
                                      quarn::function_ref<ParseResult()> parseElement,
                                      StringRef contextMessage = {}) override {
    return parser.parseCommaSeparatedList(delimiter, parseElement, contextMessage);
  }

  ParseResult parseAttribute(Attribute &result, Type type = {}) override {
    result = parser.parseAttribute(type);
    return success(bool(result));
  }
  OptionalParseResult parseOptionalAttribute(Attribute &result, Type type = {}) override {
    return parser.parseOptionalAttribute(result, type);
  }
  OptionalParseResult parseOptionalAttribute(ArrayAttr &result, Type type = {}) override {
    return parseOptionalAttributeOfKind(result, type, Token::l_square);
  }
  OptionalParseResult parseOptionalAttribute(StringAttr &result, Type type = {}) override {
    return parseOptionalAttributeOfKind(result, type, Token::string);
  }
  ParseResult parseCustomAttributeWithFallback(
      Attribute &result, Type type,
      quarn::function_ref<ParseResult(Attribute &, Type)> parseShort) override {
    // `array<...>` is the full form of the dense arrays whose short form is `[...]`.
    if (parser.getToken().isAny(Token::hash_identifier, Token::kw_array))
      return parseAttribute(result, type);
    unsigned errorsBefore = parser.getState().numErrors;
    SMLoc loc = parser.getCurrentLocation();
    if (parseShort(result, type)) {
      if (parser.getState().numErrors == errorsBefore)
        parser.emitError(loc, "failed to parse the attribute");
      return failure();
    }
    return success();
  }
  ParseResult parseOptionalAttrDict(NamedAttrList &result) override {
    if (parser.getToken().isNot(Token::l_brace))
      return success();
    return parser.parseAttributeDict(result);
  }
  ParseResult parseOptionalAttrDictWithKeyword(NamedAttrList &result) override {
    if (parseOptionalKeyword(StringRef("attributes")))
      return success();
    return parser.parseAttributeDict(result);
  }
  ParseResult parseAffineMap(AffineMap &map) override { return parser.parseAffineMapReference(map); }

  ParseResult parseType(Type &result) override {
    result = parser.parseType();
    return success(bool(result));
  }
  OptionalParseResult parseOptionalType(Type &result) override {
    return parser.parseOptionalType(result);
  }
  ParseResult parseCustomTypeWithFallback(Type &result,
                                          quarn::function_ref<ParseResult(Type &)> parseShort) override {
    if (parser.getToken().is(Token::exclamation_identifier))
      return parseType(result);
    unsigned errorsBefore = parser.getState().numErrors;
    SMLoc loc = parser.getCurrentLocation();
    if (parseShort(result)) {
      if (parser.getState().numErrors == errorsBefore)
        parser.emitError(loc, "failed to parse the type");
      return failure();
    }
    return success();
  }
  ParseResult parseFunctionResultTypes(quarn::SmallVectorImpl<Type> &result) override {
    return parser.parseFunctionResultTypes(result);
  }
  ParseResult parseDimensionList(quarn::SmallVectorImpl<int64_t> &dimensions, bool allowDynamic = true,
                                 bool withTrailingX = true) override {
    return parser.parseDimensionListRanked(dimensions, allowDynamic, withTrailingX);
  }
  ParseResult parseXInDimensionList() override { return parser.parseXInDimensionList(); }

protected:
  template <typename AttrT>
  OptionalParseResult parseOptionalAttributeOfKind(AttrT &result, Type type, Token::Kind start) {
    if (parser.getToken().isNot(start))
      return std::nullopt;
    SMLoc loc = parser.getCurrentLocation();
    Attribute attr = parser.parseAttribute(type);
    if (!attr)
      return ParseResult(failure());
    result = quarn::dyn_cast<AttrT>(attr);
    if (!result)
      return ParseResult(parser.emitError(loc, "invalid kind of attribute specified"));
    return ParseResult(success());
  }

  SMLoc nameLoc;
  Parser &parser;
};

} // namespace zolm::detail

#endif // ZOLM_LIB_ASMPARSER_ASMPARSERIMPL_H
