// vector.reduction: builders, verification, interface answers and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void ReductionOp::build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value vector,
                        arith::FastMathFlags fastmath) {
  // The empty Value stands for "no accumulator" and is passed down until the overload that adds
  // the operands skips it.
  build(builder, state, kind, vector, Value(), fastmath);
}

void ReductionOp::build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value vector,
                        Value acc, arith::FastMathFlags fastmath) {
  // The result type defaults to the element type, for example f32 for vector<16xf32>. The cast is
  // unconditional, so the value passed in must already have a vector type.
  Type elementType = quarn::cast<VectorType>(vector.getType()).getElementType();
  build(builder, state, elementType, kind, vector, acc, fastmath);
}

void ReductionOp::build(OpBuilder &builder, OperationState &state, Type dest, CombiningKind kind,
                        Value vector, Value acc, arith::FastMathFlags fastmath) {
  build(builder, state, TypeRange(dest), kind, vector, acc, fastmath);
}

void ReductionOp::build(OpBuilder &builder, OperationState &state, Type dest, CombiningKindAttr kind,
                        Value vector, Value acc, arith::FastMathFlagsAttr fastmath) {
  build(builder, state, TypeRange(dest), kind, vector, acc, fastmath);
}

void ReductionOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes,
                        CombiningKindAttr kind, Value vector, Value acc,
                        arith::FastMathFlagsAttr fastmath) {
  state.addOperands(vector);
  // The op has one or two operands: the vector always comes first, and the accumulator is added
  // only when it is non-null.
  if (acc) state.addOperands(acc);
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.kind = kind;
  // A null fast-math attribute leaves the property as it was, while the kind is stored
  // unconditionally.
  if (fastmath) properties.fastmath = fastmath;
  state.addTypes(resultTypes);
}

void ReductionOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                        CombiningKind kind, Value vector, Value acc, arith::FastMathFlags fastmath) {
  ZolmContext *ctx = builder.getContext();
  // Flags given as an enum are wrapped in an attribute even when they are none, so on this route
  // the fast-math property is always set.
  build(builder, state, resultTypes, CombiningKindAttr::get(ctx, kind), vector, acc,
        arith::FastMathFlagsAttr::get(ctx, fastmath));
}


// Verification and interface answers


bool ReductionOp::hasSourceElementType(ReductionOp op) {
  return getElementTypeOrSelf(op.getDest().getType()) ==
         getElementTypeOrSelf(op.getVector().getType());
}

bool ReductionOp::hasAccOfDestType(ReductionOp op) {
  Value acc = op.getAcc();
  // A missing accumulator satisfies the rule; one that is present must have exactly the
  // destination type.
  return !acc || acc.getType() == op.getDest().getType();
}

quarn::LogicalResult ReductionOp::verify() const {
  // Ranks 0 and 1 both pass, so a 0-D vector with its single element is a valid source.
  int64_t rank = getSourceVectorType().getRank();
  if (rank > 1) return emitOpError() << "unsupported reduction rank: " << rank;
  // The result type itself is tested, so a vector-typed result never passes.
  Type resultType = getDest().getType();
  // The kind and the result type are judged as a pair, since whether a kind is supported depends
  // on the type it combines.
  if (!detail::isSupportedCombiningKind(getKind(), resultType))
    return emitOpError() << "unsupported reduction type '" << resultType << "' for kind '"
                         << stringifyCombiningKind(getKind()) << "'";
  return quarn::success();
}

// vector.mask asks before the op's own checks have run, so a missing operand, or one of another kind,
// gives no type.
Type ReductionOp::getExpectedMaskType() const {
  // Guards the getVector call below, which needs operand 0 to exist.
  if (getOperation()->getNumOperands() == 0) return Type();
  auto type = quarn::dyn_cast<VectorType>(getVector().getType());
  if (!type) return Type();
  // One mask bit per source element, with the scalable flags kept: vector<[4]xf32> gives
  // vector<[4]xi1>.
  return VectorType::get(type.getShape(), IntegerType::get(getContext(), 1), type.getScalableDims());
}

