// memref.alloc, memref.alloca and memref.dealloc.

#include "zolm/Dialect/MemRef/MemRefOps.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Utils/ParseUtils.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace memref {


// Builders, verification, assembly


template <typename ConcreteOp, bool OnStack>
void AllocLikeOp<ConcreteOp, OnStack>::build(OpBuilder &, OperationState &state, MemRefType type,
                                             ValueRange dynamicSizes, ValueRange symbolOperands,
                                             IntegerAttr alignment) {
  state.addOperands(dynamicSizes);
  state.addOperands(symbolOperands);
  Properties &properties = state.getOrAddProperties<Properties>();
  // Operands form one flat list, so the two group lengths must be stored to tell sizes from
  // symbols. Two sizes and one symbol give {2, 1}.
  properties.operandSegmentSizes = {int32_t(dynamicSizes.size()), int32_t(symbolOperands.size())};
  properties.alignment = alignment;
  state.addTypes(type);
}

template <typename ConcreteOp, bool OnStack>
quarn::LogicalResult AllocLikeOp<ConcreteOp, OnStack>::verify() const {
  MemRefType type = getType();
  int64_t numDynamic = type.getNumDynamicDims();
  // memref<?x4x?xf32> has two dynamic dimensions and so needs exactly two size operands; the 4
  // takes none.
  if (int64_t(getDynamicSizes().size()) != numDynamic)
    return this->emitOpError() << "expects one size operand per dynamic dimension (" << numDynamic
                               << "), but got " << int64_t(getDynamicSizes().size());
  // The layout is viewed as an affine map over the rank, and each symbol of that map needs a value
  // at run time. An identity layout has no symbols and takes no operands here.
  unsigned numSymbols =
      type.getLayout().getAffineMap(this->getContext(), unsigned(type.getRank())).getNumSymbols();
  if (getSymbolOperands().size() != numSymbols)
    return this->emitOpError() << "expects one symbol operand per symbol of the layout ("
                               << int64_t(numSymbols) << "), but got "
                               << int64_t(getSymbolOperands().size());
  return quarn::success();
}

// `(%d0, %d1)[%s0] {attrs} : memref<...>`; the brackets only with symbols.
template <typename ConcreteOp, bool OnStack>
quarn::ParseResult AllocLikeOp<ConcreteOp, OnStack>::parse(OpAsmParser &parser,
                                                           OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> sizes, symbols;
  MemRefType type;
  if (parser.parseOperandList(sizes, AsmParser::Delimiter::Paren) ||
      parser.parseOperandList(symbols, AsmParser::Delimiter::OptionalSquare) ||
      parseOptionalAttrDictWithInherent<ConcreteOp>(parser, state) || parser.parseColonType(type))
    return quarn::failure();
  // Sizes and symbols are always of index type, so the text does not spell out their types.
  Type index = parser.getBuilder().getIndexType();
  // Sizes are resolved before symbols, in line with the order of the segment lengths set below.
  if (parser.resolveOperands(sizes, index, state.operands) ||
      parser.resolveOperands(symbols, index, state.operands))
    return quarn::failure();
  // The lengths are counted from the two parsed lists; the text does not show them, since print
  // leaves that attribute out.
  state.getOrAddProperties<Properties>().operandSegmentSizes = {int32_t(sizes.size()),
                                                                int32_t(symbols.size())};
  state.addTypes(type);
  return quarn::success();
}

template <typename ConcreteOp, bool OnStack>
void AllocLikeOp<ConcreteOp, OnStack>::print(OpAsmPrinter &printer) const {
  printer << '(';
  printer.printOperands(getDynamicSizes());
  printer << ')';
  if (!getSymbolOperands().empty()) {
    printer << '[';
    printer.printOperands(getSymbolOperands());
    printer << ']';
  }
  // The segment sizes are hidden because the parentheses and brackets already show both counts.
  // Alignment, if set, is printed here.
  printer.printOptionalAttrDict(this->getOperation()->getAttrs(), {"operandSegmentSizes"});
  printer << " : " << Type(getType());
}

