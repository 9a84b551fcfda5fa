// The passes zolm-opt can run

#include "PassRegistry.h"

#include <map>
#include <memory>

using namespace zolm;

// Keeps the passes in one function-local map, built on first use and shared by the functions
// below; its nodes stay put as passes are added, so the `PassInfo` pointers handed out remain
// valid.
static std::map<std::string, PassInfo, std::less<>> &getRegistry() {
  static std::map<std::string, PassInfo, std::less<>> registry;
  return registry;
}

void zolm::registerPass(quarn::StringRef argument, quarn::StringRef description, PassFunction run) {
  getRegistry()[argument.str()] = PassInfo{argument.str(), description.str(), std::move(run)};
}

const PassInfo *zolm::lookupPass(quarn::StringRef argument) {
  auto &registry = getRegistry();
  // std::less<> allows this lookup without building a std::string.
  auto it = registry.find(std::string_view(argument));
  return it == registry.end() ? nullptr : &it->second;
}

std::vector<const PassInfo *> zolm::getRegisteredPasses() {
  std::vector<const PassInfo *> result;
  for (auto &entry : getRegistry())
    result.push_back(&entry.second);
  return result;
}
