// The passes behind `--test-value-bounds` and `--test-int-range-inference` (TestAnalysisPasses.h).
#include "TestAnalysisPasses.h"

#include "zolm/Analysis/IntRangeAnalysis.h"
#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Operation.h"

#include "quarn/SmallVector.h"
#include "quarn/raw_ostream.h"

#include <optional>
#include <string>

namespace zolm {
namespace test {

namespace {

// Runs two analyses on marked ops and reports what they infer as diagnostics on those ops. Both
// passes use forEachMarked to gather the ops carrying a marker attribute, handle them one by one,
// and strip the markers from each op after its report. The value-bounds pass checks the markers
// first and emits an error for unusable ones, then prints either a constant or a map with a
// description of each operand. The integer-range pass builds one analysis for the whole root and
// queries it for each result.
std::optional<presburger::BoundType> boundTypeOf(quarn::StringRef name) {
  if (name == "EQ") return presburger::BoundType::EQ;
  if (name == "LB") return presburger::BoundType::LB;
  if (name == "UB") return presburger::BoundType::UB;
  return std::nullopt;
}

/// Where the analysis stopped, without printer state: "arg<N>" or "<op name>#<N>", and the dimension.
void describe(quarn::raw_ostream &os, Value value, std::optional<int64_t> dim) {
  // Block arguments are handled first because they have no defining op to name.
  if (auto arg = quarn::dyn_cast<BlockArgument>(value))
    os << "arg" << arg.getArgNumber();
  else
    os << value.getDefiningOp()->getName().getStringRef() << "#"
       << quarn::cast<OpResult>(value).getResultNumber();
  if (dim) os << "[" << *dim << "]";
}

template <typename Fn> void forEachMarked(Operation *root, quarn::StringRef marker, Fn fn) {
  // Matches are collected before the first callback runs, so callbacks can remove attributes
  // without touching ops during the walk.
  quarn::SmallVector<Operation *, 8> marked;
  root->walk([&](Operation *op) {
    // The root itself is left out, and so are ops without results, which lets reportValueBound
    // read result 0 unconditionally.
    if (op != root && op->getDiscardableAttr(marker) && op->getNumResults() > 0) marked.push_back(op);
  });
  for (Operation *op : marked) fn(op);
}

void reportValueBound(Operation *op) {
  // The marker is known to be present because forEachMarked selected the op by it. It may still
  // not be a string, in which case kind is null and the error below is emitted.
  auto kind = quarn::dyn_cast<StringAttr>(op->getDiscardableAttr("test.bound"));
  std::optional<presburger::BoundType> type = kind ? boundTypeOf(kind.getValue()) : std::nullopt;
  if (!type) {
    op->emitError() << "test.bound must be \"EQ\", \"LB\" or \"UB\"";
    return;
  }
  Value value = op->getResult(0);
  auto dimAttr = quarn::dyn_cast_or_null<IntegerAttr>(op->getDiscardableAttr("test.dim"));
  if (dimAttr) {
    auto shaped = quarn::dyn_cast<ShapedType>(value.getType());
    // The rank may be read only after hasRank has succeeded. For a result of rank 2, dimensions 0
    // and 1 pass and 2 is rejected.
    if (!shaped || !shaped.hasRank() || dimAttr.getInt() < 0 || dimAttr.getInt() >= shaped.getRank()) {
      op->emitError() << "test.dim must name a dimension of a ranked shaped result";
      return;
    }
  } else if (!value.getType().isIndex()) {
    op->emitError() << "a bound without test.dim needs an index result";
    return;
  }
  ValueBoundsConstraintSet::Variable var =
      dimAttr ? ValueBoundsConstraintSet::Variable(value, dimAttr.getInt())
                         : ValueBoundsConstraintSet::Variable(value);

  // Only the presence of test.constant matters, not its value.
  if (op->getDiscardableAttr("test.constant")) {
    quarn::FailureOr<int64_t> bound = ValueBoundsConstraintSet::computeConstantBound(*type, var);
    if (quarn::failed(bound)) op->emitRemark() << "no constant bound";
    else op->emitRemark() << *bound;
    return;
  }
  // Stopping at block arguments leaves the bound expressed in terms of them rather than searching
  // beyond.
  auto stopAtArguments = [](Value v, std::optional<int64_t>, ValueBoundsConstraintSet &) {
    return quarn::isa<BlockArgument>(v);
  };
  AffineMap map;
  ValueBoundsConstraintSet::ValueDimList operands;
  if (quarn::failed(ValueBoundsConstraintSet::computeBound(map, operands, *type, var, stopAtArguments))) {
    op->emitRemark() << "no bound";
    return;
  }
  std::string text;
  quarn::raw_string_ostream os(text);
  map.print(os);
  // Operand i belongs to symbol si, so the order must be kept. Argument 0 without a dimension,
  // followed by dimension 1 of argument 2, appends "; s0 = arg0; s1 = arg2[1]".
  for (unsigned i = 0, e = operands.size(); i < e; ++i) {
    os << "; s" << i << " = ";
    describe(os, operands[i].first, operands[i].second);
  }
  op->emitRemark() << text;
}

} // namespace

quarn::LogicalResult runTestValueBoundsPass(Operation *root) {
  forEachMarked(root, "test.bound", [](Operation *op) {
    reportValueBound(op);
    // Removal follows the report, which reads these attributes, and also happens when the report
    // ended early with an error.
    for (const char *name : {"test.bound", "test.dim", "test.constant"}) op->removeDiscardableAttr(name);
  });
  return quarn::success();
}

quarn::LogicalResult runTestIntRangeInferencePass(Operation *root) {
  // Built once, before the loop, and shared by every lookup; the loop itself only emits remarks
  // and removes markers.
  IntRangeAnalysis analysis(root);
  forEachMarked(root, "test.ranges", [&](Operation *op) {
    for (OpResult result : op->getResults()) {
      std::optional<ConstantIntRanges> ranges = analysis.lookup(result);
      std::string text;
      quarn::raw_string_ostream os(text);
      os << "result " << result.getResultNumber() << ": ";
      // A result for which the lookup returns no range still gets its remark, so an op with two
      // results always produces two.
      if (ranges) os << *ranges;
      else os << "unknown";
      op->emitRemark() << text;
    }
    op->removeDiscardableAttr("test.ranges");
  });
  return quarn::success();
}

} // namespace test
} // namespace zolm
