// memref.dim.

#include "zolm/Dialect/MemRef/MemRefOps.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Utils/DimOpUtils.h"
#include "zolm/Dialect/Utils/StaticValueUtils.h"
#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace memref {

namespace {
std::optional<unsigned> dimInRange(Type type, std::optional<int64_t> index) {
  return zolm::detail::getDimInRange<MemRefType>(type, index);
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

  // dim(x : memref<4x?xf32>, 0) -> 4
  if (dim) {
    auto type = quarn::cast<MemRefType>(sourceType);
    if (!type.isDynamicDim(*dim)) return IntegerAttr::get(IndexType::get(getContext()), type.getDimSize(*dim));
  }

  Operation *producer = getSource().getDefiningOp();
  if (!producer) return {};

  // dim(alloc(%n) : memref<?xf32>, 0) -> %n
  if (dim) {
    auto type = quarn::cast<MemRefType>(sourceType);
    auto sizeOperand = [&](OperandRange sizes) -> Value {
      unsigned position = type.getDynamicDimIndex(*dim);
      return position < sizes.size() ? Value(sizes[position]) : Value();
    };
    if (auto alloc = quarn::dyn_cast<AllocOp>(producer))
      if (Value size = sizeOperand(alloc.getDynamicSizes())) return size;
    if (auto alloca = quarn::dyn_cast<AllocaOp>(producer))
      if (Value size = sizeOperand(alloca.getDynamicSizes())) return size;
  }

  // dim(cast(x), i) -> dim(x, i): casts keep the run-time sizes. The new
  // source must still have dimension i where the index is known.
  Value castSource;
  if (auto cast = quarn::dyn_cast<CastOp>(producer)) castSource = cast.getSource();
  else if (auto cast = quarn::dyn_cast<MemorySpaceCastOp>(producer)) castSource = cast.getSource();
  if (!castSource) return {};
  if (index && quarn::isa<MemRefType>(castSource.getType()) &&
      !dimInRange(castSource.getType(), index))
    return {};
  getOperation()->setOperand(0, castSource);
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

} // namespace memref
} // namespace zolm
