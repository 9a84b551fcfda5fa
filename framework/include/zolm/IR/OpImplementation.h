// The assembly API of ops and dialects
//
// What custom parsers and printers of ops, attributes and types call:
//
//  - `AsmParser`: tokens, keywords, punctuation, integers, strings,
//    attributes and types (typed forms check the kind and report it);
//  - `DialectAsmParser`: what `Dialect::parseAttribute`/`parseType` receive,
//    positioned after "#<namespace>." (or "!<namespace>.");
//  - `OpAsmParser`: what an op's `parse` receives, positioned after the op
//    name: operands (resolved against types later), regions and arguments;
//  - `OpAsmPrinter`: the op printer (values, regions, attribute
//    dictionaries), derived from the type and attribute printer.
//
// Parse calls report their own diagnostics and return a `ParseResult` that
// converts to true on failure: `if (parser.parseComma()) return failure();`.
// The `parseOptional*` forms consume nothing and report nothing when the
// construct is absent.

#ifndef ZOLM_IR_OPIMPLEMENTATION_H
#define ZOLM_IR_OPIMPLEMENTATION_H

#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace zolm {

class AffineMap;
class Block;
class BlockArgument;
class Operation;
class Region;

/// A position in the text being parsed: a pointer into the source buffer.
class SMLoc {
public:
  constexpr SMLoc() = default;
  static constexpr SMLoc getFromPointer(const char *ptr) {
    SMLoc loc;
    loc.ptr = ptr;
    return loc;
  }
  constexpr const char *getPointer() const { return ptr; }
  constexpr bool isValid() const { return ptr != nullptr; }
  friend constexpr bool operator==(SMLoc a, SMLoc b) { return a.ptr == b.ptr; }
  friend constexpr bool operator!=(SMLoc a, SMLoc b) { return a.ptr != b.ptr; }

private:
  const char *ptr = nullptr;
};

namespace detail {
/// The name of a type or attribute class in typed-parse messages
/// ("builtin.vector", "shaped type").
template <typename T> constexpr const char *getKindNameForParse() {
  if constexpr (requires { T::name; })
    return T::name;
  else
    return "the requested kind";
}
} // namespace detail


// AsmParser


class AsmParser {
public:
  /// How a list is enclosed. The Optional forms accept a missing opening
  /// delimiter as an empty list.
  enum class Delimiter {
    None,
    Paren,
    Square,
    LessGreater,
    Braces,
    OptionalParen,
    OptionalSquare,
    OptionalLessGreater,
    OptionalBraces,
  };

  /// The punctuation tokens custom syntax reads.
  enum class Punctuation {
    Arrow,
    Colon,
    Comma,
    Ellipsis,
    Equal,
    Greater,
    LBrace,
    LParen,
    LSquare,
    Less,
    Minus,
    Plus,
    Question,
    RBrace,
    RParen,
    RSquare,
    Star,
    VerticalBar,
  };

  AsmParser() = default;
  virtual ~AsmParser();
  AsmParser(const AsmParser &) = delete;
  AsmParser &operator=(const AsmParser &) = delete;

  virtual ZolmContext *getContext() const = 0;
  Builder getBuilder() const { return Builder(getContext()); }

  //===--------------------------------------------------------------------===//
  // Locations and diagnostics
  //===--------------------------------------------------------------------===//

  /// Where the next token starts.
  virtual SMLoc getCurrentLocation() = 0;
  /// Where the construct being parsed started: the op name for op parsers,
  /// the attribute or type for dialect parsers.
  virtual SMLoc getNameLoc() const = 0;
  /// The IR location (file:line:col) of a source position.
  virtual Location getEncodedSourceLoc(SMLoc loc) = 0;
  /// An error at `loc`; the parse is failing.
  virtual InFlightDiagnostic emitError(SMLoc loc, quarn::StringRef message = {}) = 0;

  //===--------------------------------------------------------------------===//
  // Punctuation
  //===--------------------------------------------------------------------===//

