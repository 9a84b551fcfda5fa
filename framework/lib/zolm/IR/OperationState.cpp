// Op state, region and operand ranges

#include "zolm/IR/OperationSupport.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

using namespace zolm;


// OperationState


OperationState::OperationState(Location location, quarn::StringRef name)
    : location(location), name(name, location.getContext()) {}

OperationState::OperationState(Location location, OperationName name)
    : location(location), name(name) {}

// Takes the same path as filling the state step by step: the lists go through the add methods, so
// they append to the state's own lists.
OperationState::OperationState(Location location, OperationName name, ValueRange operands,
                               TypeRange types, quarn::ArrayRef<NamedAttribute> attributes)
    : location(location), name(name) {
  addOperands(operands);
  addTypes(types);
  addAttributes(attributes);
}

OperationState::~OperationState() {
  // Only an owned record needs work; the rest of the fields die with us.
  if (ownsProperties)
    propertiesDeleter(properties, properties != static_cast<void *>(inlineProperties));
}

// Returns the state to having no properties record, so it can be called repeatedly: once the
// pointer and the ownership flag are cleared, a second call, or the destructor, does not run the
// deleter again.
void OperationState::releaseProperties() {
  // The deleter's second argument is true when the record lies outside inlineProperties, so it can
  // tell separate storage from the buffer embedded in this state. A record that is not owned is
  // only forgotten.
  if (properties && ownsProperties)
    propertiesDeleter(properties, properties != static_cast<void *>(inlineProperties));
  properties = nullptr;
  propertiesDeleter = nullptr;
  ownsProperties = false;
  propertiesTypeID = TypeID();
}

void OperationState::addAttribute(quarn::StringRef attrName, Attribute attr) {
  addAttribute(StringAttr::get(getContext(), attrName), attr);
}

void OperationState::addAttribute(StringAttr attrName, Attribute attr) {
  attributes.append(attrName, attr);
}

void OperationState::addAttributes(quarn::ArrayRef<NamedAttribute> newAttributes) {
  for (const NamedAttribute &attr : newAttributes)
    attributes.append(attr.getName(), attr.getValue());
}

// The state keeps ownership. The returned pointer stays valid when the list grows, because growth
// moves the unique_ptr and not the Region it points to.
Region *OperationState::addRegion() {
  regions.push_back(std::make_unique<Region>());
  return regions.back().get();
}

void OperationState::addRegion(std::unique_ptr<Region> &&region) {
  // A null argument stands for an empty region, so this method never stores a null entry.
  if (!region)
    region = std::make_unique<Region>();
  regions.push_back(std::move(region));
}

// Moves each region out, leaving the caller's array holding null pointers.
void OperationState::addRegions(quarn::MutableArrayRef<std::unique_ptr<Region>> newRegions) {
  for (std::unique_ptr<Region> &region : newRegions)
    addRegion(std::move(region));
}


// RegionRange


Region *RegionRange::at(const void *base, unsigned kind, size_t index) {
  // The kind must match what base really points to, since it selects the element type and with it
  // the stride: whole Region objects, owning pointers, or plain Region pointers in the default
  // case.
  switch (kind) {
  case RegionArray:
    return const_cast<Region *>(static_cast<const Region *>(base) + index);
  case OwnedRegions:
    return static_cast<const std::unique_ptr<Region> *>(base)[index].get();
  default:
    return static_cast<Region *const *>(base)[index];
  }
}


// MutableOperandRange


MutableOperandRange::MutableOperandRange(Operation *owner, unsigned start, unsigned length,
                                         quarn::ArrayRef<OperandSegment> operandSegments)
    : owner(owner), start(start), length(length),
      operandSegments(operandSegments.begin(), operandSegments.end()) {
  assert(start + length <= owner->getNumOperands() && "range out of the op's operands");
}

MutableOperandRange::MutableOperandRange(Operation *owner)
    : MutableOperandRange(owner, 0, owner->getNumOperands()) {}

MutableOperandRange::MutableOperandRange(OpOperand &operand)
    : MutableOperandRange(operand.getOwner(), operand.getOperandNumber(), 1) {}

