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

#include <cstdint>
#include <memory>

namespace zolm {

class PatternApplicator {
public:
  explicit PatternApplicator(const FrozenRewritePatternSet &patterns) : patterns(patterns) {}

  /// The patterns that may apply to `op`'s kind, in application order.
  quarn::ArrayRef<const RewritePattern *> getPatternsFor(Operation *op) {
    const void *name = op->getName().getAsOpaquePointer();
    CacheEntry &entry = recent[(reinterpret_cast<uintptr_t>(name) >> 4) % kCacheSize];
    if (entry.name != name) {
      entry.list = lookupPatternsFor(op);
      entry.name = name;
    }
    return *entry.list;
  }

  /// Tries the patterns for `op` in order, with the rewriter's insertion
  /// point before `op`; `canApply` (optional) may veto a pattern. The
  /// rewriter's listener hears each attempt begin and end. Returns the
  /// pattern that applied, or null.
  const RewritePattern *matchAndRewrite(Operation *op, PatternRewriter &rewriter,
                                        quarn::function_ref<bool(const Pattern &)> canApply = {});

private:
  using PatternList = quarn::SmallVector<const RewritePattern *, 2>;
  const PatternList *lookupPatternsFor(Operation *op);
  const PatternList *computePatternsFor(Operation *op);

  const FrozenRewritePatternSet &patterns;
  // Keyed by the op name's record. The map's values do not move (boxed), so
  // a small direct-mapped cache in front of it can point into them: most
  // visits then cost one compare.
  absl::flat_hash_map<const void *, std::unique_ptr<PatternList>> lists;
  static constexpr unsigned kCacheSize = 16;
  struct CacheEntry {
    const void *name = nullptr;
    const PatternList *list = nullptr;
  };
  CacheEntry recent[kCacheSize];
};

} // namespace zolm

#endif // ZOLM_REWRITE_PATTERNAPPLICATOR_H
