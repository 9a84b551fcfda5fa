// Creation, layout, operands and mutation

#include "zolm/IR/Operation.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/ErrorHandling.h"

#include <algorithm>
#include <new>

using namespace zolm;

namespace {
// Implements the life of an operation: one allocation holds its results in front of the header,
// and its regions, properties and initial operands behind it. `createImpl` is the common path for
// creation and cloning, and `destroy` undoes it in a fixed order. Operand edits work in place
// until the array outgrows its space and moves to the heap. Inherent attributes live in the
// properties and discardable ones in a dictionary, with the attribute methods routing by name.
// Order indices, moves, folding and walks build on the block's op list.
constexpr unsigned kNumInlineResults = detail::ValueImpl::kMaxInlineResult + 1;

// Creation and destruction must get the same number here, because `destroy` subtracts it from the
// op's address to find the start of the allocation. With 2 results more than fit inline, it is the
// inline maximum plus 2 outline records.
size_t getResultPrefixSize(unsigned numResults) {
  unsigned numInline = std::min(numResults, kNumInlineResults);
  return numInline * sizeof(detail::InlineOpResult) +
         (numResults - numInline) * sizeof(detail::OutlineOpResult);
}

/// Operand arrays that outgrew their op live on the heap after this header.
struct DynamicOperandHeader {
  size_t capacity;
};

// Returns raw slots placed just after the header; the caller still has to construct an `OpOperand`
// in each slot it uses.
OpOperand *allocateDynamicOperands(size_t capacity) {
  void *memory = ::operator new(sizeof(DynamicOperandHeader) + capacity * sizeof(OpOperand));
  auto *header = new (memory) DynamicOperandHeader{capacity};
  return reinterpret_cast<OpOperand *>(header + 1);
}
// Valid only for an array from `allocateDynamicOperands`; in front of inline operands there is no
// such header.
DynamicOperandHeader *getDynamicHeader(OpOperand *operands) {
  return reinterpret_cast<DynamicOperandHeader *>(operands) - 1;
}
} // namespace

// The size is paid for by each op in memory, so adding a field breaks the build here until the
// number is changed on purpose.
static_assert(sizeof(Operation) == 72, "keep the operation header small");
// The first operand slot starts right after the header, so the header size must keep it aligned.
static_assert(sizeof(DynamicOperandHeader) % alignof(OpOperand) == 0);

// Sets the header fields only. The records around it and the operand pointer are filled in by
// `createImpl`.
Operation::Operation(Location location, OperationName name, unsigned numResults,
                     unsigned numRegions, unsigned propertiesWords)
    : location(location), name(name), numResults(numResults), numRegions(numRegions),
      propertiesWords(propertiesWords) {}


// Creation


Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes,
                             ValueRange operands, NamedAttrList &&attributes,
                             OpaqueProperties properties, unsigned numRegions) {
  return createImpl(location, name, resultTypes, operands, attributes.getAttrs(),
                    attributes.getKnownDictionary(), properties, Attribute(), numRegions);
}

// A null dictionary is accepted and means no attributes.
Operation *Operation::create(Location location, OperationName name, TypeRange resultTypes,
                             ValueRange operands, DictionaryAttr attributes,
                             OpaqueProperties properties, unsigned numRegions) {
  return createImpl(location, name, resultTypes, operands,
                    attributes ? attributes.getValue() : quarn::ArrayRef<NamedAttribute>(),
                    attributes, properties, Attribute(), numRegions);
}

Operation *Operation::create(const OperationState &state) {
  Operation *op = createImpl(state.location, state.name, state.types, state.operands,
                             state.attributes.getAttrs(), state.attributes.getKnownDictionary(),
                             state.getRawProperties(), state.propertiesAttr,
                             static_cast<unsigned>(state.regions.size()));
  // The blocks are moved out of the state's regions even though the state is const, so its regions
  // are used up afterwards. A null entry leaves the op's region empty.
  for (unsigned i = 0, e = static_cast<unsigned>(state.regions.size()); i < e; ++i)
    if (state.regions[i])
      op->getRegion(i).takeBody(*state.regions[i]);
  return op;
}

