// Patterns, pattern sets and the rewriter.
#include "zolm/IR/PatternMatch.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Region.h"

namespace zolm {


// Pattern


Pattern::Pattern(RootKind kind, OperationName name, TypeID id, PatternBenefit benefit,
                 ZolmContext *context, quarn::ArrayRef<quarn::StringRef> generatedNames)
    : rootName(name), rootID(id), rootKind(kind), benefit(benefit), context(context) {
  // The names of ops the pattern may generate are resolved in the context once, here, rather than
  // at each use.
  generatedOps.reserve(generatedNames.size());
  for (quarn::StringRef generated : generatedNames)
    generatedOps.push_back(OperationName(generated, context));
}

Pattern::Pattern(quarn::StringRef rootName, PatternBenefit benefit, ZolmContext *context,
                 quarn::ArrayRef<quarn::StringRef> generatedNames)
    : Pattern(RootKind::OperationName, OperationName(rootName, context), TypeID(), benefit,
              context, generatedNames) {}

// There is no root name for this kind, so a null OperationName is stored. Code must check the root
// kind before it uses the name, as the frozen set does in its switch.
Pattern::Pattern(MatchAnyOpTypeTag, PatternBenefit benefit, ZolmContext *context,
                 quarn::ArrayRef<quarn::StringRef> generatedNames)
    : Pattern(RootKind::Any, OperationName(static_cast<OperationName::Impl *>(nullptr)), TypeID(),
              benefit, context, generatedNames) {}

// Interface and trait patterns keep their ID in the same field, so only the root kind tells which
// of the two it is.
Pattern::Pattern(MatchInterfaceOpTypeTag, TypeID interfaceID, PatternBenefit benefit,
                 ZolmContext *context, quarn::ArrayRef<quarn::StringRef> generatedNames)
    : Pattern(RootKind::Interface, OperationName(static_cast<OperationName::Impl *>(nullptr)),
              interfaceID, benefit, context, generatedNames) {}

Pattern::Pattern(MatchTraitOpTypeTag, TypeID traitID, PatternBenefit benefit,
                 ZolmContext *context, quarn::ArrayRef<quarn::StringRef> generatedNames)
    : Pattern(RootKind::Trait, OperationName(static_cast<OperationName::Impl *>(nullptr)),
              traitID, benefit, context, generatedNames) {}

Pattern::~Pattern() = default;

void Pattern::addDebugLabels(quarn::ArrayRef<quarn::StringRef> labels) {
  // Labels are copied into strings, so the caller's text need not outlive the call. Repeated calls
  // add to the earlier labels.
  for (quarn::StringRef label : labels)
    debugLabels.push_back(label.str());
}

RewritePattern::~RewritePattern() = default;


// Listeners


RewriterBase::Listener::~Listener() = default;
// The default hooks do nothing, so a listener overrides just the events it needs.
void RewriterBase::Listener::notifyOperationModified(Operation *) {}
// Falls back to the form that takes values, so a listener that overrides only that one also hears
// of replacements by an op.
void RewriterBase::Listener::notifyOperationReplaced(Operation *op, Operation *replacement) {
  notifyOperationReplaced(op, ValueRange(replacement->getResults()));
}
void RewriterBase::Listener::notifyOperationReplaced(Operation *, ValueRange) {}
void RewriterBase::Listener::notifyOperationErased(Operation *) {}
void RewriterBase::Listener::notifyBlockErased(Block *) {}
void RewriterBase::Listener::notifyPatternBegin(const Pattern &, Operation *) {}
void RewriterBase::Listener::notifyPatternEnd(const Pattern &, quarn::LogicalResult) {}
void RewriterBase::Listener::notifyMatchFailure(Location,
                                                quarn::function_ref<void(Diagnostic &)>) {}

RewriterBase::ForwardingListener::ForwardingListener(OpBuilder::Listener *next)
    : next(next), rewriteNext(dynamic_cast<Listener *>(next)) {}

void RewriterBase::ForwardingListener::notifyOperationInserted(Operation *op,
                                                               InsertPoint previous) {
  // Insertions go to any listener, whereas the rewrite events below need one that is also a
  // rewriter listener. With a plain builder listener rewriteNext is null and those events end
  // here; with a null next both pointers are null.
  if (next)
    next->notifyOperationInserted(op, previous);
}
void RewriterBase::ForwardingListener::notifyBlockInserted(Block *block, Region *previous,
                                                           Region::iterator previousIt) {
  if (next)
    next->notifyBlockInserted(block, previous, previousIt);
}
void RewriterBase::ForwardingListener::notifyOperationModified(Operation *op) {
  if (rewriteNext)
    rewriteNext->notifyOperationModified(op);
}
void RewriterBase::ForwardingListener::notifyOperationReplaced(Operation *op,
                                                               Operation *replacement) {
  // Passed on in the op form rather than as values, so the next listener still learns which op is
  // the replacement.
  if (rewriteNext)
    rewriteNext->notifyOperationReplaced(op, replacement);
}
void RewriterBase::ForwardingListener::notifyOperationReplaced(Operation *op,
                                                               ValueRange replacement) {
  if (rewriteNext)
    rewriteNext->notifyOperationReplaced(op, replacement);
}
void RewriterBase::ForwardingListener::notifyOperationErased(Operation *op) {
  if (next)
    next->notifyOperationErased(op);
}
void RewriterBase::ForwardingListener::notifyBlockErased(Block *block) {
  if (rewriteNext)
    rewriteNext->notifyBlockErased(block);
}
void RewriterBase::ForwardingListener::notifyPatternBegin(const Pattern &pattern,
                                                          Operation *op) {
  if (rewriteNext)
    rewriteNext->notifyPatternBegin(pattern, op);
}
void RewriterBase::ForwardingListener::notifyPatternEnd(const Pattern &pattern,
                                                        quarn::LogicalResult status) {
  if (rewriteNext)
    rewriteNext->notifyPatternEnd(pattern, status);
}
void RewriterBase::ForwardingListener::notifyMatchFailure(
    Location loc, quarn::function_ref<void(Diagnostic &)> reasonCallback) {
  if (rewriteNext)
    rewriteNext->notifyMatchFailure(loc, reasonCallback);
}


// RewriterBase


RewriterBase::~RewriterBase() = default;

RewriterBase::Listener *RewriterBase::getRewriteListener() const {
  // The result of the dynamic_cast is kept with the pointer it was made from, and the cast is
  // repeated only when the listener pointer has changed. This is asked several times per rewrite.
  // Null means no listener, or one that only knows builder events.
  if (listener != castFrom) {
    castFrom = listener;
    castListener = dynamic_cast<Listener *>(listener);
  }
  return castListener;
}

void RewriterBase::createOrFoldImpl(OperationState &state,
                                    quarn::SmallVectorImpl<Value> &results) {
  // The op is put into the block before folding but announced only if it stays, so the listener
  // never hears of an op that folds away at once. Without an insertion block the op is still
  // created and may still fold to existing values.
  Operation *op = Operation::create(state);
  Block *block = getInsertionBlock();
  if (block)
    block->insert(getInsertionPoint(), op);
  // The caller's vector may already hold values; those of this op go behind them.
  size_t before = results.size();
  if (quarn::succeeded(tryFold(op, results))) {
    // Never announced, so erased quietly.
    op->erase();
    return;
  }
  results.resize(before);
  results.append(op->getResults().begin(), op->getResults().end());
  // The unset InsertPoint marks a new op. A move passes the old position instead, which the greedy
  // driver uses to correct its cursor.
  if (block && listener)
    listener->notifyOperationInserted(op, InsertPoint());
}

quarn::LogicalResult RewriterBase::tryFold(Operation *op, quarn::SmallVectorImpl<Value> &results) {
  quarn::SmallVector<OpFoldResult, 4> foldResults;
  // Success with no results gives nothing to replace the op with, so it counts as a failure here
  // and the caller keeps the op.
  if (quarn::failed(op->fold(foldResults)) || foldResults.empty())
    return quarn::failure();
  assert(foldResults.size() == op->getNumResults() && "a fold gives one result per op result");
  // A result that folds to itself cannot stand in for the op, because the caller erases the op
  // after a successful fold.
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    if (foldResults[i] == OpFoldResult(Value(op->getResult(i))))
      return quarn::failure();

  Dialect *dialect = op->getDialect();
  Block *block = getInsertionBlock();
  quarn::SmallVector<Operation *, 2> materialized;
  quarn::SmallVector<Value, 4> values;
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i) {
    if (Value value = foldResults[i].getValue()) {
      values.push_back(value);
      continue;
    }
    Attribute attr = foldResults[i].getAttribute();
    Type type = op->getResult(i).getType();
    // A constant needs an attribute, a dialect to build it and a block to hold it. If one is
    // missing the whole fold fails, even when other results folded to plain values.
    Operation *constant = attr && dialect && block
                              ? dialect->materializeConstant(*this, attr, type, op->getLoc())
                              : nullptr;
    // Recorded before it is checked, so that a constant with the wrong type or result count is
    // also cleaned up below.
    if (constant)
      materialized.push_back(constant);
    if (!constant || constant->getNumResults() != 1 ||
        constant->getResult(0).getType() != type) {
      // Undoes a partial fold. If result 0 gave a constant and result 1 fails, the first constant
      // is erased again, unless something uses it. It goes through eraseOp so that a listener is
      // told.
      for (Operation *created : quarn::reverse(materialized))
        if (created->use_empty())
          eraseOp(created);
      return quarn::failure();
    }
    values.push_back(constant->getResult(0));
  }
  // Values reach the caller only once every result has one, so a failed fold leaves nothing behind
  // in the vector.
  results.append(values.begin(), values.end());
  return quarn::success();
}

