// vector.scan: builders, inference, verification, result names and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void ScanOp::build(OpBuilder &builder, OperationState &state, Type dest, Type accumulatedValue,
                   CombiningKindAttr kind, Value source, Value initialValue,
                   IntegerAttr reductionDim, BoolAttr inclusive) {
  // The braced pair fixes the result order, dest first and accumulatedValue second, and leads to
  // the overload that takes a TypeRange.
  build(builder, state, TypeRange({dest, accumulatedValue}), kind, source, initialValue,
        reductionDim, inclusive);
}

// Callers give no result types here; they are derived from the operands, so dest and accumulated
// value get the types that verification expects.
void ScanOp::build(OpBuilder &, OperationState &state, CombiningKindAttr kind, Value source,
                   Value initialValue, IntegerAttr reductionDim, BoolAttr inclusive) {
  state.addOperands({source, initialValue});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.kind = kind;
  properties.reduction_dim = reductionDim;
  properties.inclusive = inclusive;
  // Has to follow addOperands, because the result types are read from the types of operands 0 and
  // 1.
  addInferredResultTypes(state);
}

// The result types are stored as passed, without a comparison against the operands. An op built
// this way can therefore break the equalities that hasDestOfSourceType and
// hasAccumulatedOfInitialType test.
void ScanOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, CombiningKindAttr kind,
                   Value source, Value initialValue, IntegerAttr reductionDim, BoolAttr inclusive) {
  state.addOperands({source, initialValue});
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.kind = kind;
  properties.reduction_dim = reductionDim;
  properties.inclusive = inclusive;
  state.addTypes(resultTypes);
}

namespace {
// Shared by the three overloads that take a plain uint64_t dimension, so that they build the
// attribute in the same way.
IntegerAttr reductionDimAttr(OpBuilder &builder, uint64_t dim) {
  return prop::AsInt<uint64_t>::make(builder.getContext(), dim);
}
} // namespace

void ScanOp::build(OpBuilder &builder, OperationState &state, Type dest, Type accumulatedValue,
                   CombiningKind kind, Value source, Value initialValue, uint64_t reductionDim,
                   bool inclusive) {
  build(builder, state, dest, accumulatedValue, CombiningKindAttr::get(builder.getContext(), kind),
        source, initialValue, reductionDimAttr(builder, reductionDim),
        BoolAttr::get(builder.getContext(), inclusive));
}

// Forwards to the overload without result types, so the types are inferred here as well.
void ScanOp::build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value source,
                   Value initialValue, uint64_t reductionDim, bool inclusive) {
  build(builder, state, CombiningKindAttr::get(builder.getContext(), kind), source, initialValue,
        reductionDimAttr(builder, reductionDim), BoolAttr::get(builder.getContext(), inclusive));
}

void ScanOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                   CombiningKind kind, Value source, Value initialValue, uint64_t reductionDim,
                   bool inclusive) {
  build(builder, state, resultTypes, CombiningKindAttr::get(builder.getContext(), kind), source,
        initialValue, reductionDimAttr(builder, reductionDim),
        BoolAttr::get(builder.getContext(), inclusive));
}

// Each result copies the type of one operand: a source of vector<4x8xf32> with an initial value of
// vector<4xf32> gives exactly these two types in this order. Attributes and properties are
// ignored, so a bad reduction dimension is not noticed here but in verify().
quarn::LogicalResult ScanOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                              ValueRange operands, DictionaryAttr, PropertyRef,
                                              RegionRange, quarn::SmallVectorImpl<Type> &types) {
  // Guards the two index accesses below. The failure carries no message of its own.
  if (operands.size() < 2) return quarn::failure();
  types.push_back(operands[0].getType());
  types.push_back(operands[1].getType());
  return quarn::success();
}


// Verification and result names


bool ScanOp::hasDestOfSourceType(ScanOp op) {
  // True by construction when the types came from inferReturnTypes or parse(); explicit result
  // types are the case in which it can fail.
  return op.getSource().getType() == op.getDest().getType();
}

bool ScanOp::hasAccumulatedOfInitialType(ScanOp op) {
  return op.getInitialValue().getType() == op.getAccumulatedValue().getType();
}

