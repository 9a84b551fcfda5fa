// tensor.insert_slice: builders, verification, folds, patterns, syntax.

#include "SliceSupport.h"

#include "zolm/Dialect/Utils/ParseUtils.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace tensor {

namespace {
// Builds, checks, folds, parses and prints tensor.insert_slice, which yields a destination tensor
// with a strided slice of it overwritten by a source. Offsets, sizes and strides address the
// destination, so bounds are checked against its shape, while the source must have the slice's
// type, perhaps with unit dimensions dropped. The result takes the destination's type, which
// leaves folds free to make sizes static as long as the source still fits. Constant size operands
// are handled by the pattern at the end, which casts the source to match.
constexpr quarn::StringRef kElidedSliceAttrs[] = {"operandSegmentSizes", "static_offsets",
                                                  "static_sizes", "static_strides"};

/// Whether `source` may be inserted as a slice of `sizes` into `destType`.
bool fitsSlice(RankedTensorType destType, quarn::ArrayRef<int64_t> sizes, Type source) {
  // The slice type takes element type and encoding from the destination. A source that is not a
  // ranked tensor, or sizes that make no valid type, count as not fitting.
  auto sourceType = quarn::dyn_cast<RankedTensorType>(source);
  RankedTensorType inferred = RankedTensorType::getChecked(
      nullptr, sizes, destType.getElementType(), destType.getEncoding());
  return sourceType && inferred && detail::isSliceTypeOf(inferred, sourceType);
}
} // namespace

bool InsertSliceOp::destMatchesResult(InsertSliceOp op) {
  // Builder and parser both give the result the destination's type, so ops made by them satisfy
  // this.
  return op.getDest().getType() == op.getResult().getType();
}

// Splits the mixed lists into static entries and operands, with kDynamic marking each place whose
// value is an operand. Sizes {%n, 4} become static {kDynamic, 4} and the operand %n.
void InsertSliceOp::build(OpBuilder &builder, OperationState &state, Value source, Value dest,
                          quarn::ArrayRef<OpFoldResult> offsets,
                          quarn::ArrayRef<OpFoldResult> sizes,
                          quarn::ArrayRef<OpFoldResult> strides,
                          quarn::ArrayRef<NamedAttribute> attributes) {
  quarn::SmallVector<Value, 4> dynamicOffsets, dynamicSizes, dynamicStrides;
  quarn::SmallVector<int64_t, 4> staticOffsets, staticSizes, staticStrides;
  dispatchIndexOpFoldResults(offsets, dynamicOffsets, staticOffsets);
  dispatchIndexOpFoldResults(sizes, dynamicSizes, staticSizes);
  dispatchIndexOpFoldResults(strides, dynamicStrides, staticStrides);
  // Source is operand 0 and destination operand 1, ahead of the index groups; the cast fold
  // replaces operand 0 by number.
  state.addOperands({source, dest});
  state.addOperands(dynamicOffsets);
  state.addOperands(dynamicSizes);
  state.addOperands(dynamicStrides);
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.static_offsets = builder.getDenseI64ArrayAttr(staticOffsets);
  properties.static_sizes = builder.getDenseI64ArrayAttr(staticSizes);
  properties.static_strides = builder.getDenseI64ArrayAttr(staticStrides);
  // Source and destination are groups of one each, so a single dynamic size and nothing else
  // dynamic gives {1, 1, 0, 1, 0}.
  properties.operandSegmentSizes = {1, 1, int32_t(dynamicOffsets.size()),
                                    int32_t(dynamicSizes.size()), int32_t(dynamicStrides.size())};
  state.addAttributes(attributes);
  // The result is the whole updated tensor, not the slice, so no result type has to be inferred
  // from the sizes.
  state.addTypes(dest.getType());
}

// Checks the lists against the destination first, then whether the source has the type of the
// slice they describe.
quarn::LogicalResult InsertSliceOp::verify() const {
  RankedTensorType destType = getDestType();
  if (quarn::failed(detail::verifySliceLists(getOperation(), destType.getShape(),
                                             getStaticOffsets(), getStaticSizes(),
                                             getStaticStrides(), getOffsets().size(),
                                             getSizes().size(), getStrides().size())))
    return quarn::failure();
  if (!fitsSlice(destType, getStaticSizes(), getSourceType())) {
    RankedTensorType inferred =
        RankedTensorType::get(getStaticSizes(), destType.getElementType(), destType.getEncoding());
    return emitOpError() << "expects the source type to be " << Type(inferred)
                         << " or a rank-reduced version of it, but got " << Type(getSourceType());
  }
  return quarn::success();
}

