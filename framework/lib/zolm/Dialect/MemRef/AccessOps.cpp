// memref.load and memref.store.

#include "zolm/Dialect/MemRef/MemRefOps.h"

#include "zolm/Dialect/Utils/ParseUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace memref {

namespace {

// Reads and writes single elements of a ranked memref. Load and store share helpers for checking
// the index count and for the `%m[%i] : type` syntax. The operand order is their contract: a load
// has the memref first and then the indices, a store puts the value ahead of both, and the
// builders, parsers and effects rely on these positions. Folding computes no value; it only tries
// to look through a cast on the accessed memref.
quarn::LogicalResult verifyIndexCount(Operation *op, MemRefType type, size_t numIndices) {
  if (int64_t(numIndices) == type.getRank()) return quarn::success();
  return op->emitOpError() << "expects " << type.getRank() << " indices, one per dimension, but got "
                           << int64_t(numIndices);
}

// `%m[%i, %j] {attrs} : memref-type`, after any leading operands.
template <typename OpT>
quarn::ParseResult parseIndexedMemRef(OpAsmParser &parser, OperationState &state,
                                      MemRefType &type) {
  OpAsmParser::UnresolvedOperand memref;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> indices;
  // The type comes last in the text, so both the memref and the indices wait as unresolved names.
  // Resolving the memref first yields the operand order memref, indices, the same as in the
  // builders.
  if (parser.parseOperand(memref) ||
      parser.parseOperandList(indices, AsmParser::Delimiter::Square) ||
      parseOptionalAttrDictWithInherent<OpT>(parser, state) || parser.parseColonType(type) ||
      parser.resolveOperand(memref, type, state.operands) ||
      parser.resolveOperands(indices, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  return quarn::success();
}

void printIndexedMemRef(OpAsmPrinter &printer, Operation *op, Value memref, OperandRange indices) {
  printer << memref << '[';
  printer.printOperands(indices);
  printer << ']';
  // Unlike the discardable dictionary, getAttrs includes the op's own attributes, so nontemporal
  // is printed too, and the parse helper accepts it back.
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << memref.getType();
}

} // namespace


// memref.load


bool LoadOp::resultIsElementType(LoadOp op) {
  return op.getResult().getType() == op.getMemRefType().getElementType();
}

void LoadOp::build(OpBuilder &builder, OperationState &state, Value memref, ValueRange indices,
                   bool nontemporal) {
  state.addOperands(memref);
  state.addOperands(indices);
  // Stored only when true, so that an ordinary load carries no attribute and prints none.
  if (nontemporal) state.getOrAddProperties<Properties>().nontemporal = builder.getBoolAttr(true);
  // The result type is taken from the memref, so the value passed in must already have a ranked
  // memref type; the assert is the only check.
  auto type = quarn::dyn_cast<MemRefType>(memref.getType());
  assert(type && "memref.load reads a ranked memref");
  state.addTypes(type.getElementType());
}

quarn::LogicalResult LoadOp::verify() const {
  return verifyIndexCount(getOperation(), getMemRefType(), getIndices().size());
}

OpFoldResult LoadOp::fold(FoldAdaptor) const {
  // Returning the op's own result is the convention for "changed in place"; the empty result below
  // means that nothing was folded.
  if (quarn::succeeded(foldMemRefCast(getOperation()))) return getResult();
  return {};
}

quarn::ParseResult LoadOp::parse(OpAsmParser &parser, OperationState &state) {
  MemRefType type;
  if (parseIndexedMemRef<LoadOp>(parser, state, type)) return quarn::failure();
  state.addTypes(type.getElementType());
  return quarn::success();
}

void LoadOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printIndexedMemRef(printer, getOperation(), getMemref(), getIndices());
}

void LoadOp::getEffects(Effects &effects) const {
  // The read is tied to operand 0, the memref, so an analysis can tell which buffer is touched
  // instead of assuming any memory.
  effects.push_back(
      MemoryEffects::EffectInstance(MemoryEffects::Read::get(), &getOperation()->getOpOperand(0)));
}


// memref.store


bool StoreOp::valueIsElementType(StoreOp op) {
  return op.getValueToStore().getType() == op.getMemRefType().getElementType();
}

void StoreOp::build(OpBuilder &builder, OperationState &state, Value value, Value memref,
                    ValueRange indices, bool nontemporal) {
  // This order puts the memref at operand 1, where getEffects looks for it.
  state.addOperands(value);
  state.addOperands(memref);
  state.addOperands(indices);
  if (nontemporal) state.getOrAddProperties<Properties>().nontemporal = builder.getBoolAttr(true);
}

quarn::LogicalResult StoreOp::verify() const {
  return verifyIndexCount(getOperation(), getMemRefType(), getIndices().size());
}

quarn::LogicalResult StoreOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &) const {
  // The stored value may itself be a memref: only the destination is cast-folded.
  return foldMemRefCast(getOperation(), getValueToStore());
}

// `%v, %m[%i] {attrs} : memref-type`
quarn::ParseResult StoreOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand value;
  if (parser.parseOperand(value) || parser.parseComma()) return quarn::failure();
  // The value comes first among the operands, but its type is the memref's
  // element type: resolve it after the memref, then move it to the front.
  MemRefType type;
  if (parseIndexedMemRef<StoreOp>(parser, state, type)) return quarn::failure();
  quarn::SmallVector<Value, 1> resolved;
  // Resolved into a separate list, because resolving straight into state.operands would append the
  // value after the indices.
  if (parser.resolveOperand(value, type.getElementType(), resolved)) return quarn::failure();
  // For `%v, %m[%i]` the helper has left [%m, %i]; the insertion makes it [%v, %m, %i], as build
  // does.
  state.operands.insert(state.operands.begin(), resolved.front());
  return quarn::success();
}

void StoreOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getValueToStore() << ", ";
  printIndexedMemRef(printer, getOperation(), getMemref(), getIndices());
}

void StoreOp::getEffects(Effects &effects) const {
  // Operand 1 is the destination. Operand 0 is merely the value being stored and is not written
  // through, even if it is a memref itself.
  effects.push_back(
      MemoryEffects::EffectInstance(MemoryEffects::Write::get(), &getOperation()->getOpOperand(1)));
}

} // namespace memref
} // namespace zolm
