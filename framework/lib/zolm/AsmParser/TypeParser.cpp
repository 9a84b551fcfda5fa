// Builtin types

#include "ParserImpl.h"

using namespace zolm;
using namespace zolm::detail;

// Parses the builtin types by recursive descent. parseType separates function types, which open
// with a parenthesis, from the rest; parseNonFunctionType answers repeated one-token types from a
// cache in `state`, and the complex, vector, memref and tensor parsers come back to parseType for
// their element types. A null Type or a failed ParseResult means an error, and a failed
// ParseResult tests true, so `||` chains stop at the first failure. The kinds listed here must
// match `(` plus the cases of parseNonFunctionTypeUncached, or parseOptionalType would overlook a
// type or try to parse something that is none.
bool Parser::isTypeStart() const {
  switch (getToken().getKind()) {
  case Token::inttype:
  case Token::kw_index:
  case Token::kw_f16:
  case Token::kw_bf16:
  case Token::kw_tf32:
  case Token::kw_f32:
  case Token::kw_f64:
  case Token::kw_none:
  case Token::kw_token:
  case Token::kw_complex:
  case Token::kw_vector:
  case Token::kw_memref:
  case Token::kw_tensor:
  case Token::exclamation_identifier:
  case Token::l_paren:
    return true;
  default:
    return false;
  }
}

// Has three outcomes: nullopt with no token consumed when no type starts here, success with `type`
// set, or failure with `type` null. An error inside a type that has begun is therefore not taken
// for an absent type.
OptionalParseResult Parser::parseOptionalType(Type &type) {
  if (!isTypeStart())
    return std::nullopt;
  type = parseType();
  return ParseResult(success(bool(type)));
}

Type Parser::parseType() {
  if (getToken().is(Token::l_paren))
    return parseFunctionType();
  return parseNonFunctionType();
}

Type Parser::parseFunctionType() {
  SMLoc loc = getCurrentLocation();
  // Inputs and results recurse into parseType, so the guard has to stay alive until both lists are
  // parsed.
  NestingGuard nesting(*this, loc);
  if (nesting.failed())
    return Type();
  quarn::SmallVector<Type, 4> inputs, results;
  if (parseTypeListParens(inputs) || parseToken(Token::arrow, "expected '->' in function type") ||
      parseFunctionResultTypes(results))
    return Type();
  return FunctionType::get(getContext(), inputs, results);
}

// Appends to `elements`; types read before a failure stay there, so a caller should give up the
// list when this fails.
ParseResult Parser::parseTypeListNoParens(quarn::SmallVectorImpl<Type> &elements) {
  return parseCommaSeparatedList(Delimiter::None, [&]() -> ParseResult {
    Type type = parseType();
    if (!type)
      return failure();
    elements.push_back(type);
    return success();
  });
}

ParseResult Parser::parseTypeListParens(quarn::SmallVectorImpl<Type> &elements) {
  return parseCommaSeparatedList(
      Delimiter::Paren,
      [&]() -> ParseResult {
        Type type = parseType();
        if (!type)
          return failure();
        elements.push_back(type);
        return success();
      },
      " in type list");
}

ParseResult Parser::parseFunctionResultTypes(quarn::SmallVectorImpl<Type> &elements) {
  // A parenthesis after the arrow opens a result list, not a function type. A function type as the
  // result therefore needs its own parentheses: `() -> (() -> i32)` reads the outer pair as the
  // list and the inner type through parseType.
  if (getToken().is(Token::l_paren))
    return parseTypeListParens(elements);
  Type type = parseNonFunctionType();
  if (!type)
    return failure();
  elements.push_back(type);
  return success();
}

ParseResult Parser::parseColonTypeList(quarn::SmallVectorImpl<Type> &elements) {
  if (parseToken(Token::colon, "expected ':'"))
    return failure();
  return parseTypeListNoParens(elements);
}

