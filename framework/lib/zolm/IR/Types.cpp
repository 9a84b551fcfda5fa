// Type handle queries and ShapedType dispatch

#include "zolm/IR/Types.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Dialect.h"

#include "quarn/Casting.h"

#include <algorithm>
#include <cassert>

using namespace zolm;
using quarn::ArrayRef;
using quarn::cast;
using quarn::dyn_cast;
using quarn::isa;


// Type



bool Type::isIndex() const { return isa<IndexType>(*this); }
bool Type::isBF16() const { return isa<BFloat16Type>(*this); }
bool Type::isF16() const { return isa<Float16Type>(*this); }
bool Type::isTF32() const { return isa<FloatTF32Type>(*this); }
bool Type::isF32() const { return isa<Float32Type>(*this); }
bool Type::isF64() const { return isa<Float64Type>(*this); }

bool Type::isInteger() const { return isa<IntegerType>(*this); }
// dyn_cast gives a null handle for a non-integer, so the handle has to be tested before getWidth;
// the integer queries below rely on the same short circuit. Signedness is not looked at: a signed
// 32-bit integer passes isInteger(32) but fails isSignlessInteger(32).
bool Type::isInteger(unsigned width) const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.getWidth() == width;
}
bool Type::isSignlessInteger() const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isSignless();
}
bool Type::isSignlessInteger(unsigned width) const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isSignless() && integer.getWidth() == width;
}
bool Type::isSignedInteger() const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isSigned();
}
bool Type::isSignedInteger(unsigned width) const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isSigned() && integer.getWidth() == width;
}
bool Type::isUnsignedInteger() const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isUnsigned();
}
bool Type::isUnsignedInteger(unsigned width) const {
  auto integer = dyn_cast<IntegerType>(*this);
  return integer && integer.isUnsigned() && integer.getWidth() == width;
}
bool Type::isSignlessIntOrIndex() const { return isSignlessInteger() || isIndex(); }
bool Type::isSignlessIntOrIndexOrFloat() const {
  return isSignlessIntOrIndex() || isa<FloatType>(*this);
}
bool Type::isIntOrIndex() const { return isa<IntegerType, IndexType>(*this); }
bool Type::isIntOrFloat() const { return isa<IntegerType, FloatType>(*this); }
bool Type::isIntOrIndexOrFloat() const { return isa<IntegerType, IndexType, FloatType>(*this); }

// Index is excluded: it passes isIntOrIndex but trips the assertion here. Past that assertion,
// whatever is not an integer must be a float, so the second cast needs no test.
unsigned Type::getIntOrFloatBitWidth() const {
  assert(isIntOrFloat() && "only integers and floats have a bit width");
  if (auto integer = dyn_cast<IntegerType>(*this)) return integer.getWidth();
  return cast<FloatType>(*this).getWidth();
}


// ShapedType


bool ShapedType::classof(Type type) {
  // The dispatch in getElementType, getShape and cloneWith relies on this closed set, since each
  // of them ends in an unconditional cast. A kind added here needs a branch there too, and an
  // unranked one also needs an entry in hasRank.
  return isa<VectorType, RankedTensorType, UnrankedTensorType, MemRefType, UnrankedMemRefType>(
      type);
}

int64_t ShapedType::getNumElements(ArrayRef<int64_t> shape) {
  // Valid types keep the product of their nonzero sizes within int64_t; a
  // zero size ends the product before larger sizes could overflow it.
  if (std::find(shape.begin(), shape.end(), 0) != shape.end()) return 0;
  // Starting at 1 makes a rank-0 shape count as one element. For {2, 3, 4} the product runs 2, 6,
  // 24.
  int64_t count = 1;
  for (int64_t size : shape) {
    assert(size >= 0 && "number of elements of a dynamic shape");
    count *= size;
  }
  return count;
}

Type ShapedType::getElementType() const {
  if (auto vector = dyn_cast<VectorType>(*this)) return vector.getElementType();
  if (auto tensor = dyn_cast<RankedTensorType>(*this)) return tensor.getElementType();
  if (auto tensor = dyn_cast<UnrankedTensorType>(*this)) return tensor.getElementType();
  if (auto memref = dyn_cast<MemRefType>(*this)) return memref.getElementType();
  return cast<UnrankedMemRefType>(*this).getElementType();
}

// The element type itself must be an integer or a float: index elements, or the vectors in a
// memref of vectors, trip the assertion in getIntOrFloatBitWidth.
unsigned ShapedType::getElementTypeBitWidth() const {
  return getElementType().getIntOrFloatBitWidth();
}

