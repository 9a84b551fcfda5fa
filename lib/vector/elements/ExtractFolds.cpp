// vector.extract: the fold chain. Each step answers or passes; constant dynamic positions become static
// in place first and that change stands whatever the later steps answer.
#include "ExtractFoldSteps.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/Dialect/Utils/IndexingUtils.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/DenseElementsAttr.h"

#include <algorithm>

namespace zolm {
namespace vector {

namespace extract_detail {

// Simplifies an extract by reading from an earlier value or by computing a constant.
// ExtractOp::fold runs the steps in order and stops at the first that answers. A step that rewires
// the op changes its position and operands together and returns the op's own result, which marks
// an in-place update; a null answer passes control on. Operand 0 is the source, and the dynamic
// positions follow in the order of their kDynamic entries, a pairing every rewrite has to keep.
Value rewireExtract(ExtractOp op, Value source, quarn::ArrayRef<int64_t> position) {
  op.setStaticPosition(position);
  op->setOperands(ValueRange(source));
  return op.getResult();
}

Value getBroadcastLikeInput(Value source) {
  // A broadcast qualifies even when it stretches unit dimensions or repeats a scalar, so callers
  // must handle both cases.
  if (auto broadcast = source.getDefiningOp<BroadcastOp>()) return broadcast.getSource();
  auto shapeCast = source.getDefiningOp<ShapeCastOp>();
  if (!shapeCast) return {};
  VectorType inputType = shapeCast.getSourceVectorType();
  VectorType resultType = shapeCast.getResultVectorType();
  // Input dimension i is compared with result dimension i + extra. A cast from 4 to 1x1x4 has
  // extra 2 and passes; a cast from 4 to 2x2 has extra 1 and fails, since 4 is not 2.
  int64_t extra = resultType.getRank() - inputType.getRank();
  if (extra < 0) return {};
  for (int64_t i = 0; i < inputType.getRank(); ++i)
    if (inputType.getDimSize(unsigned(i)) != resultType.getDimSize(unsigned(i + extra)) ||
        isScalableDim(inputType, i) != isScalableDim(resultType, i + extra))
      return {};
  return shapeCast.getSource();
}

} // namespace extract_detail

namespace {

using extract_detail::getBroadcastLikeInput;
using extract_detail::isScalableDim;

using extract_detail::rewireExtract;

/// Dynamic positions whose operands are constants in range (or -1) become static entries.
bool foldConstantDynamicPositions(ExtractOp op, quarn::ArrayRef<Attribute> operands) {
  quarn::ArrayRef<int64_t> position = op.getStaticPosition();
  if (position.empty() || !op.hasDynamicPosition()) return false;
  VectorType sourceType = op.getSourceVectorType();
  quarn::SmallVector<int64_t, 4> newPosition(position.begin(), position.end());
  quarn::SmallVector<Value, 4> kept;
  bool changed = false;
  unsigned k = 0;
  for (size_t i = 0; i < newPosition.size(); ++i) {
    if (newPosition[i] != kDynamic) continue;
    // Operand 0 is the source, so the first dynamic entry uses operand 1. The counter advances for
    // entries that stay dynamic too, or later ones would pair with the wrong operand.
    unsigned operandIndex = 1 + k++;
    if (operandIndex >= op->getNumOperands()) return false;
    Attribute attr = operandIndex < operands.size() ? operands[operandIndex] : Attribute();
    std::optional<int64_t> constant =
        quarn::isa_and_nonnull<IntegerAttr>(attr) ? getConstantIntValue(attr) : std::nullopt;
    // -1 is let through because fold turns it into poison afterwards. Other out-of-range constants
    // stay dynamic operands.
    if (constant && i < size_t(sourceType.getRank()) && *constant >= -1 &&
        *constant < sourceType.getDimSize(unsigned(i))) {
      newPosition[i] = *constant;
      changed = true;
    } else {
      // Kept in order, so the remaining operands still match the remaining kDynamic entries.
      kept.push_back(op->getOperand(operandIndex));
    }
  }
  // Up to this point nothing has been written, so every false answer leaves the op as it was.
  if (!changed) return false;
  Value source = op.getSource();
  // On a 4x4x4 source, [kDynamic, 2, kDynamic] with operands 1 and j becomes [1, 2, kDynamic] with
  // j alone after the source.
  op.setStaticPosition(newPosition);
  kept.insert(kept.begin(), source);
  op->setOperands(ValueRange(kept));
  return true;
}

/// A constant source: a splat for any position, other constants at a fully static position.
OpFoldResult foldConstantSource(ExtractOp op, Attribute sourceAttr) {
  auto dense = quarn::dyn_cast_or_null<DenseElementsAttr>(sourceAttr);
  if (!dense) return {};
  auto resultVectorType = quarn::dyn_cast<VectorType>(op.getResult().getType());
  // All elements are equal, so even a dynamic position has a known answer.
  if (dense.isSplat()) {
    Attribute element = dense.getSplatValue<Attribute>();
    if (resultVectorType) return DenseElementsAttr::get(resultVectorType, element);
    return element;
  }
  VectorType sourceType = op.getSourceVectorType();
  if (sourceType.isScalable() || op.hasDynamicPosition() ||
      dense.getNumElements() != sourceType.getNumElements())
    return {};
  quarn::SmallVector<int64_t, 4> position(op.getStaticPosition().begin(), op.getStaticPosition().end());
  // An extract that yields a subvector names only leading dimensions; zeros for the rest select
  // its first element.
  position.resize(size_t(sourceType.getRank()), 0);
  int64_t linearIndex = linearize(position, computeSuffixProduct(sourceType.getShape()));
  auto first = dense.value_begin<Attribute>() + linearIndex;
  if (!resultVectorType) return *first;
  // The trailing dimensions lie contiguously in row-major order. For a 2x3 source at [1], the
  // index is 3 and the result takes elements 3 to 5.
  quarn::SmallVector<Attribute> elements(first, first + resultVectorType.getNumElements());
  return DenseElementsAttr::get(resultVectorType, elements);
}

/// extract(extract(x, p), q) is extract(x, p ++ q), through a whole chain of static extracts.
Value foldExtractOfExtract(ExtractOp op) {
  if (op.hasDynamicPosition()) return {};
  auto producer = op.getSource().getDefiningOp<ExtractOp>();
  if (!producer) return {};
  quarn::SmallVector<ExtractOp, 4> chain;
  for (; producer; producer = producer.getSource().getDefiningOp<ExtractOp>()) {
    // One dynamic link abandons the whole fold, before the op has been touched.
    if (producer.hasDynamicPosition()) return {};
    chain.push_back(producer);
  }
  quarn::SmallVector<int64_t, 8> position;
  // The chain was collected from the nearest producer outwards, while the outermost source is
  // indexed first, hence the reversal. Reading [2, 3] from an extract at [1] gives [1, 2, 3].
  for (ExtractOp link : quarn::reverse(chain))
    position.append(link.getStaticPosition().begin(), link.getStaticPosition().end());
  position.append(op.getStaticPosition().begin(), op.getStaticPosition().end());
  return rewireExtract(op, chain.back().getSource(), position);
}

/// Reads the same data from the input of a broadcast-like producer: indexed dimensions that the
/// producer added are dropped, fixed unit input dimensions are read at 0.
Value foldExtractFromBroadcastLike(ExtractOp op) {
  Value input = getBroadcastLikeInput(op.getSource());
  if (!input) return {};
  Type resultType = op.getResult().getType();
  // The extract removes just what the producer added, so the input itself is the answer, scalar
  // inputs included.
  if (input.getType() == resultType) return input;
  auto inputType = quarn::dyn_cast<VectorType>(input.getType());
  auto resultVectorType = quarn::dyn_cast<VectorType>(resultType);
  int64_t srcRank = op.getSourceVectorType().getRank();
  int64_t inputRank = inputType ? inputType.getRank() : 0;
  int64_t resultRank = resultVectorType ? resultVectorType.getRank() : 0;
  // Past this point a scalar input has no dimensions to index, and an input of lower rank than the
  // result lacks some that the result needs.
  if (!inputType || inputRank < resultRank) return {};
  // The trailing dimensions the extract keeps must come unchanged from the input, scalable flags too,
  // or the rewired extract would infer another type.
  for (int64_t k = 1; k <= resultRank; ++k)
    if (inputType.getDimSize(unsigned(inputRank - k)) !=
            resultVectorType.getDimSize(unsigned(resultRank - k)) ||
        isScalableDim(inputType, inputRank - k) != isScalableDim(resultVectorType, resultRank - k))
      return {};
  quarn::SmallVector<OpFoldResult, 4> mixed = op.getMixedPosition();
  quarn::SmallVector<OpFoldResult, 4> position;
  Builder builder(op.getContext());
  // Walks the input dimensions the result no longer has. With input 1x4, source 2x3x4 and position
  // [1, 2, 3], input dimension 0 is a fixed 1 and is read at 0, dimension 1 takes entry 2, and the
  // new position is [0, 3].
  for (int64_t i = 0; i < inputRank - resultRank; ++i) {
    // A scalable [1] dimension holds vscale elements, so only a fixed 1 is read at 0.
    bool fixedUnit = inputType.getDimSize(unsigned(i)) == 1 && !isScalableDim(inputType, i);
    size_t entry = size_t(i + (srcRank - inputRank));
    if (fixedUnit) position.push_back(builder.getIndexAttr(0));
    else if (entry < mixed.size()) position.push_back(mixed[entry]);
    else return {};
  }
  auto [staticPosition, dynamicPosition] = decomposeMixedValues(position);
  // Restores the operand layout with the source in front of the dynamic positions.
  dynamicPosition.insert(dynamicPosition.begin(), input);
  op.setStaticPosition(staticPosition);
  op->setOperands(ValueRange(dynamicPosition));
  return op.getResult();
}

} // namespace

OpFoldResult ExtractOp::fold(FoldAdaptor adaptor) const {
  // A copy of the handle, not of the operation: the steps that modify op modify this extract.
  ExtractOp op = *this;
  quarn::ArrayRef<Attribute> operands = adaptor.getOperands();
  Attribute sourceAttr = operands.empty() ? Attribute() : operands.front();

  if (getStaticPosition().empty() && getSource().getType() == getResult().getType()) return getSource();
  // Any element of a poison vector is poison, so the position does not matter.
  if (quarn::isa_and_nonnull<ub::PoisonAttrInterface>(sourceAttr)) return sourceAttr;

  // Remembers an in-place change, so it is still reported when no later step answers.
  OpFoldResult updated = foldConstantDynamicPositions(op, operands) ? OpFoldResult(getResult())
                                                                      : OpFoldResult();
  // From here on the op's own properties hold the position; the adaptor's copy may be stale.
  quarn::ArrayRef<int64_t> position = getStaticPosition();
  // Comes after the constant positions were made static, so a -1 that arrived as an operand is
  // caught as well.
  if (std::find(position.begin(), position.end(), -1) != position.end())
    return ub::PoisonAttr::get(getContext());
  // The attribute is still valid here, because the step above replaces position operands and
  // leaves the source alone.
  if (OpFoldResult result = foldConstantSource(op, sourceAttr)) return result;
  if (Value result = foldExtractOfExtract(op)) return result;
  if (Value result = extract_detail::foldExtractFromInsertTransposeChain(op)) return result;
  if (Value result = foldExtractFromBroadcastLike(op)) return result;
  if (Value result = extract_detail::foldExtractFromShuffle(op)) return result;
  if (Value result = extract_detail::foldExtractFromShapeCast(op)) return result;
  if (Value result = extract_detail::foldExtractFromExtractStrided(op)) return result;
  if (Value result = extract_detail::foldExtractStridedOpFromInsertChain(op)) return result;
  if (Value result = extract_detail::foldScalarExtractFromFromElements(op)) return result;
  // The op's own result if positions became static, otherwise null, meaning that nothing folded.
  return updated;
}

} // namespace vector
} // namespace zolm
