// vector.bitcast: builders, verification against the data layout, assembly and the fold.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/Dialect/Utils/DataLayout.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {

// Builds, checks, folds and prints a cast that reinterprets the bits of a vector's trailing
// dimension as another element type. The builders record operand and result types unchecked, and
// verification later compares the bit widths. Folding removes casts that do nothing, skips over an
// inner cast, and otherwise turns a constant splat into a splat of the result type through two
// static helpers that return null when they do not apply.
void BitCastOp::build(OpBuilder &, OperationState &state, Type resultType, Value source) {
  state.addOperands(source);
  state.addTypes(resultType);
}

void BitCastOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value source) {
  state.addOperands(source);
  state.addTypes(resultTypes);
}

bool BitCastOp::hasSameRank(BitCastOp op) {
  return op.getSourceVectorType().getRank() == op.getResultVectorType().getRank();
}

quarn::LogicalResult BitCastOp::verify() const {
  VectorType sourceType = getSourceVectorType();
  VectorType resultType = getResultVectorType();
  int64_t rank = sourceType.getRank();
  // Stops one short of the rank: only the trailing dimension may change size, so for rank 0 or 1
  // nothing is compared here.
  for (int64_t i = 0; i + 1 < rank; ++i)
    if (sourceType.getDimSize(unsigned(i)) != resultType.getDimSize(unsigned(i)))
      return emitOpError() << "dimension size mismatch at: " << i;

  DataLayout layout = DataLayout::closest(getOperation());
  quarn::TypeSize sourceBits = layout.getTypeSizeInBits(sourceType.getElementType());
  quarn::TypeSize resultBits = layout.getTypeSizeInBits(resultType.getElementType());
  // A 0-D vector has no trailing dimension, so this must return before the calls to back() below.
  if (rank == 0) {
    if (sourceBits != resultBits)
      return emitOpError() << "source/result bitwidth of the 0-D vector element types must be equal";
    return quarn::success();
  }
  // The trailing rows must hold the same number of bits: vector<4xf32> to vector<2xf64> passes
  // because 4 * 32 = 2 * 64 = 128.
  uint64_t sourceMinor = sourceBits.getKnownMinValue() * uint64_t(sourceType.getShape().back());
  uint64_t resultMinor = resultBits.getKnownMinValue() * uint64_t(resultType.getShape().back());
  if (sourceMinor != resultMinor || sourceBits.isScalable() != resultBits.isScalable())
    return emitOpError() << "source/result bitwidth of the minor 1-D vectors must be equal";
  return quarn::success();
}

/// A splat of f16 h read as f32: both halves of the f32 pattern hold h.
static Attribute foldHalfToSingleSplat(Attribute constant, Type sourceElement, Type resultElement,
                                       VectorType resultType) {
  auto dense = quarn::dyn_cast<DenseFPElementsAttr>(constant);
  if (!dense || !dense.isSplat() || !sourceElement.isF16() || !resultElement.isF32()) return {};
  // For 1.0 the f16 pattern is 0x3c00, giving the f32 pattern 0x3c003c00. Both halves are equal,
  // so their order in the wide element does not matter.
  uint64_t half = dense.getSplatValue<quarn::APFloat>().bitcastToAPInt().getZExtValue() & 0xffff;
  quarn::APFloat single(quarn::APFloat::IEEEsingle(), quarn::APInt(32, (half << 16) | half));
  return DenseElementsAttr::get(resultType, quarn::ArrayRef<quarn::APFloat>(single));
}

/// A splat of a narrow integer read as a wider integer whose width is a multiple: the narrow pattern
/// repeated across the wide one.
static Attribute foldIntegerWideningSplat(Attribute constant, Type sourceElement,
                                          Type resultElement, VectorType resultType) {
  auto dense = quarn::dyn_cast<DenseIntElementsAttr>(constant);
  if (!dense || !dense.isSplat() || !resultElement.isInteger() || !sourceElement.isIntOrFloat())
    return {};
  unsigned sourceWidth = sourceElement.getIntOrFloatBitWidth();
  unsigned resultWidth = resultElement.getIntOrFloatBitWidth();
  // The zero test comes before the modulo, which would otherwise divide by zero. i8 to i32 passes,
  // while i12 to i32 leaves a remainder of 8 and is not folded.
  if (sourceWidth == 0 || sourceWidth >= resultWidth || resultWidth % sourceWidth != 0) return {};
  // Widened before shifting, since a shift at the narrow width would lose the upper copies.
  quarn::APInt wide = dense.getSplatValue<quarn::APInt>().zext(resultWidth);
  // Each step adds one copy: 0xAB from i8 to i32 goes 0xABAB, 0xABABAB, 0xABABABAB.
  for (unsigned i = 1; i < resultWidth / sourceWidth; ++i) wide = wide.shl(sourceWidth) | wide;
  return DenseElementsAttr::get(resultType, quarn::ArrayRef<quarn::APInt>(wide));
}

OpFoldResult BitCastOp::fold(FoldAdaptor adaptor) const {
  VectorType resultType = getResultVectorType();
  if (getSourceVectorType() == resultType) return getSource();
  if (auto inner = getSource().getDefiningOp<BitCastOp>()) {
    if (inner.getSourceVectorType() == resultType) return inner.getSource();
    // Bypasses the intermediate type by reading the inner cast's source directly. Returning the
    // op's own result reports an in-place change rather than a replacement value.
    getOperation()->setOperand(0, inner.getSource());
    return getResult();
  }
  // Null when the operand is not a known constant.
  Attribute constant = adaptor.getOperands()[0];
  if (!constant) return {};
  Type sourceElement = getSourceVectorType().getElementType();
  Type resultElement = resultType.getElementType();
  if (Attribute folded = foldHalfToSingleSplat(constant, sourceElement, resultElement, resultType))
    return folded;
  return foldIntegerWideningSplat(constant, sourceElement, resultElement, resultType);
}

quarn::ParseResult BitCastOp::parse(OpAsmParser &parser, OperationState &state) {
  return detail::parseCastLikeOp<VectorType>(parser, state);
}

void BitCastOp::print(OpAsmPrinter &printer) const { detail::printCastLikeOp(printer, getOperation()); }

} // namespace vector
} // namespace zolm
