// The recursive-descent parser core
//
// `Parser` reads tokens, types, attributes, affine maps and locations; the
// operation parser (OperationParser.cpp) builds on it. Every parse function
// reports its own errors; a null result or a failed ParseResult means an
// error was reported.

#ifndef ZOLM_LIB_ASMPARSER_PARSERIMPL_H
#define ZOLM_LIB_ASMPARSER_PARSERIMPL_H

#include "ParserState.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OpImplementation.h"

#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"

#include <new>
#include <optional>
#include <type_traits>

namespace zolm::detail {

using quarn::failure;
using quarn::OptionalParseResult;
using quarn::ParseResult;
using quarn::StringRef;
using quarn::success;

class Parser {
public:
  using Delimiter = AsmParser::Delimiter;

  explicit Parser(ParserState &state) : state(state), builder(state.context) {}

  ZolmContext *getContext() const { return state.context; }
  ParserState &getState() const { return state; }
  Builder &getBuilder() { return builder; }

  //===--------------------------------------------------------------------===//
  // Tokens
  //===--------------------------------------------------------------------===//

  const Token &getToken() const { return state.curToken; }
  /// The value of the current string token: the text between its quotes
  /// when it has no escape, else its decoded form kept in `storage`.
  StringRef getStringTokenValue(std::string &storage) const {
    StringRef body = state.curToken.getSpelling().drop_front().drop_back();
    if (!body.contains('\\'))
      return body;
    storage = state.curToken.getStringValue();
    return storage;
  }
  StringRef getTokenSpelling() const { return state.curToken.getSpelling(); }
  SMLoc getCurrentLocation() const { return SMLoc::getFromPointer(state.curToken.getLoc()); }

  void consumeToken() {
    assert(state.curToken.isNot(Token::eof) && state.curToken.isNot(Token::error) &&
           "cannot consume the end or an error");
    state.prevTokenEnd = state.curToken.getSpelling().end();
    // Lexed straight into place: copying the returned token loads it before
    // the lexer's separate field stores can be forwarded.
    static_assert(std::is_trivially_destructible_v<Token>, "tokens are overwritten in place");
    new (&state.curToken) Token(state.lex.lexToken());
  }
  void consumeToken(Token::Kind kind) {
    assert(state.curToken.is(kind) && "consuming an unexpected token");
    (void)kind;
    consumeToken();
  }
  bool consumeIf(Token::Kind kind) {
    if (state.curToken.isNot(kind))
      return false;
    consumeToken();
    return true;
  }
  /// Continue lexing at `ptr` (splitting the current token).
  void resetToken(const char *ptr) {
    state.lex.resetPointer(ptr);
    new (&state.curToken) Token(state.lex.lexToken());
  }
  /// Reads `kind` or reports `message`.
  ParseResult parseToken(Token::Kind kind, StringRef message) {
    if (consumeIf(kind))
      return success();
    return reportWrongToken(message);
  }

  //===--------------------------------------------------------------------===//
  // Diagnostics
  //===--------------------------------------------------------------------===//

  InFlightDiagnostic emitError(SMLoc loc, StringRef message = {});
  InFlightDiagnostic emitError(StringRef message = {}) {
    return emitError(getCurrentLocation(), message);
  }
  /// An error about the current token: the lexer's message for an invalid
  /// token; otherwise `message`, placed after the previous token when the
  /// current one is on a later line (so a missing `)` points at the line
  /// that lacks it).
  InFlightDiagnostic emitWrongTokenError(StringRef message);
  /// `emitWrongTokenError` as a failure, kept out of the inline callers.
  [[gnu::cold]] ParseResult reportWrongToken(StringRef message);

  Location getEncodedSourceLocation(SMLoc loc);

  /// Enters one level of nesting; fails with a diagnostic beyond the limit.
  ParseResult enterNesting(SMLoc loc);
  void exitNesting() { --state.depth; }

  //===--------------------------------------------------------------------===//
  // Lists
  //===--------------------------------------------------------------------===//

  ParseResult parseCommaSeparatedList(Delimiter delimiter,
                                      quarn::function_ref<ParseResult()> parseElement,
                                      StringRef contextMessage = {});
  /// Elements up to `rightToken` (consumed); the list may be empty. Inline:
  /// every operand list goes through it, and its element parser with it.
  template <typename ParseElementFn>
  ParseResult parseCommaSeparatedListUntil(Token::Kind rightToken, ParseElementFn &&parseElement) {
    if (consumeIf(rightToken))
      return success();
    do {
      if (parseElement())
        return failure();
    } while (consumeIf(Token::comma));
    if (consumeIf(rightToken))
      return success();
    return reportUnclosedList(rightToken);
  }
  /// The error of a list not closed by `rightToken`.
  [[gnu::cold]] ParseResult reportUnclosedList(Token::Kind rightToken);

  //===--------------------------------------------------------------------===//
  // Types (TypeParser.cpp)
  //===--------------------------------------------------------------------===//

