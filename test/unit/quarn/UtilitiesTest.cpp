// Results, ranges, math, sizes and type names
#include "quarn/Alignment.h"
#include "quarn/ErrorHandling.h"
#include "quarn/LogicalResult.h"
#include "quarn/MathExtras.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/TypeName.h"
#include "quarn/TypeSize.h"
#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

using namespace quarn;

namespace {
// Checks the support library's small value types and free functions, one test per area, with no
// state carried from one test to the next. The empty structs at the top exist for their names:
// they sit in different mixes of named and unnamed namespaces, so the expected strings show how
// nesting and template arguments are spelled. Many expectations sit on a boundary, pairing the
// last input that fits with the first that does not. The death tests run their statement in a
// child process, so an abort there does not end the test binary.
struct CreateMaskFolder {};
template <typename T> struct Box {};
} // namespace

namespace zolm::vector {
struct ExtractOp {};
namespace {
struct LocalPattern {};
} // namespace
} // namespace zolm::vector

namespace {

TEST(TypeName, QualifiedNamesAreCompilerIndependent) {
  EXPECT_EQ(getTypeName<CreateMaskFolder>(), "(anonymous namespace)::CreateMaskFolder");
  EXPECT_EQ(getTypeName<zolm::vector::ExtractOp>(), "zolm::vector::ExtractOp");
  EXPECT_EQ(getTypeName<zolm::vector::LocalPattern>(), "zolm::vector::(anonymous namespace)::LocalPattern");
  // The template argument keeps its full qualification, even though Box lives in another
  // namespace.
  EXPECT_EQ(getTypeName<Box<zolm::vector::ExtractOp>>(),
            "(anonymous namespace)::Box<zolm::vector::ExtractOp>");
  EXPECT_EQ(getTypeName<int>(), "int");
  // One stable string per type.
  EXPECT_EQ(getTypeName<CreateMaskFolder>().data(), getTypeName<CreateMaskFolder>().data());
}

TEST(LogicalResult, ResultKinds) {
  EXPECT_TRUE(succeeded(success()));
  EXPECT_TRUE(failed(failure()));
  // The bool says whether the named outcome holds, so success(false) is a failure and
  // failure(false) a success.
  EXPECT_TRUE(success(false).failed());
  EXPECT_TRUE(failure(false).succeeded());
  ParseResult parsed = failure();
  EXPECT_TRUE(parsed); // true means failure, for `if (parser.parseX())`
  EXPECT_FALSE(ParseResult(success()));
  // A default-constructed ParseResult converts to false, so it counts as success.
  EXPECT_FALSE(ParseResult());

  FailureOr<int64_t> value = 42;
  ASSERT_TRUE(succeeded(value));
  EXPECT_EQ(*value, 42);
  FailureOr<int64_t> none = failure();
  EXPECT_TRUE(failed(none));
  EXPECT_TRUE(none.failed());
  // The conversion keeps only the outcome, so it works without a held value.
  LogicalResult fromFailureOr = none;
  EXPECT_TRUE(failed(fromFailureOr));
  FailureOr<std::string> text = std::string("abc");
  EXPECT_EQ(text->size(), 3u);
  FailureOr<bool> flag = false; // a false value is still a success
  EXPECT_TRUE(succeeded(flag));
  EXPECT_FALSE(*flag);

  // Three states are possible: absent, parsed and broken. has_value() tells only whether a parse
  // was attempted; the ParseResult inside still uses true for failure.
  OptionalParseResult absent;
  EXPECT_FALSE(absent.has_value());
  OptionalParseResult present = success();
  ASSERT_TRUE(present.has_value());
  EXPECT_FALSE(present.value()); // parsed fine
  OptionalParseResult broken = ParseResult(failure());
  // has_value() must come first, because *broken may be read only when a result is present.
  EXPECT_TRUE(broken.has_value() && *broken);
}

TEST(STLExtras, FunctionRef) {
  // A function_ref made from nullptr or {} tests false, so the callee checks it before calling.
  // With the capturing lambda, 3 + 10 gives 13.
  auto call = [](function_ref<int(int)> fn) { return fn ? fn(3) : -1; };
  int base = 10;
  EXPECT_EQ(call([&](int x) { return x + base; }), 13);
  EXPECT_EQ(call(nullptr), -1);
  EXPECT_EQ(call({}), -1);
  function_ref<void()> empty;
  EXPECT_FALSE(empty);
  std::string log;
  auto appendToLog = [&](StringRef s) { log += s; };
  function_ref<void(StringRef)> append = appendToLog; // must not outlive the lambda
  append("a");
  append("b");
  EXPECT_EQ(log, "ab");
}

TEST(STLExtras, RangeAdaptors) {
  std::vector<int> a = {1, 2, 3, 4};
  std::list<std::string> b = {"x", "y"};
  SmallVector<std::string> zipped;
  for (auto [n, s] : zip(a, b)) zipped.push_back(std::to_string(n) + s);
  EXPECT_EQ(zipped.size(), 2u); // stops at the shorter range
  EXPECT_EQ(zipped[1], "2y");
  // Both bindings alias the same element here. y * 2 is computed before x is assigned, so each
  // element doubles once: 1, 2, 3, 4 becomes 2, 4, 6, 8.
  for (auto [x, y] : zip(a, a)) x = y * 2; // references into the ranges
  EXPECT_EQ(a, (std::vector<int>{2, 4, 6, 8}));

  size_t expectedIndex = 0;
  for (auto [i, v] : enumerate(a)) {
    EXPECT_EQ(i, expectedIndex++);
    // This writes through to a, which becomes 3, 5, 7, 9. The later checks on doubled, rev and
    // a[3] rely on these values.
    v += 1;
  }
  EXPECT_EQ(a[3], 9);
  for (auto e : enumerate(b)) EXPECT_EQ(e.value(), e.index() == 0 ? "x" : "y");
  // Before C++23 a temporary passed to a function in the range expression dies before the body
  // runs, so enumerate has to hold the vector itself and not a reference to it.
  for (auto [i, v] : enumerate(SmallVector<int>{5, 6})) EXPECT_EQ(v, int(i) + 5); // a temporary range

  SmallVector<int64_t> s;
  // The upper bound is excluded, so 2 to 5 yields 2, 3, 4; seq_inclusive below includes it.
  for (int64_t i : seq<int64_t>(2, 5)) s.push_back(i);
  EXPECT_EQ(s, (SmallVector<int64_t>{2, 3, 4}));
  // Reversed bounds give an empty range, not a negative or wrapped count.
  EXPECT_TRUE(seq(5, 2).empty());
  EXPECT_EQ(seq(0, 7).size(), 7u);
  EXPECT_EQ(seq_inclusive(1, 3).size(), 3u);

  auto doubled = to_vector(map_range(a, [](int x) { return x * 2; }));
  EXPECT_EQ(doubled.size(), 4u);
  EXPECT_EQ(doubled[0], 6);
  auto copy = to_vector<2>(b);
  EXPECT_EQ(copy.size(), 2u);
  SmallVector<int> rev;
  for (int x : reverse(a)) rev.push_back(x);
  EXPECT_EQ(rev.front(), 9);
  EXPECT_EQ(to_vector(drop_begin(a)).size(), 3u);
}

TEST(STLExtras, Algorithms) {
  std::vector<int> v = {3, 1, 4, 1, 5};
  EXPECT_TRUE(all_of(v, [](int x) { return x > 0; }));
  EXPECT_TRUE(any_of(v, [](int x) { return x == 4; }));
  EXPECT_TRUE(none_of(v, [](int x) { return x > 5; }));
  EXPECT_EQ(*find_if(v, [](int x) { return x > 3; }), 4);
  EXPECT_TRUE(is_contained(v, 5));
  EXPECT_FALSE(is_contained(v, 9));
  EXPECT_TRUE(is_contained({1, 2}, 2));
  EXPECT_EQ(count_if(v, [](int x) { return x == 1; }), 2u);
  EXPECT_EQ(count(v, 1), 2u);
  // This shrinks the container as well as moving elements, unlike std::remove_if, so v really has
  // three elements afterwards.
  erase_if(v, [](int x) { return x == 1; });
  EXPECT_EQ(v, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(accumulate(v, 0), 12);

  std::string out;
  raw_string_ostream os(out);
  interleaveComma(v, os);
  os << " | ";
  // An empty range writes nothing, so the output goes straight from the first bar to 30.
  interleaveComma(std::vector<int>{}, os);
  // With a callback, interleave writes only the separators; the callback must print each element
  // itself.
  interleave(v, os, [&](int x) { os << x * 10; }, "-");
  os << " | ";
  interleave(v, os, ";");
  // os has not been flushed or destroyed yet, so this also relies on the stream having written
  // through to out.
  EXPECT_EQ(out, "3, 4, 5 | 30-40-50 | 3;4;5");
}

TEST(MathExtras, PowersLogsAndDivision) {
  EXPECT_TRUE(isPowerOf2_64(1));
  EXPECT_TRUE(isPowerOf2_64(uint64_t(1) << 63));
  EXPECT_FALSE(isPowerOf2_64(0));
  EXPECT_FALSE(isPowerOf2_64(12));
  EXPECT_EQ(Log2_64(1), 0u);
  EXPECT_EQ(Log2_64(16), 4u);
  // Log2_64 rounds down and Log2_64_Ceil rounds up: 17 lies between 16 and 32, so they give 4 and
  // 5.
  EXPECT_EQ(Log2_64(17), 4u);
  EXPECT_EQ(Log2_64(~uint64_t(0)), 63u);
  EXPECT_EQ(Log2_64_Ceil(17), 5u);
  EXPECT_EQ(divideCeil(7, 2), 4u);
  EXPECT_EQ(divideCeil(8, 2), 4u);
  EXPECT_EQ(divideCeil(0, 3), 0u);
  // C++ division truncates toward zero, giving -3 for -7 / 2. The floor is one lower when the
  // signs differ and there is a remainder, while the ceiling stays at -3.
  EXPECT_EQ(divideFloorSigned(-7, 2), -4);
  EXPECT_EQ(divideFloorSigned(7, -2), -4);
  EXPECT_EQ(divideCeilSigned(-7, 2), -3);
  EXPECT_EQ(divideCeilSigned(7, 2), 4);
  // The result is non-negative for either sign of the divisor. -7 % 3 is -1 in C++, and adding 3
  // gives 2; 7 % -3 is already 1. A floored modulo would give -2 for the second case.
  EXPECT_EQ(modSigned(-7, 3), 2);
  EXPECT_EQ(modSigned(7, -3), 1);
  EXPECT_EQ(alignTo(13, 8), 16u);
  // The result is strictly greater than the input, so 16 moves on to 32 even though it is a power
  // of two.
  EXPECT_EQ(NextPowerOf2(16), 32u);
  EXPECT_EQ(PowerOf2Ceil(17), 32u);
  EXPECT_TRUE(isInt<8>(-128));
  EXPECT_FALSE(isInt<8>(128));
  EXPECT_TRUE(isUInt<8>(255));
  EXPECT_FALSE(isUInt<8>(256));
  EXPECT_TRUE(isInt<64>(INT64_MIN));
  // One signed bit holds just -1 and 0, so 1 does not fit.
  EXPECT_TRUE(isIntN(1, -1));
  EXPECT_FALSE(isIntN(1, 1));
  // Bit 7 of 0xff is the sign bit at width 8, and copying it upwards gives -1.
  EXPECT_EQ(SignExtend64(0xff, 8), -1);
  EXPECT_EQ(maxIntN(8), 127);
  // Width 64 is an edge case because shifting a 64-bit value by 64 is undefined in C++.
  EXPECT_EQ(minIntN(64), INT64_MIN);
}

TEST(MathExtras, CheckedArithmetic) {
  // The checked functions return an optional-like result: a sum that fits compares equal to its
  // value, and an overflow tests false.
  EXPECT_EQ(checkedAdd(INT64_MAX - 1, 1), INT64_MAX);
  EXPECT_FALSE(checkedAdd(INT64_MAX, 1));
  EXPECT_FALSE(checkedAdd(INT64_MIN, -1));
  EXPECT_FALSE(checkedSub(INT64_MIN, 1));
  EXPECT_EQ(checkedMul(-4, 5), -20);
  // The product would be 2^63, one more than INT64_MAX. The next line reaches the same value from
  // two positive factors.
  EXPECT_FALSE(checkedMul(INT64_MIN, -1));
  EXPECT_FALSE(checkedMul(int64_t(1) << 32, int64_t(1) << 31));
  // 2^32 * 2^32 is 2^64, the first value that no longer fits in 64 unsigned bits.
  EXPECT_FALSE(checkedMulUnsigned(uint64_t(1) << 32, uint64_t(1) << 32));
  EXPECT_EQ(checkedAddUnsigned(1, 2), 3u);
}

TEST(Alignment, AlignAndMaybeAlign) {
  Align a(16);
  EXPECT_EQ(a.value(), 16u);
  EXPECT_EQ(a.log2(), 4u);
  EXPECT_EQ(Log2(a), 4u);
  EXPECT_EQ(sizeof(Align), 1u); // stored as its log2
  EXPECT_EQ(Align().value(), 1u);
  // 63 is the largest exponent whose power of two still fits in uint64_t.
  EXPECT_EQ(Align::fromLog2(63).value(), uint64_t(1) << 63);
  MaybeAlign none;
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(none.valueOrOne().value(), 1u);
  // Zero is not a power of two, so MaybeAlign takes it to mean that no alignment is set.
  EXPECT_FALSE(MaybeAlign(0).has_value());
  MaybeAlign sixteen(16);
  ASSERT_TRUE(sixteen.has_value());
  EXPECT_EQ(sixteen->value(), 16u);
  EXPECT_EQ(sixteen->log2(), 4u);
  EXPECT_EQ(MaybeAlign(a), sixteen);
  EXPECT_TRUE(Align(8) < Align(16));
}

TEST(TypeSize, FixedAndScalable) {
  TypeSize fixed = TypeSize::getFixed(128), scalable = TypeSize::getScalable(128);
  EXPECT_FALSE(fixed == scalable); // same count, different kind
  EXPECT_TRUE(fixed == TypeSize::getFixed(128));
  EXPECT_EQ(scalable.getKnownMinValue(), 128u);
  EXPECT_TRUE(scalable.isScalable());
  // Scaling multiplies the minimum count and keeps the kind.
  TypeSize doubled = scalable * 2;
  EXPECT_TRUE(doubled.isScalable());
  EXPECT_EQ(doubled.getKnownMinValue(), 256u);
  EXPECT_EQ((int64_t(3) * fixed).getKnownMinValue(), 384u);
  uint64_t bits = fixed; // a fixed size converts implicitly
  EXPECT_EQ(bits, 128u);
  EXPECT_EQ((fixed + TypeSize::getFixed(1)).getFixedValue(), 129u);
}

TEST(TypeSizeDeathTest, ScalableToFixedIsFatal) {
  TypeSize scalable = TypeSize::getScalable(4);
  // The conversion compiles for either kind of size, so a scalable one is caught only at run time.
  // The expected text is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH(
      {
        uint64_t v = scalable;
        (void)v;
      },
      "Cannot implicitly convert a scalable size to a fixed-width size in "
      "`TypeSize::operator ScalarTy\\(\\)`");
}

TEST(ErrorHandlingDeathTest, FatalErrorsPrintTheirText) {
  EXPECT_DEATH(report_fatal_error("Property conversion failed."), "fatal error: Property conversion failed\\.");
  // The temporary string lives until the end of the full expression, so the StringRef stays valid
  // during the call.
  EXPECT_DEATH(report_fatal_error(StringRef(std::string("Failed to infer result type(s)."))),
               "Failed to infer result type\\(s\\)\\.");
  EXPECT_DEATH(quarn_unreachable("bad kind"), "unreachable code reached: bad kind");
}

} // namespace
