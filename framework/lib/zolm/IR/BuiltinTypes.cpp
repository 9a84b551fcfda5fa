// Getters, checks and queries of builtin types

#include "zolm/IR/BuiltinTypes.h"

#include "TypeDetail.h"
#include "ZolmContextImpl.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Diagnostics.h"

#include "quarn/APFloat.h"
#include "quarn/Casting.h"

#include <algorithm>

using namespace zolm;
using quarn::ArrayRef;
using quarn::cast;
using quarn::dyn_cast;
using quarn::isa;
using quarn::LogicalResult;

namespace {
/// The diagnostic of an emitter that may be empty (then nothing is reported).
InFlightDiagnostic emitIfAny(EmitErrorFn emitError) {
  // The verifiers return what is streamed into this as their own result, so they can run silently
  // with an empty emitter, as the assert in MemRefType::get does.
  return emitError ? emitError() : InFlightDiagnostic();
}

/// `4x?x-2`, for messages about bad sizes.
std::string formatShape(ArrayRef<int64_t> shape) {
  std::string text;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The separator goes before each size but the first, so rank 0 gives an empty string.
    if (i) text += 'x';
    text += ShapedType::isDynamic(shape[i]) ? std::string("?") : std::to_string(shape[i]);
  }
  return text;
}

// kDynamic shares the int64_t slot with real sizes and is itself negative, so it has to be
// exempted by value: {4, kDynamic} passes, {4, -2} does not.
bool hasNegativeStaticSize(ArrayRef<int64_t> shape) {
  return std::any_of(shape.begin(), shape.end(),
                     [](int64_t size) { return size < 0 && size != kDynamic; });
}

/// Whether the static sizes multiply past int64_t; a zero size makes any
/// product 0.
bool overflowsNumElements(ArrayRef<int64_t> shape) {
  int64_t count = 1;
  bool overflow = false;
  for (int64_t size : shape) {
    // This also discards an overflow seen earlier: {2^62, 4, 0} overflows at the 4, yet the shape
    // has zero elements and is accepted.
    if (size == 0) return false;
    // Dynamic sizes count as 1, so {?, 2^62, 2} still overflows through its static part.
    if (size < 0) continue;
    // The flag is accumulated because count wraps: 2^32 * 2^32 leaves 0, and multiplying that by 5
    // reports no new overflow.
    overflow |= __builtin_mul_overflow(count, size, &count);
  }
  return overflow;
}
} // namespace


// IntegerType


IntegerType IntegerType::get(ZolmContext *ctx, unsigned width, SignednessSemantics signedness) {
  // Common signless widths come straight from the context and skip the uniquing lookup. Signed and
  // unsigned types don't use this cache, so si32 can't be mistaken for i32.
  if (signedness == Signless) {
    ZolmContextImpl &impl = ctx->getImpl();
    // The cache is empty only while the builtin dialect itself is loading.
    switch (width) {
    // A null cache entry breaks out of the switch and falls through to the general path below,
    // which makes the getter usable while the cache is still being filled.
    case 1: if (impl.int1Type) return impl.int1Type; break;
    case 8: if (impl.int8Type) return impl.int8Type; break;
    case 16: if (impl.int16Type) return impl.int16Type; break;
    case 32: if (impl.int32Type) return impl.int32Type; break;
    case 64: if (impl.int64Type) return impl.int64Type; break;
    case 128: if (impl.int128Type) return impl.int128Type; break;
    default: break;
    }
  }
  return Base::get(ctx, width, signedness);
}

IntegerType IntegerType::getChecked(EmitErrorFn emitError, ZolmContext *ctx, unsigned width,
                                    SignednessSemantics signedness) {
  // Valid parameters go on through get(), so a checked i32 is the same cached instance that an
  // unchecked call returns.
  if (quarn::failed(verifyInvariants(emitError, width, signedness))) return IntegerType();
  return get(ctx, width, signedness);
}

LogicalResult IntegerType::verifyInvariants(EmitErrorFn emitError, unsigned width,
                                            SignednessSemantics signedness) {
  // The limit is inclusive: a width of exactly kMaxWidth is valid.
  if (width > kMaxWidth)
    return emitIfAny(emitError) << "integer bitwidth is limited to " << kMaxWidth << " bits";
  // Catches values cast from plain integers. The comparison relies on Unsigned staying the largest
  // valid enumerator.
  if (signedness > Unsigned) return emitIfAny(emitError) << "invalid integer signedness";
  return quarn::success();
}

