// ShapedType, element types
//
// `ShapedType` views vectors, memrefs and tensors alike: an element type and,
// when ranked, a shape whose dynamic sizes are `kDynamic`. Rank and shape
// queries on an unranked type assert: callers test `hasRank()` first.
//
// `VectorElementTypeInterface` marks the types a vector may hold (integers,
// index, floats, and any other kind that lists it).

#ifndef ZOLM_IR_BUILTINTYPEINTERFACES_H
#define ZOLM_IR_BUILTINTYPEINTERFACES_H

#include "zolm/IR/Types.h"

#include "quarn/ArrayRef.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace zolm {

/// The size of a dynamic dimension, the smallest int64_t.
inline constexpr int64_t kDynamic = std::numeric_limits<int64_t>::min();

class ShapedType : public Type {
public:
  static constexpr int64_t kDynamic = zolm::kDynamic;
  static constexpr bool isDynamic(int64_t size) { return size == kDynamic; }
  static constexpr bool isStatic(int64_t size) { return size != kDynamic; }
  /// Product of the sizes; every size must be static.
  static int64_t getNumElements(quarn::ArrayRef<int64_t> shape);

  ShapedType() = default;
  explicit ShapedType(const Type &type) : Type(type) {}

  /// Vectors, memrefs (ranked and unranked) and tensors (ranked and unranked).
  static bool classof(Type type);
  /// The name used in typed-parse messages.
  static constexpr const char *name = "shaped type";

  Type getElementType() const;
  /// Bit width of an int or float element type.
  unsigned getElementTypeBitWidth() const;
  bool hasRank() const;
  int64_t getRank() const;
  quarn::ArrayRef<int64_t> getShape() const;
  int64_t getDimSize(unsigned index) const;
  bool isDynamicDim(unsigned index) const;
  /// Number of dynamic dimensions of a ranked type.
  int64_t getNumDynamicDims() const;
  /// The position of dynamic dimension `index` among the dynamic ones (the
  /// operand index of its size in ops that take dynamic sizes).
  unsigned getDynamicDimIndex(unsigned index) const;
  bool hasStaticShape() const;
  bool hasStaticShape(quarn::ArrayRef<int64_t> shape) const;
  /// Product of the sizes of a statically shaped type.
  int64_t getNumElements() const;

  /// The same kind with another shape (none: unranked where the kind allows
  /// it, else the same shape) and element type. Keeps scalable flags when
  /// the rank stays, layout and memory space of memrefs when allowed.
  ShapedType cloneWith(std::optional<quarn::ArrayRef<int64_t>> shape, Type elementType) const;
  ShapedType clone(quarn::ArrayRef<int64_t> shape) const { return cloneWith(shape, getElementType()); }
  ShapedType clone(Type elementType) const { return cloneWith(std::nullopt, elementType); }
};

/// The element type of a shaped type, otherwise the type itself.
Type getElementTypeOrSelf(Type type);

struct VectorElementTypeInterfaceTraits {
  struct Concept {};
  template <typename ConcreteType> struct Model : Concept {};
};

class VectorElementTypeInterface
    : public TypeInterface<VectorElementTypeInterface, VectorElementTypeInterfaceTraits> {
public:
  using TypeInterface::TypeInterface;
};

} // namespace zolm

#endif // ZOLM_IR_BUILTINTYPEINTERFACES_H
