// The generic operation
//
// An `Operation` is one allocation laid out as
//
//   [outline results][inline results][Operation][regions][properties][operands]
//
// Results sit before the object in reverse order (see Value.h), so a result
// finds its owner by pointer arithmetic. Regions and the properties record
// (sized by the op's registration model) sit at fixed offsets after it; the
// operands come last and move to a separate heap array only when they grow
// past what the allocation holds.
//
// Blocks own their operations. An operation owns its regions, its properties
// and its operand uses; erasing it drops the uses inside it first, but its
// results must have no uses left (the caller replaced them).
//
// Attributes: inherent attributes live in the properties and are reached
// through the model's hooks; all others are discardable and kept in a
// dictionary. Name-based accessors look at the inherent ones first.

#ifndef ZOLM_IR_OPERATION_H
#define ZOLM_IR_OPERATION_H

#include "zolm/IR/Block.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"
#include "zolm/IR/Walk.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <type_traits>

namespace quarn {
class raw_ostream;
}

namespace zolm {
class Dialect;
class IRMapping;
class OpFoldResult;

class alignas(8) Operation final : public detail::IListNode {
public:
  //===--------------------------------------------------------------------===//
  // Creation and destruction
  //===--------------------------------------------------------------------===//

  /// Creates a detached operation. The properties are initialised from the
  /// given record (copied) or cleared; then each entry of `attributes` whose
  /// name is inherent to the op is applied with `setInherentAttr` and left out
  /// of the discardable dictionary; then defaults are populated.
  static Operation *create(Location location, OperationName name, TypeRange resultTypes,
                           ValueRange operands, NamedAttrList &&attributes,
                           OpaqueProperties properties, unsigned numRegions);
  static Operation *create(Location location, OperationName name, TypeRange resultTypes,
                           ValueRange operands, DictionaryAttr attributes,
                           OpaqueProperties properties, unsigned numRegions);
  /// As above from a state: also converts `state.propertiesAttr` (after the
  /// record) and takes over the state's region bodies.
  static Operation *create(const OperationState &state);

  /// Unlinks the operation from its block and destroys it. Its results must
  /// have no uses.
  void erase();
  /// Unlinks the operation from its block; the caller owns it afterwards.
  void remove();
  /// Destroys a detached operation.
  void destroy();

  //===--------------------------------------------------------------------===//
  // Identity and place
  //===--------------------------------------------------------------------===//

  OperationName getName() const { return name; }
  ZolmContext *getContext() const { return name.getContext(); }
  Location getLoc() const { return location; }
  void setLoc(Location loc) { location = loc; }
  Dialect *getDialect() const { return name.getDialect(); }
  bool isRegistered() const { return name.isRegistered(); }
  std::optional<RegisteredOperationName> getRegisteredInfo() const {
    return name.getRegisteredInfo();
  }

  Block *getBlock() const { return block; }
  Region *getParentRegion() const;
  Operation *getParentOp() const;
  /// The closest enclosing op of kind OpTy, or a null OpTy.
  template <typename OpTy> OpTy getParentOfType() const {
    for (Operation *op = getParentOp(); op; op = op->getParentOp())
      if (auto typed = quarn::dyn_cast<OpTy>(op))
        return typed;
    return OpTy();
  }
  /// Whether this op contains `other` (at any depth), or is it.
  bool isAncestor(Operation *other) const;
  bool isProperAncestor(Operation *other) const;
  /// Whether this op comes before `other`, which must be in the same block.
  bool isBeforeInBlock(Operation *other);

  Block::iterator getIterator() { return Block::iterator(this); }
  /// The neighbours in the block, or null at either end.
  Operation *getNextNode() const;
  Operation *getPrevNode() const;

  //===--------------------------------------------------------------------===//
  // Operands
  //===--------------------------------------------------------------------===//

  unsigned getNumOperands() const { return numOperands; }
  Value getOperand(unsigned index) const { return getOpOperand(index).get(); }
  void setOperand(unsigned index, Value value) { getOpOperand(index).set(value); }
  OpOperand &getOpOperand(unsigned index) const {
    assert(index < numOperands && "operand index out of range");
    return operands[index];
  }
  quarn::MutableArrayRef<OpOperand> getOpOperands() const {
    return quarn::MutableArrayRef<OpOperand>(operands, numOperands);
  }
  OperandRange getOperands() const { return OperandRange(operands, numOperands); }
  TypeRange getOperandTypes() const { return TypeRange(getOperands()); }

