// The greedy driver: a worklist of ops, folded and rewritten to a fixpoint.
#include "zolm/Rewrite/GreedyPatternRewriteDriver.h"

#include "zolm/IR/Matchers.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Rewrite/FoldUtils.h"
#include "zolm/Rewrite/PatternApplicator.h"

#include "OpCursor.h"

#include "quarn/raw_ostream.h"

#include "absl/container/flat_hash_map.h"

#include <algorithm>
#include <vector>

namespace zolm {

namespace {

/// Ops to visit in one pass: those added since the pass began, on a stack
/// (each at most once, last in first out), then the rest of the IR in
/// visiting order, read through a cursor. Nothing is kept per op that is
/// merely visited, so a pass over IR where nothing happens is cheap.
class Worklist {
public:
  Worklist(quarn::ArrayRef<Region *> regions, bool topDown, bool skipIsolated)
      : cursor(regions, topDown, skipIsolated) {}

  void restart() {
    clear();
    cursor.restart();
  }
  void clear() {
    stack.clear();
    stackIndex.clear();
    cursor.stop();
  }
  void push(Operation *op) {
    if (stackIndex.try_emplace(op, stack.size()).second)
      stack.push_back(op);
  }
  /// The next op; `fromCursor` tells whether it is the IR's next one.
  Operation *pop(bool &fromCursor) {
    while (!stack.empty()) {
      Operation *op = stack.back();
      stack.pop_back();
      if (op) {
        stackIndex.erase(op);
        fromCursor = false;
        return op;
      }
    }
    fromCursor = true;
    return cursor.next();
  }
  /// `op` is about to be erased.
  void remove(Operation *op) {
    if (!stackIndex.empty()) {
      if (auto it = stackIndex.find(op); it != stackIndex.end()) {
        stack[it->second] = nullptr;
        stackIndex.erase(it);
      }
    }
    cursor.notifyErased(op);
  }
  /// `op` moved away from before `point` in `block`.
  void moved(Operation *op, Block *block, Block::iterator point) {
    cursor.notifyMoved(op, block, point);
  }
  bool skipsRegionsOf(Operation *op) const { return cursor.skips(op); }

private:
  OpCursor cursor;
  std::vector<Operation *> stack;
  absl::flat_hash_map<Operation *, size_t> stackIndex;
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
               scopeRegions(config, regions)),
        worklist(regions, config.useTopDownTraversal, config.skipIsolatedRegions) {}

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

  /// Merges and hoists the constants of `region` (in pre-order, leaving
  /// skipped isolated ops alone); true when that changed the IR.
  bool takeKnownConstants(Region &region);