// The checks build on each other: dimension against rank, then rank of the initial value, then its
// sizes, then the element type. The first one to fail emits the only message.
quarn::LogicalResult ScanOp::verify() const {
  VectorType sourceType = getSourceType();
  VectorType initialType = getInitialValueType();
  // Read as signed: a negative dimension passes here and leaves nothing out below.
  int64_t dim = getReductionDimAttr().getValue().getSExtValue();
  int64_t rank = sourceType.getRank();
  // Dimensions count from 0, so a source of rank 2 accepts 0 and 1. A source of rank 0 refuses
  // even 0.
  if (dim >= rank)
    return emitOpError() << "reduction dimension " << dim << " has to be less than " << rank;
  // Tested before the sizes so that a wrong rank gets its own message instead of the general one
  // about shapes.
  if (initialType.getRank() != rank - 1)
    return emitOpError() << "initial value rank " << initialType.getRank()
                         << " has to be equal to " << (rank - 1);
  // Collects the source shape without the reduced dimension: 4x8x16 reduced along dimension 1
  // leaves 4x16, which the initial value must match size for size.
  quarn::SmallVector<int64_t, 4> expected;
  for (int64_t i = 0; i < rank; ++i)
    if (i != dim) expected.push_back(sourceType.getDimSize(unsigned(i)));
  // This also stops a negative dimension. With rank 2 and dimension -1, expected keeps both sizes
  // while the initial value has passed the test above with rank 1, so the two shapes cannot be
  // equal.
  if (quarn::ArrayRef<int64_t>(expected) != initialType.getShape())
    return emitOpError() << "incompatible input/initial value shapes";
  // Read from dest, not from the source; that both have the same type is the subject of
  // hasDestOfSourceType.
  Type elementType = getDestType().getElementType();
  if (!detail::isSupportedCombiningKind(getKind(), elementType))
    return emitOpError() << "unsupported reduction type " << elementType << " for kind '"
                         << stringifyCombiningKind(getKind()) << "'";
  return quarn::success();
}

void ScanOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
  setNameFn(getDest(), "dest");
  setNameFn(getAccumulatedValue(), "accumulated_value");
}


// Assembly: $kind `,` $source `,` $initial_value attr-dict `:` type($source) `,` type($initial_value)


quarn::ParseResult ScanOp::parse(OpAsmParser &parser, OperationState &state) {
  CombiningKindAttr kind;
  if (parser.parseCustomAttributeWithFallback(kind)) return quarn::failure();
  if (kind) state.getOrAddProperties<Properties>().kind = kind;

  OpAsmParser::UnresolvedOperand source, initialValue;
  if (parser.parseComma() || parser.parseOperand(source) || parser.parseComma() ||
      parser.parseOperand(initialValue))
    return quarn::failure();
  // reduction_dim and inclusive have no syntax of their own and are read from this dictionary,
  // which stands before the colon and the types.
  if (detail::parseOptionalAttrDictChecked<ScanOp>(parser, state)) return quarn::failure();

  VectorType sourceType, initialType;
  if (parser.parseColon() || parser.parseType(sourceType) || parser.parseComma() ||
      parser.parseType(initialType))
    return quarn::failure();
  // The two written types serve twice, as result types here and as operand types below, so parsed
  // text cannot give results that differ in type from their operands.
  state.addTypes({sourceType, initialType});
  // Operands can only be resolved now because their types come last in the text. Source must go
  // first, since operand 0 is the source and operand 1 the initial value.
  if (parser.resolveOperand(source, sourceType, state.operands) ||
      parser.resolveOperand(initialValue, initialType, state.operands))
    return quarn::failure();
  return quarn::success();
}

void ScanOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  if (CombiningKindAttr kind = getKindAttr()) printer.printStrippedAttrOrType(kind);
  printer << ", " << getSource() << ", " << getInitialValue();
  // Only kind is left out, as it was printed in front. The other attributes stay in the
  // dictionary, where parse() looks for them.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"kind"});
  printer << " : " << getSource().getType() << ", " << getInitialValue().getType();
}

} // namespace vector
} // namespace zolm