  Type parseType();
  OptionalParseResult parseOptionalType(Type &type);
  /// Whether the current token starts a type.
  bool isTypeStart() const;
  Type parseNonFunctionType();
  Type parseNonFunctionTypeUncached();
  Type parseFunctionType();
  ParseResult parseTypeListNoParens(quarn::SmallVectorImpl<Type> &elements);
  ParseResult parseTypeListParens(quarn::SmallVectorImpl<Type> &elements);
  ParseResult parseFunctionResultTypes(quarn::SmallVectorImpl<Type> &elements);
  ParseResult parseColonTypeList(quarn::SmallVectorImpl<Type> &elements);
  Type parseComplexType();
  Type parseMemRefType();
  Type parseTensorType();
  Type parseVectorType();
  ParseResult parseDimensionListRanked(quarn::SmallVectorImpl<int64_t> &dimensions,
                                       bool allowDynamic = true, bool withTrailingX = true);
  ParseResult parseIntegerInDimensionList(int64_t &value);
  ParseResult parseXInDimensionList();
  /// `!alias` or `!dialect.rest`.
  Type parseExtendedType();

  //===--------------------------------------------------------------------===//
  // Attributes (AttributeParser.cpp)
  //===--------------------------------------------------------------------===//

  /// `type` types a bare numeric literal (and is otherwise ignored).
  Attribute parseAttribute(Type type = {});
  OptionalParseResult parseOptionalAttribute(Attribute &attribute, Type type = {});
  /// Whether the current token starts an attribute.
  bool isAttributeStart() const;
  /// `{...}` appended to `attributes`; duplicate names are an error.
  ParseResult parseAttributeDict(NamedAttrList &attributes);
  ParseResult parseAttributeDictUncached(NamedAttrList &attributes);
  /// The cache entry of the one-line dictionary at the current `{`, when the
  /// same text was parsed before. `key` receives the text either way (empty
  /// when it cannot be cached).
  ParserState::CachedDictionary *findCachedDictionary(DictionaryKey &key);
  /// Moves past a dictionary found in the cache.
  void skipCachedDictionary(StringRef text) {
    state.prevTokenEnd = text.end();
    resetToken(text.end());
  }
  /// Parses the dictionary and, when `key` is not empty, caches its entries;
  /// returns the new cache entry (null when none) through `cached`.
  ParseResult parseAttributeDictAndCache(NamedAttrList &attributes, const DictionaryKey &key,
                                         ParserState::CachedDictionary *&cached);
  /// An integer or float literal (the minus sign already read when
  /// `isNegative`) with an optional `: type`.
  Attribute parseNumericAttr(Type type, bool isNegative);
  Attribute parseDenseElementsAttr();
  Attribute parseDenseArrayAttr();
  /// The elements of a dense array of `elementType` up to `endToken`.
  Attribute parseDenseArrayElements(Type elementType, Token::Kind endToken);
  Attribute parseStridedLayoutAttr();
  /// `#alias` or `#dialect.rest`.
  Attribute parseExtendedAttr(Type type);
  /// `@name` or `@name::@nested`.
  Attribute parseSymbolRefAttr();
  /// An integer of `type` (or i64) from the current integer token, negated
  /// when `isNegative`; checks the value fits the type.
  Attribute buildIntegerAttr(SMLoc loc, StringRef spelling, bool isNegative, Type type);
  /// A float of `type` from a float or integer token.
  Attribute buildFloatAttr(SMLoc loc, const Token &token, bool isNegative, FloatType type);

  //===--------------------------------------------------------------------===//
  // Affine maps (AffineParser.cpp)
  //===--------------------------------------------------------------------===//

  /// `(d0, ...)[s0, ...] -> (exprs)`.
  ParseResult parseAffineMapReference(AffineMap &map);

  //===--------------------------------------------------------------------===//
  // Locations (LocationParser.cpp)
  //===--------------------------------------------------------------------===//

  /// The inside of `loc(...)`.
  ParseResult parseLocationInstance(LocationAttr &loc);
  /// `loc(...)`, when next.
  ParseResult parseOptionalLocationSpecifier(std::optional<Location> &loc);

  //===--------------------------------------------------------------------===//
  // Aliases (Parser.cpp)
  //===--------------------------------------------------------------------===//

  /// `#name = attr` or `!name = type` at the top level.
  ParseResult parseAliasDefinition();

protected:
  ParserState &state;
  Builder builder;
};

/// A dense array of `elementType` (a signless i1/i8/i16/i32/i64, f32 or
/// f64) from integer or float attributes of that type.
Attribute buildDenseArrayAttr(ZolmContext *ctx, Type elementType,
                              quarn::ArrayRef<Attribute> elements);

/// RAII nesting level for recursive constructs.
class NestingGuard {
public:
  NestingGuard(Parser &parser, SMLoc loc) : parser(parser) {
    entered = succeeded(parser.enterNesting(loc));
  }
  ~NestingGuard() {
    if (entered)
      parser.exitNesting();
  }
  bool failed() const { return !entered; }

private:
  Parser &parser;
  bool entered;
};

} // namespace zolm::detail

#endif // ZOLM_LIB_ASMPARSER_PARSERIMPL_H
