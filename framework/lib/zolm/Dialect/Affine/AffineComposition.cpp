// Composition of affine.apply chains: map canonicalization and constant
// differences.

#include "zolm/Dialect/Affine/AffineOps.h"

#include "zolm/Dialect/Utils/StaticValueUtils.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

namespace zolm {
namespace affine {

namespace {

/// The application's result expression over its operand expressions, when
/// the op is well formed.
AffineExpr applyTo(AffineApplyOp apply, quarn::function_ref<AffineExpr(Value, bool)> operandExpr) {
  AffineMap map = apply.getAffineMap();
  OperandRange operands = apply.getMapOperands();
  if (!map || map.getNumResults() != 1 || operands.size() != map.getNumInputs()) return {};
  quarn::SmallVector<AffineExpr, 4> dims, symbols;
  for (unsigned i = 0; i < map.getNumInputs(); ++i) {
    bool isSymbol = i >= map.getNumDims();
    (isSymbol ? symbols : dims).push_back(operandExpr(operands[i], isSymbol));
  }
  return map.getResult(0).replaceDimsAndSymbols(dims, symbols);
}

} // namespace

namespace {

/// Whether every result can be written in the textual syntax: a product
/// needs a side without dimensions, a division or remainder a divisor
/// without dimensions that is not the constant 0.
bool isRepresentable(AffineMap map) {
  bool ok = true;
  for (AffineExpr result : map.getResults())
    result.walk([&](AffineExpr expr) {
      auto binary = quarn::dyn_cast<AffineBinaryOpExpr>(expr);
      if (!binary) return;
      AffineExpr lhs = binary.getLHS(), rhs = binary.getRHS();
      if (expr.getKind() == AffineExprKind::Add) return;
      if (expr.getKind() == AffineExprKind::Mul)
        ok = ok && (lhs.isSymbolicOrConstant() || rhs.isSymbolicOrConstant());
      else
        ok = ok && rhs.isSymbolicOrConstant() && rhs != 0;
    });
  return ok;
}

/// One attempt of canonicalizeMapAndOperands. Without `mergeKinds` a value
/// that is both a dimension and a symbol operand keeps both inputs.
AffineMap canonicalizeOnce(AffineMap map, quarn::ArrayRef<Value> operands, bool composeProducers,
                           bool useConstants, bool mergeKinds,
                           quarn::SmallVectorImpl<Value> &newOperands) {
  ZolmContext *ctx = map.getContext();
  // New inputs in order of first use.
  quarn::SmallVector<Value, 4> newDims, newSymbols;
  absl::flat_hash_map<std::pair<Value, bool>, AffineExpr> inputOf;
  auto leaf = [&](Value value, bool asSymbol) -> AffineExpr {
    if (useConstants)
      if (std::optional<int64_t> constant = getConstantIntValue(value))
        return getAffineConstantExpr(*constant, ctx);
    if (mergeKinds)
      if (auto it = inputOf.find({value, !asSymbol}); it != inputOf.end()) return it->second;
    auto [it, inserted] = inputOf.try_emplace({value, asSymbol});
    if (inserted) {
      it->second = asSymbol ? getAffineSymbolExpr(unsigned(newSymbols.size()), ctx)
                            : getAffineDimExpr(unsigned(newDims.size()), ctx);
      (asSymbol ? newSymbols : newDims).push_back(value);
    }
    return it->second;
  };

  quarn::SmallVector<AffineExpr, 4> dimReplacements, symbolReplacements;
  for (unsigned i = 0; i < map.getNumInputs(); ++i) {
    bool isSymbol = i >= map.getNumDims();
    AffineExpr replacement;
    if (composeProducers)
      if (auto producer = operands[i].getDefiningOp<AffineApplyOp>())
        replacement = applyTo(producer, leaf);
    if (!replacement) replacement = leaf(operands[i], isSymbol);
    (isSymbol ? symbolReplacements : dimReplacements).push_back(replacement);
  }
  quarn::SmallVector<AffineExpr, 4> results;
  for (AffineExpr result : map.getResults())
    results.push_back(result.replaceDimsAndSymbols(dimReplacements, symbolReplacements));
  AffineMap newMap =
      AffineMap::get(unsigned(newDims.size()), unsigned(newSymbols.size()), results, ctx);

  // Inputs the simplified results no longer use go away.
  quarn::SmallBitVector unusedDims = getUnusedDimsBitVector({newMap});
  quarn::SmallBitVector unusedSymbols = getUnusedSymbolsBitVector({newMap});
  newOperands.clear();
  for (size_t i = 0; i < newDims.size(); ++i)
    if (!unusedDims.test(unsigned(i))) newOperands.push_back(newDims[i]);
  for (size_t i = 0; i < newSymbols.size(); ++i)
    if (!unusedSymbols.test(unsigned(i))) newOperands.push_back(newSymbols[i]);
  return compressSymbols(compressDims(newMap, unusedDims), unusedSymbols);
}

} // namespace

bool canonicalizeMapAndOperands(AffineMap &map, quarn::SmallVectorImpl<Value> &operands,
                                bool composeProducers) {
  if (!map || map.getNumInputs() != operands.size()) return false;
  // Composition, constants and merged operands can each turn a valid map
  // into one the syntax cannot state (`d0 * d1`, `d0 floordiv 0`): step back
  // until the result is representable. Renaming inputs of one kind always is.
  quarn::SmallVector<Value, 4> newOperands;
  AffineMap newMap = canonicalizeOnce(map, operands, composeProducers, true, true, newOperands);
  if (!isRepresentable(newMap))
    newMap = canonicalizeOnce(map, operands, false, true, true, newOperands);
  if (!isRepresentable(newMap))
    newMap = canonicalizeOnce(map, operands, false, false, false, newOperands);
  if (!isRepresentable(newMap)) return false;

  bool changed = newMap != map || ValueRange(newOperands) != ValueRange(operands);
  map = newMap;
  operands.assign(newOperands.begin(), newOperands.end());
  return changed;
}

namespace {

/// Expressions of index values over the values that are not `affine.apply`
/// results (each its own dimension), constants folded in. Each value is
/// composed once; chains are walked without recursion.
class FullComposer {
public:
  explicit FullComposer(ZolmContext *ctx) : ctx(ctx) {}