unsigned IntegerType::getWidth() const { return getImpl()->width; }
IntegerType::SignednessSemantics IntegerType::getSignedness() const {
  return getImpl()->signedness;
}


// Singletons


IndexType IndexType::get(ZolmContext *ctx) { return ctx->getImpl().indexType; }
// Like its neighbours, this just reads a field of the context; nothing is created on demand, so
// the context has to have filled the field before the first call.
NoneType NoneType::get(ZolmContext *ctx) { return ctx->getImpl().noneType; }
TokenType TokenType::get(ZolmContext *ctx) { return ctx->getImpl().tokenType; }
Float16Type Float16Type::get(ZolmContext *ctx) { return ctx->getImpl().f16Type; }
BFloat16Type BFloat16Type::get(ZolmContext *ctx) { return ctx->getImpl().bf16Type; }
FloatTF32Type FloatTF32Type::get(ZolmContext *ctx) { return ctx->getImpl().tf32Type; }
Float32Type Float32Type::get(ZolmContext *ctx) { return ctx->getImpl().f32Type; }
Float64Type Float64Type::get(ZolmContext *ctx) { return ctx->getImpl().f64Type; }


// FloatType


bool FloatType::classof(Type type) {
  // Keep this list in step with getFloatSemantics(). A kind added here without a branch there
  // reaches the final assert, and with asserts disabled it would be treated as a double.
  return isa<Float16Type, BFloat16Type, FloatTF32Type, Float32Type, Float64Type>(type);
}

FloatType FloatType::getF16(ZolmContext *ctx) { return Float16Type::get(ctx); }
FloatType FloatType::getBF16(ZolmContext *ctx) { return BFloat16Type::get(ctx); }
FloatType FloatType::getTF32(ZolmContext *ctx) { return FloatTF32Type::get(ctx); }
FloatType FloatType::getF32(ZolmContext *ctx) { return Float32Type::get(ctx); }
FloatType FloatType::getF64(ZolmContext *ctx) { return Float64Type::get(ctx); }

const quarn::fltSemantics &FloatType::getFloatSemantics() const {
  if (isa<Float16Type>(*this)) return quarn::APFloat::IEEEhalf();
  if (isa<BFloat16Type>(*this)) return quarn::APFloat::BFloat();
  if (isa<FloatTF32Type>(*this)) return quarn::APFloat::FloatTF32();
  if (isa<Float32Type>(*this)) return quarn::APFloat::IEEEsingle();
  // Float64Type is the last kind left, so it is asserted rather than tested.
  assert(isa<Float64Type>(*this) && "unknown float type");
  return quarn::APFloat::IEEEdouble();
}

unsigned FloatType::getWidth() const {
  // tf32 is stored in 32 bits; its semantics say 19.
  if (isa<FloatTF32Type>(*this)) return 19;
  // The size follows from the semantics: 16 for both f16 and bf16, 32 for f32 and 64 for f64.
  return quarn::APFloat::getSizeInBits(getFloatSemantics());
}

// The precision includes the implicit leading bit, so f32 gives 24 rather than 23 and f64 gives
// 53.
unsigned FloatType::getFPMantissaWidth() const {
  return quarn::APFloat::semanticsPrecision(getFloatSemantics());
}


// ComplexType and FunctionType


ComplexType ComplexType::get(Type elementType) {
  return Base::get(elementType.getContext(), elementType);
}

ComplexType ComplexType::getChecked(EmitErrorFn emitError, Type elementType) {
  // Has to run before the next line, which asks elementType for its context and so needs it to be
  // non-null.
  if (quarn::failed(verifyInvariants(emitError, elementType))) return ComplexType();
  return Base::getUnchecked(elementType.getContext(), elementType);
}

LogicalResult ComplexType::verifyInvariants(EmitErrorFn emitError, Type elementType) {
  // Index is a type class of its own, not an IntegerType, so a complex of index is refused, as is
  // a complex of complex.
  if (!elementType || !isa<IntegerType, FloatType>(elementType))
    return emitIfAny(emitError) << "invalid element type for complex";
  return quarn::success();
}

Type ComplexType::getElementType() const { return getImpl()->elementType; }

