// ub.poison: building, reading and writing.

#include "zolm/Dialect/UB/UBOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace ub {

void PoisonOp::build(OpBuilder &, OperationState &state, Type type, PoisonAttrInterface value) {
  // The default is left out of the record, so that every plain poison
  // prints and compares alike however it was built.
  if (value && value != PoisonAttr::get(state.getContext()))
    state.getOrAddProperties<Properties>().value = value;
  state.addTypes(type);
}

PoisonAttrInterface PoisonOp::getValue() const {
  if (PoisonAttrInterface value = getProperties().value) return value;
  return PoisonAttr::get(getContext());
}

// ub.poison attr-dict (`<` value `>`)? `:` type
quarn::ParseResult PoisonOp::parse(OpAsmParser &parser, OperationState &state) {
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  if (quarn::succeeded(parser.parseOptionalLess())) {
    PoisonAttrInterface value;
    if (parser.parseAttribute(value) || parser.parseGreater()) return quarn::failure();
    if (value != PoisonAttr::get(parser.getContext()))
      state.getOrAddProperties<Properties>().value = value;
  }
  Type type;
  if (parser.parseColonType(type)) return quarn::failure();
  state.addTypes(type);
  return quarn::success();
}

void PoisonOp::print(OpAsmPrinter &printer) const {
  printer.printOptionalAttrDict(getOperation()->getDiscardableAttrDictionary().getValue());
  PoisonAttrInterface value = getValue();
  if (value != PoisonAttr::get(getContext())) printer << " <" << Attribute(value) << ">";
  printer << " : " << getType();
}

} // namespace ub
} // namespace zolm
