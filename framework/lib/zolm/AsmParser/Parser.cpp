// Tokens, diagnostics, lists and aliases

#include "ParserImpl.h"

#include <algorithm>
#include <cstring>

using namespace zolm;
using namespace zolm::detail;


// LineTable


std::pair<unsigned, unsigned> LineTable::getLineAndColumn(const char *ptr) {
  // Lets `getEncodedSourceLocation` tell the first lookup from later ones through `hasQueried`.
  queried = true;
  // Pointers past the end are clamped, so they report the position of the end of the buffer.
  size_t offset = std::min(size_t(ptr - buffer.begin()), buffer.size());
  if (offset < cursor)
    return lookBack(offset);
  const char *start = buffer.begin();
  const char *cur = start + cursor;
  const char *end = start + offset;
  while (cur != end) {
    const void *newline = std::memchr(cur, '\n', size_t(end - cur));
    if (!newline)
      break;
    cur = static_cast<const char *>(newline) + 1;
    ++cursorLine;
    cursorLineStart = size_t(cur - start);
  }
  // The cursor may rest in the middle of a line; `cursorLine` and `cursorLineStart` must keep
  // describing the line that holds it, since both the next scan and `lookBack` build on them.
  cursor = offset;
  return {unsigned(cursorLine + 1), unsigned(offset - cursorLineStart + 1)};
}

std::pair<unsigned, unsigned> LineTable::lookBack(size_t offset) {
  // An offset before the cursor but on the same line needs no table.
  if (offset >= cursorLineStart)
    return {unsigned(cursorLine + 1), unsigned(offset - cursorLineStart + 1)};
  // Extend the table up to the cursor's line; it never covers a line twice.
  if (lineStarts.empty())
    lineStarts.push_back(0);
  // Resumes at the last recorded start, which keeps `lineStarts` sorted for the binary search
  // below.
  const char *cur = buffer.begin() + lineStarts.back();
  const char *end = buffer.begin() + cursorLineStart;
  while (cur != end) {
    // `memchr` cannot return null here: `cursorLineStart` lies just past a newline, so one remains
    // in the range and `cur` lands exactly on `end`.
    cur = static_cast<const char *>(std::memchr(cur, '\n', size_t(end - cur))) + 1;
    lineStarts.push_back(size_t(cur - buffer.begin()));
  }
  size_t line = size_t(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                       lineStarts.begin()) - 1;
  return {unsigned(line + 1), unsigned(offset - lineStarts[line] + 1)};
}


// Tokens and diagnostics


Location Parser::getEncodedSourceLocation(SMLoc loc) {
  if (!loc.isValid())
    return UnknownLoc::get(state.context);
  // Must be read before `getLineAndColumn`, which sets the flag.
  bool first = !state.lines.hasQueried();
  auto [line, column] = state.lines.getLineAndColumn(loc.getPointer());
  // Ops usually start a line each: make room for a location per line at once.
  if (first)
    getContext()->getStorageUniquer().reserve<detail::FileLineColLocStorage>(
        FileLineColLoc::getTypeID(), state.lines.estimateNumLines(),
        detail::FileLineColLocStorage::KeyTy(state.sourceName.getAsOpaquePointer(), line, column));
  return FileLineColLoc::get(state.sourceName, line, column);
}

InFlightDiagnostic Parser::emitError(SMLoc loc, StringRef message) {
  ++state.numErrors;
  InFlightDiagnostic diag = zolm::emitError(getEncodedSourceLocation(loc));
  // An empty message leaves the text to the caller, who streams it into the returned diagnostic.
  if (!message.empty())
    diag << message;
  return diag;
}

InFlightDiagnostic Parser::emitWrongTokenError(StringRef message) {
  const Token &tok = getToken();
  if (tok.is(Token::error))
    return emitError(getCurrentLocation(), state.lex.getErrorMessage());
  SMLoc loc = getCurrentLocation();
  // When the offending token starts a later line, the problem is the end of
  // the previous line.
  if (const char *prev = state.prevTokenEnd) {
    // If `f(a` is followed by `b` on the next line, this gap holds the newline and the error lands
    // right after `a`.
    StringRef between(prev, size_t(tok.getLoc() - prev));
    if (tok.getLoc() >= prev && between.contains('\n'))
      loc = SMLoc::getFromPointer(prev);
  }
  return emitError(loc, message);
}

ParseResult Parser::reportWrongToken(StringRef message) { return emitWrongTokenError(message); }

ParseResult Parser::enterNesting(SMLoc loc) {
  // A refused level leaves `depth` unchanged, so `exitNesting` may only follow a success;
  // `NestingGuard` remembers which it was.
  if (state.depth >= kMaxParserNestingDepth)
    return emitError(loc) << "nesting too deep: the parser accepts at most "
                          << kMaxParserNestingDepth << " levels";
  ++state.depth;
  return success();
}


// Lists