// The context is a parameter because both lists may be empty, which leaves no type to take it
// from.
FunctionType FunctionType::get(ZolmContext *ctx, ArrayRef<Type> inputs, ArrayRef<Type> results) {
  return Base::get(ctx, inputs, results);
}
ArrayRef<Type> FunctionType::getInputs() const { return getImpl()->inputs; }
ArrayRef<Type> FunctionType::getResults() const { return getImpl()->results; }
// Just the context is carried over; both lists are replaced, so pass getInputs() or getResults()
// to keep one of them.
FunctionType FunctionType::clone(ArrayRef<Type> inputs, ArrayRef<Type> results) const {
  return get(getContext(), inputs, results);
}


// VectorType


bool VectorType::isValidElementType(Type type) {
  // Membership goes by interface rather than by a list of kinds, so a type becomes a valid element
  // by implementing VectorElementTypeInterface. Null is refused first.
  return type && isa<VectorElementTypeInterface>(type);
}

LogicalResult VectorType::verifyInvariants(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                           Type elementType, ArrayRef<bool> scalableDims) {
  if (!isValidElementType(elementType)) {
    // The diagnostic is held in a variable because its ending depends on the element type: a null
    // type is described in words instead of being streamed.
    InFlightDiagnostic diag = emitIfAny(emitError);
    diag << "vector elements must be int/index/float type but got ";
    if (elementType) diag << elementType;
    else diag << "a null type";
    return diag;
  }
  // Stricter than the tensor and memref checks: any negative size fails, kDynamic included, so a
  // vector shape has no `?`. Zero is accepted.
  if (std::any_of(shape.begin(), shape.end(), [](int64_t size) { return size < 0; }))
    return emitIfAny(emitError) << "vector types must have non-negative constant sizes but got "
                                << formatShape(shape);
  if (overflowsNumElements(shape))
    return emitIfAny(emitError) << "vector types must have fewer than 2^63 elements but got "
                                << formatShape(shape);
  // An empty list means that no dimension is scalable. Otherwise there must be one flag per
  // dimension, so a 2x4 vector takes none or two.
  if (!scalableDims.empty() && scalableDims.size() != shape.size())
    return emitIfAny(emitError) << "number of scalable flags must match the vector rank, but got "
                                << uint64_t(scalableDims.size()) << " flags for rank "
                                << uint64_t(shape.size());
  return quarn::success();
}

VectorType VectorType::get(ArrayRef<int64_t> shape, Type elementType,
                           ArrayRef<bool> scalableDims) {
  assert(elementType && "vector of a null type");
  return Base::get(elementType.getContext(), shape, elementType, scalableDims);
}

VectorType VectorType::getChecked(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                  Type elementType, ArrayRef<bool> scalableDims) {
  // Runs before elementType.getContext(), since a null element type is one of the inputs that it
  // rejects with a null result.
  if (quarn::failed(verifyInvariants(emitError, shape, elementType, scalableDims)))
    return VectorType();
  return Base::getUnchecked(elementType.getContext(), shape, elementType, scalableDims);
}

ArrayRef<int64_t> VectorType::getShape() const { return getImpl()->shape; }
Type VectorType::getElementType() const { return getImpl()->elementType; }
ArrayRef<bool> VectorType::getScalableDims() const { return getImpl()->scalableDims; }
// Read from a flag kept in the storage, so the dimension flags are not scanned on each query.
bool VectorType::isScalable() const { return getImpl()->anyScalable; }

bool VectorType::allDimsScalable() const {
  ArrayRef<bool> flags = getScalableDims();
  // std::all_of is true for an empty range, so without the first test a vector with no flags, such
  // as one of rank 0, would count as fully scalable.
  return !flags.empty() && std::all_of(flags.begin(), flags.end(), [](bool b) { return b; });
}

unsigned VectorType::getNumScalableDims() const {
  ArrayRef<bool> flags = getScalableDims();
  return unsigned(std::count(flags.begin(), flags.end(), true));
}

// Multiplies the sizes in the shape and ignores the scalable flags: a vector<[4]x2xi32> reports 8,
// which is its count before scaling.
int64_t VectorType::getNumElements() const { return ShapedType::getNumElements(getShape()); }

// Scalable flags belong to positions, so they survive just while the rank stays the same. Cloning
// 2x[4] with shape 3x8 gives 3x[8]; cloning it with shape 8 gives a fixed vector. Without a shape,
// the element type alone changes.
VectorType VectorType::cloneWith(std::optional<ArrayRef<int64_t>> shape, Type elementType) const {
  if (!shape || shape->size() == getShape().size())
    return get(shape ? *shape : getShape(), elementType, getScalableDims());
  return get(*shape, elementType);
}

