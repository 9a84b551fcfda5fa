// The state behind a ZolmContext
//
// Private to ZolmIR. Lock order, outermost first: the dialect-load mutex,
// then any one of the table locks below (no table lock is held while a
// dialect constructor or an extension runs).

#ifndef ZOLM_LIB_IR_ZOLMCONTEXTIMPL_H
#define ZOLM_LIB_IR_ZOLMCONTEXTIMPL_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/TypeSupport.h"
#include "zolm/IR/ZolmContext.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace zolm {

class ZolmContextImpl {
public:
  using OwnedOpName = std::unique_ptr<void, void (*)(void *)>;

  ZolmContextImpl() = default;
  ~ZolmContextImpl();

  // Declared first so that it is destroyed last: everything else may point
  // into the arena.
  StorageUniquer uniquer;

  //===--------------------------------------------------------------------===//
  // Dialects
  //===--------------------------------------------------------------------===//

  /// Held while a dialect is constructed or extensions run; recursive so a
  /// constructor can load its dependencies.
  std::recursive_mutex loadMutex;
  mutable std::shared_mutex dialectsMutex;
  std::map<std::string, std::unique_ptr<Dialect>, std::less<>> loadedDialects;
  absl::flat_hash_set<std::string> loadingDialects;
  DialectRegistry registry;
  /// Identities of the extensions that already ran in this context.
  absl::flat_hash_set<const void *> appliedExtensions;
  std::atomic<bool> allowUnregistered{false};

  //===--------------------------------------------------------------------===//
  // Kinds
  //===--------------------------------------------------------------------===//

  mutable std::shared_mutex kindsMutex;
  absl::flat_hash_map<TypeID, std::unique_ptr<AbstractType>> abstractTypes;
  absl::flat_hash_map<TypeID, std::unique_ptr<AbstractAttribute>> abstractAttributes;
  /// Lock-free caches in front of the two tables: every new parametric
  /// storage looks its kind up. Kinds are never removed or replaced, so a
  /// cached pointer stays valid for the context's life.
  static constexpr size_t kKindCacheSize = 64;
  mutable std::atomic<const AbstractType *> typeCache[kKindCacheSize] = {};
  mutable std::atomic<const AbstractAttribute *> attributeCache[kKindCacheSize] = {};

  //===--------------------------------------------------------------------===//
  // Operation names
  //===--------------------------------------------------------------------===//

  mutable std::shared_mutex opNamesMutex;
  absl::flat_hash_map<std::string, OwnedOpName> opNames;
  absl::flat_hash_map<TypeID, void *> registeredOps;
  std::vector<void *> registeredOpsInOrder;
  /// Unregistered entries replaced by registration; kept alive because
  /// existing names may still point at them.
  std::vector<OwnedOpName> replacedOpNames;

  std::unique_ptr<DiagnosticEngine> diagEngine;

  //===--------------------------------------------------------------------===//
  // Frequently used builtin kinds, set once the builtin dialect is loaded.
  //===--------------------------------------------------------------------===//

  IndexType indexType;
  Float16Type f16Type;
  BFloat16Type bf16Type;
  FloatTF32Type tf32Type;
  Float32Type f32Type;
  Float64Type f64Type;
  NoneType noneType;
  TokenType tokenType;
  IntegerType int1Type, int8Type, int16Type, int32Type, int64Type, int128Type;
  UnitAttr unitAttr;
  BoolAttr trueAttr, falseAttr;
  DictionaryAttr emptyDictionary;
  StringAttr emptyString;
};

} // namespace zolm

#endif // ZOLM_LIB_IR_ZOLMCONTEXTIMPL_H
