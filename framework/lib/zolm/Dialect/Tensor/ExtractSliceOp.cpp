// tensor.extract_slice: builders, verification, folds, patterns, syntax.

#include "SliceSupport.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Utils/ParseUtils.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace tensor {

namespace {
// Builds, checks, folds, parses and prints tensor.extract_slice, which reads a strided slice out
// of a ranked tensor. Offsets, sizes and strides are each held as a static list with one entry per
// source dimension, plus operands for the entries marked dynamic. Builders and parser must keep
// lists, operand order and operandSegmentSizes in step, and verify checks the outcome. Folds may
// change the op in place but keep its result type; constant sizes, which change that type, are
// left to the canonicalization pattern. The result may lack unit dimensions of the slice, and
// matchRankReduction maps its dimensions back.
constexpr quarn::StringRef kElidedSliceAttrs[] = {"operandSegmentSizes", "static_offsets",
                                                  "static_sizes", "static_strides"};

/// The slice type before rank reduction, or null for sizes no type can have
/// (the verifier reports those first).
RankedTensorType inferChecked(RankedTensorType sourceType, quarn::ArrayRef<int64_t> sizes) {
  // Uses getChecked so that impossible sizes give null instead of breaking the precondition of
  // get; the caller has to test the answer.
  return RankedTensorType::getChecked(nullptr, sizes, sourceType.getElementType(),
                                      sourceType.getEncoding());
}
} // namespace

// Splits each mixed list in two: constants go to the static list, values to the operands, with
// kDynamic holding their place. Offsets {0, %o} become static {0, kDynamic} and the single operand
// %o.
void ExtractSliceOp::build(OpBuilder &builder, OperationState &state, Type resultType,
                           Value source, quarn::ArrayRef<OpFoldResult> offsets,
                           quarn::ArrayRef<OpFoldResult> sizes,
                           quarn::ArrayRef<OpFoldResult> strides,
                           quarn::ArrayRef<NamedAttribute> attributes) {
  quarn::SmallVector<Value, 4> dynamicOffsets, dynamicSizes, dynamicStrides;
  quarn::SmallVector<int64_t, 4> staticOffsets, staticSizes, staticStrides;
  dispatchIndexOpFoldResults(offsets, dynamicOffsets, staticOffsets);
  dispatchIndexOpFoldResults(sizes, dynamicSizes, staticSizes);
  dispatchIndexOpFoldResults(strides, dynamicStrides, staticStrides);
  // A null result type asks for inference, which gives one dimension per size. Unit dimensions are
  // not dropped that way, so a caller who wants a rank-reduced result must pass its type.
  if (!resultType) {
    auto sourceType = quarn::dyn_cast<RankedTensorType>(source.getType());
    assert(sourceType && "tensor.extract_slice slices a ranked tensor");
    resultType = inferResultType(sourceType, staticSizes);
  }
  // The groups go in as source, offsets, sizes, strides, the order the segment sizes below count
  // off. The fold through a cast also relies on the source being operand 0.
  state.addOperands(source);
  state.addOperands(dynamicOffsets);
  state.addOperands(dynamicSizes);
  state.addOperands(dynamicStrides);
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.static_offsets = builder.getDenseI64ArrayAttr(staticOffsets);
  properties.static_sizes = builder.getDenseI64ArrayAttr(staticSizes);
  properties.static_strides = builder.getDenseI64ArrayAttr(staticStrides);
  // One source, then the length of each dynamic group: one dynamic offset, two dynamic sizes and
  // no dynamic stride give {1, 1, 2, 0}.
  properties.operandSegmentSizes = {1, int32_t(dynamicOffsets.size()),
                                    int32_t(dynamicSizes.size()), int32_t(dynamicStrides.size())};
  state.addAttributes(attributes);
  state.addTypes(resultType);
}

void ExtractSliceOp::build(OpBuilder &builder, OperationState &state, Value source,
                           quarn::ArrayRef<OpFoldResult> offsets,
                           quarn::ArrayRef<OpFoldResult> sizes,
                           quarn::ArrayRef<OpFoldResult> strides,
                           quarn::ArrayRef<NamedAttribute> attributes) {
  build(builder, state, Type(), source, offsets, sizes, strides, attributes);
}

// The sizes become the shape as they stand, so a kDynamic size gives a dynamic dimension: sizes
// {4, kDynamic} of a tensor<8x?xf32> give tensor<4x?xf32>. Offsets and strides play no part.
RankedTensorType ExtractSliceOp::inferResultType(RankedTensorType sourceType,
                                                 quarn::ArrayRef<int64_t> staticSizes) {
  return RankedTensorType::get(staticSizes, sourceType.getElementType(), sourceType.getEncoding());
}

RankedTensorType ExtractSliceOp::inferResultType(RankedTensorType sourceType,
                                                 quarn::ArrayRef<OpFoldResult> sizes) {
  quarn::SmallVector<Value, 4> dynamicSizes;
  quarn::SmallVector<int64_t, 4> staticSizes;
  dispatchIndexOpFoldResults(sizes, dynamicSizes, staticSizes);
  // The values themselves are not needed, since each has left a kDynamic entry in the static list.
  return inferResultType(sourceType, staticSizes);
}