void RewriterBase::replaceOp(Operation *op, ValueRange newValues) {
  assert(op->getNumResults() == newValues.size() && "one replacement value per result");
  // Told before the uses move, because a listener may look up the users of the old results, as the
  // greedy driver does to revisit them. Afterwards those use lists are empty.
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, newValues);
  // Each use is moved as a modification of its user, so the listener hears of every user too. A
  // result that is still in use must not be replaced by itself: the use would stay and trip the
  // assertion in eraseOp.
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    replaceAllUsesWith(op->getResult(i), newValues[i]);
  eraseOp(op);
}

void RewriterBase::replaceOp(Operation *op, Operation *newOp) {
  assert(op->getNumResults() == newOp->getNumResults() && "one replacement value per result");
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationReplaced(op, newOp);
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    replaceAllUsesWith(op->getResult(i), newOp->getResult(i));
  eraseOp(op);
}

void RewriterBase::eraseOp(Operation *op) {
  assert(op->use_empty() && "erased op still has uses");
  // Must come before the erasure, as the insertion point may be an iterator to this very op.
  reanchorInsertionPoint(op);
  // With nobody to tell, the op is erased in one go together with its nested ops; otherwise
  // eraseTree takes it apart so that each one is announced.
  if (!getRewriteListener()) {
    op->erase();
    return;
  }
  eraseTree(op);
}

