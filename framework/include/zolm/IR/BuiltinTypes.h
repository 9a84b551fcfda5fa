// The types of the builtin dialect
//
// Integers of any width 0..2^24-1 and signedness, index, floats, none,
// token, complex, function types, and the shaped types: vectors (static
// sizes, a scalable flag per dimension, rank 0 allowed), memrefs (layout and
// memory space), ranked and unranked tensors.
//
// The plain `get` of a parametric type asserts valid parameters (a
// programmer error); `getChecked(emitError, ...)` reports and returns null,
// for parsers and other code facing untrusted input.

#ifndef ZOLM_IR_BUILTINTYPES_H
#define ZOLM_IR_BUILTINTYPES_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/Types.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"

#include <cstdint>
#include <optional>

namespace quarn {
struct fltSemantics;
}

namespace zolm {

namespace detail {
struct ComplexTypeStorage;
struct FunctionTypeStorage;
struct IntegerTypeStorage;
struct MemRefTypeStorage;
struct RankedTensorTypeStorage;
struct UnrankedMemRefTypeStorage;
struct UnrankedTensorTypeStorage;
struct VectorTypeStorage;
} // namespace detail

class AffineMap;


// Scalars


class IntegerType
    : public TypeBase<IntegerType, Type, detail::IntegerTypeStorage,
                      VectorElementTypeInterface::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.integer";

  enum SignednessSemantics : uint32_t { Signless, Signed, Unsigned };
  static constexpr unsigned kMaxWidth = (1u << 24) - 1;

  static IntegerType get(ZolmContext *ctx, unsigned width,
                         SignednessSemantics signedness = Signless);
  static IntegerType getChecked(EmitErrorFn emitError, ZolmContext *ctx, unsigned width,
                                SignednessSemantics signedness = Signless);
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, unsigned width,
                                               SignednessSemantics signedness);

  unsigned getWidth() const;
  SignednessSemantics getSignedness() const;
  bool isSignless() const { return getSignedness() == Signless; }
  bool isSigned() const { return getSignedness() == Signed; }
  bool isUnsigned() const { return getSignedness() == Unsigned; }
};

class IndexType : public TypeBase<IndexType, Type, TypeStorage, VectorElementTypeInterface::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.index";
  /// The width of index values in constants and folds.
  static constexpr unsigned kInternalStorageBitWidth = 64;
  static IndexType get(ZolmContext *ctx);
};

/// The float types; `classof` accepts each of them.
class FloatType : public Type {
public:
  FloatType() = default;
  explicit FloatType(const Type &type) : Type(type) {}
  static bool classof(Type type);

  static FloatType getF16(ZolmContext *ctx);
  static FloatType getBF16(ZolmContext *ctx);
  static FloatType getTF32(ZolmContext *ctx);
  static FloatType getF32(ZolmContext *ctx);
  static FloatType getF64(ZolmContext *ctx);

  unsigned getWidth() const;
  /// Bits of the mantissa including the implicit one.
  unsigned getFPMantissaWidth() const;
  const quarn::fltSemantics &getFloatSemantics() const;
};

#define ZOLM_DECLARE_FLOAT_TYPE(CLASS, NAME)                                                   \
  class CLASS : public TypeBase<CLASS, FloatType, TypeStorage,                                 \
                                VectorElementTypeInterface::Trait> {                           \
  public:                                                                                      \
    using Base::Base;                                                                          \
    static constexpr const char *name = NAME;                                                  \
    static CLASS get(ZolmContext *ctx);                                                        \
  };
ZOLM_DECLARE_FLOAT_TYPE(Float16Type, "builtin.f16")
ZOLM_DECLARE_FLOAT_TYPE(BFloat16Type, "builtin.bf16")
ZOLM_DECLARE_FLOAT_TYPE(FloatTF32Type, "builtin.tf32")
ZOLM_DECLARE_FLOAT_TYPE(Float32Type, "builtin.f32")
ZOLM_DECLARE_FLOAT_TYPE(Float64Type, "builtin.f64")
#undef ZOLM_DECLARE_FLOAT_TYPE

class NoneType : public TypeBase<NoneType, Type, TypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.none";
  static NoneType get(ZolmContext *ctx);
};

class TokenType : public TypeBase<TokenType, Type, TypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.token";
  static TokenType get(ZolmContext *ctx);
};

/// A complex number of integer or float parts.
class ComplexType : public TypeBase<ComplexType, Type, detail::ComplexTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.complex";
  static ComplexType get(Type elementType);
  static ComplexType getChecked(EmitErrorFn emitError, Type elementType);
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, Type elementType);
  Type getElementType() const;
};

