// The own logic of the test ops

#include "TestOps.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Region.h"

namespace zolm {
namespace test {


// test.prop_forms


bool PropFormsOp::sourceMatchesResult(PropFormsOp op) {
  // Serves as the entry in kPredicates, which supplies the text for a mismatch. Types are uniqued,
  // so this is a cheap identity comparison.
  return op.getSource().getType() == op.getResult().getType();
}

void PropFormsOp::build(OpBuilder &, OperationState &state, Value source, ValueRange indices,
                        uint64_t pos) {
  // Operands go in the order of kOperandGroups: the source first, then the indices. The accessors
  // find them by that layout.
  state.addOperands(source);
  state.addOperands(indices);
  setPropertyValue<&Properties::pos>(state.getOrAddProperties<Properties>(), state.getContext(), pos);
  // Inference takes the source operand from the state, so this must follow the operand additions.
  addInferredResultTypes(state);
}

void PropFormsOp::build(OpBuilder &, OperationState &state, Type resultType, Value source,
                        ValueRange indices, IntegerAttr pos, IntegerAttr alignment) {
  state.addOperands(source);
  state.addOperands(indices);
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.pos = pos;
  // An absent alignment stays a null field, which the optional form of the property allows.
  if (alignment) properties.alignment = alignment;
  // The given type is stored as it is. One that differs from the source's type is caught later by
  // the sourceMatchesResult predicate, not here.
  state.addTypes(resultType);
}

quarn::LogicalResult PropFormsOp::inferReturnTypes(ZolmContext *, std::optional<Location> loc,
                                                   Adaptor adaptor,
                                                   quarn::SmallVectorImpl<Type> &types) {
  Value source = adaptor.getSource();
  // Inference can run on operands that have not been verified, so a missing source is reported
  // instead of dereferenced.
  if (!source) {
    // Without a location the failure is silent, which lets a caller probe whether inference works.
    if (loc) zolm::emitError(*loc) << "expected a source operand to infer the result type from";
    return quarn::failure();
  }
  types.push_back(source.getType());
  return quarn::success();
}

quarn::LogicalResult PropFormsOp::verify() const {
  // The value is unsigned, so one upper bound is enough: 99 passes and 100 fails.
  if (getPos() >= 100) return emitOpError() << "expects pos below 100, but got " << getPos();
  return quarn::success();
}


// test.segments


void SegmentsOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value base,
                       ValueRange indices, Value padding, AffineMap map, Value mask) {
  state.addOperands(base);
  state.addOperands(indices);
  state.addOperands(padding);
  // The mask goes last and only when given, matching the trailing optional group.
  if (mask) state.addOperands(mask);
  Properties &properties = state.getOrAddProperties<Properties>();
  // The sizes must add up to the operands just added. Two indices and a mask give {1, 2, 1, 1} for
  // five operands; without the mask, {1, 2, 1, 0} for four.
  properties.operandSegmentSizes = {1, int32_t(indices.size()), 1, mask ? 1 : 0};
  // One flag for each map result, not for each index: a map with two results gives [false, false].
  quarn::SmallVector<Attribute> flags(map.getNumResults(), builder.getBoolAttr(false));
  properties.in_bounds = ArrayAttr::get(state.getContext(), flags);
  properties.permutation_map = AffineMapAttr::get(map);
  state.addTypes(resultTypes);
}

// Edits the op in place. The base is operand 0 because its group comes first and holds one value;
// the indices are replaced as a group, and padding, mask and in-bounds flags are not touched.
void SegmentsOp::updateStartingPosition(RewriterBase &, Value newBase, ValueRange newIndices,
                                        AffineMapAttr newMap) const {
  getOperation()->setOperand(0, newBase);
  getIndicesMutable().assign(newIndices);
  getProperties().permutation_map = newMap;
}

Type SegmentsOp::getExpectedMaskType() const {
  VectorType vectorType = getVectorType();
  // With no vector result there is no shape to copy, so the answer is a null type.
  if (!vectorType) return Type();
  // The scalable flags are carried over with the shape, so vector<4x[8]xf32> gives
  // vector<4x[8]xi1> and not a fixed-size mask.
  return VectorType::get(vectorType.getShape(), IntegerType::get(getContext(), 1),
                         vectorType.getScalableDims());
}

quarn::SmallVector<OpFoldResult, 4> SegmentsOp::getMixedOffsets() const {
  quarn::SmallVector<OpFoldResult, 4> offsets;
  for (Value index : getIndices()) offsets.push_back(index);
  return offsets;
}

quarn::SmallVector<OpFoldResult, 4> SegmentsOp::getMixedSizes() const {
  Builder builder(getContext());
  // One constant 1 for each index, so offsets, sizes and strides have equal length; no indices
  // give an empty list.
  return quarn::SmallVector<OpFoldResult, 4>(getIndices().size(), builder.getIndexAttr(1));
}

void SegmentsOp::getEffects(Effects &effects) const {
  // The read is tied to the base operand, so an analysis can relate it to that memory instead of
  // assuming a read of anything.
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Read::get(),
                                                  &getOperation()->getOpOperand(0)));
}


