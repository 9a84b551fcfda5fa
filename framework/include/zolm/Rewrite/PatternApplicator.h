// Applies the patterns of a frozen set to one op at a time.
//
// For each op kind the applicator merges, once, the patterns rooted at its
// name with those rooted at an interface it implements, a trait it has, or
// any op: by benefit, highest first, then in the order they were added to
// the set. It tries them in that order and stops at the first success.
#ifndef ZOLM_REWRITE_PATTERNAPPLICATOR_H
#define ZOLM_REWRITE_PATTERNAPPLICATOR_H

#include "zolm/IR/PatternMatch.h"
#include "zolm/Rewrite/FrozenRewritePatternSet.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"

#include "absl/container/flat_hash_map.h"

namespace zolm {

class PatternApplicator {
public:
  explicit PatternApplicator(const FrozenRewritePatternSet &patterns) : patterns(patterns) {}

  /// The patterns that may apply to `op`'s kind, in application order.
  quarn::ArrayRef<const RewritePattern *> getPatternsFor(Operation *op);

  /// Tries the patterns for `op` in order, with the rewriter's insertion
  /// point before `op`; `canApply` (optional) may veto a pattern. The
  /// rewriter's listener hears each attempt begin and end. Returns the
  /// pattern that applied, or null.
  const RewritePattern *matchAndRewrite(Operation *op, PatternRewriter &rewriter,
                                        quarn::function_ref<bool(const Pattern &)> canApply = {});

private:
  const FrozenRewritePatternSet &patterns;
  // Keyed by the op name's record: one lookup per visited op.
  absl::flat_hash_map<const void *, quarn::SmallVector<const RewritePattern *, 2>> cache;
};

} // namespace zolm

#endif // ZOLM_REWRITE_PATTERNAPPLICATOR_H
