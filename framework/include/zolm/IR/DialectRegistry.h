// Dialects a context can load
//
// A registry maps dialect namespaces to constructors, so a context can load a
// dialect by name (the parser meeting `vector.extract`), and carries
// extensions: functions run once per context when their dialect loads, used
// to attach external interface models to ops of a dialect that knows nothing
// of them. An extension's identity is its function's address; adding the
// same function twice keeps one.

#ifndef ZOLM_IR_DIALECTREGISTRY_H
#define ZOLM_IR_DIALECTREGISTRY_H

#include "zolm/IR/TypeID.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zolm {

class Dialect;
class ZolmContext;

using DialectAllocatorFunction = std::function<Dialect *(ZolmContext *)>;

class DialectRegistry {
public:
  using ExtensionFn = void (*)(ZolmContext *, Dialect *);

  /// One extension: run on `dialectName` when it loads into a context.
  struct Extension {
    std::string dialectName;
    const void *identity;
    std::function<void(ZolmContext *, Dialect *)> apply;
  };

  DialectRegistry() = default;

  /// Registers dialect classes (each with `getDialectNamespace()` and a
  /// constructor taking `ZolmContext *`).
  template <typename... DialectTs> void insert() {
    (insert(TypeID::get<DialectTs>(), DialectTs::getDialectNamespace(),
            [](ZolmContext *ctx) -> Dialect * { return loadInto<DialectTs>(ctx); }),
     ...);
  }
  /// Registers a constructor by name. A name registered twice keeps the first
  /// constructor (both must make the same dialect class).
  void insert(TypeID typeID, quarn::StringRef name, DialectAllocatorFunction ctor);

  /// The constructor registered for `name`, or null.
  const DialectAllocatorFunction *getDialectAllocator(quarn::StringRef name) const;
  /// Registered namespaces in sorted order.
  quarn::SmallVector<quarn::StringRef, 8> getDialectNames() const;

  /// Adds an extension for `dialectName`; dropped when `fn` is already one.
  void addExtension(quarn::StringRef dialectName, ExtensionFn fn);
  /// Typed form: `fn` takes the concrete dialect class.
  template <typename DialectT> void addExtension(void (*fn)(ZolmContext *, DialectT *)) {
    addExtensionImpl(DialectT::getDialectNamespace(), reinterpret_cast<const void *>(fn),
                     [fn](ZolmContext *ctx, Dialect *dialect) {
                       fn(ctx, static_cast<DialectT *>(dialect));
                     });
  }
  quarn::ArrayRef<Extension> getExtensions() const { return extensions; }
  bool hasExtension(const void *identity) const;

  /// Copies dialects and extensions into `destination` (identities kept, so
  /// nothing is duplicated).
  void appendTo(DialectRegistry &destination) const;

  bool empty() const { return registry.empty() && extensions.empty(); }

private:
  template <typename DialectT> static Dialect *loadInto(ZolmContext *ctx) {
    return ctx->getOrLoadDialect<DialectT>();
  }
  void addExtensionImpl(quarn::StringRef dialectName, const void *identity,
                        std::function<void(ZolmContext *, Dialect *)> apply);

  std::map<std::string, std::pair<TypeID, DialectAllocatorFunction>, std::less<>> registry;
  std::vector<Extension> extensions;
};

} // namespace zolm

#endif // ZOLM_IR_DIALECTREGISTRY_H
