// The greedy driver: a worklist of ops, folded and rewritten to a fixpoint.
#include "zolm/Rewrite/GreedyPatternRewriteDriver.h"

#include "zolm/IR/Matchers.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Rewrite/FoldUtils.h"
#include "zolm/Rewrite/PatternApplicator.h"

#include "quarn/raw_ostream.h"

#include "absl/container/flat_hash_map.h"

#include <algorithm>
#include <vector>

namespace zolm {

namespace {

/// Ops to visit, each at most once, popped from the back. Removal leaves a
/// hole, so that an erased op is never popped.
class Worklist {
public:
  void reserve(size_t size) {
    list.reserve(size);
    positions.reserve(size);
  }
  bool empty() const { return positions.empty(); }
  void clear() {
    list.clear();
    positions.clear();
  }
  void push(Operation *op) {
    if (positions.try_emplace(op, list.size()).second)
      list.push_back(op);
  }
  Operation *pop() {
    while (!list.empty()) {
      Operation *op = list.back();
      list.pop_back();
      if (op) {
        positions.erase(op);
        return op;
      }
    }
    return nullptr;
  }
  void remove(Operation *op) {
    auto it = positions.find(op);
    if (it == positions.end())
      return;
    list[it->second] = nullptr;
    positions.erase(it);
  }

private:
  std::vector<Operation *> list;
  absl::flat_hash_map<Operation *, size_t> positions;
};

// The listener base comes first: it must exist before the rewriter base is
// handed a pointer to it.
class GreedyPatternRewriteDriver final : public RewriterBase::Listener, public PatternRewriter {
public:
  GreedyPatternRewriteDriver(ZolmContext *context, const FrozenRewritePatternSet &patterns,
                             const GreedyRewriteConfig &config, quarn::ArrayRef<Region *> regions)
      : PatternRewriter(context, static_cast<RewriterBase::Listener *>(this)), config(config),
        regions(regions.begin(), regions.end()), applicator(patterns),
        folder(context, static_cast<RewriterBase::Listener *>(this),
               scopeRegions(config, regions)) {}

  /// Runs passes to a fixpoint or the limit; success when converged.
  quarn::LogicalResult simplify(bool *changed);

private:
  static quarn::SmallVector<Region *, 2> scopeRegions(const GreedyRewriteConfig &config,
                                                      quarn::ArrayRef<Region *> regions) {
    if (config.scope)
      return {config.scope};
    return quarn::SmallVector<Region *, 2>(regions.begin(), regions.end());
  }

  bool isInScope(Region *region) const {
    if (!region)
      return false;
    if (config.scope)
      return region == config.scope;
    return std::find(regions.begin(), regions.end(), region) != regions.end();
  }

  /// Fills the worklist for one pass; true when merging constants changed
  /// the IR.
  bool populateWorklist();
  /// Works the list down; true when the IR changed.
  bool processWorklist();

  /// Adds `op` and its ancestors up to the scope; ops outside it are left.
  void addToWorklist(Operation *op);
  /// Adds the producers of `op`'s operands that may become dead or simpler
  /// once `op` is gone.
  void addOperandsToWorklist(Operation *op);

  quarn::raw_ostream *log() const { return config.rewriteLog; }

  // Listener hooks: update the worklist, then tell the user's listener.
  using RewriterBase::Listener::notifyOperationReplaced;
  void notifyOperationInserted(Operation *op, InsertPoint previous) override;
  void notifyBlockInserted(Block *block, Region *previous, Region::iterator previousIt) override;
  void notifyOperationModified(Operation *op) override;
  void notifyOperationReplaced(Operation *op, ValueRange replacement) override;
  void notifyOperationErased(Operation *op) override;
  void notifyBlockErased(Block *block) override;
  void notifyPatternBegin(const Pattern &pattern, Operation *op) override;
  void notifyPatternEnd(const Pattern &pattern, quarn::LogicalResult status) override;
  void notifyMatchFailure(Location loc,
                          quarn::function_ref<void(Diagnostic &)> reasonCallback) override;

