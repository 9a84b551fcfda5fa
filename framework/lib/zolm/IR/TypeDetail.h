// Storage of the builtin types
//
// Private to ZolmIR. Each storage copies the arrays its key references into
// the context arena. Vector storage always holds one scalable flag per
// dimension; a key may carry an empty flag list meaning "none scalable", and
// hashes and compares equal to the all-false list.

#ifndef ZOLM_LIB_IR_TYPEDETAIL_H
#define ZOLM_LIB_IR_TYPEDETAIL_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/TypeSupport.h"

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>

namespace zolm::detail {

// Defines the uniqued storage behind each builtin type: a key type, a comparison against a key, a
// hash where the key needs its own, and a construct function that places the storage in the arena.
// A lookup hashes the key and compares it with stored candidates, and construct runs only when
// none matches. Keys may point at the caller's arrays, so construct copies those first. Keys that
// compare equal must hash equal, which is why the scalable-flag helpers treat an empty list and an
// all-false list alike.
inline bool anyTrue(quarn::ArrayRef<bool> flags) {
  return std::find(flags.begin(), flags.end(), true) != flags.end();
}

/// Hash of a scalable-flag list that is equal for an empty and an all-false list.
inline uint64_t hashScalableFlags(quarn::ArrayRef<bool> flags) {
  // Zero stands for "none scalable" whatever the list length, so {} and {false, false} hash the
  // same.
  return anyTrue(flags) ? uint64_t(quarn::hash_bytes(flags.data(), flags.size())) : 0;
}

/// Equality of a stored (rank-long) flag list with a key's list.
inline bool scalableFlagsEqual(quarn::ArrayRef<bool> stored, quarn::ArrayRef<bool> key) {
  // A non-empty key must match flag for flag, length included; {} matches a stored {false, false}
  // but not {false, true}.
  if (key.empty()) return !anyTrue(stored);
  return stored.equals(key);
}

// The key is held entirely by value, so nothing but the storage itself goes into the arena.
struct IntegerTypeStorage : TypeStorage {
  using KeyTy = std::tuple<unsigned, IntegerType::SignednessSemantics>;
  IntegerTypeStorage(unsigned width, IntegerType::SignednessSemantics signedness)
      : width(width), signedness(signedness) {}
  bool operator==(const KeyTy &key) const {
    return key == KeyTy(width, signedness);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    // Shifting by 2 leaves the low bits for the signedness, so distinct pairs give distinct
    // inputs: width 32 with signedness value 1 packs to 32 * 4 + 1 = 129.
    return quarn::hash_value(uint64_t(std::get<0>(key)) << 2 | uint64_t(std::get<1>(key)));
  }
  static IntegerTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                       const KeyTy &key) {
    return new (allocator.allocate<IntegerTypeStorage>())
        IntegerTypeStorage(std::get<0>(key), std::get<1>(key));
  }
  // Shares a word with the 2-bit signedness, so a width must be below 2^30. A larger one would be
  // cut off and the storage would no longer equal the key it was built from.
  unsigned width : 30;
  IntegerType::SignednessSemantics signedness : 2;
};

// The key is one type handle, so there are no arrays to copy and this struct declares no hashKey.
struct ComplexTypeStorage : TypeStorage {
  using KeyTy = Type;
  explicit ComplexTypeStorage(Type elementType) : elementType(elementType) {}
  bool operator==(const KeyTy &key) const { return key == elementType; }
  static ComplexTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                       const KeyTy &key) {
    return new (allocator.allocate<ComplexTypeStorage>()) ComplexTypeStorage(key);
  }
  Type elementType;
};

// Inputs and results are kept as two separate lists, so moving a type from one to the other makes
// a different function type.
struct FunctionTypeStorage : TypeStorage {
  using KeyTy = std::tuple<quarn::ArrayRef<Type>, quarn::ArrayRef<Type>>;
  FunctionTypeStorage(quarn::ArrayRef<Type> inputs, quarn::ArrayRef<Type> results)
      : inputs(inputs), results(results) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key).equals(inputs) && std::get<1>(key).equals(results);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    // Each list is hashed on its own before combining, which keeps the boundary between them in
    // the hash: (a, b) -> () and (a) -> (b) feed different values.
    return quarn::hash_combine(quarn::hash_value(std::get<0>(key)),
                               quarn::hash_value(std::get<1>(key)));
  }
  static FunctionTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                        const KeyTy &key) {
    // The key's lists may die after the lookup, so the storage must refer to the arena copies and
    // not to the key.
    return new (allocator.allocate<FunctionTypeStorage>())
        FunctionTypeStorage(allocator.copyInto(std::get<0>(key)), allocator.copyInto(std::get<1>(key)));
  }
  quarn::ArrayRef<Type> inputs, results;
};