quarn::SmallVector<bool, 4> ExtractSliceOp::getDroppedDims() const {
  // Starts with everything dropped and clears the dimensions the result keeps: sizes {1, 4, 1}
  // with result tensor<4xf32> give {true, false, true}. Where several unit dimensions could be the
  // kept one, the first match counts. In a verified op the match cannot fail.
  quarn::SmallVector<bool, 4> dropped(getStaticSizes().size(), true);
  if (auto positions = detail::matchRankReduction(getStaticSizes(), getType().getShape()))
    for (unsigned position : *positions) dropped[position] = false;
  return dropped;
}

// The lists are checked before the type, because the inferred shape only means something once
// there is one valid size per source dimension.
quarn::LogicalResult ExtractSliceOp::verify() const {
  RankedTensorType sourceType = getSourceType();
  if (quarn::failed(detail::verifySliceLists(getOperation(), sourceType.getShape(),
                                             getStaticOffsets(), getStaticSizes(),
                                             getStaticStrides(), getOffsets().size(),
                                             getSizes().size(), getStrides().size())))
    return quarn::failure();
  RankedTensorType inferred = inferChecked(sourceType, getStaticSizes());
  if (!inferred || !detail::isSliceTypeOf(inferred, getType()))
    return emitOpError() << "expects the result type to be " << Type(inferred)
                         << " or a rank-reduced version of it, but got " << Type(getType());
  return quarn::success();
}

// Tries the folds that replace the op by an existing value first, then those that edit it in
// place. The latter answer with the op's own result to report the change, while an empty result
// means nothing was folded.
OpFoldResult ExtractSliceOp::fold(FoldAdaptor) const {
  Value source = getSource();
  RankedTensorType sourceType = getSourceType();

  // extract_slice(x)[0, ...][all of x][1, ...] -> x
  if (sourceType == getType() && areAllConstantIntValue(getMixedOffsets(), 0) &&
      areAllConstantIntValue(getMixedStrides(), 1)) {
    quarn::SmallVector<OpFoldResult, 4> sizes = getMixedSizes();
    // Equal types alone do not prove that the whole source is taken: a slice of a tensor<?xf32>
    // may be shorter and still have that type.
    bool whole = int64_t(sizes.size()) == sourceType.getRank();
    for (int64_t i = 0; i < sourceType.getRank() && whole; ++i) {
      // Static dimensions need no look: source and result types are equal, so no dimension was
      // dropped and the static size already matches the source's.
      if (!sourceType.isDynamicDim(unsigned(i))) continue;
      // A dynamic size must be the source's own size at run time.
      auto dim = quarn::dyn_cast_or_null<DimOp>(sizes[size_t(i)].getValue()
                                                     ? sizes[size_t(i)].getValue().getDefiningOp()
                                                     : nullptr);
      whole = dim && dim.getSource() == source && dim.getConstantIndex() == i;
    }
    if (whole) return source;
  }

  // extract_slice(insert_slice(x, d)[p]) [p] -> x
  if (auto insert = source.getDefiningOp<InsertSliceOp>()) {
    // The type test matters besides the three lists, since rank reduction lets the same sizes go
    // with different types: sizes {1, 4} fit both tensor<4xf32> and tensor<1x4xf32>. With all
    // equal, the slice reads back just what was inserted.
    if (insert.getSourceType() == getType() &&
        isEqualConstantIntOrValueArray(insert.getMixedOffsets(), getMixedOffsets()) &&
        isEqualConstantIntOrValueArray(insert.getMixedSizes(), getMixedSizes()) &&
        isEqualConstantIntOrValueArray(insert.getMixedStrides(), getMixedStrides()))
      return insert.getSource();
  }

  // Constant sizes stay operands here, as making them static would call for another result type.
  if (detail::foldConstantOffsetsAndStrides(*this, sourceType.getShape())) return getResult();

  // extract_slice(cast(x)) -> extract_slice(x) when the cast only forgot
  // static sizes, and the slice still lies within x.
  if (auto cast = source.getDefiningOp<CastOp>(); CastOp::canFoldIntoConsumerOp(cast)) {
    auto castSourceType = quarn::cast<RankedTensorType>(cast.getSource().getType());
    // The cast's source has more static sizes, so a check that was undecidable may now fail.
    // Offset 2 and size 4 pass against a dynamic dimension, but in one of size 4 the last element
    // would be at 5, and the cast is kept.
    if (detail::isSliceInBounds(castSourceType.getShape(), getStaticOffsets(), getStaticSizes(),
                                getStaticStrides())) {
      getOperation()->setOperand(0, cast.getSource());
      return getResult();
    }
  }
  return {};
}

