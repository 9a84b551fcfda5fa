// vector.multi_reduction: builders, inference, verification, interface answers and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void MultiDimReductionOp::build(OpBuilder &builder, OperationState &state, Value source, Value acc,
                                quarn::ArrayRef<bool> reductionMask, CombiningKind kind) {
  // Turns the mask into the positions of its set entries, so {true, false, true} becomes {0, 2}.
  // The list is ascending and free of duplicates, and an all-false mask gives an empty one.
  quarn::SmallVector<int64_t, 4> dims;
  for (size_t i = 0; i < reductionMask.size(); ++i)
    if (reductionMask[i]) dims.push_back(int64_t(i));
  build(builder, state, kind, source, acc, quarn::ArrayRef<int64_t>(dims));
}

void MultiDimReductionOp::build(OpBuilder &builder, OperationState &state, CombiningKind kind,
                                Value source, Value acc, quarn::ArrayRef<int64_t> reductionDims) {
  // No result type is passed here, so this ends in the overload that infers it from the
  // accumulator.
  build(builder, state, CombiningKindAttr::get(builder.getContext(), kind), source, acc,
        builder.getDenseI64ArrayAttr(reductionDims));
}

void MultiDimReductionOp::build(OpBuilder &builder, OperationState &state, Type dest,
                                CombiningKindAttr kind, Value source, Value acc,
                                DenseI64ArrayAttr reductionDims) {
  build(builder, state, TypeRange(dest), kind, source, acc, reductionDims);
}

void MultiDimReductionOp::build(OpBuilder &, OperationState &state, CombiningKindAttr kind,
                                Value source, Value acc, DenseI64ArrayAttr reductionDims) {
  // Source must stay operand 0 and acc operand 1: inference picks the accumulator by its index.
  // Both have to be in the state before the inference call at the end.
  state.addOperands({source, acc});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.kind = kind;
  properties.reduction_dims = reductionDims;
  addInferredResultTypes(state);
}

void MultiDimReductionOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                                CombiningKindAttr kind, Value source, Value acc,
                                DenseI64ArrayAttr reductionDims) {
  state.addOperands({source, acc});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.kind = kind;
  properties.reduction_dims = reductionDims;
  // The caller's result types are stored as given; whether they fit the source and the reduced
  // dimensions is decided later, in verify.
  state.addTypes(resultTypes);
}

void MultiDimReductionOp::build(OpBuilder &builder, OperationState &state, Type dest,
                                CombiningKind kind, Value source, Value acc,
                                quarn::ArrayRef<int64_t> reductionDims) {
  build(builder, state, TypeRange(dest), kind, source, acc, reductionDims);
}

void MultiDimReductionOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                                CombiningKind kind, Value source, Value acc,
                                quarn::ArrayRef<int64_t> reductionDims) {
  build(builder, state, resultTypes, CombiningKindAttr::get(builder.getContext(), kind), source, acc,
        builder.getDenseI64ArrayAttr(reductionDims));
}

quarn::LogicalResult MultiDimReductionOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                           ValueRange operands, DictionaryAttr,
                                                           PropertyRef, RegionRange,
                                                           quarn::SmallVectorImpl<Type> &types) {
  // Index 1 is the accumulator. The result has its type because the reduction folds the source
  // into it, so source shape and reduction dimensions are not consulted here.
  return zolm::detail::inferResultTypesFromOperand(operands, 1, 1, types);
}


// Verification and interface answers


bool MultiDimReductionOp::hasDestOfAccType(MultiDimReductionOp op) {
  return op.getDest().getType() == op.getAcc().getType();
}

bool MultiDimReductionOp::hasSourceElementType(MultiDimReductionOp op) {
  // Element types are compared, so a scalar destination counts as its own element type: a
  // vector<4x8xf32> source agrees with both an f32 and a vector<8xf32> destination.
  return getElementTypeOrSelf(op.getDest().getType()) ==
         getElementTypeOrSelf(op.getSource().getType());
}

quarn::SmallVector<bool> MultiDimReductionOp::getReductionMask() const {
  // The inverse of the builder that takes a mask: one entry per source dimension, true where it is
  // reduced. For rank 3 and dimensions {0, 2} the result is {true, false, true}.
  int64_t rank = getSourceVectorType().getRank();
  quarn::SmallVector<bool> mask(size_t(rank), false);
  for (int64_t dim : getReductionDims())
    if (dim >= 0 && dim < rank) mask[size_t(dim)] = true;
  return mask;
}

