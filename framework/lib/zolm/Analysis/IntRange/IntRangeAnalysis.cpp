// Integer range inference over IR

#include "zolm/Analysis/IntRangeAnalysis.h"

#include "zolm/IR/Operation.h"
#include "zolm/IR/Walk.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"

#include "quarn/SmallVector.h"

using namespace zolm;

// Infers integer ranges in a single pre-order walk of the operations below root, and keeps them
// per value in ranges for later lookup. Each operation sees only what was recorded before its
// visit, and nothing is revisited when a range grows later.
IntRangeAnalysis::IntRangeAnalysis(Operation *root) {
  root->walk<WalkOrder::PreOrder>([&](Operation *op) {
    if (op != root)
      visit(op);
  });
}

void IntRangeAnalysis::visit(Operation *op) {
  auto inferrable = quarn::dyn_cast<InferIntRangeInterface>(op);
  if (!inferrable)
    return;
  quarn::SmallVector<ConstantIntRanges, 4> operandRanges;
  for (Value operand : op->getOperands()) {
    // An operand without a recorded range is passed as the full range of its width, so
    // operandRanges stays aligned with the operand numbers.
    if (std::optional<ConstantIntRanges> known = lookup(operand))
      operandRanges.push_back(*known);
    else
      operandRanges.push_back(
          ConstantIntRanges::maxRange(ConstantIntRanges::getStorageBitwidth(operand.getType())));
  }
  inferrable.inferResultRanges(operandRanges, [&](Value value, const ConstantIntRanges &result) {
    // A range of the wrong width would be misread later: it is dropped.
    if (result.getBitWidth() != ConstantIntRanges::getStorageBitwidth(value.getType()) ||
        result.getBitWidth() == 0)
      return;
    // A value may be reported more than once; the reports are merged, so [0, 3] followed by [5, 9]
    // is kept as [0, 9].
    auto [it, inserted] = ranges.try_emplace(value, result);
    if (!inserted)
      it->second = it->second.rangeUnion(result);
  });
}

std::optional<ConstantIntRanges> IntRangeAnalysis::lookup(Value value) const {
  auto it = ranges.find(value);
  if (it == ranges.end())
    return std::nullopt;
  return it->second;
}

std::optional<ConstantIntRanges> IntRangeAnalysis::getRangesOrMax(Value value) const {
  if (std::optional<ConstantIntRanges> known = lookup(value))
    return known;
  unsigned width = ConstantIntRanges::getStorageBitwidth(value.getType());
  // No width means no range to give, not even an unbounded one.
  if (width == 0)
    return std::nullopt;
  return ConstantIntRanges::maxRange(width);
}