  AffineExpr get(Value root) {
    quarn::SmallVector<std::pair<Value, bool>, 16> stack;  // (value, operands queued)
    stack.push_back({root, false});
    while (!stack.empty()) {
      auto [value, queued] = stack.back();
      if (exprs.contains(value)) {
        stack.pop_back();
        continue;
      }
      auto apply = value.getDefiningOp<AffineApplyOp>();
      if (!apply) {
        exprs[value] = leaf(value);
        stack.pop_back();
        continue;
      }
      if (!queued) {
        stack.back().second = true;
        inProgress.insert(value);
        for (Value operand : apply.getMapOperands())
          if (!exprs.contains(operand) && !inProgress.contains(operand))
            stack.push_back({operand, false});
        continue;
      }
      // An operand still in progress lies on a cycle (graph regions only):
      // it stands for an unknown of its own, which keeps the result sound.
      AffineExpr expr = applyTo(apply, [&](Value operand, bool) -> AffineExpr {
        auto it = exprs.find(operand);
        return it != exprs.end() ? it->second : freshDim();
      });
      exprs[value] = expr ? expr : leaf(value);
      inProgress.erase(value);
      stack.pop_back();
    }
    return exprs[root];
  }

private:
  AffineExpr freshDim() { return getAffineDimExpr(numDims++, ctx); }
  AffineExpr leaf(Value value) {
    if (std::optional<int64_t> constant = getConstantIntValue(value))
      return getAffineConstantExpr(*constant, ctx);
    return freshDim();
  }

  ZolmContext *ctx;
  unsigned numDims = 0;
  absl::flat_hash_map<Value, AffineExpr> exprs;
  absl::flat_hash_set<Value> inProgress;
};

} // namespace

quarn::FailureOr<int64_t> fullyComposeAndComputeConstantDelta(Value a, Value b) {
  if (!a || !b) return quarn::failure();
  if (a == b) return int64_t(0);
  FullComposer composer(a.getContext());
  AffineExpr exprA = composer.get(a);
  AffineExpr exprB = composer.get(b);
  if (auto delta = quarn::dyn_cast<AffineConstantExpr>(exprA - exprB)) return delta.getValue();
  return quarn::failure();
}

} // namespace affine
} // namespace zolm
