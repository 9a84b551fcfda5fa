// The shared checkers: which types and attributes each accepts, and the one text each rejection emits.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

// Ties a checker's number in the list to its constraint object and to the summary its message must
// contain.
struct Checker {
  unsigned number;
  const TypeConstraint *constraint;
  const char *summary;
};
// The list file is included with a macro that turns each entry into a row; entry 4, for instance,
// becomes {4, &constraints::kType4, its summary}. The predicate is dropped, and an entry added to
// the list joins the table-wide tests without a change here.
const std::vector<Checker> kTypeCheckers = {
#define TYPE_CONSTRAINT(Number, Predicate, Summary) {Number, &constraints::kType##Number, Summary},
#include "vector/TypeConstraints.def"
};
// A reference has to be returned even for an unknown number, so the failure is recorded and the
// first row stands in. This needs a table with at least one row.
const Checker &typeChecker(unsigned number) {
  for (const Checker &checker : kTypeCheckers)
    if (checker.number == number) return checker;
  ADD_FAILURE() << "no type checker " << number;
  return kTypeCheckers.front();
}

// The counterpart for attributes. These constraints are given a name and an emitter callback
// instead of an op, a value kind and an index.
struct AttrChecker {
  unsigned number;
  const AttrConstraint *constraint;
  const char *summary;
};
const std::vector<AttrChecker> kAttrCheckers = {
#define ATTR_CONSTRAINT(Number, Predicate, Summary) {Number, &constraints::kAttr##Number, Summary},
#include "vector/AttrConstraints.def"
};

class ConstraintsTest : public VectorTest {
protected:
  // The op exists to carry diagnostics, which is why the expected texts begin with
  // 'vector.vscale'. It is built without operands; "operand #3" in the messages is simply what
  // checkType() passes in.
  ConstraintsTest() { op = VectorScaleOp::create(builder, loc).getOperation(); }

  Type type(const char *text) {
    Type parsed = zolm::parseType(text, &ctx);
    EXPECT_TRUE(parsed) << text;
    return parsed;
  }
  /// Runs checker `number` on `type` as operand #3 and returns what it emitted ("" when accepted).
  std::string checkType(unsigned number, Type type) {
    // Older messages are cleared first, because the returned text doubles as the verdict.
    takeDiagnostics();
    bool ok = quarn::succeeded(typeChecker(number).constraint->verify(op, type, "operand", 3));
    std::string text = takeDiagnostics();
    // Result and message have to agree: acceptance emits nothing and rejection emits something.
    // Callers can therefore test the text alone.
    EXPECT_EQ(ok, text.empty()) << text;
    return text;
  }

  Operation *op;
};

TEST_F(ConstraintsTest, TypeCheckersAcceptExactlyTheirKinds) {
  // A number in neither list is not checked for that type. For vector<4xf32>, only 19, 13 and 18
  // are exercised.
  struct Row {
    const char *type;
    std::vector<unsigned> accepted;
    std::vector<unsigned> rejected;
  } rows[] = {
      // 0-D vectors pass the any-rank checkers only.
      {"vector<f32>", {2, 3, 4, 11, 12, 13}, {7, 8, 9, 10, 15, 16, 18, 19, 5, 6, 14, 20}},
      {"vector<i1>", {9}, {7, 16}},
      {"vector<4xi1>", {7, 9, 16}, {}},
      // Scalable vectors: fixed-length checkers reject them.
      {"vector<[4]xf32>", {18, 19, 8, 4}, {13}},
      {"vector<4xf32>", {19, 13}, {18}},
      {"vector<2x[4]xf32>", {8, 10}, {18, 19, 13}},
      {"vector<[4]xi1>", {9, 16}, {7}},
      // Zero-width elements.
      {"vector<4xi0>", {4, 15}, {2, 10}},
      {"vector<4xindex>", {15}, {11}},
      {"vector<4xui32>", {15}, {11}},
      {"vector<4xf16>", {11}, {15}},
      {"tensor<*xf32>", {14, 22}, {20, 5}},
      {"tensor<4xf32>", {14, 20, 22}, {5}},
      {"memref<4xf32>", {5, 14, 22}, {20, 4}},
      {"memref<*xf32>", {22}, {5, 14}},
      {"index", {3, 6, 12}, {4, 22}},
      {"i64", {3}, {6}},
      {"f32", {3, 12}, {2, 4, 11, 22}},
  };
  for (const Row &row : rows) {
    Type t = type(row.type);
    for (unsigned number : row.accepted)
      EXPECT_EQ(checkType(number, t), "") << row.type << " through checker " << number;
    for (unsigned number : row.rejected)
      EXPECT_NE(checkType(number, t), "") << row.type << " through checker " << number;
  }
}

TEST_F(ConstraintsTest, TokenFailsTheNonTokenCheckers) {
  // The token type is built directly and tried on checkers that otherwise accept broad groups of
  // types, such as 3 and 22.
  Type token = TokenType::get(&ctx);
  for (unsigned number : {3u, 12u, 2u, 4u, 22u}) EXPECT_NE(checkType(number, token), "") << number;
}

