// Dialect loading, kinds and name tables

#include "zolm/IR/ZolmContext.h"

#include "AttributeDetail.h"
#include "TypeDetail.h"
#include "ZolmContextImpl.h"

#include "zolm/IR/BuiltinDialect.h"
#include "zolm/IR/Diagnostics.h"

#include "quarn/ErrorHandling.h"

#include <absl/strings/string_view.h>

#include <cassert>

using namespace zolm;

// Keeps the tables behind a context: loaded dialects, registered type and attribute kinds, and
// operation names. Construction loads the builtin dialect and then fills the shortcuts that depend
// on it. Loading a dialect runs its constructor under the recursive load mutex, publishes the
// result and only then applies the registry's extensions. The tables sit behind reader-writer
// locks that are released before constructors, extensions or name factories run, since those may
// call back into the context. Table entries are held through unique_ptr, so the pointers handed
// out survive growth of the tables.
ZolmContextImpl::~ZolmContextImpl() = default;

namespace {
/// Fills the shortcuts to frequent builtin kinds. Uses the uniquer directly:
/// the public getters read these very fields.
void cacheBuiltinKinds(ZolmContext *ctx, ZolmContextImpl &impl) {
  using detail::AttributeUniquer;
  using detail::TypeUniquer;
  impl.indexType = TypeUniquer::get<IndexType>(ctx);
  impl.f16Type = TypeUniquer::get<Float16Type>(ctx);
  impl.bf16Type = TypeUniquer::get<BFloat16Type>(ctx);
  impl.tf32Type = TypeUniquer::get<FloatTF32Type>(ctx);
  impl.f32Type = TypeUniquer::get<Float32Type>(ctx);
  impl.f64Type = TypeUniquer::get<Float64Type>(ctx);
  impl.noneType = TypeUniquer::get<NoneType>(ctx);
  impl.tokenType = TypeUniquer::get<TokenType>(ctx);
  auto integer = [&](unsigned width) {
    return TypeUniquer::get<IntegerType>(ctx, width, IntegerType::Signless);
  };
  impl.int1Type = integer(1);
  impl.int8Type = integer(8);
  impl.int16Type = integer(16);
  impl.int32Type = integer(32);
  impl.int64Type = integer(64);
  impl.int128Type = integer(128);
  impl.unitAttr = AttributeUniquer::get<UnitAttr>(ctx);
  // int1Type has to be set by now, since both booleans are one-bit integer attributes of that
  // type.
  impl.trueAttr = BoolAttr(IntegerAttr::get(impl.int1Type, quarn::APInt(1, 1)));
  impl.falseAttr = BoolAttr(IntegerAttr::get(impl.int1Type, quarn::APInt(1, 0)));
  impl.emptyDictionary = DictionaryAttr::getWithSorted(ctx, {});
  impl.emptyString = StringAttr::get(ctx, "");
}
} // namespace

// The uniquer pointer is taken from impl, so impl has to be initialized before it. The builtin
// dialect is loaded before its kinds are instantiated, because a kind must be registered before a
// type or attribute of it can be created.
ZolmContext::ZolmContext() : impl(std::make_unique<ZolmContextImpl>()), uniquer(&impl->uniquer) {
  impl->diagEngine = std::make_unique<DiagnosticEngine>();
  getOrLoadDialect<BuiltinDialect>();
  cacheBuiltinKinds(this, *impl);
}

// The delegated constructor has already loaded the builtin dialect, so appending the registry also
// runs the extensions meant for that dialect.
ZolmContext::ZolmContext(const DialectRegistry &registry) : ZolmContext() {
  appendDialectRegistry(registry);
}

ZolmContext::~ZolmContext() = default;


// Dialects


namespace {
/// Runs the registry's extensions for `dialect` that have not run in this
/// context yet. Called with the load mutex held.
void applyExtensions(ZolmContext *ctx, ZolmContextImpl &impl, Dialect *dialect) {
  // Index-based: an extension may load dialects or extend the registry.
  for (size_t i = 0; i < impl.registry.getExtensions().size(); ++i) {
    const DialectRegistry::Extension &extension = impl.registry.getExtensions()[i];
    if (extension.dialectName != std::string_view(dialect->getNamespace())) continue;
    // Recording the identity before the call keeps an extension that re-enters this function from
    // running a second time. The name test has to come first, or an extension for another dialect
    // would be marked as applied without having run.
    if (!impl.appliedExtensions.insert(extension.identity).second) continue;
    auto apply = extension.apply; // the registry may grow while it runs
    apply(ctx, dialect);
  }
}
} // namespace