  /// Reads the token or reports "expected '<token>'".
  virtual quarn::ParseResult parseToken(Punctuation token) = 0;
  /// Reads the token if it is next.
  virtual quarn::ParseResult parseOptionalToken(Punctuation token) = 0;

#define ZOLM_ASM_PUNCTUATION(NAME)                                                          \
  quarn::ParseResult parse##NAME() { return parseToken(Punctuation::NAME); }                \
  quarn::ParseResult parseOptional##NAME() { return parseOptionalToken(Punctuation::NAME); }
  ZOLM_ASM_PUNCTUATION(Arrow)
  ZOLM_ASM_PUNCTUATION(Colon)
  ZOLM_ASM_PUNCTUATION(Comma)
  ZOLM_ASM_PUNCTUATION(Ellipsis)
  ZOLM_ASM_PUNCTUATION(Equal)
  ZOLM_ASM_PUNCTUATION(Greater)
  ZOLM_ASM_PUNCTUATION(LBrace)
  ZOLM_ASM_PUNCTUATION(LParen)
  ZOLM_ASM_PUNCTUATION(LSquare)
  ZOLM_ASM_PUNCTUATION(Less)
  ZOLM_ASM_PUNCTUATION(Minus)
  ZOLM_ASM_PUNCTUATION(Plus)
  ZOLM_ASM_PUNCTUATION(Question)
  ZOLM_ASM_PUNCTUATION(RBrace)
  ZOLM_ASM_PUNCTUATION(RParen)
  ZOLM_ASM_PUNCTUATION(RSquare)
  ZOLM_ASM_PUNCTUATION(Star)
  ZOLM_ASM_PUNCTUATION(VerticalBar)
#undef ZOLM_ASM_PUNCTUATION

  //===--------------------------------------------------------------------===//
  // Keywords and strings
  //===--------------------------------------------------------------------===//

  /// Reads `keyword` or reports "expected '<keyword>'" followed by `message`.
  quarn::ParseResult parseKeyword(quarn::StringRef keyword, quarn::StringRef message = {});
  /// Reads `keyword` if it is next.
  virtual quarn::ParseResult parseOptionalKeyword(quarn::StringRef keyword) = 0;
  /// Reads any keyword (a bare identifier); `*keyword` refers into the source.
  quarn::ParseResult parseKeyword(quarn::StringRef *keyword);
  virtual quarn::ParseResult parseOptionalKeyword(quarn::StringRef *keyword) = 0;
  /// Reads one of `allowedValues` if it is next.
  virtual quarn::ParseResult
  parseOptionalKeyword(quarn::StringRef *keyword, quarn::ArrayRef<quarn::StringRef> allowedValues) = 0;
  /// A keyword or a quoted string; fails with "expected valid keyword or
  /// string".
  quarn::ParseResult parseKeywordOrString(std::string *result);
  virtual quarn::ParseResult parseOptionalKeywordOrString(std::string *result) = 0;
  /// A quoted string, escapes decoded.
  quarn::ParseResult parseString(std::string *string);
  virtual quarn::ParseResult parseOptionalString(std::string *string) = 0;
  /// `@name` as a string attribute.
  quarn::ParseResult parseSymbolName(StringAttr &result);
  virtual quarn::ParseResult parseOptionalSymbolName(StringAttr &result) = 0;

  //===--------------------------------------------------------------------===//
  // Numbers
  //===--------------------------------------------------------------------===//

  /// An integer literal with an optional leading '-', as a value wide enough
  /// to hold it (at least 64 bits, signed).
  virtual quarn::OptionalParseResult parseOptionalInteger(quarn::APInt &result) = 0;
  quarn::ParseResult parseInteger(quarn::APInt &result);

