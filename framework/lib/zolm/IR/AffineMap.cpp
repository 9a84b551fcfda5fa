// Affine map storage, queries and printing

#include "AffineDetail.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/Casting.h"
#include "quarn/MathExtras.h"
#include "quarn/raw_ostream.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <type_traits>

using namespace zolm;
using namespace zolm::detail;
using quarn::ArrayRef;
using quarn::SmallVector;


// Storage and construction


quarn::hash_code AffineMapStorage::hashKey(const KeyTy &key) {
  // Hashes the bytes of the expression handles and does not walk the trees behind them, so the
  // cost depends on the number of results and not on their depth. Order counts: (d0, d1) and (d1,
  // d0) feed different bytes. This relies on equal expressions having identical handle bytes.
  const ArrayRef<AffineExpr> results = std::get<2>(key);
  return quarn::hash_combine(
      std::get<0>(key), std::get<1>(key),
      quarn::hash_bytes(results.data(), results.size() * sizeof(AffineExpr)));
}

AffineMapStorage *AffineMapStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                              const KeyTy &key) {
  // The context is not part of the key and is not set here; getUniqued hands the uniquer a
  // callback that fills it in.
  auto *storage = new (allocator.allocate<AffineMapStorage>()) AffineMapStorage();
  storage->numDims = std::get<0>(key);
  storage->numSymbols = std::get<1>(key);
  // The key's ArrayRef only refers to the caller's array, which may be a local vector such as
  // those built below, so the results go through the allocator instead of being kept as given.
  storage->results = allocator.copyInto(std::get<2>(key));
  return storage;
}

// Reports the first problem found, going through the results in order. With dimCount 2, a result
// using d2 gives {Dim, 2}, since valid positions run from 0 to dimCount - 1. An empty result list
// has no problem.
InvalidAffineMapResult detail::findInvalidAffineMapResult(unsigned dimCount,
                                                         unsigned symbolCount,
                                                         ArrayRef<AffineExpr> results) {
  using Kind = InvalidAffineMapResult::Kind;
  InvalidAffineMapResult problem;
  for (AffineExpr result : results) {
    // Must come before the walk, which needs a real expression. The position is 0 here because a
    // null result has none to report.
    if (!result) return {Kind::NullResult, 0};
    result.walk([&](AffineExpr e) {
      // The callback returns nothing and so cannot stop the walk; this keeps the first problem
      // from being overwritten by a later one in the same expression.
      if (problem.kind != Kind::None) return;
      if (auto dim = quarn::dyn_cast<AffineDimExpr>(e); dim && dim.getPosition() >= dimCount)
        problem = {Kind::Dim, dim.getPosition()};
      else if (auto sym = quarn::dyn_cast<AffineSymbolExpr>(e);
               sym && sym.getPosition() >= symbolCount)
        problem = {Kind::Symbol, sym.getPosition()};
    });
    if (problem.kind != Kind::None) return problem;
  }
  return problem;
}

bool AffineMap::isValid(unsigned dimCount, unsigned symbolCount, ArrayRef<AffineExpr> results) {
  return findInvalidAffineMapResult(dimCount, symbolCount, results).kind ==
         InvalidAffineMapResult::None;
}

// Shared by the checked and unchecked entry points. The storage type has to be registered with the
// context's uniquer before the lookup. The context can stay out of the key because each lookup
// already goes to that context's own uniquer.
static AffineMap getUniqued(unsigned dimCount, unsigned symbolCount, ArrayRef<AffineExpr> results,
                         ZolmContext *context) {
  StorageUniquer &uniquer = context->getStorageUniquer();
  const TypeID id = TypeID::get<AffineMapStorage>();
  ensureAffineStorageRegistered(uniquer, id);
  return AffineMap(uniquer.get<AffineMapStorage>(
      [context](AffineMapStorage *storage) { storage->context = context; }, id, dimCount,
      symbolCount, results));
}

