// vector.interleave and vector.deinterleave: builders, result-type inference, the invariant predicates,
// assembly, and the pattern that cancels an interleave of a deinterleave.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

/// `type` with its trailing dimension scaled: doubled, or halved (rounding down). Scalable flags and
/// the element type stay.
static VectorType withTrailingDim(VectorType type, bool doubled) {
  // Copies the shape because the type's own is read-only. The type must have rank 1 or more, since
  // back() needs a trailing dimension; both inference methods test the rank before calling.
  quarn::SmallVector<int64_t, 4> shape(type.getShape().begin(), type.getShape().end());
  shape.back() = doubled ? shape.back() * 2 : shape.back() / 2;
  return VectorType::get(shape, type.getElementType(), type.getScalableDims());
}

// vector.interleave

void InterleaveOp::build(OpBuilder &, OperationState &state, Type resultType, Value lhs, Value rhs) {
  state.addOperands({lhs, rhs});
  state.addTypes(resultType);
}

void InterleaveOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs) {
  state.addOperands({lhs, rhs});
  // Inference reads the operands from the state, so they have to be added before this call.
  addInferredResultTypes(state);
}

void InterleaveOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value lhs,
                         Value rhs) {
  state.addOperands({lhs, rhs});
  state.addTypes(resultTypes);
}

quarn::LogicalResult InterleaveOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                    ValueRange operands, DictionaryAttr, PropertyRef,
                                                    RegionRange, quarn::SmallVectorImpl<Type> &types) {
  // Guards the access to operands[0] below.
  if (operands.empty()) return quarn::failure();
  auto type = quarn::dyn_cast<VectorType>(operands[0].getType());
  if (!type) return quarn::failure();
  // A 0-D operand has no trailing dimension to double, yet two such operands give two elements,
  // hence a 1-D vector of size 2. Otherwise vector<3x4xf32> becomes vector<3x8xf32>. Only the
  // first operand is read; that the second has the same type is the concern of
  // hasSameOperandTypes.
  if (type.getRank() == 0) types.push_back(VectorType::get({2}, type.getElementType()));
  else types.push_back(withTrailingDim(type, /*doubled=*/true));
  return quarn::success();
}

bool InterleaveOp::hasSameOperandTypes(InterleaveOp op) {
  return op.getLhs().getType() == op.getRhs().getType();
}

bool InterleaveOp::hasDoubleWidthResult(InterleaveOp op) {
  quarn::SmallVector<Type, 1> inferred;
  // Runs the inference again instead of restating the doubling rule, so the two cannot drift
  // apart. The attribute, property and region arguments are empty because the inference ignores
  // them.
  if (quarn::failed(inferReturnTypes(op.getContext(), std::nullopt, op->getOperands(), {}, {}, {},
                                     inferred)))
    return false;
  // front() is valid here: inference adds one type whenever it succeeds.
  return inferred.front() == op.getType();
}

namespace {

/// interleave(deinterleave(x)#0, deinterleave(x)#1) -> x.
struct InterleaveDeinterleaveFolder : public OpRewritePattern<InterleaveOp> {
  using OpRewritePattern<InterleaveOp>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(InterleaveOp op, PatternRewriter &rewriter) const override {
    auto deinterleave = op.getLhs().getDefiningOp<DeinterleaveOp>();
    // Both operands must come from the very same deinterleave op; two separate ops do not match,
    // even with equal sources.
    if (!deinterleave || op.getRhs().getDefiningOp<DeinterleaveOp>() != deinterleave)
      return quarn::failure();
    // The order of the results matters. For x = [0, 1, 2, 3] they are [0, 2] and [1, 3], which
    // interleave back to x, whereas swapped they would give [1, 0, 3, 2]. The type test ensures
    // that the replacement has the type that users of the interleave expect.
    if (op.getLhs() != deinterleave.getRes1() || op.getRhs() != deinterleave.getRes2() ||
        deinterleave.getSource().getType() != op.getType())
      return quarn::failure();
    // Only the interleave is replaced; the deinterleave stays, as its results may have other
    // users.
    rewriter.replaceOp(op.getOperation(), deinterleave.getSource());
    return quarn::success();
  }
};

} // namespace

void InterleaveOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context) {
  patterns.add<InterleaveDeinterleaveFolder>(context);
}