Type Parser::parseNonFunctionType() {
  const Token &tok = getToken();
  // One-token types repeat throughout a file; look each spelling up once.
  bool isSimple = tok.is(Token::inttype) || tok.isAny(Token::kw_index, Token::kw_f16,
                                                       Token::kw_bf16, Token::kw_tf32,
                                                       Token::kw_f32, Token::kw_f64,
                                                       Token::kw_none, Token::kw_token);
  // Only types that are a single token may be cached by spelling: for `vector<4xf32>` the current
  // token is just `vector`, which would stand for every vector type.
  if (isSimple) {
    auto it = state.simpleTypes.find(tok.getSpelling());
    if (it != state.simpleTypes.end()) {
      // A hit consumes the token just as a full parse would, so the caller finds the parser past
      // the type either way.
      consumeToken();
      return it->second;
    }
  }
  // Taken before parsing, because `tok` is a reference and consuming the type moves the parser on;
  // the cache key must be the spelling of the type, not of the token after it.
  StringRef spelling = tok.getSpelling();
  Type type = parseNonFunctionTypeUncached();
  // Failures are not cached, so a bad width is reported again at each place it is written.
  if (isSimple && type)
    state.simpleTypes.emplace(spelling, type);
  return type;
}

Type Parser::parseNonFunctionTypeUncached() {
  const Token &tok = getToken();
  ZolmContext *ctx = getContext();
  switch (tok.getKind()) {
  case Token::inttype: {
    SMLoc loc = getCurrentLocation();
    std::optional<unsigned> width = tok.getIntTypeBitwidth();
    // A width too large for `unsigned` has no value here and gets the same error as one above the
    // limit.
    if (!width || *width > IntegerType::kMaxWidth) {
      emitError(loc) << "integer bitwidth is limited to " << IntegerType::kMaxWidth << " bits";
      return Type();
    }
    IntegerType::SignednessSemantics signedness = IntegerType::Signless;
    if (char sign = tok.getIntTypeSignedness())
      signedness = sign == 's' ? IntegerType::Signed : IntegerType::Unsigned;
    // Consumed only after the width and sign have been read from `tok`.
    consumeToken();
    return IntegerType::get(ctx, *width, signedness);
  }
  case Token::kw_index:
    consumeToken();
    return IndexType::get(ctx);
  case Token::kw_f16:
    consumeToken();
    return Float16Type::get(ctx);
  case Token::kw_bf16:
    consumeToken();
    return BFloat16Type::get(ctx);
  case Token::kw_tf32:
    consumeToken();
    return FloatTF32Type::get(ctx);
  case Token::kw_f32:
    consumeToken();
    return Float32Type::get(ctx);
  case Token::kw_f64:
    consumeToken();
    return Float64Type::get(ctx);
  case Token::kw_none:
    consumeToken();
    return NoneType::get(ctx);
  case Token::kw_token:
    consumeToken();
    return TokenType::get(ctx);
  // From here on the keyword is left in place, since the functions for these four kinds consume it
  // themselves.
  case Token::kw_complex:
    return parseComplexType();
  case Token::kw_vector:
    return parseVectorType();
  case Token::kw_memref:
    return parseMemRefType();
  case Token::kw_tensor:
    return parseTensorType();
  case Token::exclamation_identifier:
    return parseExtendedType();
  default:
    emitWrongTokenError("expected non-function type");
    return Type();
  }
}

/// An emitter that reports at `loc` through the parser.
#define PARSER_EMITTER(LOC) [&]() { return emitError(LOC); }

Type Parser::parseComplexType() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_complex);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' in complex type"))
    return Type();
  // Kept so that a refused element type is reported where it is written rather than at `complex`.
  SMLoc elementLoc = getCurrentLocation();
  Type elementType = parseType();
  if (!elementType || parseToken(Token::greater, "expected '>' in complex type"))
    return Type();
  return ComplexType::getChecked(PARSER_EMITTER(elementLoc), elementType);
}

