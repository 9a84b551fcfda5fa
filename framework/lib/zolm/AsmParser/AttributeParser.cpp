// Builtin attributes

#include "ParserImpl.h"

#include "zolm/IR/AffineMap.h"

#include "absl/container/flat_hash_set.h"

#include <array>
#include <string>

using namespace zolm;
using namespace zolm::detail;
using quarn::APFloat;
using quarn::APInt;

bool Parser::isAttributeStart() const {
  switch (getToken().getKind()) {
  case Token::hash_identifier:
  case Token::l_square:
  case Token::l_brace:
  case Token::kw_affine_map:
  case Token::kw_array:
  case Token::kw_dense:
  case Token::kw_false:
  case Token::kw_true:
  case Token::kw_loc:
  case Token::integer:
  case Token::floatliteral:
  case Token::minus:
  case Token::string:
  case Token::kw_strided:
  case Token::kw_unit:
  case Token::at_identifier:
    return true;
  default:
    return isTypeStart();
  }
}

OptionalParseResult Parser::parseOptionalAttribute(Attribute &attribute, Type type) {
  if (!isAttributeStart())
    return std::nullopt;
  attribute = parseAttribute(type);
  return ParseResult(success(bool(attribute)));
}

Attribute Parser::parseAttribute(Type type) {
  ZolmContext *ctx = getContext();
  SMLoc loc = getCurrentLocation();
  switch (getToken().getKind()) {
  case Token::hash_identifier:
    return parseExtendedAttr(type);

  case Token::l_square: {
    quarn::SmallVector<Attribute, 4> elements;
    if (parseCommaSeparatedList(
            Delimiter::Square,
            [&]() -> ParseResult {
              Attribute element = parseAttribute();
              if (!element)
                return failure();
              elements.push_back(element);
              return success();
            },
            " in array attribute"))
      return Attribute();
    return ArrayAttr::get(ctx, elements);
  }

  case Token::l_brace: {
    // A repeated dictionary (the properties of generic ops) is handed out as
    // uniqued before, without a list in between.
    DictionaryKey key;
    if (ParserState::CachedDictionary *cached = findCachedDictionary(key)) {
      if (!cached->uniqued)
        cached->uniqued = NamedAttrList(cached->entries).getDictionary(ctx);
      skipCachedDictionary(key.text);
      return cached->uniqued;
    }
    NamedAttrList entries;
    ParserState::CachedDictionary *cached = nullptr;
    if (parseAttributeDictAndCache(entries, key, cached))
      return Attribute();
    DictionaryAttr dictionary = entries.getDictionary(ctx);
    if (cached)
      cached->uniqued = dictionary;
    return dictionary;
  }

  case Token::kw_affine_map: {
    consumeToken();
    NestingGuard nesting(*this, loc);
    AffineMap map;
    if (nesting.failed() || parseToken(Token::less, "expected '<' in affine map") ||
        parseAffineMapReference(map) || parseToken(Token::greater, "expected '>' in affine map"))
      return Attribute();
    return AffineMapAttr::get(map);
  }

  case Token::kw_array:
    return parseDenseArrayAttr();
  case Token::kw_dense:
    return parseDenseElementsAttr();

  case Token::kw_false:
  case Token::kw_true: {
    bool value = getToken().is(Token::kw_true);
    consumeToken();
    return BoolAttr::get(ctx, value);
  }

  case Token::kw_loc: {
    consumeToken();
    NestingGuard nesting(*this, loc);
    LocationAttr location;
    if (nesting.failed() || parseToken(Token::l_paren, "expected '(' in location") ||
        parseLocationInstance(location) || parseToken(Token::r_paren, "expected ')' in location"))
      return Attribute();
    return location;
  }

  case Token::integer:
  case Token::floatliteral:
    return parseNumericAttr(type, /*isNegative=*/false);
  case Token::minus:
    consumeToken();
    if (getToken().isNot(Token::integer) && getToken().isNot(Token::floatliteral)) {
      emitWrongTokenError("expected a number after '-'");
      return Attribute();
    }
    return parseNumericAttr(type, /*isNegative=*/true);

  case Token::string: {
    std::string storage;
    StringAttr value = StringAttr::get(ctx, getStringTokenValue(storage));
    consumeToken();
    return value;
  }

  case Token::kw_strided:
    return parseStridedLayoutAttr();

  case Token::kw_unit:
    consumeToken();
    return UnitAttr::get(ctx);

  case Token::at_identifier:
    return parseSymbolRefAttr();

  default:
    if (isTypeStart()) {
      Type value = parseType();
      return value ? TypeAttr::get(value) : Attribute();
    }
    emitWrongTokenError("expected attribute value");
    return Attribute();
  }
}