VectorType::Builder::Builder(VectorType type)
    : elementType(type.getElementType()), shape(type.getShape()),
      scalable(type.getScalableDims()) {}

VectorType::Builder::Builder(ArrayRef<int64_t> newShape, Type elementType,
                             ArrayRef<bool> scalableDims)
    : elementType(elementType), shape(newShape) {
  // Missing flags are expanded to one false per dimension, because setScalableDim(), dropDim() and
  // insertDim() index the flags by dimension.
  if (scalableDims.empty()) scalable.assign(newShape.size(), false);
  else scalable.assign(scalableDims.begin(), scalableDims.end());
}

VectorType::Builder &VectorType::Builder::setShape(ArrayRef<int64_t> newShape,
                                                   ArrayRef<bool> newScalable) {
  shape.assign(newShape.begin(), newShape.end());
  // Flags of the previous shape are not kept: leaving out newScalable makes each new dimension
  // fixed.
  if (newScalable.empty()) scalable.assign(newShape.size(), false);
  else scalable.assign(newScalable.begin(), newScalable.end());
  return *this;
}

VectorType::Builder &VectorType::Builder::setElementType(Type type) {
  elementType = type;
  return *this;
}

VectorType::Builder &VectorType::Builder::setDim(unsigned index, int64_t size) {
  assert(index < shape.size() && "dimension out of range");
  // The scalable flag of this dimension is left alone, so setting dimension 1 of 2x[4] to 8 gives
  // 2x[8].
  shape[index] = size;
  return *this;
}

VectorType::Builder &VectorType::Builder::setScalableDim(unsigned index, bool isScalable) {
  assert(index < scalable.size() && "dimension out of range");
  scalable[index] = isScalable;
  return *this;
}

VectorType::Builder &VectorType::Builder::dropDim(unsigned index) {
  assert(index < shape.size() && "dimension out of range");
  // Size and flag are erased at the same index to keep the two arrays aligned: dropping dimension
  // 1 of 2x[4]x8 leaves 2x8 with both dimensions fixed.
  shape.erase(shape.begin() + index);
  scalable.erase(scalable.begin() + index);
  return *this;
}

VectorType::Builder &VectorType::Builder::insertDim(unsigned index, int64_t size,
                                                    bool isScalable) {
  // Index may equal the rank, which appends: inserting 8 at index 2 of 2x4 gives 2x4x8. The
  // accessors for existing dimensions need a strictly smaller index.
  assert(index <= shape.size() && "dimension out of range");
  shape.insert(shape.begin() + index, size);
  scalable.insert(scalable.begin() + index, isScalable);
  return *this;
}


// Tensors


bool TensorType::classof(Type type) { return isa<RankedTensorType, UnrankedTensorType>(type); }

// This is a list of refusals, unlike the interface test for vectors: a non-null type that is not
// named here is accepted, including types of other dialects.
bool TensorType::isValidElementType(Type type) {
  return type && !isa<FunctionType, TokenType, NoneType, MemRefType, UnrankedMemRefType>(type);
}

// The encoding parameter is unnamed because it is not checked: any attribute, or none, is accepted
// and stored.
LogicalResult RankedTensorType::verifyInvariants(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                                 Type elementType, Attribute) {
  // Dynamic sizes pass this check, so tensors may mix them with static ones, as in 4x?.
  if (hasNegativeStaticSize(shape))
    return emitIfAny(emitError) << "invalid tensor dimension size";
  if (overflowsNumElements(shape))
    return emitIfAny(emitError) << "tensor types must have fewer than 2^63 elements";
  if (!TensorType::isValidElementType(elementType))
    return emitIfAny(emitError) << "invalid tensor element type";
  return quarn::success();
}

RankedTensorType RankedTensorType::get(ArrayRef<int64_t> shape, Type elementType,
                                       Attribute encoding) {
  assert(elementType && "tensor of a null type");
  return Base::get(elementType.getContext(), shape, elementType, encoding);
}

RankedTensorType RankedTensorType::getChecked(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                              Type elementType, Attribute encoding) {
  // The element type may be null up to this point; the check turns that into a null result before
  // its context is needed.
  if (quarn::failed(verifyInvariants(emitError, shape, elementType, encoding)))
    return RankedTensorType();
  return Base::getUnchecked(elementType.getContext(), shape, elementType, encoding);
}