// The checks are asserts, so a build without them does no validation at all. Callers must ensure
// that every result is non-null and uses only the declared dimensions and symbols.
AffineMap AffineMap::get(unsigned dimCount, unsigned symbolCount, ArrayRef<AffineExpr> results,
                         ZolmContext *context) {
  assert(context && "affine map without a context");
  assert(isValid(dimCount, symbolCount, results) &&
         "affine map result uses an input the map does not have");
  return getUniqued(dimCount, symbolCount, results, context);
}

// Skips the asserts of get, so a caller holding unverified results can build the map without
// aborting. Checking them is then up to that caller.
AffineMap detail::getAffineMapUnchecked(unsigned dimCount, unsigned symbolCount,
                                        ArrayRef<AffineExpr> results, ZolmContext *context) {
  return getUniqued(dimCount, symbolCount, results, context);
}

AffineMap AffineMap::get(ZolmContext *context) { return get(0, 0, {}, context); }

// The map has inputs but no results: 2 dimensions and 1 symbol give (d0, d1)[s0] -> ().
AffineMap AffineMap::get(unsigned dimCount, unsigned symbolCount, ZolmContext *context) {
  return get(dimCount, symbolCount, {}, context);
}

AffineMap AffineMap::get(unsigned dimCount, unsigned symbolCount, AffineExpr result) {
  // The context is taken from the expression itself, so null has to be caught before getContext is
  // called on it.
  assert(result && "affine map result is null");
  return get(dimCount, symbolCount, ArrayRef<AffineExpr>(result), result.getContext());
}

AffineMap AffineMap::getConstantMap(int64_t value, ZolmContext *context) {
  return get(0, 0, getAffineConstantExpr(value, context));
}

AffineMap AffineMap::getMultiDimIdentityMap(unsigned numDims, ZolmContext *context) {
  return get(numDims, 0, getAffineDimExprs(numDims, context), context);
}

// Maps to the trailing dimensions: dims 4 and results 2 give (d0, d1, d2, d3) -> (d2, d3).
AffineMap AffineMap::getMinorIdentityMap(unsigned dims, unsigned results, ZolmContext *context) {
  assert(dims >= results && "a minor identity has at most as many results as dimensions");
  // Without asserts this still stops dims - results from wrapping around as an unsigned value. The
  // caller gets a null map.
  if (dims < results) return AffineMap();
  SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(results);
  for (unsigned i = dims - results; i < dims; ++i) exprs.push_back(getAffineDimExpr(i, context));
  return get(dims, 0, exprs, context);
}

// Targets may repeat or leave dimensions out, but each must be below numDims to satisfy get. With
// numDims 3, targets {2, 0} give (d0, d1, d2) -> (d2, d0).
AffineMap AffineMap::getMultiDimMapWithTargets(unsigned numDims, ArrayRef<unsigned> targets,
                                               ZolmContext *context) {
  SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(targets.size());
  for (unsigned t : targets) exprs.push_back(getAffineDimExpr(t, context));
  return get(numDims, 0, exprs, context);
}

// Result i is the dimension permutation[i], so {2, 0, 1} gives (d0, d1, d2) -> (d2, d0, d1). Since
// every entry must be in range and unseen, getting through the loop proves that each position
// occurs exactly once. An empty permutation gives the map with no inputs and no results.
template <typename Int>
static AffineMap getPermutationMapImpl(ArrayRef<Int> permutation, ZolmContext *context) {
  const size_t size = permutation.size();
  SmallVector<bool, 8> seen(size, false);
  SmallVector<AffineExpr, 4> exprs;
  exprs.reserve(size);
  for (Int p : permutation) {
    // A negative entry turns into a huge size_t and already fails here. The range test must come
    // first, because seen is indexed with the entry afterwards.
    bool inRange = size_t(p) < size;
    if constexpr (std::is_signed_v<Int>) inRange = inRange && p >= 0;
    // Callers pass verified permutations; anything else gets no map rather
    // than one that names dimensions it does not have.
    assert(inRange && !seen[size_t(p)] && "not a permutation");
    if (!inRange || seen[size_t(p)]) return AffineMap();
    seen[size_t(p)] = true;
    exprs.push_back(getAffineDimExpr(unsigned(p), context));
  }
  return AffineMap::get(unsigned(size), 0, exprs, context);
}

