// loc(...)
//
//   inner ::= `unknown`
//           | string `:` integer `:` integer       file, line, column
//           | string (`(` inner `)`)?               a name (on a child)
//           | `fused` (`<` attribute `>`)? `[` inner (`,` inner)* `]`
//           | `#alias`


#include "ParserImpl.h"

using namespace zolm;
using namespace zolm::detail;

ParseResult Parser::parseLocationInstance(LocationAttr &loc) {
  ZolmContext *ctx = getContext();
  SMLoc startLoc = getCurrentLocation();
  // Fused and named locations call this method again for their parts, so each level of nesting
  // gets its own guard.
  NestingGuard nesting(*this, startLoc);
  if (nesting.failed())
    return failure();
  const Token &tok = getToken();

  if (tok.is(Token::kw_unknown)) {
    consumeToken();
    loc = UnknownLoc::get(ctx);
    return success();
  }

  if (tok.is(Token::hash_identifier)) {
    // Either an alias or a dialect attribute may stand here, and it can turn out to be something
    // other than a location, hence the checked cast. The error uses `startLoc` because the token
    // has been consumed by then.
    Attribute attr = parseExtendedAttr(Type());
    if (!attr)
      return failure();
    loc = quarn::dyn_cast<LocationAttr>(attr);
    if (!loc)
      return emitError(startLoc, "expected a location attribute");
    return success();
  }

  if (tok.is(Token::kw_fused)) {
    consumeToken();
    // Stays null when there is no `<...>` and is passed to FusedLoc::get() that way.
    Attribute metadata;
    if (consumeIf(Token::less)) {
      metadata = parseAttribute();
      if (!metadata || parseToken(Token::greater, "expected '>' after fused location metadata"))
        return failure();
    }
    quarn::SmallVector<Location, 4> locations;
    if (parseCommaSeparatedList(
            Delimiter::Square,
            [&]() -> ParseResult {
              LocationAttr element;
              if (parseLocationInstance(element))
                return failure();
              locations.push_back(element);
              return success();
            },
            " in fused location"))
      return failure();
    loc = FusedLoc::get(locations, metadata, ctx);
    return success();
  }

  if (tok.is(Token::string)) {
    // The text is taken before consumeToken() moves on. What follows the string decides its
    // meaning: a colon makes it a file, as in `"a.ir":10:5`, a parenthesis makes it a name with a
    // child location, and anything else leaves it a plain name.
    std::string text = tok.getStringValue();
    consumeToken();
    if (consumeIf(Token::colon)) {
      auto parseNumber = [&](unsigned &value, const char *what) -> ParseResult {
        std::optional<uint64_t> parsed;
        if (getToken().is(Token::integer))
          parsed = getToken().getUInt64IntegerValue();
        else
          return emitWrongTokenError(std::string("expected ") + what + " number in location");
        // The empty case is tested first because `*parsed` may be read only if there is a value.
        // With a 32-bit unsigned, 4294967295 passes and 4294967296 is refused.
        if (!parsed || *parsed > std::numeric_limits<unsigned>::max())
          return emitError(std::string(what) + " number in location is too large");
        value = unsigned(*parsed);
        consumeToken();
        return success();
      };
      // Both may start unset: the chain below stops at the first failure, so they are read only
      // after both calls have succeeded.
      unsigned line, column;
      if (parseNumber(line, "line") ||
          parseToken(Token::colon, "expected ':' between line and column in location") ||
          parseNumber(column, "column"))
        return failure();
      loc = FileLineColLoc::get(ctx, text, line, column);
      return success();
    }
    StringAttr name = StringAttr::get(ctx, text);
    if (consumeIf(Token::l_paren)) {
      LocationAttr child;
      if (parseLocationInstance(child) ||
          parseToken(Token::r_paren, "expected ')' after the child location"))
        return failure();
      loc = NameLoc::get(name, child);
      return success();
    }
    loc = NameLoc::get(name);
    return success();
  }

  return emitWrongTokenError("expected a location");
}

// Without the `loc` keyword this succeeds, consumes nothing and leaves `loc` as it was, so a
// caller can tell a missing location from `loc(unknown)`, which stores one. After the keyword the
// rest is required, and `loc` is set only once the closing parenthesis has been read.
ParseResult Parser::parseOptionalLocationSpecifier(std::optional<Location> &loc) {
  if (getToken().isNot(Token::kw_loc))
    return success();
  consumeToken();
  LocationAttr parsed;
  if (parseToken(Token::l_paren, "expected '(' in location") || parseLocationInstance(parsed) ||
      parseToken(Token::r_paren, "expected ')' in location"))
    return failure();
  loc = Location(parsed);
  return success();
}
