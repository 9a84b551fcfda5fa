// Integer range inference of the arith ops, through the range analysis over
// small functions. Each row: the function body (an i8 argument %x of
// unknown value) and the ranges of the returned value.

#include "DialectTestSupport.h"

#include "zolm/Analysis/IntRangeAnalysis.h"

#include "quarn/raw_ostream.h"

namespace zolm {
namespace testing {
namespace {

struct RangeRow {
  const char *body;
  const char *type;
  int64_t umin, umax, smin, smax;
};

class IntRangeTest : public DialectTest {
protected:
  void check(const RangeRow &row) {
    std::string text = std::string("func.func @f(%x: i8) -> ") + row.type + " {\n" + row.body +
                       "\n  func.return %r : " + row.type + "\n}\n";
    OwnedOp parsed = parse(text);
    ASSERT_TRUE(parsed) << text;
    IntRangeAnalysis analysis(parsed.get());
    std::optional<ConstantIntRanges> ranges = analysis.lookup(returned(parsed.get()));
    ASSERT_TRUE(ranges) << row.body;
    unsigned width = ranges->getBitWidth();
    auto bits = [&](int64_t v) { return quarn::APInt(width, uint64_t(v), /*isSigned=*/true); };
    EXPECT_EQ(*ranges,
              ConstantIntRanges(bits(row.umin), bits(row.umax), bits(row.smin), bits(row.smax)))
        << row.body << "\n  got " << [&] {
             std::string s;
             quarn::raw_string_ostream os(s);
             os << *ranges;
             return s;
           }();
  }
};

TEST_F(IntRangeTest, Table) {
  const RangeRow rows[] = {
      // Constants: scalar, and the hull of the elements of a dense vector.
      {"%r = arith.constant -3 : i8", "i8", -3, -3, -3, -3},
      {"%r = arith.constant dense<[2, 9, 4]> : vector<3xi16>", "vector<3xi16>", 2, 9, 2, 9},
      // Masking bounds the unsigned value; adding keeps the bounds.
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %c1 = arith.constant 1 : i8\n"
       " %r = arith.addi %a, %c1 : i8",
       "i8", 1, 16, 1, 16},
      // 15 * 15 = 225 fits unsigned i8 but not signed: the signed reading is full.
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %r = arith.muli %a, %a : i8",
       "i8", 0, 225, -128, 127},
      // a - 20 for a in [0, 15] wraps unsigned, not signed.
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %d = arith.constant 20 : i8\n"
       " %r = arith.subi %a, %d : i8",
       "i8", 0, -1, -20, -5},
      // or with 64 sets a bit: at least 64.
      {"%c = arith.constant 64 : i8\n %r = arith.ori %x, %c : i8", "i8", 64, -1, -128, 127},
      {"%c = arith.constant 3 : i8\n %d = arith.constant 5 : i8\n %r = arith.xori %c, %d : i8",
       "i8", 6, 6, 6, 6},
      {"%c = arith.constant 3 : i8\n %r = arith.xori %x, %c : i8", "i8", 0, -1, -128, 127},
      // Min and max against constants.
      {"%c = arith.constant 10 : i8\n %r = arith.minsi %x, %c : i8", "i8", 0, -1, -128, 10},
      {"%c = arith.constant 10 : i8\n %r = arith.maxui %x, %c : i8", "i8", 10, -1, -128, 127},
      {"%c = arith.constant -10 : i8\n %r = arith.maxsi %x, %c : i8", "i8", 0, -1, -10, 127},
      {"%c = arith.constant 10 : i8\n %r = arith.minui %x, %c : i8", "i8", 0, 10, 0, 10},
      // Comparisons decided by the ranges are constants; others are [0, 1].
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %d = arith.constant 16 : i8\n"
       " %r = arith.cmpi ult, %a, %d : i8",
       "i1", 1, 1, -1, -1},
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %d = arith.constant 16 : i8\n"
       " %r = arith.cmpi sge, %a, %d : i8",
       "i1", 0, 0, 0, 0},
      {"%d = arith.constant 16 : i8\n %r = arith.cmpi eq, %x, %d : i8", "i1", 0, 1, -1, 0},
      // A select of two constants is their hull.
      {"%d = arith.constant 16 : i8\n %b = arith.cmpi eq, %x, %d : i8\n"
       " %c = arith.constant 3 : i8\n %r = arith.select %b, %c, %d : i8",
       "i8", 3, 16, 3, 16},
      // Casts: the extensions keep the value, truncation keeps a range that fits.
      {"%r = arith.extui %x : i8 to i32", "i32", 0, 255, 0, 255},
      {"%r = arith.extsi %x : i8 to i32", "i32", 0, -1, -128, 127},
      {"%c = arith.constant 15 : i8\n %a = arith.andi %x, %c : i8\n %r = arith.trunci %a : i8 to "
       "i4",
       "i4", 0, 15, -8, 7},
      {"%r = arith.index_cast %x : i8 to index", "index", 0, -1, -128, 127},
  };
  for (const RangeRow &row : rows) check(row);
}

} // namespace
} // namespace testing
} // namespace zolm
