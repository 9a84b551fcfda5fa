// Storage of the builtin attributes
//
// Private to ZolmIR. Arrays and strings are copied into the context arena;
// APInt/APFloat values keep their own words, so those storages have
// destructors that the uniquer runs with the context.

#ifndef ZOLM_LIB_IR_ATTRIBUTEDETAIL_H
#define ZOLM_LIB_IR_ATTRIBUTEDETAIL_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/StorageUniquer.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <tuple>

namespace zolm {
// Defines the uniqued storage objects behind the builtin attributes. Each storage names a KeyTy:
// operator== tells whether an existing object matches a key, and construct builds a new object in
// the allocator's memory when one is needed. Where a storage has its own hashKey, keys that
// compare equal must hash equal, or the same attribute could exist twice and comparing handles by
// pointer would stop working. A key may refer to a caller's temporary string or array, so
// construct copies that data before the storage keeps a reference to it.
class AsmPrinter;
}

namespace zolm::detail {

/// hash_value found by argument-dependent lookup (APInt's is a friend).
template <typename T> quarn::hash_code hashValueOf(const T &value) {
  using quarn::hash_value;
  // The call must stay unqualified. The using declaration brings in quarn's overloads for types
  // such as plain integers, while argument-dependent lookup adds friends that are declared only
  // inside their class and that a qualified call would not find.
  return hash_value(value);
}

struct StringAttrStorage : AttributeStorage {
  using KeyTy = quarn::StringRef;
  explicit StringAttrStorage(quarn::StringRef value) : value(value) {}
  bool operator==(const KeyTy &key) const { return key == value; }
  static StringAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                      const KeyTy &key) {
    // The storage refers to the copy, not to the characters of the key, so the caller's buffer may
    // go away after the lookup.
    return new (allocator.allocate<StringAttrStorage>()) StringAttrStorage(allocator.copyInto(key));
  }
  quarn::StringRef value;
};

// The type is part of the key, so 1 : i32 and 1 : i64 are separate attributes.
struct IntegerAttrStorage : AttributeStorage {
  using KeyTy = std::tuple<Type, quarn::APInt>;
  IntegerAttrStorage(Type type, quarn::APInt value) : type(type), value(std::move(value)) {}
  bool operator==(const KeyTy &key) const {
    // The type is compared first, so values are compared only when both belong to the same type.
    return std::get<0>(key) == type && quarn::APInt::isSameValue(std::get<1>(key), value);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(std::get<0>(key).getAsOpaquePointer(),
                               hashValueOf(std::get<1>(key)));
  }
  static IntegerAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                       const KeyTy &key) {
    return new (allocator.allocate<IntegerAttrStorage>())
        IntegerAttrStorage(std::get<0>(key), std::get<1>(key));
  }
  Type type;
  quarn::APInt value;
};

/// Compared bit for bit, so +0.0 and -0.0 are different attributes.
struct FloatAttrStorage : AttributeStorage {
  using KeyTy = std::tuple<Type, quarn::APFloat>;
  FloatAttrStorage(Type type, quarn::APFloat value) : type(type), value(std::move(value)) {}
  bool operator==(const KeyTy &key) const {
    // A numeric comparison would not do here: a NaN never equals itself, so each lookup of one
    // would miss and build another storage. By bits, two NaNs match when their payloads match.
    return std::get<0>(key) == type && std::get<1>(key).bitwiseIsEqual(value);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    // Hashes the bits to agree with the bitwise comparison above. The type separates formats of
    // equal width, such as f16 and bf16, whose bit patterns can coincide.
    return quarn::hash_combine(std::get<0>(key).getAsOpaquePointer(),
                               hashValueOf(std::get<1>(key).bitcastToAPInt()));
  }
  static FloatAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                     const KeyTy &key) {
    return new (allocator.allocate<FloatAttrStorage>())
        FloatAttrStorage(std::get<0>(key), std::get<1>(key));
  }
  Type type;
  quarn::APFloat value;
};

// The key is a single handle, so there is no outside data to copy.
struct TypeAttrStorage : AttributeStorage {
  using KeyTy = Type;
  explicit TypeAttrStorage(Type value) : value(value) {}
  bool operator==(const KeyTy &key) const { return key == value; }
  static TypeAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<TypeAttrStorage>()) TypeAttrStorage(key);
  }
  Type value;
};

