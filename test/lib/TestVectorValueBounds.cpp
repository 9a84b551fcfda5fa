// The pass behind `--test-scalable-bounds` (TestVectorValueBounds.h).
#include "TestVectorValueBounds.h"

#include "vector/ScalableValueBoundsConstraintSet.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Operation.h"

#include "quarn/raw_ostream.h"

#include <string>

namespace zolm {
namespace test {

namespace {

// Runs scalable bound queries on marked ops and prints each answer as a remark on the op itself.
// The walk first collects the marked ops. Then `reportBound` decodes one op's attributes into a
// query and formats the result, and the markers are stripped from that op before the next one is
// handled.
std::optional<presburger::BoundType> boundTypeOf(quarn::StringRef name) {
  if (name == "EQ") return presburger::BoundType::EQ;
  if (name == "LB") return presburger::BoundType::LB;
  if (name == "UB") return presburger::BoundType::UB;
  return std::nullopt;
}

uint32_t readBound(Operation *op, quarn::StringRef name, uint32_t fallback) {
  auto attr = quarn::dyn_cast_or_null<IntegerAttr>(op->getDiscardableAttr(name));
  return attr ? uint32_t(attr.getInt()) : fallback;
}

void reportBound(Operation *op) {
  // The cast relies on the filter in the walk below, which admits ops whose `test.bound` is a
  // string and which have a result 0 to query.
  auto kind = quarn::cast<StringAttr>(op->getDiscardableAttr("test.bound"));
  // An unknown name stands for a bound type outside the three, which the query must refuse.
  std::optional<presburger::BoundType> type = boundTypeOf(kind.getValue());
  presburger::BoundType boundType = type ? *type : presburger::BoundType(3);
  std::optional<int64_t> dim;
  if (auto dimAttr = quarn::dyn_cast_or_null<IntegerAttr>(op->getDiscardableAttr("test.dim")))
    dim = dimAttr.getInt();
  ValueBoundsOptions options;
  // Presence decides, not the value: `test.closed_ub = false` also selects closed upper bounds.
  options.setClosedUpperBound(bool(op->getDiscardableAttr("test.closed_ub")));

  auto bound = vector::ScalableValueBoundsConstraintSet::computeScalableBound(
      op->getResult(0), dim, readBound(op, "test.vscale_min", 1), readBound(op, "test.vscale_max", 16),
      boundType, options);
  if (quarn::failed(bound)) {
    op->emitRemark() << "no bound";
    return;
  }
  std::string text;
  quarn::raw_string_ostream os(text);
  bound->map.print(os);
  os << ": ";
  std::optional<vector::ScalableBoundSize> size = bound->getSize();
  if (!size) os << "none";
  else if (size->scalable) os << size->size << " x vscale";
  else os << size->size;
  op->emitRemark() << text;
}

} // namespace

quarn::LogicalResult runTestScalableValueBoundsPass(Operation *root) {
  quarn::SmallVector<Operation *, 8> marked;
  root->walk([&](Operation *op) {
    if (quarn::isa_and_nonnull<StringAttr>(op->getDiscardableAttr("test.bound")) &&
        op->getNumResults() > 0)
      marked.push_back(op);
  });
  // Attributes are erased in this second loop, so the walk above sees unmodified ops. An op the
  // filter skipped, such as one without results, keeps its markers.
  for (Operation *op : marked) {
    reportBound(op);
    for (const char *name : {"test.bound", "test.dim", "test.vscale_min", "test.vscale_max",
                             "test.closed_ub"})
      op->removeDiscardableAttr(name);
  }
  // A query without an answer shows up as a "no bound" remark and does not fail the pass.
  return quarn::success();
}

} // namespace test
} // namespace zolm
