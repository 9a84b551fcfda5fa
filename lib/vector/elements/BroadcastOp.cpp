// vector.broadcast: the broadcast check, builders, verification, range inference and assembly.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Decides whether one type broadcasts to another and builds the op's verifier on that answer.
// Shapes are aligned at their trailing dimensions: extra leading result dimensions are new, and
// the others must match or stretch from a fixed 1. The first mismatching pair travels from the
// check through verify into the diagnostic. The check also serves folds that want to bypass a
// producer, so loosening it changes what they may rewrite.
BroadcastCheck isBroadcastableTo(Type srcType, VectorType dstVectorType,
                                 std::pair<VectorDim, VectorDim> *mismatchingDims) {
  // A scalar broadcasts to any vector of its type.
  if (VectorType::isValidElementType(srcType) && dstVectorType &&
      dstVectorType.getElementType() == srcType)
    return BroadcastCheck::Ok;
  auto srcVectorType = quarn::dyn_cast<VectorType>(srcType);
  if (!srcVectorType) return BroadcastCheck::SourceNotVector;

  int64_t srcRank = srcVectorType.getRank();
  // The number of leading dimensions the result adds; source dimension i lines up with result
  // dimension lead + i.
  int64_t lead = dstVectorType.getRank() - srcRank;
  if (lead < 0) return BroadcastCheck::SourceRankTooHigh;
  if (srcRank == 0) return BroadcastCheck::Ok;

  quarn::ArrayRef<int64_t> srcShape = srcVectorType.getShape();
  quarn::ArrayRef<int64_t> dstShape = dstVectorType.getShape();
  quarn::ArrayRef<bool> srcScalable = srcVectorType.getScalableDims();
  quarn::ArrayRef<bool> dstScalable = dstVectorType.getScalableDims();
  // An empty flag list means that no dimension is scalable, so it must not be indexed.
  auto scalableAt = [](quarn::ArrayRef<bool> flags, int64_t i) { return !flags.empty() && flags[i]; };
  for (int64_t i = 0; i < srcRank; ++i) {
    // For a 1x4 source and a 2x3x4 result, lead is 1: the pairs are 1 against 3, which stretches,
    // and 4 against 4, which matches.
    int64_t s = srcShape[i], d = dstShape[lead + i];
    bool ss = scalableAt(srcScalable, i), ds = scalableAt(dstScalable, lead + i);
    // Only a fixed unit dimension stretches, and it may stretch into a scalable one; a scalable unit
    // dimension stays what it is.
    bool fixedUnit = s == 1 && !ss;
    // The three clauses reject a scalable 1 that would grow, a change of scalability from anything
    // but a fixed 1, and a size other than 1 that differs.
    bool mismatch = (s == 1 && ss && d != 1) || (ss != ds && !fixedUnit) || (s != 1 && s != d);
    if (!mismatch) continue;
    if (mismatchingDims) {
      mismatchingDims->first = {s, ss};
      mismatchingDims->second = {d, ds};
    }
    return BroadcastCheck::DimMismatch;
  }
  return BroadcastCheck::Ok;
}


// Builders


void BroadcastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

void BroadcastOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}


// Queries and verification


bool BroadcastOp::hasSameElementType(BroadcastOp op) {
  return getElementTypeOrSelf(op.getSource().getType()) ==
         getElementTypeOrSelf(op->getResult(0).getType());
}

// Lists, as result dimension numbers, the source dimensions whose size changes. Going from 1x4 to
// 2x3x4 gives {1}; result dimension 0 is new rather than stretched and is left out. A scalar
// source gives the empty set.
quarn::SetVector<int64_t> BroadcastOp::computeBroadcastedUnitDims() const {
  quarn::SetVector<int64_t> dims;
  auto srcType = quarn::dyn_cast<VectorType>(getSourceType());
  if (!srcType) return dims;
  quarn::ArrayRef<int64_t> srcShape = srcType.getShape();
  quarn::ArrayRef<int64_t> dstShape = getResultVectorType().getShape();
  int64_t lead = int64_t(dstShape.size()) - int64_t(srcShape.size());
  for (int64_t i = 0; i < int64_t(srcShape.size()); ++i)
    if (lead + i >= 0 && srcShape[i] != dstShape[lead + i]) dims.insert(lead + i);
  return dims;
}

// Brackets mark a scalable size, so 4 and [4] stay distinct in the mismatch message.
static void printDim(InFlightDiagnostic &diag, VectorDim dim) {
  if (dim.scalable) diag << "[" << dim.size << "]";
  else diag << dim.size;
}

quarn::LogicalResult BroadcastOp::verify() const {
  std::pair<VectorDim, VectorDim> mismatch;
  switch (isBroadcastableTo(getSourceType(), getResultVectorType(), &mismatch)) {
  case BroadcastCheck::Ok:
    return quarn::success();
  case BroadcastCheck::DimMismatch: {
    InFlightDiagnostic diag = emitOpError() << "dimension mismatch (";
    printDim(diag, mismatch.first);
    diag << " vs. ";
    printDim(diag, mismatch.second);
    diag << ")";
    // Converts to failure, and the message is emitted as the diagnostic goes out of scope.
    return diag;
  }
  case BroadcastCheck::SourceRankTooHigh:
    return emitOpError() << "source rank higher than destination rank";
  // Also reached by a scalar whose type is not the result's element type, because the scalar
  // shortcut in the check did not apply.
  default:
    return emitOpError() << "source type is not a vector";
  }
}

void BroadcastOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                                    SetIntRangeFn setResultRange) const {
  // The result holds nothing but copies of source elements, so the source range holds for it
  // unchanged.
  setResultRange(getResult(), argRanges.front());
}


// Assembly


quarn::ParseResult BroadcastOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  Type sourceType;
  VectorType resultType;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColon() || parser.parseType(sourceType) || parser.parseKeyword("to") ||
      parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  // Resolution waits until here because an operand can be resolved only once its type has been
  // parsed.
  return parser.resolveOperand(source, sourceType, state.operands);
}

void BroadcastOp::print(OpAsmPrinter &printer) const {
  printer << ' ';
  printer.printOperand(getSource());
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : ";
  printer.printType(getSourceType());
  printer << " to ";
  printer.printType(getResultVectorType());
}

} // namespace vector
} // namespace zolm
