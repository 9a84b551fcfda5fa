// Sharded, arena-backed uniquing
//
// All parametric kinds share one table split into shards by hash. A hit is
// lock-free: one acquire load of the shard's table, then a linear probe that
// compares hashes and kinds and calls the kind's equality, without
// allocating. Only a miss takes the shard's mutex.


#include "zolm/IR/StorageUniquer.h"

#include "quarn/ErrorHandling.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <memory>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

using namespace zolm;


// BumpArena


namespace zolm::detail {
/// Slabs that grow geometrically up to a cap; a request larger than a slab
/// gets a slab of its own. A shared arena is thread-safe; an unshared one is
/// for callers that hold a lock of their own around it.
class BumpArena {
public:
  explicit BumpArena(bool shared) : shared(shared) {}
  BumpArena(const BumpArena &) = delete;
  BumpArena &operator=(const BumpArena &) = delete;
  ~BumpArena() {
    for (char *slab : slabs) std::free(slab);
  }

  void *allocate(size_t size, size_t alignment) {
    assert(alignment && (alignment & (alignment - 1)) == 0 && "alignment is a power of two");
    if (!shared) return allocateUnlocked(size, alignment);
    std::lock_guard<std::mutex> lock(mutex);
    return allocateUnlocked(size, alignment);
  }

private:
  static constexpr size_t kMinSlab = 4096;
  static constexpr size_t kMaxSlab = size_t(1) << 20;

  void *allocateUnlocked(size_t size, size_t alignment) {
    if (size == 0) size = 1;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(cur) + alignment - 1) & ~(alignment - 1);
    if (cur && aligned + size <= reinterpret_cast<uintptr_t>(end)) {
      cur = reinterpret_cast<char *>(aligned + size);
      return reinterpret_cast<void *>(aligned);
    }
    size_t padded = size + alignment;
    if (padded > kMaxSlab / 2) {
      // Large requests get their own slab so the current one keeps its space.
      char *slab = newSlab(padded);
      uintptr_t p = (reinterpret_cast<uintptr_t>(slab) + alignment - 1) & ~(alignment - 1);
      return reinterpret_cast<void *>(p);
    }
    size_t slabSize = std::min(kMaxSlab, kMinSlab << std::min<size_t>(slabs.size() / 2, 10));
    slabSize = std::max(slabSize, padded);
    cur = newSlab(slabSize);
    end = cur + slabSize;
    aligned = (reinterpret_cast<uintptr_t>(cur) + alignment - 1) & ~(alignment - 1);
    cur = reinterpret_cast<char *>(aligned + size);
    return reinterpret_cast<void *>(aligned);
  }

  char *newSlab(size_t size) {
    char *slab = static_cast<char *>(std::malloc(size));
    if (!slab) quarn::report_fatal_error("out of memory in the context arena");
    slabs.push_back(slab);
    return slab;
  }

  bool shared;
  std::mutex mutex;
  std::vector<char *> slabs;
  char *cur = nullptr;
  char *end = nullptr;
};
} // namespace zolm::detail

void *StorageUniquer::StorageAllocator::allocate(size_t size, size_t alignment) {
  return arena.allocate(size, alignment);
}

quarn::StringRef StorageUniquer::StorageAllocator::copyInto(quarn::StringRef str) {
  char *result = static_cast<char *>(allocate(str.size() + 1, 1));
  if (!str.empty()) std::memcpy(result, str.data(), str.size());
  result[str.size()] = '\0';
  return quarn::StringRef(result, str.size());
}


// StorageUniquerImpl


namespace {
using detail::UniquerTable;

/// Publication protocol: a writer (holding the shard mutex) fills an empty
/// slot with the storage's address and tag in one release store; a reader
/// loads the slot with acquire order, so a non-empty slot comes with the
/// storage's fields. A full table is replaced by a larger copy published the
/// same way. Replaced tables stay alive until the uniquer dies, so a reader
/// may finish probing an old one: it can only miss, and misses are checked
/// again under the mutex.
struct OwnedTable {
  explicit OwnedTable(size_t capacity) : slots(new UniquerTable::Slot[capacity]) {
    for (size_t i = 0; i < capacity; ++i) slots[i].store(0, std::memory_order_relaxed);
    table.mask = capacity - 1;
    table.slots = slots.get();
  }
  std::unique_ptr<UniquerTable::Slot[]> slots;
  UniquerTable table;
};

struct alignas(64) Shard {
  std::mutex mutex;
  /// Written under the mutex only; atomic for the statistics.
  std::atomic<size_t> size{0};
  std::vector<std::unique_ptr<OwnedTable>> tables;
  /// Every storage of the shard with its full hash, in insertion order: the
  /// slots keep only a tag, and growing needs the rest.
  std::vector<std::pair<uint64_t, const void *>> entries;
  /// New storage, allocated under the mutex: a miss then takes no
  /// lock besides the shard's.
  detail::BumpArena arena{/*shared=*/false};

