// Uniqued storage in a context arena
//
// Every type, attribute and affine expression is one storage object, created
// once per distinct key and compared by address afterwards. The uniquer finds
// or creates storage by (kind TypeID, key hash, key equality); storage lives
// in a bump arena owned by the uniquer and dies with it.
//
// A parametric storage class provides:
//   using KeyTy = ...;                                  // the parameters
//   static Storage *construct(StorageAllocator &, const KeyTy &);
//   bool operator==(const KeyTy &) const;
// and optionally
//   static quarn::hash_code hashKey(const KeyTy &);     // default hash_value
//   static KeyTy getKey(Args...);                       // default KeyTy(args)
// `construct` copies whatever the key only references (arrays, strings) into
// the allocator. It must not call back into the uniquer: it runs under the
// uniquer's lock. Storage that is not trivially destructible is destroyed
// with the uniquer.
//
// Lookups are safe from many threads at once: a hit takes one shared lock and
// allocates nothing; a miss takes the exclusive lock of one shard only.

#ifndef ZOLM_IR_STORAGEUNIQUER_H
#define ZOLM_IR_STORAGEUNIQUER_H

#include "zolm/IR/TypeID.h"

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/STLExtras.h"
#include "quarn/StringRef.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zolm {
namespace detail {
struct StorageUniquerImpl;
class BumpArena;

/// The published tables behind lookups. A hit reads them without any lock
/// (see StorageUniquer.cpp for the publication protocol); they live in this
/// header so that the hit path inlines into each kind's `get`.
struct UniquerTable {
  /// A `StorageUniquer::BaseStorage`'s address in the low 48 bits (where
  /// user-space addresses lie), a tag of its hash above them; zero when
  /// empty. Eight bytes a slot keep large tables within the cache, and the
  /// tag lets a probe pass most other keys without reading their storage.
  using Slot = std::atomic<uint64_t>;
  size_t mask;
  Slot *slots;
};
inline constexpr unsigned kUniquerShards = 16;
inline unsigned uniquerShardIndex(uint64_t hash) { return unsigned(hash >> 59) & (kUniquerShards - 1); }
/// Probes start from bits other than the shard selector's.
inline size_t uniquerSlotIndex(uint64_t hash, size_t mask) { return size_t(hash ^ (hash >> 29)) & mask; }
inline constexpr unsigned kUniquerTagShift = 48;
inline constexpr uint64_t kUniquerAddressMask = (uint64_t(1) << kUniquerTagShift) - 1;
/// Mixed from the whole hash: keys that differ only in low bits (the
/// line-ordered hashes of locations) still get different tags.
inline uint64_t uniquerTag(uint64_t hash) {
  return ((hash * 0x9e3779b97f4a7c15ull) >> kUniquerTagShift) << kUniquerTagShift;
}
inline const void *uniquerSlotStorage(uint64_t slot) {
  return reinterpret_cast<const void *>(uintptr_t(slot & kUniquerAddressMask));
}
struct alignas(64) UniquerShardHead {
  std::atomic<const UniquerTable *> table{nullptr};
};

template <typename Storage, typename = void> struct HasHashKey : std::false_type {};
template <typename Storage>
struct HasHashKey<Storage, std::void_t<decltype(Storage::hashKey(
                               std::declval<const typename Storage::KeyTy &>()))>>
    : std::true_type {};
} // namespace detail

class StorageUniquer {
public:
  /// Allocation inside the uniquer's arena; memory is freed with the uniquer.
  class StorageAllocator {
  public:
    void *allocate(size_t size, size_t alignment);
    template <typename T> T *allocate() {
      return static_cast<T *>(allocate(sizeof(T), alignof(T)));
    }

    /// Copies the elements into the arena (trivially copyable elements only:
    /// nothing in the arena is destroyed element by element).
    template <typename T> quarn::ArrayRef<T> copyInto(quarn::ArrayRef<T> elements) {
      static_assert(std::is_trivially_copyable_v<T>, "arena arrays are copied bytewise");
      if (elements.empty()) return {};
      auto *result = static_cast<T *>(allocate(elements.size() * sizeof(T), alignof(T)));
      std::memcpy(static_cast<void *>(result), elements.data(), elements.size() * sizeof(T));
      return quarn::ArrayRef<T>(result, elements.size());
    }
    /// Copies the characters plus a terminating NUL into the arena.
    quarn::StringRef copyInto(quarn::StringRef str);

  private:
    friend class StorageUniquer;
    explicit StorageAllocator(detail::BumpArena &arena) : arena(arena) {}
    detail::BumpArena &arena;
  };

  /// Base of every uniqued storage class.
  class BaseStorage {
  protected:
    BaseStorage() = default;

  private:
    friend class StorageUniquer;
    /// Set before the storage is published: lookups check it before calling
    /// the kind's equality on the storage.
    TypeID kind;
  };

  StorageUniquer();
  ~StorageUniquer();
  StorageUniquer(const StorageUniquer &) = delete;
  StorageUniquer &operator=(const StorageUniquer &) = delete;

  /// Records that `id` names a parametric kind (a programmer check: getting
  /// storage of an unregistered kind asserts).
  template <typename Storage> void registerParametricStorageType(TypeID id) {
    registerParametricStorageTypeImpl(id);
  }
  bool isParametricStorageRegistered(TypeID id) const;