// A null result means that the dialect is already being constructed further up this thread's
// stack; other threads wait on the load mutex instead. dialectsMutex is taken only around table
// accesses: it is not recursive, so holding it across ctor would deadlock a constructor that loads
// a dependency.
Dialect *ZolmContext::getOrLoadDialect(quarn::StringRef name, TypeID typeID,
                                       quarn::function_ref<std::unique_ptr<Dialect>()> ctor) {
  auto findLoaded = [&]() -> Dialect * {
    std::shared_lock<std::shared_mutex> lock(impl->dialectsMutex);
    auto it = impl->loadedDialects.find(absl::string_view(name.data(), name.size()));
    if (it == impl->loadedDialects.end()) return nullptr;
    assert(it->second->getTypeID() == typeID && "two dialect classes share a namespace");
    (void)typeID;
    return it->second.get();
  };
  if (Dialect *dialect = findLoaded()) return dialect;

  std::lock_guard<std::recursive_mutex> loadLock(impl->loadMutex);
  // Another thread may have finished loading the same dialect while this one waited for the mutex.
  if (Dialect *dialect = findLoaded()) return dialect;
  {
    std::unique_lock<std::shared_mutex> lock(impl->dialectsMutex);
    // A constructor asking for itself (directly or through a dependency)
    // gets null instead of endless recursion.
    if (!impl->loadingDialects.insert(std::string(name)).second) return nullptr;
  }
  std::unique_ptr<Dialect> dialect = ctor();
  Dialect *result = dialect.get();
  assert(result->getNamespace() == name && "dialect constructed with another namespace");
  {
    // Both changes share one lock, so no reader sees a moment when the dialect is neither loading
    // nor loaded.
    std::unique_lock<std::shared_mutex> lock(impl->dialectsMutex);
    impl->loadingDialects.erase(std::string(name));
    impl->loadedDialects.emplace(std::string(name), std::move(dialect));
  }
  // Comes after publication, so an extension can find the dialect in the table. The load mutex is
  // still held, as applyExtensions requires.
  applyExtensions(this, *impl, result);
  return result;
}

Dialect *ZolmContext::getOrLoadDialect(quarn::StringRef name) {
  if (Dialect *dialect = getLoadedDialect(name)) return dialect;
  const DialectAllocatorFunction *allocator;
  {
    std::lock_guard<std::recursive_mutex> loadLock(impl->loadMutex);
    allocator = impl->registry.getDialectAllocator(name);
    if (!allocator) return nullptr;
  }
  return (*allocator)(this);
}

Dialect *ZolmContext::getLoadedDialect(quarn::StringRef name) const {
  std::shared_lock<std::shared_mutex> lock(impl->dialectsMutex);
  auto it = impl->loadedDialects.find(absl::string_view(name.data(), name.size()));
  return it == impl->loadedDialects.end() ? nullptr : it->second.get();
}

// Returns a snapshot in name order, as loadedDialects is a std::map. appendDialectRegistry depends
// on the copy, because extensions may load more dialects while it iterates.
quarn::SmallVector<Dialect *, 8> ZolmContext::getLoadedDialects() const {
  std::shared_lock<std::shared_mutex> lock(impl->dialectsMutex);
  quarn::SmallVector<Dialect *, 8> result;
  for (auto &entry : impl->loadedDialects) result.push_back(entry.second.get());
  return result;
}

// Holds from just before the constructor runs until the dialect is published, so it is already
// false while the extensions run.
bool ZolmContext::isDialectLoading(quarn::StringRef name) const {
  std::shared_lock<std::shared_mutex> lock(impl->dialectsMutex);
  return impl->loadingDialects.contains(absl::string_view(name.data(), name.size()));
}