Operation *Operation::createImpl(Location location, OperationName name,
                                 const TypeRange &resultTypes, const ValueRange &operands,
                                 quarn::ArrayRef<NamedAttribute> attributes,
                                 DictionaryAttr dictionary, OpaqueProperties properties,
                                 Attribute propertiesAttr, unsigned numRegions) {
  OperationName::Impl *impl = name.getImpl();
  unsigned numResults = static_cast<unsigned>(resultTypes.size());
  unsigned numOperands = static_cast<unsigned>(operands.size());
  int propertySize = impl->getOpPropertyByteSize();
  // Rounds up to whole 8-byte words: 20 bytes give 27 / 8 = 3 words, and 0 bytes give none.
  unsigned propertiesWords = static_cast<unsigned>((propertySize + 7) / 8);
  if (propertiesWords >= (1u << 9))
    quarn::report_fatal_error("operation properties larger than 4 KiB are not supported");
  if (numRegions >= (1u << 23))
    quarn::report_fatal_error("too many regions in one operation");

  // The size has to cover exactly what the constructors below fill. The op itself starts `prefix`
  // bytes in, so the pointer to free later is not the op's own address.
  size_t prefix = getResultPrefixSize(numResults);
  size_t size = prefix + sizeof(Operation) + numRegions * sizeof(Region) +
                propertiesWords * 8u + numOperands * sizeof(OpOperand);
  char *memory = static_cast<char *>(::operator new(size));
  Operation *op = ::new (memory + prefix)
      Operation(location, name, numResults, numRegions, propertiesWords);

  // The slot type switches at `kNumInlineResults`, the same limit that `getResultPrefixSize` uses
  // for the space.
  for (unsigned i = 0; i < numResults; ++i) {
    void *slot = detail::getOpResultImpl(op, i);
    if (i < kNumInlineResults)
      ::new (slot) detail::InlineOpResult(resultTypes[i], i);
    else
      ::new (slot) detail::OutlineOpResult(resultTypes[i], i);
  }
  for (unsigned i = 0; i < numRegions; ++i)
    ::new (op->getRegionStorage() + i) Region(op);

  // Regions and operands are in place before the property hooks below run, since some of those
  // receive the op itself.
  op->operands = op->getInlineOperandStorage();
  op->numOperands = numOperands;
  for (unsigned i = 0; i < numOperands; ++i)
    ::new (op->operands + i) OpOperand(op, operands[i]);

  // Properties: the given record (or nothing), then a dictionary given as
  // properties, then inherent entries of the attribute list, then defaults.
  // Initialising fills the defaults already; only what came after can have
  // cleared one.
  OpaqueProperties storage = op->getPropertiesStorage();
  bool changedAfterInit = false;
  if (storage) {
    // Must come before anything else touches the properties, as the memory is still raw.
    // `properties` may be null or the record of an op being cloned.
    impl->initProperties(name, storage, properties);
    if (propertiesAttr) {
      // The result is read only by the assert, hence the attribute for builds where asserts
      // vanish.
      [[maybe_unused]] quarn::LogicalResult converted =
          impl->setPropertiesFromAttr(name, storage, propertiesAttr, nullptr);
      assert(quarn::succeeded(converted) && "state properties attribute does not convert");
      changedAfterInit = true;
    }
  }
  ZolmContext *context = name.getContext();
  if (!attributes.empty() && !impl->getAttributeNames().empty()) {
    bool anyInherent = false;
    for (const NamedAttribute &attr : attributes)
      anyInherent |= impl->isInherentAttrName(attr.getName());
    // The list is split only when it holds an inherent entry; otherwise the incoming dictionary
    // can be kept as it is.
    if (anyInherent) {
      NamedAttrList discardable;
      for (const NamedAttribute &attr : attributes) {
        // Runs after the properties attribute has been applied, so an entry in the list wins when
        // both set the same name.
        if (impl->isInherentAttrName(attr.getName()))
          impl->setInherentAttr(op, attr.getName(), attr.getValue());
        else
          discardable.append(attr.getName(), attr.getValue());
      }
      // Replaces the incoming dictionary, which still contains the inherent entries just moved
      // into the properties.
      dictionary = discardable.getDictionary(context);
      changedAfterInit = true;
    }
  }
  if (storage && changedAfterInit)
    impl->populateDefaultProperties(name, storage);
  // A dictionary that is already known saves building the same one again from the list.
  op->attrs = dictionary ? dictionary : DictionaryAttr::get(context, attributes);
  return op;
}


