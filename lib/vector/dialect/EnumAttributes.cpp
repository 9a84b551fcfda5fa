// Conversions of the three enumerations and the bracketed syntax of their attributes, all expanded from
// the enumerations' tables.
#include "vector/VectorAttributes.h"

#include "zolm/IR/OpImplementation.h"

#include <string>

namespace zolm {
namespace vector {

namespace {

// Numbers are dense, so a number is valid exactly when it is below the count.
constexpr uint32_t kNumCombiningKinds = 0
#define COMBINING_KIND(Name, Keyword, Number) +1
#include "vector/CombiningKinds.def"
    ;
// Each table row contributes one "+1", so a table of three rows expands to 0 +1 +1 +1, which is 3.
// The semicolon after the include ends the expression.
constexpr uint32_t kNumIteratorTypes = 0
#define ITERATOR_TYPE(Name, Keyword, Number) +1
#include "vector/IteratorTypes.def"
    ;
constexpr uint32_t kNumPrintPunctuations = 0
#define PRINT_PUNCTUATION(Name, Keyword, Number) +1
#include "vector/PrintPunctuations.def"
    ;

// Keywords stand in table order. The array feeds the list of choices in the parse error; the
// lookup itself goes through symbolizeCombiningKind.
constexpr quarn::StringRef kCombiningKindKeywords[] = {
#define COMBINING_KIND(Name, Keyword, Number) Keyword,
#include "vector/CombiningKinds.def"
};
constexpr quarn::StringRef kIteratorTypeKeywords[] = {
#define ITERATOR_TYPE(Name, Keyword, Number) Keyword,
#include "vector/IteratorTypes.def"
};
constexpr quarn::StringRef kPrintPunctuationKeywords[] = {
#define PRINT_PUNCTUATION(Name, Keyword, Number) Keyword,
#include "vector/PrintPunctuations.def"
};

// The three symbolize functions return different optional types. These adapters reduce them to an
// optional number, so one function pointer type in EnumAttrSyntax serves all kinds and
// parseEnumAttrBody need not be a template.
std::optional<uint32_t> combiningKindNumber(quarn::StringRef keyword) {
  if (auto kind = symbolizeCombiningKind(keyword)) return uint32_t(*kind);
  return std::nullopt;
}
std::optional<uint32_t> iteratorTypeNumber(quarn::StringRef keyword) {
  if (auto type = symbolizeIteratorType(keyword)) return uint32_t(*type);
  return std::nullopt;
}
std::optional<uint32_t> printPunctuationNumber(quarn::StringRef keyword) {
  if (auto punctuation = symbolizePrintPunctuation(keyword)) return uint32_t(*punctuation);
  return std::nullopt;
}

// Gathers what the shared parser needs for one kind: the enum name and attribute word for its
// messages, the keywords to list, and the lookup. The keyword arrays are static, so a reference to
// them stays valid.
constexpr detail::EnumAttrSyntax kCombiningKindSyntax{
    "::zolm::vector::CombiningKind", "Vector_CombiningKindAttr", kCombiningKindKeywords,
    &combiningKindNumber};
constexpr detail::EnumAttrSyntax kIteratorTypeSyntax{
    "::zolm::vector::IteratorType", "Vector_IteratorTypeEnum", kIteratorTypeKeywords,
    &iteratorTypeNumber};
constexpr detail::EnumAttrSyntax kPrintPunctuationSyntax{
    "::zolm::vector::PrintPunctuation", "Vector_PrintPunctuation", kPrintPunctuationKeywords,
    &printPunctuationNumber};

} // namespace


// Conversions


quarn::StringRef stringifyCombiningKind(CombiningKind kind) {
  // There is no default label, so compilers can warn about an enumerator that the table lacks. A
  // value outside the table, made by a cast, leaves the switch and yields the empty text.
  switch (kind) {
#define COMBINING_KIND(Name, Keyword, Number)                                                      \
  case CombiningKind::Name:                                                                        \
    return Keyword;
#include "vector/CombiningKinds.def"
  }
  return {};
}

quarn::StringRef stringifyIteratorType(IteratorType type) {
  switch (type) {
#define ITERATOR_TYPE(Name, Keyword, Number)                                                       \
  case IteratorType::Name:                                                                         \
    return Keyword;
#include "vector/IteratorTypes.def"
  }
  return {};
}

quarn::StringRef stringifyPrintPunctuation(PrintPunctuation punctuation) {
  switch (punctuation) {
#define PRINT_PUNCTUATION(Name, Keyword, Number)                                                   \
  case PrintPunctuation::Name:                                                                     \
    return Keyword;
#include "vector/PrintPunctuations.def"
  }
  return {};
}

// Expands to a chain of comparisons in table order. The match is exact, including case, and an
// unknown keyword gives nullopt without a diagnostic, which is left to the caller.
std::optional<CombiningKind> symbolizeCombiningKind(quarn::StringRef keyword) {
#define COMBINING_KIND(Name, Keyword, Number)                                                      \
  if (keyword == Keyword) return CombiningKind::Name;
#include "vector/CombiningKinds.def"
  return std::nullopt;
}

std::optional<IteratorType> symbolizeIteratorType(quarn::StringRef keyword) {
#define ITERATOR_TYPE(Name, Keyword, Number)                                                       \
  if (keyword == Keyword) return IteratorType::Name;
#include "vector/IteratorTypes.def"
  return std::nullopt;
}

std::optional<PrintPunctuation> symbolizePrintPunctuation(quarn::StringRef keyword) {
#define PRINT_PUNCTUATION(Name, Keyword, Number)                                                   \
  if (keyword == Keyword) return PrintPunctuation::Name;
#include "vector/PrintPunctuations.def"
  return std::nullopt;
}

// Relies on the dense numbering. If the rows were numbered 0, 1 and 3, the count would be 3, so
// the unnamed 2 would be accepted and the valid 3 refused.
std::optional<CombiningKind> symbolizeCombiningKind(uint32_t number) {
  if (number < kNumCombiningKinds) return CombiningKind(number);
  return std::nullopt;
}

std::optional<IteratorType> symbolizeIteratorType(uint32_t number) {
  if (number < kNumIteratorTypes) return IteratorType(number);
  return std::nullopt;
}

std::optional<PrintPunctuation> symbolizePrintPunctuation(uint32_t number) {
  if (number < kNumPrintPunctuations) return PrintPunctuation(number);
  return std::nullopt;
}


// The bracketed form shared by the three kinds


namespace detail {

// Reads `<`, a keyword and `>`, and returns the number of the keyword. Parser methods return true
// on failure here, hence the plain if tests. A missing bracket is left to the framework's own
// message, without the one of the kind.
std::optional<uint32_t> parseEnumAttrBody(AsmParser &parser, const EnumAttrSyntax &syntax) {
  if (parser.parseLess()) return std::nullopt;
  // Both failures below end with the kind's own message after the specific one, so a reader of the
  // diagnostics sees which attribute failed even when the first message comes from the framework.
  auto failToParse = [&]() -> std::optional<uint32_t> {
    parser.emitError(parser.getCurrentLocation())
        << "failed to parse " << syntax.attrWord << " parameter 'value' which is to be a `"
        << syntax.qualifiedEnumName << "`";
    return std::nullopt;
  };
  // Saved before the keyword is consumed, so that the list of choices points at the bad word.
  // failToParse asks for the current location, which has moved past it by then.
  SMLoc keywordLoc = parser.getCurrentLocation();
  std::string keyword;
  // The quoted form of a keyword is accepted as well as the bare one.
  if (parser.parseKeywordOrString(&keyword)) return failToParse();
  std::optional<uint32_t> number = syntax.symbolize(keyword);
  if (!number) {
    InFlightDiagnostic diag = parser.emitError(keywordLoc);
    diag << "expected " << syntax.qualifiedEnumName << " to be one of: ";
    // The separator is skipped for the first entry only, so keywords a, b and c read "a, b, c".
    for (size_t i = 0; i < syntax.keywords.size(); ++i)
      diag << (i ? ", " : "") << syntax.keywords[i];
    // Reported by hand to keep the order of messages. Otherwise diag would be emitted when it is
    // destroyed at the end of the block, after failToParse has already sent its own.
    diag.report();
    return failToParse();
  }
  // The keyword was valid at this point, but without the closing bracket its number is dropped.
  if (parser.parseGreater()) return std::nullopt;
  return number;
}

// Writes the form that parseEnumAttrBody reads back.
void printEnumAttrBody(AsmPrinter &printer, quarn::StringRef keyword) {
  printer << '<' << keyword << '>';
}

} // namespace detail


// Attribute kinds


void CombiningKindAttr::print(AsmPrinter &printer) const {
  detail::printEnumAttrBody(printer, stringifyCombiningKind(getValue()));
}
// The condition tests whether a number is present, not whether it is nonzero, so the kind numbered
// 0 parses like the others. On failure the result is a null attribute, with the error already
// emitted.
Attribute CombiningKindAttr::parse(AsmParser &parser, Type) {
  if (auto number = detail::parseEnumAttrBody(parser, kCombiningKindSyntax))
    return get(parser.getContext(), CombiningKind(*number));
  return {};
}

void IteratorTypeAttr::print(AsmPrinter &printer) const {
  detail::printEnumAttrBody(printer, stringifyIteratorType(getValue()));
}
// The number comes from symbolizeIteratorType by way of the syntax object, so the cast back to
// IteratorType yields a named value.
Attribute IteratorTypeAttr::parse(AsmParser &parser, Type) {
  if (auto number = detail::parseEnumAttrBody(parser, kIteratorTypeSyntax))
    return get(parser.getContext(), IteratorType(*number));
  return {};
}

void PrintPunctuationAttr::print(AsmPrinter &printer) const {
  detail::printEnumAttrBody(printer, stringifyPrintPunctuation(getValue()));
}
// Must use the syntax object of its own kind: numbers are meaningful only within one enumeration,
// and the cast would not notice a mix-up.
Attribute PrintPunctuationAttr::parse(AsmParser &parser, Type) {
  if (auto number = detail::parseEnumAttrBody(parser, kPrintPunctuationSyntax))
    return get(parser.getContext(), PrintPunctuation(*number));
  return {};
}

} // namespace vector
} // namespace zolm