  const GreedyRewriteConfig &config;
  quarn::SmallVector<Region *, 2> regions;
  PatternApplicator applicator;
  OperationFolder folder;
  Worklist worklist;
  const Pattern *currentPattern = nullptr;
  size_t lastPopulation = 0;
};

bool GreedyPatternRewriteDriver::populateWorklist() {
  std::vector<Operation *> ops;
  ops.reserve(lastPopulation);
  for (Region *region : regions) {
    region->walk<WalkOrder::PreOrder>([&](Operation *op) {
      ops.push_back(op);
      if (config.skipIsolatedRegions && op->getNumRegions() != 0 &&
          op->mightHaveTrait<OpTrait::IsolatedFromAbove>())
        return WalkResult::skip();
      return WalkResult::advance();
    });
  }
  lastPopulation = ops.size();

  // Known constants first, in program order, so that the first of equal
  // constants is the one kept.
  bool changed = false;
  if (config.enableFolding) {
    for (Operation *&op : ops) {
      Attribute value = detail::getConstantAttr(op);
      if (!value)
        continue;
      OperationName name = op->getName();
      if (!folder.insertKnownConstant(op, value)) {
        if (log())
          *log() << "merged constant " << name << '\n';
        op = nullptr;
        changed = true;
      }
    }
  }

  // Hoisting notified moves; the list is built afresh.
  worklist.clear();
  worklist.reserve(ops.size());
  if (config.useTopDownTraversal) {
    for (auto it = ops.rbegin(), e = ops.rend(); it != e; ++it)
      if (*it)
        worklist.push(*it);
  } else {
    for (Operation *op : ops)
      if (op)
        worklist.push(op);
  }
  return changed;
}

bool GreedyPatternRewriteDriver::processWorklist() {
  bool changed = false;
  int64_t numRewrites = 0;
  auto withinBudget = [&] {
    return config.maxNumRewrites == GreedyRewriteConfig::kNoLimit ||
           numRewrites < config.maxNumRewrites;
  };
  while (withinBudget()) {
    Operation *op = worklist.pop();
    if (!op)
      break;
    OperationName name = op->getName();

    if (isOpTriviallyDead(op)) {
      if (log())
        *log() << "erased dead " << name << '\n';
      eraseOp(op);
      changed = true;
      ++numRewrites;
      continue;
    }

    if (config.enableFolding) {
      if (Attribute value = detail::getConstantAttr(op)) {
        // Constants do not fold further; they only merge with their equals.
        if (!folder.insertKnownConstant(op, value)) {
          if (log())
            *log() << "merged constant " << name << '\n';
          changed = true;
          ++numRewrites;
          continue;
        }
      } else {
        bool inPlace = false;
        if (quarn::succeeded(folder.tryToFold(op, &inPlace))) {
          if (log())
            *log() << "folded " << name << (inPlace ? " in place" : "") << '\n';
          changed = true;
          ++numRewrites;
          continue;
        }
      }
    }

    if (const RewritePattern *pattern = applicator.matchAndRewrite(op, *this)) {
      if (log())
        *log() << "applied " << pattern->getDebugName() << " on " << name << '\n';
      changed = true;
      ++numRewrites;
    }
  }
  worklist.clear();
  return changed;
}

quarn::LogicalResult GreedyPatternRewriteDriver::simplify(bool *changed) {
  bool changedAny = false;
  bool continueRewrites = false;
  int64_t iteration = 0;
  do {
    if (config.maxIterations != GreedyRewriteConfig::kNoLimit &&
        iteration >= config.maxIterations)
      break;
    ++iteration;
    continueRewrites = populateWorklist();
    continueRewrites |= processWorklist();
    changedAny |= continueRewrites;
  } while (continueRewrites);

  if (changed)
    *changed = changedAny;
  if (log()) {
    if (continueRewrites)
      *log() << "did not converge after " << iteration << " passes\n";
    else
      *log() << "converged after " << iteration << (iteration == 1 ? " pass\n" : " passes\n");
  }
  return quarn::success(!continueRewrites);
}

void GreedyPatternRewriteDriver::addToWorklist(Operation *op) {
  quarn::SmallVector<Operation *, 8> ancestors;
  while (op) {
    ancestors.push_back(op);
    Region *region = op->getParentRegion();
    if (isInScope(region)) {
      for (Operation *ancestor : ancestors)
        worklist.push(ancestor);
      return;
    }
    op = region ? region->getParentOp() : nullptr;
  }
}

void GreedyPatternRewriteDriver::addOperandsToWorklist(Operation *op) {
  for (Value operand : op->getOperands()) {
    if (!operand)
      continue;
    Operation *producer = operand.getDefiningOp();
    if (!producer)
      continue;
    // With at most one other user left once `op` is gone, the producer may
    // be dead or simplify.
    Operation *otherUser = nullptr;
    bool manyUsers = false;
    for (Operation *user : operand.getUsers()) {
      if (user == op || user == otherUser)
        continue;
      if (!otherUser) {
        otherUser = user;
        continue;
      }
      manyUsers = true;
      break;
    }
    if (!manyUsers)
      addToWorklist(producer);
  }
}

void GreedyPatternRewriteDriver::notifyOperationInserted(Operation *op, InsertPoint previous) {
  addToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationInserted(op, previous);
}

void GreedyPatternRewriteDriver::notifyBlockInserted(Block *block, Region *previous,
                                                     Region::iterator previousIt) {
  if (config.listener)
    config.listener->notifyBlockInserted(block, previous, previousIt);
}

void GreedyPatternRewriteDriver::notifyOperationModified(Operation *op) {
  addToWorklist(op);
  if (config.listener)
    config.listener->notifyOperationModified(op);
}

void GreedyPatternRewriteDriver::notifyOperationReplaced(Operation *op, ValueRange replacement) {
  for (Value result : op->getResults())
    for (Operation *user : result.getUsers())
      addToWorklist(user);
  if (config.listener)
    config.listener->notifyOperationReplaced(op, replacement);
}

void GreedyPatternRewriteDriver::notifyOperationErased(Operation *op) {
  addOperandsToWorklist(op);
  worklist.remove(op);
  folder.notifyRemoval(op);
  if (config.listener)
    config.listener->notifyOperationErased(op);
}

void GreedyPatternRewriteDriver::notifyBlockErased(Block *block) {
  if (config.listener)
    config.listener->notifyBlockErased(block);
}

void GreedyPatternRewriteDriver::notifyPatternBegin(const Pattern &pattern, Operation *op) {
  currentPattern = &pattern;
  if (config.listener)
    config.listener->notifyPatternBegin(pattern, op);
}

void GreedyPatternRewriteDriver::notifyPatternEnd(const Pattern &pattern,
                                                  quarn::LogicalResult status) {
  currentPattern = nullptr;
  if (config.listener)
    config.listener->notifyPatternEnd(pattern, status);
}

void GreedyPatternRewriteDriver::notifyMatchFailure(
    Location loc, quarn::function_ref<void(Diagnostic &)> reasonCallback) {
  if (log()) {
    Diagnostic reason(loc, DiagnosticSeverity::Remark);
    reasonCallback(reason);
    *log() << "  match failure";
    if (currentPattern)
      *log() << " of " << currentPattern->getDebugName();
    *log() << ": " << reason.str() << '\n';
  }
  if (config.listener)
    config.listener->notifyMatchFailure(loc, reasonCallback);
}

quarn::LogicalResult runDriver(ZolmContext *context, quarn::ArrayRef<Region *> regions,
                               const FrozenRewritePatternSet &patterns,
                               const GreedyRewriteConfig &config, bool *changed) {
  GreedyPatternRewriteDriver driver(context, patterns, config, regions);
  return driver.simplify(changed);
}

} // namespace

quarn::LogicalResult applyPatternsGreedily(Region &region, const FrozenRewritePatternSet &patterns,
                                           GreedyRewriteConfig config, bool *changed) {
  Region *regions[] = {&region};
  return runDriver(region.getContext(), regions, patterns, config, changed);
}

quarn::LogicalResult applyPatternsGreedily(Operation *op, const FrozenRewritePatternSet &patterns,
                                           GreedyRewriteConfig config, bool *changed) {
  quarn::SmallVector<Region *, 2> regions;
  for (Region &region : op->getRegions())
    regions.push_back(&region);
  return runDriver(op->getContext(), regions, patterns, config, changed);
}

} // namespace zolm
