// func.call: building, resolving the callee, checking types, syntax.

#include "zolm/Dialect/Func/FuncOps.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Region.h"

namespace zolm {
namespace func {

// Covers building, callee lookup, type checking and the textual form of a direct call. The callee
// is kept in the op's properties as a symbol name, not as a pointer, so resolveCallee searches the
// enclosing module again on every request. Building and parsing fill in the callee, operands and
// result types without comparing them with the function; verify is the step that does so.
void CallOp::build(OpBuilder &builder, OperationState &state, FuncOp callee, ValueRange operands) {
  build(builder, state, callee.getName(), TypeRange(callee.getResultTypes()), operands);
}

// Only a name is at hand, so wrong operand or result types are not noticed here; they surface in
// verify.
void CallOp::build(OpBuilder &, OperationState &state, quarn::StringRef callee,
                   TypeRange resultTypes, ValueRange operands) {
  state.getOrAddProperties<Properties>().callee =
      FlatSymbolRefAttr::get(state.getContext(), callee);
  state.addOperands(operands);
  state.addTypes(resultTypes);
}

FuncOp CallOp::resolveCallee() const {
  // The nearest enclosing module is the symbol table; only its top level
  // holds functions.
  ModuleOp module = getOperation()->getParentOfType<ModuleOp>();
  // A call that sits outside a module, as one not yet inserted may, resolves to a null FuncOp
  // instead of failing hard.
  if (!module || !module.getBody()) return FuncOp();
  quarn::StringRef name = getCallee();
  // A linear scan in which the first function of that name wins; the cost grows with the size of
  // the module on each lookup.
  for (Operation &op : *module.getBody())
    if (auto function = quarn::dyn_cast<FuncOp>(&op); function && function.getName() == name)
      return function;
  return FuncOp();
}

quarn::LogicalResult CallOp::verify() const {
  FuncOp callee = resolveCallee();
  // Folds two failures into one null type: no function of that name, and a function whose own type
  // attribute is missing or not a function type.
  FunctionType type = callee ? callee.getFunctionType() : FunctionType();
  if (!type) return emitOpError() << "'@" << getCallee() << "' does not reference a valid function";
  Operation *op = getOperation();
  // Counts are compared before the loop, so that getOperand(i) stays in range for every input.
  if (op->getNumOperands() != type.getNumInputs())
    return emitOpError() << "incorrect number of operands for callee";
  for (unsigned i = 0; i < type.getNumInputs(); ++i)
    if (op->getOperand(i).getType() != type.getInput(i))
      return emitOpError() << "operand type mismatch: expected operand type " << type.getInput(i)
                           << ", but provided " << op->getOperand(i).getType()
                           << " for operand number " << uint64_t(i);
  if (op->getNumResults() != type.getNumResults())
    return emitOpError() << "incorrect number of results for callee";
  for (unsigned i = 0; i < type.getNumResults(); ++i)
    if (op->getResult(i).getType() != type.getResult(i))
      return emitOpError() << "result type mismatch at index " << uint64_t(i) << ": expected "
                           << type.getResult(i) << ", but got " << op->getResult(i).getType();
  return quarn::success();
}

// @callee `(` operands `)` attr-dict `:` function-type
quarn::ParseResult CallOp::parse(OpAsmParser &parser, OperationState &state) {
  StringAttr callee;
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  // A parse result converts to true on failure, so the || chain stops at the first piece that does
  // not parse.
  if (parser.parseSymbolName(callee) ||
      parser.parseOperandList(operands, AsmParser::Delimiter::Paren) ||
      parser.parseOptionalAttrDict(state.attributes) || parser.parseColon())
    return quarn::failure();
  SMLoc typeLoc = parser.getCurrentLocation();
  FunctionType type;
  // The operand types are known only after the colon, which is why the names wait unresolved until
  // the function type has been read.
  if (parser.parseType(type) ||
      parser.resolveOperands(operands, type.getInputs(), typeLoc, state.operands))
    return quarn::failure();
  state.getOrAddProperties<Properties>().callee =
      FlatSymbolRefAttr::get(parser.getContext(), callee.getValue());
  state.addTypes(type.getResults());
  return quarn::success();
}

void CallOp::print(OpAsmPrinter &printer) const {
  Operation *op = getOperation();
  printer << ' ';
  printer.printSymbolName(getCallee());
  printer << '(' << op->getOperands() << ')';
  // Just the discardable attributes: the callee is already written as @name and would otherwise
  // appear twice.
  printer.printOptionalAttrDict(op->getDiscardableAttrDictionary().getValue());
  printer << " : ";
  printer.printFunctionalType(op);
}

} // namespace func
} // namespace zolm