class FunctionType : public TypeBase<FunctionType, Type, detail::FunctionTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.function";
  static FunctionType get(ZolmContext *ctx, quarn::ArrayRef<Type> inputs,
                          quarn::ArrayRef<Type> results);
  quarn::ArrayRef<Type> getInputs() const;
  quarn::ArrayRef<Type> getResults() const;
  unsigned getNumInputs() const { return unsigned(getInputs().size()); }
  unsigned getNumResults() const { return unsigned(getResults().size()); }
  Type getInput(unsigned i) const { return getInputs()[i]; }
  Type getResult(unsigned i) const { return getResults()[i]; }
  FunctionType clone(quarn::ArrayRef<Type> inputs, quarn::ArrayRef<Type> results) const;
};


// Vectors


/// A vector of static sizes (0 allowed) with a scalable flag per dimension: a
/// scalable dimension holds its size times the run-time `vscale`. Rank 0 is
/// a single element. `getScalableDims` is always as long as the shape.
class VectorType : public TypeBase<VectorType, ShapedType, detail::VectorTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.vector";

  /// `scalableDims` empty means no dimension is scalable; otherwise it has
  /// one flag per dimension.
  static VectorType get(quarn::ArrayRef<int64_t> shape, Type elementType,
                        quarn::ArrayRef<bool> scalableDims = {});
  static VectorType getChecked(EmitErrorFn emitError, quarn::ArrayRef<int64_t> shape,
                               Type elementType, quarn::ArrayRef<bool> scalableDims = {});
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError,
                                               quarn::ArrayRef<int64_t> shape, Type elementType,
                                               quarn::ArrayRef<bool> scalableDims);
  /// Integers, index, floats and other VectorElementTypeInterface kinds.
  static bool isValidElementType(Type type);

  quarn::ArrayRef<int64_t> getShape() const;
  int64_t getRank() const { return int64_t(getShape().size()); }
  int64_t getDimSize(unsigned index) const { return getShape()[index]; }
  bool hasRank() const { return true; }
  bool isDynamicDim(unsigned) const { return false; }
  bool hasStaticShape() const { return true; }
  Type getElementType() const;
  quarn::ArrayRef<bool> getScalableDims() const;
  /// Whether any dimension is scalable.
  bool isScalable() const;
  bool allDimsScalable() const;
  unsigned getNumScalableDims() const;
  /// Product of the base sizes; scalable flags are ignored.
  int64_t getNumElements() const;

  /// Same scalable flags when the rank is kept, none otherwise.
  VectorType cloneWith(std::optional<quarn::ArrayRef<int64_t>> shape, Type elementType) const;
  VectorType clone(Type elementType) const { return cloneWith(std::nullopt, elementType); }

  /// Edits a vector type's dimensions one by one.
  class Builder {
  public:
    explicit Builder(VectorType type);
    Builder(quarn::ArrayRef<int64_t> shape, Type elementType,
            quarn::ArrayRef<bool> scalableDims = {});
    Builder &setShape(quarn::ArrayRef<int64_t> newShape, quarn::ArrayRef<bool> newScalable = {});
    Builder &setElementType(Type type);
    Builder &setDim(unsigned index, int64_t size);
    Builder &setScalableDim(unsigned index, bool scalable);
    Builder &dropDim(unsigned index);
    Builder &insertDim(unsigned index, int64_t size, bool scalable = false);
    VectorType get() const { return VectorType::get(shape, elementType, scalable); }
    operator VectorType() const { return get(); }

  private:
    Type elementType;
    quarn::SmallVector<int64_t, 4> shape;
    quarn::SmallVector<bool, 4> scalable;
  };
};


// Tensors


/// Ranked or unranked tensors.
class TensorType : public ShapedType {
public:
  TensorType() = default;
  explicit TensorType(const Type &type) : ShapedType(type) {}
  static bool classof(Type type);
  static bool isValidElementType(Type type);
};

class RankedTensorType
    : public TypeBase<RankedTensorType, TensorType, detail::RankedTensorTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.tensor";
  static RankedTensorType get(quarn::ArrayRef<int64_t> shape, Type elementType,
                              Attribute encoding = {});
  static RankedTensorType getChecked(EmitErrorFn emitError, quarn::ArrayRef<int64_t> shape,
                                     Type elementType, Attribute encoding = {});
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError,
                                               quarn::ArrayRef<int64_t> shape, Type elementType,
                                               Attribute encoding);
  quarn::ArrayRef<int64_t> getShape() const;
  int64_t getRank() const { return int64_t(getShape().size()); }
  Type getElementType() const;
  /// Null when the tensor has no encoding.
  Attribute getEncoding() const;
};

