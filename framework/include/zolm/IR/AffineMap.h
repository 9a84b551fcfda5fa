// Uniqued affine maps
//
// An `AffineMap` `(d0, ..., dn-1)[s0, ..., sm-1] -> (e0, ..., ek-1)` takes n
// dimensions and m symbols (together its inputs) to k result expressions.
// Maps are uniqued in their context by (dims, symbols, results), so equal maps
// are the same pointer-sized handle; a default-constructed map is null.
//
// Results are canonical affine expressions (AffineExpr.h), so the printed
// form reads back to the identical map: `(d0, d1)[s0] -> (d1, d0 + s0)`,
// `() -> ()`, `(d0) -> (0)`, `(d0) -> (d0 floordiv 2, d0 mod 4, -d0)`.

#ifndef ZOLM_IR_AFFINEMAP_H
#define ZOLM_IR_AFFINEMAP_H

#include "zolm/IR/AffineExpr.h"

#include "quarn/ArrayRef.h"
#include "quarn/BitVector.h"
#include "quarn/Hashing.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace quarn {
class raw_ostream;
}

namespace zolm {

class InFlightDiagnostic;
class ZolmContext;

namespace detail {
struct AffineMapStorage;
} // namespace detail

class AffineMap {
public:
  using ImplType = detail::AffineMapStorage;

  constexpr AffineMap() = default;
  explicit AffineMap(ImplType *map) : map(map) {}

  /// `() -> ()`.
  static AffineMap get(ZolmContext *context);
  /// A map with no results.
  static AffineMap get(unsigned dimCount, unsigned symbolCount, ZolmContext *context);
  static AffineMap get(unsigned dimCount, unsigned symbolCount, AffineExpr result);
  /// Every result may use only dimensions below `dimCount` and symbols below
  /// `symbolCount` (asserted).
  static AffineMap get(unsigned dimCount, unsigned symbolCount,
                       quarn::ArrayRef<AffineExpr> results, ZolmContext *context);
  /// As `get`, for untrusted results: reports a null result or one that uses
  /// an input the map does not have, and returns null.
  static AffineMap getChecked(quarn::function_ref<InFlightDiagnostic()> emitError,
                              unsigned dimCount, unsigned symbolCount,
                              quarn::ArrayRef<AffineExpr> results, ZolmContext *context);
  /// Whether `get` accepts these parameters.
  static bool isValid(unsigned dimCount, unsigned symbolCount,
                      quarn::ArrayRef<AffineExpr> results);

  /// `() -> (value)`.
  static AffineMap getConstantMap(int64_t value, ZolmContext *context);
  /// `(d0, ..., dn-1) -> (d0, ..., dn-1)`.
  static AffineMap getMultiDimIdentityMap(unsigned numDims, ZolmContext *context);
  /// The identity on the last `results` of `dims` dimensions:
  /// `(d0, d1, d2) -> (d1, d2)` for (3, 2). Requires dims >= results
  /// (asserted; null otherwise).
  static AffineMap getMinorIdentityMap(unsigned dims, unsigned results, ZolmContext *context);
  /// `(d0, ..., dn-1) -> (d(targets[0]), ...)`.
  static AffineMap getMultiDimMapWithTargets(unsigned numDims, quarn::ArrayRef<unsigned> targets,
                                             ZolmContext *context);
  /// `(d0, ..., dn-1) -> (d(perm[0]), ..., d(perm[n-1]))`; perm must be a
  /// permutation of 0..n-1 (asserted; null otherwise).
  static AffineMap getPermutationMap(quarn::ArrayRef<unsigned> permutation, ZolmContext *context);
  static AffineMap getPermutationMap(quarn::ArrayRef<int64_t> permutation, ZolmContext *context);

  /// One map per expression list, all with as many dimensions and symbols as
  /// the highest position used in any list requires.
  static quarn::SmallVector<AffineMap, 4>
  inferFromExprList(quarn::ArrayRef<quarn::ArrayRef<AffineExpr>> exprsList, ZolmContext *context);
  static quarn::SmallVector<AffineMap, 4>
  inferFromExprList(quarn::ArrayRef<quarn::SmallVector<AffineExpr, 4>> exprsList,
                    ZolmContext *context);

  ZolmContext *getContext() const;

  explicit operator bool() const { return map != nullptr; }
  bool operator!() const { return map == nullptr; }
  bool operator==(AffineMap other) const { return map == other.map; }
  bool operator!=(AffineMap other) const { return map != other.map; }