  /// Replaces every operand; the count may change.
  void setOperands(ValueRange values);
  /// Replaces operands [start, start + length) with `values`.
  void setOperands(unsigned start, unsigned length, ValueRange values);
  void insertOperands(unsigned index, ValueRange values) { setOperands(index, 0, values); }
  void eraseOperand(unsigned index) { setOperands(index, 1, {}); }
  void eraseOperands(unsigned index, unsigned length = 1) { setOperands(index, length, {}); }

  //===--------------------------------------------------------------------===//
  // Results
  //===--------------------------------------------------------------------===//

  unsigned getNumResults() const { return numResults; }
  OpResult getResult(unsigned index) const {
    assert(index < numResults && "result index out of range");
    return OpResult(detail::getOpResultImpl(this, index));
  }
  OpResult getOpResult(unsigned index) const { return getResult(index); }
  ResultRange getResults() const {
    return ResultRange(const_cast<Operation *>(this), 0, numResults);
  }
  TypeRange getResultTypes() const { return TypeRange(getResults()); }

  /// True when no result has a use.
  bool use_empty() const;
  /// Replaces the uses of each result by the matching value.
  void replaceAllUsesWith(ValueRange values);
  void replaceAllUsesWith(Operation *op) { replaceAllUsesWith(ValueRange(op->getResults())); }

  //===--------------------------------------------------------------------===//
  // Regions
  //===--------------------------------------------------------------------===//

  unsigned getNumRegions() const { return numRegions; }
  quarn::MutableArrayRef<Region> getRegions() const {
    return quarn::MutableArrayRef<Region>(getRegionStorage(), numRegions);
  }
  Region &getRegion(unsigned index) const {
    assert(index < numRegions && "region index out of range");
    return getRegionStorage()[index];
  }

  //===--------------------------------------------------------------------===//
  // Attributes
  //===--------------------------------------------------------------------===//

  /// Inherent first, then discardable; null when neither has it.
  Attribute getAttr(StringAttr attrName) const;
  Attribute getAttr(quarn::StringRef attrName) const;
  template <typename AttrT> AttrT getAttrOfType(quarn::StringRef attrName) const {
    return quarn::dyn_cast_or_null<AttrT>(getAttr(attrName));
  }
  template <typename AttrT> AttrT getAttrOfType(StringAttr attrName) const {
    return quarn::dyn_cast_or_null<AttrT>(getAttr(attrName));
  }
  bool hasAttr(StringAttr attrName) const { return static_cast<bool>(getAttr(attrName)); }
  bool hasAttr(quarn::StringRef attrName) const { return static_cast<bool>(getAttr(attrName)); }
  /// Inherent names go to the properties hooks, others to the dictionary. A
  /// null value removes the attribute.
  void setAttr(StringAttr attrName, Attribute value);
  void setAttr(quarn::StringRef attrName, Attribute value);
  /// Removes the attribute and returns its old value (or null).
  Attribute removeAttr(StringAttr attrName);
  Attribute removeAttr(quarn::StringRef attrName);

  /// Engaged when `attrName` is inherent to the op (possibly null).
  std::optional<Attribute> getInherentAttr(quarn::StringRef attrName) const;
  void setInherentAttr(StringAttr attrName, Attribute value);

  Attribute getDiscardableAttr(quarn::StringRef attrName) const;
  Attribute getDiscardableAttr(StringAttr attrName) const;
  void setDiscardableAttr(StringAttr attrName, Attribute value);
  void setDiscardableAttr(quarn::StringRef attrName, Attribute value);
  Attribute removeDiscardableAttr(StringAttr attrName);
  Attribute removeDiscardableAttr(quarn::StringRef attrName);
  DictionaryAttr getDiscardableAttrDictionary() const { return attrs; }
  void setDiscardableAttrs(DictionaryAttr newAttrs);

  /// Inherent attributes from the properties merged with the discardable
  /// ones, sorted by name.
  DictionaryAttr getAttrDictionary() const;
  quarn::ArrayRef<NamedAttribute> getAttrs() const;
  /// Replaces every attribute: inherent names go to the properties (inherent
  /// attributes not named are cleared), the rest become discardable.
  void setAttrs(DictionaryAttr newAttrs);
  void setAttrs(quarn::ArrayRef<NamedAttribute> newAttrs);

  //===--------------------------------------------------------------------===//
  // Properties
  //===--------------------------------------------------------------------===//