  /// Starts a pass; true when merging constants changed the IR.
  bool populateWorklist();
  int64_t countOpsInScope() const;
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
  // Set while the folder works: the constants it creates or moves are its
  // own business and need no visit in this pass.
  bool folding = false;
  // The isolated ops whose regions this pass left alone (null once erased).
  quarn::SmallVector<Operation *, 0> skipped;
  absl::flat_hash_map<Operation *, size_t> skippedIndex;

public:
  /// The isolated ops the last pass left alone that still exist.
  void takeSkipped(quarn::SmallVectorImpl<Operation *> &result) {
    for (Operation *op : skipped)
      if (op)
        result.push_back(op);
  }
};

// Known constants are taken in program order, so that the first of equal
// constants is the one kept. Hoisting moves only the op just looked at (to
// the start of a block, behind the traversal) and merging erases only it,
// so the traversal holds on to the next op before it looks at one.
bool GreedyPatternRewriteDriver::takeKnownConstants(Region &region) {
  bool changed = false;
  for (Block &block : region) {
    for (auto it = block.begin(), end = block.end(); it != end;) {
      Operation *op = &*it++;
      if (op->getNumOperands() == 0 && op->getNumResults() == 1) {
        if (Attribute value = detail::getConstantAttr(op)) {
          OperationName name = op->getName();
          if (!folder.insertKnownConstant(op, value)) {
            if (log())
              *log() << "merged constant " << name << '\n';
            changed = true;
          }
          continue;
        }
      }
      if (op->getNumRegions() == 0 || worklist.skipsRegionsOf(op))
        continue;
      for (Region &nested : op->getRegions())
        changed |= takeKnownConstants(nested);
    }
  }
  return changed;
}

bool GreedyPatternRewriteDriver::populateWorklist() {
  // Whatever the last pass left (it may have stopped at its rewrite limit)
  // is dropped; this pass visits everything anyway.
  worklist.clear();
  skipped.clear();
  skippedIndex.clear();
  bool changed = false;
  if (config.enableFolding) {
    folding = true;
    for (Region *region : regions)
      changed |= takeKnownConstants(*region);
    folding = false;
  }
  worklist.restart();
  return changed;
}

/// Without a limit of the caller's, a pass ends after this many rewrites per
/// op in scope, counted once the pass has made kMinRewritesPerPass: no pass
/// that can terminate needs that many, and cycles end there.
constexpr int64_t kRewritesPerOp = 16;
constexpr int64_t kMinRewritesPerPass = 4096;

int64_t GreedyPatternRewriteDriver::countOpsInScope() const {
  int64_t count = 0;
  for (Region *region : regions)
    for (Block &block : *region)
      for (Operation &op : block)
        op.walk([&](Operation *) { ++count; });
  return count;
}

bool GreedyPatternRewriteDriver::processWorklist() {
  bool changed = false;
  int64_t numRewrites = 0;
  int64_t implicitLimit = kMinRewritesPerPass;
  bool counted = false;
  auto withinBudget = [&] {
    if (config.maxNumRewrites != GreedyRewriteConfig::kNoLimit)
      return numRewrites < config.maxNumRewrites;
    if (numRewrites < implicitLimit)
      return true;
    if (counted)
      return false;
    counted = true;
    implicitLimit += kRewritesPerOp * countOpsInScope();
    return numRewrites < implicitLimit;
  };
  while (withinBudget()) {
    bool fromCursor = false;
    Operation *op = worklist.pop(fromCursor);
    if (!op)
      break;
    OperationName name = op->getName();
    if (fromCursor && worklist.skipsRegionsOf(op) && skippedIndex.try_emplace(op, skipped.size()).second)
      skipped.push_back(op);

    // Most ops are used: that test is inline, the effects are not.
    bool used = op->getNumResults() != 0 && !op->getResult(0).use_empty();
    if (!used && isOpTriviallyDead(op)) {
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
        folding = true;
        bool kept = folder.insertKnownConstant(op, value);
        folding = false;
        if (!kept) {
          if (log())
            *log() << "merged constant " << name << '\n';
          changed = true;
          ++numRewrites;
          continue;
        }
      } else {
        bool inPlace = false;
        folding = true;
        bool folded = quarn::succeeded(folder.tryToFold(op, &inPlace));
        folding = false;
        if (folded) {
          if (log())
            *log() << "folded " << name << (inPlace ? " in place" : "") << '\n';
          changed = true;
          ++numRewrites;
          continue;
        }
      }
    }

    if (applicator.getPatternsFor(op).empty())
      continue;
    if (const RewritePattern *pattern = applicator.matchAndRewrite(op, *this)) {
      if (log())
        *log() << "applied " << pattern->getDebugName() << " on " << name << '\n';
      changed = true;
      ++numRewrites;
    }
  }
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
  if (previous.isSet())
    worklist.moved(op, previous.getBlock(), previous.getPoint());
  if (!folding)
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
  if (!skippedIndex.empty()) {
    if (auto it = skippedIndex.find(op); it != skippedIndex.end()) {
      skipped[it->second] = nullptr;
      skippedIndex.erase(it);
    }
  }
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
  quarn::LogicalResult result = driver.simplify(changed);
  if (config.skippedIsolatedOps)
    driver.takeSkipped(*config.skippedIsolatedOps);
  return result;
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