template <typename ConcreteOp, bool OnStack>
void AllocLikeOp<ConcreteOp, OnStack>::getEffects(Effects &effects) const {
  // Stack memory is reported on the resource for automatic allocation scopes, heap memory on the
  // default one, so that analyses can keep them apart. The casts are needed because the two
  // branches have unrelated pointer types with no common one for ?: to pick.
  SideEffects::Resource *resource =
      OnStack ? static_cast<SideEffects::Resource *>(SideEffects::AutomaticAllocationScopeResource::get())
              : static_cast<SideEffects::Resource *>(SideEffects::DefaultResource::get());
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Allocate::get(),
                                                  Value(getMemref()), resource));
}

template <typename ConcreteOp, bool OnStack>
void AllocLikeOp<ConcreteOp, OnStack>::populateBoundsForShapedValueDim(
    Value value, int64_t dim, ValueBoundsConstraintSet &cstr) const {
  MemRefType type = getType();
  // Static dimensions are left out, since no size operand describes them.
  if (value != getMemref() || dim < 0 || dim >= type.getRank() ||
      !type.isDynamicDim(unsigned(dim)))
    return;
  // Dimension numbers and operand numbers differ once static sizes are mixed in: in
  // memref<4x?x8x?xf32> dimension 3 is the second dynamic one, so its size is operand 1.
  unsigned position = type.getDynamicDimIndex(unsigned(dim));
  // Skips the bound if the op has fewer size operands than its type calls for, as can happen
  // before verification.
  if (position < getDynamicSizes().size())
    cstr.bound(value, dim) == OpFoldResult(Value(getDynamicSizes()[position]));
}


// Canonicalization


namespace {

// alloc(%c4) : memref<?xf32>  ->  cast(alloc() : memref<4xf32>) : memref<?xf32>
template <typename AllocT> struct FoldConstantAllocSizes final : OpRewritePattern<AllocT> {
  using OpRewritePattern<AllocT>::OpRewritePattern;

  // Walks the shape and the size operands side by side, moving constants into the type and keeping
  // the rest as operands. `alloc(%c4, %n) : memref<?x2x?xf32>` becomes `alloc(%n) :
  // memref<4x2x?xf32>` plus a cast back to the old type.
  quarn::LogicalResult matchAndRewrite(AllocT alloc, PatternRewriter &rewriter) const override {
    MemRefType type = alloc.getType();
    OperandRange sizes = alloc.getDynamicSizes();
    quarn::SmallVector<int64_t, 4> shape;
    quarn::SmallVector<Value, 4> remainingSizes;
    size_t next = 0;
    bool changed = false;
    for (int64_t size : type.getShape()) {
      if (!ShapedType::isDynamic(size)) {
        shape.push_back(size);
        continue;
      }
      if (next >= sizes.size()) return quarn::failure();
      // next moves only on dynamic dimensions, which keeps each operand paired with its own
      // dimension. Reading it before the constant test also consumes operands that stay dynamic.
      Value operand = sizes[next++];
      // A negative size is undefined behaviour at run time, not a type.
      std::optional<int64_t> constant = getConstantIntValue(operand);
      // Zero is accepted and gives a static dimension of size 0.
      if (constant && *constant >= 0) {
        shape.push_back(*constant);
        changed = true;
      } else {
        shape.push_back(ShapedType::kDynamic);
        remainingSizes.push_back(operand);
      }
    }
    // Failure tells the driver that nothing happened. Replacing the op with an identical one would
    // let the pattern match again and again.
    if (!changed) return quarn::failure();
    // The null emitter makes an invalid combination of shape and layout come back as a null type
    // without a diagnostic. Nothing has been created up to here, so giving up leaves the IR
    // untouched.
    MemRefType newType = MemRefType::getChecked(nullptr, shape, type.getElementType(),
                                                type.getLayout(), type.getMemorySpace());
    if (!newType) return quarn::failure();
    // Symbol operands stay as they were because the layout does not change; the alignment is
    // carried over as well.
    auto newAlloc = AllocT::create(rewriter, alloc.getLoc(), newType, ValueRange(remainingSizes),
                                   ValueRange(alloc.getSymbolOperands()), alloc.getAlignmentAttr());
    // Users were built for the old dynamic type, so they get a cast to it instead of the new, more
    // static memref.
    auto cast = CastOp::create(rewriter, alloc.getLoc(), Type(type), newAlloc.getMemref());
    rewriter.replaceOp(alloc, ValueRange(cast.getDest()));
    return quarn::success();
  }
};

// An allocation that is only deallocated (or not used at all) is removed
// together with its deallocations.
template <typename AllocT> struct EraseDeadAlloc final : OpRewritePattern<AllocT> {
  using OpRewritePattern<AllocT>::OpRewritePattern;

  quarn::LogicalResult matchAndRewrite(AllocT alloc, PatternRewriter &rewriter) const override {
    Value memref = alloc.getMemref();
    // A single user of another kind, even a load, keeps the allocation alive. With no users at all
    // the loop finds nothing and the op is erased.
    for (Operation *user : memref.getUsers())
      if (!quarn::isa<DeallocOp>(user)) return quarn::failure();
    // The users are copied first, because erasing an op removes its use from the very list that
    // would be walked.
    quarn::SmallVector<Operation *, 2> deallocs(memref.getUsers().begin(), memref.getUsers().end());
    // Deallocations go before the allocation, which must have no uses left when it is erased.
    for (Operation *dealloc : deallocs) rewriter.eraseOp(dealloc);
    rewriter.eraseOp(alloc);
    return quarn::success();
  }
};

} // namespace

