// Strides, offsets and layout maps of memrefs
//
// A layout is strided when the position of element (i0, i1, ...) is
// offset + i0*s0 + i1*s1 + ...; an affine-map layout is strided when its one
// result is such a sum of dimension terms, constants and symbols (a symbol
// makes the stride or offset it scales dynamic).


#include "TypeDetail.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"

#include "quarn/Casting.h"
#include "quarn/MathExtras.h"

using namespace zolm;
using quarn::ArrayRef;
using quarn::dyn_cast;
using quarn::isa;
using quarn::LogicalResult;

namespace {
/// Adds `b` to the stride or offset `a`; unknown when either is.
int64_t addOrDynamic(int64_t a, int64_t b) {
  if (a == kDynamic || b == kDynamic) return kDynamic;
  std::optional<int64_t> sum = quarn::checkedAdd(a, b);
  // A sum that overflows also becomes dynamic rather than wrapping to a wrong number.
  return sum ? *sum : kDynamic;
}

/// Collects the terms of a strided sum; fails on anything else.
LogicalResult collectStridedTerms(AffineExpr expr, quarn::SmallVectorImpl<int64_t> &strides,
                                  int64_t &offset) {
  switch (expr.getKind()) {
  case AffineExprKind::Add: {
    auto sum = quarn::cast<AffineBinaryOpExpr>(expr);
    // Both sides add into the same strides and offset, so nested sums need no merging. A failure
    // can leave them partly filled, which is why stridesOfMap passes in local copies.
    if (quarn::failed(collectStridedTerms(sum.getLHS(), strides, offset))) return quarn::failure();
    return collectStridedTerms(sum.getRHS(), strides, offset);
  }
  case AffineExprKind::Constant:
    offset = addOrDynamic(offset, quarn::cast<AffineConstantExpr>(expr).getValue());
    return quarn::success();
  case AffineExprKind::SymbolId:
    // A symbol's value is unknown here, so the whole offset becomes dynamic, and addOrDynamic
    // keeps it so whatever constants follow.
    offset = kDynamic;
    return quarn::success();
  case AffineExprKind::DimId: {
    unsigned pos = quarn::cast<AffineDimExpr>(expr).getPosition();
    // A bare dimension counts as a stride of 1. Terms for the same dimension accumulate, so d0 * 2
    // + d0 gives d0 a stride of 3.
    strides[pos] = addOrDynamic(strides[pos], 1);
    return quarn::success();
  }
  case AffineExprKind::Mul: {
    auto product = quarn::cast<AffineBinaryOpExpr>(expr);
    AffineExpr lhs = product.getLHS(), rhs = product.getRHS();
    // The dimension may stand on either side of the product; the swap brings it to the left if it
    // is there at all.
    if (!isa<AffineDimExpr>(lhs)) std::swap(lhs, rhs);
    if (auto dim = dyn_cast<AffineDimExpr>(lhs)) {
      unsigned pos = dim.getPosition();
      if (auto factor = dyn_cast<AffineConstantExpr>(rhs)) {
        strides[pos] = addOrDynamic(strides[pos], factor.getValue());
        return quarn::success();
      }
      // With a symbolic factor the stride exists but its value is unknown.
      if (rhs.isSymbolicOrConstant()) {
        strides[pos] = kDynamic;
        return quarn::success();
      }
      // The other factor itself involves a dimension, as in d0 * d1, so the position is not a
      // strided sum.
      return quarn::failure();
    }
    // A product free of dimensions, such as s0 * 4, shifts every element equally and so belongs to
    // the offset.
    if (expr.isSymbolicOrConstant()) {
      offset = kDynamic;
      return quarn::success();
    }
    return quarn::failure();
  }
  default:
    // Other expression kinds are rejected even when no dimension occurs in them.
    return quarn::failure();
  }
}

LogicalResult stridesOfMap(AffineMap map, size_t rank, quarn::SmallVectorImpl<int64_t> &strides,
                           int64_t &offset) {
  // A strided position is a single number computed from exactly one index per dimension, so any
  // other map shape fails before strides[pos] is indexed.
  if (map.getNumResults() != 1 || map.getNumDims() != rank) return quarn::failure();
  // Dimensions that do not occur in the expression keep stride 0: moving along them does not
  // change the position.
  quarn::SmallVector<int64_t, 4> collected(rank, 0);
  int64_t collectedOffset = 0;
  if (quarn::failed(collectStridedTerms(map.getResult(0), collected, collectedOffset)))
    return quarn::failure();
  // The caller's outputs are touched only after success. Strides are appended, so whatever the
  // vector already holds stays in front of them.
  strides.append(collected.begin(), collected.end());
  offset = collectedOffset;
  return quarn::success();
}
} // namespace

// Computes strides from the innermost dimension outwards, each being the product of the sizes to
// its right. Shape [2, 3, 4] gives [12, 4, 1]. An unknown size affects only the dimensions to its
// left: [2, ?, 4] gives [?, 4, 1], while [?, 3, 4] still gives [12, 4, 1]. An empty shape gives no
// strides.
quarn::SmallVector<int64_t, 4> zolm::getRowMajorStrides(ArrayRef<int64_t> shape) {
  quarn::SmallVector<int64_t, 4> strides(shape.size(), 1);
  int64_t running = 1;
  // The test decrements i after comparing, so the loop reaches index 0 without the unsigned
  // counter wrapping inside the body.
  for (size_t i = shape.size(); i-- > 0;) {
    strides[i] = running;
    if (running == kDynamic || shape[i] == kDynamic) {
      running = kDynamic;
      continue;
    }
    // A product too large for 64 bits makes the remaining outer strides dynamic.
    std::optional<int64_t> next = quarn::checkedMul(running, shape[i]);
    running = next ? *next : kDynamic;
  }
  return strides;
}