UnrollShape ReductionOp::getShapeForUnroll() const {
  auto type = quarn::dyn_cast<VectorType>(getVector().getType());
  // A source that is not a vector has no unroll shape; a vector<16xf32> source gives {16},
  // although the result is a scalar.
  if (!type) return std::nullopt;
  return quarn::SmallVector<int64_t, 4>(type.getShape().begin(), type.getShape().end());
}


// Assembly: $kind `,` $vector (`,` $acc^)? (`fastmath` $fastmath^)? attr-dict `:` type($vector)
// `into` type($dest)


quarn::ParseResult ReductionOp::parse(OpAsmParser &parser, OperationState &state) {
  CombiningKindAttr kind;
  if (parser.parseCustomAttributeWithFallback(kind)) return quarn::failure();
  if (kind) state.getOrAddProperties<Properties>().kind = kind;

  OpAsmParser::UnresolvedOperand vector;
  if (parser.parseComma()) return quarn::failure();
  if (parser.parseOperand(vector)) return quarn::failure();

  // A comma alone is accepted and leaves the accumulator out.
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 1> acc;
  SMLoc accLoc;
  if (quarn::succeeded(parser.parseOptionalComma())) {
    // The location is taken before the operand is read, so that an error while resolving the
    // accumulator later points at it and not at the end of the op.
    accLoc = parser.getCurrentLocation();
    OpAsmParser::UnresolvedOperand operand;
    quarn::OptionalParseResult parsed = parser.parseOptionalOperand(operand);
    // There are three outcomes: no value means that no operand follows, a failed value means that
    // one began but was malformed, and success records it. Only the second stops the parse.
    if (parsed.has_value()) {
      if (quarn::failed(*parsed)) return quarn::failure();
      acc.push_back(operand);
    }
  }

  // The keyword decides whether flags follow; without it the property is not touched here.
  if (quarn::succeeded(parser.parseOptionalKeyword("fastmath"))) {
    arith::FastMathFlagsAttr fastmath;
    if (parser.parseCustomAttributeWithFallback(fastmath)) return quarn::failure();
    if (fastmath) state.getOrAddProperties<Properties>().fastmath = fastmath;
  }

  if (detail::parseOptionalAttrDictChecked<ReductionOp>(parser, state)) return quarn::failure();

  VectorType vectorType;
  Type destType;
  if (parser.parseColon() || parser.parseType(vectorType) || parser.parseKeyword("into") ||
      parser.parseType(destType))
    return quarn::failure();
  // The destination is read as a plain Type, which would let a token type through. It is rejected
  // here, before it becomes the result type and the accumulator's type.
  if (quarn::isa<TokenType>(destType))
    return parser.emitError(parser.getNameLoc())
           << "'dest' must be " << detail::getTypeConstraintSummary(3) << ", but got " << destType;
  state.addTypes(destType);

  if (parser.resolveOperand(vector, vectorType, state.operands)) return quarn::failure();
  // The accumulator has no type in the text and takes the destination type. Resolving it after the
  // vector makes it operand 1.
  if (!acc.empty() &&
      parser.resolveOperands(acc, quarn::ArrayRef<Type>(destType), accLoc, state.operands))
    return quarn::failure();
  return quarn::success();
}

void ReductionOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  if (CombiningKindAttr kind = getKindAttr()) printer.printStrippedAttrOrType(kind);
  printer << ", " << getVector();
  if (Value acc = getAcc()) printer << ", " << acc;
  arith::FastMathFlagsAttr fastmath = getFastmathAttr();
  // Flags equal to none are not printed, so an op with that attribute and an op without it give
  // the same text.
  if (fastmath && fastmath.getValue() != arith::FastMathFlags::none) {
    printer << " fastmath";
    printer.printStrippedAttrOrType(fastmath);
  }
  // Both names are dropped from the dictionary whatever their values, because the lines above
  // already decide how they appear.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"fastmath", "kind"});
  printer << " : " << getVector().getType() << " into " << getDest().getType();
}

} // namespace vector
} // namespace zolm