// Nested ops go first, each block's ops from last to first, so that users
// are erased before the values they use and the listener never sees an op
// whose operands are already gone. Uses that survive this order (graph
// regions, blocks listed before their dominators) are dropped.
void RewriterBase::eraseTree(Operation *op) {
  for (unsigned r = op->getNumRegions(); r-- > 0;) {
    Region &region = op->getRegion(r);
    while (!region.empty()) {
      Block &block = region.back();
      for (Operation *nested = block.empty() ? nullptr : &block.back(); nested;) {
        // Read before the recursive call, which destroys the nested op and its link to the one
        // before.
        Operation *prev = nested->getPrevNode();
        eraseTree(nested);
        nested = prev;
      }
      for (BlockArgument arg : block.getArguments())
        arg.dropAllUses();
      if (Listener *rewriteListener = getRewriteListener())
        rewriteListener->notifyBlockErased(&block);
      block.erase();
    }
  }
  eraseSingleOp(op);
}

void RewriterBase::eraseSingleOp(Operation *op) {
  // Only the uses of the op's results are dropped. Its operands are still in place when the
  // listener is called, and the greedy driver reads them to find producers that may now be dead.
  op->dropAllUses();
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationErased(op);
  op->erase();
}

void RewriterBase::eraseBlock(Block *block) {
  // An insertion point in this block would be left pointing into freed memory. Unlike for a single
  // op, there is no next position to go to, so it is cleared.
  if (getInsertionBlock() == block)
    clearInsertionPoint();
  for (Operation *nested = block->empty() ? nullptr : &block->back(); nested;) {
    Operation *prev = nested->getPrevNode();
    // Ops go from last to first, so by now the later users in this block are gone. A use by an
    // earlier op of the same block also trips this, not only one from outside.
    assert(nested->use_empty() && "erased block's ops are used outside of it");
    if (getRewriteListener())
      eraseTree(nested);
    else
      nested->erase();
    nested = prev;
  }
  // The attribute keeps builds without assertions from warning about the otherwise unused
  // variable.
  for ([[maybe_unused]] BlockArgument arg : block->getArguments())
    assert(arg.use_empty() && "erased block's arguments are used outside of it");
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyBlockErased(block);
  block->erase();
}