// Destruction


void Operation::erase() {
  // `destroy` demands a detached op, so the op is unlinked from its block first.
  if (block)
    remove();
  destroy();
}

// Unlinks without destroying: the caller now owns the op and must insert it again or destroy it.
void Operation::remove() {
  assert(block && "removing an operation that is not in a block");
  decltype(block->operations)::unlink(this);
  block = nullptr;
}

void Operation::destroy() {
  // The order below matters: references inside the regions go first, then the use check, then the
  // operands, their storage, the regions and the properties, and the memory last.
  assert(!block && "destroying an operation that is still in a block");
  // Ops nested inside may use this op's results; only outside uses count.
  for (Region &region : getRegions())
    region.dropAllReferences();
  assert(use_empty() && "erasing an operation whose results still have uses");
  // Runs the destructors before the array is released, since `freeOperandStorage` frees memory
  // only.
  for (OpOperand &operand : getOpOperands())
    operand.~OpOperand();
  freeOperandStorage();
  // Regions sit in the op's own allocation, so they need explicit destructor calls.
  for (Region &region : getRegions())
    region.~Region();
  if (OpaqueProperties storage = getPropertiesStorage())
    name.getImpl()->deleteProperties(storage);
  // Computed before the destructor runs, because it reads `numResults`.
  char *memory = reinterpret_cast<char *>(this) - getResultPrefixSize(numResults);
  this->~Operation();
  ::operator delete(memory);
}

void Operation::freeOperandStorage() {
  // Inline operands are part of the op's allocation and are freed along with it.
  if (hasDynamicOperandStorage())
    ::operator delete(getDynamicHeader(operands));
}


// Place in the IR


Region *Operation::getParentRegion() const { return block ? block->getParent() : nullptr; }

Operation *Operation::getParentOp() const { return block ? block->getParentOp() : nullptr; }

// An op counts as its own ancestor. The loop climbs from `other` to the top, and a null `other`
// gives false.
bool Operation::isAncestor(Operation *other) const {
  for (; other; other = other->getParentOp())
    if (other == this)
      return true;
  return false;
}

bool Operation::isProperAncestor(Operation *other) const {
  return other != this && isAncestor(other);
}

Operation *Operation::getNextNode() const {
  // The end iterator's node is the list's sentinel, not an op, so it must not be cast to one. A
  // detached op has no neighbours.
  if (!block || next == static_cast<const detail::IListNode *>(block->end().getNode()))
    return nullptr;
  return static_cast<Operation *>(next);
}

Operation *Operation::getPrevNode() const {
  if (!block || prev == static_cast<const detail::IListNode *>(block->end().getNode()))
    return nullptr;
  return static_cast<Operation *>(prev);
}

// Tells whether this op comes strictly before `other`, so an op is not before itself. It may write
// order indices, so it is not a pure query.
bool Operation::isBeforeInBlock(Operation *other) {
  assert(block && block == other->block && "ops must be in the same block");
  if (!block->isOpOrderValid()) {
    block->recomputeOpOrder();
  } else {
    // Either call may renumber the whole block, so the indices are compared only after both are
    // done.
    updateOrderIfNecessary();
    other->updateOrderIfNecessary();
  }
  return orderIndex < other->orderIndex;
}

