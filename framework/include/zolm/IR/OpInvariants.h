// The invariant check generated from tables
//
// `verifyInvariantsImpl` of every op class is this check, driven by the op's
// tables; it stops at the first failure, every message going through the
// op's `emitOpError`:
//   1. required properties, in record order: "requires attribute '<name>'";
//   2. attribute constraints, in declaration order;
//   3. operand groups in order: an optional group with more than one value
//      ("operand group starting at #<i> requires 0 or 1 element, but found
//      <n>"), then each value through its group's constraint;
//   4. result groups likewise ("result group starting at #...");
//   5. region constraints (`kRegionGroups`): "region #<i> ('<name>') failed
//      to verify constraint: <summary>";
//   6. type-relation predicates (`kPredicates`) in order: "failed to verify
//      that <summary>".

#ifndef ZOLM_IR_OPINVARIANTS_H
#define ZOLM_IR_OPINVARIANTS_H

#include "zolm/IR/Adaptor.h"
#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Properties.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace zolm {

class Region;

/// A constraint on one region of an op.
struct RegionConstraint {
  bool (*holds)(Region &region);
  quarn::StringRef summary;
};

struct RegionGroup {
  quarn::StringRef name;
  /// Null when the region is unconstrained.
  const RegionConstraint *constraint = nullptr;
};

namespace detail {
bool hasExactlyOneBlock(Region &region);
} // namespace detail

/// Exactly one block.
inline constexpr RegionConstraint kSizedRegionOne{&detail::hasExactlyOneBlock,
                                                  "region with 1 blocks"};

/// A type-relation predicate of op class OpT and its text.
template <typename OpT> struct OpPredicate {
  bool (*holds)(OpT op);
  quarn::StringRef summary;
};

namespace detail {

/// The value part of the invariant check for one side (operands or results):
/// optional groups hold at most one value, and every value meets its group's
/// constraint, named by its position among all values of that side.
/// `segmentSizes` is empty when the groups follow from the count.
template <const auto &Groups>
quarn::LogicalResult verifyValueGroups(Operation *op, quarn::ArrayRef<int32_t> segmentSizes,
                                       bool isOperand) {
  constexpr unsigned kNumGroups = unsigned(std::size(Groups));
  constexpr unsigned kVariable = countVariableGroups(Groups);
  constexpr unsigned kSingles = kNumGroups - kVariable;
  const unsigned numValues = isOperand ? op->getNumOperands() : op->getNumResults();
  if (segmentSizes.empty() && !groupCountFits(Groups, numValues))
    return reportGroupCount(op, Groups, numValues, isOperand);
  const unsigned share = kVariable ? (numValues - kSingles) / kVariable : 0;
  const quarn::StringRef valueKind = isOperand ? "operand" : "result";
  // One pass with a running start; segment sizes were checked by their trait.
  unsigned start = 0;
  for (unsigned index = 0; index < kNumGroups; ++index) {
    const ValueGroup &group = Groups[index];
    unsigned length = segmentSizes.empty()
                          ? (group.kind == GroupKind::Single ? 1 : share)
                          : unsigned(std::max<int32_t>(segmentSizes[index], 0));
    length = std::min(length, numValues - std::min(start, numValues));
    if (group.kind == GroupKind::Optional && length > 1)
      return reportOptionalGroupSize(op, isOperand, start, length);
    if (group.constraint) {
      for (unsigned i = start; i < start + length; ++i) {
        Type type = isOperand ? op->getOperand(i).getType() : op->getResult(i).getType();
        if (quarn::failed(group.constraint->verify(op, type, valueKind, i))) return quarn::failure();
      }
    }
    start += length;
  }
  return quarn::success();
}

/// Field `I`'s constraint check. Constraints accept a null attribute, so an absent one is not passed.
template <typename Props, size_t I, typename Emitter>
bool fieldMeetsConstraint(const Props &props, Emitter &emitter) {
  using F = FieldType<Props, I>;
  if constexpr (F::kIsSegmentSizes) {
    return true;
  } else {
    const F &f = field<Props, I>();
    const AttrConstraint *constraint = f.constraint;
    const auto &attr = F::ref(props);
    return !constraint || !attr || quarn::succeeded(constraint->verify(attr, f.name, emitter));
  }
}

template <typename OpT> quarn::LogicalResult verifyGeneratedInvariants(OpT op) {
  Operation *operation = op.getOperation();
  using Props = PropertiesOf<OpT>;

  if constexpr (numFields<Props> > 0) {
    const Props &props = op.getProperties();
    bool ok = true;
    forEachField<Props>([&](const auto &f, auto) {
      using F = std::remove_cvref_t<decltype(f)>;
      if constexpr (!F::kIsSegmentSizes && F::isRequired()) {
        if (ok && !F::ref(props)) {
          operation->emitOpError() << "requires attribute '" << f.name << "'";
          ok = false;
        }
      }
    });
    if (!ok) return quarn::failure();

    auto emitter = [operation]() { return operation->emitOpError(); };
    const bool constraintsHold = [&]<size_t... J>(std::index_sequence<J...>) {
      return (... && fieldMeetsConstraint<Props, DeclarationOrder<Props>::kOrder[J]>(props, emitter));
    }(std::make_index_sequence<DeclarationOrder<Props>::kOrder.size()>());
    if (!constraintsHold) return quarn::failure();
  }

  if constexpr (hasOperandGroups<OpT>) {
    quarn::ArrayRef<int32_t> sizes;
    if constexpr (hasSegmentSizes<Props>()) {
      const auto &stored = FieldType<Props, numFields<Props> - 1>::ref(op.getProperties());
      sizes = quarn::ArrayRef<int32_t>(stored.data(), stored.size());
    }
    if (quarn::failed(verifyValueGroups<OpT::kOperandGroups>(operation, sizes, true)))
      return quarn::failure();
  }
  if constexpr (hasResultGroups<OpT>) {
    if (quarn::failed(verifyValueGroups<OpT::kResultGroups>(operation, {}, false)))
      return quarn::failure();
  }

  if constexpr (requires { OpT::kRegionGroups; }) {
    unsigned index = 0;
    for (const RegionGroup &group : OpT::kRegionGroups) {
      if (index >= operation->getNumRegions()) break;
      if (group.constraint && group.constraint->holds &&
          !group.constraint->holds(operation->getRegion(index))) {
        operation->emitOpError() << "region #" << index << " ('" << group.name
                                 << "') failed to verify constraint: "
                                 << group.constraint->summary;
        return quarn::failure();
      }
      ++index;
    }
  }

  if constexpr (requires { OpT::kPredicates; }) {
    for (const OpPredicate<OpT> &predicate : OpT::kPredicates) {
      if (!predicate.holds(op)) {
        operation->emitOpError() << "failed to verify that " << predicate.summary;
        return quarn::failure();
      }
    }
  }
  return quarn::success();
}

} // namespace detail
} // namespace zolm

#endif // ZOLM_IR_OPINVARIANTS_H