  /// The properties record, or null when the op has none.
  OpaqueProperties getPropertiesStorage() const {
    return propertiesWords ? OpaqueProperties(getRawPropertiesStorage()) : OpaqueProperties();
  }
  unsigned getPropertiesStorageSize() const { return propertiesWords * 8u; }
  /// The properties as a dictionary (null when there are none).
  Attribute getPropertiesAsAttribute();
  quarn::LogicalResult setPropertiesFromAttribute(
      Attribute attr, quarn::function_ref<InFlightDiagnostic()> emitError);
  /// Copies the record `source` (of this op's kind) into this op.
  void copyProperties(OpaqueProperties source);
  quarn::hash_code hashProperties();

  //===--------------------------------------------------------------------===//
  // Traits
  //===--------------------------------------------------------------------===//

  template <template <typename> class Trait> bool hasTrait() const {
    return name.hasTrait<Trait>();
  }
  template <template <typename> class Trait> bool mightHaveTrait() const {
    return name.mightHaveTrait<Trait>();
  }

  //===--------------------------------------------------------------------===//
  // Diagnostics
  //===--------------------------------------------------------------------===//

  /// An error at the op's location.
  InFlightDiagnostic emitError(quarn::StringRef message = {});
  /// An error prefixed with "'<op name>' op ".
  InFlightDiagnostic emitOpError(quarn::StringRef message = {});
  InFlightDiagnostic emitWarning(quarn::StringRef message = {});
  InFlightDiagnostic emitRemark(quarn::StringRef message = {});

  //===--------------------------------------------------------------------===//
  // Moving, dropping, cloning
  //===--------------------------------------------------------------------===//

  /// Moves this op before `existingOp` (of any block). Builders are not told:
  /// an insertion point anchored at this op now points into its new block, so
  /// helpers that move ops re-anchor the insertion points they depend on.
  void moveBefore(Operation *existingOp);
  /// Moves this op before `where` in `block`.
  void moveBefore(Block *block, Block::iterator where);
  void moveAfter(Operation *existingOp);
  void moveAfter(Block *block, Block::iterator where);

  /// Leaves every use of the results null.
  void dropAllUses();
  /// Drops the operand uses of this op and of every op nested in it.
  void dropAllReferences();
  /// Drops every use of values defined by this op or inside it.
  void dropAllDefinedValueUses();

  /// A detached deep copy: operands mapped through `mapper` (unmapped ones
  /// kept), same result types, properties copied through the model, same
  /// discardable attributes, regions cloned. Results, nested blocks and ops
  /// are recorded in `mapper`.
  Operation *clone(IRMapping &mapper);
  Operation *clone();
  /// As clone, with empty regions.
  Operation *cloneWithoutRegions(IRMapping &mapper);
  Operation *cloneWithoutRegions();

  //===--------------------------------------------------------------------===//
  // Walking
  //===--------------------------------------------------------------------===//

  /// Calls `callback` on this op and every op nested in it. The callback
  /// takes `Operation *` or an op class (only ops of that kind are visited)
  /// and returns void or WalkResult; in the latter case so does walk.
  template <WalkOrder Order = WalkOrder::PostOrder, typename FnT> auto walk(FnT &&callback);

  //===--------------------------------------------------------------------===//
  // Folding
  //===--------------------------------------------------------------------===//

  /// Asks the op's model to fold with the given constant operands (null for
  /// non-constant ones). Failure: no change; success with no results:
  /// changed in place; else one result per op result.
  quarn::LogicalResult fold(quarn::ArrayRef<Attribute> operandConstants,
                            quarn::SmallVectorImpl<OpFoldResult> &results);
  /// As above, taking the constants from constant-like producers.
  quarn::LogicalResult fold(quarn::SmallVectorImpl<OpFoldResult> &results);

  //===--------------------------------------------------------------------===//
  // Printing (implemented with the printer)
  //===--------------------------------------------------------------------===//

  void print(quarn::raw_ostream &os, const OpPrintingFlags &flags = OpPrintingFlags());
  void dump();

private:
  friend class Block;
  friend class Region;
  static constexpr unsigned kInvalidOrderIndex = ~0u;
  static constexpr unsigned kOrderStride = 5;

  Operation(Location location, OperationName name, unsigned numResults, unsigned numRegions,
            unsigned propertiesWords);
  ~Operation() = default;

  /// `dictionary` is null or the dictionary of `attributes`.
  static Operation *createImpl(Location location, OperationName name,
                               const TypeRange &resultTypes, const ValueRange &operands,
                               quarn::ArrayRef<NamedAttribute> attributes,
                               DictionaryAttr dictionary, OpaqueProperties properties,
                               Attribute propertiesAttr, unsigned numRegions);