  /// `isEqual` checks the kind as well as the key.
  static StorageUniquer::BaseStorage *
  find(const UniquerTable *t, uint64_t hash,
       quarn::function_ref<bool(const StorageUniquer::BaseStorage *)> isEqual) {
    if (!t) return nullptr;
    uint64_t tag = detail::uniquerTag(hash);
    for (size_t i = detail::uniquerSlotIndex(hash, t->mask);; i = (i + 1) & t->mask) {
      uint64_t slot = t->slots[i].load(std::memory_order_acquire);
      if (!slot) return nullptr;
      if ((slot & ~detail::kUniquerAddressMask) != tag) continue;
      auto *storage = static_cast<StorageUniquer::BaseStorage *>(
          const_cast<void *>(detail::uniquerSlotStorage(slot)));
      if (isEqual(storage)) return storage;
    }
  }

  /// Called with the mutex held.
  void insert(detail::UniquerShardHead &head, uint64_t hash, const void *storage) {
    const UniquerTable *current = head.table.load(std::memory_order_relaxed);
    size_t count = size.load(std::memory_order_relaxed);
    if (!current || (count + 1) * 2 > current->mask + 1)
      current = grow(head, current ? 2 * (current->mask + 1) : 64);
    place(*current, hash, storage);
    entries.emplace_back(hash, storage);
    size.store(count + 1, std::memory_order_relaxed);
  }

  /// Publishes a copy of the table with `capacity` slots (a power of two);
  /// called with the mutex held.
  const UniquerTable *grow(detail::UniquerShardHead &head, size_t capacity) {
    auto grown = std::make_unique<OwnedTable>(capacity);
    // Rehashing from the entries touches no storage.
    for (const auto &[hash, storage] : entries) place(grown->table, hash, storage);
    head.table.store(&grown->table, std::memory_order_release);
    tables.push_back(std::move(grown));
    return &tables.back()->table;
  }

  static void place(const UniquerTable &t, uint64_t hash, const void *storage) {
    size_t i = detail::uniquerSlotIndex(hash, t.mask);
    while (t.slots[i].load(std::memory_order_relaxed)) i = (i + 1) & t.mask;
    t.slots[i].store(detail::uniquerTag(hash) | uint64_t(reinterpret_cast<uintptr_t>(storage)),
                     std::memory_order_release);
  }
};

struct Destructible {
  StorageUniquer::BaseStorage *storage;
  void (*destructor)(StorageUniquer::BaseStorage *);
};
} // namespace

namespace zolm::detail {
struct StorageUniquerImpl {
  BumpArena arena{/*shared=*/true};
  detail::UniquerShardHead heads[detail::kUniquerShards];
  Shard shards[detail::kUniquerShards];

  mutable std::shared_mutex kindMutex;
  absl::flat_hash_set<TypeID> parametricKinds;
  absl::flat_hash_map<TypeID, StorageUniquer::BaseStorage *> singletons;

  std::mutex destructorMutex;
  std::vector<Destructible> destructibles;

  void recordDestructor(StorageUniquer::BaseStorage *storage,
                        void (*destructor)(StorageUniquer::BaseStorage *)) {
    if (!destructor) return;
    std::lock_guard<std::mutex> lock(destructorMutex);
    destructibles.push_back({storage, destructor});
  }

  ~StorageUniquerImpl() {
    // Newest first: a storage may refer to older ones, never to newer ones.
    for (auto it = destructibles.rbegin(); it != destructibles.rend(); ++it)
      it->destructor(it->storage);
  }
};
} // namespace zolm::detail


// StorageUniquer


StorageUniquer::StorageUniquer()
    : impl(std::make_unique<detail::StorageUniquerImpl>()), shardHeads(impl->heads) {}
