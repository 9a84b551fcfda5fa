// affine.apply: builders, verification, folds, syntax and value bounds.

#include "zolm/Dialect/Affine/AffineOps.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Utils/ParseUtils.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace affine {

// Operands are one flat list, dimensions first and symbols after; nothing marks the border, so
// later methods recover it from the map's dimension count. The result type is always index, and
// neither the map's result count nor the operand count is checked until verify.
void AffineApplyOp::build(OpBuilder &, OperationState &state, AffineMap map,
                          ValueRange mapOperands) {
  state.addOperands(mapOperands);
  state.getOrAddProperties<Properties>().map = AffineMapAttr::get(map);
  state.addTypes(IndexType::get(state.getContext()));
}

// Every operand is bound to a dimension and the map has no symbols, so `d0 + d1` over two operands
// becomes `(d0, d1) -> (d0 + d1)`. An expression that uses symbols needs the overload taking a
// map.
void AffineApplyOp::build(OpBuilder &builder, OperationState &state, AffineExpr expr,
                          ValueRange mapOperands) {
  build(builder, state, AffineMap::get(unsigned(mapOperands.size()), 0, expr), mapOperands);
}

quarn::LogicalResult AffineApplyOp::verify() const {
  AffineMap map = getAffineMap();
  if (map.getNumResults() != 1)
    return emitOpError() << "expects a map with one result, but got "
                         << int64_t(map.getNumResults());
  // Only the total is compared, as the split between dimensions and symbols follows from the map
  // alone.
  if (getMapOperands().size() != map.getNumInputs())
    return emitOpError() << "expects " << int64_t(map.getNumInputs())
                         << " operands, one per map input, but got "
                         << int64_t(getMapOperands().size());
  return quarn::success();
}

// Gives an existing operand when the map just forwards it, an index attribute when the result
// comes out constant, and an empty result when neither applies.
OpFoldResult AffineApplyOp::fold(FoldAdaptor adaptor) const {
  AffineMap map = getAffineMap();
  quarn::ArrayRef<Attribute> constants = adaptor.getOperands();
  // `constants` holds one entry per operand, so matching it to the map's inputs also keeps the
  // operand lookups below in range.
  if (!map || map.getNumResults() != 1 || constants.size() != map.getNumInputs()) return {};
  AffineExpr result = map.getResult(0);
  const unsigned numDims = map.getNumDims();

  // apply (d0, d1) -> (d1) (%a, %b) -> %b
  if (auto dim = quarn::dyn_cast<AffineDimExpr>(result))
    return getOperation()->getOperand(dim.getPosition());
  // Symbols sit behind the dimensions: with two dimensions, s0 is operand 2.
  if (auto symbol = quarn::dyn_cast<AffineSymbolExpr>(result))
    return getOperation()->getOperand(numDims + symbol.getPosition());

  // The map at its constant operands; expressions never fold a division by
  // zero or an overflow, so those stay unfolded.
  ZolmContext *ctx = getContext();
  quarn::SmallVector<AffineExpr, 4> dims, symbols;
  for (unsigned i = 0; i < constants.size(); ++i) {
    // An operand with no known constant stands for itself, so the result can only fold if it no
    // longer depends on that input. For `(d0)[s0] -> (d0 * 4 + s0)` with operands 3 and 2, dims is
    // [3], symbols is [2] and the fold gives 14.
    AffineExpr input = i < numDims ? getAffineDimExpr(i, ctx) : getAffineSymbolExpr(i - numDims, ctx);
    if (std::optional<int64_t> constant = getConstantIntValue(constants[i]))
      input = getAffineConstantExpr(*constant, ctx);
    (i < numDims ? dims : symbols).push_back(input);
  }
  if (auto folded = quarn::dyn_cast<AffineConstantExpr>(result.replaceDimsAndSymbols(dims, symbols)))
    return IntegerAttr::get(IndexType::get(ctx), folded.getValue());
  return {};
}

