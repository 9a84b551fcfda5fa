// SSA values and their use lists

#include "zolm/IR/Value.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

using namespace zolm;

Operation *Value::getDefiningOp() const {
  if (auto result = quarn::dyn_cast<OpResult>(*this))
    return result.getOwner();
  return nullptr;
}

Location Value::getLoc() const {
  if (Operation *op = getDefiningOp())
    return op->getLoc();
  return BlockArgument(*this).getLoc();
}

Block *Value::getParentBlock() const {
  if (Operation *op = getDefiningOp())
    return op->getBlock();
  return BlockArgument(*this).getOwner();
}

Region *Value::getParentRegion() const {
  Block *block = getParentBlock();
  return block ? block->getParent() : nullptr;
}

unsigned Value::getNumUses() const {
  unsigned count = 0;
  for (OpOperand *use = impl->firstUse; use; use = use->getNextOperandUsingThisValue())
    ++count;
  return count;
}

void Value::replaceAllUsesWith(Value newValue) const {
  if (newValue == *this || !impl->firstUse)
    return;
  if (!newValue)
    return dropAllUses();
  // Retarget every use in one pass, then splice the whole list in front of
  // the new value's uses: one step per use, and the use order is kept.
  detail::ValueImpl *target = newValue.getImpl();
  OpOperand *first = impl->firstUse;
  OpOperand *last = first;
  for (OpOperand *use = first; use; use = use->nextUse) {
    use->value = target;
    last = use;
  }
  last->nextUse = target->firstUse;
  if (target->firstUse)
    target->firstUse->back = &last->nextUse;
  target->firstUse = first;
  first->back = &target->firstUse;
  impl->firstUse = nullptr;
}

void Value::replaceAllUsesExcept(Value newValue, Operation *exceptedUser) const {
  replaceUsesWithIf(newValue, [exceptedUser](OpOperand &use) {
    return use.getOwner() != exceptedUser;
  });
}

void Value::replaceUsesWithIf(Value newValue,
                              quarn::function_ref<bool(OpOperand &)> shouldReplace) const {
  if (newValue == *this)
    return;
  for (OpOperand *use = impl->firstUse; use;) {
    // Read the successor first: set() moves the use to another list.
    OpOperand *next = use->getNextOperandUsingThisValue();
    if (shouldReplace(*use))
      use->set(newValue);
    use = next;
  }
}

void Value::dropAllUses() const {
  while (OpOperand *use = impl->firstUse)
    use->drop();
}