  /// An integer that must fit `IntT` (reports "integer value too large").
  template <typename IntT> quarn::OptionalParseResult parseOptionalInteger(IntT &result) {
    static_assert(std::is_integral_v<IntT>, "integer results only");
    SMLoc loc = getCurrentLocation();
    quarn::APInt value;
    quarn::OptionalParseResult parsed = parseOptionalInteger(value);
    if (!parsed.has_value() || quarn::failed(*parsed))
      return parsed;
    constexpr unsigned kBits = sizeof(IntT) * 8;
    bool fits;
    if constexpr (std::is_signed_v<IntT>)
      fits = value.getSignificantBits() <= kBits;
    else
      fits = !value.isNegative() && value.getActiveBits() <= kBits;
    if (!fits)
      return quarn::ParseResult(emitError(loc, "integer value too large"));
    if constexpr (std::is_signed_v<IntT>)
      result = static_cast<IntT>(value.getSExtValue());
    else
      result = static_cast<IntT>(value.getZExtValue());
    return quarn::ParseResult(quarn::success());
  }
  template <typename IntT> quarn::ParseResult parseInteger(IntT &result) {
    SMLoc loc = getCurrentLocation();
    quarn::OptionalParseResult parsed = parseOptionalInteger(result);
    if (!parsed.has_value())
      return emitError(loc, "expected integer value");
    return *parsed;
  }

  /// A float or integer literal with an optional leading '-'.
  virtual quarn::ParseResult parseFloat(double &result) = 0;
  /// The same, rounded into `semantics`.
  virtual quarn::ParseResult parseFloat(const quarn::fltSemantics &semantics,
                                        quarn::APFloat &result) = 0;

  //===--------------------------------------------------------------------===//
  // Lists
  //===--------------------------------------------------------------------===//

  /// Elements separated by commas inside the delimiters (for an optional
  /// delimiter, nothing when it is absent). An empty delimited list is fine.
  virtual quarn::ParseResult
  parseCommaSeparatedList(Delimiter delimiter, quarn::function_ref<quarn::ParseResult()> parseElement,
                          quarn::StringRef contextMessage = {}) = 0;
  quarn::ParseResult parseCommaSeparatedList(quarn::function_ref<quarn::ParseResult()> parseElement) {
    return parseCommaSeparatedList(Delimiter::None, parseElement);
  }

  //===--------------------------------------------------------------------===//
  // Attributes
  //===--------------------------------------------------------------------===//

  /// Any attribute. `type`, when given, is the type of a bare integer or
  /// float literal (`8` read as i64 with `type` i64) instead of its default.
  virtual quarn::ParseResult parseAttribute(Attribute &result, Type type = {}) = 0;

  /// An attribute of kind AttrT; another kind reports "invalid kind of
  /// attribute specified" where the attribute starts.
  template <typename AttrT>
  std::enable_if_t<!std::is_same_v<AttrT, Attribute>, quarn::ParseResult>
  parseAttribute(AttrT &result, Type type = {}) {
    SMLoc loc = getCurrentLocation();
    Attribute attr;
    if (parseAttribute(attr, type))
      return quarn::failure();
    result = quarn::dyn_cast<AttrT>(attr);
    if (!result)
      return emitError(loc, "invalid kind of attribute specified");
    return quarn::success();
  }
  /// An attribute stored under `attrName` in `attrs`.
  template <typename AttrT = Attribute>
  quarn::ParseResult parseAttribute(AttrT &result, quarn::StringRef attrName, NamedAttrList &attrs) {
    return parseAttribute(result, Type(), attrName, attrs);
  }
  template <typename AttrT = Attribute>
  quarn::ParseResult parseAttribute(AttrT &result, Type type, quarn::StringRef attrName,
                                    NamedAttrList &attrs) {
    if (parseAttribute(result, type))
      return quarn::failure();
    attrs.append(attrName, result);
    return quarn::success();
  }

  /// Absent when the next token cannot start an attribute.
  virtual quarn::OptionalParseResult parseOptionalAttribute(Attribute &result, Type type = {}) = 0;
  /// Absent unless the next token is `[`.
  virtual quarn::OptionalParseResult parseOptionalAttribute(ArrayAttr &result, Type type = {}) = 0;
  /// Absent unless the next token is a string.
  virtual quarn::OptionalParseResult parseOptionalAttribute(StringAttr &result, Type type = {}) = 0;
  template <typename AttrT>
  std::enable_if_t<!std::is_same_v<AttrT, Attribute> && !std::is_same_v<AttrT, ArrayAttr> &&
                       !std::is_same_v<AttrT, StringAttr>,
                   quarn::OptionalParseResult>
  parseOptionalAttribute(AttrT &result, Type type = {}) {
    SMLoc loc = getCurrentLocation();
    Attribute attr;
    quarn::OptionalParseResult parsed = parseOptionalAttribute(attr, type);
    if (!parsed.has_value() || quarn::failed(*parsed))
      return parsed;
    result = quarn::dyn_cast<AttrT>(attr);
    if (!result)
      return quarn::ParseResult(emitError(loc, "invalid kind of attribute specified"));
    return quarn::ParseResult(quarn::success());
  }