template <typename ConcreteOp, bool OnStack>
void AllocLikeOp<ConcreteOp, OnStack>::getCanonicalizationPatterns(RewritePatternSet &patterns,
                                                                   ZolmContext *ctx) {
  patterns.add<FoldConstantAllocSizes<ConcreteOp>, EraseDeadAlloc<ConcreteOp>>(ctx);
}

// The member templates are defined in this file, so both variants have to be instantiated here for
// other files to link against them. The flag is false for the heap op and true for the stack op.
template class AllocLikeOp<AllocOp, false>;
template class AllocLikeOp<AllocaOp, true>;


// memref.dealloc


void DeallocOp::build(OpBuilder &, OperationState &state, Value memref) {
  state.addOperands(memref);
}

// Frees the source of a cast directly where foldMemRefCast allows it; success means the operand
// was changed in place.
quarn::LogicalResult DeallocOp::fold(FoldAdaptor, quarn::SmallVectorImpl<OpFoldResult> &) const {
  return foldMemRefCast(getOperation());
}

quarn::ParseResult DeallocOp::parse(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand memref;
  Type type;
  // The type is read as a plain Type, not as a MemRefType as in load and store, so parsing itself
  // does not insist on a ranked memref.
  if (parser.parseOperand(memref) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(type) || parser.resolveOperand(memref, type, state.operands))
    return quarn::failure();
  return quarn::success();
}

void DeallocOp::print(OpAsmPrinter &printer) const {
  printer << ' ' << getMemref();
  printer.printOptionalAttrDict(getOperation()->getAttrs());
  printer << " : " << getMemref().getType();
}

void DeallocOp::getEffects(Effects &effects) const {
  // Freeing is tied to the operand, so an analysis can match it with the allocation of that same
  // buffer.
  effects.push_back(
      MemoryEffects::EffectInstance(MemoryEffects::Free::get(), &getOperation()->getOpOperand(0)));
}

} // namespace memref
} // namespace zolm
