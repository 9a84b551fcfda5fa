// The custom-syntax parser and printer API
//
// Custom syntax reaches the API through op parse hooks; the asmtest dialect's
// ops each call a few of its functions (AsmTestDialect.h).


#include "AsmTestSupport.h"

#include <gtest/gtest.h>

using namespace zolm;
using namespace zolm::asmtest;

namespace {

struct RoundTripCase {
  const char *input;
  const char *printed; ///< the module body, or null: the same as the input
};

TEST(ParserApi, CustomSyntaxRoundTrips) {
  const RoundTripCase cases[] = {
      {"asmtest.keyword foo\n", nullptr},
      {"asmtest.keyword \"two words\"\n", nullptr},
      {"asmtest.string_attr \"text\"\n", nullptr},
      {"asmtest.vector_type vector<4x[8]xf32>\n", nullptr},
      {"asmtest.shaped_type tensor<?xf32>\n", nullptr},
      {"asmtest.integer -128\n", "asmtest.integer -128 : i8\n"},
      // The short form of a dense array, and a full attribute as fallback.
      {"asmtest.array [1, -1]\n", nullptr},
      {"asmtest.array []\n", nullptr},
      {"#a = array<i64: 3, 4>\nasmtest.array #a\n", "asmtest.array [3, 4]\n"},
      {"%0 = \"test.def\"() : () -> index\nasmtest.index [1, %0, -1]\n", nullptr},
      {"%0 = \"test.def\"() : () -> index\nasmtest.scalable_index [4, [8], %0, [%0]]\n", nullptr},
      {"%0 = \"test.def\"() : () -> i32\nasmtest.resolve %0, %0 : i32, i32\n", nullptr},
      {"asmtest.bools [true, false]\n", nullptr},
      {"asmtest.float -1.5\n", "asmtest.float -1.5 : f16\n"},
      {"asmtest.float 0x7C00\n", "asmtest.float 0x7C00 : f16\n"},
      {"asmtest.symbol @main\n", "asmtest.symbol \"main\"\n"},
      {"asmtest.dims 4x8\n", nullptr},
      {"%0 = asmtest.region (%arg0: i32, %arg1: f32) -> i32 {\n"
       "  \"test.use\"(%arg0, %arg1) : (i32, f32) -> ()\n"
       "}\n",
       nullptr},
  };
  for (const RoundTripCase &c : cases) {
    ParsedText parsed = parseAndPrint(c.input);
    EXPECT_EQ(parsed.errors, "") << c.input;
    EXPECT_EQ(bodyOf(parsed.printed), c.printed ? c.printed : c.input);
  }
}

struct ErrorCase {
  const char *input;
  const char *error; ///< "line:col: message"
};

// The framework texts custom parsers rely on, each at the place it points to.
TEST(ParserApi, FrameworkTexts) {
  const ErrorCase cases[] = {
      {"asmtest.keyword 42", "1:17: expected valid keyword or string\n"},
      {"asmtest.string_attr 42", "1:21: invalid kind of attribute specified\n"},
      {"asmtest.vector_type f32",
       "1:21: invalid kind of type specified: expected builtin.vector, but found f32\n"},
      {"asmtest.memref_type vector<4xi1>",
       "1:21: invalid kind of type specified: expected builtin.memref, but found vector<4xi1>\n"},
      {"asmtest.shaped_type index",
       "1:21: invalid kind of type specified: expected shaped type, but found index\n"},
      {"%0 = \"test.def\"() : () -> i32\nasmtest.resolve %0",
       "2:17: number of operands and types do not match: got 1 operands and 0 types\n"},
      {"%0 = \"test.def\"() : () -> i32\nasmtest.resolve %0 : i32, i32",
       "2:17: number of operands and types do not match: got 1 operands and 2 types\n"},
  };
  for (const ErrorCase &c : cases) {
    ParsedText parsed = parseAndPrint(c.input);
    EXPECT_EQ(parsed.printed, "") << c.input;
    EXPECT_EQ(parsed.errors, c.error) << c.input;
  }
}

// Texts this layer chooses for the API, one case each.
TEST(ParserApi, OwnTexts) {
  const ErrorCase cases[] = {
      {"asmtest.integer 128", "1:17: integer value too large\n"},
      {"asmtest.integer x", "1:17: expected integer value\n"},
      {"asmtest.array \"x\"", "1:15: expected '['\n"},
      {"#s = \"str\"\nasmtest.array #s", "2:15: invalid kind of attribute specified\n"},
      {"asmtest.region (%a: i32 -> i32 {}", "1:25: expected ',' or ')' in argument list\n"},
      {"asmtest.region (%a: i32) i32 {}", "1:26: expected '->'\n"},
      {"asmtest.index [1, %x]", "1:19: use of undeclared SSA value name '%x'\n"},
      {"asmtest.frob", "1:1: custom op 'asmtest.frob' is unknown\n"},
      {"asmtest.bools [1]", "1:16: expected 'true' or 'false'\n"},
      {"asmtest.float x", "1:15: expected floating point literal\n"},
      {"asmtest.float 1.0e10", "1:15: floating point value out of range\n"},
      {"asmtest.float -0x7C00", "1:16: invalid hexadecimal float literal\n"},
      {"asmtest.symbol main", "1:16: expected symbol name\n"},
      {"asmtest.dims 4x?", "1:16: expected static shape\n"},
      {"asmtest.untyped_region (%a) {}", "1:25: region argument is missing its type\n"},
      {"%0 = asmtest.region (%a: i32) -> i32 {\n^bb0:\n}",
       "2:1: a region with named arguments cannot label its entry block\n"},
      {"asmtest.silent", "1:1: failed to parse operation 'asmtest.silent'\n"},
      // A dialect hook that fails without saying why gets a generic error.
      {"\"test.a\"() {x = #asmtest.anything} : () -> ()",
       "1:17: failed to parse the attribute of dialect 'asmtest'\n"},
  };
  for (const ErrorCase &c : cases) {
    ParsedText parsed = parseAndPrint(c.input);
    EXPECT_EQ(parsed.errors, c.error) << c.input;
  }
}

TEST(ParserApi, StandAloneAttributesAndTypes) {
  ZolmContext context;
  CapturingDiagnosticHandler handler(&context);
  EXPECT_EQ(parseType("vector<4xf32>", &context), VectorType::get({4}, FloatType::getF32(&context)));
  size_t numRead = 0;
  EXPECT_TRUE(parseAttribute("1 : i8 trailing", &context, Type(), &numRead));
  EXPECT_EQ(numRead, 7u);
  EXPECT_FALSE(parseType("i32 x", &context));
  EXPECT_EQ(renderDiagnostics(handler), "1:5: unexpected text after the end\n");
}

TEST(ParserApi, FailedCustomParseLeavesNothing) {
  // The region of the failing op held ops using a forward reference; all of
  // it is gone after the failure (ASan watches for leaks).
  ParsedText parsed = parseAndPrint("%0 = asmtest.region (%a: i32) -> i32 {\n"
                                    "  \"test.use\"(%later) : (i32) -> ()\n"
                                    "  asmtest.integer 999\n"
                                    "}\n");
  EXPECT_EQ(parsed.printed, "");
  EXPECT_EQ(parsed.errors, "3:19: integer value too large\n");
}

} // namespace