AffineMap AffineMap::getPermutationMap(ArrayRef<unsigned> permutation, ZolmContext *context) {
  return getPermutationMapImpl(permutation, context);
}

AffineMap AffineMap::getPermutationMap(ArrayRef<int64_t> permutation, ZolmContext *context) {
  return getPermutationMapImpl(permutation, context);
}

// Takes two passes, because every map gets the same input counts and these are known only after
// all lists were walked. The lists {d0 + s1} and {d2} both produce maps with 3 dimensions and 2
// symbols. Expressions must be non-null, as they are walked before get checks them.
template <typename ExprList>
static SmallVector<AffineMap, 4> inferFromExprListImpl(ArrayRef<ExprList> exprsList,
                                                       ZolmContext *context) {
  // One past the highest position of each kind.
  unsigned numDims = 0, numSymbols = 0;
  for (const auto &exprs : exprsList)
    for (AffineExpr expr : exprs)
      expr.walk([&](AffineExpr e) {
        if (auto dim = quarn::dyn_cast<AffineDimExpr>(e))
          numDims = std::max(numDims, dim.getPosition() + 1);
        else if (auto sym = quarn::dyn_cast<AffineSymbolExpr>(e))
          numSymbols = std::max(numSymbols, sym.getPosition() + 1);
      });
  SmallVector<AffineMap, 4> maps;
  maps.reserve(exprsList.size());
  for (const auto &exprs : exprsList)
    maps.push_back(AffineMap::get(numDims, numSymbols, ArrayRef<AffineExpr>(exprs), context));
  return maps;
}

SmallVector<AffineMap, 4> AffineMap::inferFromExprList(ArrayRef<ArrayRef<AffineExpr>> exprsList,
                                                       ZolmContext *context) {
  return inferFromExprListImpl(exprsList, context);
}

SmallVector<AffineMap, 4>
AffineMap::inferFromExprList(ArrayRef<SmallVector<AffineExpr, 4>> exprsList,
                             ZolmContext *context) {
  return inferFromExprListImpl(exprsList, context);
}


// Queries


ZolmContext *AffineMap::getContext() const { return map->context; }
// These accessors read through the storage pointer without a test, so a null map, such as
// getPermutationMap returns for bad input, must be caught before calling them.
unsigned AffineMap::getNumDims() const { return map->numDims; }
unsigned AffineMap::getNumSymbols() const { return map->numSymbols; }
unsigned AffineMap::getNumResults() const { return unsigned(map->results.size()); }
// The returned array is a view of the map's storage, which other holders of the same map share.
// Methods that derive a map therefore build a new result list and go back through get.
ArrayRef<AffineExpr> AffineMap::getResults() const { return map->results; }
AffineExpr AffineMap::getResult(unsigned idx) const { return map->results[idx]; }

// The result must be a plain dimension; the cast does not accept something like d0 + 1.
unsigned AffineMap::getDimPosition(unsigned idx) const {
  return quarn::cast<AffineDimExpr>(getResult(idx)).getPosition();
}

// Finds whole results only, not subexpressions, and returns the first match: in (d0, d1) -> (d1,
// d0, d1), looking up d1 gives 0.
std::optional<unsigned> AffineMap::getResultPosition(AffineExpr input) const {
  ArrayRef<AffineExpr> results = getResults();
  for (unsigned i = 0, e = unsigned(results.size()); i < e; ++i)
    if (results[i] == input) return i;
  return std::nullopt;
}