// `#map(%d0, ...)[%s0, ...] {attrs}`; the brackets only with symbols.
quarn::ParseResult AffineApplyOp::parse(OpAsmParser &parser, OperationState &state) {
  AffineMapAttr map;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> dims, symbols;
  // Taken before the map is parsed, so a count mismatch is reported at the map.
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseAttribute(map) ||
      parser.parseOperandList(dims, AsmParser::Delimiter::Paren) ||
      parser.parseOperandList(symbols, AsmParser::Delimiter::OptionalSquare) ||
      parseOptionalAttrDictWithInherent<AffineApplyOp>(parser, state))
    return quarn::failure();
  AffineMap value = map.getValue();
  // The two counts are checked separately because both lists end up in one: one dimension and two
  // symbols given to a map wanting two and one would still pass verify's total.
  if (dims.size() != value.getNumDims() || symbols.size() != value.getNumSymbols())
    return parser.emitError(loc) << "expects " << int64_t(value.getNumDims())
                                 << " dimension and " << int64_t(value.getNumSymbols())
                                 << " symbol operands for " << Attribute(map);
  Type index = parser.getBuilder().getIndexType();
  // Dimensions must be resolved before symbols, since this sets the operand order the other
  // methods rely on.
  if (parser.resolveOperands(dims, index, state.operands) ||
      parser.resolveOperands(symbols, index, state.operands))
    return quarn::failure();
  state.getOrAddProperties<Properties>().map = map;
  state.addTypes(index);
  return quarn::success();
}

void AffineApplyOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << Attribute(getMapAttr()) << '(';
  printer.printOperands(getDimOperands());
  printer << ')';
  if (getAffineMap().getNumSymbols()) {
    printer << '[';
    printer.printOperands(getSymbolOperands());
    printer << ']';
  }
  // The map is left out here because it was already printed ahead of the operands.
  printer.printOptionalAttrDict(getOperation()->getAttrs(), {"map"});
}

void AffineApplyOp::populateBoundsForIndexValue(Value value, ValueBoundsConstraintSet &cstr) const {
  AffineMap map = getAffineMap();
  if (value != getResult() || !map || map.getNumResults() != 1 ||
      getMapOperands().size() != map.getNumInputs())
    return;
  quarn::SmallVector<AffineExpr, 4> dims, symbols;
  for (unsigned i = 0; i < map.getNumInputs(); ++i)
    (i < map.getNumDims() ? dims : symbols).push_back(cstr.getExpr(getMapOperands()[i]));
  // The overloaded `==` records an equality in the constraint set rather than comparing; its
  // result is not needed.
  cstr.bound(value) == map.getResult(0).replaceDimsAndSymbols(dims, symbols);
}

namespace {

// apply #m(%a, apply #n(%b), %c4, %a) -> apply #mn(%a, %b)
struct SimplifyAffineApply final : OpRewritePattern<AffineApplyOp> {
  using OpRewritePattern::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(AffineApplyOp op, PatternRewriter &rewriter) const override {
    AffineMap map = op.getAffineMap();
    quarn::SmallVector<Value, 4> operands(op.getMapOperands().begin(), op.getMapOperands().end());
    // Works on local copies, so the op is untouched when there is nothing to simplify; failure
    // then tells the driver that no change was made, which lets it reach a fixed point.
    if (!canonicalizeMapAndOperands(map, operands)) return quarn::failure();
    // Map and operands change together, as a new map with the old operands could break the
    // one-operand-per-input rule, and going through the rewriter keeps the driver informed.
    rewriter.modifyOpInPlace(op, [&] {
      op.getProperties().map = AffineMapAttr::get(map);
      op->setOperands(operands);
    });
    return quarn::success();
  }
};

} // namespace

void AffineApplyOp::getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *ctx) {
  patterns.add<SimplifyAffineApply>(ctx);
}

} // namespace affine
} // namespace zolm
