// What vector.transfer_read and vector.transfer_write share: their verifier rules, the printing of their
// attribute dictionary, the defaults their parsers fill in, the fold steps both folds end with, and their
// speculation and cast-bubbling answers. Never installed.
#ifndef VECTOR_MEMORY_TRANSFERSHARED_H
#define VECTOR_MEMORY_TRANSFERSHARED_H

#include "vector/VectorOps.h"

#include "masking/MaskFormat.h"

#include "zolm/Dialect/MemRef/MemRefOps.h"
#include "zolm/IR/OpImplementation.h"

#include "quarn/SmallVector.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace zolm {
namespace vector {
namespace detail {

/// The vector's rank minus that of a vector element type of the source, as an unsigned number (it wraps
/// when the element vector has the higher rank).
uint32_t getEffectiveVectorRankForXferOp(ShapedType shapedType, VectorType vectorType);

/// `inBounds` when given and non-empty, else one false flag per map result.
ArrayAttr getTransferInBoundsAttr(Builder &builder, AffineMap map,
                                  std::optional<quarn::ArrayRef<bool>> inBounds);

/// The attribute dictionary without the segment sizes, a minor-identity map and all-false flags.
void printTransferAttrs(OpAsmPrinter &printer, VectorTransferOpInterface op);

/// The parsers' defaults: a missing map becomes the default one (refused when the source has too few
/// dimensions for it), missing flags all false. Reads the map back into `map`.
quarn::ParseResult addTransferParseDefaults(OpAsmParser &parser, OperationState &state, SMLoc typesLoc,
                                            ShapedType shapedType, VectorType vectorType,
                                            AffineMap &map);

/// The parsers' mask rules: no mask with a vector element type, a vector rank matching the map; then the
/// mask resolves with the inferred type.
quarn::ParseResult resolveTransferMask(OpAsmParser &parser, OperationState &state, SMLoc typesLoc,
                                       const OpAsmParser::UnresolvedOperand &mask, ShapedType shapedType,
                                       VectorType vectorType, AffineMap map);

/// "requires <rank> indices" unless there is one index per source dimension.
quarn::LogicalResult verifyTransferIndexCount(Operation *op, ShapedType shapedType, size_t numIndices);
/// Every result a distinct dimension or the constant 0.
quarn::LogicalResult verifyTransferPermutationMapForm(Operation *op, AffineMap map);
/// The rules both ops share on types, widths, map shape, mask type and flag count; the mask types are null
/// without a mask.
quarn::LogicalResult verifyTransferOp(VectorTransferOpInterface op, Type sourceType,
                                      VectorType vectorType, VectorType maskType,
                                      VectorType inferredMaskType, AffineMap permutationMap,
                                      ArrayAttr inBounds);

/// Flags proven by constant indices and static sizes, or null when none changes.
ArrayAttr inferTransferInBounds(VectorTransferOpInterface op);
/// The minor identity onto the last source dimension for a one-element vector read through another map
/// (null when the rewrite does not apply).
AffineMap getOneElementMinorIdentity(VectorTransferOpInterface op);

/// Not speculatable on memrefs; speculatable when some operand is a tensor.
Speculation::Speculatability getTransferSpeculatability(Operation *op);
/// Hands the base to the cast bubbling when the op works on buffers only.
MemorySpaceCastBubbleResult bubbleDownTransferCasts(Operation *op, OpOperand &base, ValueRange results);

/// The same values in the same order.
inline bool sameIndices(ValueRange a, ValueRange b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

/// Every index is the constant 0.
bool allZeroConstants(ValueRange indices);

/// Whether the recorded group sizes are non-negative and add up to the operands. An enclosing
/// vector.mask asks for the mask type before the op's own checks have run.
bool segmentsFitOperands(Operation *op, quarn::ArrayRef<int32_t> sizes);

/// Whether some operand has a memref type (ranked or not), and whether some has a tensor type.
bool hasMemRefOperand(Operation *op);
bool hasTensorOperand(Operation *op);
/// No memref operand and at least one tensor operand.
inline bool hasPureTensorSemantics(Operation *op) { return !hasMemRefOperand(op) && hasTensorOperand(op); }

inline VectorTransferOpInterface asTransfer(Operation *op) {
  return quarn::cast<VectorTransferOpInterface>(op);
}

/// The fold steps both ops end with: in-bounds inference, all-set mask dropping, the one-element map
/// rewrite (each an in-place change that ends the fold), then memref cast folding.
template <typename OpT> quarn::LogicalResult foldTransferSharedSteps(OpT op) {
  if (ArrayAttr inBounds = inferTransferInBounds(asTransfer(op.getOperation()))) {
    op.setInBoundsAttr(inBounds);
    return quarn::success();
  }
  if (Value mask = op.getMask(); mask && getMaskFormat(mask) == MaskState::AllSet) {
    op.getMaskMutable().clear();
    return quarn::success();
  }
  if (AffineMap map = getOneElementMinorIdentity(asTransfer(op.getOperation()))) {
    op.setPermutationMap(map);
    return quarn::success();
  }
  return memref::foldMemRefCast(op.getOperation());
}

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_MEMORY_TRANSFERSHARED_H