// Dictionaries and symbol references


/// The text of the dictionary starting at `start` (a `{`) up to its
/// matching `}`, when it lies on one line, holds no comment and is short;
/// otherwise empty.
static StringRef scanOneLineDictionary(const char *start, const char *bufferEnd) {
  constexpr size_t kMaxLength = 512;
  const char *end = std::min(bufferEnd, start + kMaxLength);
  // Most characters matter only to the tokens: skip them by table.
  static constexpr auto kStructural = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'\n', '/', '"', '{', '}'})
      table[c] = true;
    return table;
  }();
  unsigned depth = 0;
  for (const char *p = start; p < end; ++p) {
    while (p < end && !kStructural[static_cast<unsigned char>(*p)])
      ++p;
    if (p == end)
      break;
    switch (*p) {
    case '\n':
      return StringRef();
    case '/':
      if (p + 1 < end && p[1] == '/')
        return StringRef();
      break;
    case '"':
      for (++p; p < end && *p != '"'; ++p) {
        if (*p == '\n')
          return StringRef();
        if (*p == '\\')
          ++p;
      }
      break;
    case '{':
      ++depth;
      break;
    case '}':
      if (--depth == 0)
        return StringRef(start, size_t(p + 1 - start));
      break;
    default:
      break;
    }
  }
  return StringRef();
}

ParserState::CachedDictionary *Parser::findCachedDictionary(DictionaryKey &key) {
  if (getToken().isNot(Token::l_brace))
    return nullptr;
  key.text = scanOneLineDictionary(getToken().getLoc(), state.lex.getBuffer().end());
  if (key.text.empty())
    return nullptr;
  key.hash = DictionaryKey::hashText(key.text);
  auto it = state.dictionaries.find(key);
  return it != state.dictionaries.end() ? &it->second : nullptr;
}

ParseResult Parser::parseAttributeDict(NamedAttrList &attributes) {
  DictionaryKey key;
  if (ParserState::CachedDictionary *cached = findCachedDictionary(key)) {
    if (attributes.empty()) {
      if (!cached->uniqued)
        cached->uniqued = NamedAttrList(cached->entries).getDictionary(getContext());
      attributes = NamedAttrList(cached->uniqued);
    } else {
      for (const NamedAttribute &entry : cached->entries)
        attributes.append(entry);
    }
    skipCachedDictionary(key.text);
    return success();
  }
  ParserState::CachedDictionary *cached = nullptr;
  return parseAttributeDictAndCache(attributes, key, cached);
}

ParseResult Parser::parseAttributeDictAndCache(NamedAttrList &attributes, const DictionaryKey &key,
                                               ParserState::CachedDictionary *&cached) {
  size_t before = attributes.size();
  if (parseAttributeDictUncached(attributes))
    return failure();
  // Remember it only when the parse ended exactly at the scanned brace.
  if (!key.text.empty() && state.prevTokenEnd == key.text.end() &&
      !state.dictionariesSeenOnce.insert(key.hash).second) {
    quarn::ArrayRef<NamedAttribute> parsed = attributes.getAttrs().drop_front(before);
    auto [it, inserted] = state.dictionaries.try_emplace(
        key, ParserState::CachedDictionary{
                 quarn::SmallVector<NamedAttribute, 2>(parsed.begin(), parsed.end()), {}});
    if (inserted)
      cached = &it->second;
  }
  return success();
}