quarn::ParseResult InterleaveOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand lhs, rhs;
  VectorType operandType, resultType;
  if (parser.parseOperand(lhs) || parser.parseComma() || parser.parseOperand(rhs) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(operandType) ||
      parser.parseArrow() || parser.parseType(resultType))
    return quarn::failure();
  // The result type is taken from the text, not inferred, so a mismatch is left for
  // hasDoubleWidthResult to detect.
  state.addTypes(resultType);
  // One written type resolves both operands, so parsed operands have equal types by construction.
  if (parser.resolveOperand(lhs, operandType, state.operands) ||
      parser.resolveOperand(rhs, operandType, state.operands))
    return quarn::failure();
  return quarn::success();
}

void InterleaveOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getLhs());
  printer << ", ";
  printer.printOperand(getRhs());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  // Printing the type of the left operand alone is enough, because parse applies it to both.
  printer.printType(getLhs().getType());
  printer << " -> ";
  printer.printType(getType());
}

// vector.deinterleave

void DeinterleaveOp::build(OpBuilder &, OperationState &state, Type res1Type, Type res2Type,
                           Value source) {
  state.addOperands(source);
  state.addTypes({res1Type, res2Type});
}

void DeinterleaveOp::build(OpBuilder &, OperationState &state, Value source) {
  state.addOperands(source);
  // The source must already be in the state, since both result types are derived from it.
  addInferredResultTypes(state);
}

void DeinterleaveOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}

quarn::LogicalResult DeinterleaveOp::inferReturnTypes(ZolmContext *, std::optional<Location>,
                                                      ValueRange operands, DictionaryAttr,
                                                      PropertyRef, RegionRange,
                                                      quarn::SmallVectorImpl<Type> &types) {
  // Inference fails on a missing or non-vector operand, adding no types.
  if (operands.empty()) return quarn::failure();
  auto type = quarn::dyn_cast<VectorType>(operands[0].getType());
  if (!type) return quarn::failure();
  // A 0-D source (which the operand constraint rejects) has nothing to halve.
  VectorType result = type.getRank() > 0 && type.getShape().back() > 1
                          ? withTrailingDim(type, /*doubled=*/false)
                          : type;
  // Added twice, once per result. A source of vector<8xf32> gives two vector<4xf32>, while a
  // trailing size of 1 keeps the source type for both.
  types.push_back(result);
  types.push_back(result);
  return quarn::success();
}

bool DeinterleaveOp::hasEvenTrailingDim(DeinterleaveOp op) {
  VectorType type = op.getSourceVectorType();
  // The rank test comes first because back() on an empty shape is invalid.
  return type.getRank() > 0 && type.getShape().back() % 2 == 0;
}

bool DeinterleaveOp::hasHalfWidthResult(DeinterleaveOp op) {
  quarn::SmallVector<Type, 2> inferred;
  if (quarn::failed(inferReturnTypes(op.getContext(), std::nullopt, op->getOperands(), {}, {}, {},
                                     inferred)))
    return false;
  // Checks the first result only; hasSameResultTypes extends the conclusion to the second.
  return inferred.front() == op.getRes1().getType();
}

bool DeinterleaveOp::hasSameResultTypes(DeinterleaveOp op) {
  return op.getRes1().getType() == op.getRes2().getType();
}

std::optional<quarn::SmallVector<int64_t, 4>> DeinterleaveOp::getShapeForUnroll() const {
  // The shape reported for unrolling is that of a result, not of the source: for a source of 8
  // elements split into two vectors of 4, it is 4.
  quarn::ArrayRef<int64_t> shape = getResultVectorType().getShape();
  return quarn::SmallVector<int64_t, 4>(shape.begin(), shape.end());
}

void DeinterleaveOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
  setNameFn(getRes1(), "res1");
  setNameFn(getRes2(), "res2");
}

quarn::ParseResult DeinterleaveOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  VectorType sourceType, resultType;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(sourceType) || parser.parseArrow() || parser.parseType(resultType))
    return quarn::failure();
  // The text holds a single result type, which is recorded for both results.
  state.addTypes({resultType, resultType});
  return parser.resolveOperand(source, sourceType, state.operands);
}

void DeinterleaveOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getSourceVectorType());
  printer << " -> ";
  // Printing the first result's type relies on both results having the same one, as parse assumes
  // when it reads it back.
  printer.printType(getRes1().getType());
}

} // namespace vector
} // namespace zolm