// The lexer joins the separator with what follows: `4xf32` is the integer `4` and the identifier
// `xf32`. Lexing restarts one character in, which turns `xf32` into `f32`, and `x8xf32` into `8`
// followed by `xf32`. A lone `x`, as before `?` or `[`, is consumed as a whole token.
ParseResult Parser::parseXInDimensionList() {
  const Token &tok = getToken();
  if (tok.isNot(Token::bare_identifier) || !tok.getSpelling().starts_with('x'))
    return emitWrongTokenError("expected 'x' in dimension list");
  if (tok.getSpelling().size() == 1)
    consumeToken();
  else
    resetToken(tok.getSpelling().begin() + 1);
  return success();
}

// The caller must have checked that the current token is an integer.
ParseResult Parser::parseIntegerInDimensionList(int64_t &value) {
  StringRef spelling = getTokenSpelling();
  // `0x4` in `0x4xf32` lexes as a hex number: it is the dimension 0 and the
  // rest is lexed again.
  if (spelling.size() > 1 && spelling[1] == 'x') {
    value = 0;
    // Restarts at the `x`, so that parseXInDimensionList finds its separator: `0x4xf32` gives 0,
    // then `x4xf32`, then the dimension 4.
    resetToken(spelling.begin() + 1);
    return success();
  }
  std::optional<uint64_t> parsed = getToken().getUInt64IntegerValue();
  if (!parsed || *parsed > uint64_t(std::numeric_limits<int64_t>::max()))
    return emitError("invalid dimension size: too large");
  value = int64_t(*parsed);
  consumeToken();
  return success();
}

// Reads one of two forms, appending to `dimensions`. With a trailing x, each size must be followed
// by its separator, so `4x?xf32` gives 4 and kDynamic and leaves `f32` as the current token.
// Without it, the x stands only between sizes, as in `4x?`. Both accept an empty list, which is
// rank 0.
ParseResult Parser::parseDimensionListRanked(quarn::SmallVectorImpl<int64_t> &dimensions,
                                             bool allowDynamic, bool withTrailingX) {
  auto parseDim = [&]() -> ParseResult {
    if (getToken().is(Token::question)) {
      if (!allowDynamic)
        return emitError("expected static shape");
      consumeToken();
      dimensions.push_back(ShapedType::kDynamic);
      return success();
    }
    int64_t value;
    if (parseIntegerInDimensionList(value))
      return failure();
    dimensions.push_back(value);
    return success();
  };

  if (withTrailingX) {
    while (getToken().isAny(Token::integer, Token::question))
      if (parseDim() || parseXInDimensionList())
        return failure();
    return success();
  }
  if (!getToken().isAny(Token::integer, Token::question))
    return success();
  if (parseDim())
    return failure();
  // An identifier starting with `x` right after a size counts as a separator, so another size must
  // follow it.
  while (getToken().is(Token::bare_identifier) && getTokenSpelling().starts_with('x'))
    if (parseXInDimensionList() || parseDim())
      return failure();
  return success();
}

// Has its own dimension loop because a size may be scalable, written in brackets:
// `vector<4x[8]xf32>` gives the shape {4, 8} and the flags {false, true}.
Type Parser::parseVectorType() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_vector);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' in vector type"))
    return Type();

  quarn::SmallVector<int64_t, 4> shape;
  quarn::SmallVector<bool, 4> scalable;
  while (true) {
    bool isScalable = consumeIf(Token::l_square);
    // Caught here for a clearer message; otherwise `?` would end the loop and fail as an element
    // type.
    if (!isScalable && getToken().is(Token::question)) {
      emitError("vector types must have static sizes");
      return Type();
    }
    // The first token that is neither a size nor a bracket starts the element type. A vector
    // without sizes gets here at once with an empty shape.
    if (!isScalable && getToken().isNot(Token::integer))
      break;
    if (isScalable && getToken().isNot(Token::integer)) {
      emitWrongTokenError("expected the size of a scalable dimension");
      return Type();
    }
    int64_t value;
    if (parseIntegerInDimensionList(value))
      return Type();
    if (isScalable && parseToken(Token::r_square, "expected ']' after a scalable dimension"))
      return Type();
    // Both lists grow together, so `scalable[i]` describes `shape[i]`.
    shape.push_back(value);
    scalable.push_back(isScalable);
    if (parseXInDimensionList())
      return Type();
  }

  SMLoc elementLoc = getCurrentLocation();
  Type elementType = parseType();
  if (!elementType || parseToken(Token::greater, "expected '>' in vector type"))
    return Type();
  (void)elementLoc;
  return VectorType::getChecked(PARSER_EMITTER(loc), shape, elementType, scalable);
}