/// Result i is d(first + i) for every result.
static bool resultsAreConsecutiveDims(AffineMap map, unsigned first) {
  ArrayRef<AffineExpr> results = map.getResults();
  for (unsigned i = 0, e = unsigned(results.size()); i < e; ++i) {
    auto dim = quarn::dyn_cast<AffineDimExpr>(results[i]);
    if (!dim || dim.getPosition() != first + i) return false;
  }
  return true;
}

// Symbols are not considered, so (d0)[s0] -> (d0) counts as an identity, as does the map with no
// inputs and no results.
bool AffineMap::isIdentity() const {
  return getNumDims() == getNumResults() && resultsAreConsecutiveDims(*this, 0);
}

// The size comparison has to precede the subtraction, which is unsigned. For (d0, d1, d2) -> (d1,
// d2) the expected first dimension is 3 - 2 = 1. A map without symbols and results passes for any
// number of dimensions.
bool AffineMap::isMinorIdentity() const {
  return getNumSymbols() == 0 && getNumDims() >= getNumResults() &&
         resultsAreConsecutiveDims(*this, getNumDims() - getNumResults());
}

bool AffineMap::isEmpty() const {
  return getNumDims() == 0 && getNumSymbols() == 0 && getNumResults() == 0;
}

bool AffineMap::isSingleConstant() const {
  return getNumResults() == 1 && quarn::isa<AffineConstantExpr>(getResult(0));
}

// True as well for a map with no results, for which getConstantResults returns an empty list.
bool AffineMap::isConstant() const {
  return quarn::all_of(getResults(),
                       [](AffineExpr e) { return quarn::isa<AffineConstantExpr>(e); });
}

int64_t AffineMap::getSingleConstantResult() const {
  assert(isSingleConstant() && "map does not have a single constant result");
  return quarn::cast<AffineConstantExpr>(getResult(0)).getValue();
}

SmallVector<int64_t, 4> AffineMap::getConstantResults() const {
  assert(isConstant() && "map has a non-constant result");
  SmallVector<int64_t, 4> values;
  values.reserve(getNumResults());
  for (AffineExpr e : getResults()) values.push_back(quarn::cast<AffineConstantExpr>(e).getValue());
  return values;
}

bool AffineMap::isFunctionOfDim(unsigned position) const {
  return quarn::any_of(getResults(), [&](AffineExpr e) { return e.isFunctionOfDim(position); });
}

bool AffineMap::isFunctionOfSymbol(unsigned position) const {
  return quarn::any_of(getResults(), [&](AffineExpr e) { return e.isFunctionOfSymbol(position); });
}

void AffineMap::walkExprs(quarn::function_ref<void(AffineExpr)> callback) const {
  for (AffineExpr e : getResults()) e.walk(callback);
}

// Each result must be a distinct dimension, or the constant 0 if allowed. (d0, d1, d2) -> (d2, d0)
// passes, (d0, d1) -> (d0, d0) fails, and (d0, d1) -> (d0, 0) passes only with allowZeroInResults.
bool AffineMap::isProjectedPermutation(bool allowZeroInResults) const {
  if (getNumSymbols() > 0) return false;
  // With symbols ruled out above, the inputs are just the dimensions, so a dimension position can
  // index this directly.
  SmallVector<bool, 8> seen(getNumInputs(), false);
  for (AffineExpr expr : getResults()) {
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(expr)) {
      if (seen[dim.getPosition()]) return false;
      seen[dim.getPosition()] = true;
    } else if (!allowZeroInResults || expr != 0) {
      return false;
    }
  }
  return true;
}

// When the counts are equal, results that are distinct dimensions must cover all of them.
bool AffineMap::isPermutation() const {
  return getNumDims() == getNumResults() && isProjectedPermutation();
}