  /// Result i is di and there are as many results as dimensions.
  bool isIdentity() const;
  /// No symbols, at least as many dimensions as results, and the results are
  /// the trailing dimensions in order.
  bool isMinorIdentity() const;
  /// `() -> ()`.
  bool isEmpty() const;
  /// Exactly one result, a constant.
  bool isSingleConstant() const;
  /// Every result is a constant.
  bool isConstant() const;
  int64_t getSingleConstantResult() const;
  quarn::SmallVector<int64_t, 4> getConstantResults() const;

  void print(quarn::raw_ostream &os) const;
  void dump() const;

  unsigned getNumDims() const;
  unsigned getNumSymbols() const;
  unsigned getNumResults() const;
  unsigned getNumInputs() const { return getNumDims() + getNumSymbols(); }

  quarn::ArrayRef<AffineExpr> getResults() const;
  AffineExpr getResult(unsigned idx) const;
  /// The position of result `idx`, which must be a dimension.
  unsigned getDimPosition(unsigned idx) const;
  /// The index of the first result that is exactly `input`.
  std::optional<unsigned> getResultPosition(AffineExpr input) const;
  bool isFunctionOfDim(unsigned position) const;
  bool isFunctionOfSymbol(unsigned position) const;

  void walkExprs(quarn::function_ref<void(AffineExpr)> callback) const;

  /// Each result with dimensions and symbols replaced (AffineExpr
  /// semantics), as a map over numResultDims dimensions and numResultSyms
  /// symbols.
  AffineMap replaceDimsAndSymbols(quarn::ArrayRef<AffineExpr> dimReplacements,
                                  quarn::ArrayRef<AffineExpr> symReplacements,
                                  unsigned numResultDims, unsigned numResultSyms) const;
  AffineMap replace(AffineExpr expr, AffineExpr replacement, unsigned numResultDims,
                    unsigned numResultSyms) const;
  /// Adds `shift` dimensions (symbols) at position `offset`, renumbering the
  /// later ones.
  AffineMap shiftDims(unsigned shift, unsigned offset = 0) const;
  AffineMap shiftSymbols(unsigned shift, unsigned offset = 0) const;

  AffineMap dropResult(int64_t pos) const;
  /// Drops the results at the given positions (any order, duplicates allowed).
  AffineMap dropResults(quarn::ArrayRef<int64_t> positions) const;
  AffineMap dropResults(const quarn::SmallBitVector &positions) const;
  AffineMap insertResult(AffineExpr expr, unsigned pos) const;

  /// `this` applied after `map`: `this` must have as many dimensions as `map`
  /// has results. The composition takes `map`'s dimensions and the symbols of
  /// `this` followed by those of `map`.
  AffineMap compose(AffineMap map) const;
  /// The results evaluated at the given inputs (dimensions, then symbols);
  /// every result must evaluate (asserted; see `evaluate`).
  quarn::SmallVector<int64_t, 4> compose(quarn::ArrayRef<int64_t> values) const;
  /// The results evaluated exactly at the given inputs, or nothing when one
  /// divides by zero, takes a remainder by a non-positive number or does not
  /// fit in 64 bits.
  std::optional<quarn::SmallVector<int64_t, 4>> evaluate(quarn::ArrayRef<int64_t> values) const;

  /// Every result is a distinct dimension or, when allowed, the constant 0.
  /// A map with no results is one; a map with symbols is not.
  bool isProjectedPermutation(bool allowZeroInResults = false) const;
  /// A projected permutation using every dimension.
  bool isPermutation() const;
  /// Positions of the results that are the constant 0.
  quarn::SmallVector<unsigned> getBroadcastDims() const;

  /// The map with only the results at the given positions, in that order.
  AffineMap getSubMap(quarn::ArrayRef<unsigned> resultPos) const;
  /// Results [start, start + length).
  AffineMap getSliceMap(unsigned start, unsigned length) const;
  /// The first (last) `numResults` results; the whole map when it has fewer.
  AffineMap getMajorSubMap(unsigned numResults) const;
  AffineMap getMinorSubMap(unsigned numResults) const;

  const void *getAsOpaquePointer() const { return map; }
  static AffineMap getFromOpaquePointer(const void *pointer) {
    return AffineMap(static_cast<ImplType *>(const_cast<void *>(pointer)));
  }
  ImplType *getImpl() const { return map; }