void ZolmContext::appendDialectRegistry(const DialectRegistry &registry) {
  std::lock_guard<std::recursive_mutex> loadLock(impl->loadMutex);
  registry.appendTo(impl->registry);
  // Dialects loaded earlier have not seen the new extensions; appliedExtensions filters out those
  // that already ran. A dialect loaded by an extension during this loop is not in the snapshot but
  // gets its extensions in getOrLoadDialect.
  for (Dialect *dialect : getLoadedDialects()) applyExtensions(this, *impl, dialect);
}

const DialectRegistry &ZolmContext::getDialectRegistry() const { return impl->registry; }

void ZolmContext::allowUnregisteredDialects(bool allow) { impl->allowUnregistered = allow; }
bool ZolmContext::allowsUnregisteredDialects() const { return impl->allowUnregistered; }


// Kinds and storage


DiagnosticEngine &ZolmContext::getDiagEngine() { return *impl->diagEngine; }

namespace {
// The multiplication carries the varying address bits upward, since the low bits of an aligned
// pointer hardly differ. The shift keeps the top six of 64 bits, giving 0 to 63, so the remainder
// by 64 changes nothing. Raising kKindCacheSize without lowering the shift would leave the extra
// slots unused.
size_t kindCacheSlot(TypeID typeID) {
  auto bits = uint64_t(reinterpret_cast<uintptr_t>(typeID.getAsOpaquePointer()));
  return size_t((bits * 0x9e3779b97f4a7c15ull) >> 58) % ZolmContextImpl::kKindCacheSize;
}

// Two ids can share a slot, so a cached kind counts only if its own id matches; otherwise the
// table decides and the kind found there overwrites the slot. The release store pairs with the
// acquire load, so a thread that reads the pointer also sees the finished kind behind it.
template <typename Kind>
const Kind *lookupKind(std::atomic<const Kind *> *cache, std::shared_mutex &mutex,
                       const absl::flat_hash_map<TypeID, std::unique_ptr<Kind>> &kinds,
                       TypeID typeID) {
  std::atomic<const Kind *> &slot = cache[kindCacheSlot(typeID)];
  if (const Kind *cached = slot.load(std::memory_order_acquire);
      cached && cached->getTypeID() == typeID)
    return cached;
  const Kind *found = nullptr;
  {
    std::shared_lock<std::shared_mutex> lock(mutex);
    auto it = kinds.find(typeID);
    if (it != kinds.end()) found = it->second.get();
  }
  // A miss is not cached, so a kind registered later is still found by the next lookup.
  if (found) slot.store(found, std::memory_order_release);
  return found;
}
} // namespace

const AbstractType *ZolmContext::lookupAbstractType(TypeID typeID) const {
  return lookupKind(impl->typeCache, impl->kindsMutex, impl->abstractTypes, typeID);
}

const AbstractAttribute *ZolmContext::lookupAbstractAttribute(TypeID typeID) const {
  return lookupKind(impl->attributeCache, impl->kindsMutex, impl->abstractAttributes, typeID);
}

AbstractType *ZolmContext::lookupMutableAbstractType(TypeID typeID) {
  return const_cast<AbstractType *>(lookupAbstractType(typeID));
}

AbstractAttribute *ZolmContext::lookupMutableAbstractAttribute(TypeID typeID) {
  return const_cast<AbstractAttribute *>(lookupAbstractAttribute(typeID));
}

// The order follows the hash table, so callers must not rely on it.
quarn::SmallVector<const AbstractAttribute *, 8>
ZolmContext::getAttributeKinds(const Dialect &dialect) const {
  std::shared_lock<std::shared_mutex> lock(impl->kindsMutex);
  quarn::SmallVector<const AbstractAttribute *, 8> kinds;
  for (auto &entry : impl->abstractAttributes)
    if (&entry.second->getDialect() == &dialect) kinds.push_back(entry.second.get());
  return kinds;
}

// The first registration of an id wins: try_emplace leaves its argument alone when the key exists,
// and the duplicate is destroyed on return. Replacing the entry instead would leave dangling
// pointers in typeCache.
void ZolmContext::registerType(std::unique_ptr<AbstractType> type) {
  std::unique_lock<std::shared_mutex> lock(impl->kindsMutex);
  TypeID id = type->getTypeID();
  impl->abstractTypes.try_emplace(id, std::move(type));
}

void ZolmContext::registerAttribute(std::unique_ptr<AbstractAttribute> attr) {
  std::unique_lock<std::shared_mutex> lock(impl->kindsMutex);
  TypeID id = attr->getTypeID();
  impl->abstractAttributes.try_emplace(id, std::move(attr));
}

