// Interface lookup and external models

#include "zolm/IR/OpInterfaceSupport.h"

#include "zolm/IR/ZolmContext.h"

#include "quarn/ErrorHandling.h"

#include <string>

namespace zolm {
namespace detail {

// Finds the model that implements an interface for an op, and attaches models from outside. Lookup
// asks the op name's own map first, then the dialect, and reports a promised but undefined
// interface only for registered names.
const void *lookupOpInterface(Operation *op, TypeID interfaceID) {
  OperationName name = op->getName();
  if (void *model = name.getImpl()->getInterfaceMap().lookup(interfaceID)) return model;
  Dialect *dialect = name.getDialect();
  if (!dialect) return nullptr;
  if (void *model = dialect->getRegisteredInterfaceForOp(interfaceID, name)) return model;
  if (name.isRegistered()) dialect->handleUseOfUndefinedPromisedInterface(name.getTypeID(), interfaceID);
  return nullptr;
}

// Takes ownership of `model`: the interface map receives it together with its deleter.
void attachOpInterface(ZolmContext &ctx, TypeID opID, quarn::StringRef opName, TypeID interfaceID,
                       void *model, InterfaceMap::Deleter deleter) {
  std::optional<RegisteredOperationName> info = RegisteredOperationName::lookup(opID, &ctx);
  if (!info) {
    // The map never receives the model on this path, so it is released here before the fatal
    // error.
    deleter(model);
    quarn::report_fatal_error("Attempting to attach an interface to an unregistered operation " +
                              opName.str() + ".");
  }
  info->getImpl()->getInterfaceMap().insert(interfaceID, model, deleter);
  if (Dialect *dialect = info->getDialect())
    dialect->handleAdditionOfUndefinedPromisedInterface(opID, interfaceID);
}

} // namespace detail
} // namespace zolm