// test.optional_operand, test.region, test.two_results, test.constant


OpFoldResult OptionalOperandOp::fold(FoldAdaptor adaptor) const {
  // The adaptor holds constants, not values: a null attribute means the accumulator is not known,
  // and the empty result then leaves the op unfolded.
  if (Attribute acc = adaptor.getAcc()) return acc;
  return {};
}

quarn::LogicalResult RegionOp::verifyRegions() const {
  // front() and back() need a block with at least one op, which is why this runs as a region check
  // and not as a plain verify.
  Block &body = getOperation()->getRegion(0).front();
  TypeRange yielded = body.back().getOperandTypes();
  // Compares count, order and types together, so a yield without operands fits only an op without
  // results.
  if (yielded != getOperation()->getResultTypes())
    return emitOpError() << "expects the yielded types to match the result types";
  return quarn::success();
}

Operation *RegionOp::getMaskableOp() const {
  Region &region = getOperation()->getRegion(0);
  // Guards against a body still under construction, where front() would have nothing to return.
  if (region.empty() || region.front().empty()) return nullptr;
  Operation &first = region.front().front();
  // A body that starts with the terminator masks nothing.
  return quarn::isa<YieldOp>(&first) ? nullptr : &first;
}

quarn::LogicalResult TwoResultsOp::fold(OpGenericAdaptor<TwoResultsOp, quarn::ArrayRef<Attribute>>,
                                        quarn::SmallVectorImpl<OpFoldResult> &results) const {
  Operation *op = getOperation();
  // Folding must give one entry for each result, so any operand count other than two leaves the op
  // as it is.
  if (op->getNumOperands() != 2) return quarn::failure();
  // Entry i replaces result i, so the order of these pushes decides which operand each result
  // becomes.
  results.push_back(op->getOperand(0));
  results.push_back(op->getOperand(1));
  return quarn::success();
}

void TwoResultsOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
  setNameFn(getResult(0), "res1");
  setNameFn(getResult(1), "res2");
}

void ConstantOp::build(OpBuilder &, OperationState &state, Type type, Attribute value) {
  state.getOrAddProperties<Properties>().value = value;
  state.addTypes(type);
}

quarn::LogicalResult InferIndexOp::inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                                    ValueRange operands, DictionaryAttr,
                                                    PropertyRef, RegionRange,
                                                    quarn::SmallVectorImpl<Type> &types) {
  // Zero, one or two operands succeed and three fail, whatever their types are.
  if (operands.size() >= 3) {
    if (loc) zolm::emitError(*loc) << "expected at most 2 operands to infer from";
    return quarn::failure();
  }
  types.push_back(IndexType::get(ctx));
  return quarn::success();
}

void InferIndexOp::build(OpBuilder &, OperationState &state, Value a, Value b, Value c) {
  // Three operands are past the limit in inferReturnTypes, so this builder takes the failure path
  // of the inference call below.
  state.addOperands({a, b, c});
  addInferredResultTypes(state);
}

void InferIndexOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                     SetIntRangeFn setResultRange) const {
  // Only the number of argument ranges matters, not their contents. Both bounds are included: two
  // operands give [0, 2], unsigned and 64 bits wide.
  setResultRange(getResult(), ConstantIntRanges::range(quarn::APInt(64, 0),
                                                       quarn::APInt(64, argRanges.size()),
                                                       /*isSigned=*/false));
}


// test.effects


void EffectsOp::getEffects(Effects &effects) const {
  Operation *op = getOperation();
  // The read and the write are attached to separate operands, so an analysis can tell which memory
  // is read and which is changed.
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Read::get(), &op->getOpOperand(0)));
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Write::get(), &op->getOpOperand(1)));
  // The allocation is attached to the result and uses the automatic-scope resource: the memory
  // ends with its enclosing scope, so no matching free is expected.
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Allocate::get(),
                                                  Value(op->getResult(0)), 0, false,
                                                  SideEffects::AutomaticAllocationScopeResource::get()));
}

} // namespace test
} // namespace zolm
