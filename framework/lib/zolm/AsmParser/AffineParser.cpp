// Affine maps
//
//   map      ::= `(` dims `)` (`[` symbols `]`)? `->` `(` exprs `)`
//   expr     ::= term ((`+` | `-`) term)*
//   term     ::= unary ((`*` | `floordiv` | `ceildiv` | `mod`) unary)*
//   unary    ::= `-` unary | primary
//   primary  ::= dim-or-symbol-name | integer | `(` expr `)`


#include "ParserImpl.h"

#include "zolm/IR/AffineExpr.h"

#include <string>

using namespace zolm;
using namespace zolm::detail;

namespace {

class AffineParser {
public:
  explicit AffineParser(Parser &parser) : parser(parser), ctx(parser.getContext()) {}

  ParseResult parseMap(AffineMap &map) {
    if (parseIdentifierList(Delimiter::Paren, /*isSymbol=*/false))
      return failure();
    if (parser.getToken().is(Token::l_square) &&
        parseIdentifierList(Delimiter::Square, /*isSymbol=*/true))
      return failure();
    if (parser.parseToken(Token::arrow, "expected '->' in affine map"))
      return failure();
    quarn::SmallVector<AffineExpr, 4> results;
    if (parser.parseCommaSeparatedList(
            Delimiter::Paren,
            [&]() -> ParseResult {
              AffineExpr expr = parseExpr();
              if (!expr)
                return failure();
              results.push_back(expr);
              return success();
            },
            " in affine map results"))
      return failure();
    map = AffineMap::get(numDims, numSymbols, results, ctx);
    return success();
  }

private:
  using Delimiter = AsmParser::Delimiter;

  ParseResult parseIdentifierList(Delimiter delimiter, bool isSymbol) {
    return parser.parseCommaSeparatedList(delimiter, [&]() -> ParseResult {
      const Token &tok = parser.getToken();
      SMLoc loc = parser.getCurrentLocation();
      if (tok.isNot(Token::bare_identifier))
        return parser.emitWrongTokenError(isSymbol ? "expected a symbol name"
                                                   : "expected a dimension name");
      StringRef name = tok.getSpelling();
      for (const auto &entry : names)
        if (entry.first == name)
          return parser.emitError(loc) << "redefinition of identifier '" << name << "'";
      AffineExpr expr = isSymbol ? getAffineSymbolExpr(numSymbols++, ctx)
                                 : getAffineDimExpr(numDims++, ctx);
      names.push_back({name, expr});
      parser.consumeToken();
      return success();
    });
  }

  AffineExpr parseExpr() {
    SMLoc loc = parser.getCurrentLocation();
    NestingGuard nesting(parser, loc);
    if (nesting.failed())
      return AffineExpr();
    AffineExpr lhs = parseTerm();
    while (lhs && parser.getToken().isAny(Token::plus, Token::minus)) {
      bool isMinus = parser.getToken().is(Token::minus);
      parser.consumeToken();
      AffineExpr rhs = parseTerm();
      if (!rhs)
        return AffineExpr();
      lhs = isMinus ? lhs - rhs : lhs + rhs;
    }
    return lhs;
  }

  AffineExpr parseTerm() {
    AffineExpr lhs = parseUnary();
    while (lhs) {
      const Token &tok = parser.getToken();
      AffineExprKind kind;
      if (tok.is(Token::star))
        kind = AffineExprKind::Mul;
      else if (tok.is(Token::kw_floordiv))
        kind = AffineExprKind::FloorDiv;
      else if (tok.is(Token::kw_ceildiv))
        kind = AffineExprKind::CeilDiv;
      else if (tok.is(Token::kw_mod))
        kind = AffineExprKind::Mod;
      else
        break;
      SMLoc opLoc = parser.getCurrentLocation();
      parser.consumeToken();
      AffineExpr rhs = parseUnary();
      if (!rhs)
        return AffineExpr();
      if (kind == AffineExprKind::Mul) {
        if (!lhs.isSymbolicOrConstant() && !rhs.isSymbolicOrConstant()) {
          parser.emitError(opLoc, "non-affine expression: at least one of the multiply operands "
                                  "has to be either a constant or symbolic");
          return AffineExpr();
        }
      } else {
        if (!rhs.isSymbolicOrConstant()) {
          parser.emitError(opLoc, "non-affine expression: the right operand of floordiv, "
                                  "ceildiv and mod has to be either a constant or symbolic");
          return AffineExpr();
        }
        if (rhs == 0) {
          parser.emitError(opLoc, "division by zero in affine expression");
          return AffineExpr();
        }
      }
      lhs = getAffineBinaryOpExpr(kind, lhs, rhs);
    }
    return lhs;
  }

  AffineExpr parseUnary() {
    SMLoc loc = parser.getCurrentLocation();
    if (parser.consumeIf(Token::minus)) {
      NestingGuard nesting(parser, loc);
      if (nesting.failed())
        return AffineExpr();
      // `-5` is the constant (which may be the most negative one).
      if (parser.getToken().is(Token::integer))
        return parseInteger(/*isNegative=*/true);
      AffineExpr operand = parseUnary();
      return operand ? -operand : AffineExpr();
    }
    return parsePrimary();
  }

  AffineExpr parseInteger(bool isNegative) {
    SMLoc loc = parser.getCurrentLocation();
    std::optional<uint64_t> value = parser.getToken().getUInt64IntegerValue();
    uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (isNegative ? 1 : 0);
    if (!value || *value > limit) {
      parser.emitError(loc, "constant too large for an affine expression");
      return AffineExpr();
    }
    parser.consumeToken();
    int64_t constant = isNegative ? int64_t(0 - *value) : int64_t(*value);
    return getAffineConstantExpr(constant, ctx);
  }

  AffineExpr parsePrimary() {
    const Token &tok = parser.getToken();
    SMLoc loc = parser.getCurrentLocation();
    switch (tok.getKind()) {
    case Token::integer:
      return parseInteger(/*isNegative=*/false);
    case Token::l_paren: {
      parser.consumeToken();
      AffineExpr expr = parseExpr();
      if (!expr || parser.parseToken(Token::r_paren, "expected ')' in affine expression"))
        return AffineExpr();
      return expr;
    }
    case Token::bare_identifier: {
      StringRef name = tok.getSpelling();
      for (const auto &entry : names)
        if (entry.first == name) {
          parser.consumeToken();
          return entry.second;
        }
      parser.emitError(loc) << "use of undeclared identifier '" << name << "'";
      return AffineExpr();
    }
    default:
      parser.emitWrongTokenError("expected affine expression");
      return AffineExpr();
    }
  }

  Parser &parser;
  ZolmContext *ctx;
  unsigned numDims = 0, numSymbols = 0;
  quarn::SmallVector<std::pair<StringRef, AffineExpr>, 8> names;
};

} // namespace

ParseResult Parser::parseAffineMapReference(AffineMap &map) {
  SMLoc loc = getCurrentLocation();
  NestingGuard nesting(*this, loc);
  if (nesting.failed())
    return failure();
  return AffineParser(*this).parseMap(map);
}
