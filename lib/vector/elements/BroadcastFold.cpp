// The fold of vector.broadcast and the builder of broadcasts to arbitrary new dimensions.
#include "vector/VectorOps.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

OpFoldResult BroadcastOp::fold(FoldAdaptor adaptor) const {
  VectorType resultType = getResultVectorType();
  if (getSourceType() == Type(resultType)) return getSource();

  // broadcast(shape_cast(x)) -> broadcast(x) when x broadcasts directly and the cast kept the trailing
  // sizes both have, so that every element still lands where it did.
  if (auto shapeCast = getSource().getDefiningOp<ShapeCastOp>()) {
    Type castSourceType = shapeCast.getSource().getType();
    auto castSource = quarn::dyn_cast<VectorType>(castSourceType);
    VectorType castResult = shapeCast.getResultVectorType();
    if (castSource && isBroadcastableTo(castSourceType, resultType) == BroadcastCheck::Ok) {
      size_t m = size_t(std::min(castSource.getRank(), castResult.getRank()));
      if (castSource.getShape().take_back(m) == castResult.getShape().take_back(m)) {
        getOperation()->setOperand(0, shapeCast.getSource());
        return getResult();
      }
    }
  }

  Attribute constant = adaptor.getSource();
  if (!constant) return {};
  if (quarn::isa<IntegerAttr, FloatAttr>(constant)) {
    if (quarn::cast<TypedAttr>(constant).getType() != resultType.getElementType()) return {};
    return DenseElementsAttr::get(resultType, constant);
  }
  if (auto dense = quarn::dyn_cast<DenseElementsAttr>(constant)) {
    if (!dense.isSplat()) return {};
    return DenseElementsAttr::get(resultType, dense.getSplatValue<Attribute>());
  }
  if (quarn::isa<ub::PoisonAttrInterface>(constant)) return ub::PoisonAttr::get(getContext());
  return {};
}

Value BroadcastOp::createOrFoldBroadcastOp(OpBuilder &builder, Value value,
                                           quarn::ArrayRef<int64_t> dstShape,
                                           const quarn::SetVector<int64_t> &broadcastedDims) {
  Location loc = value.getLoc();
  Type elementType = getElementTypeOrSelf(value.getType());
  auto dstType = VectorType::get(dstShape, elementType);
  auto vectorType = quarn::dyn_cast<VectorType>(value.getType());
  if (!vectorType) return builder.createOrFold<BroadcastOp>(loc, Type(dstType), value);

  // The new dimensions go in front; the permutation then moves each one to its place.
  int64_t dstRank = int64_t(dstShape.size());
  quarn::SmallVector<int64_t, 4> permutation(size_t(dstRank), -1);
  quarn::SmallVector<int64_t, 4> broadcastShape;
  quarn::SmallVector<int64_t, 4> keptShape;
  int64_t next = int64_t(broadcastedDims.size());
  for (int64_t i = 0; i < dstRank; ++i) {
    if (broadcastedDims.contains(i)) {
      broadcastShape.push_back(dstShape[i]);
      permutation[i] = int64_t(broadcastShape.size()) - 1;
    } else {
      keptShape.push_back(dstShape[i]);
      permutation[i] = next++;
    }
  }
  // A caller that breaks the contract (dimensions out of range, or kept sizes that are not the
  // value's shape) gets no value rather than an ill-formed transpose.
  if (int64_t(broadcastShape.size()) != int64_t(broadcastedDims.size()) ||
      quarn::ArrayRef<int64_t>(keptShape) != vectorType.getShape())
    return {};
  broadcastShape.append(vectorType.getShape().begin(), vectorType.getShape().end());
  Value broadcast = builder.createOrFold<BroadcastOp>(
      loc, Type(VectorType::get(broadcastShape, elementType)), value);
  for (int64_t i = 0; i < dstRank; ++i)
    if (permutation[i] != i)
      return builder.createOrFold<TransposeOp>(loc, broadcast, quarn::ArrayRef<int64_t>(permutation));
  return broadcast;
}

} // namespace vector
} // namespace zolm
