// The canonicalize entry point.
#include "zolm/Rewrite/Canonicalizer.h"

#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/ZolmContext.h"

#include <algorithm>

namespace zolm {

void populateCanonicalizationPatterns(ZolmContext *context, RewritePatternSet &patterns) {
  for (Dialect *dialect : context->getLoadedDialects())
    dialect->getCanonicalizationPatterns(patterns);
  // By name, so that the order of equal-benefit patterns for one root does
  // not depend on the order in which dialects were loaded.
  quarn::SmallVector<OperationName::Impl *, 0> ops = context->getRegisteredOperations();
  std::sort(ops.begin(), ops.end(), [](OperationName::Impl *a, OperationName::Impl *b) {
    return a->getName().getValue() < b->getName().getValue();
  });
  for (OperationName::Impl *op : ops)
    if (op->getDialect())
      op->getCanonicalizationPatterns(patterns, context);
}

quarn::LogicalResult canonicalize(Operation *root, const FrozenRewritePatternSet &patterns,
                                  const GreedyRewriteConfig &config) {
  // Post-order: an isolated op's body is done before the body around it.
  quarn::SmallVector<Operation *, 8> isolated;
  root->walk([&](Operation *op) {
    if (op->getNumRegions() != 0 &&
        (op == root || op->mightHaveTrait<OpTrait::IsolatedFromAbove>()))
      isolated.push_back(op);
  });

  GreedyRewriteConfig runConfig = config;
  runConfig.skipIsolatedRegions = true;
  runConfig.scope = nullptr;
  bool converged = true;
  for (Operation *op : isolated) {
    bool hasBlocks = false;
    for (Region &region : op->getRegions())
      hasBlocks |= !region.empty();
    if (!hasBlocks)
      continue;
    converged &= quarn::succeeded(applyPatternsGreedily(op, patterns, runConfig));
  }
  return quarn::success(converged);
}

quarn::LogicalResult canonicalize(Operation *root, const GreedyRewriteConfig &config) {
  RewritePatternSet patterns(root->getContext());
  populateCanonicalizationPatterns(root->getContext(), patterns);
  FrozenRewritePatternSet frozen(std::move(patterns));
  return canonicalize(root, frozen, config);
}

} // namespace zolm
