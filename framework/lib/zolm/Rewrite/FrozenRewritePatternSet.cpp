// Freezing a pattern set: ownership moves into shared storage and each root's
// list is sorted once.
#include "zolm/Rewrite/FrozenRewritePatternSet.h"

#include "absl/container/flat_hash_map.h"

#include <algorithm>
#include <vector>

namespace zolm {

// Takes over a pattern set and files its patterns into lists that are filled and sorted in the
// constructor and only read by the getters. Each pattern that can match gets an entry in the full
// list and in the list for its root kind. PatternApplicator later merges the per-kind lists for an
// op name and uses the entries' insertion index to break ties between them.
struct FrozenRewritePatternSet::Impl {
  std::vector<std::unique_ptr<RewritePattern>> owned;
  // Stays in insertion order; unlike the per-kind lists it is not sorted by benefit.
  quarn::SmallVector<Entry, 0> all;
  // Keyed by the uniqued name string, which stays the same when an op name
  // is registered after the pattern named it.
  absl::flat_hash_map<const void *, quarn::SmallVector<Entry, 2>> byOpName;
  quarn::SmallVector<Entry, 0> interfaceRooted;
  quarn::SmallVector<Entry, 0> traitRooted;
  quarn::SmallVector<Entry, 0> anyOp;
};

namespace {
// Puts the highest benefit first. The sort is stable, so equal benefits keep their insertion
// order: benefits 1, 2, 2 at indices 0, 1, 2 end up as indices 1, 2, 0.
void sortByBenefit(quarn::SmallVectorImpl<FrozenRewritePatternSet::Entry> &entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FrozenRewritePatternSet::Entry &a,
                      const FrozenRewritePatternSet::Entry &b) {
                     return a.pattern->getBenefit() > b.pattern->getBenefit();
                   });
}
} // namespace

FrozenRewritePatternSet::FrozenRewritePatternSet() : impl(std::make_shared<Impl>()) {}

FrozenRewritePatternSet::FrozenRewritePatternSet(RewritePatternSet &&patterns) {
  auto frozen = std::make_shared<Impl>();
  frozen->owned = std::move(patterns.getNativePatterns());
  patterns.clear();
  uint32_t index = 0;
  for (const std::unique_ptr<RewritePattern> &pattern : frozen->owned) {
    // A pattern that cannot match stays owned but gets no entry and uses up no index. If the
    // second of three is impossible to match, the other two get indices 0 and 1.
    if (pattern->getBenefit().isImpossibleToMatch())
      continue;
    Entry entry{pattern.get(), index++};
    frozen->all.push_back(entry);
    switch (pattern->getRootKindTag()) {
    case Pattern::RootKind::OperationName:
      frozen->byOpName[pattern->getRootKind()->getIdentifier().getAsOpaquePointer()].push_back(
          entry);
      break;
    case Pattern::RootKind::Interface:
      frozen->interfaceRooted.push_back(entry);
      break;
    case Pattern::RootKind::Trait:
      frozen->traitRooted.push_back(entry);
      break;
    case Pattern::RootKind::Any:
      frozen->anyOp.push_back(entry);
      break;
    }
  }
  for (auto &named : frozen->byOpName)
    sortByBenefit(named.second);
  sortByBenefit(frozen->interfaceRooted);
  sortByBenefit(frozen->traitRooted);
  sortByBenefit(frozen->anyOp);
  impl = std::move(frozen);
}

quarn::ArrayRef<FrozenRewritePatternSet::Entry>
FrozenRewritePatternSet::getOpPatterns(StringAttr opName) const {
  // Uses find rather than operator[], so that asking for a name without patterns adds no empty
  // list to the shared storage.
  auto it = impl->byOpName.find(opName.getAsOpaquePointer());
  if (it == impl->byOpName.end())
    return {};
  return it->second;
}

quarn::ArrayRef<FrozenRewritePatternSet::Entry>
FrozenRewritePatternSet::getInterfacePatterns() const {
  return impl->interfaceRooted;
}
quarn::ArrayRef<FrozenRewritePatternSet::Entry> FrozenRewritePatternSet::getTraitPatterns() const {
  return impl->traitRooted;
}
quarn::ArrayRef<FrozenRewritePatternSet::Entry> FrozenRewritePatternSet::getAnyOpPatterns() const {
  return impl->anyOp;
}
quarn::ArrayRef<FrozenRewritePatternSet::Entry> FrozenRewritePatternSet::getAllPatterns() const {
  return impl->all;
}

} // namespace zolm
