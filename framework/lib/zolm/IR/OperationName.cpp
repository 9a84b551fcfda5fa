// Op names and the unregistered model

#include "zolm/IR/OperationSupport.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

using namespace zolm;


// OperationName::Impl


OperationName::Impl::Impl(StringAttr name, Dialect *dialect, TypeID typeID,
                          detail::InterfaceMap interfaceMap)
    : name(name), dialect(dialect), typeID(typeID), interfaceMap(std::move(interfaceMap)) {}

OperationName::Impl::~Impl() = default;

// Replaces the whole list. Each name becomes a StringAttr in the context that owns this op's own
// name, so isInherentAttrName can compare attributes instead of text.
void OperationName::Impl::setAttributeNames(quarn::ArrayRef<quarn::StringRef> names) {
  ZolmContext *ctx = name.getContext();
  attributeNames.clear();
  attributeNames.reserve(names.size());
  for (quarn::StringRef attrName : names)
    attributeNames.push_back(StringAttr::get(ctx, attrName));
}

// Linear scan over the names given to setAttributeNames. While that list is empty, the answer is
// false for whatever name is asked about.
bool OperationName::Impl::isInherentAttrName(StringAttr attrName) const {
  for (StringAttr inherent : attributeNames)
    if (static_cast<Attribute>(inherent) == static_cast<Attribute>(attrName))
      return true;
  return false;
}


// OperationName


OperationName::OperationName(quarn::StringRef name, ZolmContext *context) {
  // A name with no model yet gets an unregistered one, so the constructor always ends with an impl
  // to point at. The lambda captures name and context by reference and is meant to run only during
  // this call.
  impl = context->getOrInsertOperationName(name, [&]() -> std::unique_ptr<Impl> {
    quarn::StringRef dialectNamespace = name.split('.').first;
    // Only a dotted name has a dialect to look up: "foo.bar" asks for "foo", while plain "foo"
    // gets a null dialect.
    Dialect *dialect = name.contains('.') ? context->getLoadedDialect(dialectNamespace) : nullptr;
    return std::make_unique<UnregisteredOpModel>(StringAttr::get(context, name), dialect);
  });
}

quarn::StringRef OperationName::getStringRef() const { return impl->getName().getValue(); }

// Cuts at the first dot: for "foo.bar.baz" the dot is at index 3, so the result is "foo". A name
// without a dot gives an empty string, not the full name.
quarn::StringRef OperationName::getDialectNamespace() const {
  quarn::StringRef full = getStringRef();
  size_t dot = full.find('.');
  return dot == quarn::StringRef::npos ? quarn::StringRef() : full.substr(0, dot);
}

ZolmContext *OperationName::getContext() const { return impl->getName().getContext(); }

// Wraps the same impl without another lookup in the context.
std::optional<RegisteredOperationName> OperationName::getRegisteredInfo() const {
  if (!isRegistered())
    return std::nullopt;
  return RegisteredOperationName(impl);
}

void OperationName::print(quarn::raw_ostream &os) const { os << getStringRef(); }

quarn::raw_ostream &zolm::operator<<(quarn::raw_ostream &os, OperationName name) {
  name.print(os);
  return os;
}


// RegisteredOperationName


std::optional<RegisteredOperationName>
RegisteredOperationName::lookup(quarn::StringRef name, ZolmContext *context) {
  OperationName::Impl *impl = context->lookupOperationName(name);
  // Finding a model is not enough, since the OperationName constructor also adds unregistered ones
  // under their names.
  if (!impl || !impl->isRegistered())
    return std::nullopt;
  return RegisteredOperationName(impl);
}

// Has no isRegistered check of its own: it relies on the context to return only registered models
// for a TypeID.
std::optional<RegisteredOperationName> RegisteredOperationName::lookup(TypeID typeID,
                                                                       ZolmContext *context) {
  OperationName::Impl *impl = context->lookupRegisteredOperation(typeID);
  if (!impl)
    return std::nullopt;
  return RegisteredOperationName(impl);
}