// `%src[offsets] [sizes] [strides] {attrs} : source-type to result-type`
quarn::ParseResult ExtractSliceOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> offsets, sizes, strides;
  DenseI64ArrayAttr staticOffsets, staticSizes, staticStrides;
  Type sourceType, resultType;
  // The calls run in the order of the text, and the first that fails ends the chain.
  if (parser.parseOperand(source) || parseDynamicIndexList(parser, offsets, staticOffsets) ||
      parseDynamicIndexList(parser, sizes, staticSizes) ||
      parseDynamicIndexList(parser, strides, staticStrides) ||
      parseOptionalAttrDictWithInherent<ExtractSliceOp>(parser, state) || parser.parseColonType(sourceType) ||
      parser.parseKeyword("to") || parser.parseType(resultType))
    return quarn::failure();
  Type index = parser.getBuilder().getIndexType();
  // Types come last in the text, so operands can be resolved only now. They are appended in the
  // order build uses, which the segment sizes must describe.
  if (parser.resolveOperand(source, sourceType, state.operands) ||
      parser.resolveOperands(offsets, index, state.operands) ||
      parser.resolveOperands(sizes, index, state.operands) ||
      parser.resolveOperands(strides, index, state.operands))
    return quarn::failure();
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.static_offsets = staticOffsets;
  properties.static_sizes = staticSizes;
  properties.static_strides = staticStrides;
  // The group lengths are not written in the text; they follow from how many operands each list
  // held.
  properties.operandSegmentSizes = {1, int32_t(offsets.size()), int32_t(sizes.size()),
                                    int32_t(strides.size())};
  state.addTypes(resultType);
  return quarn::success();
}

void ExtractSliceOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getSource();
  detail::printSliceLists(printer, getOperation(), getOffsets(), getSizes(), getStrides(),
                          getStaticOffsets(), getStaticSizes(), getStaticStrides());
  // The lists and operands printed above already carry these attributes, so only the others appear
  // in the dictionary.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), kElidedSliceAttrs);
  printer << " : " << getSource().getType() << " to " << getResult().getType();
}

// Ties a result dimension to the slice size it came from, allowing for dropped dimensions. With
// sizes {1, %n, 8} and a result of tensor<?x8xf32> the positions are {1, 2}, so result dimension 0
// is bound to %n.
void ExtractSliceOp::populateBoundsForShapedValueDim(Value value, int64_t dim,
                                                     ValueBoundsConstraintSet &cstr) const {
  if (value != getResult() || dim < 0) return;
  auto positions = detail::matchRankReduction(getStaticSizes(), getType().getShape());
  if (!positions || dim >= int64_t(positions->size())) return;
  quarn::SmallVector<OpFoldResult, 4> sizes = getMixedSizes();
  // The comparison stands for its effect: it records the equality in the constraint set, and its
  // value is not used.
  cstr.bound(value, dim) == sizes[(*positions)[size_t(dim)]];
}


// Canonicalization


namespace {

// extract_slice(x)[..][%c4][..] : tensor<?xf32>
//   -> cast(extract_slice(x)[..][4][..] : tensor<4xf32>) : tensor<?xf32>
struct FoldConstantExtractSliceSizes final : OpRewritePattern<ExtractSliceOp> {
  using OpRewritePattern::OpRewritePattern;

  // Makes constant operands static by building a new op, which a fold could not do because the
  // result type may change with the sizes.
  quarn::LogicalResult matchAndRewrite(ExtractSliceOp op, PatternRewriter &rewriter) const override {
    RankedTensorType sourceType = op.getSourceType();
    std::optional<detail::StaticSlice> slice =
        detail::makeSliceStatic(op, sourceType.getShape(), op.getType().getShape());
    // This also ends the rewriting: the new op has its constants as attributes, so a second visit
    // finds nothing to change.
    if (!slice) return quarn::failure();
    auto resultType = RankedTensorType::get(slice->reducedShape, sourceType.getElementType(),
                                            sourceType.getEncoding());
    // The type is passed explicitly, since inference in build would bring back the dimensions the
    // old result had dropped. The inherent attributes are built anew, so only the discardable ones
    // are copied.
    auto newOp = ExtractSliceOp::create(rewriter, op.getLoc(), Type(resultType), op.getSource(),
                                        quarn::ArrayRef<OpFoldResult>(slice->offsets),
                                        quarn::ArrayRef<OpFoldResult>(slice->sizes),
                                        quarn::ArrayRef<OpFoldResult>(slice->strides),
                                        detail::discardableAttrs(op));
    Value replacement = newOp.getResult();
    // Users of the old result expect its type, so a more static result is cast back. If only
    // offsets or strides were constant, the type is normally the same and no cast is made.
    if (resultType != op.getType())
      replacement = CastOp::create(rewriter, op.getLoc(), Type(op.getType()), replacement).getDest();
    rewriter.replaceOp(op, ValueRange(replacement));
    return quarn::success();
  }
};

} // namespace

void ExtractSliceOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx) {
  patterns.add<FoldConstantExtractSliceSizes>(ctx);
}

} // namespace tensor
} // namespace zolm