void Operation::updateOrderIfNecessary() {
  // A new op takes an index between its neighbours when there is room;
  // otherwise the whole block is renumbered, which amortises to O(1).
  if (hasValidOrder())
    return;
  Operation *prevOp = getPrevNode();
  Operation *nextOp = getNextNode();
  // A lone op can take any index, and 0 will do.
  if (!prevOp && !nextOp) {
    orderIndex = 0;
    return;
  }
  if (!nextOp) {
    // The limit keeps the new index below `kInvalidOrderIndex`, which is reserved for ops without
    // a position.
    if (!prevOp->hasValidOrder() || prevOp->orderIndex > kInvalidOrderIndex - 1 - kOrderStride)
      return block->recomputeOpOrder();
    orderIndex = prevOp->orderIndex + kOrderStride;
    return;
  }
  if (!prevOp) {
    // Nothing fits below index 0, so the block is renumbered in that case.
    if (!nextOp->hasValidOrder() || nextOp->orderIndex == 0)
      return block->recomputeOpOrder();
    // Halving leaves room on both sides: a neighbour at 5 gives 2, and one at 1 gives 0.
    orderIndex = nextOp->orderIndex / 2;
    return;
  }
  // Indices 10 and 11 leave no gap. 10 and 15 do, and the op gets 10 + 5 / 2 = 12.
  if (!prevOp->hasValidOrder() || !nextOp->hasValidOrder() ||
      nextOp->orderIndex - prevOp->orderIndex < 2)
    return block->recomputeOpOrder();
  orderIndex = prevOp->orderIndex + (nextOp->orderIndex - prevOp->orderIndex) / 2;
}


// Operands


unsigned Operation::getOperandCapacity() const {
  // The inline area may once have held more, but only the live operands are
  // known to fit; growing past them always moves to the heap.
  if (hasDynamicOperandStorage())
    return static_cast<unsigned>(getDynamicHeader(operands)->capacity);
  return numOperands;
}

void Operation::setOperands(ValueRange values) {
  // An equal count rewrites the slots in place and skips the copy that the general version makes.
  if (values.size() == numOperands) {
    for (unsigned i = 0; i < numOperands; ++i)
      operands[i].set(values[i]);
    return;
  }
  setOperands(0, numOperands, values);
}

// Replaces `length` operands from `start` on with `values`, which may be fewer or more. Later
// operands shift but keep their order; a zero length inserts, and empty `values` erase.
void Operation::setOperands(unsigned start, unsigned length, ValueRange values) {
  assert(start + length <= numOperands && "operand range out of bounds");
  // `values` may view this op's own operands: copy them first.
  quarn::SmallVector<Value, 8> newValues(values.begin(), values.end());
  unsigned count = static_cast<unsigned>(newValues.size());

  if (count == length) {
    for (unsigned i = 0; i < count; ++i)
      operands[start + i].set(newValues[i]);
    return;
  }

  // With operands `a, b, c, d`, start 1, length 2 and the single value `x`, slot 2 is dropped, `d`
  // moves from slot 3 to slot 2, and the result is `a, x, d`.
  if (count < length) {
    // Drop the surplus, then slide the tail down.
    unsigned removed = length - count;
    for (unsigned i = start + count; i < start + length; ++i)
      operands[i].drop();
    // Goes upward because each target lies below its source, so a slot is emptied before it is
    // filled again.
    for (unsigned i = start + length; i < numOperands; ++i)
      operands[i - removed].takeFrom(operands[i]);
    // The last slots are now unused and have to be destroyed before the count shrinks. The storage
    // itself is kept.
    for (unsigned i = numOperands - removed; i < numOperands; ++i)
      operands[i].~OpOperand();
    numOperands -= removed;
    for (unsigned i = 0; i < count; ++i)
      operands[start + i].set(newValues[i]);
    return;
  }

  unsigned added = count - length;
  unsigned newSize = numOperands + added;
  // Inline storage reports `numOperands` as its capacity, so growth from there takes the other
  // branch; only heap arrays with spare slots grow in place.
  if (newSize <= getOperandCapacity()) {
    // The new slots must be constructed before `takeFrom` can move anything into them.
    for (unsigned i = numOperands; i < newSize; ++i)
      ::new (operands + i) OpOperand(this, Value());
    // Goes from the top down, as the targets lie above the sources; going upward would overwrite
    // operands not yet moved.
    for (unsigned i = numOperands; i-- > start + length;)
      operands[i + added].takeFrom(operands[i]);
  } else {
    // Doubling keeps repeated appends cheap: growing 3 operands to 4 reserves max(4, 6) = 6 slots.
    unsigned capacity = std::max(newSize, getOperandCapacity() * 2);
    OpOperand *grown = allocateDynamicOperands(capacity);
    // Slots up to `newSize` become live operands here; those beyond stay raw until a later growth
    // constructs them.
    for (unsigned i = 0; i < newSize; ++i)
      ::new (grown + i) OpOperand(this, Value());
    // The part before the replaced range keeps its index and the part after it shifts by `added`.
    // The gap between them is filled at the end.
    for (unsigned i = 0; i < start + length; ++i)
      grown[i].takeFrom(operands[i]);
    for (unsigned i = start + length; i < numOperands; ++i)
      grown[i + added].takeFrom(operands[i]);
    for (unsigned i = 0; i < numOperands; ++i)
      operands[i].~OpOperand();
    // Frees an earlier heap array. If the operands were inline, that area just stays unused.
    freeOperandStorage();
    operands = grown;
  }
  numOperands = newSize;
  for (unsigned i = 0; i < count; ++i)
    operands[start + i].set(newValues[i]);
}