// Looks for an existing value that equals the result, then for edits in place. After an edit the
// op's own result is returned; an empty result means no fold.
OpFoldResult InsertSliceOp::fold(FoldAdaptor) const {
  Value dest = getDest();
  RankedTensorType destType = getDestType();

  // insert_slice(x into d)[0, ...][all of d][1, ...] -> x
  if (getSourceType() == destType && areAllConstantIntValue(getMixedOffsets(), 0) &&
      areAllConstantIntValue(getMixedStrides(), 1)) {
    quarn::SmallVector<OpFoldResult, 4> sizes = getMixedSizes();
    // If the slice covers the whole destination, none of its old elements survive and the source
    // is the result. Equal types do not show this for dynamic dimensions, which are compared one
    // by one below.
    bool whole = int64_t(sizes.size()) == destType.getRank();
    for (int64_t i = 0; i < destType.getRank() && whole; ++i) {
      // A static dimension is settled by the types: they are equal, so no dimension was dropped
      // and the slice size is the destination's.
      if (!destType.isDynamicDim(unsigned(i))) continue;
      Value size = sizes[size_t(i)].getValue();
      auto dim = quarn::dyn_cast_or_null<DimOp>(size ? size.getDefiningOp() : nullptr);
      // A dynamic size counts as whole only if it is the destination's own tensor.dim for this
      // same dimension; another value might be smaller at run time.
      whole = dim && dim.getSource() == dest && dim.getConstantIndex() == i;
    }
    if (whole) return getSource();
  }

  // insert_slice(extract_slice(d)[p] into d)[p] -> d
  if (auto extract = getSource().getDefiningOp<ExtractSliceOp>()) {
    // Writing back what was read from the same place changes nothing. Source types need no
    // comparison here, because the value returned is the destination, whichever unit dimensions
    // the extract dropped.
    if (extract.getSource() == dest &&
        isEqualConstantIntOrValueArray(extract.getMixedOffsets(), getMixedOffsets()) &&
        isEqualConstantIntOrValueArray(extract.getMixedSizes(), getMixedSizes()) &&
        isEqualConstantIntOrValueArray(extract.getMixedStrides(), getMixedStrides()))
      return dest;
  }

  // A constant that would take the slice out of bounds stays an operand: with size 4 and stride 1
  // in a dimension of 8, offset 6 would end at 9.
  if (detail::foldConstantOffsetsAndStrides(*this, destType.getShape())) return getResult();

  // insert_slice(cast(x : tensor<2xf32>) into d)[..][%n][..]
  //   -> insert_slice(x into d)[..][2][..]
  // when the cast only forgot static sizes: the source has the slice's
  // sizes, so x's static sizes are the slice's too.
  if (auto cast = getSource().getDefiningOp<CastOp>(); CastOp::canFoldIntoConsumerOp(cast)) {
    auto castSourceType = quarn::cast<RankedTensorType>(cast.getSource().getType());
    // Matched on the sizes as they were, before any is overwritten, so that each source dimension
    // stays tied to the same slice dimension.
    auto positions = detail::matchRankReduction(getStaticSizes(), getSourceType().getShape());
    if (!positions) return {};
    quarn::SmallVector<OpFoldResult, 4> sizes = getMixedSizes();
    IntegerType i64 = IntegerType::get(getContext(), 64);
    // Here j counts source dimensions and positions[j] slice dimensions. With sizes {1, %n} and x
    // a tensor<2xf32>, positions is {1} and the sizes become {1, 2}.
    for (size_t j = 0; j < positions->size(); ++j)
      if (!castSourceType.isDynamicDim(unsigned(j)))
        sizes[(*positions)[j]] = IntegerAttr::get(i64, castSourceType.getDimSize(unsigned(j)));
    // Sizes that are still values come out as kDynamic, which is the form both checks below take.
    quarn::SmallVector<int64_t, 4> staticSizes = decomposeMixedValues(sizes).first;
    // Both checks come before the op is touched, so giving up leaves it as it was. The second is
    // needed because a known size can run over: offset 3 with size 2 and stride 1 ends at 4,
    // outside a dimension of 4.
    if (!fitsSlice(destType, staticSizes, castSourceType) ||
        !detail::isSliceInBounds(destType.getShape(), getStaticOffsets(), staticSizes,
                                 getStaticStrides()))
      return {};
    // New sizes and new source belong together: with only one of them changed, the source type
    // would no longer fit the slice wherever a size became static.
    setMixedOffsetsSizesStrides(getMixedOffsets(), sizes, getMixedStrides());
    getOperation()->setOperand(0, cast.getSource());
    return getResult();
  }
  return {};
}