  /// AttrT's own short syntax (`<add>`, `[1, 2]`) when it has one and the
  /// text does not start with `#`; otherwise a full attribute, which must be
  /// of kind AttrT ("invalid kind of attribute specified").
  template <typename AttrT> quarn::ParseResult parseCustomAttributeWithFallback(AttrT &result, Type type = {}) {
    SMLoc loc = getCurrentLocation();
    Attribute attr;
    quarn::ParseResult parsed = [&]() -> quarn::ParseResult {
      if constexpr (requires(AsmParser &p, Type t) { AttrT::parse(p, t); }) {
        return parseCustomAttributeWithFallback(attr, type, [&](Attribute &out, Type t) {
          out = AttrT::parse(*this, t);
          return quarn::ParseResult(quarn::success(bool(out)));
        });
      } else {
        return parseAttribute(attr, type);
      }
    }();
    if (parsed)
      return quarn::failure();
    if constexpr (std::is_same_v<AttrT, Attribute>) {
      result = attr;
    } else {
      result = quarn::dyn_cast<AttrT>(attr);
      if (!result)
        return emitError(loc, "invalid kind of attribute specified");
    }
    return quarn::success();
  }
  /// The untyped core: a full attribute when the next token is `#` (an alias
  /// or dialect attribute) or `array` (a dense array), else `parseShort`.
  virtual quarn::ParseResult
  parseCustomAttributeWithFallback(Attribute &result, Type type,
                                   quarn::function_ref<quarn::ParseResult(Attribute &, Type)> parseShort) = 0;

  /// `{name = value, flag}` when the next token is `{`, appended to `result`.
  /// A name given twice is an error.
  virtual quarn::ParseResult parseOptionalAttrDict(NamedAttrList &result) = 0;
  /// `attributes {...}`, when the keyword is next.
  virtual quarn::ParseResult parseOptionalAttrDictWithKeyword(NamedAttrList &result) = 0;

  /// A bare affine map: `(d0, d1)[s0] -> (d0 + s0)`.
  virtual quarn::ParseResult parseAffineMap(AffineMap &map) = 0;

  //===--------------------------------------------------------------------===//
  // Types
  //===--------------------------------------------------------------------===//

  virtual quarn::ParseResult parseType(Type &result) = 0;
  /// A type of kind TypeT; another kind reports "invalid kind of type
  /// specified: expected <kind name>, but found <type>".
  template <typename TypeT>
  std::enable_if_t<!std::is_same_v<TypeT, Type>, quarn::ParseResult> parseType(TypeT &result) {
    SMLoc loc = getCurrentLocation();
    Type type;
    if (parseType(type))
      return quarn::failure();
    return checkTypeKind(loc, type, result);
  }
  /// Absent when the next token cannot start a type.
  virtual quarn::OptionalParseResult parseOptionalType(Type &result) = 0;

  /// TypeT's own syntax when it has a static `parse(AsmParser &)` and the text
  /// does not start with `!`, else a full type; checked as `parseType<TypeT>`.
  template <typename TypeT> quarn::ParseResult parseCustomTypeWithFallback(TypeT &result) {
    SMLoc loc = getCurrentLocation();
    Type type;
    quarn::ParseResult parsed = [&]() -> quarn::ParseResult {
      if constexpr (requires(AsmParser &p) { TypeT::parse(p); }) {
        return parseCustomTypeWithFallback(type, [&](Type &out) {
          out = TypeT::parse(*this);
          return quarn::ParseResult(quarn::success(bool(out)));
        });
      } else {
        return parseType(type);
      }
    }();
    if (parsed)
      return quarn::failure();
    if constexpr (std::is_same_v<TypeT, Type>) {
      result = type;
      return quarn::success();
    } else {
      return checkTypeKind(loc, type, result);
    }
  }
  virtual quarn::ParseResult
  parseCustomTypeWithFallback(Type &result, quarn::function_ref<quarn::ParseResult(Type &)> parseShort) = 0;