// Results


bool Operation::use_empty() const {
  for (unsigned i = 0; i < numResults; ++i)
    if (!getResult(i).use_empty())
      return false;
  return true;
}

void Operation::replaceAllUsesWith(ValueRange values) {
  // The replacements are matched by position, so the counts must agree.
  assert(values.size() == numResults && "one replacement per result");
  for (unsigned i = 0; i < numResults; ++i)
    getResult(i).replaceAllUsesWith(values[i]);
}

bool ResultRange::use_empty() const {
  for (OpResult result : *this)
    if (!result.use_empty())
      return false;
  return true;
}

void ResultRange::replaceAllUsesWith(ValueRange values) const {
  assert(values.size() == size() && "one replacement per result");
  for (size_t i = 0, e = size(); i < e; ++i)
    (*this)[i].replaceAllUsesWith(values[i]);
}

// `op` must have as many results as this range.
void ResultRange::replaceAllUsesWith(Operation *op) const {
  replaceAllUsesWith(ValueRange(op->getResults()));
}


// Attributes


std::optional<Attribute> Operation::getInherentAttr(quarn::StringRef attrName) const {
  // `nullopt` means that the name is not inherent, which differs from an inherent attribute that
  // is known but null.
  if (name.getAttributeNames().empty())
    return std::nullopt;
  return name.getImpl()->getInherentAttr(const_cast<Operation *>(this), attrName);
}

void Operation::setInherentAttr(StringAttr attrName, Attribute value) {
  name.getImpl()->setInherentAttr(this, attrName, value);
}

Attribute Operation::getAttr(StringAttr attrName) const { return getAttr(attrName.getValue()); }

Attribute Operation::getAttr(quarn::StringRef attrName) const {
  // A null value inside the optional is still an answer, so the dictionary is not searched for an
  // inherent name that is unset.
  if (std::optional<Attribute> inherent = getInherentAttr(attrName))
    return *inherent;
  return attrs.get(attrName);
}

void Operation::setAttr(StringAttr attrName, Attribute value) {
  // Routing by name keeps inherent values out of the discardable dictionary, where `getAttr` would
  // look only second.
  if (name.getImpl()->isInherentAttrName(attrName))
    return setInherentAttr(attrName, value);
  setDiscardableAttr(attrName, value);
}

void Operation::setAttr(quarn::StringRef attrName, Attribute value) {
  setAttr(StringAttr::get(getContext(), attrName), value);
}

