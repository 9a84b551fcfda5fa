// The assembly API of ops and dialects
//
// The non-virtual helpers of the parser and printer interfaces; the parser
// itself lives in the ZolmAsmParser library, the op printer in
// OperationPrinter.cpp.


#include "zolm/IR/OpImplementation.h"

#include "zolm/IR/Operation.h"

using namespace zolm;
using quarn::failure;
using quarn::ParseResult;
using quarn::StringRef;
using quarn::success;

// Supplies the shared helpers on top of the parser and printer interfaces. The mandatory parse
// helpers call an optional counterpart and turn its "not there" answer into an error. Parse
// results convert to true on failure, which is why they are tested with a bare `if`. Type lists
// and dynamic index lists are printed here in the syntax the parser side reads, and the dense
// array attributes read their bracketed form through the same interface.
AsmParser::~AsmParser() = default;
DialectAsmParser::~DialectAsmParser() = default;
OpAsmParser::~OpAsmParser() = default;
OpAsmPrinter::~OpAsmPrinter() = default;


// AsmParser


ParseResult AsmParser::parseKeyword(StringRef keyword, StringRef message) {
  // Taken before the attempt, so that the error points at the place where the keyword should have
  // stood.
  SMLoc loc = getCurrentLocation();
  if (parseOptionalKeyword(keyword))
    return emitError(loc, "expected '") << keyword << "'" << message;
  return success();
}

ParseResult AsmParser::parseKeyword(StringRef *keyword) {
  SMLoc loc = getCurrentLocation();
  if (parseOptionalKeyword(keyword))
    return emitError(loc, "expected valid keyword");
  return success();
}

ParseResult AsmParser::parseKeywordOrString(std::string *result) {
  if (parseOptionalKeywordOrString(result))
    return emitError(getCurrentLocation(), "expected valid keyword or string");
  return success();
}

ParseResult AsmParser::parseString(std::string *string) {
  SMLoc loc = getCurrentLocation();
  if (parseOptionalString(string))
    return emitError(loc, "expected string");
  return success();
}

ParseResult AsmParser::parseSymbolName(StringAttr &result) {
  SMLoc loc = getCurrentLocation();
  if (parseOptionalSymbolName(result))
    return emitError(loc, "expected symbol name");
  return success();
}

ParseResult AsmParser::parseInteger(quarn::APInt &result) {
  SMLoc loc = getCurrentLocation();
  quarn::OptionalParseResult parsed = parseOptionalInteger(result);
  // There are three outcomes: no value means that no integer was present, which becomes an error
  // here. A present result is passed on unchanged, whether it is a success or a failure met inside
  // the integer.
  if (!parsed.has_value())
    return emitError(loc, "expected integer value");
  return *parsed;
}

ParseResult AsmParser::parseTypeList(quarn::SmallVectorImpl<Type> &result) {
  // No delimiter is given, so surrounding parentheses are up to the caller. Types are appended to
  // `result` without clearing it, and those read before an error stay there.
  return parseCommaSeparatedList([&]() -> ParseResult {
    Type type;
    if (parseType(type))
      return failure();
    result.push_back(type);
    return success();
  });
}


// OpAsmPrinter


void OpAsmPrinter::printFunctionalType(TypeRange inputs, TypeRange results) {
  getStream() << '(';
  printTypes(inputs);
  getStream() << ") -> ";
  // Parentheses keep the arrow readable: no results print as `()`, and a lone function type prints
  // as `(() -> i32)`. The size test comes first, so `results[0]` is read only when it exists.
  bool wrap = results.size() != 1 || quarn::isa<FunctionType>(results[0]);
  if (wrap)
    getStream() << '(';
  printTypes(results);
  if (wrap)
    getStream() << ')';
}

void OpAsmPrinter::printFunctionalType(Operation *op) {
  printFunctionalType(TypeRange(op->getOperands()), TypeRange(op->getResults()));
}

void OpAsmPrinter::printArrowTypeList(TypeRange types) {
  getStream() << "-> ";
  // The same wrapping rule as for functional types: one plain type gives `-> i32`, two give `->
  // (i32, i32)`.
  bool wrap = types.size() != 1 || quarn::isa<FunctionType>(types[0]);
  if (wrap)
    getStream() << '(';
  printTypes(types);
  if (wrap)
    getStream() << ')';
}

void OpAsmPrinter::printOptionalArrowTypeList(TypeRange types) {
  // An empty list prints nothing, not even the space, where `printArrowTypeList` would write `->
  // ()`.
  if (types.empty())
    return;
  getStream() << ' ';
  printArrowTypeList(types);
}


// Dynamic index lists


ParseResult zolm::parseDynamicIndexList(OpAsmParser &parser,
                                        quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &values,
                                        quarn::SmallVectorImpl<int64_t> &integers,
                                        AsmParser::Delimiter delimiter,
                                        quarn::SmallVectorImpl<bool> *scalableFlags) {
  // Each entry adds one integer; an SSA operand adds the `kDynamic` placeholder there and itself
  // to `values`. With flags requested, `[%a, 4, [8]]` gives the values `%a`, the integers
  // `kDynamic, 4, 8` and the flags `false, false, true`.
  auto parseEntry = [&]() -> ParseResult {
    // Without a flags list the inner `[` is not consumed, so a bracketed entry is then an error.
    bool scalable = scalableFlags && succeeded(parser.parseOptionalLSquare());
    OpAsmParser::UnresolvedOperand operand;
    quarn::OptionalParseResult parsedOperand = parser.parseOptionalOperand(operand);
    if (parsedOperand.has_value()) {
      if (failed(*parsedOperand))
        return failure();
      values.push_back(operand);
      integers.push_back(ShapedType::kDynamic);
    } else {
      int64_t value = 0;
      if (parser.parseInteger(value))
        return failure();
      integers.push_back(value);
    }
    if (scalableFlags) {
      // Pushed for plain entries too, which keeps the flags index for index in step with the
      // integers.
      scalableFlags->push_back(scalable);
      if (scalable && parser.parseRSquare())
        return failure();
    }
    return success();
  };
  return parser.parseCommaSeparatedList(delimiter, parseEntry, " in dynamic index list");
}

