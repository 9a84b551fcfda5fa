// Dialect defaults, interfaces and promises

#include "zolm/IR/Dialect.h"

#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/DialectInterface.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/ErrorHandling.h"

#include <algorithm>
#include <string>

using namespace zolm;

// Supplies the default behaviour of a dialect and keeps its interfaces and promises. Hooks that a
// dialect does not override return an empty or null result, or accept what they are asked to
// verify, while attributes are parsed and printed through the kinds the dialect registered. A
// promise records that an interface will be supplied for some type id; adding the interface
// withdraws the promise, and using it while the promise stands is a fatal error.
DialectInterface::~DialectInterface() = default;

ZolmContext *DialectInterface::getContext() const { return dialect->getContext(); }

Dialect::Dialect(quarn::StringRef name, ZolmContext *context, TypeID id)
    : name(name), dialectID(id), context(context) {}

Dialect::~Dialect() = default;

void Dialect::getCanonicalizationPatterns(RewritePatternSet &) const {}

// The null default means that this dialect builds no operation for the constant.
Operation *Dialect::materializeConstant(OpBuilder &, Attribute, Type, Location) { return nullptr; }

Attribute Dialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  // The default reads the mnemonic and hands the rest to the kind of this
  // dialect that declared it.
  SMLoc loc = parser.getCurrentLocation();
  // Without a leading keyword the result is a null attribute, and this function reports no error
  // of its own.
  quarn::StringRef mnemonic;
  if (quarn::failed(parser.parseOptionalKeyword(&mnemonic))) return Attribute();
  for (const AbstractAttribute *kind : getContext()->getAttributeKinds(*this)) {
    // A kind without a parse function is passed over, so its mnemonic ends in the error below
    // unless another kind matches it.
    if (kind->getMnemonic() != mnemonic || !kind->getParseFn()) continue;
    return kind->getParseFn()(parser, type);
  }
  parser.emitError(loc) << "unknown attribute `" << mnemonic << "` in dialect `" << getNamespace()
                        << "`";
  return Attribute();
}

// Writes the mnemonic first, because parseAttribute picks the kind by it. The kind's own print
// function adds the rest, and a kind without one prints as the bare mnemonic.
void Dialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  const AbstractAttribute &abstract = attr.getAbstractAttribute();
  printer.getStream() << abstract.getMnemonic();
  if (AbstractAttribute::PrintFn print = abstract.getPrintFn()) print(attr, printer);
}

// A null type with no message from here; a dialect whose types have a textual form overrides this
// together with printType.
Type Dialect::parseType(DialectAsmParser &) const { return Type(); }

void Dialect::printType(Type, DialectAsmPrinter &) const {}

std::optional<Dialect::ParseOpHook> Dialect::getParseOperationHook(quarn::StringRef) const {
  return std::nullopt;
}

Dialect::OpPrinterHook Dialect::getOperationPrinter(Operation *) const { return {}; }

quarn::LogicalResult Dialect::verifyRegionArgAttribute(Operation *, unsigned, unsigned,
                                                       NamedAttribute) {
  return quarn::success();
}

quarn::LogicalResult Dialect::verifyRegionResultAttribute(Operation *, unsigned, unsigned,
                                                          NamedAttribute) {
  return quarn::success();
}

quarn::LogicalResult Dialect::verifyOperationAttribute(Operation *, NamedAttribute) {
  return quarn::success();
}

void *Dialect::getRegisteredInterfaceForOp(TypeID, OperationName) { return nullptr; }

// Returns a borrowed pointer, or null if the interface is absent. The dialect keeps ownership, and
// replacing the interface through addInterface destroys the object.
DialectInterface *Dialect::getRegisteredInterface(TypeID interfaceID) const {
  for (const std::unique_ptr<DialectInterface> &interface : interfaces)
    if (interface->getID() == interfaceID) return interface.get();
  return nullptr;
}

void Dialect::addInterface(std::unique_ptr<DialectInterface> interface) {
  // The promise is looked up under the dialect's own type id, since the interface belongs to the
  // dialect itself. This must come before the moves below, which leave the pointer null.
  handleAdditionOfUndefinedPromisedInterface(getTypeID(), interface->getID());
  for (std::unique_ptr<DialectInterface> &existing : interfaces) {
    // At most one interface is kept per id; a later one takes the slot of the earlier.
    if (existing->getID() == interface->getID()) {
      existing = std::move(interface);
      return;
    }
  }
  interfaces.push_back(std::move(interface));
}

void Dialect::declarePromisedInterface(TypeID concreteID, TypeID interfaceID) {
  // Storing each pair once matters, because withdrawing a promise erases a single entry.
  if (!hasPromisedInterface(concreteID, interfaceID))
    promisedInterfaces.push_back({concreteID, interfaceID});
}

bool Dialect::hasPromisedInterface(TypeID concreteID, TypeID interfaceID) const {
  return std::find(promisedInterfaces.begin(), promisedInterfaces.end(),
                   std::make_pair(concreteID, interfaceID)) != promisedInterfaces.end();
}

void Dialect::handleUseOfUndefinedPromisedInterface(TypeID concreteID, TypeID interfaceID,
                                                    quarn::StringRef interfaceName) {
  // Without an outstanding promise the interface is simply not there, and the caller carries on.
  if (!hasPromisedInterface(concreteID, interfaceID)) return;
  std::string message = "interface `";
  message += interfaceName;
  message += "` was promised by dialect '";
  message += getNamespace();
  message += "' but never implemented: the extension that implements it was not registered";
  quarn::report_fatal_error(message);
}

void Dialect::handleAdditionOfUndefinedPromisedInterface(TypeID concreteID, TypeID interfaceID) {
  auto it = std::find(promisedInterfaces.begin(), promisedInterfaces.end(),
                      std::make_pair(concreteID, interfaceID));
  // Adding an interface that was never promised is allowed and changes nothing here.
  if (it != promisedInterfaces.end()) promisedInterfaces.erase(it);
}