// Returns positions in the result list, not dimension numbers: (d0, d1) -> (d0, 0, d1, 0) gives
// {1, 3}.
SmallVector<unsigned> AffineMap::getBroadcastDims() const {
  SmallVector<unsigned> dims;
  ArrayRef<AffineExpr> results = getResults();
  for (unsigned i = 0, e = unsigned(results.size()); i < e; ++i)
    if (results[i] == 0) dims.push_back(i);
  return dims;
}


// Derived maps


AffineMap AffineMap::replaceDimsAndSymbols(ArrayRef<AffineExpr> dimReplacements,
                                           ArrayRef<AffineExpr> symReplacements,
                                           unsigned numResultDims,
                                           unsigned numResultSyms) const {
  // The new input counts are not derived from the replacements. The caller's numResultDims and
  // numResultSyms must cover every input that the rewritten results use, or the assert in get
  // fires.
  SmallVector<AffineExpr, 8> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults())
    results.push_back(e.replaceDimsAndSymbols(dimReplacements, symReplacements));
  return get(numResultDims, numResultSyms, results, getContext());
}

AffineMap AffineMap::replace(AffineExpr expr, AffineExpr replacement, unsigned numResultDims,
                             unsigned numResultSyms) const {
  SmallVector<AffineExpr, 8> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults()) results.push_back(e.replace(expr, replacement));
  return get(numResultDims, numResultSyms, results, getContext());
}

AffineMap AffineMap::shiftDims(unsigned shift, unsigned offset) const {
  // An offset equal to the number of dimensions is allowed and only adds unused trailing ones.
  // With shift 1 and offset 1, (d0, d1) -> (d0, d1) becomes (d0, d1, d2) -> (d0, d2).
  assert(offset <= getNumDims() && "shift offset past the dimensions");
  SmallVector<AffineExpr, 8> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults()) results.push_back(e.shiftDims(getNumDims(), shift, offset));
  return get(getNumDims() + shift, getNumSymbols(), results, getContext());
}

AffineMap AffineMap::shiftSymbols(unsigned shift, unsigned offset) const {
  assert(offset <= getNumSymbols() && "shift offset past the symbols");
  SmallVector<AffineExpr, 8> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults())
    results.push_back(e.shiftSymbols(getNumSymbols(), shift, offset));
  return get(getNumDims(), getNumSymbols() + shift, results, getContext());
}

AffineMap AffineMap::dropResult(int64_t pos) const { return dropResults(ArrayRef<int64_t>(pos)); }

AffineMap AffineMap::dropResults(ArrayRef<int64_t> positions) const {
  // Collecting the positions in a bit set first means they all refer to the original numbering,
  // and a repeated position has no further effect.
  quarn::SmallBitVector dropped(getNumResults());
  for (int64_t p : positions) {
    assert(p >= 0 && p < int64_t(getNumResults()) && "result position out of range");
    dropped.set(size_t(p));
  }
  return dropResults(dropped);
}

AffineMap AffineMap::dropResults(const quarn::SmallBitVector &positions) const {
  SmallVector<AffineExpr, 8> results;
  ArrayRef<AffineExpr> all = getResults();
  // The bit vector may be shorter than the result list; results past its end are kept, and the
  // size test keeps test() within range.
  for (size_t i = 0; i < all.size(); ++i)
    if (i >= positions.size() || !positions.test(i)) results.push_back(all[i]);
  return get(getNumDims(), getNumSymbols(), results, getContext());
}

AffineMap AffineMap::insertResult(AffineExpr expr, unsigned pos) const {
  // A position equal to the number of results appends.
  assert(pos <= getNumResults() && "insert position out of range");
  SmallVector<AffineExpr, 8> results(getResults().begin(), getResults().end());
  results.insert(results.begin() + pos, expr);
  return get(getNumDims(), getNumSymbols(), results, getContext());
}

// Positions may repeat and come in any order. The inputs stay as they are, even those no remaining
// result uses.
AffineMap AffineMap::getSubMap(ArrayRef<unsigned> resultPos) const {
  SmallVector<AffineExpr, 4> results;
  results.reserve(resultPos.size());
  for (unsigned p : resultPos) results.push_back(getResult(p));
  return get(getNumDims(), getNumSymbols(), results, getContext());
}