  /// Creates the one storage object of a singleton kind; `initFn` runs once on it.
  template <typename Storage>
  void registerSingletonStorageType(TypeID id,
                                    quarn::function_ref<void(Storage *)> initFn = {}) {
    auto ctorFn = [&](StorageAllocator &allocator) -> BaseStorage * {
      auto *storage = new (allocator.allocate<Storage>()) Storage();
      if (initFn) initFn(storage);
      return storage;
    };
    registerSingletonImpl(id, ctorFn, destructorFor<Storage>());
  }
  bool isSingletonStorageRegistered(TypeID id) const;

  /// The storage of a singleton kind (registered before).
  template <typename Storage> Storage *get(TypeID id) {
    return static_cast<Storage *>(getSingletonImpl(id));
  }

  /// Finds or creates the storage of kind `id` whose key is made from `args`.
  /// `initFn` runs once on new storage, before any other thread can see it.
  template <typename Storage, typename... Args>
  Storage *get(quarn::function_ref<void(Storage *)> initFn, TypeID id, Args &&...args) {
    using KeyTy = typename Storage::KeyTy;
    const KeyTy key = getKey<Storage>(std::forward<Args>(args)...);
    uint64_t hashValue = mixKind(id, hashKey<Storage>(key));
    if (Storage *hit = findPublished<Storage>(id, hashValue, key)) return hit;
    auto isEqual = [&key, id](const BaseStorage *existing) {
      return existing->kind == id && static_cast<const Storage &>(*existing) == key;
    };
    auto ctorFn = [&](StorageAllocator &allocator) -> BaseStorage * {
      Storage *storage = Storage::construct(allocator, key);
      if (initFn) initFn(storage);
      return storage;
    };
    return static_cast<Storage *>(
        getParametricImpl(id, hashValue, isEqual, ctorFn, destructorFor<Storage>()));
  }

  /// Makes room for `count` more storages of kind `id` with keys like the
  /// one made from `args`. Kinds whose related keys hash near each other (the
  /// locations of one file) fill one part of the table, which then grows
  /// once instead of doubling all along.
  template <typename Storage, typename... Args>
  void reserve(TypeID id, size_t count, Args &&...args) {
    const typename Storage::KeyTy key = getKey<Storage>(std::forward<Args>(args)...);
    reserveImpl(mixKind(id, hashKey<Storage>(key)), count);
  }

  /// Raw arena access for storage that is built outside `get`.
  StorageAllocator getAllocator();

  /// Number of parametric storage objects created so far (tests, statistics).
  size_t getNumParametricStorages() const;

private:
  using DestructorFn = void (*)(BaseStorage *);

  /// The lock-free hit path: the published storage equal to `key`, or null
  /// (a miss, which the caller re-checks under the shard's lock).
  template <typename Storage>
  Storage *findPublished(TypeID id, uint64_t hashValue, const typename Storage::KeyTy &key) const {
    const detail::UniquerTable *table =
        shardHeads[detail::uniquerShardIndex(hashValue)].table.load(std::memory_order_acquire);
    if (!table) return nullptr;
    uint64_t tag = detail::uniquerTag(hashValue);
    for (size_t i = detail::uniquerSlotIndex(hashValue, table->mask);; i = (i + 1) & table->mask) {
      uint64_t slot = table->slots[i].load(std::memory_order_acquire);
      if (!slot) return nullptr;
      if ((slot & ~detail::kUniquerAddressMask) != tag) continue;
      const auto *storage = static_cast<const BaseStorage *>(detail::uniquerSlotStorage(slot));
      if (storage->kind == id && static_cast<const Storage &>(*storage) == key)
        return static_cast<Storage *>(const_cast<BaseStorage *>(storage));
    }
  }
  template <typename Storage> static DestructorFn destructorFor() {
    if constexpr (std::is_trivially_destructible_v<Storage>)
      return nullptr;
    else
      return [](BaseStorage *storage) { static_cast<Storage *>(storage)->~Storage(); };
  }

  template <typename Storage, typename... Args>
  static typename Storage::KeyTy getKey(Args &&...args) {
    if constexpr (requires { Storage::getKey(std::forward<Args>(args)...); })
      return Storage::getKey(std::forward<Args>(args)...);
    else
      return typename Storage::KeyTy(std::forward<Args>(args)...);
  }
  template <typename Storage> static uint64_t hashKey(const typename Storage::KeyTy &key) {
    if constexpr (detail::HasHashKey<Storage>::value) {
      return uint64_t(Storage::hashKey(key));
    } else {
      using quarn::hash_value;
      return uint64_t(hash_value(key));
    }
  }
  /// Folds the kind into the key hash so that one table serves all kinds.
  static uint64_t mixKind(TypeID id, uint64_t keyHash) {
    uint64_t kind = uint64_t(reinterpret_cast<uintptr_t>(id.getAsOpaquePointer()));
    return keyHash ^ (kind * 0x9E3779B97F4A7C15ull);
  }

  void registerParametricStorageTypeImpl(TypeID id);
  void reserveImpl(uint64_t hashValue, size_t count);
  BaseStorage *getParametricImpl(TypeID id, uint64_t hashValue,
                                 quarn::function_ref<bool(const BaseStorage *)> isEqual,
                                 quarn::function_ref<BaseStorage *(StorageAllocator &)> ctorFn,
                                 DestructorFn destructor);
  void registerSingletonImpl(TypeID id,
                             quarn::function_ref<BaseStorage *(StorageAllocator &)> ctorFn,
                             DestructorFn destructor);
  BaseStorage *getSingletonImpl(TypeID id);

  std::unique_ptr<detail::StorageUniquerImpl> impl;
  /// The shard heads inside `impl`, for the inline hit path.
  detail::UniquerShardHead *shardHeads;
};

} // namespace zolm

#endif // ZOLM_IR_STORAGEUNIQUER_H
