// Helpers shared by the subsystems of the vector library; never installed.
#ifndef VECTOR_VECTORINTERNAL_H
#define VECTOR_VECTORINTERNAL_H

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/OperationSupport.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

namespace zolm {
namespace vector {
namespace detail {

/// The summary of type checker `number` (TypeConstraints.def), for parsers that report a parsed type in
/// the checker's words ("'dest' must be <summary>, but got <type>").
quarn::StringRef getTypeConstraintSummary(unsigned number);

/// Reads the optional attribute dictionary into `state` and checks the inherent attributes written in
/// it with their constraints, reporting at the dictionary's start behind "'<op name>' op ". The entries
/// stay in the list; op creation moves them into the properties.
template <typename OpT>
quarn::ParseResult parseOptionalAttrDictChecked(OpAsmParser &parser, OperationState &state) {
  SMLoc dictLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  auto emitError = [&]() -> InFlightDiagnostic {
    InFlightDiagnostic diag = parser.emitError(dictLoc);
    diag << "'" << state.name.getStringRef() << "' op ";
    return diag;
  };
  return quarn::ParseResult(OpT::verifyInherentAttrs(state.name, state.attributes, emitError));
}

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTORINTERNAL_H