ArrayRef<int64_t> RankedTensorType::getShape() const { return getImpl()->shape; }
Type RankedTensorType::getElementType() const { return getImpl()->elementType; }
Attribute RankedTensorType::getEncoding() const { return getImpl()->encoding; }

// With no shape to check, the element rule shared with ranked tensors is the whole check.
LogicalResult UnrankedTensorType::verifyInvariants(EmitErrorFn emitError, Type elementType) {
  if (!TensorType::isValidElementType(elementType))
    return emitIfAny(emitError) << "invalid tensor element type";
  return quarn::success();
}

UnrankedTensorType UnrankedTensorType::get(Type elementType) {
  assert(elementType && "tensor of a null type");
  return Base::get(elementType.getContext(), elementType);
}

UnrankedTensorType UnrankedTensorType::getChecked(EmitErrorFn emitError, Type elementType) {
  if (quarn::failed(verifyInvariants(emitError, elementType))) return UnrankedTensorType();
  return Base::getUnchecked(elementType.getContext(), elementType);
}

Type UnrankedTensorType::getElementType() const { return getImpl()->elementType; }


// Memrefs


namespace {
/// Integer memory space 0 is the default space, stored as null.
Attribute normalizeMemorySpace(Attribute memorySpace) {
  // The integer's type does not matter: 0 : i32 and 0 : i64 both become null, so memrefs that
  // differ just in how the default space was written end up as one type. Null and non-integer
  // spaces pass through unchanged.
  if (auto space = quarn::dyn_cast_or_null<IntegerAttr>(memorySpace))
    if (space.getValue().isZero()) return Attribute();
  return memorySpace;
}

LogicalResult verifyMemorySpace(EmitErrorFn emitError, Attribute memorySpace) {
  // isNegative() looks at the top bit alone, which for an unsigned type is part of the value: 255
  // : ui8 is a valid space, while the same bits as si8 mean -1 and are refused.
  if (auto space = quarn::dyn_cast_or_null<IntegerAttr>(memorySpace))
    if (space.getValue().isNegative() && !quarn::cast<IntegerType>(space.getType()).isUnsigned())
      return emitIfAny(emitError) << "memory space must be non-negative";
  return quarn::success();
}
} // namespace

bool BaseMemRefType::classof(Type type) { return isa<MemRefType, UnrankedMemRefType>(type); }

bool BaseMemRefType::isValidElementType(Type type) {
  if (!type) return false;
  if (isa<IntegerType, IndexType, FloatType, ComplexType, VectorType>(type)) return true;
  // Kinds of other dialects may be stored in memory; builtin types not
  // listed above (none, token, function, tensors, memrefs) may not.
  return !quarn::isa<NoneType, TokenType, FunctionType, TensorType, BaseMemRefType>(type);
}

Attribute BaseMemRefType::getMemorySpace() const {
  // The two memref kinds keep the space in different storage classes, so the call is forwarded to
  // the concrete kind. Anything that is not ranked must be unranked, which the cast relies on.
  if (auto ranked = dyn_cast<MemRefType>(*this)) return ranked.getMemorySpace();
  return cast<UnrankedMemRefType>(*this).getMemorySpace();
}

// Returns 0 for the default space, which is stored as null, and also for a space that is not an
// integer attribute. Callers that must tell these apart should look at getMemorySpace().
unsigned BaseMemRefType::getMemorySpaceAsInt() const {
  if (auto space = quarn::dyn_cast_or_null<IntegerAttr>(getMemorySpace()))
    return unsigned(space.getValue().getZExtValue());
  return 0;
}