TEST_F(ConstraintsTest, RejectionTextNamesKindIndexSummaryAndType) {
  // A token is refused by each type checker in the table, so one type is enough to obtain all
  // their messages. The expected text is assembled from the table's summary, which ties message
  // and list together.
  for (const Checker &checker : kTypeCheckers) {
    Type token = TokenType::get(&ctx);
    EXPECT_EQ(checkType(checker.number, token),
              std::string("'vector.vscale' op operand #3 must be ") + checker.summary + ", but got token")
        << checker.number;
  }
  // The exact texts of the checkers whose summaries are easy to get wrong.
  EXPECT_EQ(checkType(2, type("vector<4xi0>")),
            "'vector.vscale' op operand #3 must be vector of non-zero-bitwidth type values, but got "
            "vector<4xi0>");
  // The summary of checker 18 begins with a space, so the message has two spaces after "be"; the
  // comparison is exact.
  EXPECT_EQ(checkType(18, type("vector<4xf32>")),
            "'vector.vscale' op operand #3 must be  of ranks 1, but got vector<4xf32>");
  EXPECT_EQ(checkType(6, type("i64")),
            "'vector.vscale' op operand #3 must be variadic of index, but got i64");
  takeDiagnostics();
  // The constraint is called directly because checkType() fixes the words "operand" and 3. Here
  // the message must repeat "result" and 1, as the caller passed them.
  EXPECT_TRUE(quarn::failed(constraints::kType4.verify(op, type("f32"), "result", 1)));
  EXPECT_EQ(takeDiagnostics(),
            "'vector.vscale' op result #1 must be vector of any non-token type values, but got f32");
}

TEST_F(ConstraintsTest, SingleUseConstraints) {
  // These constraints have names instead of numbers, so each row points at its object and spells
  // out the full message.
  struct Row {
    const TypeConstraint *constraint;
    const char *accepted;
    const char *rejected;
    const char *text;
  } rows[] = {
      {&constraints::kVScaleResult, "index", "i64",
       "'vector.vscale' op result #0 must be index, but got i64"},
      {&constraints::kPrintSource, "vector<4xindex>", "memref<4xf32>",
       "'vector.vscale' op result #0 must be , but got memref<4xf32>"},
      {&constraints::kStepResult, "vector<[4]xindex>", "vector<2x2xindex>",
       "'vector.vscale' op result #0 must be vector of index values of ranks 1, but got "
       "vector<2x2xindex>"},
      {&constraints::kTypeCastSource, "memref<4x8xf32>", "memref<?xf32>",
       "'vector.vscale' op result #0 must be statically shaped memref of any non-token type values, "
       "but got memref<?xf32>"},
  };
  for (const Row &row : rows) {
    takeDiagnostics();
    // Both calls run before the diagnostics are read. The final comparison thus also shows that
    // the accepted type emitted nothing, since extra text would make it fail.
    EXPECT_TRUE(quarn::succeeded(row.constraint->verify(op, type(row.accepted), "result", 0)));
    EXPECT_TRUE(quarn::failed(row.constraint->verify(op, type(row.rejected), "result", 0)));
    EXPECT_EQ(takeDiagnostics(), row.text);
  }
  // The print source also takes integers of any signedness, index and floats.
  for (const char *accepted : {"si8", "ui64", "i1", "index", "bf16", "vector<i1>"})
    EXPECT_TRUE(quarn::succeeded(constraints::kPrintSource.verify(op, type(accepted), "operand", 0)))
        << accepted;
}

class AttrConstraintsTest : public ConstraintsTest {
protected:
  /// Runs attribute checker `number` on `attr` named "alignment"; the emitter counts its calls.
  std::string checkAttr(unsigned number, Attribute attr) {
    const AttrChecker *checker = nullptr;
    for (const AttrChecker &c : kAttrCheckers)
      if (c.number == number) checker = &c;
    EXPECT_TRUE(checker);
    takeDiagnostics();
    // The count lets the helper require that the emitter is not called on acceptance and is called
    // exactly once on rejection. Creating a diagnostic has an effect of its own, so a checker must
    // not ask for one before it knows the attribute is bad.
    int calls = 0;
    auto emit = [&]() {
      ++calls;
      return emitError(loc);
    };
    bool ok = quarn::succeeded(checker->constraint->verify(attr, "alignment", emit));
    std::string text = takeDiagnostics();
    EXPECT_EQ(calls, ok ? 0 : 1);
    EXPECT_EQ(ok, text.empty()) << text;
    return text;
  }
  IntegerAttr i64(int64_t value) { return builder.getI64IntegerAttr(value); }
  Attribute attr(const char *text) {
    Attribute parsed = zolm::parseAttribute(text, &ctx);
    EXPECT_TRUE(parsed) << text;
    return parsed;
  }
};