  template <typename H> friend H AbslHashValue(H h, AffineMap m) {
    return H::combine(std::move(h), m.map);
  }

private:
  ImplType *map = nullptr;
};

inline quarn::raw_ostream &operator<<(quarn::raw_ostream &os, AffineMap map) {
  map.print(os);
  return os;
}

inline quarn::hash_code hash_value(AffineMap map) {
  return quarn::hash_value(map.getAsOpaquePointer());
}


// Map utilities


/// The map with each result simplified (see simplifyAffineExpr: the
/// results of a map are already canonical, so this is the map itself).
AffineMap simplifyAffineMap(AffineMap map);

/// The inverse of a permutation-like map: for each dimension d, the first
/// result that is exactly d gives the inverse's result d (other results are
/// skipped). Null when some dimension has no such result or the map has
/// symbols. The empty map is its own inverse.
AffineMap inversePermutation(AffineMap map);
/// The inverse of the concatenation of `maps`.
AffineMap inversePermutation(quarn::ArrayRef<AffineMap> maps);

/// For a projected permutation that may have constant-0 results, the map from
/// its results back to its dimensions, with 0 for every dimension that no
/// result names: `(d0, d1, d2) -> (d2, 0)` gives `(d0, d1) -> (0, 0, d0)`.
/// Null for any other map.
AffineMap inverseAndBroadcastProjectedPermutation(AffineMap map);

/// The results of all maps in order, over as many dimensions as the widest
/// map has; symbols are concatenated. Null for an empty list.
AffineMap concatAffineMaps(quarn::ArrayRef<AffineMap> maps);
AffineMap concatAffineMaps(quarn::ArrayRef<AffineMap> maps, ZolmContext *context);

/// Bit i set when dimension (symbol) i occurs in no result of any map.
quarn::SmallBitVector getUnusedDimsBitVector(quarn::ArrayRef<AffineMap> maps);
quarn::SmallBitVector getUnusedSymbolsBitVector(quarn::ArrayRef<AffineMap> maps);

/// Removes the dimensions (symbols) whose bit is set, renumbering the rest;
/// a removed input that some result uses is replaced by 0 there.
AffineMap compressDims(AffineMap map, const quarn::SmallBitVector &unusedDims);
AffineMap compressSymbols(AffineMap map, const quarn::SmallBitVector &unusedSymbols);
/// Removes the dimensions (symbols) that no result uses.
AffineMap compressUnusedDims(AffineMap map);
AffineMap compressUnusedSymbols(AffineMap map);
/// The same over a list of maps sharing their inputs: an input is removed
/// when no map uses it.
quarn::SmallVector<AffineMap> compressUnusedDims(quarn::ArrayRef<AffineMap> maps);
quarn::SmallVector<AffineMap> compressUnusedSymbols(quarn::ArrayRef<AffineMap> maps);

/// compressDims followed by the removal of the symbols that no result uses.
AffineMap getProjectedMap(AffineMap map, const quarn::SmallBitVector &projectedDimensions);

/// Free form of AffineMap::isProjectedPermutation.
inline bool isProjectedPermutation(AffineMap map, bool allowZeroInResults = false) {
  return map.isProjectedPermutation(allowZeroInResults);
}

/// Rearranges `source` (one entry per map input) by a projected permutation:
/// result i is source[d] when result i is dimension d, and T() for a
/// constant-0 result.
template <typename T>
quarn::SmallVector<T> applyPermutationMap(AffineMap map, quarn::ArrayRef<T> source) {
  assert(map.isProjectedPermutation(/*allowZeroInResults=*/true) &&
         "applyPermutationMap needs a projected permutation");
  assert(map.getNumInputs() == source.size() && "one source entry per map input");
  quarn::SmallVector<T> result;
  result.reserve(map.getNumResults());
  for (AffineExpr expr : map.getResults()) {
    if (expr.getKind() == AffineExprKind::DimId)
      result.push_back(source[AffineDimExpr(expr).getPosition()]);
    else
      result.push_back(T());
  }
  return result;
}
template <typename T>
quarn::SmallVector<T> applyPermutationMap(AffineMap map, const quarn::SmallVectorImpl<T> &source) {
  return applyPermutationMap(map, quarn::ArrayRef<T>(source));
}

} // namespace zolm

template <> struct std::hash<zolm::AffineMap> {
  size_t operator()(zolm::AffineMap map) const noexcept {
    return std::hash<const void *>()(map.getAsOpaquePointer());
  }
};

#endif // ZOLM_IR_AFFINEMAP_H