LogicalResult MemRefType::verifyInvariants(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                           Type elementType, Attribute layout,
                                           Attribute memorySpace) {
  if (!BaseMemRefType::isValidElementType(elementType))
    return emitIfAny(emitError) << "invalid memref element type";
  if (hasNegativeStaticSize(shape)) return emitIfAny(emitError) << "invalid memref size";
  if (overflowsNumElements(shape))
    return emitIfAny(emitError) << "memref types must have fewer than 2^63 elements";
  // A null layout is accepted without further checks. Other layouts must be one of the two known
  // kinds and agree with the rank.
  if (layout) {
    if (auto strided = dyn_cast<StridedLayoutAttr>(layout)) {
      // One stride per dimension: a 4x8 memref needs exactly two, and a rank 0 memref needs none.
      if (strided.getStrides().size() != shape.size())
        return emitIfAny(emitError)
               << "expected the number of strides to match the rank, but got "
               << uint64_t(strided.getStrides().size()) << " strides for rank "
               << uint64_t(shape.size());
    } else if (auto map = dyn_cast<AffineMapAttr>(layout)) {
      // The helper is given the same emitter, so its failure is passed on here without a second
      // message.
      if (quarn::failed(detail::verifyAffineMapLayout(emitError, map, shape.size())))
        return quarn::failure();
    } else {
      return emitIfAny(emitError)
             << "memref layout must be an affine map or a strided layout, but got " << layout;
    }
  }
  return verifyMemorySpace(emitError, memorySpace);
}

MemRefType MemRefType::get(ArrayRef<int64_t> shape, Type elementType, Attribute layout,
                           Attribute memorySpace) {
  assert(elementType && "memref of a null type");
  // Verifies with an empty emitter, so bad parameters stop at the assert without a diagnostic. The
  // check is gone when asserts are disabled, whereas getChecked() runs it in each build and
  // returns null.
  assert(quarn::succeeded(verifyInvariants(EmitErrorFn(), shape, elementType, layout, memorySpace)) &&
         "invalid memref parameters (use getChecked on untrusted input)");
  // Layout and space are normalized before uniquing, so equivalent spellings yield the same type
  // and can be compared by handle. Getters may therefore return a different attribute from the one
  // passed in.
  return Base::getUnchecked(elementType.getContext(), shape, elementType,
                            detail::normalizeMemRefLayout(layout), normalizeMemorySpace(memorySpace));
}

MemRefType MemRefType::getChecked(EmitErrorFn emitError, ArrayRef<int64_t> shape,
                                  Type elementType, Attribute layout, Attribute memorySpace) {
  if (quarn::failed(verifyInvariants(emitError, shape, elementType, layout, memorySpace)))
    return MemRefType();
  // Verification saw the parameters as the caller wrote them, so messages quote the original
  // layout; normalization must match get() or the two would produce different types.
  return Base::getUnchecked(elementType.getContext(), shape, elementType,
                            detail::normalizeMemRefLayout(layout), normalizeMemorySpace(memorySpace));
}

ArrayRef<int64_t> MemRefType::getShape() const { return getImpl()->shape; }
Type MemRefType::getElementType() const { return getImpl()->elementType; }
MemRefLayoutAttr MemRefType::getLayout() const { return MemRefLayoutAttr(getImpl()->layout); }
Attribute MemRefType::getMemorySpace() const { return getImpl()->memorySpace; }
unsigned MemRefType::getMemorySpaceAsInt() const {
  // Goes through the base class, which casts back to this kind to read the space, so ranked and
  // unranked memrefs share one conversion.
  return BaseMemRefType(*this).getMemorySpaceAsInt();
}

LogicalResult UnrankedMemRefType::verifyInvariants(EmitErrorFn emitError, Type elementType,
                                                   Attribute memorySpace) {
  if (!BaseMemRefType::isValidElementType(elementType))
    return emitIfAny(emitError) << "invalid memref element type";
  return verifyMemorySpace(emitError, memorySpace);
}

UnrankedMemRefType UnrankedMemRefType::get(Type elementType, Attribute memorySpace) {
  assert(elementType && "memref of a null type");
  // Applies the same normalization as ranked memrefs, so an explicit space 0 and no space give the
  // same unranked type.
  return Base::get(elementType.getContext(), elementType, normalizeMemorySpace(memorySpace));
}

UnrankedMemRefType UnrankedMemRefType::getChecked(EmitErrorFn emitError, Type elementType,
                                                  Attribute memorySpace) {
  // Element type and space are the whole input here; there is no shape or layout to check.
  if (quarn::failed(verifyInvariants(emitError, elementType, memorySpace)))
    return UnrankedMemRefType();
  return Base::getUnchecked(elementType.getContext(), elementType,
                            normalizeMemorySpace(memorySpace));
}

Type UnrankedMemRefType::getElementType() const { return getImpl()->elementType; }
Attribute UnrankedMemRefType::getMemorySpace() const { return getImpl()->memorySpace; }
unsigned UnrankedMemRefType::getMemorySpaceAsInt() const {
  return BaseMemRefType(*this).getMemorySpaceAsInt();
}
