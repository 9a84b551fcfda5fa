// What the `dim` ops of the shaped-value dialects (memref.dim, tensor.dim) share: which dimension a
// constant index names, and their assembly `%source, %index {attrs} : source-type`.
#ifndef ZOLM_DIALECT_UTILS_DIMOPUTILS_H
#define ZOLM_DIALECT_UTILS_DIMOPUTILS_H

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"

#include <cstdint>
#include <optional>

namespace zolm {
namespace detail {

/// `index` when it names a dimension of `type`, a ranked type of kind RankedT.
template <typename RankedT>
std::optional<unsigned> getDimInRange(Type type, std::optional<int64_t> index) {
  auto ranked = quarn::dyn_cast<RankedT>(type);
  if (!ranked || !index || *index < 0 || *index >= ranked.getRank()) return std::nullopt;
  return unsigned(*index);
}

inline quarn::ParseResult parseDimOp(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand source, index;
  Type type;
  Type indexType = parser.getBuilder().getIndexType();
  if (parser.parseOperand(source) || parser.parseComma() || parser.parseOperand(index) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(type) ||
      parser.resolveOperand(source, type, state.operands) ||
      parser.resolveOperand(index, indexType, state.operands))
    return quarn::failure();
  state.addTypes(indexType);
  return quarn::success();
}

inline void printDimOp(OpAsmPrinter &printer, Operation *op) {
  printer << ' ' << op->getOperand(0) << ", " << op->getOperand(1);
  printer.printOptionalAttrDict(op->getAttrs());
  printer << " : " << op->getOperand(0).getType();
}

} // namespace detail
} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_DIMOPUTILS_H