void RewriterBase::replaceAllUsesWith(Value from, Value to) {
  // Needed for the loop below to end: setting a use to the value it already has would never empty
  // the use list.
  if (from == to)
    return;
  // Takes the first use each time instead of iterating, since set removes the use from this list.
  // A user with the value in two operands is therefore visited, and reported as modified, twice.
  while (!from.use_empty()) {
    OpOperand &use = *from.getUses().begin();
    Operation *user = use.getOwner();
    startOpModification(user);
    use.set(to);
    finalizeOpModification(user);
  }
}

void RewriterBase::replaceAllUsesWith(ValueRange from, ValueRange to) {
  assert(from.size() == to.size() && "one replacement per value");
  for (size_t i = 0, e = from.size(); i < e; ++i)
    replaceAllUsesWith(from[i], to[i]);
}

void RewriterBase::replaceAllOpUsesWith(Operation *from, ValueRange to) {
  replaceAllUsesWith(ValueRange(from->getResults()), to);
}

void RewriterBase::replaceUsesWithIf(Value from, Value to,
                                     quarn::function_ref<bool(OpOperand &)> shouldReplace,
                                     bool *allUsesReplaced) {
  // Uses are collected first and changed afterwards, because changing one while walking the list
  // would alter the list being walked. It also means the predicate sees each use before any has
  // been replaced.
  quarn::SmallVector<OpOperand *, 8> uses;
  bool all = true;
  for (OpOperand &use : from.getUses()) {
    if (shouldReplace(use))
      uses.push_back(&use);
    else
      all = false;
  }
  if (from != to) {
    for (OpOperand *use : uses) {
      Operation *user = use->getOwner();
      startOpModification(user);
      use->set(to);
      finalizeOpModification(user);
    }
  }
  // Reports whether the predicate accepted every use; with no uses at all this is true.
  if (allUsesReplaced)
    *allUsesReplaced = all;
}

void RewriterBase::replaceAllUsesExcept(Value from, Value to, Operation *exceptedUser) {
  // Leaves every operand of the excepted user alone, however many of them use the value.
  replaceUsesWithIf(from, to, [&](OpOperand &use) { return use.getOwner() != exceptedUser; });
}

void RewriterBase::finalizeOpModification(Operation *op) {
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyOperationModified(op);
}

void RewriterBase::reanchorInsertionPoint(Operation *op) {
  // Steps the insertion point past the op if it stands right at it, so that it neither dangles
  // after an erasure nor travels along with a moved op. Any other position is left as it is.
  if (getInsertionBlock() && getInsertionBlock() == op->getBlock() &&
      getInsertionPoint() == op->getIterator())
    setInsertionPoint(op->getBlock(), std::next(op->getIterator()));
}

