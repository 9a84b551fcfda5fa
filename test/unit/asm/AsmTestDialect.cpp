// Custom syntax for the parser API tests

#include "AsmTestDialect.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

using namespace zolm;
using namespace zolm::asmtest;
using quarn::failure;
using quarn::ParseResult;
using quarn::StringRef;
using quarn::success;

// Gives every `asmtest.*` op its syntax from one table, kOps, whose rows pair a full op name with
// a parse and a print function. The parse and print hooks at the end both look the name up through
// findSyntax. A parse function fills the OperationState with attributes, operands, result types or
// a region, and the printer in the same row reads them back from the op. The attribute keys
// "value", "type", "static" and "scalable" are the contract between the two sides, so a key must
// change in both at once.
AsmTestDialect::AsmTestDialect(ZolmContext *ctx)
    : Dialect(getDialectNamespace(), ctx, TypeID::get<AsmTestDialect>()) {
  // The ops exist only as rows of kOps and are not registered, so the dialect has to admit unknown
  // names.
  allowUnknownOperations();
}

namespace {

using Parser = OpAsmParser;
using ParseFn = ParseResult (*)(OpAsmParser &, OperationState &);

// Only the text is stored, not whether it was quoted. printKeyword decides that again: `foo`
// prints bare, `"two words"` with quotes.
ParseResult parseKeyword(Parser &parser, OperationState &state) {
  std::string keyword;
  if (parser.parseKeywordOrString(&keyword))
    return failure();
  state.addAttribute("value", StringAttr::get(parser.getContext(), keyword));
  return success();
}

ParseResult parseStringAttr(Parser &parser, OperationState &state) {
  StringAttr value;
  // The static type of `value` does the checking: `42` is rejected as the wrong kind of attribute.
  // This overload also stores the result under "value", so no addAttribute follows.
  return parser.parseAttribute(value, "value", state.attributes);
}

// TypeT picks which types parseType accepts: with VectorType, `f32` is an error at the type's
// position. The type is wrapped in a TypeAttr because these ops have no operand or result to carry
// it.
template <typename TypeT> ParseResult parseTypedType(Parser &parser, OperationState &state) {
  TypeT type;
  if (parser.parseType(type))
    return failure();
  state.addAttribute("type", TypeAttr::get(type));
  return success();
}

ParseResult parseInteger(Parser &parser, OperationState &state) {
  // The width of this variable sets the accepted range: -128 parses, 128 fails with "integer value
  // too large". It has to agree with the i8 type of the attribute below.
  int8_t value = 0;
  if (parser.parseInteger(value))
    return failure();
  state.addAttribute("value", parser.getBuilder().getIntegerAttr(parser.getBuilder().getI8Type(), value));
  return success();
}

ParseResult parseArray(Parser &parser, OperationState &state) {
  DenseI64ArrayAttr value;
  // Takes the short form `[1, -1]` or a full attribute such as an alias of `array<i64: 3, 4>`.
  // printArray writes the short form for both.
  if (parser.parseCustomAttributeWithFallback(value))
    return failure();
  state.addAttribute("value", value);
  return success();
}

ParseResult parseResolve(Parser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> operands;
  quarn::SmallVector<Type, 4> types;
  // Taken before the operands are read, so a count mismatch found later by resolveOperands is
  // reported at the first operand.
  SMLoc loc = parser.getCurrentLocation();
  // A failed ParseResult tests as true, so `||` stops at the first failure. The type list may be
  // missing here; `%0` without types fails only in resolveOperands, with 1 operand and 0 types.
  if (parser.parseOperandList(operands) || parser.parseOptionalColonTypeList(types))
    return failure();
  return parser.resolveOperands(operands, types, loc, state.operands);
}

ParseResult parseIndex(Parser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> values;
  DenseI64ArrayAttr integers;
  // Splits a mixed list such as `[1, %0, -1]` into SSA operands and integers. The integers must
  // also mark the operands' places, since printIndex rebuilds the list from these two alone.
  if (parseDynamicIndexList(parser, values, integers))
    return failure();
  state.addAttribute("static", integers);
  return parser.resolveOperands(values, parser.getBuilder().getIndexType(), state.operands);
}

ParseResult parseScalableIndex(Parser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 4> values;
  DenseI64ArrayAttr integers;
  DenseBoolArrayAttr scalable;
  // The delimiter is spelled out only to reach the scalable parameter behind it. In `[4, [8], %0,
  // [%0]]` the inner brackets set the flag for the second and fourth entries.
  if (parseDynamicIndexList(parser, values, integers, AsmParser::Delimiter::Square, &scalable))
    return failure();
  state.addAttribute("static", integers);
  state.addAttribute("scalable", scalable);
  return parser.resolveOperands(values, parser.getBuilder().getIndexType(), state.operands);
}

ParseResult parseRegionOp(Parser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::Argument, 4> arguments;
  quarn::SmallVector<Type, 1> results;
  if (parser.parseArgumentList(arguments, AsmParser::Delimiter::Paren, /*allowType=*/true) ||
      parser.parseArrowTypeList(results))
    return failure();
  state.addTypes(results);
  // The region is added to the state first and then filled in place. The named arguments become
  // those of its entry block, so a body that starts with its own `^bb0:` label is rejected.
  return parser.parseRegion(*state.addRegion(), arguments);
}

ParseResult parseNamed(Parser &parser, OperationState &state) {
  Type type;
  if (parser.parseColonType(type))
    return failure();
  state.addTypes(type);
  return success();
}

ParseResult parseBools(Parser &parser, OperationState &state) {
  DenseBoolArrayAttr value;
  if (parser.parseCustomAttributeWithFallback(value))
    return failure();
  state.addAttribute("value", value);
  return success();
}

ParseResult parseFloatOp(Parser &parser, OperationState &state) {
  // The initial 0.0 is a placeholder. parseFloat produces the value in half precision, which must
  // match the f16 type below; 1.0e10 is out of range, and 0x7C00 is read as a bit pattern.
  quarn::APFloat value(0.0);
  if (parser.parseFloat(quarn::APFloat::IEEEhalf(), value))
    return failure();
  state.addAttribute("value", FloatAttr::get(parser.getBuilder().getF16Type(), value));
  return success();
}

// The name is stored without its `@`, and printValue writes a plain string, so `@main` comes out
// as `"main"`.
ParseResult parseSymbol(Parser &parser, OperationState &state) {
  StringAttr name;
  if (parser.parseSymbolName(name))
    return failure();
  state.addAttribute("value", name);
  return success();
}

ParseResult parseUntypedRegion(Parser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::Argument, 4> arguments;
  // Without allowType the arguments carry no types, which makes parseRegion report `%a` as missing
  // its type.
  if (parser.parseArgumentList(arguments, AsmParser::Delimiter::Paren))
    return failure();
  return parser.parseRegion(*state.addRegion(), arguments);
}

ParseResult parseDims(Parser &parser, OperationState &state) {
  quarn::SmallVector<int64_t, 4> dims;
  // With dynamic sizes off, `4x?` fails with "expected static shape".
  if (parser.parseDimensionList(dims, /*allowDynamic=*/false, /*withTrailingX=*/false))
    return failure();
  state.addAttribute("value", DenseI64ArrayAttr::get(parser.getContext(), dims));
  return success();
}

// Emits nothing, so that the caller has to supply its generic "failed to parse operation" error.
ParseResult parseSilent(Parser &, OperationState &) { return failure(); }

struct OpSyntax {
  StringRef name;
  ParseFn parse;
  void (*print)(Operation *, OpAsmPrinter &);
};

void printKeyword(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  printer.printKeywordOrString(
      quarn::cast<StringAttr>(op->getDiscardableAttrDictionary().get("value")).getValue());
}

// Prints the whole attribute, including a type suffix where it has one: -128 stored as i8 gives
// `-128 : i8`.
void printValue(Operation *op, OpAsmPrinter &printer) {
  printer << ' ' << op->getDiscardableAttrDictionary().get("value");
}

void printArray(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  printer.printStrippedAttrOrType(
      quarn::cast<DenseI64ArrayAttr>(op->getDiscardableAttrDictionary().get("value")));
}

void printType(Operation *op, OpAsmPrinter &printer) {
  printer << ' ' << quarn::cast<TypeAttr>(op->getDiscardableAttrDictionary().get("type")).getValue();
}

void printResolve(Operation *op, OpAsmPrinter &printer) {
  printer << ' ' << op->getOperands();
  // Without operands the colon is dropped too, matching the optional type list in parseResolve.
  if (op->getNumOperands())
    printer << " : " << op->getOperands().getTypes();
}

void printIndex(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  auto integers = quarn::cast<DenseI64ArrayAttr>(op->getDiscardableAttrDictionary().get("static"));
  printDynamicIndexList(printer, op, op->getOperands(), integers.asArrayRef());
}

void printScalableIndex(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  DictionaryAttr attrs = op->getDiscardableAttrDictionary();
  printDynamicIndexList(printer, op, op->getOperands(),
                        quarn::cast<DenseI64ArrayAttr>(attrs.get("static")).asArrayRef(),
                        quarn::cast<DenseBoolArrayAttr>(attrs.get("scalable")).asArrayRef());
}

void printRegionOp(Operation *op, OpAsmPrinter &printer) {
  Region &region = op->getRegion(0);
  printer << " (";
  bool first = true;
  for (BlockArgument arg : region.front().getArguments()) {
    if (!first)
      printer << ", ";
    first = false;
    printer.printRegionArgument(arg);
  }
  printer << ") ";
  printer.printArrowTypeList(op->getResultTypes());
  printer << ' ';
  // The arguments already stand in the header; printing them again as an entry label would give
  // text that parseRegion refuses.
  printer.printRegion(region, /*printEntryBlockArgs=*/false);
}

void printBools(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  printer.printStrippedAttrOrType(
      quarn::cast<DenseBoolArrayAttr>(op->getDiscardableAttrDictionary().get("value")));
}

void printDims(Operation *op, OpAsmPrinter &printer) {
  printer << ' ';
  printer.printDimensionList(
      quarn::cast<DenseI64ArrayAttr>(op->getDiscardableAttrDictionary().get("value")).asArrayRef());
}

void printNothing(Operation *, OpAsmPrinter &) {}

void printNamed(Operation *op, OpAsmPrinter &printer) {
  printer << " : " << op->getResult(0).getType();
}

// Lookup is a linear scan, so row order has no effect on results. Both function pointers must be
// set, which is why ops with nothing to print use printNothing.
constexpr OpSyntax kOps[] = {
    {"asmtest.array", parseArray, printArray},
    {"asmtest.bools", parseBools, printBools},
    {"asmtest.dims", parseDims, printDims},
    {"asmtest.float", parseFloatOp, printValue},
    {"asmtest.index", parseIndex, printIndex},
    {"asmtest.integer", parseInteger, printValue},
    {"asmtest.keyword", parseKeyword, printKeyword},
    {"asmtest.memref_type", parseTypedType<MemRefType>, printType},
    {"asmtest.named", parseNamed, printNamed},
    {"asmtest.region", parseRegionOp, printRegionOp},
    {"asmtest.resolve", parseResolve, printResolve},
    {"asmtest.scalable_index", parseScalableIndex, printScalableIndex},
    {"asmtest.shaped_type", parseTypedType<ShapedType>, printType},
    {"asmtest.silent", parseSilent, printNothing},
    {"asmtest.string_attr", parseStringAttr, printValue},
    {"asmtest.symbol", parseSymbol, printValue},
    {"asmtest.untyped_region", parseUntypedRegion, printNothing},
    {"asmtest.vector_type", parseTypedType<VectorType>, printType},
};

const OpSyntax *findSyntax(StringRef name) {
  for (const OpSyntax &syntax : kOps)
    if (syntax.name == name)
      return &syntax;
  return nullptr;
}

} // namespace

Attribute AsmTestDialect::parseAttribute(DialectAsmParser &parser, Type type) const {
  (void)type;
  StringRef keyword;
  (void)parser.parseOptionalKeyword(&keyword);
  // The null attribute is the failure signal; the caller turns it into "failed to parse the
  // attribute of dialect 'asmtest'".
  return Attribute();
}

std::optional<Dialect::ParseOpHook> AsmTestDialect::getParseOperationHook(StringRef opName) const {
  if (const OpSyntax *syntax = findSyntax(opName))
    return ParseOpHook(syntax->parse);
  // No hook means no custom syntax: `asmtest.frob` is then reported as an unknown custom op.
  return std::nullopt;
}

Dialect::OpPrinterHook AsmTestDialect::getOperationPrinter(Operation *op) const {
  if (const OpSyntax *syntax = findSyntax(op->getName().getStringRef()))
    return OpPrinterHook(syntax->print);
  // An empty hook tells the caller that the table has no printer for this op.
  return OpPrinterHook();
}
