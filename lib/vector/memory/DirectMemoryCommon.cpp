// Pieces the direct memory ops share: alignment conversion, shape comparison, index lists.
#include "memory/DirectMemoryCommon.h"

#include "quarn/MathExtras.h"

namespace zolm {
namespace vector {
namespace detail {

quarn::MaybeAlign getMaybeAlignFrom(IntegerAttr attr) {
  if (!attr) return quarn::MaybeAlign();
  // Only the low 64 bits count; an unverified op may hold anything there.
  uint64_t value = attr.getValue().getLowWord();
  if (!quarn::isPowerOf2_64(value)) return quarn::MaybeAlign();
  return quarn::MaybeAlign(value);
}

IntegerAttr alignmentAttrFor(Builder &builder, quarn::MaybeAlign alignment) {
  if (!alignment) return IntegerAttr();
  return builder.getI64IntegerAttr(int64_t(alignment->value()));
}

bool hasLoadStoreLayout(VectorType vectorType, MemRefType memRefType) {
  bool scalarLike = !vectorType.isScalable() &&
                    (vectorType.getRank() == 0 || vectorType.getNumElements() == 1);
  return scalarLike || memRefType.isLastDimUnitStride();
}

bool haveSameSizes(ShapedType lhs, ShapedType rhs) { return lhs.getShape() == rhs.getShape(); }

quarn::ParseResult parseBracketedOperands(OpAsmParser &parser,
                                          quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &operands) {
  if (parser.parseLSquare() || parser.parseOperandList(operands) || parser.parseRSquare())
    return quarn::failure();
  return quarn::success();
}

void printBracketedOperands(OpAsmPrinter &printer, OperandRange operands) {
  printer << '[';
  printer.printOperands(operands);
  printer << ']';
}

} // namespace detail
} // namespace vector
} // namespace zolm