AffineMap AffineMap::getSliceMap(unsigned start, unsigned length) const {
  return get(getNumDims(), getNumSymbols(), getResults().slice(start, length), getContext());
}

AffineMap AffineMap::getMajorSubMap(unsigned numResults) const {
  if (numResults >= getNumResults()) return *this;
  return getSliceMap(0, numResults);
}

AffineMap AffineMap::getMinorSubMap(unsigned numResults) const {
  // Besides avoiding a needless lookup, this keeps the subtraction below from wrapping when more
  // results are requested than exist.
  if (numResults >= getNumResults()) return *this;
  return getSliceMap(getNumResults() - numResults, numResults);
}

// Builds the map that applies other first and feeds its results to this map's dimensions. For
// (d0)[s0] -> (d0 + s0) composed with (d0, d1)[s0] -> (d0 * 2 + s0), other's s0 becomes s1, and
// the result computes d0 * 2 + s1 + s0 over two dimensions and two symbols.
AffineMap AffineMap::compose(AffineMap other) const {
  assert(getNumDims() == other.getNumResults() && "composed maps do not fit together");
  ZolmContext *context = getContext();
  const unsigned numDims = other.getNumDims();
  const unsigned ownSymbols = getNumSymbols();
  const unsigned numSymbols = ownSymbols + other.getNumSymbols();
  // `other`'s symbols come after ours.
  SmallVector<AffineExpr, 8> shiftedSymbols;
  shiftedSymbols.reserve(other.getNumSymbols());
  for (unsigned i = ownSymbols; i < numSymbols; ++i)
    shiftedSymbols.push_back(getAffineSymbolExpr(i, context));
  SmallVector<AffineExpr, 8> inner;
  inner.reserve(other.getNumResults());
  // The renumbering must happen before the substitution. Afterwards, other's s0 could no longer be
  // told apart from this map's own s0.
  for (AffineExpr e : other.getResults()) inner.push_back(e.replaceSymbols(shiftedSymbols));
  SmallVector<AffineExpr, 8> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults()) results.push_back(e.replaceDims(inner));
  return get(numDims, numSymbols, results, context);
}

namespace {
/// Evaluates an expression at constant inputs, exactly: intermediate values
/// are 128-bit, so a canonical form (whose distributed coefficients may be
/// large) gives the value of the expression it was built from. Nothing on
/// division by zero, a remainder by a non-positive number or a value beyond
/// 128 bits.
struct Evaluator {
  using Int128 = __int128;
  // The lowest 128-bit value has no positive counterpart, so neither negating it nor dividing it
  // by -1 can be represented.
  static constexpr Int128 kMin128 = Int128(1) << 127;
  ArrayRef<int64_t> dims;
  ArrayRef<int64_t> symbols;

  // C++ division truncates toward zero, so an inexact quotient with operands of opposite sign is
  // one too high: -7 / 2 gives -3, corrected to -4. The divisor must not be zero.
  static Int128 floorDiv(Int128 n, Int128 d) {
    Int128 q = n / d;
    return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
  }