  /// `: type`.
  quarn::ParseResult parseColonType(Type &result) {
    return quarn::ParseResult(quarn::success(!(parseColon() || parseType(result))));
  }
  template <typename TypeT>
  std::enable_if_t<!std::is_same_v<TypeT, Type>, quarn::ParseResult> parseColonType(TypeT &result) {
    return quarn::ParseResult(quarn::success(!(parseColon() || parseType(result))));
  }
  /// `: type, type, ...` (at least one type).
  quarn::ParseResult parseColonTypeList(quarn::SmallVectorImpl<Type> &result) {
    return quarn::ParseResult(quarn::success(!(parseColon() || parseTypeList(result))));
  }
  /// `: type, ...` when the colon is next.
  quarn::ParseResult parseOptionalColonTypeList(quarn::SmallVectorImpl<Type> &result) {
    if (parseOptionalColon())
      return quarn::success();
    return parseTypeList(result);
  }
  /// `type, type, ...` (at least one type).
  quarn::ParseResult parseTypeList(quarn::SmallVectorImpl<Type> &result);
  /// `-> type` or `-> (type, ...)`.
  quarn::ParseResult parseArrowTypeList(quarn::SmallVectorImpl<Type> &result) {
    return quarn::ParseResult(quarn::success(!(parseArrow() || parseFunctionResultTypes(result))));
  }
  quarn::ParseResult parseOptionalArrowTypeList(quarn::SmallVectorImpl<Type> &result) {
    if (parseOptionalArrow())
      return quarn::success();
    return parseFunctionResultTypes(result);
  }
  /// A single non-function type or a parenthesized list (possibly empty).
  virtual quarn::ParseResult parseFunctionResultTypes(quarn::SmallVectorImpl<Type> &result) = 0;

  /// The sizes of a shape: `4x?x8x` (each followed by `x` when
  /// `withTrailingX`); `?` only when `allowDynamic` (as `kDynamic`).
  virtual quarn::ParseResult parseDimensionList(quarn::SmallVectorImpl<int64_t> &dimensions,
                                                bool allowDynamic = true,
                                                bool withTrailingX = true) = 0;
  /// The `x` between dimensions (also at the start of `xf32`).
  virtual quarn::ParseResult parseXInDimensionList() = 0;

  //===--------------------------------------------------------------------===//
  // Code completion (a no-op outside completion mode, which this parser does
  // not have)
  //===--------------------------------------------------------------------===//

  virtual void codeCompleteExpectedTokens(quarn::ArrayRef<quarn::StringRef> tokens) { (void)tokens; }

protected:
  template <typename TypeT> quarn::ParseResult checkTypeKind(SMLoc loc, Type type, TypeT &result) {
    result = quarn::dyn_cast<TypeT>(type);
    if (!result)
      return emitError(loc, "invalid kind of type specified: expected ")
             << detail::getKindNameForParse<TypeT>() << ", but found " << type;
    return quarn::success();
  }
};


// DialectAsmParser


class DialectAsmParser : public AsmParser {
public:
  ~DialectAsmParser() override;
  /// The whole text of the attribute or type being parsed, sigil included,
  /// as far as it is known (up to the current position).
  virtual quarn::StringRef getFullSymbolSpec() const = 0;
};


// OpAsmParser


class OpAsmParser : public AsmParser {
public:
  /// A value use that is not yet bound to a type: `%name` or `%name#number`.
  struct UnresolvedOperand {
    SMLoc location;
    quarn::StringRef name; ///< without the `%`
    unsigned number = 0;
  };
  /// A region argument being defined: `%name: type {attrs} loc(...)`.
  struct Argument {
    UnresolvedOperand ssaName;
    Type type;
    DictionaryAttr attrs;
    std::optional<Location> sourceLoc;
  };

  ~OpAsmParser() override;