// Keeps one flag per dimension even when the key has none, so readers can index the flags by
// dimension without checking for an empty list.
struct VectorTypeStorage : TypeStorage {
  // Only borrows the shape and flags; both must outlive the lookup that uses the key.
  struct KeyTy {
    KeyTy(quarn::ArrayRef<int64_t> shape, Type elementType, quarn::ArrayRef<bool> scalableDims)
        : shape(shape), elementType(elementType), scalableDims(scalableDims) {}
    quarn::ArrayRef<int64_t> shape;
    Type elementType;
    quarn::ArrayRef<bool> scalableDims;
  };
  VectorTypeStorage(quarn::ArrayRef<int64_t> shape, Type elementType,
                    quarn::ArrayRef<bool> scalableDims, bool anyScalable)
      : shape(shape), scalableDims(scalableDims), elementType(elementType),
        anyScalable(anyScalable) {}
  bool operator==(const KeyTy &key) const {
    // The rank is checked before the loop below, which indexes both shapes by the stored rank.
    if (key.elementType != elementType || key.shape.size() != shape.size()) return false;
    // Shapes are short: a plain loop beats a call to memcmp.
    for (size_t i = 0, e = shape.size(); i < e; ++i)
      if (key.shape[i] != shape[i]) return false;
    return scalableFlagsEqual(scalableDims, key.scalableDims);
  }
  /// This is the hot path of VectorType::get: one XXH3 call over the shape,
  /// then the element type and flags mixed in by multiplication.
  static quarn::hash_code hashKey(const KeyTy &key) {
    // The byte length goes into the hash call, so shapes of different rank are hashed over
    // different lengths.
    uint64_t h = XXH3_64bits(key.shape.data(), key.shape.size() * sizeof(int64_t));
    // The element type is hashed by address, not by structure, so the value is only meaningful
    // within one run.
    uint64_t element = uint64_t(reinterpret_cast<uintptr_t>(key.elementType.getAsOpaquePointer()));
    // With no scalable dimension the flag hash is 0 and the element address is multiplied
    // unchanged, so an empty and an all-false list end with the same result.
    h ^= (element ^ hashScalableFlags(key.scalableDims)) * 0xC2B2AE3D27D4EB4Full;
    // Multiplication carries differences towards the high bits; this folds them back into the low
    // ones.
    return quarn::hash_code(h ^ (h >> 31));
  }
  static VectorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                      const KeyTy &key) {
    quarn::ArrayRef<int64_t> shape = allocator.copyInto(key.shape);
    quarn::ArrayRef<bool> flags;
    // A given list is copied as it is, so it must already have one flag per dimension.
    if (!key.scalableDims.empty()) {
      flags = allocator.copyInto(key.scalableDims);
    } else if (!key.shape.empty()) {
      // An empty list is expanded to all false: shape {4, 8} stores {false, false}. A rank-0
      // vector skips both branches and keeps an empty list.
      bool *none = static_cast<bool *>(allocator.allocate(key.shape.size(), alignof(bool)));
      std::fill(none, none + key.shape.size(), false);
      flags = quarn::ArrayRef<bool>(none, key.shape.size());
    }
    return new (allocator.allocate<VectorTypeStorage>())
        VectorTypeStorage(shape, key.elementType, flags, anyTrue(flags));
  }
  quarn::ArrayRef<int64_t> shape;
  quarn::ArrayRef<bool> scalableDims;
  Type elementType;
  // Computed once from the flags in construct, so asking whether any dimension is scalable needs
  // no scan.
  bool anyScalable;
};

