// The enumerations' conversions and the uniquing and printing of their attributes. The textual syntax
// and its diagnostics are tested as IR (test/ir/vector/dialect/attributes*.zir).
#include "VectorTestSupport.h"

#include "zolm/AsmParser/Parser.h"

#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

// Rows must run from 0 without gaps, because checkTable takes the row count as the first number
// that names no enumerator. The first keyword of a table must also start with a lower-case letter,
// which checkTable turns into a capital.
struct EnumRow {
  uint32_t number;
  const char *keyword;
};

// Re-derived by hand from the texts the syntax fixes, so a slip in a table shows up here.
const std::vector<EnumRow> kCombiningKinds = {
    {0, "add"},     {1, "mul"},   {2, "minui"}, {3, "minsi"},  {4, "minnumf"},
    {5, "maxui"},   {6, "maxsi"}, {7, "maxnumf"}, {8, "and"},  {9, "or"},
    {10, "xor"},    {11, "minimumf"}, {12, "maximumf"}};
const std::vector<EnumRow> kIteratorTypes = {{0, "parallel"}, {1, "reduction"}};
const std::vector<EnumRow> kPunctuations = {
    {0, "no_punctuation"}, {1, "newline"}, {2, "comma"}, {3, "open"}, {4, "close"}};

// Walks one table in both directions, number to keyword and back, then probes inputs just outside
// it. EnumT cannot be deduced from the arguments, so callers name it. An ASSERT here returns from
// this helper alone: the remaining rows are skipped, but the calling test goes on to its next
// table.
template <typename EnumT, typename Stringify, typename SymbolizeText, typename SymbolizeNumber>
void checkTable(const std::vector<EnumRow> &rows, Stringify stringify, SymbolizeText fromText,
                SymbolizeNumber fromNumber) {
  for (const EnumRow &row : rows) {
    // The loop body is shared by three enumerations, so the trace is what identifies the failing
    // row.
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(stringify(EnumT(row.number)), quarn::StringRef(row.keyword));
    std::optional<EnumT> byText = fromText(quarn::StringRef(row.keyword));
    ASSERT_TRUE(byText.has_value());
    EXPECT_EQ(uint32_t(*byText), row.number);
    std::optional<EnumT> byNumber = fromNumber(row.number);
    ASSERT_TRUE(byNumber.has_value());
    EXPECT_EQ(uint32_t(*byNumber), row.number);
  }
  // The first number past the table: 13 for the combining kinds, 2 for the iterator types and 5
  // for the punctuations. Adding an enumerator without its row makes the next check fail.
  const uint32_t count = uint32_t(rows.size());
  EXPECT_FALSE(fromNumber(count).has_value());
  EXPECT_FALSE(fromNumber(~0u).has_value());
  // An unlisted number has no keyword and yields empty text rather than a failure.
  EXPECT_EQ(stringify(EnumT(count)), quarn::StringRef());
  // Exact, case-sensitive comparison: no prefixes, extensions or other cases.
  std::string first = rows.front().keyword;
  // For the combining kinds this tries "ad" and then "addx". The temporary string in the second
  // call lives until the end of the full expression, so the StringRef into it stays valid for the
  // lookup.
  EXPECT_FALSE(fromText(quarn::StringRef(first).drop_back()).has_value());
  EXPECT_FALSE(fromText(quarn::StringRef(first + "x")).has_value());
  std::string upper = first;
  // Shifts one ASCII letter to upper case, so "add" becomes "Add".
  upper[0] = char(upper[0] - 'a' + 'A');
  EXPECT_FALSE(fromText(quarn::StringRef(upper)).has_value());
  EXPECT_FALSE(fromText(quarn::StringRef()).has_value());
}

