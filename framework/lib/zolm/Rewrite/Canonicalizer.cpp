// The canonicalize entry point.
#include "zolm/Rewrite/Canonicalizer.h"

#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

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

namespace {
/// Runs the driver on the regions of `op`, then on each isolated op nested
/// in them that it left alone.
bool canonicalizeIsolated(Operation *op, const FrozenRewritePatternSet &patterns,
                          const GreedyRewriteConfig &config) {
  bool hasBlocks = false;
  for (Region &region : op->getRegions())
    hasBlocks |= !region.empty();
  if (!hasBlocks)
    return true;
  quarn::SmallVector<Operation *, 8> nested;
  GreedyRewriteConfig runConfig = config;
  runConfig.skippedIsolatedOps = &nested;
  bool converged = quarn::succeeded(applyPatternsGreedily(op, patterns, runConfig));
  for (Operation *isolated : nested)
    converged &= canonicalizeIsolated(isolated, patterns, config);
  return converged;
}
} // namespace

quarn::LogicalResult canonicalize(Operation *root, const FrozenRewritePatternSet &patterns,
                                  const GreedyRewriteConfig &config) {
  GreedyRewriteConfig runConfig = config;
  runConfig.skipIsolatedRegions = true;
  runConfig.scope = nullptr;
  return quarn::success(canonicalizeIsolated(root, patterns, runConfig));
}

quarn::LogicalResult canonicalize(Operation *root, const GreedyRewriteConfig &config) {
  RewritePatternSet patterns(root->getContext());
  populateCanonicalizationPatterns(root->getContext(), patterns);
  FrozenRewritePatternSet frozen(std::move(patterns));
  return canonicalize(root, frozen, config);
}

namespace {
/// Parses a pass option value; false when it is not one.
bool parseFlag(quarn::StringRef text, bool &value) {
  if (text == "true" || text == "1") {
    value = true;
    return true;
  }
  if (text == "false" || text == "0") {
    value = false;
    return true;
  }
  return false;
}

bool parseLimit(quarn::StringRef text, int64_t &value) {
  return !text.getAsInteger(10, value) && value >= GreedyRewriteConfig::kNoLimit;
}
} // namespace

quarn::LogicalResult runCanonicalizerPass(Operation *root, quarn::StringRef options,
                                          quarn::raw_ostream &log) {
  GreedyRewriteConfig config;
  quarn::StringRef rest = options;
  while (true) {
    rest = rest.ltrim(", ");
    if (rest.empty())
      break;
    size_t end = rest.find_first_of(", ");
    quarn::StringRef entry = rest.substr(0, end);
    rest = end == quarn::StringRef::npos ? quarn::StringRef() : rest.substr(end);
    auto [key, value] = entry.split('=');
    bool ok = false;
    if (key == "debug-rewrites" && !entry.contains('=')) {
      config.rewriteLog = &log;
      ok = true;
    } else if (key == "max-iterations") {
      ok = parseLimit(value, config.maxIterations);
    } else if (key == "max-rewrites") {
      ok = parseLimit(value, config.maxNumRewrites);
    } else if (key == "top-down") {
      ok = parseFlag(value, config.useTopDownTraversal);
    } else if (key == "fold") {
      ok = parseFlag(value, config.enableFolding);
    }
    if (!ok)
      return root->emitError() << "invalid canonicalize option '" << entry << "'";
  }
  // Not reaching a fixpoint leaves valid IR; the log tells it.
  (void)canonicalize(root, config);
  return quarn::success();
}

} // namespace zolm
