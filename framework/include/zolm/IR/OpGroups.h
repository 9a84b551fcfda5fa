// Operand and result group tables
//
// An op declares its operands, and its results, as ordered tables of named
// groups, each single, optional (0 or 1 value) or variadic, with the type
// constraint every value of the group must meet:
//
//   static constexpr ValueGroup kOperandGroups[] = {
//       {"source", GroupKind::Single, &kAnyVector},
//       {"dynamic_position", GroupKind::Variadic, &kIndex}};
//
// The group arithmetic, the accessors of ops and adaptors and the value part
// of the generated invariant check all follow from these tables. When the
// count alone cannot tell the groups apart (more than one group is optional
// or variadic) the op records the sizes in an `operandSegmentSizes` property
// and carries `OpTrait::AttrSizedOperandSegments`.

#ifndef ZOLM_IR_OPGROUPS_H
#define ZOLM_IR_OPGROUPS_H

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace zolm {

class Operation;
class Type;

/// A shared type constraint: on rejection it reports through the op's
/// `emitOpError` "<valueKind> #<index> must be <summary>, but got <type>"
/// and fails. `index` is the value's position among all operands (results).
struct TypeConstraint {
  quarn::LogicalResult (*verify)(Operation *op, Type type, quarn::StringRef valueKind,
                                 unsigned index);
};

enum class GroupKind : uint8_t { Single, Optional, Variadic };

struct ValueGroup {
  quarn::StringRef name;
  GroupKind kind = GroupKind::Single;
  /// Null when any type is accepted.
  const TypeConstraint *constraint = nullptr;
};

namespace detail {

template <typename OpT> constexpr bool hasOperandGroups = requires { OpT::kOperandGroups; };
template <typename OpT> constexpr bool hasResultGroups = requires { OpT::kResultGroups; };

constexpr unsigned countVariableGroups(quarn::ArrayRef<ValueGroup> groups) {
  unsigned count = 0;
  for (const ValueGroup &g : groups) count += g.kind != GroupKind::Single;
  return count;
}

/// (start, length) of group `index` when `numValues` values fill the groups
/// by count alone: each optional or variadic group takes an equal share of
/// the values the single groups leave. Malformed counts are clamped to the
/// values that exist (the invariant check reports them).
constexpr std::pair<unsigned, unsigned> groupIndexAndLength(quarn::ArrayRef<ValueGroup> groups,
                                                            unsigned index, unsigned numValues) {
  const unsigned variable = countVariableGroups(groups);
  const unsigned singles = unsigned(groups.size()) - variable;
  if (variable == 0) {
    unsigned start = std::min(index, numValues);
    return {start, index < numValues ? 1u : 0u};
  }
  const unsigned share = numValues > singles ? (numValues - singles) / variable : 0;
  unsigned variableBefore = 0;
  for (unsigned i = 0; i < index; ++i) variableBefore += groups[i].kind != GroupKind::Single;
  unsigned start = index + variableBefore * share - variableBefore;
  unsigned length = groups[index].kind == GroupKind::Single ? 1 : share;
  start = std::min(start, numValues);
  return {start, std::min(length, numValues - start)};
}

/// (start, length) of group `index` from recorded segment sizes, clamped to
/// the values that exist.
inline std::pair<unsigned, unsigned> segmentIndexAndLength(quarn::ArrayRef<int32_t> sizes,
                                                           unsigned index, unsigned numValues) {
  int64_t start = 0;
  for (unsigned i = 0; i < index; ++i) start += std::max<int32_t>(sizes[i], 0);
  int64_t length = std::max<int32_t>(sizes[index], 0);
  start = std::min<int64_t>(start, numValues);
  length = std::min<int64_t>(length, int64_t(numValues) - start);
  return {unsigned(start), unsigned(length)};
}

/// Whether `numValues` values can fill `groups` by count alone.
constexpr bool groupCountFits(quarn::ArrayRef<ValueGroup> groups, unsigned numValues) {
  const unsigned variable = countVariableGroups(groups);
  const unsigned singles = unsigned(groups.size()) - variable;
  if (variable == 0) return numValues == singles;
  return numValues >= singles && (variable == 1 || (numValues - singles) % variable == 0);
}

/// Reports why `numValues` values do not fill `groups` (OpDefinition.cpp).
quarn::LogicalResult reportGroupCount(Operation *op, quarn::ArrayRef<ValueGroup> groups,
                                      unsigned numValues, bool isOperand);
/// "<operand|result> group starting at #<start> requires 0 or 1 element, but found <n>".
quarn::LogicalResult reportOptionalGroupSize(Operation *op, bool isOperand, unsigned start,
                                             unsigned length);

} // namespace detail
} // namespace zolm

#endif // ZOLM_IR_OPGROUPS_H
