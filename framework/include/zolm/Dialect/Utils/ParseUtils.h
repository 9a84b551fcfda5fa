// Pieces of custom op syntax shared by the companion dialects.
#ifndef ZOLM_DIALECT_UTILS_PARSEUTILS_H
#define ZOLM_DIALECT_UTILS_PARSEUTILS_H

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/OperationSupport.h"

namespace zolm {

/// `{...}` when present, into the state's attributes. Entries that name an
/// inherent attribute of OpT must meet its constraint: creation would
/// otherwise drop a value of the wrong kind without a word.
template <typename OpT>
quarn::ParseResult parseOptionalAttrDictWithInherent(OpAsmParser &parser, OperationState &state) {
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  return quarn::ParseResult(OpT::verifyInherentAttrs(
      state.name, state.attributes, [&]() -> InFlightDiagnostic { return parser.emitError(loc); }));
}

} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_PARSEUTILS_H
