// Storage of affine expressions and maps
//
// Private to ZolmIR. Every expression node and map is one uniqued storage
// object in the context's arena. `getRawAffineBinaryOpExpr` uniques a binary
// node as given, without simplification: only the canonicalising operators
// (AffineSimplify.cpp) may call it, since a node built any other way could
// break "equal forms are the same handle".

#ifndef ZOLM_LIB_IR_AFFINEDETAIL_H
#define ZOLM_LIB_IR_AFFINEDETAIL_H

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/StorageUniquer.h"

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"

#include <atomic>
#include <cstdint>
#include <tuple>

namespace zolm {
namespace detail {

struct AffineExprStorage : public StorageUniquer::BaseStorage {
  ZolmContext *context = nullptr;
  AffineExprKind kind = AffineExprKind::Constant;
  /// Node count of the expression tree, saturated at UINT32_MAX; orders the
  /// remainder reconstruction from the outside in.
  uint32_t treeSize = 1;
  /// No dimension occurs (isSymbolicOrConstant), kept for cheap term ordering.
  bool symbolic = true;
};

struct AffineBinaryOpExprStorage : public AffineExprStorage {
  using KeyTy = std::tuple<AffineExprKind, AffineExpr, AffineExpr>;

  bool operator==(const KeyTy &key) const {
    return kind == std::get<0>(key) && lhs == std::get<1>(key) && rhs == std::get<2>(key);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(unsigned(std::get<0>(key)), std::get<1>(key).getAsOpaquePointer(),
                               std::get<2>(key).getAsOpaquePointer());
  }
  static AffineBinaryOpExprStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                              const KeyTy &key);

  AffineExpr lhs;
  AffineExpr rhs;
  /// For a quotient `x floordiv c`: the canonical `x mod c`, once computed
  /// (AffineSimplify.cpp). Derived data, so not part of the key.
  std::atomic<AffineExprStorage *> remainder{nullptr};
};

/// Dimensions and symbols.
struct AffineDimExprStorage : public AffineExprStorage {
  using KeyTy = std::tuple<AffineExprKind, unsigned>;

  bool operator==(const KeyTy &key) const {
    return kind == std::get<0>(key) && position == std::get<1>(key);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(unsigned(std::get<0>(key)), std::get<1>(key));
  }
  static AffineDimExprStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                         const KeyTy &key);

  unsigned position = 0;
};

struct AffineConstantExprStorage : public AffineExprStorage {
  using KeyTy = int64_t;

  bool operator==(const KeyTy &key) const { return constant == key; }
  static quarn::hash_code hashKey(const KeyTy &key) { return quarn::hash_value(key); }
  static AffineConstantExprStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                              const KeyTy &key);

  int64_t constant = 0;
};

struct AffineMapStorage : public StorageUniquer::BaseStorage {
  using KeyTy = std::tuple<unsigned, unsigned, quarn::ArrayRef<AffineExpr>>;

  bool operator==(const KeyTy &key) const {
    return numDims == std::get<0>(key) && numSymbols == std::get<1>(key) &&
           results == std::get<2>(key);
  }
  static quarn::hash_code hashKey(const KeyTy &key);
  static AffineMapStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                     const KeyTy &key);

  ZolmContext *context = nullptr;
  unsigned numDims = 0;
  unsigned numSymbols = 0;
  quarn::ArrayRef<AffineExpr> results;
};

/// Uniques `lhs kind rhs` exactly as given (see the file comment).
AffineExpr getRawAffineBinaryOpExpr(AffineExprKind kind, AffineExpr lhs, AffineExpr rhs);

/// A total order on expressions that depends only on their structure (never
/// on addresses), so canonical forms and printed text are the same in every
/// run: dimensions by position, then symbols, constants, and compound
/// expressions by kind and then operands. 0 exactly for the same handle.
int compareAffineExprs(AffineExpr a, AffineExpr b);

/// The first reason why (dims, symbols, results) is not a map.
struct InvalidAffineMapResult {
  enum Kind { None, NullResult, Dim, Symbol } kind = None;
  /// The offending dimension or symbol position.
  unsigned position = 0;
};
InvalidAffineMapResult findInvalidAffineMapResult(unsigned dimCount, unsigned symbolCount,
                                                  quarn::ArrayRef<AffineExpr> results);

/// Uniques a map whose results the caller has validated.
AffineMap getAffineMapUnchecked(unsigned dimCount, unsigned symbolCount,
                                quarn::ArrayRef<AffineExpr> results, ZolmContext *context);

/// Whether `expr * scale` has a linear form (AffineSimplify.cpp), that is,
/// whether the operator builds it without keeping anything unfolded.
bool canScaleLinearly(AffineExpr expr, int64_t scale);

/// The order of the terms of a sum: terms that involve dimensions first,
/// then purely symbolic ones, each group in compareAffineExprs order.
inline bool termPrecedes(AffineExpr a, AffineExpr b) {
  bool symbolicA = a.getImpl()->symbolic, symbolicB = b.getImpl()->symbolic;
  if (symbolicA != symbolicB) return symbolicB;
  return compareAffineExprs(a, b) < 0;
}

/// Makes sure the affine storage kind `kind` is known to the uniquer.
void ensureAffineStorageRegistered(StorageUniquer &uniquer, TypeID kind);

} // namespace detail
} // namespace zolm

#endif // ZOLM_LIB_IR_AFFINEDETAIL_H
