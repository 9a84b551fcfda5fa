// builtin.module

#include "zolm/IR/BuiltinOps.h"

#include "zolm/IR/BuiltinDialect.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/ZolmContext.h"

using namespace zolm;
using quarn::failure;
using quarn::ParseResult;
using quarn::StringRef;
using quarn::success;

// Builds, parses, prints and registers the builtin module op, which has one region and an optional
// symbol name. The name lives in the op's properties: build() and parse() write it there, and
// getName() and print() read it back. ModuleOp::create() registers the op first, then fills an
// OperationState through build() and turns it into an operation. The check here accepts a null
// attribute because a module may be unnamed.
static quarn::LogicalResult
verifySymbolNameAttr(Attribute attr, StringRef name,
                     quarn::function_ref<InFlightDiagnostic()> emitError) {
  if (!attr || quarn::isa<StringAttr>(attr))
    return success();
  emitError() << "attribute '" << name << "' failed to satisfy constraint: string attribute";
  return failure();
}

const AttrConstraint zolm::kSymbolNameAttrConstraint{&verifySymbolNameAttr};

void ModuleOp::build(OpBuilder &builder, OperationState &state,
                     std::optional<StringRef> name) {
  Region *body = state.addRegion();
  // The block is added up front so that getBody() returns a block, not null, for a freshly built
  // module.
  body->emplaceBlock();
  if (name)
    state.getOrAddProperties<Properties>().sym_name = builder.getStringAttr(*name);
}

ModuleOp ModuleOp::create(Location loc, std::optional<StringRef> name) {
  // Costs just a lookup once the op is registered, so each create() can ask for it.
  registerBuiltinOperations(loc.getContext());
  OpBuilder builder(loc.getContext());
  OperationState state(loc, getOperationName());
  build(builder, state, name);
  return ModuleOp(Operation::create(state));
}

Block *ModuleOp::getBody() const {
  Region &region = getOperation()->getRegion(0);
  return region.empty() ? nullptr : &region.front();
}

StringAttr ModuleOp::getSymNameAttr() const {
  return getOperation()->getPropertiesStorage().as<Properties>()->sym_name;
}

std::optional<StringRef> ModuleOp::getName() const {
  if (StringAttr name = getSymNameAttr())
    return name.getValue();
  return std::nullopt;
}

ParseResult ModuleOp::parse(OpAsmParser &parser, OperationState &state) {
  StringAttr name;
  // Failure here means that no name was written, not that parsing failed, so it is not propagated
  // and sym_name stays unset.
  if (succeeded(parser.parseOptionalSymbolName(name)))
    state.getOrAddProperties<Properties>().sym_name = name;
  // Taken before the dictionary is consumed, so that a bad attribute is reported where the
  // dictionary starts.
  SMLoc attrLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(state.attributes))
    return failure();
  if (failed(verifyInherentAttrs(state.name, state.attributes, [&]() {
        return parser.emitError(attrLoc) << "'" << getOperationName() << "' op ";
      })))
    return failure();
  Region *body = state.addRegion();
  if (parser.parseRegion(*body))
    return failure();
  // `module {}` still has its (empty) block.
  if (body->empty())
    body->emplaceBlock();
  return success();
}

void ModuleOp::print(OpAsmPrinter &printer) const {
  if (std::optional<StringRef> name = getName()) {
    printer << ' ';
    printer.printSymbolName(*name);
  }
  // The symbol name was already printed above, so just the discardable attributes go into the
  // dictionary.
  printer.printOptionalAttrDictWithKeyword(
      getOperation()->getDiscardableAttrDictionary().getValue());
  printer << ' ';
  printer.printRegion(getOperation()->getRegion(0), /*printEntryBlockArgs=*/false,
                      /*printBlockTerminators=*/false);
}

void zolm::registerBuiltinOperations(ZolmContext *context) {
  if (RegisteredOperationName::lookup(ModuleOp::getOperationName(), context))
    return;
  // Does nothing when the builtin dialect is not loaded in this context.
  if (Dialect *builtin = context->getLoadedDialect(BuiltinDialect::getDialectNamespace()))
    detail::registerOperation<ModuleOp>(*builtin);
}