  // Recurses over the tree; a failure in either operand makes the whole expression fail. Leaves
  // index dims and symbols without a range check, so the expression has to come from a map whose
  // input counts match those arrays.
  std::optional<Int128> eval(AffineExpr expr) const {
    switch (expr.getKind()) {
    case AffineExprKind::Constant:
      return Int128(AffineConstantExpr(expr).getValue());
    case AffineExprKind::DimId:
      return Int128(dims[AffineDimExpr(expr).getPosition()]);
    case AffineExprKind::SymbolId:
      return Int128(symbols[AffineSymbolExpr(expr).getPosition()]);
    default:
      break;
    }
    auto bin = AffineBinaryOpExpr(expr);
    std::optional<Int128> l = eval(bin.getLHS());
    if (!l) return std::nullopt;
    std::optional<Int128> r = eval(bin.getRHS());
    if (!r) return std::nullopt;
    Int128 result;
    switch (expr.getKind()) {
    case AffineExprKind::Add:
      if (__builtin_add_overflow(*l, *r, &result)) return std::nullopt;
      return result;
    case AffineExprKind::Mul:
      if (__builtin_mul_overflow(*l, *r, &result)) return std::nullopt;
      return result;
    case AffineExprKind::FloorDiv:
    case AffineExprKind::CeilDiv:
      // Rejecting the lowest value covers both the division by -1 and the negation in the ceiling
      // case.
      if (*r == 0 || *l == kMin128) return std::nullopt;
      // The ceiling is the negated floor of the negated dividend: for 7 and 2, floorDiv(-7, 2) is
      // -4, giving 4.
      return expr.getKind() == AffineExprKind::FloorDiv ? floorDiv(*l, *r) : -floorDiv(-*l, *r);
    case AffineExprKind::Mod:
      if (*r < 1) return std::nullopt;
      // Floor division makes the remainder non-negative, unlike the C++ operator: -7 mod 3 is -7 -
      // 3 * -3 = 2.
      return *l - *r * floorDiv(*l, *r);
    default:
      return std::nullopt;
    }
  }
};
} // namespace

std::optional<SmallVector<int64_t, 4>> AffineMap::evaluate(ArrayRef<int64_t> values) const {
  assert(values.size() == getNumInputs() && "one value per map input");
  // Values come as one list with the dimensions first. For 2 dimensions and 1 symbol, {4, 5, 6}
  // means d0 = 4, d1 = 5 and s0 = 6.
  Evaluator evaluator{values.take_front(getNumDims()), values.drop_front(getNumDims())};
  SmallVector<int64_t, 4> results;
  results.reserve(getNumResults());
  for (AffineExpr e : getResults()) {
    std::optional<__int128> value = evaluator.eval(e);
    // Only the final value has to fit in 64 bits; larger intermediate values are fine. One failing
    // result discards the whole list, so a caller never sees a partial one.
    if (!value || *value < std::numeric_limits<int64_t>::min() ||
        *value > std::numeric_limits<int64_t>::max())
      return std::nullopt;
    results.push_back(int64_t(*value));
  }
  return results;
}

SmallVector<int64_t, 4> AffineMap::compose(ArrayRef<int64_t> values) const {
  std::optional<SmallVector<int64_t, 4>> results = evaluate(values);
  assert(results && "map does not evaluate at these values");
  // Without asserts a failure yields an empty list, which is also what a map with no results
  // gives. Callers that have to tell these apart should use evaluate.
  return results ? std::move(*results) : SmallVector<int64_t, 4>();
}


// Printing


void AffineMap::print(quarn::raw_ostream &os) const {
  // Keeps null maps printable, which matters for dump; everything after this reads the storage.
  if (!map) {
    os << "<<NULL AFFINE MAP>>";
    return;
  }
  os << '(';
  // The output has the form (d0, d1)[s0] -> (d0, d1). The brackets are left out when there are no
  // symbols, while both pairs of parentheses remain, so an empty map prints as () -> ().
  for (unsigned i = 0; i < getNumDims(); ++i) os << (i ? ", d" : "d") << i;
  os << ')';
  if (getNumSymbols()) {
    os << '[';
    for (unsigned i = 0; i < getNumSymbols(); ++i) os << (i ? ", s" : "s") << i;
    os << ']';
  }
  os << " -> (";
  bool first = true;
  for (AffineExpr e : getResults()) {
    if (!first) os << ", ";
    first = false;
    e.print(os);
  }
  os << ')';
}

void AffineMap::dump() const {
  print(quarn::errs());
  quarn::errs() << '\n';
}
