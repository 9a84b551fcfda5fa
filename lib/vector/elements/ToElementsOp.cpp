// vector.to_elements: builders, result-type inference, the element-count relation and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Gives vector.to_elements one scalar result for each element of its source vector. The count and
// type of the results follow from the source type alone, so inference and parse both derive them,
// while the builder that is handed result types stores them unchecked. sourceMatchesElements tests
// the same relation on a finished op.
void ToElementsOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}

// The source is added first because the inference reads it to find the result types.
void ToElementsOp::build(OpBuilder &, OperationState &state, Value source) {
  state.addOperands(source);
  addInferredResultTypes(state);
}

quarn::LogicalResult ToElementsOp::inferReturnTypes(ZolmContext *, std::optional<Location> location,
                                                    ToElementsOpAdaptor adaptor,
                                                    quarn::SmallVectorImpl<Type> &inferredReturnTypes) {
  // A missing source and a source of another type both leave the type null and fail below.
  Value source = adaptor.getSource();
  auto type = source ? quarn::dyn_cast<VectorType>(source.getType()) : VectorType();
  // Parsing and verification check the type first; only a builder given a non-vector gets here.
  if (!type) {
    if (location) zolm::emitError(*location) << "expected vector type";
    return quarn::failure();
  }
  // A source of type vector<2x3xf32> gives six f32 results.
  inferredReturnTypes.assign(size_t(type.getNumElements()), type.getElementType());
  return quarn::success();
}

bool ToElementsOp::sourceMatchesElements(ToElementsOp op) {
  auto type = quarn::cast<VectorType>(op.getSource().getType());
  // The count is compared before the types, so a wrong number of results fails without visiting
  // them.
  if (int64_t(op->getNumResults()) != type.getNumElements()) return false;
  Type elementType = type.getElementType();
  for (Value element : op->getResults())
    if (element.getType() != elementType) return false;
  return true;
}

quarn::ParseResult ToElementsOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  VectorType sourceType;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColon() || parser.parseType(sourceType) ||
      parser.resolveOperand(source, sourceType, state.operands))
    return quarn::failure();
  // A binding of another count fails anyway: before room is made for every element.
  uint64_t numElements = uint64_t(sourceType.getNumElements());
  if (parser.checkNumResultsBound(numElements)) return quarn::failure();
  // The text carries only the source type, so the result types are built from it here:
  // vector<4xi32> adds four i32.
  state.addTypes(quarn::SmallVector<Type, 8>(size_t(numElements), sourceType.getElementType()));
  return quarn::success();
}

// Writes the source type and no result types, which is just what parse needs to rebuild them.
void ToElementsOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getSource().getType());
}

} // namespace vector
} // namespace zolm
