// Ids resolved from qualified names

#include "zolm/IR/TypeID.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/string_view.h>

#include <memory>
#include <mutex>
#include <string>

using namespace zolm;

namespace {
/// The process-wide table behind getFromName. Its entries are never freed
/// before exit: ids must outlive every context that recorded them.
struct NamedTypeIDTable {
  std::mutex mutex;
  absl::flat_hash_map<std::string, std::unique_ptr<detail::TypeIDStorage>> ids;
};
NamedTypeIDTable &getNamedTypeIDTable() {
  static NamedTypeIDTable table;
  return table;
}
} // namespace

TypeID TypeID::getFromName(quarn::StringRef qualifiedName) {
  NamedTypeIDTable &table = getNamedTypeIDTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  std::unique_ptr<detail::TypeIDStorage> &slot = table.ids[absl::string_view(qualifiedName.data(), qualifiedName.size())];
  if (!slot) slot = std::make_unique<detail::TypeIDStorage>();
  return TypeID(slot.get());
}