Attribute Operation::removeAttr(StringAttr attrName) {
  if (name.getImpl()->isInherentAttrName(attrName)) {
    // The old value is read before it is cleared, so that it can be returned.
    Attribute old = getInherentAttr(attrName.getValue()).value_or(Attribute());
    setInherentAttr(attrName, Attribute());
    return old;
  }
  return removeDiscardableAttr(attrName);
}

Attribute Operation::removeAttr(quarn::StringRef attrName) {
  return removeAttr(StringAttr::get(getContext(), attrName));
}

Attribute Operation::getDiscardableAttr(quarn::StringRef attrName) const {
  return attrs.get(attrName);
}

Attribute Operation::getDiscardableAttr(StringAttr attrName) const { return attrs.get(attrName); }

void Operation::setDiscardableAttr(StringAttr attrName, Attribute value) {
  // Setting a null value means removing the entry.
  if (!value) {
    removeDiscardableAttr(attrName);
    return;
  }
  // The dictionary is not edited in place: a list copy is changed and a new dictionary made from
  // it, so several changes are better made in one go.
  NamedAttrList list(attrs);
  list.set(attrName, value);
  attrs = list.getDictionary(getContext());
}

void Operation::setDiscardableAttr(quarn::StringRef attrName, Attribute value) {
  setDiscardableAttr(StringAttr::get(getContext(), attrName), value);
}

Attribute Operation::removeDiscardableAttr(StringAttr attrName) {
  Attribute old = attrs.get(attrName);
  // An absent name returns null and spares the rebuild.
  if (!old)
    return old;
  NamedAttrList list(attrs);
  list.erase(attrName);
  attrs = list.getDictionary(getContext());
  return old;
}

Attribute Operation::removeDiscardableAttr(quarn::StringRef attrName) {
  return removeDiscardableAttr(StringAttr::get(getContext(), attrName));
}

void Operation::setDiscardableAttrs(DictionaryAttr newAttrs) {
  // A null argument becomes an empty dictionary, so `attrs` can be read without a null check.
  attrs = newAttrs ? newAttrs : DictionaryAttr::get(getContext(), {});
}

DictionaryAttr Operation::getAttrDictionary() const {
  // Without inherent names the stored dictionary is already complete. Otherwise each call gathers
  // both kinds into a new one, which is not free.
  if (name.getAttributeNames().empty())
    return attrs;
  NamedAttrList list(attrs);
  name.getImpl()->populateInherentAttrs(const_cast<Operation *>(this), list);
  return list.getDictionary(getContext());
}

quarn::ArrayRef<NamedAttribute> Operation::getAttrs() const {
  return getAttrDictionary().getValue();
}

void Operation::setAttrs(DictionaryAttr newAttrs) {
  setAttrs(newAttrs ? newAttrs.getValue() : quarn::ArrayRef<NamedAttribute>());
}

void Operation::setAttrs(quarn::ArrayRef<NamedAttribute> newAttrs) {
  OperationName::Impl *impl = name.getImpl();
  // The new list replaces everything, so inherent attributes are cleared first; those absent from
  // the list would otherwise keep their old values.
  for (StringAttr inherentName : impl->getAttributeNames())
    impl->setInherentAttr(this, inherentName, Attribute());
  NamedAttrList discardable;
  for (const NamedAttribute &attr : newAttrs) {
    if (impl->isInherentAttrName(attr.getName()))
      impl->setInherentAttr(this, attr.getName(), attr.getValue());
    else
      discardable.append(attr.getName(), attr.getValue());
  }
  attrs = discardable.getDictionary(getContext());
}


// Properties


Attribute Operation::getPropertiesAsAttribute() {
  return name.getImpl()->getPropertiesAsAttr(this);
}

quarn::LogicalResult
Operation::setPropertiesFromAttribute(Attribute attr,
                                      quarn::function_ref<InFlightDiagnostic()> emitError) {
  return name.getImpl()->setPropertiesFromAttr(name, getPropertiesStorage(), attr, emitError);
}