ParseResult Parser::parseAttributeDictUncached(NamedAttrList &attributes) {
  size_t firstNew = attributes.size();
  // Small dictionaries are checked for duplicates by a scan, large ones
  // through a set.
  constexpr size_t kScanLimit = 16;
  absl::flat_hash_set<Attribute> seen;
  std::string nameStorage;
  auto parseEntry = [&]() -> ParseResult {
    const Token &tok = getToken();
    SMLoc nameLoc = getCurrentLocation();
    StringAttr nameAttr;
    if (tok.is(Token::string))
      nameAttr = StringAttr::get(getContext(), getStringTokenValue(nameStorage));
    else if (tok.isWord())
      nameAttr = state.getIdentifier(tok.getSpelling());
    else
      return emitWrongTokenError("expected attribute name");
    StringRef name = nameAttr.getValue();
    if (name.empty())
      return emitError(nameLoc, "expected a non-empty attribute name");
    consumeToken();

    // Names are uniqued: equal names are the same attribute.
    size_t count = attributes.size() - firstNew;
    bool duplicate = false;
    if (count < kScanLimit) {
      for (size_t i = firstNew, e = attributes.size(); i < e && !duplicate; ++i)
        duplicate = attributes.getAttrs()[i].getName() == nameAttr;
    } else {
      if (seen.empty())
        for (size_t i = firstNew, e = attributes.size(); i < e; ++i)
          seen.insert(attributes.getAttrs()[i].getName());
      duplicate = !seen.insert(nameAttr).second;
    }
    if (duplicate)
      return emitError(nameLoc) << "duplicate key '" << name << "' in dictionary attribute";

    if (!consumeIf(Token::equal)) {
      attributes.append(nameAttr, UnitAttr::get(getContext()));
      return success();
    }
    Attribute value = parseAttribute();
    if (!value)
      return failure();
    attributes.append(nameAttr, value);
    return success();
  };
  return parseCommaSeparatedList(Delimiter::Braces, parseEntry, " in attribute dictionary");
}

Attribute Parser::parseSymbolRefAttr() {
  ZolmContext *ctx = getContext();
  std::string root = getToken().getSymbolName();
  consumeToken(Token::at_identifier);
  quarn::SmallVector<Attribute, 2> nested;
  // `::` is two adjacent colons.
  auto atDoubleColon = [&]() {
    const char *next = state.lex.getCurrentPointer();
    return getToken().is(Token::colon) && next < state.lex.getBuffer().end() && *next == ':' &&
           next == getToken().getSpelling().end();
  };
  while (atDoubleColon()) {
    consumeToken(Token::colon);
    consumeToken(Token::colon);
    if (getToken().isNot(Token::at_identifier)) {
      emitWrongTokenError("expected nested symbol reference after '::'");
      return Attribute();
    }
    nested.push_back(FlatSymbolRefAttr::get(ctx, getToken().getSymbolName()));
    consumeToken();
  }
  if (nested.empty())
    return FlatSymbolRefAttr::get(ctx, root);
  return SymbolRefAttr::get(ctx, root, nested);
}


// Numbers