// Offsets are relative to this range: slicing (1, 2) from a range starting at operand 4 gives
// operands 5 and 6. The result inherits the parent's segments and may add one, so resizing it
// adjusts the sizes at every nesting level. The parent object's own length does not follow such a
// resize.
MutableOperandRange MutableOperandRange::slice(unsigned subStart, unsigned subLength,
                                               std::optional<OperandSegment> segment) const {
  assert(subStart + subLength <= length && "slice out of range");
  MutableOperandRange result(owner, start + subStart, subLength, operandSegments);
  if (segment)
    result.operandSegments.push_back(*segment);
  return result;
}

void MutableOperandRange::append(ValueRange values) {
  if (values.empty())
    return;
  // Uses the old length to find the end, so it must run before updateLength. With start 2 and
  // length 3, the new values begin at operand 5.
  owner->insertOperands(start + length, values);
  updateLength(length + static_cast<unsigned>(values.size()));
}

void MutableOperandRange::assign(ValueRange values) {
  owner->setOperands(start, length, values);
  // A replacement of equal size leaves the segment attributes untouched.
  if (length != values.size())
    updateLength(static_cast<unsigned>(values.size()));
}

void MutableOperandRange::assign(Value value) { assign(ValueRange(value)); }

void MutableOperandRange::insert(unsigned subStart, ValueRange values) {
  assert(subStart <= length && "insertion point out of range");
  if (values.empty())
    return;
  // A subStart equal to length is allowed and inserts at the end, as append does.
  owner->insertOperands(start + subStart, values);
  updateLength(length + static_cast<unsigned>(values.size()));
}

void MutableOperandRange::erase(unsigned subStart, unsigned subLength) {
  assert(subStart + subLength <= length && "erasing out of range");
  if (subLength == 0)
    return;
  owner->eraseOperands(start + subStart, subLength);
  updateLength(length - subLength);
}

void MutableOperandRange::clear() {
  if (length == 0)
    return;
  owner->eraseOperands(start, length);
  updateLength(0);
}

OperandRange MutableOperandRange::getAsOperandRange() const {
  return owner->getOperands().slice(start, length);
}

OpOperand &MutableOperandRange::operator[](unsigned index) const {
  assert(index < length && "index out of range");
  return owner->getOpOperand(start + index);
}

// Computed from the op's current operand list on every call, so fetch the iterators again after
// changing the operands.
OpOperand *MutableOperandRange::begin() const { return owner->getOpOperands().data() + start; }
OpOperand *MutableOperandRange::end() const { return begin() + length; }

// Brings the cached length and the op's segment sizes into line after the operands have changed.
// For example, growing from 2 to 4 in segment 1 of sizes [1, 2, 3] gives a diff of 2 and stores
// [1, 4, 3].
void MutableOperandRange::updateLength(unsigned newLength) {
  // Signed arithmetic lets a shrinking range yield a negative diff: 3 to 1 gives -2.
  int32_t diff = static_cast<int32_t>(newLength) - static_cast<int32_t>(length);
  length = newLength;
  // Re-read each segment attribute from the op: another range of the same op
  // may have rewritten it since this range was made.
  for (OperandSegment &segment : operandSegments) {
    StringAttr attrName = segment.second.getName();
    auto sizes = quarn::dyn_cast_or_null<DenseI32ArrayAttr>(owner->getAttr(attrName));
    assert(sizes && segment.first < sizes.size() && "missing operand segment sizes");
    // Attributes are immutable, so the sizes are edited in a copy and a new attribute is built
    // from it.
    quarn::SmallVector<int32_t, 8> newSizes(sizes.asArrayRef().begin(), sizes.asArrayRef().end());
    newSizes[segment.first] += diff;
    auto newAttr = DenseI32ArrayAttr::get(owner->getContext(), newSizes);
    owner->setAttr(attrName, newAttr);
    // Keeps the cached segment equal to what the op now holds, which later slices of this range
    // copy.
    segment.second = NamedAttribute(attrName, newAttr);
  }
}
