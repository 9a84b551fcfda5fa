// The operation folder: folds, constant materialisation, uniquing, hoisting.
#include "zolm/Rewrite/FoldUtils.h"

#include "zolm/IR/Dialect.h"
#include "zolm/IR/Matchers.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/OperationSupport.h"

#include <algorithm>
#include <memory>

namespace zolm {

namespace {
/// Whether a materialiser built what the folder can key: one constant-like
/// op without operands, of the requested type.
bool isValidConstant(Operation *op, Type type) {
  return op->getNumOperands() == 0 && op->getNumResults() == 1 &&
         op->getResult(0).getType() == type && op->hasTrait<OpTrait::ConstantLike>();
}
} // namespace

// Climbs from the block's region through the parent ops and stops at a region listed in `scopes`,
// below an op that is or might be isolated, or at the top. Constants go to the region found, so
// nested loop bodies in one isolated function share the function's constants unless a loop's
// region is listed.
Region *OperationFolder::getInsertionRegion(Block *block) const {
  Region *region = block->getParent();
  while (std::find(scopes.begin(), scopes.end(), region) == scopes.end()) {
    Operation *parentOp = region->getParentOp();
    // Unregistered ops might be isolated: constants stay inside them.
    if (!parentOp || parentOp->mightHaveTrait<OpTrait::IsolatedFromAbove>())
      break;
    Region *parentRegion = parentOp->getParentRegion();
    if (!parentRegion)
      break;
    region = parentRegion;
  }
  return region;
}

// Remembers the last region asked for, since folds tend to come in runs from one region. The maps
// are held by unique_ptr, so `lastMap` stays valid when `foldScopes` grows and moves its entries.
OperationFolder::ConstantMap &OperationFolder::getConstantMap(Region *region) {
  if (region == lastRegion)
    return *lastMap;
  std::unique_ptr<ConstantMap> &map = foldScopes[region];
  if (!map)
    map = std::make_unique<ConstantMap>();
  lastRegion = region;
  lastMap = map.get();
  return *map;
}

// A known constant is reused for uses anywhere in its region, so it must
// come first in its block, which other code inserting at the start of the
// entry block may have undone. The leading run of owned constants is
// before every other op; a constant not found in it within a few steps
// moves to the very start. (No order query: renumbering a block that keeps
// growing at its front would make folding quadratic.)
void OperationFolder::keepFirst(Operation *constOp) {
  constexpr unsigned kMaxSteps = 32;
  Operation *prev = constOp->getPrevNode();
  for (unsigned steps = 0; prev && steps < kMaxSteps; ++steps) {
    if (!isFolderOwnedConstant(prev))
      break;
    prev = prev->getPrevNode();
  }
  // A null `prev` means that the walk reached the block's front through owned constants only.
  // Otherwise a foreign op was met or the steps ran out: with 33 owned constants ahead the op
  // moves although the run was intact.
  if (prev)
    rewriter.moveOpBefore(constOp, &constOp->getBlock()->front());
}

// Looks at the direct predecessor only, which is cheaper than keepFirst. The front test must come
// first, as the front op has no predecessor to ask about.
void OperationFolder::rehoist(Operation *op) {
  Block *block = op->getBlock();
  if (&block->front() != op && !isFolderOwnedConstant(op->getPrevNode()))
    rewriter.moveOpBefore(op, &block->front());
}

// On success with `inPlaceUpdate` set, the op still stands and was changed. On success without it,
// uses of its results were redirected and the op may be erased, so the caller must not touch it
// unchecked.
quarn::LogicalResult OperationFolder::tryToFold(Operation *op, bool *inPlaceUpdate) {
  if (inPlaceUpdate)
    *inPlaceUpdate = false;
  // An owned constant is at most moved back to the front; failure tells the caller that no value
  // was replaced.
  if (isFolderOwnedConstant(op)) {
    rehoist(op);
    return quarn::failure();
  }

  quarn::SmallVector<Value, 4> results;
  quarn::SmallVector<Operation *, 2> created;
  if (quarn::failed(foldToValues(op, results, created)))
    return quarn::failure();
  // Success without values is how foldToValues reports that the op itself was updated.
  if (results.empty()) {
    if (inPlaceUpdate)
      *inPlaceUpdate = true;
    rewriter.finalizeOpModification(op);
    return quarn::success();
  }

  bool keepsOwnResult = false;
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    keepsOwnResult |= results[i] == op->getResult(i);
  if (!keepsOwnResult) {
    notifyRemoval(op);
    rewriter.replaceOp(op, results);
    return quarn::success();
  }

  // Some results fold to themselves: replace the others, keep the op while
  // it is used.
  bool replacedAny = false;
  // If results (r0, r1) fold to (r0, c), the uses of r1 go to c and the op stays for as long as r0
  // is used.
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i) {
    Value result = op->getResult(i);
    if (results[i] == result || result.use_empty())
      continue;
    rewriter.replaceAllUsesWith(result, results[i]);
    replacedAny = true;
  }
  if (!replacedAny) {
    // The constants made for results without uses would otherwise be left behind.
    rollback(created);
    return quarn::failure();
  }
  if (op->use_empty()) {
    notifyRemoval(op);
    rewriter.eraseOp(op);
  }
  return quarn::success();
}

