// Canonicalization: greedy folding with every loaded op's patterns.
//
// The patterns are those of every loaded dialect, then those of each
// registered op of the loaded dialects, by op name. The driver runs once per
// op that is isolated from above (the root included), outermost first, each
// run leaving the isolated ops nested in it to their own run.
#ifndef ZOLM_REWRITE_CANONICALIZER_H
#define ZOLM_REWRITE_CANONICALIZER_H

#include "zolm/IR/PatternMatch.h"
#include "zolm/Rewrite/FrozenRewritePatternSet.h"
#include "zolm/Rewrite/GreedyPatternRewriteDriver.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

namespace quarn {
class raw_ostream;
}

namespace zolm {

/// Adds the canonicalization patterns of the loaded dialects and their ops.
void populateCanonicalizationPatterns(ZolmContext *context, RewritePatternSet &patterns);

/// Canonicalizes `root` and everything nested in it with `patterns`.
/// Succeeds when every run reached a fixpoint; the IR is valid either way.
quarn::LogicalResult canonicalize(Operation *root, const FrozenRewritePatternSet &patterns,
                                  const GreedyRewriteConfig &config = GreedyRewriteConfig());
/// The same with the patterns of `populateCanonicalizationPatterns`.
quarn::LogicalResult canonicalize(Operation *root,
                                  const GreedyRewriteConfig &config = GreedyRewriteConfig());

/// The canonicalize pass of a driver tool. `options` is a list of entries
/// separated by commas or spaces: `max-iterations=N`, `max-rewrites=N`
/// (N may be -1: no limit), `top-down=true|false`, `fold=true|false`, and
/// `debug-rewrites`, which logs each fold, applied pattern, erased op and
/// the outcome of each run to `log`. Fails only on a bad option, reported
/// at `root`.
quarn::LogicalResult runCanonicalizerPass(Operation *root, quarn::StringRef options,
                                          quarn::raw_ostream &log);

} // namespace zolm

#endif // ZOLM_REWRITE_CANONICALIZER_H
