// The greedy rewrite driver: folds and patterns to a fixpoint.
//
// A pass visits every op of the regions in program order (an op before the
// ops nested in it; the reverse for bottom-up), first taking in the known
// constants, which are merged and hoisted (OperationFolder). For each op:
// erase it when it is trivially dead (no uses, no memory effects, nothing
// in its regions with any); else fold it; else try the patterns that may
// apply, by benefit and then in the order they were added, until one
// succeeds. Ops that were created, changed or moved, the users of replaced
// values and the producers of erased ops' operands are visited next, before
// the rest of the pass (constants the folder creates wait for the next
// pass). Passes repeat until one changes nothing or the iteration limit is
// reached.
#ifndef ZOLM_REWRITE_GREEDYPATTERNREWRITEDRIVER_H
#define ZOLM_REWRITE_GREEDYPATTERNREWRITEDRIVER_H

#include "zolm/IR/PatternMatch.h"
#include "zolm/Rewrite/FrozenRewritePatternSet.h"

#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"

#include <cstdint>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class GreedyRewriteConfig {
public:
  static constexpr int64_t kNoLimit = -1;

  /// Program order (true) or its reverse, ops nested in an op before it.
  bool useTopDownTraversal = true;
  /// Whether ops are folded (and constants uniqued and hoisted).
  bool enableFolding = true;
  /// Passes over the region at most; kNoLimit for no limit.
  int64_t maxIterations = 10;
  /// Successful folds, rewrites and erasures in one pass at most. kNoLimit
  /// sets no count, but a pass still ends once it has made many times more
  /// rewrites than there are ops (folds or patterns that keep undoing each
  /// other, or keep claiming a change around a cycle of a graph region).
  int64_t maxNumRewrites = kNoLimit;
  /// Ops outside this region are never visited (default: the region the
  /// driver runs on).
  Region *scope = nullptr;
  /// Leave the regions of nested ops isolated from above to a run of their
  /// own: they are not visited.
  bool skipIsolatedRegions = false;
  /// With skipIsolatedRegions: receives the isolated ops whose regions the
  /// last pass left alone and that still exist at the end.
  quarn::SmallVectorImpl<Operation *> *skippedIsolatedOps = nullptr;
  /// Told of every change, after the driver saw it.
  RewriterBase::Listener *listener = nullptr;
  /// Where to write one line per fold, applied pattern, erased op and the
  /// outcome (test logging); null for none.
  quarn::raw_ostream *rewriteLog = nullptr;
};

/// Rewrites the ops in `region` with `patterns` and folding. Succeeds when
/// a fixpoint was reached within the limits; `changed` (optional) tells
/// whether the IR changed.
quarn::LogicalResult applyPatternsGreedily(Region &region, const FrozenRewritePatternSet &patterns,
                                           GreedyRewriteConfig config = GreedyRewriteConfig(),
                                           bool *changed = nullptr);

/// The same on each region of `op` (which itself is not rewritten).
quarn::LogicalResult applyPatternsGreedily(Operation *op, const FrozenRewritePatternSet &patterns,
                                           GreedyRewriteConfig config = GreedyRewriteConfig(),
                                           bool *changed = nullptr);

} // namespace zolm

#endif // ZOLM_REWRITE_GREEDYPATTERNREWRITEDRIVER_H