// Null means that the attribute is absent. These checkers judge the value of an attribute that is
// there, so a caller that needs one must test for its presence separately.
TEST_F(AttrConstraintsTest, NullPassesEveryChecker) {
  for (const AttrChecker &checker : kAttrCheckers)
    EXPECT_EQ(checkAttr(checker.number, Attribute()), "") << checker.number;
}

TEST_F(AttrConstraintsTest, RejectionTextNamesAttributeAndSummary) {
  // A unit attribute fits none of the listed constraints, so it draws the rejection text from each
  // of them.
  for (const AttrChecker &checker : kAttrCheckers)
    EXPECT_EQ(checkAttr(checker.number, UnitAttr::get(&ctx)),
              std::string("attribute 'alignment' failed to satisfy constraint: ") + checker.summary)
        << checker.number;
}

TEST_F(AttrConstraintsTest, AlignmentIsAPositivePowerOfTwoI64) {
  // 1 is the smallest power of two, and 1 << 62 is the largest that a signed 64-bit integer can
  // hold.
  for (int64_t good : {int64_t(1), int64_t(4096), int64_t(1) << 62})
    EXPECT_EQ(checkAttr(1, i64(good)), "") << good;
  // The minimum value has a single bit set, so a test for one set bit alone would accept it; it
  // must be refused for being negative. Zero has no bit set, and 3 has two.
  for (int64_t bad : {int64_t(0), int64_t(3), int64_t(-4), std::numeric_limits<int64_t>::min()})
    EXPECT_NE(checkAttr(1, i64(bad)), "") << bad;
  // Eight is a power of two, so this rejection and the next come from the type: first the width,
  // then the signedness.
  EXPECT_NE(checkAttr(1, builder.getI32IntegerAttr(8)), "");
  EXPECT_NE(checkAttr(1, attr("8 : si64")), "");
  // Checker 11 looks at the type and not the value: -7 passes as a signless i64, while 8 fails as
  // i32, ui64 or index.
  EXPECT_EQ(checkAttr(11, i64(-7)), "");
  EXPECT_NE(checkAttr(11, builder.getI32IntegerAttr(8)), "");
  EXPECT_NE(checkAttr(11, attr("8 : ui64")), "");
  EXPECT_NE(checkAttr(11, builder.getIndexAttr(8)), "");
}

TEST_F(AttrConstraintsTest, ArraysAreTestedElementByElement) {
  // An array without elements passes the element checks, as there is nothing in it to fail.
  Attribute empty = ArrayAttr::get(&ctx, {});
  for (unsigned number : {3u, 4u, 7u, 13u}) EXPECT_EQ(checkAttr(number, empty), "") << number;
  EXPECT_EQ(checkAttr(4, attr("[#vector.iterator_type<parallel>, #vector.iterator_type<reduction>]")),
            "");
  // One bad element is enough to reject the array, even after a good one.
  EXPECT_NE(checkAttr(4, attr("[#vector.iterator_type<parallel>, \"x\"]")), "");
  // The same mixed array passes checker 3, which does not look at the elements.
  EXPECT_EQ(checkAttr(3, attr("[#vector.iterator_type<parallel>, \"x\"]")), "");
  EXPECT_EQ(checkAttr(7, attr("[1, -2]")), "");
  // An integer literal without a type is parsed as i64, so only the second element is of the wrong
  // type.
  EXPECT_NE(checkAttr(7, attr("[1, 2 : i32]")), "");
  EXPECT_EQ(checkAttr(13, attr("[true, false]")), "");
  EXPECT_NE(checkAttr(13, attr("[true, 1]")), "");
  // A dense array is an attribute class of its own, so even the checker that ignores elements
  // refuses it.
  EXPECT_NE(checkAttr(3, attr("array<i64: 1>")), "");
}

TEST_F(AttrConstraintsTest, KindsOfTheOtherCheckers) {
  // Most rejected values are close relatives of the accepted one, such as an i32 array for an i64
  // array, or a map wrapped in a list for a bare map. A checker that tests too loosely would let
  // them through.
  struct Row {
    unsigned number;
    Attribute accepted;
    Attribute rejected;
  } rows[] = {
      {2, attr("array<i64: 1, -1>"), attr("array<i32: 1>")},
      {5, CombiningKindAttr::get(&ctx, CombiningKind::Xor),
       IteratorTypeAttr::get(&ctx, IteratorType::Parallel)},
      {6, arith::FastMathFlagsAttr::get(&ctx, arith::FastMathFlags::none), i64(0)},
      {8, builder.getBoolAttr(false), i64(0)},
      {9, PrintPunctuationAttr::get(&ctx, PrintPunctuation::Close),
       CombiningKindAttr::get(&ctx, CombiningKind::Add)},
      {10, builder.getStringAttr(""), attr("[\"x\"]")},
      {12, attr("affine_map<(d0) -> (d0)>"), attr("[affine_map<(d0) -> (d0)>]")},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(checkAttr(row.number, row.accepted), "") << row.number;
    EXPECT_NE(checkAttr(row.number, row.rejected), "") << row.number;
  }
}

} // namespace
} // namespace vector
} // namespace zolm
