// Per-kind pattern lists and their application.
#include "zolm/Rewrite/PatternApplicator.h"

#include "zolm/IR/OpDefinition.h"

#include <algorithm>

namespace zolm {

// Builds, for each op name, one list of the patterns that may apply, best first, and tries them in
// turn on an op. The first op of a name pays for merging the frozen set's per-kind lists; later
// ops of that name find the stored result. matchAndRewrite stops at the first pattern that
// succeeds and returns it, or null when none does.
const PatternApplicator::PatternList *PatternApplicator::lookupPatternsFor(Operation *op) {
  auto it = lists.find(op->getName().getAsOpaquePointer());
  return it != lists.end() ? it->second.get() : computePatternsFor(op);
}

const PatternApplicator::PatternList *PatternApplicator::computePatternsFor(Operation *op) {
  OperationName name = op->getName();

  using Entry = FrozenRewritePatternSet::Entry;
  quarn::SmallVector<Entry, 8> merged;
  for (const Entry &entry : patterns.getOpPatterns(name.getIdentifier()))
    merged.push_back(entry);
  // Interface and trait roots are answered by the op's kind, so the answer
  // holds for every op of that name.
  for (const Entry &entry : patterns.getInterfacePatterns())
    if (detail::lookupOpInterface(op, *entry.pattern->getRootInterfaceID()))
      merged.push_back(entry);
  for (const Entry &entry : patterns.getTraitPatterns())
    if (name.hasTrait(*entry.pattern->getRootTraitID()))
      merged.push_back(entry);
  for (const Entry &entry : patterns.getAnyOpPatterns())
    merged.push_back(entry);

  // Insertion order decides between equal benefits, also across root kinds: an any-op pattern with
  // index 0 goes before a named one with index 3 if both have benefit 1, but after it if the named
  // one has benefit 2.
  std::stable_sort(merged.begin(), merged.end(), [](const Entry &a, const Entry &b) {
    if (a.pattern->getBenefit() != b.pattern->getBenefit())
      return a.pattern->getBenefit() > b.pattern->getBenefit();
    return a.insertionIndex < b.insertionIndex;
  });
  auto list = std::make_unique<PatternList>();
  list->reserve(merged.size());
  for (const Entry &entry : merged)
    list->push_back(entry.pattern);
  // The list lives on the heap, so this pointer stays good when the map grows and moves its
  // elements.
  const PatternList *stored = list.get();
  lists[name.getAsOpaquePointer()] = std::move(list);
  return stored;
}

const RewritePattern *
PatternApplicator::matchAndRewrite(Operation *op, PatternRewriter &rewriter,
                                   quarn::function_ref<bool(const Pattern &)> canApply) {
  quarn::ArrayRef<const RewritePattern *> candidates = getPatternsFor(op);
  if (candidates.empty())
    return nullptr;
  RewriterBase::Listener *listener = rewriter.getRewriteListener();
  for (const RewritePattern *pattern : candidates) {
    if (canApply && !canApply(*pattern))
      continue;
    // Set again for each candidate, since a pattern that failed may have left the insertion point
    // elsewhere.
    rewriter.setInsertionPoint(op);
    if (listener)
      listener->notifyPatternBegin(*pattern, op);
    quarn::LogicalResult result = pattern->matchAndRewrite(op, rewriter);
    if (listener)
      listener->notifyPatternEnd(*pattern, result);
    // Returns at once because a successful pattern may have erased the op, so no further candidate
    // may look at it.
    if (quarn::succeeded(result))
      return pattern;
  }
  return nullptr;
}

} // namespace zolm
