// Checks and rewrites the two slice ops share.

#include "SliceSupport.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace tensor {
namespace detail {

// Holds the arithmetic and list handling behind both slice ops: matching a shape with its
// rank-reduced form, checking a slice against the sliced tensor's shape, and turning constant
// operands into static entries. Dynamic entries are compared as the plain kDynamic number when
// shapes are matched, but make a bounds check pass, because nothing can be decided yet. The
// verifier reports errors through the op, while folds and patterns use the silent isSliceInBounds;
// both rest on fitsDimension and so agree on what fits.
std::optional<quarn::SmallVector<unsigned, 4>> matchRankReduction(quarn::ArrayRef<int64_t> full,
                                                                  quarn::ArrayRef<int64_t> reduced) {
  // Greedy is enough: the only dimensions that may be skipped are static
  // ones of size 1, and any of them can stand for any other.
  quarn::SmallVector<unsigned, 4> positions;
  positions.reserve(reduced.size());
  size_t i = 0;
  for (int64_t size : reduced) {
    // Skips to the next dimension of equal size. For {1, 4, 1, 8} reduced to {4, 8} the positions
    // come out as {1, 3}; {2, 4} reduced to {4} fails, as 2 may not be skipped.
    while (i < full.size() && full[i] != size) {
      if (full[i] != 1) return std::nullopt;
      ++i;
    }
    if (i == full.size()) return std::nullopt;
    // Moving past the match keeps each full dimension from being used twice and the positions in
    // rising order.
    positions.push_back(unsigned(i++));
  }
  // What is left over was dropped too, so it must also consist of static ones; a dynamic dimension
  // is refused even if it might be 1 at run time.
  for (; i < full.size(); ++i)
    if (full[i] != 1) return std::nullopt;
  return positions;
}

bool isSliceTypeOf(RankedTensorType inferred, RankedTensorType actual) {
  return inferred.getElementType() == actual.getElementType() &&
         inferred.getEncoding() == actual.getEncoding() &&
         matchRankReduction(inferred.getShape(), actual.getShape()).has_value();
}

namespace {

quarn::LogicalResult verifyList(Operation *op, quarn::StringRef name, quarn::ArrayRef<int64_t> list,
                                int64_t rank, size_t numValues) {
  // The length is checked for each list first, since verifySliceLists later indexes all of them by
  // dimension.
  if (int64_t(list.size()) != rank)
    return op->emitOpError() << "expects " << rank << " " << name
                             << " entries, one per dimension, but got " << int64_t(list.size());
  size_t numDynamic = 0;
  // Adds one per dynamic entry: {0, kDynamic, kDynamic} asks for two operands.
  for (int64_t entry : list) numDynamic += ShapedType::isDynamic(entry);
  if (numDynamic != numValues)
    return op->emitOpError() << "expects " << int64_t(numDynamic) << " " << name
                             << " operands, one per dynamic entry, but got " << int64_t(numValues);
  return quarn::success();
}

/// Whether the static slice of one dimension fits a static dimension size;
/// dimensions with a dynamic part fit.
bool fitsDimension(int64_t dimSize, int64_t offset, int64_t size, int64_t stride) {
  if (ShapedType::isDynamic(dimSize) || ShapedType::isDynamic(offset) ||
      ShapedType::isDynamic(size) || ShapedType::isDynamic(stride))
    return true;
  // An empty slice touches no element, so it may start right at the end. It is handled apart
  // because size - 1 would be -1 in the formula below.
  if (size == 0) return offset >= 0 && offset <= dimSize;
  int64_t span = 0, last = 0;
  // The last element sits at offset + (size - 1) * stride; an overflow counts as out of bounds. In
  // a dimension of 10, offset 1 and stride 3 fit with size 3 (last 7) but not with size 4 (last
  // 10).
  if (__builtin_mul_overflow(size - 1, stride, &span) || __builtin_add_overflow(offset, span, &last))
    return false;
  // Positions run evenly from first to last, so testing both ends covers those between, also for a
  // negative stride: offset 9, size 4, stride -3 ends at 0.
  return offset >= 0 && offset < dimSize && last >= 0 && last < dimSize;
}

} // namespace

quarn::LogicalResult verifySliceLists(Operation *op, quarn::ArrayRef<int64_t> shape,
                                      quarn::ArrayRef<int64_t> offsets,
                                      quarn::ArrayRef<int64_t> sizes,
                                      quarn::ArrayRef<int64_t> strides, size_t numOffsetValues,
                                      size_t numSizeValues, size_t numStrideValues) {
  int64_t rank = int64_t(shape.size());
  if (quarn::failed(verifyList(op, "offset", offsets, rank, numOffsetValues)) ||
      quarn::failed(verifyList(op, "size", sizes, rank, numSizeValues)) ||
      quarn::failed(verifyList(op, "stride", strides, rank, numStrideValues)))
    return quarn::failure();
  // Must come before the bounds check, whose formula assumes a size of at least 0.
  for (int64_t size : sizes)
    if (!ShapedType::isDynamic(size) && size < 0)
      return op->emitOpError() << "expects non-negative static sizes, but got " << size;
  for (size_t i = 0; i < shape.size(); ++i)
    if (!fitsDimension(shape[i], offsets[i], sizes[i], strides[i]))
      return op->emitOpError() << "slice along dimension " << int64_t(i)
                               << " runs out of bounds: offset " << offsets[i] << ", size "
                               << sizes[i] << ", stride " << strides[i] << " in a dimension of size "
                               << shape[i];
  return quarn::success();
}

bool isSliceInBounds(quarn::ArrayRef<int64_t> shape, quarn::ArrayRef<int64_t> offsets,
                     quarn::ArrayRef<int64_t> sizes, quarn::ArrayRef<int64_t> strides) {
  // Lists of another length cannot be indexed by dimension, so they count as not fitting.
  if (offsets.size() != shape.size() || sizes.size() != shape.size() ||
      strides.size() != shape.size())
    return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (!fitsDimension(shape[i], offsets[i], sizes[i], strides[i])) return false;
  return true;
}

bool makeConstantsStatic(quarn::SmallVectorImpl<OpFoldResult> &mixed, ZolmContext *ctx,
                         bool nonNegativeOnly) {
  bool changed = false;
  IntegerType i64 = IntegerType::get(ctx, 64);
  for (OpFoldResult &entry : mixed) {
    Value value = entry.getValue();
    // Entries that are attributes already are passed over and do not count as a change, so a
    // repeated call on the outcome returns false and the folds and patterns come to rest.
    if (!value) continue;
    // kDynamic itself cannot be a static entry: it would read as dynamic.
    std::optional<int64_t> constant = getConstantIntValue(value);
    // Negative offsets and strides are let through unless the caller forbids them, and the callers
    // check bounds afterwards. Sizes are taken with nonNegativeOnly, as a negative one could not
    // be a dimension of the slice type.
    if (!constant || ShapedType::isDynamic(*constant) || (nonNegativeOnly && *constant < 0))
      continue;
    entry = IntegerAttr::get(i64, *constant);
    changed = true;
  }
  return changed;
}

quarn::ArrayRef<NamedAttribute> discardableAttrs(Operation *op) {
  DictionaryAttr attrs = op->getDiscardableAttrDictionary();
  // The dictionary may be null, which is turned into an empty list so that callers can pass it
  // straight to a builder.
  return attrs ? attrs.getValue() : quarn::ArrayRef<NamedAttribute>();
}

void printSliceLists(OpAsmPrinter &printer, Operation *op, OperandRange offsets,
                     OperandRange sizes, OperandRange strides,
                     quarn::ArrayRef<int64_t> staticOffsets, quarn::ArrayRef<int64_t> staticSizes,
                     quarn::ArrayRef<int64_t> staticStrides) {
  // Offsets, sizes, strides is the order both parsers read, and each static list tells where its
  // operands belong.
  printDynamicIndexList(printer, op, offsets, staticOffsets);
  printer << ' ';
  printDynamicIndexList(printer, op, sizes, staticSizes);
  printer << ' ';
  printDynamicIndexList(printer, op, strides, staticStrides);
}

} // namespace detail
} // namespace tensor
} // namespace zolm
