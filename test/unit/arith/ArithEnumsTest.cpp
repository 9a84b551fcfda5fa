// The enum tables: the numbers other libraries rely on, keyword round trips
// and the laws of the predicate algebra.

#include "zolm/Dialect/Arith/ArithEnums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace zolm::arith;

namespace {

// Checks the enum tables as plain functions, without a context or operations: keywords to numbers
// and back, parsing of flag lists, and predicates evaluated on concrete values. Lookups return an
// optional that is empty for an unknown keyword or number, so only entries that must exist are
// dereferenced. The expected numbers are written out as literals, so a renumbered enum cannot pass
// by agreeing with itself.
TEST(ArithEnumsTest, FixedNumbers) {
  // Stored in properties and bytecode: the numbers never change.
  struct Row {
    quarn::StringRef keyword;
    uint64_t number;
  };
  const Row cmpi[] = {{"eq", 0},  {"ne", 1},  {"slt", 2}, {"sle", 3}, {"sgt", 4},
                      {"sge", 5}, {"ult", 6}, {"ule", 7}, {"ugt", 8}, {"uge", 9}};
  for (const Row &row : cmpi) {
    EXPECT_EQ(uint64_t(*symbolizeCmpIPredicate(row.keyword)), row.number) << row.keyword.str();
    EXPECT_EQ(stringifyCmpIPredicate(CmpIPredicate(row.number)), row.keyword);
  }
  // The round-trip and algebra tests take their loop bounds from such maximum functions, so too
  // low a maximum would quietly shrink what they cover.
  EXPECT_EQ(getMaxEnumValForCmpIPredicate(), 9u);

  // The numbers follow the alphabetical order of the keywords, so a new kind slotted in by name
  // would renumber those after it.
  const Row rmw[] = {{"addf", 0},     {"addi", 1},    {"andi", 2},  {"assign", 3},
                     {"maximumf", 4}, {"maxnumf", 5}, {"maxs", 6},  {"maxu", 7},
                     {"minimumf", 8}, {"minnumf", 9}, {"mins", 10}, {"minu", 11},
                     {"mulf", 12},    {"muli", 13},   {"ori", 14},  {"xori", 15}};
  for (const Row &row : rmw) {
    EXPECT_EQ(uint64_t(*symbolizeAtomicRMWKind(row.keyword)), row.number) << row.keyword.str();
    EXPECT_EQ(stringifyAtomicRMWKind(AtomicRMWKind(row.number)), row.keyword);
  }
  EXPECT_FALSE(symbolizeAtomicRMWKind(uint64_t(16)));

  // Single flags are powers of two, and 127 is the sum of all seven. The printer must therefore
  // prefer "fast" to a list of seven keywords, and print "none" for zero.
  const Row fastmath[] = {{"none", 0},  {"reassoc", 1},   {"nnan", 2}, {"ninf", 4},  {"nsz", 8},
                          {"arcp", 16}, {"contract", 32}, {"afn", 64}, {"fast", 127}};
  for (const Row &row : fastmath) {
    EXPECT_EQ(uint64_t(*symbolizeFastMathFlag(row.keyword)), row.number) << row.keyword.str();
    EXPECT_EQ(stringifyFastMathFlags(FastMathFlags(row.number)), row.keyword.str());
  }
  EXPECT_EQ(uint64_t(CmpFPredicate::AlwaysFalse), 0u);
  EXPECT_EQ(uint64_t(CmpFPredicate::AlwaysTrue), 15u);
  EXPECT_EQ(stringifyCmpFPredicate(CmpFPredicate::UNO), "uno");
}

TEST(ArithEnumsTest, KeywordRoundTrips) {
  for (uint64_t n = 0; n <= getMaxEnumValForCmpFPredicate(); ++n)
    EXPECT_EQ(symbolizeCmpFPredicate(stringifyCmpFPredicate(CmpFPredicate(n))),
              std::optional<CmpFPredicate>(CmpFPredicate(n)));
  // Every combination of fast-math bits prints and reads back.
  for (uint32_t bits = 0; bits <= 127; ++bits) {
    std::string text = stringifyFastMathFlags(FastMathFlags(bits));
    EXPECT_EQ(symbolizeFastMathFlags(text), std::optional<FastMathFlags>(FastMathFlags(bits)))
        << text;
  }
  for (uint32_t bits = 0; bits <= 3; ++bits) {
    std::string text = stringifyIntegerOverflowFlags(IntegerOverflowFlags(bits));
    EXPECT_EQ(symbolizeIntegerOverflowFlags(text),
              std::optional<IntegerOverflowFlags>(IntegerOverflowFlags(bits)));
  }
  // Spaces around keywords are fine; unknown keywords and empty items are not.
  EXPECT_EQ(symbolizeFastMathFlags(" nnan , ninf"),
            std::optional<FastMathFlags>(FastMathFlags::nnan | FastMathFlags::ninf));
  // One bad item rejects the whole list; the valid nnan before it is not returned as a partial
  // result.
  EXPECT_FALSE(symbolizeFastMathFlags("nnan,bogus"));
  EXPECT_FALSE(symbolizeFastMathFlags("nnan,"));
  // An integer ordering must name its signedness, as slt or ult does.
  EXPECT_FALSE(symbolizeCmpIPredicate("lt"));
  EXPECT_FALSE(symbolizeCmpIPredicate(uint64_t(10)));
  EXPECT_EQ(stringifyCmpIPredicate(CmpIPredicate(42)), "");
}

TEST(ArithEnumsTest, PredicateAlgebra) {
  // For every predicate and pairs of i8 values: swapping the operands of the
  // swapped predicate, and negating the inverted one, change nothing.
  const int64_t samples[] = {-128, -1, 0, 1, 2, 127};
  for (uint64_t n = 0; n <= getMaxEnumValForCmpIPredicate(); ++n) {
    CmpIPredicate pred = CmpIPredicate(n);
    EXPECT_EQ(swapPredicate(swapPredicate(pred)), pred);
    EXPECT_EQ(invertPredicate(invertPredicate(pred)), pred);
    for (int64_t a : samples) {
      for (int64_t b : samples) {
        // The last argument marks the value as signed, so negative samples fit in 8 bits. As
        // unsigned, -1 reads as 255, so -1 slt 1 holds while -1 ult 1 does not, which exposes
        // mixed-up signedness.
        quarn::APInt x(8, uint64_t(a), true), y(8, uint64_t(b), true);
        bool holds = applyCmpPredicate(pred, x, y);
        EXPECT_EQ(applyCmpPredicate(swapPredicate(pred), y, x), holds);
        // Equal operands matter here: 1 slt 1 is false, so its inverse must be sge, which holds,
        // and not sgt, which also fails.
        EXPECT_EQ(applyCmpPredicate(invertPredicate(pred), x, y), !holds);
      }
    }
  }
  // Float predicates on a NaN: ordered ones fail, unordered ones hold.
  quarn::APFloat nan = quarn::APFloat::getQNaN(quarn::APFloat::IEEEsingle());
  quarn::APFloat one(1.0f);
  // Skips 0 and 15, AlwaysFalse and AlwaysTrue, whose answers do not depend on the operands.
  for (uint64_t n = 1; n < getMaxEnumValForCmpFPredicate(); ++n) {
    CmpFPredicate pred = CmpFPredicate(n);
    // Relies on the numbering: ordered predicates come before UEQ, and unordered ones start there.
    bool isUnordered = n >= uint64_t(CmpFPredicate::UEQ);
    EXPECT_EQ(applyCmpPredicate(pred, nan, one), isUnordered) << stringifyCmpFPredicate(pred).str();
  }
  // The two zeros differ in their sign bit but compare equal, so OLE holds through its equality
  // half and ONE fails.
  EXPECT_TRUE(applyCmpPredicate(CmpFPredicate::OLE, quarn::APFloat(-0.0f), quarn::APFloat(0.0f)));
  EXPECT_FALSE(applyCmpPredicate(CmpFPredicate::ONE, quarn::APFloat(-0.0f), quarn::APFloat(0.0f)));
}

} // namespace