Attribute detail::normalizeMemRefLayout(Attribute layout) {
  // An identity map means the same as no layout, so it is replaced by null to give that layout a
  // single spelling. A null layout is accepted and returned as it is.
  if (auto map = quarn::dyn_cast_or_null<AffineMapAttr>(layout))
    if (map.getValue().isIdentity()) return Attribute();
  return layout;
}

LogicalResult detail::verifyAffineMapLayout(EmitErrorFn emitError, AffineMapAttr layout,
                                            size_t rank) {
  unsigned numDims = layout.getValue().getNumDims();
  // Only the number of dimensions is checked here; whether the map is strided is decided later by
  // stridesOfMap.
  if (numDims == rank) return quarn::success();
  // The callback may be empty, in which case the mismatch is signalled by the return value alone.
  if (emitError)
    emitError() << "memref layout mismatch between rank and affine map: " << uint64_t(rank)
                << " != " << numDims;
  return quarn::failure();
}


// MemRefLayoutAttr


bool MemRefLayoutAttr::classof(Attribute attr) {
  return isa<AffineMapAttr, StridedLayoutAttr>(attr);
}

bool MemRefLayoutAttr::isIdentity() const {
  if (!*this) return true;
  if (auto map = dyn_cast<AffineMapAttr>(*this)) return map.getValue().isIdentity();
  // Without the shape only the trivial strided forms are known identities.
  auto strided = quarn::cast<StridedLayoutAttr>(*this);
  if (strided.getOffset() != 0) return false;
  ArrayRef<int64_t> strides = strided.getStrides();
  // A rank-0 layout or a single stride of 1 is the identity whatever the sizes are. Strides [4, 1]
  // are the identity only if the inner size is 4, which cannot be told here, so the answer is
  // false.
  return strides.empty() || (strides.size() == 1 && strides[0] == 1);
}

AffineMap MemRefLayoutAttr::getAffineMap(ZolmContext *ctx, unsigned rank) const {
  // A null layout stands for the identity, and only this case needs the rank and context
  // arguments.
  if (!*this) return AffineMap::getMultiDimIdentityMap(rank, ctx);
  if (auto map = dyn_cast<AffineMapAttr>(*this)) return map.getValue();
  return quarn::cast<StridedLayoutAttr>(*this).getAffineMap();
}

AffineMap StridedLayoutAttr::getAffineMap() const {
  ZolmContext *ctx = getContext();
  ArrayRef<int64_t> strides = getStrides();
  unsigned numSymbols = 0;
  // Each dynamic value takes the next free symbol, so equal unknowns are not assumed to be the
  // same number.
  auto valueOrSymbol = [&](int64_t value) {
    return value == kDynamic ? getAffineSymbolExpr(numSymbols++, ctx)
                             : getAffineConstantExpr(value, ctx);
  };
  // The offset is converted first and so takes the first symbol if it is dynamic. A dynamic offset
  // with strides [?, 1] becomes s0 + d0 * s1 + d1 with two symbols.
  AffineExpr result = valueOrSymbol(getOffset());
  for (unsigned i = 0; i < strides.size(); ++i)
    result = result + getAffineDimExpr(i, ctx) * valueOrSymbol(strides[i]);
  return AffineMap::get(unsigned(strides.size()), numSymbols, result);
}


// MemRefType layout queries


LogicalResult MemRefType::getStridesAndOffset(quarn::SmallVectorImpl<int64_t> &strides,
                                              int64_t &offset) const {
  MemRefLayoutAttr layout = getLayout();
  ArrayRef<int64_t> shape = getShape();
  if (!layout) {
    quarn::SmallVector<int64_t, 4> rowMajor = getRowMajorStrides(shape);
    strides.append(rowMajor.begin(), rowMajor.end());
    offset = 0;
    return quarn::success();
  }
  if (auto strided = dyn_cast<StridedLayoutAttr>(layout)) {
    strides.append(strided.getStrides().begin(), strided.getStrides().end());
    offset = strided.getOffset();
    return quarn::success();
  }
  return stridesOfMap(quarn::cast<AffineMapAttr>(layout).getValue(), shape.size(), strides,
                      offset);
}

LogicalResult zolm::getStridesAndOffset(MemRefType type, quarn::SmallVectorImpl<int64_t> &strides,
                                        int64_t &offset) {
  return type.getStridesAndOffset(strides, offset);
}

bool MemRefType::isLastDimUnitStride() const {
  // With no dimensions there is no last stride to read, so this case must be settled before
  // strides.back().
  if (getRank() == 0) return true;
  quarn::SmallVector<int64_t, 4> strides;
  int64_t offset;
  // Layouts that are not strided count as not having a unit stride, and so does a last stride that
  // is dynamic.
  if (quarn::failed(getStridesAndOffset(strides, offset))) return false;
  return strides.back() == 1;
}

MemRefType MemRefType::canonicalizeStridedLayout() const {
  if (!getLayout()) return *this;
  quarn::SmallVector<int64_t, 4> strides;
  int64_t offset;
  if (quarn::failed(getStridesAndOffset(strides, offset))) return *this;
  StridedLayoutAttr strided = StridedLayoutAttr::get(getContext(), offset, strides);
  // Here the shape is known, so a layout that MemRefLayoutAttr::isIdentity cannot recognise may
  // still be dropped. Otherwise the type is returned unchanged, keeping an affine map as it was
  // written.
  if (strided.isIdentityFor(getShape()))
    return MemRefType::get(getShape(), getElementType(), Attribute(), getMemorySpace());
  return *this;
}
