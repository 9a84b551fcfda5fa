// The enums of the arith dialect, each expanded from its table (the .def
// files beside this header): fast-math and integer-overflow flags (bit
// enums), the integer and float comparison predicates, and the kinds of
// atomic read-modify-write. Keywords are the textual syntax; numbers are
// what properties and bytecode store.
#ifndef ZOLM_DIALECT_ARITH_ARITHENUMS_H
#define ZOLM_DIALECT_ARITH_ARITHENUMS_H

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zolm {
namespace arith {


// Bit enums


enum class FastMathFlags : uint32_t {
  none = 0,
#define ARITH_FASTMATH_FLAG(Name, Keyword, Bit) Name = Bit,
#include "zolm/Dialect/Arith/FastMathFlags.def"
  fast = 127,
};

enum class IntegerOverflowFlags : uint32_t {
  none = 0,
#define ARITH_OVERFLOW_FLAG(Name, Keyword, Bit) Name = Bit,
#include "zolm/Dialect/Arith/IntegerOverflowFlags.def"
};

#define ARITH_BIT_ENUM_OPERATORS(E)                                                                \
  constexpr E operator|(E a, E b) { return E(uint32_t(a) | uint32_t(b)); }                         \
  constexpr E operator&(E a, E b) { return E(uint32_t(a) & uint32_t(b)); }                         \
  constexpr E operator^(E a, E b) { return E(uint32_t(a) ^ uint32_t(b)); }                         \
  constexpr E &operator|=(E &a, E b) { return a = a | b; }                                         \
  constexpr E &operator&=(E &a, E b) { return a = a & b; }                                         \
  /* Every bit of `bits` is set in `value`. */                                                     \
  constexpr bool bitEnumContainsAll(E value, E bits) { return (value & bits) == bits; }            \
  /* Some bit of `bits` is set in `value`. */                                                      \
  constexpr bool bitEnumContainsAny(E value, E bits) { return uint32_t(value & bits) != 0; }
ARITH_BIT_ENUM_OPERATORS(FastMathFlags)
ARITH_BIT_ENUM_OPERATORS(IntegerOverflowFlags)
#undef ARITH_BIT_ENUM_OPERATORS

/// The keywords of the set bits in table order, joined by ","; "none" for
/// no bit and "fast" for all fast-math bits.
std::string stringifyFastMathFlags(FastMathFlags flags);
std::string stringifyIntegerOverflowFlags(IntegerOverflowFlags flags);
/// The inverse: keywords joined by "," (spaces around them allowed), or
/// "none"/"fast"; empty on an unknown keyword.
std::optional<FastMathFlags> symbolizeFastMathFlags(quarn::StringRef text);
std::optional<IntegerOverflowFlags> symbolizeIntegerOverflowFlags(quarn::StringRef text);
/// One keyword (a bit, "none" or "fast").
std::optional<FastMathFlags> symbolizeFastMathFlag(quarn::StringRef keyword);
std::optional<IntegerOverflowFlags> symbolizeIntegerOverflowFlag(quarn::StringRef keyword);


// Value enums


enum class CmpIPredicate : uint64_t {
#define ARITH_CMPI_PREDICATE(Name, Keyword, Number) Name = Number,
#include "zolm/Dialect/Arith/CmpIPredicates.def"
};

enum class CmpFPredicate : uint64_t {
#define ARITH_CMPF_PREDICATE(Name, Keyword, Number) Name = Number,
#include "zolm/Dialect/Arith/CmpFPredicates.def"
};

enum class AtomicRMWKind : uint64_t {
#define ARITH_ATOMIC_RMW_KIND(Name, Keyword, Number) Name = Number,
#include "zolm/Dialect/Arith/AtomicRMWKinds.def"
};

/// The keyword of a value; empty for a number outside the table.
quarn::StringRef stringifyCmpIPredicate(CmpIPredicate value);
quarn::StringRef stringifyCmpFPredicate(CmpFPredicate value);
quarn::StringRef stringifyAtomicRMWKind(AtomicRMWKind value);
/// The value of a keyword, or of a number in the table.
std::optional<CmpIPredicate> symbolizeCmpIPredicate(quarn::StringRef keyword);
std::optional<CmpIPredicate> symbolizeCmpIPredicate(uint64_t number);
std::optional<CmpFPredicate> symbolizeCmpFPredicate(quarn::StringRef keyword);
std::optional<CmpFPredicate> symbolizeCmpFPredicate(uint64_t number);
std::optional<AtomicRMWKind> symbolizeAtomicRMWKind(quarn::StringRef keyword);
std::optional<AtomicRMWKind> symbolizeAtomicRMWKind(uint64_t number);
/// The largest number of each table.
uint64_t getMaxEnumValForCmpIPredicate();
uint64_t getMaxEnumValForCmpFPredicate();
uint64_t getMaxEnumValForAtomicRMWKind();


// Predicate algebra


/// The predicate that holds exactly when `pred` does not (slt -> sge).
CmpIPredicate invertPredicate(CmpIPredicate pred);
/// The predicate with its operands exchanged (slt -> sgt; eq stays eq).
CmpIPredicate swapPredicate(CmpIPredicate pred);
/// `lhs pred rhs`; both of one width.
bool applyCmpPredicate(CmpIPredicate pred, const quarn::APInt &lhs, const quarn::APInt &rhs);
/// `lhs pred rhs` under IEEE ordering; both of one semantics.
bool applyCmpPredicate(CmpFPredicate pred, const quarn::APFloat &lhs, const quarn::APFloat &rhs);

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_ARITHENUMS_H
