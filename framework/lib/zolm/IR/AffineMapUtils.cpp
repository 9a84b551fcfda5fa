// Inversion, compression and concatenation

#include "zolm/IR/AffineMap.h"

#include "quarn/Casting.h"

#include <algorithm>
#include <cassert>

using namespace zolm;
using quarn::ArrayRef;
using quarn::SmallBitVector;
using quarn::SmallVector;

// Rewrites whole affine maps: inverts permutations, joins several maps into one, and drops
// dimensions or symbols while renumbering the rest. Inverting a list of maps first concatenates
// them and then inverts the result. Compression runs in two steps: a bit vector marks the inputs
// to drop, then each map is rebuilt with replacement expressions. A null map is the answer when no
// inverse exists.
AffineMap zolm::simplifyAffineMap(AffineMap map) {
  SmallVector<AffineExpr, 8> results;
  results.reserve(map.getNumResults());
  for (AffineExpr e : map.getResults())
    results.push_back(simplifyAffineExpr(e, map.getNumDims(), map.getNumSymbols()));
  return AffineMap::get(map.getNumDims(), map.getNumSymbols(), results, map.getContext());
}

AffineMap zolm::inversePermutation(AffineMap map) {
  if (!map || map.isEmpty()) return map;
  if (map.getNumSymbols() != 0) return AffineMap();
  ZolmContext *context = map.getContext();
  // One slot per input dimension, null until a result names it. Constant results fill no slot but
  // still use up an index: (d0, d1) -> (d1, 0, d0) inverts to (d0, d1, d2) -> (d2, d0).
  SmallVector<AffineExpr, 8> inverse(map.getNumDims());
  ArrayRef<AffineExpr> results = map.getResults();
  for (unsigned i = 0, e = unsigned(results.size()); i < e; ++i) {
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(results[i])) {
      // The first result naming a dimension inverts it; later ones repeat it.
      if (!inverse[dim.getPosition()]) inverse[dim.getPosition()] = getAffineDimExpr(i, context);
    } else if (!quarn::isa<AffineConstantExpr>(results[i])) {
      return AffineMap();
    }
  }
  // A slot still null means no result names that dimension, so it cannot be recovered from the
  // results.
  if (quarn::any_of(inverse, [](AffineExpr e) { return !e; })) return AffineMap();
  return AffineMap::get(map.getNumResults(), 0, inverse, context);
}

// The inverse's inputs number the results of all maps in sequence, so the second map's first
// result follows the first map's last. An empty list gives a null map.
AffineMap zolm::inversePermutation(ArrayRef<AffineMap> maps) {
  return inversePermutation(concatAffineMaps(maps));
}

AffineMap zolm::inverseAndBroadcastProjectedPermutation(AffineMap map) {
  if (!map || !map.isProjectedPermutation(/*allowZeroInResults=*/true)) return AffineMap();
  ZolmContext *context = map.getContext();
  // Dimensions that no result names keep this 0 instead of making the inversion fail: (d0, d1, d2)
  // -> (d2, d0) gives (d0, d1) -> (d1, 0, d0).
  SmallVector<AffineExpr, 8> inverse(map.getNumDims(), getAffineConstantExpr(0, context));
  ArrayRef<AffineExpr> results = map.getResults();
  for (unsigned i = 0, e = unsigned(results.size()); i < e; ++i)
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(results[i]))
      inverse[dim.getPosition()] = getAffineDimExpr(i, context);
  return AffineMap::get(map.getNumResults(), 0, inverse, context);
}

// Dimensions are shared between the maps, while each map keeps its own symbols. With two symbols
// in the first map, s0 of the second becomes s2.
AffineMap zolm::concatAffineMaps(ArrayRef<AffineMap> maps, ZolmContext *context) {
  unsigned numDims = 0, numSymbols = 0;
  size_t numResults = 0;
  for (AffineMap m : maps) numResults += m.getNumResults();
  SmallVector<AffineExpr, 8> results;
  results.reserve(numResults);
  for (AffineMap m : maps) {
    for (AffineExpr e : m.getResults())
      results.push_back(numSymbols ? e.shiftSymbols(m.getNumSymbols(), numSymbols) : e);
    // Must follow the loop over the results, which shifts by the symbol count of the earlier maps
    // only.
    numSymbols += m.getNumSymbols();
    numDims = std::max(numDims, m.getNumDims());
  }
  return AffineMap::get(numDims, numSymbols, results, context);
}