quarn::LogicalResult MultiDimReductionOp::verify() const {
  // Rebuilds the destination type from the source by keeping the dimensions that are not reduced,
  // in order and with their scalable flags. For a vector<4x[8]x2xf32> source reduced over {0}, the
  // expected type is vector<[8]x2xf32>.
  VectorType sourceType = getSourceVectorType();
  quarn::SmallVector<bool> reduced = getReductionMask();
  quarn::SmallVector<int64_t, 4> shape;
  quarn::SmallVector<bool, 4> scalable;
  for (int64_t i = 0; i < sourceType.getRank(); ++i) {
    if (reduced[size_t(i)]) continue;
    shape.push_back(sourceType.getDimSize(unsigned(i)));
    // Size and scalable flag are pushed together, so the two lists stay parallel, as building the
    // vector type requires.
    scalable.push_back(sourceType.getScalableDims()[size_t(i)]);
  }
  Type expected = sourceType.getElementType();
  // When no dimension is left, the bare element type is expected and not a 0-D vector:
  // vector<4x8xf32> over {0, 1} must give f32.
  if (!shape.empty()) expected = VectorType::get(shape, expected, scalable);
  Type destType = getDest().getType();
  if (destType != expected)
    return emitOpError() << "destination type " << destType << " is incompatible with source type "
                         << Type(sourceType);
  return quarn::success();
}

// vector.mask asks before the op's own checks have run, so a missing source, or one of another kind,
// gives no type.
Type MultiDimReductionOp::getExpectedMaskType() const {
  // The operand count is tested first, since getSource would otherwise read an operand that is not
  // there.
  if (getOperation()->getNumOperands() == 0) return Type();
  auto type = quarn::dyn_cast<VectorType>(getSource().getType());
  if (!type) return Type();
  // The mask follows the source and not the destination, with one bit for each element that goes
  // into the reduction: vector<4x[8]xf32> gives vector<4x[8]xi1>.
  return VectorType::get(type.getShape(), IntegerType::get(getContext(), 1), type.getScalableDims());
}

UnrollShape MultiDimReductionOp::getShapeForUnroll() const {
  auto type = quarn::dyn_cast<VectorType>(getSource().getType());
  // The shape comes from the source, so it includes the reduced dimensions; a vector<4x8xf32>
  // source gives {4, 8} whatever the destination is.
  if (!type) return std::nullopt;
  return quarn::SmallVector<int64_t, 4>(type.getShape().begin(), type.getShape().end());
}


// Assembly: $kind `,` $source `,` $acc attr-dict $reduction_dims `:` type($source) `to` type($dest)


quarn::ParseResult MultiDimReductionOp::parse(OpAsmParser &parser, OperationState &state) {
  CombiningKindAttr kind;
  if (parser.parseCustomAttributeWithFallback(kind)) return quarn::failure();
  // The property is written only when the parser handed back an attribute, so a null one never
  // overwrites it. The reduction dimensions below are treated the same way.
  if (kind) state.getOrAddProperties<Properties>().kind = kind;

  OpAsmParser::UnresolvedOperand source, acc;
  if (parser.parseComma()) return quarn::failure();
  if (parser.parseOperand(source) || parser.parseComma() || parser.parseOperand(acc))
    return quarn::failure();

  if (detail::parseOptionalAttrDictChecked<MultiDimReductionOp>(parser, state))
    return quarn::failure();

  DenseI64ArrayAttr dims;
  if (parser.parseCustomAttributeWithFallback(dims)) return quarn::failure();
  if (dims) state.getOrAddProperties<Properties>().reduction_dims = dims;

  VectorType sourceType;
  Type destType;
  if (parser.parseColon() || parser.parseType(sourceType) || parser.parseKeyword("to") ||
      parser.parseType(destType))
    return quarn::failure();
  // The text has no separate accumulator type. The type after `to` serves both the result and acc,
  // which matches the equality tested in hasDestOfAccType.
  state.addTypes(destType);
  // Source is resolved before acc, which gives the operand order the builders and the type
  // inference count on.
  if (parser.resolveOperand(source, sourceType, state.operands) ||
      parser.resolveOperand(acc, destType, state.operands))
    return quarn::failure();
  return quarn::success();
}

void MultiDimReductionOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  // The null test lets an op that lacks its kind still be printed; the dimensions get the same
  // test further down.
  if (CombiningKindAttr kind = getKindAttr()) printer.printStrippedAttrOrType(kind);
  printer << ", " << getSource() << ", " << getAcc();
  // Both attributes have a place of their own in the text, so they are left out of the dictionary
  // to avoid printing them twice.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"kind", "reduction_dims"});
  printer << ' ';
  if (DenseI64ArrayAttr dims = getReductionDimsAttr()) printer.printStrippedAttrOrType(dims);
  printer << " : " << getSource().getType() << " to " << getDest().getType();
}

} // namespace vector
} // namespace zolm
