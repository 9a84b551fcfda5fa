// vector.vscale: builders, inference, result name and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Defines an op without operands whose inferred result is a single index. The builders either
// infer that type or take it from the caller, and the assembly holds only the optional attributes.
// Because the type is not in the text, parse has to supply the same type that inferReturnTypes
// gives.
void VectorScaleOp::build(OpBuilder &, OperationState &state) { addInferredResultTypes(state); }

void VectorScaleOp::build(OpBuilder &, OperationState &state, Type resultType) {
  state.addTypes(resultType);
}

void VectorScaleOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes) {
  state.addTypes(resultTypes);
}

quarn::LogicalResult VectorScaleOp::inferReturnTypes(ZolmContext *ctx, std::optional<Location>,
                                                     ValueRange, DictionaryAttr, PropertyRef,
                                                     RegionRange,
                                                     quarn::SmallVectorImpl<Type> &types) {
  types.push_back(IndexType::get(ctx));
  return quarn::success();
}

// Suggests a readable name for the result in printed IR; it has no effect on meaning.
void VectorScaleOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
  setNameFn(getResult(), "vscale");
}

quarn::ParseResult VectorScaleOp::parse(OpAsmParser &parser, OperationState &state) {
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  // Must agree with inferReturnTypes.
  state.addTypes(parser.getBuilder().getIndexType());
  return quarn::success();
}

void VectorScaleOp::print(OpAsmPrinter &printer) const {
  printer.printOptionalAttrDict(getOperation()->getAttrs());
}

} // namespace vector
} // namespace zolm
