// Dialect constructors and extensions

#include "zolm/IR/DialectRegistry.h"

#include <algorithm>

using namespace zolm;

// Collects dialect constructors by name, and extension callbacks to be applied to dialects,
// without constructing or changing a dialect itself. Both collections keep the first entry: a
// repeated name or extension identity is ignored, so registration code may run more than once.
void DialectRegistry::insert(TypeID typeID, quarn::StringRef name,
                             DialectAllocatorFunction ctor) {
  registry.try_emplace(name.str(), typeID, std::move(ctor));
}

const DialectAllocatorFunction *DialectRegistry::getDialectAllocator(quarn::StringRef name) const {
  auto it = registry.find(std::string_view(name));
  // The pointer refers to the stored entry, so it is usable only while the registry keeps that
  // entry; null means the name is unknown.
  return it == registry.end() ? nullptr : &it->second.second;
}

quarn::SmallVector<quarn::StringRef, 8> DialectRegistry::getDialectNames() const {
  quarn::SmallVector<quarn::StringRef, 8> names;
  // The names are views of the registry's own keys and must not outlive them.
  for (auto &entry : registry) names.push_back(entry.first);
  return names;
}

void DialectRegistry::addExtension(quarn::StringRef dialectName, ExtensionFn fn) {
  // The function's address serves as its identity, so adding the same function again has no
  // effect, even under another dialect name.
  addExtensionImpl(dialectName, reinterpret_cast<const void *>(fn),
                   [fn](ZolmContext *ctx, Dialect *dialect) { fn(ctx, dialect); });
}

void DialectRegistry::addExtensionImpl(quarn::StringRef dialectName, const void *identity,
                                       std::function<void(ZolmContext *, Dialect *)> apply) {
  if (hasExtension(identity)) return;
  extensions.push_back(Extension{dialectName.str(), identity, std::move(apply)});
}

bool DialectRegistry::hasExtension(const void *identity) const {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const Extension &e) { return e.identity == identity; });
}

void DialectRegistry::appendTo(DialectRegistry &destination) const {
  // Going through insert and addExtensionImpl means that entries already in the destination win
  // over those copied in.
  for (auto &entry : registry)
    destination.insert(entry.second.first, entry.first, entry.second.second);
  for (const Extension &extension : extensions)
    destination.addExtensionImpl(extension.dialectName, extension.identity, extension.apply);
}