// Has three outcomes: failure when there was no fold, success with empty `results` for an in-place
// change, and success with one value per op result. New constants are listed in `created` so that
// the caller can undo them.
quarn::LogicalResult OperationFolder::foldToValues(Operation *op,
                                                   quarn::SmallVectorImpl<Value> &results,
                                                   quarn::SmallVectorImpl<Operation *> &created) {
  unsigned numOperands = op->getNumOperands();
  quarn::SmallVector<Attribute, 4> operandConstants(numOperands, Attribute());
  bool anyConstant = false;
  for (unsigned i = 0; i < numOperands; ++i) {
    // Block arguments have no producing op, so their entry stays null, which stands for not
    // constant.
    if (auto result = quarn::dyn_cast<OpResult>(op->getOperand(i))) {
      Operation *producer = result.getOwner();
      operandConstants[i] = detail::getConstantAttr(producer);
      anyConstant |= bool(operandConstants[i]);
    }
  }

  // Commutative ops keep their constant operands last, so that folds need
  // to look at one side only. The reordering counts as an in-place fold.
  bool movedOperands = false;
  if (anyConstant && numOperands >= 2 && op->hasTrait<OpTrait::IsCommutative>()) {
    bool seenConstant = false, constantFirst = false;
    for (unsigned i = 0; i < numOperands && !constantFirst; ++i) {
      seenConstant |= bool(operandConstants[i]);
      // Set at the first non-constant operand that follows a constant: (c, x) needs reordering,
      // (x, c) does not.
      constantFirst = seenConstant && !operandConstants[i];
    }
    if (constantFirst) {
      quarn::SmallVector<std::pair<Value, Attribute>, 4> operands;
      for (unsigned i = 0; i < numOperands; ++i)
        operands.push_back({op->getOperand(i), operandConstants[i]});
      // The stable partition turns (c1, x, c2, y) into (x, y, c1, c2). Keeping the relative order
      // means that an op already in this form is not reordered again.
      std::stable_partition(operands.begin(), operands.end(),
                            [](const std::pair<Value, Attribute> &entry) { return !entry.second; });
      rewriter.startOpModification(op);
      for (unsigned i = 0; i < numOperands; ++i) {
        op->setOperand(i, operands[i].first);
        // The fold reads constants by operand position, so the attributes have to move along with
        // the values.
        operandConstants[i] = operands[i].second;
      }
      movedOperands = true;
    }
  }

  quarn::SmallVector<OpFoldResult, 4> foldResults;
  // Even when the fold itself fails, a reordering done above has to be reported as a change.
  if (quarn::failed(op->fold(operandConstants, foldResults)))
    return quarn::success(movedOperands);
  if (foldResults.empty())
    return quarn::success();
  assert(foldResults.size() == op->getNumResults() && "a fold gives one result per op result");

  // A fold that returns exactly the op's own results is treated like one that returns nothing: an
  // in-place update.
  bool allOwn = true;
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    allOwn &= foldResults[i] == OpFoldResult(Value(op->getResult(i)));
  if (allOwn)
    return quarn::success();

  Region *insertRegion = getInsertionRegion(op->getBlock());
  Block *insertBlock = &insertRegion->front();
  // Constants are built at the start of the entry block; the guard then puts the rewriter back to
  // where the caller had it.
  OpBuilder::InsertionGuard guard(rewriter);
  rewriter.setInsertionPoint(insertBlock, insertBlock->begin());
  Dialect *dialect = op->getDialect();
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i) {
    if (Value value = foldResults[i].getValue()) {
      results.push_back(value);
      continue;
    }
    Attribute attr = foldResults[i].getAttribute();
    Operation *constOp =
        attr && dialect ? tryGetOrCreateConstant(insertRegion, dialect, attr,
                                                 op->getResult(i).getType(), op->getLoc(), created)
                        : nullptr;
    if (!constOp) {
      // Nothing of this fold may remain; an in-place operand move stays
      // (it was a change of its own).
      rollback(created);
      results.clear();
      return quarn::success(movedOperands);
    }
    // A constant created just now already sits at the start of the block, but a reused one may
    // have had other ops inserted ahead of it.
    if (std::find(created.begin(), created.end(), constOp) == created.end())
      keepFirst(constOp);
    results.push_back(constOp->getResult(0));
  }
  return quarn::success();
}