// The encoding is part of the identity: tensors equal in shape and element type but not in
// encoding get separate storages.
struct RankedTensorTypeStorage : TypeStorage {
  using KeyTy = std::tuple<quarn::ArrayRef<int64_t>, Type, Attribute>;
  RankedTensorTypeStorage(quarn::ArrayRef<int64_t> shape, Type elementType, Attribute encoding)
      : shape(shape), elementType(elementType), encoding(encoding) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key).equals(shape) && std::get<1>(key) == elementType &&
           std::get<2>(key) == encoding;
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    // The shape is hashed by content because its address belongs to the caller, while the element
    // type and encoding are hashed by handle address.
    return quarn::hash_combine(quarn::hash_value(std::get<0>(key)),
                               std::get<1>(key).getAsOpaquePointer(),
                               std::get<2>(key).getAsOpaquePointer());
  }
  static RankedTensorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                            const KeyTy &key) {
    return new (allocator.allocate<RankedTensorTypeStorage>()) RankedTensorTypeStorage(
        allocator.copyInto(std::get<0>(key)), std::get<1>(key), std::get<2>(key));
  }
  quarn::ArrayRef<int64_t> shape;
  Type elementType;
  Attribute encoding;
};

struct UnrankedTensorTypeStorage : TypeStorage {
  using KeyTy = Type;
  explicit UnrankedTensorTypeStorage(Type elementType) : elementType(elementType) {}
  bool operator==(const KeyTy &key) const { return key == elementType; }
  static UnrankedTensorTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                              const KeyTy &key) {
    return new (allocator.allocate<UnrankedTensorTypeStorage>()) UnrankedTensorTypeStorage(key);
  }
  Type elementType;
};

// Layout and memory space are compared exactly as given. An identity layout has to be turned into
// null by normalizeMemRefLayout before the key is built, or the same memref would be uniqued
// twice.
struct MemRefTypeStorage : TypeStorage {
  using KeyTy = std::tuple<quarn::ArrayRef<int64_t>, Type, Attribute, Attribute>;
  MemRefTypeStorage(quarn::ArrayRef<int64_t> shape, Type elementType, Attribute layout,
                    Attribute memorySpace)
      : shape(shape), elementType(elementType), layout(layout), memorySpace(memorySpace) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key).equals(shape) && std::get<1>(key) == elementType &&
           std::get<2>(key) == layout && std::get<3>(key) == memorySpace;
  }
  // Covers the same four parts as operator==; a part added to one must be handled in the other,
  // and equal keys must keep equal hashes.
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(quarn::hash_value(std::get<0>(key)),
                               std::get<1>(key).getAsOpaquePointer(),
                               std::get<2>(key).getAsOpaquePointer(),
                               std::get<3>(key).getAsOpaquePointer());
  }
  static MemRefTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                      const KeyTy &key) {
    // Only the shape needs copying; the other parts are handles stored by value.
    return new (allocator.allocate<MemRefTypeStorage>())
        MemRefTypeStorage(allocator.copyInto(std::get<0>(key)), std::get<1>(key),
                          std::get<2>(key), std::get<3>(key));
  }
  quarn::ArrayRef<int64_t> shape;
  Type elementType;
  Attribute layout;
  Attribute memorySpace;
};

// Has no shape or layout, since both depend on a known rank; only the element type and memory
// space tell two of these apart.
struct UnrankedMemRefTypeStorage : TypeStorage {
  using KeyTy = std::tuple<Type, Attribute>;
  UnrankedMemRefTypeStorage(Type elementType, Attribute memorySpace)
      : elementType(elementType), memorySpace(memorySpace) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == elementType && std::get<1>(key) == memorySpace;
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(std::get<0>(key).getAsOpaquePointer(),
                               std::get<1>(key).getAsOpaquePointer());
  }
  static UnrankedMemRefTypeStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                              const KeyTy &key) {
    return new (allocator.allocate<UnrankedMemRefTypeStorage>())
        UnrankedMemRefTypeStorage(std::get<0>(key), std::get<1>(key));
  }
  Type elementType;
  Attribute memorySpace;
};

/// Memref layout helpers (MemRefLayout.cpp): an identity map becomes null;
/// a map layout must have one dimension per memref dimension.
Attribute normalizeMemRefLayout(Attribute layout);
quarn::LogicalResult verifyAffineMapLayout(EmitErrorFn emitError, AffineMapAttr layout,
                                           size_t rank);

} // namespace zolm::detail

#endif // ZOLM_LIB_IR_TYPEDETAIL_H