void Operation::copyProperties(OpaqueProperties source) {
  // Does nothing for an op without property storage.
  if (OpaqueProperties storage = getPropertiesStorage())
    name.getImpl()->copyProperties(storage, source);
}

quarn::hash_code Operation::hashProperties() {
  return name.getImpl()->hashProperties(getPropertiesStorage());
}


// Diagnostics


InFlightDiagnostic Operation::emitError(quarn::StringRef message) {
  return zolm::emitError(getLoc(), message);
}

InFlightDiagnostic Operation::emitOpError(quarn::StringRef message) {
  // Puts the op name in front, giving `'some.op' op <message>`; the verifiers' texts rely on that
  // lead-in.
  return emitError() << "'" << getName() << "' op " << message;
}

InFlightDiagnostic Operation::emitWarning(quarn::StringRef message) {
  return zolm::emitWarning(getLoc(), message);
}

InFlightDiagnostic Operation::emitRemark(quarn::StringRef message) {
  return zolm::emitRemark(getLoc(), message);
}


// Moving and dropping


void Operation::moveBefore(Operation *existingOp) {
  moveBefore(existingOp->getBlock(), existingOp->getIterator());
}

void Operation::moveBefore(Block *newBlock, Block::iterator where) {
  // An op cannot serve as its own insertion point once it is unlinked, so this case is a no-op.
  // The end test comes first because the end iterator must not be dereferenced.
  if (where != newBlock->end() && &*where == this)
    return;
  // An op has one set of list links, so it must leave its old block first. A detached op is simply
  // inserted.
  if (block)
    remove();
  newBlock->insert(where, this);
}

void Operation::moveAfter(Operation *existingOp) {
  moveAfter(existingOp->getBlock(), existingOp->getIterator());
}

void Operation::moveAfter(Block *newBlock, Block::iterator where) {
  assert(where != newBlock->end() && "moving after the end of a block");
  if (&*where == this)
    return;
  // If this op already follows `where`, the next position is the op itself and `moveBefore` leaves
  // it alone.
  moveBefore(newBlock, std::next(where));
}

void Operation::dropAllUses() {
  for (unsigned i = 0; i < numResults; ++i)
    getResult(i).dropAllUses();
}

// Clears what this op and its nested ops use, so that ops referring to each other can then be
// destroyed in any order.
void Operation::dropAllReferences() {
  for (OpOperand &operand : getOpOperands())
    operand.drop();
  for (Region &region : getRegions())
    region.dropAllReferences();
}

// The opposite direction to `dropAllReferences`: it clears the uses of values defined here, by
// this op's results and inside its regions.
void Operation::dropAllDefinedValueUses() {
  dropAllUses();
  for (Region &region : getRegions())
    for (Block &nested : region)
      nested.dropAllDefinedValueUses();
}


// Cloning


Operation *Operation::cloneWithoutRegions(IRMapping &mapper) {
  quarn::SmallVector<Value, 8> newOperands;
  newOperands.reserve(numOperands);
  // Operands without a mapping stay as they are, so the copy shares values defined outside the
  // cloned part.
  for (Value operand : getOperands())
    newOperands.push_back(mapper.lookupOrDefault(operand));
  // The properties are copied from this op's record. The copy gets the same number of regions, but
  // empty, and belongs to no block.
  Operation *newOp = createImpl(location, name, getResultTypes(), newOperands, attrs.getValue(),
                                attrs, getPropertiesStorage(), Attribute(), numRegions);
  // Recorded so that ops cloned later with the same mapper refer to the copy and its results.
  mapper.map(this, newOp);
  for (unsigned i = 0; i < numResults; ++i)
    mapper.map(getResult(i), newOp->getResult(i));
  return newOp;
}

Operation *Operation::cloneWithoutRegions() {
  IRMapping mapper;
  return cloneWithoutRegions(mapper);
}

