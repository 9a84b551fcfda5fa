// An immutable pattern set, indexed for application.
//
// Freezing takes over the patterns of a RewritePatternSet and sorts each
// root's list by benefit, highest first, equal benefits in insertion order.
// Patterns that cannot match are dropped. Copies share the patterns, so a
// frozen set is cheap to pass around and safe to read from several threads.
#ifndef ZOLM_REWRITE_FROZENREWRITEPATTERNSET_H
#define ZOLM_REWRITE_FROZENREWRITEPATTERNSET_H

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/PatternMatch.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <cstdint>
#include <memory>

namespace zolm {

class FrozenRewritePatternSet {
public:
  /// A pattern and its position in the set it was added to.
  struct Entry {
    const RewritePattern *pattern;
    uint32_t insertionIndex;
  };

  /// No patterns.
  FrozenRewritePatternSet();
  FrozenRewritePatternSet(RewritePatternSet &&patterns);

  /// The patterns rooted at the op named `opName`, in application order.
  quarn::ArrayRef<Entry> getOpPatterns(StringAttr opName) const;
  /// Patterns rooted at interfaces, at traits, or at any op, each list in
  /// application order.
  quarn::ArrayRef<Entry> getInterfacePatterns() const;
  quarn::ArrayRef<Entry> getTraitPatterns() const;
  quarn::ArrayRef<Entry> getAnyOpPatterns() const;

  /// Every kept pattern in insertion order.
  quarn::ArrayRef<Entry> getAllPatterns() const;
  size_t size() const { return getAllPatterns().size(); }
  bool empty() const { return size() == 0; }

private:
  struct Impl;
  std::shared_ptr<const Impl> impl;
};

} // namespace zolm

#endif // ZOLM_REWRITE_FROZENREWRITEPATTERNSET_H