AffineMap zolm::concatAffineMaps(ArrayRef<AffineMap> maps) {
  // There is no map to take a context from here; the overload with an explicit context accepts an
  // empty list.
  if (maps.empty()) return AffineMap();
  return concatAffineMaps(maps, maps.front().getContext());
}

/// Bit i set for each input i of `kind` below `count` that no map uses.
static SmallBitVector getUnusedInputs(ArrayRef<AffineMap> maps, AffineExprKind kind,
                                      unsigned (AffineMap::*countFn)() const) {
  unsigned count = 0;
  for (AffineMap m : maps) count = std::max(count, (m.*countFn)());
  // Starts with every input marked unused; the walk clears the bit of each one it meets, so an
  // input used by a single map counts as used for all.
  SmallBitVector unused(count, true);
  for (AffineMap m : maps)
    m.walkExprs([&](AffineExpr e) {
      if (e.getKind() != kind) return;
      unused.reset(kind == AffineExprKind::DimId ? AffineDimExpr(e).getPosition()
                                                 : AffineSymbolExpr(e).getPosition());
    });
  return unused;
}

SmallBitVector zolm::getUnusedDimsBitVector(ArrayRef<AffineMap> maps) {
  return getUnusedInputs(maps, AffineExprKind::DimId, &AffineMap::getNumDims);
}

SmallBitVector zolm::getUnusedSymbolsBitVector(ArrayRef<AffineMap> maps) {
  return getUnusedInputs(maps, AffineExprKind::SymbolId, &AffineMap::getNumSymbols);
}

// Kept dimensions are renumbered without gaps: dropping d1 of three turns d2 into d1. A dropped
// dimension that is still used becomes 0, and positions past the end of the bit vector are kept.
AffineMap zolm::compressDims(AffineMap map, const SmallBitVector &unusedDims) {
  ZolmContext *context = map.getContext();
  SmallVector<AffineExpr, 8> replacements;
  replacements.reserve(map.getNumDims());
  unsigned kept = 0;
  for (unsigned i = 0; i < map.getNumDims(); ++i) {
    bool dropped = i < unusedDims.size() && unusedDims.test(i);
    replacements.push_back(dropped ? getAffineConstantExpr(0, context)
                                   : getAffineDimExpr(kept++, context));
  }
  if (kept == map.getNumDims()) return map;
  return map.replaceDimsAndSymbols(replacements, {}, kept, map.getNumSymbols());
}

AffineMap zolm::compressSymbols(AffineMap map, const SmallBitVector &unusedSymbols) {
  ZolmContext *context = map.getContext();
  SmallVector<AffineExpr, 8> replacements;
  replacements.reserve(map.getNumSymbols());
  unsigned kept = 0;
  for (unsigned i = 0; i < map.getNumSymbols(); ++i) {
    bool dropped = i < unusedSymbols.size() && unusedSymbols.test(i);
    replacements.push_back(dropped ? getAffineConstantExpr(0, context)
                                   : getAffineSymbolExpr(kept++, context));
  }
  if (kept == map.getNumSymbols()) return map;
  return map.replaceDimsAndSymbols({}, replacements, map.getNumDims(), kept);
}

AffineMap zolm::compressUnusedDims(AffineMap map) {
  return compressDims(map, getUnusedDimsBitVector(map));
}

AffineMap zolm::compressUnusedSymbols(AffineMap map) {
  return compressSymbols(map, getUnusedSymbolsBitVector(map));
}

SmallVector<AffineMap> zolm::compressUnusedDims(ArrayRef<AffineMap> maps) {
  // One bit vector for all maps keeps their numbering in step: a dimension gets the same new
  // position in each result, even where one map does not use it.
  SmallBitVector unused = getUnusedDimsBitVector(maps);
  SmallVector<AffineMap> result;
  result.reserve(maps.size());
  for (AffineMap m : maps) result.push_back(compressDims(m, unused));
  return result;
}

SmallVector<AffineMap> zolm::compressUnusedSymbols(ArrayRef<AffineMap> maps) {
  SmallBitVector unused = getUnusedSymbolsBitVector(maps);
  SmallVector<AffineMap> result;
  result.reserve(maps.size());
  for (AffineMap m : maps) result.push_back(compressSymbols(m, unused));
  return result;
}

AffineMap zolm::getProjectedMap(AffineMap map, const SmallBitVector &projectedDimensions) {
  // Dimensions go first because replacing them with 0 can remove symbol uses: in d0 * s0,
  // projecting out d0 leaves 0, and s0 can then be dropped too.
  return compressUnusedSymbols(compressDims(map, projectedDimensions));
}