ParseResult Parser::parseCommaSeparatedList(Delimiter delimiter,
                                            quarn::function_ref<ParseResult()> parseElement,
                                            StringRef contextMessage) {
  Token::Kind open = Token::eof, close = Token::eof;
  bool optional = false;
  switch (delimiter) {
  case Delimiter::None:
    break;
  case Delimiter::OptionalParen:
    optional = true;
    [[fallthrough]];
  case Delimiter::Paren:
    open = Token::l_paren, close = Token::r_paren;
    break;
  case Delimiter::OptionalSquare:
    optional = true;
    [[fallthrough]];
  case Delimiter::Square:
    open = Token::l_square, close = Token::r_square;
    break;
  case Delimiter::OptionalLessGreater:
    optional = true;
    [[fallthrough]];
  case Delimiter::LessGreater:
    open = Token::less, close = Token::greater;
    break;
  case Delimiter::OptionalBraces:
    optional = true;
    [[fallthrough]];
  case Delimiter::Braces:
    open = Token::l_brace, close = Token::r_brace;
    break;
  }

  if (delimiter == Delimiter::None) {
    // A list without delimiters has at least one element.
    if (parseElement())
      return failure();
    // Once a comma is consumed another element is required, so `parseElement` also decides how a
    // trailing comma is reported.
    while (consumeIf(Token::comma))
      if (parseElement())
        return failure();
    return success();
  }

  // An absent optional list succeeds without consuming a token or calling `parseElement`.
  if (getToken().isNot(open)) {
    if (optional)
      return success();
    return emitWrongTokenError(std::string("expected ") + Token::getKindName(open).str() +
                               contextMessage.str());
  }
  SMLoc openLoc = getCurrentLocation();
  // Held until return, so every exit below gives the level back. Lists with `Delimiter::None` do
  // not count as a level.
  NestingGuard nesting(*this, openLoc);
  if (nesting.failed())
    return failure();
  consumeToken();
  if (consumeIf(close))
    return success();
  if (parseElement())
    return failure();
  while (consumeIf(Token::comma))
    if (parseElement())
      return failure();
  if (consumeIf(close))
    return success();
  // `contextMessage` is appended as is, so it has to bring its own leading space.
  return emitWrongTokenError(std::string("expected ',' or ") + Token::getKindName(close).str() +
                             contextMessage.str());
}

ParseResult Parser::reportUnclosedList(Token::Kind rightToken) {
  return emitWrongTokenError(std::string("expected ',' or ") +
                             Token::getKindName(rightToken).str());
}


// Aliases


ParseResult Parser::parseAliasDefinition() {
  bool isType = getToken().is(Token::exclamation_identifier);
  SMLoc loc = getCurrentLocation();
  // Copied because `consumeToken` overwrites the current token in place, and the name is needed
  // after that.
  std::string name = getToken().getSymbolName();
  // A dot marks the `!dialect.rest` and `#dialect.rest` forms, so a dotted alias would be
  // ambiguous with them.
  if (StringRef(name).contains('.'))
    return emitError(loc) << (isType ? "type" : "attribute")
                          << " alias names may not contain '.'";
  consumeToken();
  if (parseToken(Token::equal, "expected '=' in alias definition"))
    return failure();

  if (isType) {
    if (state.symbols.typeAliases.contains(name))
      return emitError(loc) << "redefinition of type alias '!" << name << "'";
    Type type = parseType();
    if (!type)
      return failure();
    // Added only after its body has parsed, so the alias is not in the table while its own
    // definition is read. Types and attributes have separate tables, so `!a` and `#a` can coexist.
    state.symbols.typeAliases.emplace(std::move(name), type);
    return success();
  }
  if (state.symbols.attributeAliases.contains(name))
    return emitError(loc) << "redefinition of attribute alias '#" << name << "'";
  Attribute attr = parseAttribute();
  if (!attr)
    return failure();
  state.symbols.attributeAliases.emplace(std::move(name), attr);
  return success();
}


// Stand-alone attribute and type parsing


template <typename T, typename ParseFn>
static T parseSymbol(StringRef text, ZolmContext *context, size_t *numRead, StringRef name,
                     ParseFn &&parseFn) {
  // Starts with an empty symbol state, so aliases defined in another parse are not visible here.
  SymbolState symbols;
  ParserConfig config(context, /*verifyAfterParse=*/false);
  ParserState state(text, text, name, config, symbols);
  Parser parser(state);
  T result = parseFn(parser);
  if (!result)
    return T();
  // Counts up to the first unconsumed token, including the whitespace before it: `i32  x` parsed
  // as a type gives 5. On failure `*numRead` is left untouched. Without `numRead`, the text must
  // be used up entirely.
  if (numRead) {
    *numRead = size_t(parser.getToken().getLoc() - text.begin());
  } else if (parser.getToken().isNot(Token::eof)) {
    parser.emitWrongTokenError("unexpected text after the end");
    return T();
  }
  return result;
}

Attribute zolm::parseAttribute(StringRef text, ZolmContext *context, Type type, size_t *numRead) {
  return parseSymbol<Attribute>(text, context, numRead, "<attribute>",
                                [&](Parser &parser) { return parser.parseAttribute(type); });
}

Type zolm::parseType(StringRef text, ZolmContext *context, size_t *numRead) {
  return parseSymbol<Type>(text, context, numRead, "<type>",
                           [&](Parser &parser) { return parser.parseType(); });
}