Attribute Parser::buildIntegerAttr(SMLoc loc, StringRef spelling, bool isNegative, Type type) {
  if (!type)
    type = builder.getI64Type();
  unsigned width;
  bool isSigned = false, isUnsigned = false;
  if (quarn::isa<IndexType>(type)) {
    width = IndexType::kInternalStorageBitWidth;
  } else if (auto intType = quarn::dyn_cast<IntegerType>(type)) {
    width = intType.getWidth();
    isSigned = intType.isSigned();
    isUnsigned = intType.isUnsigned();
  } else {
    emitError(loc) << "integer literal not valid for type " << type;
    return Attribute();
  }

  unsigned radix = 10;
  StringRef digits = spelling;
  if (digits.size() > 1 && digits[1] == 'x') {
    radix = 16;
    digits = digits.drop_front(2);
  }
  std::optional<APInt> magnitude;
  // Short decimal literals (nearly all) fit in 64 bits.
  if (radix == 10 && digits.size() <= 18) {
    uint64_t value = 0;
    for (char c : digits)
      value = value * 10 + uint64_t(c - '0');
    magnitude = APInt(64, value);
  } else {
    unsigned needed = APInt::getBitsNeeded(digits, radix);
    magnitude = APInt::fromString(needed + 1, digits, radix);
  }
  if (!magnitude) {
    emitError(loc) << "invalid integer literal";
    return Attribute();
  }
  if (isNegative && isUnsigned) {
    emitError(loc) << "negative integer literal not valid for unsigned type " << type;
    return Attribute();
  }
  // Positive values fit when their magnitude fits the width (unsigned view;
  // signed types leave out the sign bit); negative ones when their magnitude
  // is at most 2^(width-1).
  unsigned activeBits = magnitude->getActiveBits();
  bool fits;
  if (!isNegative)
    fits = activeBits <= (isSigned ? (width ? width - 1 : 0) : width);
  else
    fits = magnitude->isZero() ||
           (width > 0 && (activeBits < width ||
                          (activeBits == width && magnitude->countTrailingZeros() == width - 1)));
  if (!fits) {
    emitError(loc) << "integer value does not fit in " << type;
    return Attribute();
  }
  APInt value = magnitude->zextOrTrunc(width);
  if (isNegative)
    value.negate();
  return IntegerAttr::get(type, value);
}

Attribute Parser::buildFloatAttr(SMLoc loc, const Token &token, bool isNegative, FloatType type) {
  const quarn::fltSemantics &semantics = type.getFloatSemantics();
  StringRef spelling = token.getSpelling();
  if (token.is(Token::integer) && spelling.size() > 1 && spelling[1] == 'x') {
    // A hexadecimal integer is the bit pattern (how inf and NaN print).
    if (isNegative) {
      emitError(loc) << "hexadecimal float literal should not have a leading minus";
      return Attribute();
    }
    StringRef digits = spelling.drop_front(2);
    unsigned width = type.getWidth();
    std::optional<APInt> bits = APInt::fromString(APInt::getBitsNeeded(digits, 16) + 1, digits, 16);
    if (!bits || bits->getActiveBits() > width) {
      emitError(loc) << "hexadecimal float constant does not fit in " << Type(type);
      return Attribute();
    }
    return FloatAttr::get(type, APFloat(semantics, bits->zextOrTrunc(width)));
  }
  std::string text = isNegative ? "-" + spelling.str() : spelling.str();
  std::optional<APFloat> value = APFloat::fromString(semantics, text);
  if (!value) {
    emitError(loc) << "invalid floating point literal";
    return Attribute();
  }
  if (value->isInfinity()) {
    emitError(loc) << "floating point value does not fit in " << Type(type);
    return Attribute();
  }
  return FloatAttr::get(type, *value);
}

Attribute Parser::parseNumericAttr(Type type, bool isNegative) {
  Token literal = getToken();
  SMLoc loc = getCurrentLocation();
  consumeToken();
  if (consumeIf(Token::colon)) {
    type = parseType();
    if (!type)
      return Attribute();
  }
  if (literal.is(Token::floatliteral)) {
    if (!type)
      type = builder.getF64Type();
    auto floatType = quarn::dyn_cast<FloatType>(type);
    if (!floatType) {
      emitError(loc) << "floating point literal not valid for type " << type;
      return Attribute();
    }
    return buildFloatAttr(loc, literal, isNegative, floatType);
  }
  if (auto floatType = quarn::dyn_cast_or_null<FloatType>(type))
    return buildFloatAttr(loc, literal, isNegative, floatType);
  return buildIntegerAttr(loc, literal.getSpelling(), isNegative, type);
}


// Dense arrays: array<i64: 1, 2>