ParseResult zolm::parseDynamicIndexList(OpAsmParser &parser,
                                        quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &values,
                                        DenseI64ArrayAttr &integers, AsmParser::Delimiter delimiter,
                                        DenseBoolArrayAttr *scalableFlags) {
  // Collected in local lists first, so the attributes are set only once the whole list has parsed.
  quarn::SmallVector<int64_t, 4> integerList;
  quarn::SmallVector<bool, 4> scalableList;
  if (parseDynamicIndexList(parser, values, integerList, delimiter,
                            scalableFlags ? &scalableList : nullptr))
    return failure();
  integers = DenseI64ArrayAttr::get(parser.getContext(), integerList);
  if (scalableFlags)
    *scalableFlags = DenseBoolArrayAttr::get(parser.getContext(), scalableList);
  return success();
}

void zolm::printDynamicIndexList(OpAsmPrinter &printer, Operation *op, ValueRange values,
                                 quarn::ArrayRef<int64_t> integers,
                                 quarn::ArrayRef<bool> scalableFlags,
                                 AsmParser::Delimiter delimiter) {
  (void)op;
  // Both stay empty for `Delimiter::None`. The optional delimiters print like their plain forms,
  // so an empty list still shows its brackets.
  const char *open = "";
  const char *close = "";
  switch (delimiter) {
  case AsmParser::Delimiter::Paren:
  case AsmParser::Delimiter::OptionalParen:
    open = "(";
    close = ")";
    break;
  case AsmParser::Delimiter::Square:
  case AsmParser::Delimiter::OptionalSquare:
    open = "[";
    close = "]";
    break;
  case AsmParser::Delimiter::LessGreater:
  case AsmParser::Delimiter::OptionalLessGreater:
    open = "<";
    close = ">";
    break;
  case AsmParser::Delimiter::Braces:
  case AsmParser::Delimiter::OptionalBraces:
    open = "{";
    close = "}";
    break;
  case AsmParser::Delimiter::None:
    break;
  }
  quarn::raw_ostream &os = printer.getStream();
  os << open;
  // Dynamic entries take the values in order, mirroring how the parser filled the two lists.
  size_t nextValue = 0;
  for (size_t i = 0; i < integers.size(); ++i) {
    if (i)
      os << ", ";
    // The length test lets callers pass no flags at all; an entry without a flag counts as not
    // scalable.
    bool scalable = i < scalableFlags.size() && scalableFlags[i];
    if (scalable)
      os << '[';
    if (ShapedType::isDynamic(integers[i]) && nextValue < values.size())
      printer.printOperand(values[nextValue++]);
    else
      os << integers[i];
    if (scalable)
      os << ']';
  }
  os << close;
}


// The short syntax of dense arrays: `[1, -1]`


// Declared with the dense array classes; defined here, next to the parser
// interface it reads through.
template <typename T>
Attribute zolm::detail::DenseArrayAttrImpl<T>::parse(AsmParser &parser, Type type) {
  (void)type;
  quarn::SmallVector<T, 8> values;
  // The element syntax is chosen at compile time from `T`, and the branches not chosen are
  // discarded. That is needed because the numeric parse calls do not suit `bool`.
  auto parseElement = [&]() -> ParseResult {
    if constexpr (std::is_same_v<T, bool>) {
      if (succeeded(parser.parseOptionalKeyword("true"))) {
        values.push_back(true);
        return success();
      }
      if (succeeded(parser.parseOptionalKeyword("false"))) {
        values.push_back(false);
        return success();
      }
      return parser.emitError(parser.getCurrentLocation(), "expected 'true' or 'false'");
    } else if constexpr (std::is_floating_point_v<T>) {
      // Floats are read as `double` for both element types and then narrowed to `T`.
      double value = 0;
      if (parser.parseFloat(value))
        return failure();
      values.push_back(T(value));
      return success();
    } else {
      T value = 0;
      if (parser.parseInteger(value))
        return failure();
      values.push_back(value);
      return success();
    }
  };
  // A null attribute is the failure signal; no array is built from the elements read so far.
  if (parser.parseCommaSeparatedList(AsmParser::Delimiter::Square, parseElement))
    return Attribute();
  return get(parser.getContext(), values);
}

namespace zolm::detail {
// The template body is visible only in this source file, so each element type used elsewhere needs
// an explicit instantiation. Without one, its callers would fail to link.
template Attribute DenseArrayAttrImpl<bool>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<int8_t>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<int16_t>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<int32_t>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<int64_t>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<float>::parse(AsmParser &, Type);
template Attribute DenseArrayAttrImpl<double>::parse(AsmParser &, Type);
} // namespace zolm::detail
