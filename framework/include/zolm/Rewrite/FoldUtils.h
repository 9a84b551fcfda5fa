// Folding ops and keeping their constants unique.
//
// The folder materialises the attributes that folds produce as constant ops
// (through the folded op's dialect) at the start of the entry block of the
// nearest enclosing region that is isolated from above (or one of the
// folder's scope regions, whichever comes first), and keeps one constant per
// (dialect, value, type) there. Constants it is told about are merged into
// that table and hoisted the same way. Every change goes through a rewriter
// with the folder's listener, so a driver sees it.
#ifndef ZOLM_REWRITE_FOLDUTILS_H
#define ZOLM_REWRITE_FOLDUTILS_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/IR/Types.h"

#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"

#include "absl/container/flat_hash_map.h"

#include <memory>
#include <tuple>

namespace zolm {

class Dialect;

class OperationFolder {
public:
  /// `scopes` (optional) bound where constants may go: never outside the
  /// first of them that encloses the folded op.
  explicit OperationFolder(ZolmContext *context, OpBuilder::Listener *listener = nullptr,
                           quarn::ArrayRef<Region *> scopes = {})
      : rewriter(context, listener), scopes(scopes.begin(), scopes.end()) {}

  /// Folds `op`. On success `op` was either changed in place
  /// (`*inPlaceUpdate` set) or replaced by the fold's values and erased. On
  /// failure the IR is as it was. Constants the folder owns are not folded
  /// (only re-hoisted when something was inserted before them).
  quarn::LogicalResult tryToFold(Operation *op, bool *inPlaceUpdate = nullptr);

  /// Takes the constant `op` (of value `constValue`, or its folded value)
  /// into the table: a duplicate is replaced by the known constant and
  /// erased (returns false); otherwise it is hoisted and kept (true).
  bool insertKnownConstant(Operation *op, Attribute constValue = Attribute());

  /// Forgets `op`, which is about to be erased.
  void notifyRemoval(Operation *op);

  /// The unique constant of `value` and `type` materialised by `dialect`
  /// for uses in `block`; null when the dialect materialises nothing.
  Value getOrCreateConstant(Block *block, Dialect *dialect, Attribute value, Type type);

  bool isFolderOwnedConstant(Operation *op) const {
    // The cheap shape test first: most ops are no constants.
    return op && op->getNumOperands() == 0 && op->getNumResults() == 1 && !owned.empty() &&
           owned.contains(op);
  }
  /// Forgets every constant (the ops stay).
  void clear();

private:
  using ConstantKey = std::tuple<const void *, const void *, const void *>;
  using ConstantMap = absl::flat_hash_map<ConstantKey, Operation *>;
  struct OwnedConstant {
    Region *region;
    Attribute value;
    Type type;
    quarn::SmallVector<Dialect *, 2> dialects;
  };

  Region *getInsertionRegion(Block *block) const;
  ConstantMap &getConstantMap(Region *region);
  /// Folds into `results`; empty results with success mean "in place".
  /// Constants it creates are appended to `created`.
  quarn::LogicalResult foldToValues(Operation *op, quarn::SmallVectorImpl<Value> &results,
                                    quarn::SmallVectorImpl<Operation *> &created);
  /// Erases the unused ops of `created`.
  void rollback(quarn::SmallVectorImpl<Operation *> &created);
  /// Moves a reused constant to the start of its block unless it is in the
  /// run of owned constants there.
  void keepFirst(Operation *constOp);
  /// Moves an owned constant back to the start of its block unless it
  /// follows another owned constant there.
  void rehoist(Operation *op);
  /// Looks up or materialises a constant at the rewriter's insertion point;
  /// ops it creates are appended to `created`.
  Operation *tryGetOrCreateConstant(Region *region, Dialect *dialect, Attribute value, Type type,
                                    Location loc, quarn::SmallVectorImpl<Operation *> &created);
  static ConstantKey makeKey(Dialect *dialect, Attribute value, Type type) {
    return ConstantKey(dialect, value.getAsOpaquePointer(), type.getAsOpaquePointer());
  }

  IRRewriter rewriter;
  quarn::SmallVector<Region *, 2> scopes;
  // Boxed: references to a region's map must survive inserting another.
  absl::flat_hash_map<Region *, std::unique_ptr<ConstantMap>> foldScopes;
  // The map used last: folding in one region asks for it again and again.
  Region *lastRegion = nullptr;
  ConstantMap *lastMap = nullptr;
  absl::flat_hash_map<Operation *, OwnedConstant> owned;
};

} // namespace zolm

#endif // ZOLM_REWRITE_FOLDUTILS_H