Operation *Operation::clone(IRMapping &mapper) {
  // Must run before the regions are cloned: nested ops that use this op's results then find them
  // mapped to the copy.
  Operation *newOp = cloneWithoutRegions(mapper);
  for (unsigned i = 0; i < numRegions; ++i)
    getRegion(i).cloneInto(&newOp->getRegion(i), mapper);
  return newOp;
}

Operation *Operation::clone() {
  IRMapping mapper;
  return clone(mapper);
}


// Folding


quarn::LogicalResult Operation::fold(quarn::ArrayRef<Attribute> operandConstants,
                                     quarn::SmallVectorImpl<OpFoldResult> &results) {
  return name.getImpl()->foldHook(this, operandConstants, results);
}

// Looks up the constant operands itself and then calls the hook. `constants` gets one entry per
// operand, null where the value is not known.
quarn::LogicalResult Operation::fold(quarn::SmallVectorImpl<OpFoldResult> &results) {
  quarn::SmallVector<Attribute, 8> constants;
  constants.reserve(numOperands);
  for (Value operand : getOperands()) {
    Attribute constant;
    Operation *producer = operand ? operand.getDefiningOp() : nullptr;
    // A producer without operands needs no constants of its own, so folding it with an empty list
    // is enough and goes no deeper.
    if (producer && producer->getNumOperands() == 0 &&
        producer->hasTrait<OpTrait::ConstantLike>()) {
      quarn::SmallVector<OpFoldResult, 1> folded;
      if (quarn::succeeded(producer->fold({}, folded)) && folded.size() == 1)
        constant = folded.front().getAttribute();
    }
    constants.push_back(constant);
  }
  return fold(constants, results);
}


// Walking


namespace {
/// Walks the ops of `block` in order; the next op is read before the
/// callback runs so that the callback may erase the op it visits.
WalkResult walkBlock(Block &block, quarn::function_ref<WalkResult(Operation *)> callback,
                     WalkOrder order) {
  for (auto it = block.begin(), end = block.end(); it != end;) {
    Operation *op = &*it++;
    if (detail::walkOperations(op, callback, order).wasInterrupted())
      return WalkResult::interrupt();
  }
  return WalkResult::advance();
}

WalkResult walkRegion(Region &region, quarn::function_ref<WalkResult(Operation *)> callback,
                      WalkOrder order) {
  for (auto it = region.begin(), end = region.end(); it != end;) {
    // Advances before the walk, as for ops, so the block may go away while it is visited.
    Block &block = *it++;
    if (walkBlock(block, callback, order).wasInterrupted())
      return WalkResult::interrupt();
  }
  return WalkResult::advance();
}
} // namespace

WalkResult detail::walkOperations(Operation *op,
                                  quarn::function_ref<WalkResult(Operation *)> callback,
                                  WalkOrder order) {
  if (order == WalkOrder::PreOrder) {
    WalkResult result = callback(op);
    // Skipping leaves out the op's regions but not its siblings, hence the plain advance for the
    // caller.
    if (result.wasSkipped())
      return WalkResult::advance();
    if (result.wasInterrupted())
      return result;
  }
  // In pre-order the op is still used here after its callback, so a callback that erases it has to
  // return skip or interrupt.
  for (Region &region : op->getRegions())
    if (walkRegion(region, callback, order).wasInterrupted())
      return WalkResult::interrupt();
  if (order == WalkOrder::PostOrder) {
    // The op is not touched after this callback, so it may be erased. Its regions are done by
    // then, so a skip counts as advance.
    WalkResult result = callback(op);
    return result.wasInterrupted() ? result : WalkResult::advance();
  }
  return WalkResult::advance();
}

WalkResult detail::walkOperations(Region *region,
                                  quarn::function_ref<WalkResult(Operation *)> callback,
                                  WalkOrder order) {
  return walkRegion(*region, callback, order);
}

WalkResult detail::walkOperations(Block *block,
                                  quarn::function_ref<WalkResult(Operation *)> callback,
                                  WalkOrder order) {
  return walkBlock(*block, callback, order);
}