bool ShapedType::hasRank() const { return !isa<UnrankedTensorType, UnrankedMemRefType>(*this); }

ArrayRef<int64_t> ShapedType::getShape() const {
  if (auto vector = dyn_cast<VectorType>(*this)) return vector.getShape();
  if (auto tensor = dyn_cast<RankedTensorType>(*this)) return tensor.getShape();
  assert(isa<MemRefType>(*this) && "shape of an unranked type (test hasRank first)");
  return cast<MemRefType>(*this).getShape();
}

int64_t ShapedType::getRank() const { return int64_t(getShape().size()); }

int64_t ShapedType::getDimSize(unsigned index) const {
  assert(index < getShape().size() && "dimension out of range");
  return getShape()[index];
}

bool ShapedType::isDynamicDim(unsigned index) const { return isDynamic(getDimSize(index)); }

int64_t ShapedType::getNumDynamicDims() const {
  ArrayRef<int64_t> shape = getShape();
  return int64_t(std::count(shape.begin(), shape.end(), kDynamic));
}

// Maps a dimension to its position among the dynamic ones by counting the dynamic sizes in front
// of it. Writing ? for kDynamic, shape {?, 4, ?, ?} with index 3 leaves {?, 4, ?} to count, which
// gives 2.
unsigned ShapedType::getDynamicDimIndex(unsigned index) const {
  assert(isDynamicDim(index) && "not a dynamic dimension");
  ArrayRef<int64_t> shape = getShape().take_front(index);
  return unsigned(std::count(shape.begin(), shape.end(), kDynamic));
}

bool ShapedType::hasStaticShape() const {
  // hasRank has to be asked first, because getShape asserts on an unranked type. A rank-0 shape
  // has no dynamic size and so counts as static.
  return hasRank() && std::none_of(getShape().begin(), getShape().end(), isDynamic);
}

bool ShapedType::hasStaticShape(ArrayRef<int64_t> shape) const {
  // Equal sizes are not enough when one is dynamic: a type of shape {2, ?} does not match {2, ?}.
  return hasStaticShape() && getShape().equals(shape);
}

int64_t ShapedType::getNumElements() const {
  assert(hasStaticShape() && "number of elements of a type without a static shape");
  return getNumElements(getShape());
}

// An absent shape keeps the current one, ranked or not, while a present but empty shape asks for
// rank 0. An unranked tensor or memref becomes ranked once a shape is given; a ranked one never
// becomes unranked here.
ShapedType ShapedType::cloneWith(std::optional<ArrayRef<int64_t>> shape, Type elementType) const {
  if (auto vector = dyn_cast<VectorType>(*this)) return vector.cloneWith(shape, elementType);
  if (isa<TensorType>(*this)) {
    if (shape) {
      // Stays null when an unranked tensor gains a shape, as there is no encoding to carry over.
      Attribute encoding;
      if (auto ranked = dyn_cast<RankedTensorType>(*this)) encoding = ranked.getEncoding();
      return RankedTensorType::get(*shape, elementType, encoding);
    }
    if (auto ranked = dyn_cast<RankedTensorType>(*this))
      return RankedTensorType::get(ranked.getShape(), elementType, ranked.getEncoding());
    return UnrankedTensorType::get(elementType);
  }
  Attribute memorySpace = cast<BaseMemRefType>(*this).getMemorySpace();
  if (auto ranked = dyn_cast<MemRefType>(*this)) {
    if (!shape) return MemRefType::get(ranked.getShape(), elementType, ranked.getLayout(), memorySpace);
    // A layout is tied to the rank; a new shape drops it.
    Attribute layout = shape->size() == ranked.getShape().size() ? Attribute(ranked.getLayout())
                                                                 : Attribute();
    // Going from {2, 3} to {4, 5} keeps the layout, as both have rank 2; going to {6} passes a
    // null one. The memory space is carried over either way.
    return MemRefType::get(*shape, elementType, layout, memorySpace);
  }
  if (shape) return MemRefType::get(*shape, elementType, Attribute(), memorySpace);
  return UnrankedMemRefType::get(elementType, memorySpace);
}

// A null type is accepted and comes back null. One layer is peeled: a memref of vectors gives the
// vector type, not its scalar.
Type zolm::getElementTypeOrSelf(Type type) {
  if (auto shaped = quarn::dyn_cast_or_null<ShapedType>(type)) return shaped.getElementType();
  return type;
}