  /// The number of results the op's text names (`%a, %b:2 = ...` gives 3).
  virtual size_t getNumResults() const = 0;
  /// The name (without `%`) and size of the result group that holds result
  /// `resultNo`, and its position in the group.
  virtual std::pair<quarn::StringRef, unsigned> getResultName(unsigned resultNo) const = 0;
  /// Fails as the parser would after the op ("operation defines N results
  /// but was provided M to bind") when the text names results and not
  /// `count` of them: an op whose result count follows from a type asks
  /// before it builds that many.
  virtual quarn::ParseResult checkNumResultsBound(uint64_t count) = 0;

  //===--------------------------------------------------------------------===//
  // Operands
  //===--------------------------------------------------------------------===//

  virtual quarn::ParseResult parseOperand(UnresolvedOperand &result, bool allowResultNumber = true) = 0;
  virtual quarn::OptionalParseResult parseOptionalOperand(UnresolvedOperand &result,
                                                   bool allowResultNumber = true) = 0;
  /// Operands separated by commas within `delimiter`; with
  /// `requiredOperandCount` >= 0 the count must match.
  virtual quarn::ParseResult parseOperandList(quarn::SmallVectorImpl<UnresolvedOperand> &result,
                                              Delimiter delimiter = Delimiter::None,
                                              bool allowResultNumber = true,
                                              int requiredOperandCount = -1) = 0;
  quarn::ParseResult parseOperandList(quarn::SmallVectorImpl<UnresolvedOperand> &result,
                                      int requiredOperandCount, Delimiter delimiter = Delimiter::None) {
    return parseOperandList(result, delimiter, /*allowResultNumber=*/true, requiredOperandCount);
  }
  /// Operands after a comma, when a comma is next (`, %a, %b`).
  quarn::ParseResult parseTrailingOperandList(quarn::SmallVectorImpl<UnresolvedOperand> &result,
                                              Delimiter delimiter = Delimiter::None) {
    if (parseOptionalComma())
      return quarn::success();
    return parseOperandList(result, delimiter);
  }

  /// Binds `operand` to its value, which must have `type`, and appends it.
  /// A use before the definition is resolved when the definition appears.
  virtual quarn::ParseResult resolveOperand(const UnresolvedOperand &operand, Type type,
                                            quarn::SmallVectorImpl<Value> &result) = 0;
  /// Every operand with the same type.
  template <typename Operands = quarn::ArrayRef<UnresolvedOperand>>
  quarn::ParseResult resolveOperands(Operands &&operands, Type type,
                                     quarn::SmallVectorImpl<Value> &result) {
    for (const UnresolvedOperand &operand : operands)
      if (resolveOperand(operand, type, result))
        return quarn::failure();
    return quarn::success();
  }
  /// Every operand with `type`, which a list of `typeCount` types repeats; a
  /// count mismatch reports as below, and the list is never built.
  template <typename Operands = quarn::ArrayRef<UnresolvedOperand>>
  quarn::ParseResult resolveOperands(Operands &&operands, Type type, uint64_t typeCount, SMLoc loc,
                                     quarn::SmallVectorImpl<Value> &result) {
    if (checkOperandTypeCount(std::size(operands), typeCount, loc))
      return quarn::failure();
    return resolveOperands(std::forward<Operands>(operands), type, result);
  }
  quarn::ParseResult checkOperandTypeCount(uint64_t operandCount, uint64_t typeCount, SMLoc loc) {
    if (operandCount == typeCount)
      return quarn::success();
    return emitError(loc) << "number of operands and types do not match: got " << operandCount
                          << " operands and " << typeCount << " types";
  }
  /// Operand i with type i; a count mismatch reports "number of operands and
  /// types do not match: got N operands and M types" at `loc`.
  template <typename Operands, typename Types>
  std::enable_if_t<!std::is_convertible_v<Types, Type>, quarn::ParseResult>
  resolveOperands(Operands &&operands, Types &&types, SMLoc loc,
                  quarn::SmallVectorImpl<Value> &result) {
    if (checkOperandTypeCount(std::size(operands), std::size(types), loc))
      return quarn::failure();
    auto typeIt = std::begin(types);
    for (const UnresolvedOperand &operand : operands) {
      if (resolveOperand(operand, *typeIt, result))
        return quarn::failure();
      ++typeIt;
    }
    return quarn::success();
  }