// `%src into %dest[offsets] [sizes] [strides] {attrs} : source-type into dest-type`
quarn::ParseResult InsertSliceOp::parse(OpAsmParser &parser, OperationState &state) {
  // Collects operands and static lists first and resolves them once the types at the end of the
  // text are known.
  OpAsmParser::UnresolvedOperand source, dest;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> offsets, sizes, strides;
  DenseI64ArrayAttr staticOffsets, staticSizes, staticStrides;
  Type sourceType, destType;
  if (parser.parseOperand(source) || parser.parseKeyword("into") || parser.parseOperand(dest) ||
      parseDynamicIndexList(parser, offsets, staticOffsets) ||
      parseDynamicIndexList(parser, sizes, staticSizes) ||
      parseDynamicIndexList(parser, strides, staticStrides) ||
      parseOptionalAttrDictWithInherent<InsertSliceOp>(parser, state) || parser.parseColonType(sourceType) ||
      parser.parseKeyword("into") || parser.parseType(destType))
    return quarn::failure();
  Type index = parser.getBuilder().getIndexType();
  // Resolution order fixes operand order, so it has to follow the segments: source, destination,
  // offsets, sizes, strides. Index operands need no type in the text, as all are of index type.
  if (parser.resolveOperand(source, sourceType, state.operands) ||
      parser.resolveOperand(dest, destType, state.operands) ||
      parser.resolveOperands(offsets, index, state.operands) ||
      parser.resolveOperands(sizes, index, state.operands) ||
      parser.resolveOperands(strides, index, state.operands))
    return quarn::failure();
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.static_offsets = staticOffsets;
  properties.static_sizes = staticSizes;
  properties.static_strides = staticStrides;
  properties.operandSegmentSizes = {1, 1, int32_t(offsets.size()), int32_t(sizes.size()),
                                    int32_t(strides.size())};
  // The text names no result type, because it is the one after the second "into".
  state.addTypes(destType);
  return quarn::success();
}

// Writes the form parse reads back. Attributes that the lists and operands already show are left
// out of the dictionary.
void InsertSliceOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getSource() << " into " << getDest();
  detail::printSliceLists(printer, getOperation(), getOffsets(), getSizes(), getStrides(),
                          getStaticOffsets(), getStaticSizes(), getStaticStrides());
  printer.printOptionalAttrDict(getOperation()->getAttrs(), kElidedSliceAttrs);
  printer << " : " << getSource().getType() << " into " << getDest().getType();
}


// Canonicalization


namespace {

// insert_slice(x : tensor<?xf32> into d)[..][%c4][..]
//   -> insert_slice(cast(x) : tensor<4xf32> into d)[..][4][..]
struct FoldConstantInsertSliceSizes final : OpRewritePattern<InsertSliceOp> {
  using OpRewritePattern::OpRewritePattern;

  // Unlike the extract's pattern, this one adapts the input: the source is cast to the new static
  // shape, while the result keeps the destination's type and needs no cast.
  quarn::LogicalResult matchAndRewrite(InsertSliceOp op, PatternRewriter &rewriter) const override {
    RankedTensorType sourceType = op.getSourceType();
    // Bounds are those of the destination, and the rank-reduced side is the source.
    std::optional<detail::StaticSlice> slice =
        detail::makeSliceStatic(op, op.getDestType().getShape(), sourceType.getShape());
    if (!slice) return quarn::failure();
    auto newSourceType = RankedTensorType::get(slice->reducedShape, sourceType.getElementType(),
                                               sourceType.getEncoding());
    Value source = op.getSource();
    // For a source tensor<?xf32> and a size %c4, this casts to tensor<4xf32>. The fold above does
    // not undo it, since it removes only casts that forget static sizes. The cast is skipped when
    // the sizes were static already.
    if (newSourceType != sourceType)
      source = CastOp::create(rewriter, op.getLoc(), Type(newSourceType), source).getDest();
    auto newOp = InsertSliceOp::create(rewriter, op.getLoc(), source, op.getDest(),
                                       quarn::ArrayRef<OpFoldResult>(slice->offsets),
                                       quarn::ArrayRef<OpFoldResult>(slice->sizes),
                                       quarn::ArrayRef<OpFoldResult>(slice->strides),
                                       detail::discardableAttrs(op));
    // The types agree, so the new result can take the old one's place directly.
    rewriter.replaceOp(op, ValueRange(newOp.getResult()));
    return quarn::success();
  }
};

} // namespace

void InsertSliceOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx) {
  patterns.add<FoldConstantInsertSliceSizes>(ctx);
}

} // namespace tensor
} // namespace zolm
