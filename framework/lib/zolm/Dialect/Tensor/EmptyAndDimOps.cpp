// tensor.empty and tensor.dim.

#include "SliceSupport.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Utils/DimOpUtils.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace tensor {


// tensor.empty


void EmptyOp::build(OpBuilder &, OperationState &state, RankedTensorType type,
                    ValueRange dynamicSizes) {
  state.addOperands(dynamicSizes);
  state.addTypes(type);
}

void EmptyOp::build(OpBuilder &builder, OperationState &state, quarn::ArrayRef<int64_t> shape,
                    Type elementType, ValueRange dynamicSizes, Attribute encoding) {
  build(builder, state, RankedTensorType::get(shape, elementType, encoding), dynamicSizes);
}

void EmptyOp::build(OpBuilder &builder, OperationState &state,
                    quarn::ArrayRef<OpFoldResult> sizes, Type elementType, Attribute encoding) {
  quarn::SmallVector<Value, 4> dynamicSizes;
  quarn::SmallVector<int64_t, 4> shape;
  dispatchIndexOpFoldResults(sizes, dynamicSizes, shape);
  build(builder, state, quarn::ArrayRef<int64_t>(shape), elementType, ValueRange(dynamicSizes),
        encoding);
}

quarn::SmallVector<OpFoldResult, 4> EmptyOp::getMixedSizes() const {
  quarn::SmallVector<OpFoldResult, 4> sizes;
  RankedTensorType type = getType();
  size_t next = 0;
  for (int64_t size : type.getShape()) {
    if (ShapedType::isDynamic(size) && next < getDynamicSizes().size())
      sizes.push_back(Value(getDynamicSizes()[next++]));
    else
      sizes.push_back(getAsIndexOpFoldResult(getContext(), size));
  }
  return sizes;
}

Value EmptyOp::getDynamicSize(unsigned dim) const {
  RankedTensorType type = getType();
  if (dim >= type.getRank() || !type.isDynamicDim(dim)) return Value();
  unsigned position = type.getDynamicDimIndex(dim);
  return position < getDynamicSizes().size() ? Value(getDynamicSizes()[position]) : Value();
}

quarn::LogicalResult EmptyOp::verify() const {
  int64_t numDynamic = getType().getNumDynamicDims();
  if (int64_t(getDynamicSizes().size()) != numDynamic)
    return emitOpError() << "expects one size operand per dynamic dimension (" << numDynamic
                         << "), but got " << int64_t(getDynamicSizes().size());
  return quarn::success();
}

// `(%d0, %d1) {attrs} : tensor-type`
quarn::ParseResult EmptyOp::parse(OpAsmParser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> sizes;
  Type type;
  if (parser.parseOperandList(sizes, AsmParser::Delimiter::Paren) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(type) ||
      parser.resolveOperands(sizes, parser.getBuilder().getIndexType(), state.operands))
    return quarn::failure();
  state.addTypes(type);
  return quarn::success();
}

void EmptyOp::print(OpAsmPrinter &printer) const {
  printer << '(';
  printer.printOperands(getDynamicSizes());
  printer << ')';
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : " << getResult().getType();
}

void EmptyOp::populateBoundsForShapedValueDim(Value value, int64_t dim,
                                              ValueBoundsConstraintSet &cstr) const {
  if (value != getResult() || dim < 0) return;
  if (Value size = getDynamicSize(unsigned(dim))) cstr.bound(value, dim) == OpFoldResult(size);
}

namespace {

// empty(%c4) : tensor<?xf32>  ->  cast(empty() : tensor<4xf32>) : tensor<?xf32>
struct FoldConstantEmptySizes final : OpRewritePattern<EmptyOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(EmptyOp op, PatternRewriter &rewriter) const override {
    quarn::SmallVector<OpFoldResult, 4> sizes = op.getMixedSizes();
    if (!detail::makeConstantsStatic(sizes, op.getContext(), /*nonNegativeOnly=*/true))
      return quarn::failure();
    RankedTensorType type = op.getType();
    auto newOp = EmptyOp::create(rewriter, op.getLoc(), quarn::ArrayRef<OpFoldResult>(sizes),
                                 type.getElementType(), type.getEncoding());
    auto cast = CastOp::create(rewriter, op.getLoc(), Type(type), newOp.getResult());
    rewriter.replaceOp(op, ValueRange(cast.getDest()));
    return quarn::success();
  }
};

} // namespace

void EmptyOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx) {
  patterns.add<FoldConstantEmptySizes>(ctx);
}


// tensor.dim


namespace {
std::optional<unsigned> dimInRange(Type type, std::optional<int64_t> index) {
  return zolm::detail::getDimInRange<RankedTensorType>(type, index);
}
} // namespace

void DimOp::build(OpBuilder &builder, OperationState &state, Value source, Value index) {
  state.addOperands({source, index});
  state.addTypes(builder.getIndexType());
}

void DimOp::build(OpBuilder &builder, OperationState &state, Value source, int64_t index) {
  Value indexValue = arith::ConstantIndexOp::create(builder, state.location, index).getResult();
  build(builder, state, source, indexValue);
}

std::optional<int64_t> DimOp::getConstantIndex() const { return getConstantIntValue(getIndex()); }

OpFoldResult DimOp::fold(FoldAdaptor adaptor) const {
  std::optional<int64_t> index;
  if (Attribute attr = adaptor.getOperands()[1]) index = getConstantIntValue(attr);
  Type sourceType = getSource().getType();
  std::optional<unsigned> dim = dimInRange(sourceType, index);

  // dim(x : tensor<4x?xf32>, 0) -> 4
  if (dim) {
    auto type = quarn::cast<RankedTensorType>(sourceType);
    if (!type.isDynamicDim(*dim))
      return IntegerAttr::get(IndexType::get(getContext()), type.getDimSize(*dim));
  }

  Operation *producer = getSource().getDefiningOp();
  if (!producer) return {};

  if (dim) {
    // dim(empty(%n) : tensor<?xf32>, 0) -> %n
    if (auto empty = quarn::dyn_cast<EmptyOp>(producer))
      if (Value size = empty.getDynamicSize(*dim)) return size;
    // dim(extract_slice(x)[..][%n][..], 0) -> %n (a dynamic result size
    // is always an operand)
    if (auto slice = quarn::dyn_cast<ExtractSliceOp>(producer)) {
      auto positions =
          detail::matchRankReduction(slice.getStaticSizes(), slice.getType().getShape());
      if (positions && *dim < positions->size()) {
        OpFoldResult size = slice.getMixedSizes()[(*positions)[*dim]];
        if (Value value = size.getValue()) return value;
      }
    }
  }

  // In place: an insertion has its destination's sizes, a cast its source's.
  // A new ranked source must still have the dimension where it is known.
  Value replacement;
  if (auto insert = quarn::dyn_cast<InsertSliceOp>(producer)) replacement = insert.getDest();
  else if (auto insert = quarn::dyn_cast<InsertOp>(producer)) replacement = insert.getDest();
  else if (auto cast = quarn::dyn_cast<CastOp>(producer)) replacement = cast.getSource();
  if (!replacement) return {};
  if (index && quarn::isa<RankedTensorType>(replacement.getType()) &&
      !dimInRange(replacement.getType(), index))
    return {};
  getOperation()->setOperand(0, replacement);
  return getResult();
}

quarn::ParseResult DimOp::parse(OpAsmParser &parser, OperationState &state) {
  return zolm::detail::parseDimOp(parser, state);
}

void DimOp::print(OpAsmPrinter &printer) const { zolm::detail::printDimOp(printer, getOperation()); }

Speculation::Speculatability DimOp::getSpeculatability() const {
  return dimInRange(getSource().getType(), getConstantIndex()) ? Speculation::Speculatable
                                                               : Speculation::NotSpeculatable;
}

void DimOp::populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const {
  std::optional<unsigned> dim = dimInRange(getSource().getType(), getConstantIndex());
  if (value != getResult() || !dim) return;
  cstr.bound(value) == cstr.getExpr(getSource(), int64_t(*dim));
}

} // namespace tensor
} // namespace zolm
