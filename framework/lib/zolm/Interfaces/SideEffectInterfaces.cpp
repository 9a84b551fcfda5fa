// Effect singletons and purity queries

#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

namespace zolm {

// Collects memory effects through nested regions and derives purity and deadness from them.
// Effects and resources are singletons handed out by pointer. An op is pure when it is both
// speculatable and free of effects, and trivially dead when it is unused, free of effects and not
// a terminator. Unknown effects always count against the op.
SideEffects::Effect::~Effect() = default;
SideEffects::Resource::~Resource() = default;

// One instance per process, initialised under the language's guard.
SideEffects::DefaultResource *SideEffects::DefaultResource::get() {
  static DefaultResource instance;
  return &instance;
}
SideEffects::AutomaticAllocationScopeResource *SideEffects::AutomaticAllocationScopeResource::get() {
  static AutomaticAllocationScopeResource instance;
  return &instance;
}
MemoryEffects::Allocate *MemoryEffects::Allocate::get() {
  static Allocate instance;
  return &instance;
}
MemoryEffects::Free *MemoryEffects::Free::get() {
  static Free instance;
  return &instance;
}
MemoryEffects::Read *MemoryEffects::Read::get() {
  static Read instance;
  return &instance;
}
MemoryEffects::Write *MemoryEffects::Write::get() {
  static Write instance;
  return &instance;
}

namespace {
/// Appends the effects of `op` (recursively where it says so); false when
/// some op's effects are unknown.
bool collectEffects(Operation *op, quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &effects) {
  if (auto iface = quarn::dyn_cast<MemoryEffectOpInterface>(op)) {
    iface.getEffects(effects);
    // An op with both the interface and the recursive trait adds its own effects and then those of
    // its nested ops.
    if (!op->hasTrait<OpTrait::HasRecursiveMemoryEffects>()) return true;
  } else if (!op->hasTrait<OpTrait::HasRecursiveMemoryEffects>()) {
    // Neither the interface nor the trait: nothing is known, and one such op makes the whole query
    // unknown.
    return false;
  }
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (Operation &nested : block)
        if (!collectEffects(&nested, effects)) return false;
  return true;
}
} // namespace

// No value means unknown, whereas an empty list means known to have no effects. The entries
// gathered before an unknown op was met are dropped.
std::optional<quarn::SmallVector<MemoryEffects::EffectInstance>> getEffectsRecursively(Operation *op) {
  quarn::SmallVector<MemoryEffects::EffectInstance> effects;
  if (!collectEffects(op, effects)) return std::nullopt;
  return effects;
}

// Any effect counts, reads included, so an unused load that reports a read is not trivially dead.
bool isMemoryEffectFree(Operation *op) {
  std::optional<quarn::SmallVector<MemoryEffects::EffectInstance>> effects = getEffectsRecursively(op);
  return effects && effects->empty();
}

bool isSpeculatable(Operation *op) {
  auto iface = quarn::dyn_cast<ConditionallySpeculatable>(op);
  if (!iface) return false;
  switch (iface.getSpeculatability()) {
  case Speculation::NotSpeculatable:
    return false;
  case Speculation::Speculatable:
    return true;
  case Speculation::RecursivelySpeculatable:
    // One nested op that is not speculatable, or lacks the interface, settles the answer; an op
    // with empty regions passes.
    for (Region &region : op->getRegions())
      for (Block &block : region)
        for (Operation &nested : block)
          if (!isSpeculatable(&nested)) return false;
    return true;
  }
  return false;
}

bool isPure(Operation *op) { return isSpeculatable(op) && isMemoryEffectFree(op); }

bool wouldOpBeTriviallyDead(Operation *op) {
  // Terminators shape control flow: removing one is never free.
  if (op->mightHaveTrait<OpTrait::IsTerminator>()) return false;
  return isMemoryEffectFree(op);
}

// An op without results has no uses, so for it the answer rests on the effects and the terminator
// test alone.
bool isOpTriviallyDead(Operation *op) { return op->use_empty() && wouldOpBeTriviallyDead(op); }

} // namespace zolm