/// `memref<` and `tensor<` start with an unranked marker `*x` or a shape.
static ParseResult parseShapePrefix(Parser &parser, bool &isUnranked,
                                    quarn::SmallVectorImpl<int64_t> &shape) {
  // `*xf32` is unranked, and the x after the star is required. Otherwise the list may be empty, so
  // `memref<f32>` yields rank 0, which `isUnranked` tells apart from no rank.
  isUnranked = parser.consumeIf(Token::star);
  if (isUnranked)
    return parser.parseXInDimensionList();
  return parser.parseDimensionListRanked(shape);
}

Type Parser::parseMemRefType() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_memref);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' in memref type"))
    return Type();
  bool isUnranked;
  quarn::SmallVector<int64_t, 4> shape;
  if (parseShapePrefix(*this, isUnranked, shape))
    return Type();
  Type elementType = parseType();
  if (!elementType)
    return Type();

  // The attribute's class decides its role: a MemRefLayoutAttr is the layout and anything else is
  // the memory space. Each may appear once, with the layout first.
  Attribute layout, memorySpace;
  while (consumeIf(Token::comma)) {
    SMLoc attrLoc = getCurrentLocation();
    Attribute attr = parseAttribute();
    if (!attr)
      return Type();
    if (quarn::isa<MemRefLayoutAttr>(attr)) {
      // Testing `memorySpace` too is what enforces the order. An unranked memref has no shape to
      // lay out, so it may take a memory space only.
      if (isUnranked || layout || memorySpace) {
        emitError(attrLoc, "unexpected layout in memref type");
        return Type();
      }
      layout = attr;
    } else {
      if (memorySpace) {
        emitError(attrLoc, "multiple memory spaces in memref type");
        return Type();
      }
      memorySpace = attr;
    }
  }
  if (parseToken(Token::greater, "expected '>' in memref type"))
    return Type();
  // `layout` is null here, as the loop refuses one on an unranked memref.
  if (isUnranked)
    return UnrankedMemRefType::getChecked(PARSER_EMITTER(loc), elementType, memorySpace);
  return MemRefType::getChecked(PARSER_EMITTER(loc), shape, elementType, layout, memorySpace);
}

Type Parser::parseTensorType() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_tensor);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' in tensor type"))
    return Type();
  bool isUnranked;
  quarn::SmallVector<int64_t, 4> shape;
  if (parseShapePrefix(*this, isUnranked, shape))
    return Type();
  Type elementType = parseType();
  if (!elementType)
    return Type();
  Attribute encoding;
  // Takes one attribute at most; a second comma fails at the check for `>`.
  if (consumeIf(Token::comma)) {
    SMLoc encodingLoc = getCurrentLocation();
    encoding = parseAttribute();
    if (!encoding)
      return Type();
    // The encoding is parsed before it is refused, so a malformed one gets its own error first,
    // and the refusal points at the attribute.
    if (isUnranked) {
      emitError(encodingLoc, "an unranked tensor has no encoding");
      return Type();
    }
  }
  if (parseToken(Token::greater, "expected '>' in tensor type"))
    return Type();
  if (isUnranked)
    return UnrankedTensorType::getChecked(PARSER_EMITTER(loc), elementType);
  return RankedTensorType::getChecked(PARSER_EMITTER(loc), shape, elementType, encoding);
}