  Region *getRegionStorage() const {
    return reinterpret_cast<Region *>(const_cast<char *>(reinterpret_cast<const char *>(this)) +
                                      sizeof(Operation));
  }
  void *getRawPropertiesStorage() const {
    return reinterpret_cast<char *>(getRegionStorage() + numRegions);
  }
  OpOperand *getInlineOperandStorage() const {
    return reinterpret_cast<OpOperand *>(static_cast<char *>(getRawPropertiesStorage()) +
                                         propertiesWords * 8u);
  }
  bool hasDynamicOperandStorage() const { return operands != getInlineOperandStorage(); }
  unsigned getOperandCapacity() const;
  void freeOperandStorage();

  bool hasValidOrder() const { return orderIndex != kInvalidOrderIndex; }
  void updateOrderIfNecessary();

  Block *block = nullptr;
  Location location;
  OperationName name;
  DictionaryAttr attrs;
  OpOperand *operands = nullptr;
  unsigned orderIndex = kInvalidOrderIndex;
  unsigned numResults;
  unsigned numOperands = 0;
  unsigned numRegions : 23;
  unsigned propertiesWords : 9;
};


// Inline definitions that need Operation


inline unsigned OpOperand::getOperandNumber() const {
  return static_cast<unsigned>(this - owner->getOpOperands().data());
}
inline unsigned OperandRange::getBeginOperandIndex() const {
  assert(count && "empty operand range has no position");
  return first->getOperandNumber();
}

namespace detail {
template <typename FnT> WalkResult callWalkCallback(FnT &callback, Operation *op) {
  using ArgT = CallbackArgT<FnT>;
  using RetT = std::invoke_result_t<FnT &, ArgT>;
  if constexpr (std::is_same_v<ArgT, Operation *>) {
    if constexpr (std::is_void_v<RetT>) {
      callback(op);
      return WalkResult::advance();
    } else {
      return callback(op);
    }
  } else {
    using OpT = std::remove_cv_t<std::remove_reference_t<ArgT>>;
    if (auto typed = quarn::dyn_cast<OpT>(op)) {
      if constexpr (std::is_void_v<RetT>) {
        callback(typed);
        return WalkResult::advance();
      } else {
        return callback(typed);
      }
    }
    return WalkResult::advance();
  }
}

template <typename FnT, typename RootT>
auto walkWith(RootT root, FnT &&callback, WalkOrder order) {
  using ArgT = CallbackArgT<FnT>;
  using RetT = std::invoke_result_t<FnT &, ArgT>;
  static_assert(std::is_void_v<RetT> || std::is_same_v<RetT, WalkResult>,
                "walk callbacks return void or WalkResult");
  auto wrapper = [&callback](Operation *op) { return callWalkCallback(callback, op); };
  WalkResult result = walkOperations(root, wrapper, order);
  if constexpr (std::is_void_v<RetT>)
    (void)result;
  else
    return result;
}
} // namespace detail

template <WalkOrder Order, typename FnT> auto Operation::walk(FnT &&callback) {
  return detail::walkWith(this, std::forward<FnT>(callback), Order);
}
template <WalkOrder Order, typename FnT> auto Block::walk(FnT &&callback) {
  return detail::walkWith(this, std::forward<FnT>(callback), Order);
}
template <WalkOrder Order, typename FnT> auto Region::walk(FnT &&callback) {
  return detail::walkWith(this, std::forward<FnT>(callback), Order);
}

template <typename OpT>
Region::OpIterator<OpT>::OpIterator(const Region *region, bool atEnd)
    : blockIt(atEnd ? region->end() : region->begin()), blockEnd(region->end()) {
  if (blockIt != blockEnd) {
    opIt = blockIt->begin();
    skipToMatch();
  }
}
template <typename OpT> OpT Region::OpIterator<OpT>::operator*() const {
  return quarn::cast<OpT>(&*opIt);
}
template <typename OpT> void Region::OpIterator<OpT>::advance() { ++opIt; }
template <typename OpT> void Region::OpIterator<OpT>::skipToMatch() {
  // Step over ops of other kinds and over block ends.
  while (blockIt != blockEnd) {
    if (opIt == blockIt->end()) {
      ++blockIt;
      if (blockIt != blockEnd)
        opIt = blockIt->begin();
      else
        opIt = detail::IListIterator<Operation>();
      continue;
    }
    if (quarn::isa<OpT>(&*opIt))
      return;
    ++opIt;
  }
}

} // namespace zolm

#endif // ZOLM_IR_OPERATION_H
