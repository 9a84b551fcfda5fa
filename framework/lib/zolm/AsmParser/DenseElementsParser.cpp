// dense<...> and strided<...>

#include "ParserImpl.h"

using namespace zolm;
using namespace zolm::detail;

namespace {

/// The literal of a `dense<...>` attribute before its type is known: the
/// scalar tokens in row-major order and the shape of the nested lists.
struct DenseLiteral {
  // The sign is kept apart from the token because the lexer makes `-` a token of its own. `loc` is
  // taken before the sign, so a later error about `-5` points at the minus.
  struct Element {
    Token token;
    bool isNegative;
    SMLoc loc;
  };
  quarn::SmallVector<Element, 16> elements;
  quarn::SmallVector<int64_t, 4> shape;
  // Set only for a lone scalar such as `dense<3>`. `elements` then holds one entry, `shape` stays
  // empty, and the shape check against the type is skipped.
  bool isSplat = false;
};

class DenseLiteralParser {
public:
  DenseLiteralParser(Parser &parser, DenseLiteral &literal) : parser(parser), literal(literal) {}

  // Accepts an optional minus and a number, or a bare `true` or `false`; `-true` is rejected.
  // Whether the token suits the element type can't be judged yet, since the type comes after the
  // literal.
  ParseResult parseScalar() {
    SMLoc loc = parser.getCurrentLocation();
    bool isNegative = parser.consumeIf(Token::minus);
    const Token &tok = parser.getToken();
    bool isBoolKeyword = tok.isAny(Token::kw_true, Token::kw_false);
    if (!(tok.isAny(Token::integer, Token::floatliteral) || (isBoolKeyword && !isNegative)))
      return parser.emitWrongTokenError("expected an element literal of a dense attribute");
    literal.elements.push_back({tok, isNegative, loc});
    parser.consumeToken();
    return success();
  }

  /// `[...]` at the current token; `shape` receives its shape.
  ParseResult parseList(quarn::SmallVectorImpl<int64_t> &shape) {
    SMLoc loc = parser.getCurrentLocation();
    // Each bracket level runs parseList() again and opens its own guard, so a failed guard stops
    // the recursion before the next level.
    NestingGuard nesting(parser, loc);
    if (nesting.failed())
      return failure();
    parser.consumeToken(Token::l_square);
    int64_t count = 0;
    bool elementsAreLists = false;
    quarn::SmallVector<int64_t, 4> elementShape;
    // Scalars go into `literal.elements` in the order read, and only the shapes travel back up
    // through `subShape`. This depth-first order is what makes the flat list row-major.
    auto parseElement = [&]() -> ParseResult {
      SMLoc elementLoc = parser.getCurrentLocation();
      bool isList = parser.getToken().is(Token::l_square);
      quarn::SmallVector<int64_t, 4> subShape;
      if (isList ? parseList(subShape) : parseScalar())
        return failure();
      // The first element sets the pattern for the rest. `[[1, 2], [3]]` fails at its second
      // element because {1} differs from {2}, and `[1, [2]]` fails because a list follows a
      // scalar.
      if (count == 0) {
        elementsAreLists = isList;
        elementShape = subShape;
      } else if (isList != elementsAreLists || subShape != elementShape) {
        return parser.emitError(elementLoc,
                                "the nested lists of a dense literal must all have the same shape");
      }
      ++count;
      return success();
    };
    if (parser.parseCommaSeparatedListUntil(Token::r_square, parseElement))
      return failure();
    // The list's own length goes in front of the shape its elements share. For `[[1, 2, 3], [4, 5,
    // 6]]` both inner calls give {3} and the outer one gives {2, 3}. With no elements,
    // `elementShape` is still empty and the result is {0}.
    shape.push_back(count);
    shape.append(elementShape.begin(), elementShape.end());
    return success();
  }

private:
  Parser &parser;
  DenseLiteral &literal;
};

void printShape(InFlightDiagnostic &diag, quarn::ArrayRef<int64_t> shape) {
  diag << "[";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i)
      diag << ", ";
    diag << shape[i];
  }
  diag << "]";
}

} // namespace