struct ArrayAttrStorage : AttributeStorage {
  using KeyTy = quarn::ArrayRef<Attribute>;
  explicit ArrayAttrStorage(quarn::ArrayRef<Attribute> value) : value(value) {}
  // Compares the element handles in order and does not look into the elements. That is enough
  // because equal attributes share one storage; [1, 2] and [2, 1] remain different arrays.
  bool operator==(const KeyTy &key) const { return key.equals(value); }
  static ArrayAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<ArrayAttrStorage>()) ArrayAttrStorage(allocator.copyInto(key));
  }
  quarn::ArrayRef<Attribute> value;
};

/// Entries sorted by name with unique names (the getters guarantee it).
struct DictionaryAttrStorage : AttributeStorage {
  using KeyTy = quarn::ArrayRef<NamedAttribute>;
  explicit DictionaryAttrStorage(quarn::ArrayRef<NamedAttribute> value) : value(value) {}
  // The comparison goes by position, so the same entries in another order would count as another
  // dictionary. Sorting them before the lookup is what lets {a, b} and {b, a} meet in one storage.
  bool operator==(const KeyTy &key) const { return key.equals(value); }
  static DictionaryAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                          const KeyTy &key) {
    return new (allocator.allocate<DictionaryAttrStorage>())
        DictionaryAttrStorage(allocator.copyInto(key));
  }
  quarn::ArrayRef<NamedAttribute> value;
};

// Holds the outermost symbol apart from the path below it: @a::@b has root a and one nested
// reference, while a plain @a has an empty nested list.
struct SymbolRefAttrStorage : AttributeStorage {
  using KeyTy = std::tuple<Attribute, quarn::ArrayRef<Attribute>>;
  SymbolRefAttrStorage(Attribute root, quarn::ArrayRef<Attribute> nested)
      : root(root), nested(nested) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == root && std::get<1>(key).equals(nested);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(std::get<0>(key).getAsOpaquePointer(),
                               hashValueOf(std::get<1>(key)));
  }
  static SymbolRefAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                         const KeyTy &key) {
    return new (allocator.allocate<SymbolRefAttrStorage>())
        SymbolRefAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  Attribute root;
  quarn::ArrayRef<Attribute> nested;
};

/// Wraps another uniqued object by its opaque pointer (affine maps).
struct OpaquePointerAttrStorage : AttributeStorage {
  using KeyTy = const void *;
  explicit OpaquePointerAttrStorage(const void *value) : value(value) {}
  // Comparing addresses is correct only because the object behind the pointer is uniqued itself.
  // Two separate but equal objects would give two attributes.
  bool operator==(const KeyTy &key) const { return key == value; }
  static OpaquePointerAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                             const KeyTy &key) {
    return new (allocator.allocate<OpaquePointerAttrStorage>()) OpaquePointerAttrStorage(key);
  }
  const void *value;
};

// Offset and strides are plain numbers in the key, so a dynamic entry is compared as its marker
// value and matches only another dynamic entry.
struct StridedLayoutAttrStorage : AttributeStorage {
  using KeyTy = std::tuple<int64_t, quarn::ArrayRef<int64_t>>;
  StridedLayoutAttrStorage(int64_t offset, quarn::ArrayRef<int64_t> strides)
      : offset(offset), strides(strides) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == offset && std::get<1>(key).equals(strides);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    // Covers both parts of the key, so layouts with the same strides and different offsets usually
    // land in different buckets.
    return quarn::hash_combine(std::get<0>(key), hashValueOf(std::get<1>(key)));
  }
  static StridedLayoutAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                             const KeyTy &key) {
    return new (allocator.allocate<StridedLayoutAttrStorage>())
        StridedLayoutAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  int64_t offset;
  quarn::ArrayRef<int64_t> strides;
};

