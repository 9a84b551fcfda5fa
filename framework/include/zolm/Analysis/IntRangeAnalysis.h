// Integer range inference over IR
//
// Runs `InferIntRangeInterface` forward over the ops nested in a root, in
// program order (an op before its regions, so every operand's producer has
// been seen when the operand dominates its use). Operands without an
// inferred range count as the maximal range of their storage width; results
// that an op reports more than once get the union. Values defined by ops
// without the interface, and block arguments, stay unknown.

#ifndef ZOLM_ANALYSIS_INTRANGEANALYSIS_H
#define ZOLM_ANALYSIS_INTRANGEANALYSIS_H

#include "zolm/Analysis/IntRange/ConstantIntRanges.h"
#include "zolm/IR/Value.h"

#include <absl/container/flat_hash_map.h>

#include <optional>

namespace zolm {

class Operation;

class IntRangeAnalysis {
public:
  /// Infers the ranges of the values defined inside `root` (not of its own
  /// results).
  explicit IntRangeAnalysis(Operation *root);

  /// The inferred ranges of `value`, nullopt when nothing was inferred.
  std::optional<ConstantIntRanges> lookup(Value value) const;
  /// The inferred ranges, else every value of the storage width; nullopt
  /// for values that carry no integer (width 0).
  std::optional<ConstantIntRanges> getRangesOrMax(Value value) const;

private:
  void visit(Operation *op);

  absl::flat_hash_map<Value, ConstantIntRanges> ranges;
};

} // namespace zolm

#endif // ZOLM_ANALYSIS_INTRANGEANALYSIS_H
