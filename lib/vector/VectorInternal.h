// Helpers shared by the subsystems of the vector library; never installed.
#ifndef VECTOR_VECTORINTERNAL_H
#define VECTOR_VECTORINTERNAL_H

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <cstdint>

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

/// Stops walks along def chains (an insert's dest, a write's base, ...) that loop. In a region with SSA
/// dominance such a chain always ends, but a graph region can close it into a cycle. Brent's method spots
/// one without memory: call `revisits` with each op of the walk; it answers true once the walk is back at
/// an op it passed, within about twice the cycle's length.
class ChainCycleGuard {
public:
  bool revisits(const Operation *op) {
    if (op == saved) return true;
    if (++steps == limit) {
      saved = op;
      steps = 0;
      limit *= 2;
    }
    return false;
  }

private:
  const Operation *saved = nullptr;
  uint64_t steps = 0, limit = 1;
};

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