  //===--------------------------------------------------------------------===//
  // Regions
  //===--------------------------------------------------------------------===//

  /// A region argument: `%name`, with `: type` when `allowType`, and an
  /// attribute dictionary when `allowAttrs`, then an optional location.
  virtual quarn::ParseResult parseArgument(Argument &result, bool allowType = false,
                                           bool allowAttrs = false) = 0;
  virtual quarn::OptionalParseResult parseOptionalArgument(Argument &result, bool allowType = false,
                                                    bool allowAttrs = false) = 0;
  virtual quarn::ParseResult parseArgumentList(quarn::SmallVectorImpl<Argument> &result,
                                               Delimiter delimiter = Delimiter::None,
                                               bool allowType = false, bool allowAttrs = false) = 0;

  /// `{ ... }` into `region`. `arguments` (with types) become the entry
  /// block's arguments; they may not shadow names in scope unless
  /// `enableNameShadowing`.
  virtual quarn::ParseResult parseRegion(Region &region, quarn::ArrayRef<Argument> arguments = {},
                                         bool enableNameShadowing = false) = 0;
  /// Absent unless `{` is next.
  virtual quarn::OptionalParseResult parseOptionalRegion(Region &region,
                                                  quarn::ArrayRef<Argument> arguments = {},
                                                  bool enableNameShadowing = false) = 0;

  /// A trailing `loc(...)`, when next.
  virtual quarn::ParseResult parseOptionalLocationSpecifier(std::optional<Location> &result) = 0;
};


// OpAsmPrinter


class OpAsmPrinter : public AsmPrinter {
public:
  using AsmPrinter::AsmPrinter;
  ~OpAsmPrinter() override;

  /// `%name` of a value (`%0`, `%x#1`, `%arg0`).
  virtual void printOperand(Value value) = 0;
  virtual void printOperand(Value value, quarn::raw_ostream &os) = 0;
  /// Values separated by ", ".
  template <typename ValueRangeT> void printOperands(const ValueRangeT &values) {
    bool first = true;
    for (Value value : values) {
      if (!first)
        getStream() << ", ";
      first = false;
      printOperand(value);
    }
  }
  template <typename IteratorT> void printOperands(IteratorT begin, IteratorT end) {
    printOperands(quarn::make_range(begin, end));
  }

  /// Types separated by ", ".
  template <typename TypeRangeT> void printTypes(const TypeRangeT &types) {
    bool first = true;
    for (Type type : types) {
      if (!first)
        getStream() << ", ";
      first = false;
      printType(type);
    }
  }
  /// `(inputs) -> results` (results without parentheses when there is one
  /// non-function type).
  void printFunctionalType(TypeRange inputs, TypeRange results);
  void printFunctionalType(Operation *op);
  /// ` -> type` or ` -> (types)`; nothing when there are no types.
  void printOptionalArrowTypeList(TypeRange types);
  void printArrowTypeList(TypeRange types);

  /// ` {name = value, ...}` of the attributes not in `elidedAttrs`; nothing
  /// when none is left.
  virtual void printOptionalAttrDict(quarn::ArrayRef<NamedAttribute> attrs,
                                     quarn::ArrayRef<quarn::StringRef> elidedAttrs = {}) = 0;
  /// ` attributes {...}`; nothing when none is left.
  virtual void printOptionalAttrDictWithKeyword(quarn::ArrayRef<NamedAttribute> attrs,
                                                quarn::ArrayRef<quarn::StringRef> elidedAttrs = {}) = 0;

  /// `{`, the blocks, `}`. The entry block's header is printed when it has
  /// arguments and `printEntryBlockArgs`, or when it is empty and
  /// `printEmptyBlock`.
  virtual void printRegion(Region &region, bool printEntryBlockArgs = true,
                           bool printBlockTerminators = true, bool printEmptyBlock = false) = 0;
  /// `%name: type` (and `{attrs}` and the location with debug info).
  virtual void printRegionArgument(BlockArgument arg, quarn::ArrayRef<NamedAttribute> argAttrs = {},
                                   bool omitType = false) = 0;