StorageUniquer::~StorageUniquer() = default;

StorageUniquer::StorageAllocator StorageUniquer::getAllocator() {
  return StorageAllocator(impl->arena);
}

size_t StorageUniquer::getNumParametricStorages() const {
  size_t count = 0;
  for (const Shard &shard : impl->shards) count += shard.size.load(std::memory_order_relaxed);
  return count;
}

void StorageUniquer::registerParametricStorageTypeImpl(TypeID id) {
  std::unique_lock<std::shared_mutex> lock(impl->kindMutex);
  impl->parametricKinds.insert(id);
}

bool StorageUniquer::isParametricStorageRegistered(TypeID id) const {
  std::shared_lock<std::shared_mutex> lock(impl->kindMutex);
  return impl->parametricKinds.contains(id);
}

StorageUniquer::BaseStorage *StorageUniquer::getParametricImpl(
    TypeID id, uint64_t hashValue, quarn::function_ref<bool(const BaseStorage *)> isEqual,
    quarn::function_ref<BaseStorage *(StorageAllocator &)> ctorFn, DestructorFn destructor) {
  assert(isParametricStorageRegistered(id) && "storage of a kind that was never registered");
  unsigned shardIndex = detail::uniquerShardIndex(hashValue);
  Shard &shard = impl->shards[shardIndex];
  detail::UniquerShardHead &head = impl->heads[shardIndex];
  std::lock_guard<std::mutex> lock(shard.mutex);
  // Another thread may have inserted the same key since the lock-free probe.
  if (BaseStorage *hit =
          Shard::find(head.table.load(std::memory_order_relaxed), hashValue, isEqual))
    return hit;
  StorageAllocator allocator(shard.arena);
  BaseStorage *storage = ctorFn(allocator);
  if (reinterpret_cast<uintptr_t>(storage) & ~detail::kUniquerAddressMask)
    quarn::report_fatal_error("uniqued storage above the 48-bit address range");
  impl->recordDestructor(storage, destructor);
  storage->kind = id;
  shard.insert(head, hashValue, storage);
  return storage;
}

void StorageUniquer::reserveImpl(uint64_t hashValue, size_t count) {
  unsigned shardIndex = detail::uniquerShardIndex(hashValue);
  Shard &shard = impl->shards[shardIndex];
  detail::UniquerShardHead &head = impl->heads[shardIndex];
  std::lock_guard<std::mutex> lock(shard.mutex);
  // The capacity `insert` would reach, at most half full.
  size_t capacity = 64;
  while (capacity < 2 * (shard.size.load(std::memory_order_relaxed) + count)) capacity *= 2;
  const UniquerTable *current = head.table.load(std::memory_order_relaxed);
  if (!current || current->mask + 1 < capacity) shard.grow(head, capacity);
  // Geometric, so that many small reservations stay linear.
  size_t entries = shard.entries.size() + count;
  if (shard.entries.capacity() < entries)
    shard.entries.reserve(std::max(entries, 2 * shard.entries.capacity()));
}

void StorageUniquer::registerSingletonImpl(
    TypeID id, quarn::function_ref<BaseStorage *(StorageAllocator &)> ctorFn,
    DestructorFn destructor) {
  {
    std::shared_lock<std::shared_mutex> lock(impl->kindMutex);
    if (impl->singletons.contains(id)) return;
  }
  // Construct outside the kind lock: the init function may look up the
  // kind's registration record, which takes other locks.
  StorageAllocator allocator(impl->arena);
  BaseStorage *storage = ctorFn(allocator);
  std::unique_lock<std::shared_mutex> lock(impl->kindMutex);
  if (!impl->singletons.emplace(id, storage).second) {
    if (destructor) destructor(storage);
    return;
  }
  impl->recordDestructor(storage, destructor);
}

bool StorageUniquer::isSingletonStorageRegistered(TypeID id) const {
  std::shared_lock<std::shared_mutex> lock(impl->kindMutex);
  return impl->singletons.contains(id);
}

StorageUniquer::BaseStorage *StorageUniquer::getSingletonImpl(TypeID id) {
  std::shared_lock<std::shared_mutex> lock(impl->kindMutex);
  auto it = impl->singletons.find(id);
  assert(it != impl->singletons.end() && "singleton storage of a kind that was never registered");
  return it == impl->singletons.end() ? nullptr : it->second;
}