// Stores the literal as tokens, reads the type after the colon, and only then builds the values,
// because a token such as `1` becomes an integer or a float depending on the element type. A null
// Attribute means failure.
Attribute Parser::parseDenseElementsAttr() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_dense);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' after 'dense'"))
    return Attribute();

  DenseLiteral literal;
  DenseLiteralParser literalParser(*this, literal);
  if (getToken().is(Token::l_square)) {
    if (literalParser.parseList(literal.shape))
      return Attribute();
  } else if (getToken().is(Token::greater)) {
    // `dense<>`: no elements.
    literal.shape.push_back(0);
  } else {
    if (literalParser.parseScalar())
      return Attribute();
    literal.isSplat = true;
  }
  if (parseToken(Token::greater, "expected '>' after the dense literal") ||
      parseToken(Token::colon, "expected ':' and the type of the dense attribute"))
    return Attribute();

  SMLoc typeLoc = getCurrentLocation();
  Type type = parseType();
  if (!type)
    return Attribute();
  auto shapedType = quarn::dyn_cast<ShapedType>(type);
  // Memrefs are shaped types as well, so they have to be ruled out by name. The null test stands
  // first because the later tests call into `shapedType`.
  if (!shapedType || quarn::isa<BaseMemRefType>(type) || !shapedType.hasRank() ||
      !shapedType.hasStaticShape()) {
    emitError(typeLoc) << "a dense attribute needs a statically shaped vector or tensor type, "
                          "but got "
                       << type;
    return Attribute();
  }
  Type elementType = shapedType.getElementType();
  bool isFloat = quarn::isa<FloatType>(elementType);
  if (!isFloat && !elementType.isIntOrIndex()) {
    emitError(typeLoc) << "dense attributes of element type " << elementType
                       << " are not supported";
    return Attribute();
  }

  // Comparing shapes also settles the element count, since parseList() accepts only equally shaped
  // sublists. A {2, 3} literal fits `tensor<2x3xi32>` but not `tensor<6xi32>`. A list has at least
  // one dimension, so it can't match a 0-d type.
  if (!literal.isSplat && quarn::ArrayRef<int64_t>(literal.shape) != shapedType.getShape()) {
    // A 0-d type takes a splat; so does an empty list only for empty types.
    InFlightDiagnostic diag = emitError(loc);
    diag << "the shape of the dense literal ";
    printShape(diag, literal.shape);
    diag << " does not match the type " << type;
    return Attribute();
  }

  quarn::SmallVector<Attribute, 16> values;
  values.reserve(literal.elements.size());
  for (const DenseLiteral::Element &element : literal.elements) {
    Attribute value;
    if (element.token.isAny(Token::kw_true, Token::kw_false)) {
      // The keywords are tied to i1: `dense<true>` with i32 or f32 is an error, not a 1.
      if (!elementType.isInteger(1)) {
        emitError(element.loc) << "boolean literal not valid for element type " << elementType;
        return Attribute();
      }
      value = BoolAttr::get(getContext(), element.token.is(Token::kw_true));
    } else if (isFloat) {
      // Integer tokens are handed over here too when the element type is a float. The reverse
      // case, `1.5` for an integer type, is refused by the next branch.
      value = buildFloatAttr(element.loc, element.token, element.isNegative,
                             quarn::cast<FloatType>(elementType));
    } else if (element.token.is(Token::floatliteral)) {
      emitError(element.loc) << "floating point literal not valid for element type "
                             << elementType;
      return Attribute();
    } else {
      value = buildIntegerAttr(element.loc, element.token.getSpelling(), element.isNegative,
                               elementType);
    }
    // Nothing is reported at this point, so the build helpers have to emit the diagnostic for a
    // bad value themselves.
    if (!value)
      return Attribute();
    values.push_back(value);
  }

  // `values[0]` exists because the splat path stores exactly one scalar, and each stored element
  // either yields a value or ends the function.
  DenseElementsAttr result = literal.isSplat ? DenseElementsAttr::get(shapedType, values[0])
                                             : DenseElementsAttr::get(shapedType, values);
  if (!result)
    emitError(loc) << "invalid dense elements for type " << type;
  return result;
}

Attribute Parser::parseStridedLayoutAttr() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_strided);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' after 'strided'"))
    return Attribute();

  // Shared by the strides and the offset. `value` is written only on success, so a caller must not
  // read it after a failure.
  auto parseValue = [&](int64_t &value) -> ParseResult {
    if (consumeIf(Token::question)) {
      value = ShapedType::kDynamic;
      return success();
    }
    SMLoc valueLoc = getCurrentLocation();
    bool isNegative = consumeIf(Token::minus);
    std::optional<uint64_t> magnitude;
    if (getToken().is(Token::integer))
      magnitude = getToken().getUInt64IntegerValue();
    else
      return emitWrongTokenError("expected an integer or '?' in strided layout");
    // Capping the magnitude at the int64_t maximum keeps the cast and the negation below from
    // overflowing. 9223372036854775807 passes with either sign; -9223372036854775808 is refused
    // because its magnitude is one too large.
    if (!magnitude || *magnitude > uint64_t(std::numeric_limits<int64_t>::max()))
      return emitError(valueLoc, "strided layout value out of range");
    consumeToken();
    value = isNegative ? -int64_t(*magnitude) : int64_t(*magnitude);
    return success();
  };

  quarn::SmallVector<int64_t, 4> strides;
  if (parseCommaSeparatedList(
          Delimiter::Square,
          [&]() -> ParseResult {
            int64_t stride;
            if (parseValue(stride))
              return failure();
            strides.push_back(stride);
            return success();
          },
          " in strided layout"))
    return Attribute();

  // A missing offset counts as 0: `strided<[4, 1]>` has strides {4, 1} and offset 0. Once a comma
  // has been read, `offset:` and a value are required.
  int64_t offset = 0;
  if (consumeIf(Token::comma)) {
    if (getToken().isNot(Token::kw_offset)) {
      emitWrongTokenError("expected 'offset' in strided layout");
      return Attribute();
    }
    consumeToken();
    if (parseToken(Token::colon, "expected ':' after 'offset'") || parseValue(offset))
      return Attribute();
  }
  if (parseToken(Token::greater, "expected '>' in strided layout"))
    return Attribute();
  return StridedLayoutAttr::get(getContext(), offset, strides);
}
