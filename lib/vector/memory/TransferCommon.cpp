// The model both transfer ops share: the default map, the mask type, the attribute printing and parsing
// defaults, the shared verifier rules, the shared fold steps and the speculation and cast answers.
#include "memory/TransferShared.h"

#include "zolm/Dialect/MemRef/MemorySpaceCastBubbling.h"
#include "zolm/Dialect/Utils/DataLayout.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/AffineExpr.h"

#include <algorithm>

namespace zolm {
namespace vector {

// Gives each vector dimension that is not covered by the source's element type one of the trailing
// source dimensions. For a rank-3 source of f32 and vector<4x8xf32> the result is (d0, d1, d2) ->
// (d1, d2).
AffineMap getTransferMinorIdentityMap(ShapedType shapedType, VectorType vectorType) {
  ZolmContext *context = shapedType.getContext();
  int64_t elementVectorRank = 0;
  // A source whose elements are vectors already supplies the innermost vector dimensions, so these
  // get no map result: with element vector<4x3xf32> and vector<1x1x4x3xf32>, 4 - 2 = 2 results
  // remain.
  if (auto elementVector = quarn::dyn_cast<VectorType>(shapedType.getElementType()))
    elementVectorRank = elementVector.getRank();
  int64_t rank = shapedType.getRank();
  // A rank-0 source read as one element broadcasts it.
  if (rank == 0 && vectorType.getShape().size() == 1 && vectorType.getShape()[0] == 1)
    return AffineMap::get(0, 0, getAffineConstantExpr(0, context));
  // Too few source dimensions for the vector: keep what fits and let verification name the mismatch.
  int64_t results = std::clamp<int64_t>(vectorType.getRank() - elementVectorRank, 0, rank);
  return AffineMap::getMinorIdentityMap(unsigned(rank), unsigned(results), context);
}

// The mask is laid out in source dimension order, not vector order, and leaves out broadcast
// dimensions. For (d0, d1, d2) -> (d2, d0) and vector<4x8xf32>, d0 has size 8 and d2 size 4, so
// the mask is vector<8x4xi1>. Returns a null type when the map has no usable inverse, which
// callers must test for.
VectorType inferTransferOpMaskType(VectorType vectorType, AffineMap permutationMap) {
  if (!vectorType || !permutationMap) return VectorType();
  // Unused source dimensions are dropped first, since an input that no result names would leave
  // the map without an inverse.
  AffineMap inverse = inversePermutation(compressUnusedDims(permutationMap));
  // Only a map of distinct dimensions and zero constants, one result per vector dimension, inverts.
  if (!inverse || inverse.getNumDims() != unsigned(vectorType.getRank())) return VectorType();
  quarn::SmallVector<int64_t, 4> shape = inverse.compose(vectorType.getShape());
  quarn::SmallVector<bool> scalable = applyPermutationMap(inverse, vectorType.getScalableDims());
  IntegerType i1 = IntegerType::get(vectorType.getContext(), 1);
  // No source dimension is walked, as when each result is the constant zero; the mask is then a
  // single i1 rather than a rank-0 vector.
  if (shape.empty()) return VectorType::get({1}, i1);
  return VectorType::get(shape, i1, scalable);
}

namespace detail {

// The subtraction is unsigned and wraps when the vector has a lower rank than the element vector:
// 1 - 2 gives 4294967295. addTransferParseDefaults relies on that huge value failing its rank
// comparison.
uint32_t getEffectiveVectorRankForXferOp(ShapedType shapedType, VectorType vectorType) {
  uint32_t elementVectorRank = 0;
  if (auto elementVector = quarn::dyn_cast<VectorType>(shapedType.getElementType()))
    elementVectorRank = uint32_t(elementVector.getRank());
  return uint32_t(vectorType.getRank()) - elementVectorRank;
}

ArrayAttr getTransferInBoundsAttr(Builder &builder, AffineMap map,
                                  std::optional<quarn::ArrayRef<bool>> inBounds) {
  // An empty list counts as not given and falls through to the all-false default. A non-empty list
  // is taken as it is; its length is compared with the map only in verifyTransferOp.
  if (inBounds && !inBounds->empty()) return builder.getBoolArrayAttr(*inBounds);
  quarn::SmallVector<bool> flags(map ? map.getNumResults() : 0, false);
  return builder.getBoolArrayAttr(flags);
}

// Leaves out just what addTransferParseDefaults can rebuild, so the two must change together: a
// minor identity map and an in_bounds array without a true entry.
void printTransferAttrs(OpAsmPrinter &printer, VectorTransferOpInterface op) {
  quarn::SmallVector<quarn::StringRef, 3> elided = {"operandSegmentSizes"};
  AffineMap map = op.getPermutationMap();
  if (map && map.isMinorIdentity()) elided.push_back(op.getPermutationMapAttrName());
  bool anyInBounds = false;
  if (ArrayAttr inBounds = op.getInBounds())
    for (Attribute flag : inBounds)
      if (auto value = quarn::dyn_cast<BoolAttr>(flag)) anyInBounds |= value.getValue();
  // One true entry is enough to print the whole array, false entries included, because flags are
  // matched to map results by position.
  if (!anyInBounds) elided.push_back(op.getInBoundsAttrName());
  printer.printOptionalAttrDict(op->getAttrs(), elided);
}

// Fills in the attributes the text left out and hands the resulting map back through `map`, which
// resolveTransferMask needs to derive the mask type. Attributes already in `state` are kept.
quarn::ParseResult addTransferParseDefaults(OpAsmParser &parser, OperationState &state, SMLoc typesLoc,
                                            ShapedType shapedType, VectorType vectorType,
                                            AffineMap &map) {
  Builder builder = parser.getBuilder();
  if (Attribute entry = state.attributes.get("permutation_map")) {
    auto mapAttr = quarn::dyn_cast<AffineMapAttr>(entry);
    if (!mapAttr)
      return parser.emitError(typesLoc) << "'" << state.name.getStringRef()
                                        << "' op attribute 'permutation_map' failed to satisfy "
                                           "constraint: AffineMap attribute";
    map = mapAttr.getValue();
  } else {
    // Compared as the wide numbers they are, so a wrapped rank refuses the default.
    uint64_t effectiveRank = getEffectiveVectorRankForXferOp(shapedType, vectorType);
    // A rank-1 source with vector<4x4xf32> stops here, as 1 < 2. So does a rank-0 source with
    // vector<1xf32>, as 0 < 1, so its broadcast map has to be written out in the text.
    if (shapedType.getRank() < 0 || uint64_t(shapedType.getRank()) < effectiveRank)
      return parser.emitError(typesLoc)
             << "expected a custom permutation_map when rank(source) != rank(destination)";
    map = getTransferMinorIdentityMap(shapedType, vectorType);
    state.attributes.set("permutation_map", AffineMapAttr::get(map));
  }
  // This has to follow the map's resolution, since the default holds one false per map result.
  if (!state.attributes.get("in_bounds"))
    state.attributes.set("in_bounds", getTransferInBoundsAttr(builder, map, std::nullopt));
  return quarn::success();
}

// The mask's type is not read from the text but computed from the vector type and the map, so the
// map must already be settled by addTransferParseDefaults.
quarn::ParseResult resolveTransferMask(OpAsmParser &parser, OperationState &state, SMLoc typesLoc,
                                       const OpAsmParser::UnresolvedOperand &mask, ShapedType shapedType,
                                       VectorType vectorType, AffineMap map) {
  if (quarn::isa<VectorType>(shapedType.getElementType()))
    return parser.emitError(mask.location) << "does not support masks with vector element type";
  // Tested ahead of the inference, which also returns null on a rank mismatch; without this step
  // the user would be told that the map is not projected.
  if (vectorType.getRank() != int64_t(map.getNumResults()))
    return parser.emitError(typesLoc)
           << "expected the same rank for the vector and the results of the permutation map";
  VectorType maskType = inferTransferOpMaskType(vectorType, map);
  // A map that does not invert has no mask type.
  if (!maskType)
    return parser.emitError(typesLoc) << "requires a projected permutation_map (at most one dim or the "
                                         "zero constant can appear in each result)";
  // Resolving appends to `state.operands`, so the call has to come at the mask's place in the
  // operand order.
  return parser.resolveOperand(mask, maskType, state.operands);
}


// Verification


quarn::LogicalResult verifyTransferIndexCount(Operation *op, ShapedType shapedType, size_t numIndices) {
  // An unranked base is refused by the shared verifier.
  if (!shapedType || !shapedType.hasRank()) return quarn::success();
  // The count follows the source's rank, not the vector's: a rank-3 source takes three indices
  // even for a 1-D vector, and a rank-0 source takes none.
  if (numIndices != size_t(shapedType.getRank()))
    return op->emitOpError() << "requires " << shapedType.getRank() << " indices";
  return quarn::success();
}

// Accepts results that are distinct dimensions or the constant zero. Zero may repeat, so (d0, d1)
// -> (0, 0) passes, while (d0, d1) -> (d0, d0) fails on the repeated dimension and (d0) -> (d0 +
// 1) on the second error.
quarn::LogicalResult verifyTransferPermutationMapForm(Operation *op, AffineMap map) {
  quarn::SmallVector<bool, 8> seen(map.getNumDims(), false);
  for (AffineExpr expr : map.getResults()) {
    if (auto dim = quarn::dyn_cast<AffineDimExpr>(expr)) {
      if (seen[dim.getPosition()])
        return op->emitOpError()
               << "requires a permutation_map that is a permutation (found one dim used more than once)";
      seen[dim.getPosition()] = true;
      continue;
    }
    auto constant = quarn::dyn_cast<AffineConstantExpr>(expr);
    if (!constant || constant.getValue() != 0)
      return op->emitOpError() << "requires a projected permutation_map (at most one dim or the zero "
                                  "constant can appear in each result)";
  }
  return quarn::success();
}

namespace {
/// The size of the last dimension; 1 for rank 0.
uint32_t minorSize(VectorType type) {
  return type.getRank() == 0 ? 1u : uint32_t(type.getShape().back());
}
} // namespace

// A null `maskType` means the op has no mask, while `permutationMap` and `inBounds` are used
// without a null test and must be set. Repeated dimensions in the map are not looked for here;
// verifyTransferPermutationMapForm does that.
quarn::LogicalResult verifyTransferOp(VectorTransferOpInterface op, Type sourceType,
                                      VectorType vectorType, VectorType maskType,
                                      VectorType inferredMaskType, AffineMap permutationMap,
                                      ArrayAttr inBounds) {
  if (op->getAttr("masked"))
    return op->emitOpError() << "masked attribute has been removed. Use in_bounds instead.";
  if (!quarn::isa<MemRefType, RankedTensorType>(sourceType))
    return op->emitOpError() << "requires source to be a memref or ranked tensor type";
  auto shapedType = quarn::cast<ShapedType>(sourceType);
  DataLayout layout = DataLayout::closest(op.getOperation());
  uint64_t vectorElementBits = layout.getTypeSizeInBits(vectorType.getElementType());
  // Width in bits of the innermost row of the vector: 32 * 8 = 256 for vector<4x8xf32>.
  uint32_t resultMinorWidth = uint32_t(vectorElementBits) * minorSize(vectorType);
  Type elementType = shapedType.getElementType();
  if (auto elementVector = quarn::dyn_cast<VectorType>(elementType)) {
    uint64_t sourceElementBits = layout.getTypeSizeInBits(elementVector.getElementType());
    // With source elements of vector<4xf32> the row is 128 bits, so a 256-bit result row fits
    // twice, while a row of six f32 (192 bits) leaves a remainder of 64 and is refused.
    uint32_t sourceMinorWidth = uint32_t(sourceElementBits) * minorSize(elementVector);
    // A zero width (an element type without a size) divides nothing.
    if (sourceMinorWidth == 0 || resultMinorWidth % sourceMinorWidth != 0)
      return op->emitOpError() << "requires the bitwidth of the minor 1-D vector to be an integral "
                                  "multiple of the bitwidth of the minor 1-D vector of the source";
    if (vectorType.getRank() < elementVector.getRank())
      return op->emitOpError() << "requires source vector element and vector result ranks to match.";
    if (int64_t(permutationMap.getNumResults()) != vectorType.getRank() - elementVector.getRank())
      return op->emitOpError()
             << "requires a permutation_map with result dims of the same rank as the vector type";
    if (maskType) return op->emitOpError() << "does not support masks with vector element type";
  } else {
    // Only divisibility is tested, not equal element types: a vector<4xf32> row over an i8 source
    // passes this step, as 128 % 8 is 0.
    uint64_t sourceElementBits = layout.getTypeSizeInBits(elementType);
    if (sourceElementBits == 0 || uint64_t(resultMinorWidth) % sourceElementBits != 0)
      return op->emitOpError() << "requires the bitwidth of the minor 1-D vector to be an integral "
                                  "multiple of the bitwidth of the source element type";
    if (int64_t(permutationMap.getNumResults()) != vectorType.getRank())
      return op->emitOpError()
             << "requires a permutation_map with result dims of the same rank as the vector type";
  }
  // Goes before the input count because getNumInputs adds symbols to dimensions; once symbols are
  // ruled out, the count below is that of dimensions alone.
  if (permutationMap.getNumSymbols() != 0)
    return op->emitOpError() << "requires permutation_map without symbols";
  if (int64_t(permutationMap.getNumInputs()) != shapedType.getRank())
    return op->emitOpError()
           << "requires a permutation_map with input dims of the same rank as the source type";
  // A null inferred type skips the comparison, so a map without an inverse is not reported at this
  // point.
  if (maskType && inferredMaskType && maskType != inferredMaskType)
    return op->emitOpError() << "inferred mask type (" << inferredMaskType << ") and mask operand type ("
                             << maskType << ") don't match";
  if (permutationMap.getNumResults() != inBounds.size())
    return op->emitOpError() << "expects the in_bounds attr of same rank as permutation_map results: "
                             << AffineMapAttr::get(permutationMap)
                             << " vs inBounds of size: " << inBounds.size();
  return quarn::success();
}


// Fold steps


ArrayAttr inferTransferInBounds(VectorTransferOpInterface op) {
  // Only ever turns flags from false to true, and returns null when nothing improves, so a caller
  // can tell that there is no progress to record.
  AffineMap map = op.getPermutationMap();
  if (!map || map.getNumResults() == 0) return ArrayAttr();
  ShapedType shapedType = op.getShapedType();
  VectorType vectorType = op.getVectorType();
  ValueRange indices = op.getIndices();
  quarn::SmallVector<bool, 4> flags;
  // Positions of the map results that step through a source dimension; the broadcast results are
  // decided from these after the loop.
  quarn::SmallVector<unsigned, 4> walked;
  for (unsigned i = 0, e = map.getNumResults(); i < e; ++i) {
    // A flag that is already true is kept without proof, even where the index is not constant.
    if (op.isDimInBounds(i)) {
      flags.push_back(true);
      if (quarn::isa<AffineDimExpr>(map.getResult(i))) walked.push_back(i);
      continue;
    }
    auto dim = quarn::dyn_cast<AffineDimExpr>(map.getResult(i));
    if (!dim) {
      flags.push_back(false);
      continue;
    }
    walked.push_back(i);
    unsigned d = dim.getPosition();
    bool inBounds = false;
    // A scalable extent is unknown at compile time, and a negative start is outside the source.
    if (d < indices.size() && i < unsigned(vectorType.getRank()) && !vectorType.getScalableDims()[i] &&
        !shapedType.isDynamicDim(d)) {
      // Proves start + size <= dimension size. For a source dimension of 16 and a vector size of
      // 8, index 4 ends at 12 and is in bounds, while index 10 ends at 18 and is not. An
      // overflowing sum counts as unproven.
      std::optional<int64_t> start = getConstantIntValue(indices[d]);
      int64_t end = 0;
      inBounds = start && *start >= 0 &&
                 !__builtin_add_overflow(*start, vectorType.getDimSize(i), &end) &&
                 end <= shapedType.getDimSize(d);
    }
    flags.push_back(inBounds);
  }
  // Broadcast results become true once all walked ones are: for (d0, d1) -> (0, d1), [false, true]
  // becomes [true, true]. With no walked results the test holds trivially, so an all-zero map gets
  // all true.
  if (quarn::all_of(walked, [&](unsigned i) { return flags[i]; }))
    for (unsigned i : map.getBroadcastDims()) flags[i] = true;
  bool changed = false;
  for (unsigned i = 0, e = unsigned(flags.size()); i < e; ++i) changed |= flags[i] && !op.isDimInBounds(i);
  if (!changed) return ArrayAttr();
  Builder builder(op->getContext());
  return builder.getBoolArrayAttr(flags);
}

// With exactly one element, the dimension the map walks makes no difference to which element is
// accessed, so (d0, d1) -> (d0) can become (d0, d1) -> (d1). A null map means there is nothing to
// change.
AffineMap getOneElementMinorIdentity(VectorTransferOpInterface op) {
  VectorType vectorType = op.getVectorType();
  AffineMap map = op.getPermutationMap();
  ShapedType shapedType = op.getShapedType();
  // A scalable size of 1 may stand for several elements, where the walked dimension does matter. A
  // rank-0 source has no dimension to walk.
  if (vectorType.getShape().size() != 1 || vectorType.getShape()[0] != 1 ||
      vectorType.getScalableDims()[0] || !map || map.isMinorIdentity() || !shapedType.hasRank() ||
      shapedType.getRank() == 0)
    return AffineMap();
  return AffineMap::getMinorIdentityMap(unsigned(shapedType.getRank()), 1, op->getContext());
}


// Interface answers


bool allZeroConstants(ValueRange indices) {
  // True for an empty range, so a rank-0 base passes; an index that is not a known constant makes
  // it false.
  return quarn::all_of(indices, [](Value index) {
    std::optional<int64_t> value = getConstantIntValue(index);
    return value && *value == 0;
  });
}

bool segmentsFitOperands(Operation *op, quarn::ArrayRef<int32_t> sizes) {
  int64_t total = 0;
  for (int32_t size : sizes) {
    // Without this, a negative size could cancel against another: {3, -1} adds up to 2 and would
    // match an op with two operands.
    if (size < 0) return false;
    total += size;
  }
  return total == int64_t(op->getNumOperands());
}

bool hasMemRefOperand(Operation *op) {
  return quarn::any_of(op->getOperandTypes(), [](Type type) { return quarn::isa<BaseMemRefType>(type); });
}

bool hasTensorOperand(Operation *op) {
  return quarn::any_of(op->getOperandTypes(), [](Type type) { return quarn::isa<TensorType>(type); });
}

// One memref operand settles the answer, even beside a tensor. An op with neither kind is also not
// speculatable, so the positive answer needs a tensor and no memref.
Speculation::Speculatability getTransferSpeculatability(Operation *op) {
  if (hasMemRefOperand(op)) return Speculation::NotSpeculatable;
  return hasTensorOperand(op) ? Speculation::Speculatable : Speculation::NotSpeculatable;
}

MemorySpaceCastBubbleResult bubbleDownTransferCasts(Operation *op, OpOperand &base, ValueRange results) {
  // Hands on only ops that have a memref operand and no tensor operand; a mixed op fails here and
  // is left unchanged.
  if (hasTensorOperand(op) || !hasMemRefOperand(op)) return quarn::failure();
  return zolm::detail::bubbleDownInPlaceMemorySpaceCastImpl(base, results);
}

} // namespace detail
} // namespace vector
} // namespace zolm
