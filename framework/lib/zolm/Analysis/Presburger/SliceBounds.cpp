// Bounds of columns as affine maps
//
// A sliced column is bounded by the rows that mention it once the locals and
// the other sliced columns are projected out and implied rows are removed:
// `a x + e == 0` gives x == (-e) floordiv a (exact on the integer points),
// `a x + e >= 0` with a > 0 gives x >= (-e) ceildiv a, and with a = -b < 0 it
// gives x <= e floordiv b. Since projection keeps a superset of the integer
// points, every bound read this way holds on the relation.


#include "zolm/Analysis/Presburger/IntegerRelation.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"
#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"

using namespace zolm;
using namespace zolm::presburger;
using quarn::failure;
using quarn::LogicalResult;
using quarn::SmallVector;
using quarn::SmallVectorImpl;
using quarn::success;

namespace {
/// The bounds of one column of a relation without locals.
struct ColumnBounds {
  SmallVector<AffineExpr, 2> lower, upper;
};

/// The flat form of `row` without column `pos`, optionally negated.
std::optional<SmallVector<int64_t, 8>> formWithout(quarn::ArrayRef<int64_t> row, unsigned pos,
                                                   bool negate) {
  SmallVector<int64_t, 8> form;
  for (unsigned c = 0, e = unsigned(row.size()); c < e; ++c) {
    if (c == pos)
      continue;
    std::optional<int64_t> v = negate ? checkedNeg(row[c]) : std::optional<int64_t>(row[c]);
    if (!v)
      return std::nullopt;
    form.push_back(*v);
  }
  return form;
}

LogicalResult collectBounds(const IntegerRelation &rel, unsigned pos, ZolmContext *ctx,
                            bool closedUB, ColumnBounds &bounds) {
  unsigned mapDims = rel.getNumDimVars(), mapSymbols = rel.getNumSymbolVars();
  (pos < mapDims ? mapDims : mapSymbols) -= 1;
  auto expr = [&](const SmallVector<int64_t, 8> &form) {
    return getAffineExprFromFlatForm(form, mapDims, mapSymbols, ctx);
  };
  auto exclusive = [&](AffineExpr upper) { return closedUB ? upper : upper + 1; };

  for (unsigned r = 0, e = rel.getNumEqualities(); r < e; ++r) {
    int64_t a = rel.atEq(r, pos);
    if (a == 0)
      continue;
    // a x + e == 0: x == -e / a, i.e. (sign(a) * -e) floordiv |a|.
    std::optional<int64_t> magnitude = checkedAbs(a);
    std::optional<SmallVector<int64_t, 8>> form =
        formWithout(rel.getEquality(r), pos, /*negate=*/a > 0);
    if (!magnitude || !form)
      return failure();
    AffineExpr value = *magnitude == 1 ? expr(*form) : expr(*form).floorDiv(*magnitude);
    bounds.lower.push_back(value);
    bounds.upper.push_back(exclusive(value));
    return success();
  }
  for (unsigned r = 0, e = rel.getNumInequalities(); r < e; ++r) {
    int64_t a = rel.atIneq(r, pos);
    if (a == 0)
      continue;
    std::optional<int64_t> magnitude = checkedAbs(a);
    std::optional<SmallVector<int64_t, 8>> form =
        formWithout(rel.getInequality(r), pos, /*negate=*/a > 0);
    if (!magnitude || !form)
      return failure();
    AffineExpr bound = expr(*form);
    if (a > 0) {
      bounds.lower.push_back(*magnitude == 1 ? bound : bound.ceilDiv(*magnitude));
    } else {
      bounds.upper.push_back(exclusive(*magnitude == 1 ? bound : bound.floorDiv(*magnitude)));
    }
  }
  return success();
}
} // namespace

LogicalResult IntegerRelation::getSliceBounds(unsigned pos, unsigned num, ZolmContext *ctx,
                                              SmallVectorImpl<AffineMap> *lbMaps,
                                              SmallVectorImpl<AffineMap> *ubMaps,
                                              bool closedUB) const {
  assert(pos + num <= getNumDimAndSymbolVars() && "slices dimensions or symbols only");
  for (SmallVectorImpl<AffineMap> *maps : {lbMaps, ubMaps}) {
    if (!maps)
      continue;
    if (maps->size() < num)
      maps->resize(num);
    for (unsigned i = 0; i < num; ++i)
      (*maps)[i] = AffineMap();
  }
  if (num == 0)
    return success();
  quarn::FailureOr<bool> empty = isIntegerEmpty();
  if (failed(empty) || *empty)
    return failure();

  IntegerRelation base = *this;
  if (failed(base.projectOut(getVarKindOffset(VarKind::Local), numLocals)))
    return failure();
  unsigned slicedDims = pos >= numDims ? 0 : std::min(numDims, pos + num) - pos;
  unsigned mapDims = numDims - slicedDims, mapSymbols = numSymbols - (num - slicedDims);

  SmallVector<AffineMap, 4> lowers, uppers;
  for (unsigned i = 0; i < num; ++i) {
    IntegerRelation single = base;
    if (failed(single.projectOut(pos + i + 1, num - i - 1)) || failed(single.projectOut(pos, i)))
      return failure();
    // Projection through a non-unit equality may have added locals.
    if (failed(single.projectOut(single.getVarKindOffset(VarKind::Local),
                                 single.getNumLocalVars())) ||
        failed(single.removeRedundantConstraints()))
      return failure();
    ColumnBounds bounds;
    if (failed(collectBounds(single, pos, ctx, closedUB, bounds)))
      return failure();
    lowers.push_back(bounds.lower.empty()
                         ? AffineMap()
                         : AffineMap::get(mapDims, mapSymbols, bounds.lower, ctx));
    uppers.push_back(bounds.upper.empty()
                         ? AffineMap()
                         : AffineMap::get(mapDims, mapSymbols, bounds.upper, ctx));
  }
  for (unsigned i = 0; i < num; ++i) {
    if (lbMaps)
      (*lbMaps)[i] = lowers[i];
    if (ubMaps)
      (*ubMaps)[i] = uppers[i];
  }
  return success();
}
