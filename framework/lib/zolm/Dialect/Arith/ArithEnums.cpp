// Keywords, numbers and the predicate algebra, all expanded from the tables.

#include "zolm/Dialect/Arith/ArithEnums.h"

#include <algorithm>

namespace zolm {
namespace arith {

namespace {
// Converts arith flags and predicates between enum values, keywords and numbers, and evaluates or
// rewrites compare predicates. Most conversions are made by defining a row macro and including a
// .def table, so one table row feeds the stringifier, the symbolizer and, for predicates and
// atomic kinds, the largest valid number. Flag sets go through symbolizeBits, which trims each
// comma-separated piece and passes it to the single-keyword lookup. Inverting, swapping and
// applying predicates are written out by hand, so a new predicate needs a case in those switches
// as well as a table row.
quarn::StringRef trim(quarn::StringRef text) {
  while (!text.empty() && text.front() == ' ') text = text.drop_front();
  while (!text.empty() && text.back() == ' ') text = text.drop_back();
  return text;
}

/// Splits `text` at commas and ors the bits of the keywords.
template <typename E>
std::optional<E> symbolizeBits(quarn::StringRef text, std::optional<E> (*one)(quarn::StringRef)) {
  E result = E(0);
  while (true) {
    // Without a comma this is npos, and substr(0, npos) then takes all the remaining text as the
    // last piece. For "x, y" the pieces are "x" and " y", the second trimmed to "y".
    size_t comma = text.find(',');
    std::optional<E> bit = one(trim(text.substr(0, comma)));
    // One unknown keyword rejects the whole text; bits gathered so far are dropped.
    if (!bit) return std::nullopt;
    result = result | *bit;
    // Must come before the next substr: npos + 1 wraps to 0, which would leave the text unchanged
    // and loop forever.
    if (comma == quarn::StringRef::npos) return result;
    text = text.substr(comma + 1);
  }
}
} // namespace

std::string stringifyFastMathFlags(FastMathFlags flags) {
  if (flags == FastMathFlags::none) return "none";
  // Tested before the table is expanded, so that the full set prints as one word and not as a list
  // of its flags.
  if (flags == FastMathFlags::fast) return "fast";
  std::string text;
// Expands to one test per table row, so the output order is the table order and not the order in
// which flags were written. The comma goes in only when text is already there, which avoids a
// leading one.
#define ARITH_FASTMATH_FLAG(Name, Keyword, Bit)                                                    \
  if (bitEnumContainsAll(flags, FastMathFlags::Name)) {                                            \
    if (!text.empty()) text += ',';                                                                \
    text += Keyword;                                                                               \
  }
#include "zolm/Dialect/Arith/FastMathFlags.def"
  return text;
}

std::string stringifyIntegerOverflowFlags(IntegerOverflowFlags flags) {
  if (flags == IntegerOverflowFlags::none) return "none";
  std::string text;
// Same scheme as for the fast-math flags, but there is no short word for the full set, so it
// prints as a list.
#define ARITH_OVERFLOW_FLAG(Name, Keyword, Bit)                                                    \
  if (bitEnumContainsAll(flags, IntegerOverflowFlags::Name)) {                                     \
    if (!text.empty()) text += ',';                                                                \
    text += Keyword;                                                                               \
  }
#include "zolm/Dialect/Arith/IntegerOverflowFlags.def"
  return text;
}

// Accepts exactly one keyword, with no commas or spaces around it. The attribute parser calls it
// for each list item, and symbolizeFastMathFlags for each piece of a text.
std::optional<FastMathFlags> symbolizeFastMathFlag(quarn::StringRef keyword) {
  if (keyword == "none") return FastMathFlags::none;
  if (keyword == "fast") return FastMathFlags::fast;
#define ARITH_FASTMATH_FLAG(Name, Keyword, Bit)                                                    \
  if (keyword == Keyword) return FastMathFlags::Name;
#include "zolm/Dialect/Arith/FastMathFlags.def"
  return std::nullopt;
}

std::optional<IntegerOverflowFlags> symbolizeIntegerOverflowFlag(quarn::StringRef keyword) {
  // Handled by hand here, as in the stringifier, so that the word printed for the empty set can be
  // read back.
  if (keyword == "none") return IntegerOverflowFlags::none;
#define ARITH_OVERFLOW_FLAG(Name, Keyword, Bit)                                                    \
  if (keyword == Keyword) return IntegerOverflowFlags::Name;
#include "zolm/Dialect/Arith/IntegerOverflowFlags.def"
  return std::nullopt;
}

// Takes a whole list such as the stringifier produces; spaces around the commas are allowed.
std::optional<FastMathFlags> symbolizeFastMathFlags(quarn::StringRef text) {
  return symbolizeBits<FastMathFlags>(text, &symbolizeFastMathFlag);
}

std::optional<IntegerOverflowFlags> symbolizeIntegerOverflowFlags(quarn::StringRef text) {
  return symbolizeBits<IntegerOverflowFlags>(text, &symbolizeIntegerOverflowFlag);
}

quarn::StringRef stringifyCmpIPredicate(CmpIPredicate value) {
  // There is no default case, so a compiler can warn when an enumerator is missing. A number
  // outside the enum falls through to the empty result.
  switch (value) {
#define ARITH_CMPI_PREDICATE(Name, Keyword, Number)                                                \
  case CmpIPredicate::Name:                                                                        \
    return Keyword;
#include "zolm/Dialect/Arith/CmpIPredicates.def"
  }
  return {};
}

quarn::StringRef stringifyCmpFPredicate(CmpFPredicate value) {
  switch (value) {
#define ARITH_CMPF_PREDICATE(Name, Keyword, Number)                                                \
  case CmpFPredicate::Name:                                                                        \
    return Keyword;
#include "zolm/Dialect/Arith/CmpFPredicates.def"
  }
  return {};
}

quarn::StringRef stringifyAtomicRMWKind(AtomicRMWKind value) {
  switch (value) {
#define ARITH_ATOMIC_RMW_KIND(Name, Keyword, Number)                                               \
  case AtomicRMWKind::Name:                                                                        \
    return Keyword;
#include "zolm/Dialect/Arith/AtomicRMWKinds.def"
  }
  return {};
}

// The keyword must match a table entry exactly, including case.
std::optional<CmpIPredicate> symbolizeCmpIPredicate(quarn::StringRef keyword) {
#define ARITH_CMPI_PREDICATE(Name, Keyword, Number)                                                \
  if (keyword == Keyword) return CmpIPredicate::Name;
#include "zolm/Dialect/Arith/CmpIPredicates.def"
  return std::nullopt;
}

std::optional<CmpIPredicate> symbolizeCmpIPredicate(uint64_t number) {
  // Only the upper bound is tested, so the cast relies on the table numbering its rows from 0
  // without gaps.
  if (number > getMaxEnumValForCmpIPredicate()) return std::nullopt;
  return CmpIPredicate(number);
}

std::optional<CmpFPredicate> symbolizeCmpFPredicate(quarn::StringRef keyword) {
#define ARITH_CMPF_PREDICATE(Name, Keyword, Number)                                                \
  if (keyword == Keyword) return CmpFPredicate::Name;
#include "zolm/Dialect/Arith/CmpFPredicates.def"
  return std::nullopt;
}

std::optional<CmpFPredicate> symbolizeCmpFPredicate(uint64_t number) {
  // As for the integer predicates, each number up to the limit must belong to a table row.
  if (number > getMaxEnumValForCmpFPredicate()) return std::nullopt;
  return CmpFPredicate(number);
}

std::optional<AtomicRMWKind> symbolizeAtomicRMWKind(quarn::StringRef keyword) {
#define ARITH_ATOMIC_RMW_KIND(Name, Keyword, Number)                                               \
  if (keyword == Keyword) return AtomicRMWKind::Name;
#include "zolm/Dialect/Arith/AtomicRMWKinds.def"
  return std::nullopt;
}

std::optional<AtomicRMWKind> symbolizeAtomicRMWKind(uint64_t number) {
  // Checked before the cast, so larger numbers never become an enum value.
  if (number > getMaxEnumValForAtomicRMWKind()) return std::nullopt;
  return AtomicRMWKind(number);
}

// Computed from the table, so the limit follows when a row is added. The attribute constraint for
// cmpi predicates uses it as well.
uint64_t getMaxEnumValForCmpIPredicate() {
  uint64_t max = 0;
#define ARITH_CMPI_PREDICATE(Name, Keyword, Number) max = std::max<uint64_t>(max, Number);
#include "zolm/Dialect/Arith/CmpIPredicates.def"
  return max;
}

uint64_t getMaxEnumValForCmpFPredicate() {
  uint64_t max = 0;
#define ARITH_CMPF_PREDICATE(Name, Keyword, Number) max = std::max<uint64_t>(max, Number);
#include "zolm/Dialect/Arith/CmpFPredicates.def"
  return max;
}

uint64_t getMaxEnumValForAtomicRMWKind() {
  uint64_t max = 0;
#define ARITH_ATOMIC_RMW_KIND(Name, Keyword, Number) max = std::max<uint64_t>(max, Number);
#include "zolm/Dialect/Arith/AtomicRMWKinds.def"
  return max;
}

// Gives the predicate that is true exactly when the given one is false on the same operands: 3 slt
// 5 is true and 3 sge 5 is false. Signedness is kept, and inverting twice returns the original.
// The pattern that removes a negated cmpi relies on this.
CmpIPredicate invertPredicate(CmpIPredicate pred) {
  switch (pred) {
  case CmpIPredicate::eq:
    return CmpIPredicate::ne;
  case CmpIPredicate::ne:
    return CmpIPredicate::eq;
  case CmpIPredicate::slt:
    return CmpIPredicate::sge;
  case CmpIPredicate::sle:
    return CmpIPredicate::sgt;
  case CmpIPredicate::sgt:
    return CmpIPredicate::sle;
  case CmpIPredicate::sge:
    return CmpIPredicate::slt;
  case CmpIPredicate::ult:
    return CmpIPredicate::uge;
  case CmpIPredicate::ule:
    return CmpIPredicate::ugt;
  case CmpIPredicate::ugt:
    return CmpIPredicate::ule;
  case CmpIPredicate::uge:
    return CmpIPredicate::ult;
  }
  return pred;
}

// Gives the predicate to use after the two operands change places: 3 slt 5 becomes 5 sgt 3, both
// true. This is not inversion: sle swaps to sge but inverts to sgt.
CmpIPredicate swapPredicate(CmpIPredicate pred) {
  switch (pred) {
  case CmpIPredicate::eq:
  case CmpIPredicate::ne:
    // Equality and inequality do not depend on operand order.
    return pred;
  case CmpIPredicate::slt:
    return CmpIPredicate::sgt;
  case CmpIPredicate::sle:
    return CmpIPredicate::sge;
  case CmpIPredicate::sgt:
    return CmpIPredicate::slt;
  case CmpIPredicate::sge:
    return CmpIPredicate::sle;
  case CmpIPredicate::ult:
    return CmpIPredicate::ugt;
  case CmpIPredicate::ule:
    return CmpIPredicate::uge;
  case CmpIPredicate::ugt:
    return CmpIPredicate::ult;
  case CmpIPredicate::uge:
    return CmpIPredicate::ule;
  }
  return pred;
}

// Both values must have the same bit width, as APInt comparisons require. The predicate alone
// decides how the bits are read: for 8-bit 0xFF and 1, slt is true (-1 < 1) while ult is false
// (255 < 1).
bool applyCmpPredicate(CmpIPredicate pred, const quarn::APInt &lhs, const quarn::APInt &rhs) {
  switch (pred) {
  case CmpIPredicate::eq:
    return lhs.eq(rhs);
  case CmpIPredicate::ne:
    return lhs.ne(rhs);
  case CmpIPredicate::slt:
    return lhs.slt(rhs);
  case CmpIPredicate::sle:
    return lhs.sle(rhs);
  case CmpIPredicate::sgt:
    return lhs.sgt(rhs);
  case CmpIPredicate::sge:
    return lhs.sge(rhs);
  case CmpIPredicate::ult:
    return lhs.ult(rhs);
  case CmpIPredicate::ule:
    return lhs.ule(rhs);
  case CmpIPredicate::ugt:
    return lhs.ugt(rhs);
  case CmpIPredicate::uge:
    return lhs.uge(rhs);
  }
  return false;
}

bool applyCmpPredicate(CmpFPredicate pred, const quarn::APFloat &lhs, const quarn::APFloat &rhs) {
  using R = quarn::APFloat::cmpResult;
  // One comparison gives one of four outcomes, and each case below is a test on it. The outcome is
  // unordered when either side is NaN, so NaN is not even equal to itself.
  R result = lhs.compare(rhs);
  bool unordered = result == R::cmpUnordered;
  switch (pred) {
  case CmpFPredicate::AlwaysFalse:
    return false;
  // The O predicates are false on NaN and the U ones true. With NaN and 1.0, OLT gives false and
  // ULT gives true.
  case CmpFPredicate::OEQ:
    return result == R::cmpEqual;
  case CmpFPredicate::OGT:
    return result == R::cmpGreaterThan;
  case CmpFPredicate::OGE:
    return result == R::cmpGreaterThan || result == R::cmpEqual;
  case CmpFPredicate::OLT:
    return result == R::cmpLessThan;
  case CmpFPredicate::OLE:
    return result == R::cmpLessThan || result == R::cmpEqual;
  case CmpFPredicate::ONE:
    // Ordering has to be tested explicitly, because an unordered outcome also differs from
    // cmpEqual.
    return !unordered && result != R::cmpEqual;
  case CmpFPredicate::ORD:
    return !unordered;
  case CmpFPredicate::UEQ:
    return unordered || result == R::cmpEqual;
  case CmpFPredicate::UGT:
    return unordered || result == R::cmpGreaterThan;
  case CmpFPredicate::UGE:
    return unordered || result != R::cmpLessThan;
  case CmpFPredicate::ULT:
    return unordered || result == R::cmpLessThan;
  case CmpFPredicate::ULE:
    return unordered || result != R::cmpGreaterThan;
  case CmpFPredicate::UNE:
    // No separate NaN test is needed, since unordered already counts as not equal.
    return result != R::cmpEqual;
  case CmpFPredicate::UNO:
    return unordered;
  case CmpFPredicate::AlwaysTrue:
    return true;
  }
  return false;
}

} // namespace arith
} // namespace zolm
