// vector.type_cast: the inferring builder, verification and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

/// The memref's shape followed by that of its vector element type, if it has one.
static quarn::SmallVector<int64_t, 8> extractShape(MemRefType type) {
  // Concatenation makes types comparable wherever the memref ends and the vector begins:
  // memref<2x3xvector<4xf32>> gives [2, 3, 4], and so does memref<vector<2x3x4xf32>>.
  quarn::SmallVector<int64_t, 8> shape(type.getShape().begin(), type.getShape().end());
  if (auto vectorType = quarn::dyn_cast<VectorType>(type.getElementType()))
    shape.append(vectorType.getShape().begin(), vectorType.getShape().end());
  return shape;
}

static Type getScalarType(MemRefType type) {
  // The inner call strips the memref and the outer one strips a vector element type. For
  // memref<2xvector<4xf32>> that goes through vector<4xf32> to f32; for memref<2xf32> the outer
  // call leaves f32 as it is.
  return getElementTypeOrSelf(getElementTypeOrSelf(type));
}

void TypeCastOp::build(OpBuilder &, OperationState &state, Value source) {
  state.addOperands(source);
  // Outside the builder's contract a non-memref source gets no result type; verification reports it.
  auto sourceType = quarn::dyn_cast<MemRefType>(source.getType());
  if (!sourceType) return;
  // All dimensions move into one vector, leaving a memref of rank 0: memref<2xvector<4xf32>>
  // becomes memref<vector<2x4xf32>>. The memory space is carried over because verify requires it
  // to match.
  VectorType vectorType = VectorType::get(extractShape(sourceType), getScalarType(sourceType));
  state.addTypes(MemRefType::get({}, vectorType, Attribute(), sourceType.getMemorySpace()));
}

void TypeCastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

void TypeCastOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}

quarn::LogicalResult TypeCastOp::verify() const {
  MemRefType sourceType = getMemRefType();
  MemRefType resultType = getResultMemRefType();
  // The source layout is canonicalized first, so one that reduces to the identity is accepted; the
  // result layout below must be the identity as written.
  if (!sourceType.canonicalizeStridedLayout().getLayout().isIdentity())
    return emitOpError() << "expects operand to be a memref with identity layout";
  if (!resultType.getLayout().isIdentity())
    return emitOpError() << "expects result to be a memref with identity layout";
  if (resultType.getMemorySpace() != sourceType.getMemorySpace())
    return emitOpError() << "expects result in same memory space";
  if (getScalarType(sourceType) != getScalarType(resultType))
    return emitOpError() << "expects result and operand with same underlying scalar type: "
                         << resultType;
  // Equal element counts are not enough, since sizes must agree in order: memref<4x6xf32> to
  // memref<vector<6x4xf32>> has 24 elements on both sides and is still rejected.
  if (extractShape(sourceType) != extractShape(resultType))
    return emitOpError() << "expects concatenated result and operand shapes to be equal: "
                         << resultType;
  return quarn::success();
}

// Parsing and printing both go through the shared cast helpers; changing one side alone could stop
// printed text from reading back.
quarn::ParseResult TypeCastOp::parse(OpAsmParser &parser, OperationState &state) {
  return detail::parseCastLikeOp<MemRefType>(parser, state);
}

void TypeCastOp::print(OpAsmPrinter &printer) const { detail::printCastLikeOp(printer, getOperation()); }

} // namespace vector
} // namespace zolm