// Only constants created by this fold are listed, so reused ones survive. The folder's records are
// cleared before the erase because they are keyed by the op's address.
void OperationFolder::rollback(quarn::SmallVectorImpl<Operation *> &created) {
  for (Operation *constOp : quarn::reverse(created)) {
    if (!constOp->use_empty())
      continue;
    notifyRemoval(constOp);
    rewriter.eraseOp(constOp);
  }
  created.clear();
}

// The caller must have set the rewriter to the start of the region's entry block, because
// materializeConstant is handed the rewriter as it stands. `created` grows only when a new op is
// kept, which is how callers tell a new constant from a reused one.
Operation *OperationFolder::tryGetOrCreateConstant(Region *region, Dialect *dialect,
                                                   Attribute value, Type type, Location loc,
                                                   quarn::SmallVectorImpl<Operation *> &created) {
  ConstantMap &constants = getConstantMap(region);
  ConstantKey key = makeKey(dialect, value, type);
  if (auto it = constants.find(key); it != constants.end())
    return it->second;

  Operation *constOp = dialect->materializeConstant(rewriter, value, type, loc);
  if (!constOp)
    return nullptr;
  if (!isValidConstant(constOp, type)) {
    // A materialiser that built something else: undo it.
    if (constOp->use_empty())
      rewriter.eraseOp(constOp);
    return nullptr;
  }

  Dialect *newDialect = constOp->getDialect();
  if (newDialect == dialect) {
    constants[key] = constOp;
    owned.try_emplace(constOp, OwnedConstant{region, value, type, {dialect}});
    created.push_back(constOp);
    return constOp;
  }
  // Built by another dialect: that dialect's constant of the same value may
  // exist already.
  ConstantKey newKey = makeKey(newDialect, value, type);
  if (auto it = constants.find(newKey); it != constants.end()) {
    Operation *existing = it->second;
    rewriter.eraseOp(constOp);
    // The requesting dialect's key becomes an alias of the existing op. Recording the dialect in
    // `owned` lets notifyRemoval find and drop this key too.
    constants[key] = existing;
    owned[existing].dialects.push_back(dialect);
    return existing;
  }
  constants[key] = constOp;
  constants[newKey] = constOp;
  // Both keys lead to the new op, so a later request through either dialect finds it.
  owned.try_emplace(constOp, OwnedConstant{region, value, type, {dialect, newDialect}});
  created.push_back(constOp);
  return constOp;
}