const AbstractType &AbstractType::lookup(TypeID typeID, ZolmContext *ctx) {
  if (const AbstractType *type = ctx->lookupAbstractType(typeID)) return *type;
  quarn::report_fatal_error("creating a type of a kind that is not registered in this context: "
                            "the dialect that defines it was never loaded");
}

const AbstractAttribute &AbstractAttribute::lookup(TypeID typeID, ZolmContext *ctx) {
  if (const AbstractAttribute *attr = ctx->lookupAbstractAttribute(typeID)) return *attr;
  quarn::report_fatal_error("creating an attribute of a kind that is not registered in this "
                            "context: the dialect that defines it was never loaded");
}


// Operation names


void *ZolmContext::lookupOperationNameImpl(quarn::StringRef name) const {
  std::shared_lock<std::shared_mutex> lock(impl->opNamesMutex);
  auto it = impl->opNames.find(absl::string_view(name.data(), name.size()));
  return it == impl->opNames.end() ? nullptr : it->second.get();
}

void *ZolmContext::getOrInsertOperationNameImpl(quarn::StringRef name,
                                                quarn::function_ref<OwnedOpName()> factory) {
  if (void *existing = lookupOperationNameImpl(name)) return existing;
  // Built outside the lock: the factory interns strings and looks up dialects.
  OwnedOpName created = factory();
  std::unique_lock<std::shared_mutex> lock(impl->opNamesMutex);
  // The name may have been added or registered while the factory ran. The existing entry is then
  // kept and the spare one destroyed, so callers racing on a name get the same pointer.
  auto [it, inserted] = impl->opNames.try_emplace(std::string(name), std::move(created));
  return it->second.get();
}

void ZolmContext::registerOperationImpl(quarn::StringRef name, TypeID typeID, OwnedOpName entry) {
  std::unique_lock<std::shared_mutex> lock(impl->opNamesMutex);
  if (impl->registeredOps.contains(typeID)) return; // registered once, first wins
  // Taken before entry is moved from; moving a unique_ptr leaves its object in place, so the
  // address stays good for the two registration tables, which do not own it.
  void *raw = entry.get();
  auto it = impl->opNames.find(absl::string_view(name.data(), name.size()));
  if (it != impl->opNames.end()) {
    impl->replacedOpNames.push_back(std::move(it->second));
    // Lookups by name give the registered entry from here on, while names resolved earlier keep
    // pointing at the old one.
    it->second = std::move(entry);
  } else {
    impl->opNames.emplace(std::string(name), std::move(entry));
  }
  impl->registeredOps.emplace(typeID, raw);
  impl->registeredOpsInOrder.push_back(raw);
}

void *ZolmContext::lookupRegisteredOperationImpl(TypeID typeID) const {
  std::shared_lock<std::shared_mutex> lock(impl->opNamesMutex);
  auto it = impl->registeredOps.find(typeID);
  return it == impl->registeredOps.end() ? nullptr : it->second;
}

// Copies from the vector because the hash tables would lose the order of registration.
quarn::SmallVector<void *, 0> ZolmContext::getRegisteredOperationsImpl() const {
  std::shared_lock<std::shared_mutex> lock(impl->opNamesMutex);
  quarn::SmallVector<void *, 0> result;
  result.append(impl->registeredOpsInOrder.begin(), impl->registeredOpsInOrder.end());
  return result;
}


// External interface models


void AbstractType::attachInterface(TypeID interfaceID, void *conceptPtr,
                                   detail::InterfaceMap::Deleter deleter) {
  // The dialect is told before the model enters the map. conceptPtr arrives as a void pointer,
  // which cannot be deleted as such, so its deleter is handed over with it.
  dialect->handleAdditionOfUndefinedPromisedInterface(typeID, interfaceID);
  interfaceMap.insert(interfaceID, conceptPtr, deleter);
}

void AbstractAttribute::attachInterface(TypeID interfaceID, void *conceptPtr,
                                        detail::InterfaceMap::Deleter deleter) {
  dialect->handleAdditionOfUndefinedPromisedInterface(typeID, interfaceID);
  interfaceMap.insert(interfaceID, conceptPtr, deleter);
}