class UnrankedTensorType
    : public TypeBase<UnrankedTensorType, TensorType, detail::UnrankedTensorTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.unranked_tensor";
  static UnrankedTensorType get(Type elementType);
  static UnrankedTensorType getChecked(EmitErrorFn emitError, Type elementType);
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, Type elementType);
  Type getElementType() const;
};


// Memrefs


/// The layout of a memref: null (the identity), an `AffineMapAttr` or a
/// `StridedLayoutAttr`. A null handle is a valid layout here.
class MemRefLayoutAttr : public Attribute {
public:
  using Attribute::Attribute;
  MemRefLayoutAttr() = default;
  explicit MemRefLayoutAttr(const Attribute &attr) : Attribute(attr) {}
  static bool classof(Attribute attr);
  /// Null, an identity map, or a strided layout equal to the identity.
  bool isIdentity() const;
  /// The layout as a map over `rank` dimensions (identity for null).
  AffineMap getAffineMap(ZolmContext *ctx, unsigned rank) const;
};

/// Ranked or unranked memrefs.
class BaseMemRefType : public ShapedType {
public:
  BaseMemRefType() = default;
  explicit BaseMemRefType(const Type &type) : ShapedType(type) {}
  static bool classof(Type type);
  static bool isValidElementType(Type type);
  /// Null for the default memory space.
  Attribute getMemorySpace() const;
  /// The integer memory space, 0 for the default.
  unsigned getMemorySpaceAsInt() const;
};

class MemRefType : public TypeBase<MemRefType, BaseMemRefType, detail::MemRefTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.memref";

  /// An identity `AffineMapAttr` layout becomes null, and so does an integer
  /// memory space of 0, so that equal memrefs are one type.
  static MemRefType get(quarn::ArrayRef<int64_t> shape, Type elementType,
                        Attribute layout = {}, Attribute memorySpace = {});
  static MemRefType getChecked(EmitErrorFn emitError, quarn::ArrayRef<int64_t> shape,
                               Type elementType, Attribute layout = {},
                               Attribute memorySpace = {});
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError,
                                               quarn::ArrayRef<int64_t> shape, Type elementType,
                                               Attribute layout, Attribute memorySpace);

  quarn::ArrayRef<int64_t> getShape() const;
  int64_t getRank() const { return int64_t(getShape().size()); }
  Type getElementType() const;
  /// Null for the identity layout.
  MemRefLayoutAttr getLayout() const;
  Attribute getMemorySpace() const;
  unsigned getMemorySpaceAsInt() const;

  /// The strides and offset of the layout; fails for a layout that is not
  /// strided (an affine map that is no linear function of the indices).
  quarn::LogicalResult getStridesAndOffset(quarn::SmallVectorImpl<int64_t> &strides,
                                           int64_t &offset) const;
  /// Whether the innermost dimension has stride 1 (true at rank 0).
  bool isLastDimUnitStride() const;
  /// The same memref with a strided layout that is the identity replaced by
  /// the identity layout (null), and an affine-map layout that is strided
  /// replaced by its strided form.
  MemRefType canonicalizeStridedLayout() const;
  static MemRefType canonicalizeStridedLayout(MemRefType type) {
    return type.canonicalizeStridedLayout();
  }
};

class UnrankedMemRefType
    : public TypeBase<UnrankedMemRefType, BaseMemRefType, detail::UnrankedMemRefTypeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.unranked_memref";
  static UnrankedMemRefType get(Type elementType, Attribute memorySpace = {});
  static UnrankedMemRefType getChecked(EmitErrorFn emitError, Type elementType,
                                       Attribute memorySpace = {});
  static quarn::LogicalResult verifyInvariants(EmitErrorFn emitError, Type elementType,
                                               Attribute memorySpace);
  Type getElementType() const;
  Attribute getMemorySpace() const;
  unsigned getMemorySpaceAsInt() const;
};

/// Free forms of the memref layout queries.
quarn::LogicalResult getStridesAndOffset(MemRefType type,
                                         quarn::SmallVectorImpl<int64_t> &strides,
                                         int64_t &offset);
inline bool isLastDimUnitStride(MemRefType type) { return type.isLastDimUnitStride(); }
inline MemRefType canonicalizeStridedLayout(MemRefType type) {
  return type.canonicalizeStridedLayout();
}
/// Row-major strides of a static shape (kDynamic from the first dynamic size
/// outwards).
quarn::SmallVector<int64_t, 4> getRowMajorStrides(quarn::ArrayRef<int64_t> shape);

} // namespace zolm

#endif // ZOLM_IR_BUILTINTYPES_H