void RewriterBase::moveOpBefore(Operation *op, Block *block, Block::iterator where) {
  // Moving an op before itself changes nothing, so no event is sent.
  if (where == op->getIterator())
    return;
  reanchorInsertionPoint(op);
  // Taken before the move: the op that followed marks the old position and remains valid, while
  // the op's own iterator will belong to the new place.
  InsertPoint previous(op->getBlock(), std::next(op->getIterator()));
  op->moveBefore(block, where);
  if (listener)
    listener->notifyOperationInserted(op, previous);
}

void RewriterBase::moveOpBefore(Operation *op, Operation *existingOp) {
  moveOpBefore(op, existingOp->getBlock(), existingOp->getIterator());
}

void RewriterBase::moveOpAfter(Operation *op, Operation *existingOp) {
  moveOpBefore(op, existingOp->getBlock(), std::next(existingOp->getIterator()));
}

void RewriterBase::inlineBlockBefore(Block *source, Block *dest, Block::iterator before,
                                     ValueRange argValues) {
  assert(source != dest && "cannot inline a block into itself");
  assert(argValues.size() == source->getNumArguments() && "one value per block argument");
  // Arguments are replaced before the ops move, and eraseBlock at the end relies on them having no
  // uses left.
  for (unsigned i = 0, e = source->getNumArguments(); i < e; ++i)
    replaceAllUsesWith(source->getArgument(i), argValues[i]);
  // An insertion point inside the source moves to just behind the inlined ops, as these all go
  // before this position.
  if (getInsertionBlock() == source)
    setInsertionPoint(dest, before);
  if (!listener) {
    dest->splice(before, *source);
  } else {
    // With a listener the ops move one at a time so that each move is announced with its old
    // position. Always taking the front and inserting before the same point keeps their order: a,
    // b before x gives a, b, x.
    while (!source->empty()) {
      Operation &op = source->front();
      InsertPoint previous(source, std::next(op.getIterator()));
      op.moveBefore(dest, before);
      listener->notifyOperationInserted(&op, previous);
    }
  }
  // The source is empty and its arguments are unused at this point, so only the block itself is
  // left to announce and erase.
  eraseBlock(source);
}

void RewriterBase::inlineBlockBefore(Block *source, Operation *op, ValueRange argValues) {
  inlineBlockBefore(source, op->getBlock(), op->getIterator(), argValues);
}

void RewriterBase::mergeBlocks(Block *source, Block *dest, ValueRange argValues) {
  inlineBlockBefore(source, dest, dest->end(), argValues);
}

void RewriterBase::inlineRegionBefore(Region &region, Region &parent, Region::iterator before) {
  while (!region.empty()) {
    Block *block = &region.front();
    parent.moveBlockBefore(before, block);
    // After the move, begin() is the block that followed the moved one, or the end, which is just
    // the position it came from.
    if (listener)
      listener->notifyBlockInserted(block, &region, region.begin());
  }
}

quarn::LogicalResult RewriterBase::notifyMatchFailure(Location loc, quarn::StringRef reason) {
  // The message is written only if the listener runs the callback, so a failure costs little when
  // nobody logs. The callback refers to local data and must not be kept after the call.
  if (Listener *rewriteListener = getRewriteListener())
    rewriteListener->notifyMatchFailure(loc, [&](Diagnostic &diag) { diag << reason; });
  // Always a failure, so a pattern can report its reason and return in one statement.
  return quarn::failure();
}


// RewritePatternSet


RewritePatternSet &RewritePatternSet::add(RewritePatternSet &&other) {
  patterns.reserve(patterns.size() + other.patterns.size());
  // Patterns are appended in their order, which matters later: the frozen set numbers them by it
  // to choose between equal benefits.
  for (std::unique_ptr<RewritePattern> &pattern : other.patterns)
    patterns.push_back(std::move(pattern));
  // The moved-from pointers are null, so they are removed rather than left in the other set.
  other.patterns.clear();
  return *this;
}

std::string RewritePatternSet::functionPatternName(quarn::StringRef opName) {
  return "function pattern for " + opName.str();
}

} // namespace zolm