  /// An op nested in this one's syntax, in custom form when it has one, with
  /// its result names (`%0 = vector.extract ...`), on the current line.
  virtual void printCustomOrGenericOp(Operation *op) = 0;
  /// The generic form of `op` (its name only when `printOpName`), without
  /// its results.
  virtual void printGenericOp(Operation *op, bool printOpName = true) = 0;

  /// ` loc(...)` when debug info is printed.
  virtual void printOptionalLocationSpecifier(Location loc) = 0;

  /// A line break at the current indentation.
  virtual void printNewline() = 0;
  virtual void increaseIndent() = 0;
  virtual void decreaseIndent() = 0;

  // Streaming returns the op printer, so chains such as
  // `p << ' ' << getSource() << " : " << getType()` keep working.
  OpAsmPrinter &operator<<(Value value) {
    printOperand(value);
    return *this;
  }
  OpAsmPrinter &operator<<(Type type) {
    printType(type);
    return *this;
  }
  OpAsmPrinter &operator<<(Attribute attr) {
    printAttribute(attr);
    return *this;
  }
  OpAsmPrinter &operator<<(quarn::StringRef text) {
    getStream() << text;
    return *this;
  }
  OpAsmPrinter &operator<<(const char *text) {
    getStream() << text;
    return *this;
  }
  OpAsmPrinter &operator<<(const std::string &text) {
    getStream() << text;
    return *this;
  }
  OpAsmPrinter &operator<<(char c) {
    getStream() << c;
    return *this;
  }
  template <typename IntT, typename = std::enable_if_t<std::is_integral_v<IntT> &&
                                                       !std::is_same_v<IntT, char> &&
                                                       !std::is_same_v<IntT, bool>>>
  OpAsmPrinter &operator<<(IntT value) {
    getStream() << value;
    return *this;
  }
  /// A range of values prints as operands, a range of types as types, both
  /// separated by ", ".
  template <typename RangeT, typename ElementT = std::decay_t<decltype(*std::declval<const RangeT &>().begin())>,
            typename = std::enable_if_t<(std::is_convertible_v<ElementT, Value> ||
                                         std::is_convertible_v<ElementT, Type>) &&
                                        !std::is_convertible_v<RangeT, Value> &&
                                        !std::is_convertible_v<RangeT, Type>>>
  OpAsmPrinter &operator<<(const RangeT &range) {
    if constexpr (std::is_convertible_v<ElementT, Value>)
      printOperands(range);
    else
      printTypes(range);
    return *this;
  }
};


// Printing entry points


/// Prints `op` (custom forms unless `flags` asks for the generic form). Unless
/// `assumeVerified`, the op is first verified silently and printed in the
/// generic form when it fails. Printing a top-level op prints the affine map
/// aliases it uses more than once first.
void printOperation(Operation *op, quarn::raw_ostream &os, const OpPrintingFlags &flags,
                    bool assumeVerified);


// Dynamic index lists: `[1, %j, -1]`


/// Entries separated by commas within `delimiter`: integers become entries of
/// `integers`; operands are appended to `values` with `kDynamic` in their slot.
/// With `scalableFlags`, an entry may be written `[4]` (scalable).
quarn::ParseResult parseDynamicIndexList(OpAsmParser &parser,
                                         quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &values,
                                         DenseI64ArrayAttr &integers,
                                         AsmParser::Delimiter delimiter = AsmParser::Delimiter::Square,
                                         DenseBoolArrayAttr *scalableFlags = nullptr);
quarn::ParseResult parseDynamicIndexList(OpAsmParser &parser,
                                         quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &values,
                                         quarn::SmallVectorImpl<int64_t> &integers,
                                         AsmParser::Delimiter delimiter = AsmParser::Delimiter::Square,
                                         quarn::SmallVectorImpl<bool> *scalableFlags = nullptr);
/// The inverse: each `kDynamic` slot prints the next value.
void printDynamicIndexList(OpAsmPrinter &printer, Operation *op, ValueRange values,
                           quarn::ArrayRef<int64_t> integers, quarn::ArrayRef<bool> scalableFlags = {},
                           AsmParser::Delimiter delimiter = AsmParser::Delimiter::Square);

} // namespace zolm

#endif // ZOLM_IR_OPIMPLEMENTATION_H