namespace {
template <typename T>
Attribute buildDenseArray(ZolmContext *ctx, quarn::ArrayRef<Attribute> elements) {
  quarn::SmallVector<T, 8> values;
  values.reserve(elements.size());
  for (Attribute element : elements) {
    if constexpr (std::is_floating_point_v<T>)
      values.push_back(T(quarn::cast<FloatAttr>(element).getValueAsDouble()));
    else if constexpr (std::is_same_v<T, bool>)
      values.push_back(!quarn::cast<IntegerAttr>(element).getValue().isZero());
    else
      values.push_back(T(quarn::cast<IntegerAttr>(element).getValue().getSExtValue()));
  }
  return detail::DenseArrayAttrImpl<T>::get(ctx, values);
}
} // namespace

Attribute Parser::parseDenseArrayElements(Type elementType, Token::Kind endToken) {
  ZolmContext *ctx = getContext();
  auto intType = quarn::dyn_cast<IntegerType>(elementType);
  bool isBool = intType && intType.getWidth() == 1;
  quarn::SmallVector<Attribute, 8> elements;
  auto parseElement = [&]() -> ParseResult {
    SMLoc loc = getCurrentLocation();
    if (isBool && getToken().isAny(Token::kw_true, Token::kw_false)) {
      elements.push_back(BoolAttr::get(ctx, getToken().is(Token::kw_true)));
      consumeToken();
      return success();
    }
    bool isNegative = consumeIf(Token::minus);
    Token literal = getToken();
    if (literal.isNot(Token::integer) && literal.isNot(Token::floatliteral))
      return emitWrongTokenError("expected an element of the dense array");
    consumeToken();
    Attribute element;
    if (auto floatType = quarn::dyn_cast<FloatType>(elementType)) {
      element = buildFloatAttr(loc, literal, isNegative, floatType);
    } else if (literal.is(Token::floatliteral)) {
      return emitError(loc) << "floating point literal not valid for type " << elementType;
    } else {
      element = buildIntegerAttr(loc, literal.getSpelling(), isNegative, elementType);
    }
    if (!element)
      return failure();
    elements.push_back(element);
    return success();
  };
  if (parseCommaSeparatedListUntil(endToken, parseElement))
    return Attribute();
  return buildDenseArrayAttr(ctx, elementType, elements);
}

Attribute detail::buildDenseArrayAttr(ZolmContext *ctx, Type elementType,
                                      quarn::ArrayRef<Attribute> elements) {
  auto intType = quarn::dyn_cast<IntegerType>(elementType);
  if (intType && intType.isSignless()) {
    switch (intType.getWidth()) {
    case 1:
      return buildDenseArray<bool>(ctx, elements);
    case 8:
      return buildDenseArray<int8_t>(ctx, elements);
    case 16:
      return buildDenseArray<int16_t>(ctx, elements);
    case 32:
      return buildDenseArray<int32_t>(ctx, elements);
    case 64:
      return buildDenseArray<int64_t>(ctx, elements);
    default:
      break;
    }
  }
  if (elementType.isF32())
    return buildDenseArray<float>(ctx, elements);
  return buildDenseArray<double>(ctx, elements);
}

static bool isValidDenseArrayElementType(Type type) {
  if (auto intType = quarn::dyn_cast<IntegerType>(type)) {
    unsigned width = intType.getWidth();
    return intType.isSignless() &&
           (width == 1 || width == 8 || width == 16 || width == 32 || width == 64);
  }
  return type.isF32() || type.isF64();
}

Attribute Parser::parseDenseArrayAttr() {
  SMLoc loc = getCurrentLocation();
  consumeToken(Token::kw_array);
  NestingGuard nesting(*this, loc);
  if (nesting.failed() || parseToken(Token::less, "expected '<' after 'array'"))
    return Attribute();
  SMLoc typeLoc = getCurrentLocation();
  Type elementType = parseType();
  if (!elementType)
    return Attribute();
  if (!isValidDenseArrayElementType(elementType)) {
    emitError(typeLoc) << "invalid element type for a dense array: " << elementType;
    return Attribute();
  }
  if (consumeIf(Token::greater))
    return buildDenseArrayAttr(getContext(), elementType, {});
  if (parseToken(Token::colon, "expected ':' or '>' in dense array"))
    return Attribute();
  return parseDenseArrayElements(elementType, Token::greater);
}