// Returns true when `op` remains, whether or not it was taken over, and false when it was replaced
// by an equal constant and must not be used any more.
bool OperationFolder::insertKnownConstant(Operation *op, Attribute constValue) {
  if (isFolderOwnedConstant(op)) {
    rehoist(op);
    return true;
  }
  if (!constValue)
    constValue = detail::getConstantAttr(op);
  // Ops that are not constants, or do not have exactly one result, are left as they are and not
  // recorded.
  if (!constValue || op->getNumResults() != 1)
    return true;

  Type type = op->getResult(0).getType();
  Region *insertRegion = getInsertionRegion(op->getBlock());
  ConstantMap &constants = getConstantMap(insertRegion);
  ConstantKey key = makeKey(op->getDialect(), constValue, type);
  if (auto it = constants.find(key); it != constants.end()) {
    Operation *existing = it->second;
    // The known constant has to come before the uses it is about to inherit, so it is moved up
    // before the replacement.
    keepFirst(existing);
    rewriter.replaceOp(op, existing);
    return false;
  }

  Block *insertBlock = &insertRegion->front();
  // The op stays put only if it is in the entry block and either first or right after an owned
  // constant. The block test comes first, since being at the front of some nested block is not
  // enough.
  if (op->getBlock() != insertBlock ||
      (&insertBlock->front() != op && !isFolderOwnedConstant(op->getPrevNode())))
    rewriter.moveOpBefore(op, &insertBlock->front());
  constants[key] = op;
  owned.try_emplace(op, OwnedConstant{insertRegion, constValue, type, {op->getDialect()}});
  return true;
}

// Must run before an owned constant is erased; otherwise the maps would keep handing out a pointer
// to a dead op.
void OperationFolder::notifyRemoval(Operation *op) {
  if (!isFolderOwnedConstant(op))
    return;
  auto it = owned.find(op);
  if (it == owned.end())
    return;
  const OwnedConstant &entry = it->second;
  ConstantMap *constants = entry.region == lastRegion ? lastMap : nullptr;
  if (!constants)
    if (auto scopeIt = foldScopes.find(entry.region); scopeIt != foldScopes.end())
      constants = scopeIt->second.get();
  if (constants) {
    for (Dialect *dialect : entry.dialects) {
      auto keyIt = constants->find(makeKey(dialect, entry.value, entry.type));
      // The key is dropped only if it still leads to this op, so an entry for another op is left
      // alone.
      if (keyIt != constants->end() && keyIt->second == op)
        constants->erase(keyIt);
    }
  }
  // Comes last because `entry` refers into this record.
  owned.erase(it);
}

// Returns a null value when the dialect cannot build the constant. New constants get an unknown
// location, as no op is being folded here.
Value OperationFolder::getOrCreateConstant(Block *block, Dialect *dialect, Attribute value,
                                           Type type) {
  Region *insertRegion = getInsertionRegion(block);
  Block *insertBlock = &insertRegion->front();
  OpBuilder::InsertionGuard guard(rewriter);
  rewriter.setInsertionPoint(insertBlock, insertBlock->begin());
  quarn::SmallVector<Operation *, 1> created;
  Operation *constOp = tryGetOrCreateConstant(insertRegion, dialect, value, type,
                                              rewriter.getUnknownLoc(), created);
  if (!constOp)
    return Value();
  // Nothing created means that an older constant was reused, and it may no longer be at the front.
  if (created.empty())
    rehoist(constOp);
  return constOp->getResult(0);
}

// Forgets the constants without erasing them from the IR. The cached pointer has to be reset too,
// since the map it points to is destroyed here.
void OperationFolder::clear() {
  foldScopes.clear();
  owned.clear();
  lastRegion = nullptr;
  lastMap = nullptr;
}

} // namespace zolm