TEST(VectorEnums, ConversionsFollowTheTables) {
  // The conversions are wrapped in lambdas because symbolizeCombiningKind takes either text or a
  // number, and the parameter type in each lambda selects the overload.
  checkTable<CombiningKind>(
      kCombiningKinds, [](CombiningKind k) { return stringifyCombiningKind(k); },
      [](quarn::StringRef s) { return symbolizeCombiningKind(s); },
      [](uint32_t n) { return symbolizeCombiningKind(n); });
  checkTable<IteratorType>(
      kIteratorTypes, [](IteratorType t) { return stringifyIteratorType(t); },
      [](quarn::StringRef s) { return symbolizeIteratorType(s); },
      [](uint32_t n) { return symbolizeIteratorType(n); });
  checkTable<PrintPunctuation>(
      kPunctuations, [](PrintPunctuation p) { return stringifyPrintPunctuation(p); },
      [](quarn::StringRef s) { return symbolizePrintPunctuation(s); },
      [](uint32_t n) { return symbolizePrintPunctuation(n); });
}

// checkTable casts plain numbers and names no enumerator, so it cannot tie a C++ name to its
// number. These checks do, for example that MaximumF is 12 and MinimumF is 11.
TEST(VectorEnums, EnumeratorNumbers) {
  EXPECT_EQ(uint32_t(CombiningKind::MaximumF), 12u);
  EXPECT_EQ(uint32_t(CombiningKind::MinimumF), 11u);
  EXPECT_EQ(uint32_t(IteratorType::Reduction), 1u);
  EXPECT_EQ(uint32_t(PrintPunctuation::NewLine), 1u);
}

using VectorEnumAttrTest = VectorTest;

// Equal values in one context must give the same attribute. The last check uses two enumerators
// that are both 1 and converts them to Attribute, so that attributes of different classes can be
// compared.
TEST_F(VectorEnumAttrTest, AttributesAreUniquedByValue) {
  EXPECT_EQ(CombiningKindAttr::get(&ctx, CombiningKind::Mul),
            CombiningKindAttr::get(&ctx, CombiningKind::Mul));
  EXPECT_NE(CombiningKindAttr::get(&ctx, CombiningKind::Mul),
            CombiningKindAttr::get(&ctx, CombiningKind::Add));
  EXPECT_EQ(CombiningKindAttr::get(&ctx, CombiningKind::MinimumF).getValue(),
            CombiningKind::MinimumF);
  // Same number, different kinds: different attributes.
  EXPECT_NE(Attribute(IteratorTypeAttr::get(&ctx, IteratorType::Reduction)),
            Attribute(PrintPunctuationAttr::get(&ctx, PrintPunctuation::NewLine)));
}

// The stream writes into the string, so the string has to be declared first.
std::string printAttr(Attribute attr) {
  std::string text;
  quarn::raw_string_ostream os(text);
  attr.print(os);
  return text;
}

TEST_F(VectorEnumAttrTest, FullFormsPrintAndParseBack) {
  struct Row {
    Attribute attr;
    const char *text;
  } rows[] = {
      {CombiningKindAttr::get(&ctx, CombiningKind::MaximumF), "#vector.kind<maximumf>"},
      {CombiningKindAttr::get(&ctx, CombiningKind::MinimumF), "#vector.kind<minimumf>"},
      {CombiningKindAttr::get(&ctx, CombiningKind::And), "#vector.kind<and>"},
      {IteratorTypeAttr::get(&ctx, IteratorType::Parallel), "#vector.iterator_type<parallel>"},
      {PrintPunctuationAttr::get(&ctx, PrintPunctuation::NoPunctuation),
       "#vector.punctuation<no_punctuation>"},
  };
  // Each text is checked both ways. Parsing into the same context is what lets the result be
  // compared with the attribute built in C++.
  for (const Row &row : rows) {
    EXPECT_EQ(printAttr(row.attr), row.text);
    EXPECT_EQ(zolm::parseAttribute(row.text, &ctx), row.attr) << row.text;
  }
  EXPECT_EQ(takeDiagnostics(), "");
}

TEST_F(VectorEnumAttrTest, OutOfRangeEnumeratorPrintsEmptyBrackets) {
  // Only C++ can build one; the parser never does.
  EXPECT_EQ(printAttr(IteratorTypeAttr::get(&ctx, IteratorType(2))), "#vector.iterator_type<>");
  // 13 is one past MaximumF, just as 2 above is one past Reduction.
  EXPECT_EQ(printAttr(CombiningKindAttr::get(&ctx, CombiningKind(13))), "#vector.kind<>");
}

} // namespace
} // namespace vector
} // namespace zolm
