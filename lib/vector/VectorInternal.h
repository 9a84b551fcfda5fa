// Helpers shared by the subsystems of the vector library; never installed.
#ifndef VECTOR_VECTORINTERNAL_H
#define VECTOR_VECTORINTERNAL_H

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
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

/// `%source attr-dict : source-type to result-type`: the syntax of the casts that take one operand and
/// give one result (shape_cast, bitcast, type_cast). Types of another kind than TypeT are reported.
template <typename TypeT>
quarn::ParseResult parseCastLikeOp(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source;
  TypeT sourceType, resultType;
  if (parser.parseOperand(source) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(sourceType) || parser.parseKeyword("to") ||
      parser.parseType(resultType))
    return quarn::failure();
  state.addTypes(resultType);
  return parser.resolveOperand(source, sourceType, state.operands);
}

inline void printCastLikeOp(OpAsmPrinter &printer, Operation *op) {
  printer << ' ';
  printer.printOperand(op->getOperand(0));
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : ";
  printer.printType(op->getOperand(0).getType());
  printer << " to ";
  printer.printType(op->getResult(0).getType());
}

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTORINTERNAL_H