// `size` counts elements and `rawData` holds their bytes: three i32 values give size 3 and 12
// bytes. The element type is in the key because equal bytes can mean different values; four zero
// bytes are one i32 or one f32.
struct DenseArrayAttrStorage : AttributeStorage {
  using KeyTy = std::tuple<Type, int64_t, quarn::ArrayRef<char>>;
  DenseArrayAttrStorage(Type elementType, int64_t size, quarn::ArrayRef<char> rawData)
      : elementType(elementType), size(size), rawData(rawData) {}
  bool operator==(const KeyTy &key) const {
    return std::get<0>(key) == elementType && std::get<1>(key) == size &&
           std::get<2>(key).equals(rawData);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    quarn::ArrayRef<char> raw = std::get<2>(key);
    // Hashes the raw bytes, in line with operator==, which compares bytes and not numbers. Two
    // float arrays that differ only in the sign of a zero are therefore distinct.
    return quarn::hash_combine(std::get<0>(key).getAsOpaquePointer(), std::get<1>(key),
                               quarn::hash_bytes(raw.data(), raw.size()));
  }
  static DenseArrayAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                          const KeyTy &key) {
    // Aligned for the widest element so the typed views can read in place.
    quarn::ArrayRef<char> raw = std::get<2>(key);
    char *copy = static_cast<char *>(allocator.allocate(raw.size(), alignof(double)));
    // An empty array may come with a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (!raw.empty()) std::memcpy(copy, raw.data(), raw.size());
    return new (allocator.allocate<DenseArrayAttrStorage>()) DenseArrayAttrStorage(
        std::get<0>(key), std::get<1>(key), quarn::ArrayRef<char>(copy, raw.size()));
  }
  Type elementType;
  int64_t size;
  quarn::ArrayRef<char> rawData;
};

/// How dense elements are read back.
enum class DenseElementKind : uint8_t { Integer, Index, Float };

/// One element (a splat) or all elements in row-major order, each in
/// `elementBytes` little-endian bytes.
struct DenseIntOrFPElementsAttrStorage : AttributeStorage {
  // Borrows `data` from the caller for the length of the lookup; construct makes the lasting copy.
  struct KeyTy {
    KeyTy(ShapedType type, quarn::ArrayRef<char> data, bool isSplat)
        : type(type), data(data), isSplat(isSplat) {}
    ShapedType type;
    quarn::ArrayRef<char> data;
    bool isSplat;
  };
  DenseIntOrFPElementsAttrStorage(ShapedType type, quarn::ArrayRef<char> data, bool isSplat);
  bool operator==(const KeyTy &key) const {
    // The flag is compared as well as the bytes. For a type with a single element, the splat form
    // and the full form hold the same bytes, so code that builds keys has to set the flag the same
    // way each time to get the same attribute.
    return key.type == type && key.isSplat == isSplat && key.data.equals(data);
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(key.type.getAsOpaquePointer(), key.isSplat,
                               quarn::hash_bytes(key.data.data(), key.data.size()));
  }
  static DenseIntOrFPElementsAttrStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                                    const KeyTy &key) {
    // Aligned for 64-bit words, whatever the element width, so the copy can be read a word at a
    // time.
    char *copy = static_cast<char *>(allocator.allocate(key.data.size(), alignof(uint64_t)));
    if (!key.data.empty()) std::memcpy(copy, key.data.data(), key.data.size());
    return new (allocator.allocate<DenseIntOrFPElementsAttrStorage>())
        DenseIntOrFPElementsAttrStorage(key.type, quarn::ArrayRef<char>(copy, key.data.size()),
                                        key.isSplat);
  }

  /// The element at `index` (any index for a splat).
  quarn::APInt readBits(int64_t index) const;

  ShapedType type;
  quarn::ArrayRef<char> data;
  bool isSplat;
  // This field and those below it are not in the key. They have to follow from the type, the data
  // and the splat flag alone, because a lookup with an equal key returns the existing object with
  // whatever values it has.
  DenseElementKind kind;
  bool isUnsigned;
  unsigned bitWidth;
  unsigned elementBytes;
  int64_t numElements;
  const quarn::fltSemantics *semantics;
};

/// The elements of a dense array, comma separated (printer of both forms).
template <typename T> void printDenseArrayElements(AsmPrinter &printer, quarn::ArrayRef<T> values);

} // namespace zolm::detail

#endif // ZOLM_LIB_IR_ATTRIBUTEDETAIL_H
