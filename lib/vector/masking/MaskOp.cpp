// vector.mask: builders, the body's shape, verification and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void MaskOp::build(OpBuilder &builder, OperationState &state, Value mask, Operation *maskableOp,
                   MaskRegionBuilder maskRegionBuilder) {
  build(builder, state, TypeRange(), mask, Value(), maskableOp, maskRegionBuilder);
}

void MaskOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value mask,
                   Operation *maskableOp, MaskRegionBuilder maskRegionBuilder) {
  build(builder, state, resultTypes, mask, Value(), maskableOp, maskRegionBuilder);
}

void MaskOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value mask,
                   Value passthru, Operation *maskableOp, MaskRegionBuilder maskRegionBuilder) {
  state.addOperands(mask);
  OpBuilder::InsertPoint saved = builder.saveInsertionPoint();
  // The region builder usually moves `maskableOp` into the new body; a point anchored at it would then
  // follow it there, so anchor at what follows it, which is where the op stood.
  if (maskableOp && saved.isSet() && maskableOp->getBlock() == saved.getBlock() &&
      saved.getPoint() == maskableOp->getIterator())
    saved = OpBuilder::InsertPoint(saved.getBlock(), std::next(maskableOp->getIterator()));
  Region *body = state.addRegion();
  builder.createBlock(body);
  if (maskRegionBuilder) maskRegionBuilder(builder, maskableOp);
  builder.restoreInsertionPoint(saved);
  if (passthru) state.addOperands(passthru);
  state.addTypes(resultTypes);
}


// The body


Operation *MaskOp::getMaskableOp() const {
  Region &body = getMaskRegion();
  if (body.empty()) return nullptr;
  Block &block = body.front();
  // A body of one op holds only the terminator.
  if (block.empty() || block.getNumOperations() == 1) return nullptr;
  return &block.front();
}

void MaskOp::ensureTerminator(Region &region, OpBuilder &builder, Location loc) {
  using DefaultTerminator = OpTrait::SingleBlockImplicitTerminator<YieldOp>::Impl<MaskOp>;
  if (region.empty() || region.front().empty())
    return DefaultTerminator::ensureTerminator(region, builder, loc);
  Block &block = region.front();
  if (quarn::isa<YieldOp>(&block.back())) return;
  if (block.getNumOperations() != 1) return DefaultTerminator::ensureTerminator(region, builder, loc);
  // The one op of the body is the masked op: yield everything it produces.
  OpBuilder::InsertionGuard guard(builder);
  builder.setInsertionPointToEnd(&block);
  OperationState state(loc, YieldOp::getOperationName());
  state.addOperands(ValueRange(block.front().getResults()));
  builder.create(state);
}


// Verification


quarn::LogicalResult MaskOp::verify() const {
  Operation *op = getOperation();
  Region &body = getMaskRegion();
  if (body.empty() || body.front().empty())
    return emitOpError() << "expects a terminator within the mask region";
  Block &block = body.front();
  if (block.getNumOperations() > 2) return emitOpError() << "expects only one operation to mask";
  auto terminator = quarn::dyn_cast<YieldOp>(&block.back());
  if (!terminator) return emitOpError() << "expects a terminator within the mask region";
  if (terminator->getNumOperands() != op->getNumResults())
    return emitOpError() << "expects number of results to match mask region yielded values";
  // A body holding only the terminator forwards what it yields; there is nothing to ask.
  if (block.getNumOperations() == 1) return quarn::success();

  Operation &masked = block.front();
  auto maskable = quarn::dyn_cast<MaskableOpInterface>(&masked);
  if (!maskable) return emitOpError() << "expects a MaskableOpInterface within the mask region";
  if (masked.getNumResults() != op->getNumResults())
    return emitOpError()
           << "expects number of results to match maskable operation number of results";
  for (unsigned i = 0; i < masked.getNumResults(); ++i)
    if (Value(masked.getResult(i)) != terminator->getOperand(i))
      return emitOpError() << "expects all the results from the MaskableOpInterface to match all "
                              "the values returned by the terminator";
  for (unsigned i = 0; i < masked.getNumResults(); ++i)
    if (masked.getResult(i).getType() != op->getResult(i).getType())
      return emitOpError() << "expects result type to match maskable operation result type";
  unsigned numVectorResults = 0;
  for (Value result : masked.getResults()) numVectorResults += quarn::isa<VectorType>(result.getType());
  if (numVectorResults > 1) return emitOpError() << "multiple vector results not supported";

  // No expected type means the masked op is malformed; its own verifier says how.
  Type expectedMaskType = maskable.getExpectedMaskType();
  if (!expectedMaskType) return quarn::success();
  if (getMask().getType() != expectedMaskType)
    return emitOpError() << "expects a " << expectedMaskType << " mask for the maskable operation";

  if (!hasPassthru()) return quarn::success();
  if (!maskable.supportsPassthru())
    return emitOpError() << "doesn't expect a passthru argument for this maskable operation";
  if (masked.getNumResults() != 1)
    return emitOpError() << "expects result when passthru argument is provided";
  if (getPassthru().getType() != masked.getResult(0).getType())
    return emitOpError() << "expects passthru type to match result type";
  return quarn::success();
}


// Assembly


quarn::ParseResult MaskOp::parse(OpAsmParser &parser, OperationState &state) {
  Region *body = state.addRegion();
  OpAsmParser::UnresolvedOperand mask, passthru;
  if (parser.parseOperand(mask)) return quarn::failure();
  bool hasPassthru = quarn::succeeded(parser.parseOptionalComma());
  if (hasPassthru && parser.parseOperand(passthru)) return quarn::failure();
  if (parser.parseRegion(*body)) return quarn::failure();
  OpBuilder builder(parser.getContext());
  ensureTerminator(*body, builder, state.location);

  Type maskType;
  quarn::SmallVector<Type, 1> resultTypes;
  if (parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(maskType))
    return quarn::failure();
  // The result types follow the arrow as a plain list, as the printer writes them.
  if (quarn::succeeded(parser.parseOptionalArrow()) && parser.parseTypeList(resultTypes))
    return quarn::failure();
  state.addTypes(resultTypes);
  if (parser.resolveOperand(mask, maskType, state.operands)) return quarn::failure();
  if (!hasPassthru) return quarn::success();
  // The pass-through value stands in for the one result, so it takes that result's type.
  if (resultTypes.empty())
    return parser.emitError(parser.getNameLoc()) << "expects a result if passthru operand is provided";
  return parser.resolveOperand(passthru, resultTypes[0], state.operands);
}

void MaskOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getMask();
  if (Value passthru = getPassthru()) printer << ", " << passthru;
  printer << " { ";
  // The terminator is implied by a masked op and shown only when it is all there is.
  Region &body = getMaskRegion();
  if (!body.empty() && !body.front().empty()) printer.printCustomOrGenericOp(&body.front().front());
  printer << " }";
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : " << getMask().getType();
  if (getOperation()->getNumResults() == 0) return;
  printer << " -> ";
  printer.printTypes(getOperation()->getResultTypes());
}

} // namespace vector
} // namespace zolm