// Takes ownership of the model and hands it to the context its name belongs to.
void RegisteredOperationName::insert(std::unique_ptr<OperationName::Impl> impl,
                                     quarn::ArrayRef<quarn::StringRef> attrNames) {
  assert(impl->isRegistered() && "registering a model without an op TypeID");
  ZolmContext *context = impl->getName().getContext();
  // Must come before the move below, which leaves impl null.
  impl->setAttributeNames(attrNames);
  context->registerOperation(std::move(impl));
}


// UnregisteredOpModel


UnregisteredOpModel::UnregisteredOpModel(StringAttr name, Dialect *dialect)
    : Impl(name, dialect, TypeID::get<detail::UnregisteredOpTypeIDTag>(),
           detail::InterfaceMap()) {}

// Failure here means "not folded"; the results list is left untouched.
quarn::LogicalResult UnregisteredOpModel::foldHook(Operation *, quarn::ArrayRef<Attribute>,
                                                   quarn::SmallVectorImpl<OpFoldResult> &) {
  return quarn::failure();
}
void UnregisteredOpModel::getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *) {}
// False covers "unknown" too: nothing is known about such an op's traits.
bool UnregisteredOpModel::hasTrait(TypeID) { return false; }
quarn::ParseResult UnregisteredOpModel::parseAssembly(OpAsmParser &, OperationState &) {
  // Unregistered ops only have the generic form, which the parser reads
  // itself; it never asks this model.
  return quarn::ParseResult(quarn::failure());
}
void UnregisteredOpModel::printAssembly(Operation *, OpAsmPrinter &, quarn::StringRef) {
  // Likewise the printer writes unregistered ops in the generic form itself.
}
// Accepts every op, because there is no definition to check it against.
quarn::LogicalResult UnregisteredOpModel::verifyInvariants(Operation *) {
  return quarn::success();
}
quarn::LogicalResult UnregisteredOpModel::verifyRegionInvariants(Operation *) {
  return quarn::success();
}
// Fails whatever attribute is passed. The callback may be null, so the message is emitted only
// when there is one.
quarn::LogicalResult
UnregisteredOpModel::setPropertiesFromAttr(OperationName, OpaqueProperties, Attribute,
                                           quarn::function_ref<InFlightDiagnostic()> emitError) {
  if (emitError)
    emitError() << "this operation has empty properties";
  return quarn::failure();
}
// The null attribute makes the generic printer leave out the properties part.
Attribute UnregisteredOpModel::getPropertiesAsAttr(Operation *) { return Attribute(); }
// Zero bytes of storage is what lets the init, populate, delete and copy hooks below do nothing;
// they have to change together with this size.
int UnregisteredOpModel::getOpPropertyByteSize() { return 0; }
void UnregisteredOpModel::initProperties(OperationName, OpaqueProperties, OpaqueProperties) {}
void UnregisteredOpModel::populateDefaultProperties(OperationName, OpaqueProperties) {}
void UnregisteredOpModel::deleteProperties(OpaqueProperties) {}
void UnregisteredOpModel::copyProperties(OpaqueProperties, OpaqueProperties) {}
bool UnregisteredOpModel::compareProperties(OpaqueProperties, OpaqueProperties) { return true; }
// Combines no values, so all records hash alike, in step with compareProperties calling them all
// equal.
quarn::hash_code UnregisteredOpModel::hashProperties(OpaqueProperties) {
  return quarn::hash_combine();
}
std::optional<Attribute> UnregisteredOpModel::getInherentAttr(Operation *, quarn::StringRef) {
  return std::nullopt;
}
// Stores nothing, so getInherentAttr still returns nullopt afterwards.
void UnregisteredOpModel::setInherentAttr(Operation *, StringAttr, Attribute) {}
// Adds no entries; whatever the list already held stays.
void UnregisteredOpModel::populateInherentAttrs(Operation *, NamedAttrList &) {}
quarn::LogicalResult
UnregisteredOpModel::verifyInherentAttrs(OperationName, NamedAttrList &,
                                         quarn::function_ref<InFlightDiagnostic()>) {
  return quarn::success();
}
