// Registration of the func dialect and the checkers of its op tables.

#include "zolm/Dialect/Func/FuncDialect.h"

#include "zolm/Dialect/Func/FuncOps.h"

namespace zolm {
namespace func {

namespace {
// Registers the func ops with their dialect and defines the constraints that their attributes are
// checked against. Each constraint points to its own instance of checkAttr, made from a predicate
// and a summary text, so the checkers need no state. A null attribute passes, so these checks
// judge the kind of an attribute and not its presence.
template <bool (*Accepts)(Attribute), const char *Summary>
quarn::LogicalResult checkAttr(Attribute attr, quarn::StringRef name,
                               quarn::function_ref<InFlightDiagnostic()> emitError) {
  if (!attr || Accepts(attr)) return quarn::success();
  // Without an emitter the check still fails, only silently, so it can also be used as a mere
  // test.
  if (emitError)
    emitError() << "attribute '" << name << "' failed to satisfy constraint: " << Summary;
  return quarn::failure();
}

bool isFunctionType(Attribute attr) {
  auto type = quarn::dyn_cast<TypeAttr>(attr);
  return type && quarn::isa<FunctionType>(type.getValue());
}
bool isDictionaryArray(Attribute attr) {
  auto array = quarn::dyn_cast<ArrayAttr>(attr);
  if (!array) return false;
  // An empty array passes, since there is no element to object to.
  for (Attribute element : array)
    if (!quarn::isa<DictionaryAttr>(element)) return false;
  return true;
}
bool isString(Attribute attr) { return quarn::isa<StringAttr>(attr); }
bool isFlatSymbolRef(Attribute attr) { return quarn::isa<FlatSymbolRefAttr>(attr); }

// Named arrays are needed because a string literal cannot be a template argument, while the
// address of a static array can.
constexpr char kFunctionTypeSummary[] = "type attribute of function type";
constexpr char kDictionaryArraySummary[] = "Array of dictionary attributes";
constexpr char kStringSummary[] = "string attribute";
constexpr char kFlatSymbolRefSummary[] = "flat symbol reference attribute";
} // namespace

const AttrConstraint kFunctionTypeAttr{&checkAttr<isFunctionType, kFunctionTypeSummary>};
const AttrConstraint kDictionaryArrayAttr{&checkAttr<isDictionaryArray, kDictionaryArraySummary>};
const AttrConstraint kSymbolNameAttr{&checkAttr<isString, kStringSummary>};
const AttrConstraint kFlatSymbolRefAttr{&checkAttr<isFlatSymbolRef, kFlatSymbolRefSummary>};

FuncDialect::FuncDialect(ZolmContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<FuncDialect>()) {
  addOperations<FuncOp, ReturnOp, CallOp>();
}

} // namespace func
} // namespace zolm
