// The custom syntax shared by the two-operand ops and the casts.

#include "zolm/Dialect/Arith/ArithOpBase.h"
#include "zolm/Dialect/Arith/CastOps.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace arith {
namespace detail {

namespace {
/// The property name and keyword of each kind of flags.
quarn::StringRef flagsKeyword(BinaryFlags flags) {
  // Anything other than Overflow maps to "fastmath", BinaryFlags::None included, so callers have
  // to rule out None before using the result.
  return flags == BinaryFlags::Overflow ? "overflow" : "fastmath";
}
// The parser stores the flags under this name, while the text shows flagsKeyword. The two differ
// only for overflow: `overflow<...>` in the text becomes the property "overflowFlags".
quarn::StringRef flagsPropertyName(BinaryFlags flags) {
  return flags == BinaryFlags::Overflow ? "overflowFlags" : "fastmath";
}
} // namespace

// lhs `,` rhs (keyword flags)? attr-dict `:` type
quarn::ParseResult parseBinaryOp(OpAsmParser &parser, OperationState &state, BinaryFlags flags) {
  // The operands come before their type in the text, so they are held unresolved here and resolved
  // once the type has been read.
  OpAsmParser::UnresolvedOperand lhs, rhs;
  if (parser.parseOperand(lhs) || parser.parseComma() || parser.parseOperand(rhs))
    return quarn::failure();
  // For ops without flags the None test stops the keyword from being consumed at all. When the
  // keyword is absent nothing is added to the state, which mirrors printBinaryOp leaving out
  // default flags.
  if (flags != BinaryFlags::None &&
      quarn::succeeded(parser.parseOptionalKeyword(flagsKeyword(flags)))) {
    Attribute value;
    if (flags == BinaryFlags::Overflow) {
      IntegerOverflowFlagsAttr overflow;
      if (parser.parseCustomAttributeWithFallback(overflow)) return quarn::failure();
      value = overflow;
    } else {
      FastMathFlagsAttr fastmath;
      if (parser.parseCustomAttributeWithFallback(fastmath)) return quarn::failure();
      value = fastmath;
    }
    state.addAttribute(flagsPropertyName(flags), value);
  }
  Type type;
  // The single trailing type serves both operands. Resolving lhs before rhs fixes their order in
  // state.operands, which printBinaryOp reads back as operands 0 and 1.
  if (parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(type) ||
      parser.resolveOperand(lhs, type, state.operands) ||
      parser.resolveOperand(rhs, type, state.operands))
    return quarn::failure();
  state.addTypes(type);
  return quarn::success();
}

void printBinaryOp(Operation *op, OpAsmPrinter &printer, Attribute flags, bool flagsAreDefault) {
  printer << ' ' << op->getOperand(0) << ", " << op->getOperand(1);
  // A null or default flags attribute prints nothing, so `%a, %b : i32` stands for the default in
  // both directions.
  if (flags && !flagsAreDefault) {
    if (auto overflow = quarn::dyn_cast<IntegerOverflowFlagsAttr>(flags)) {
      printer << " overflow";
      printer.printStrippedAttrOrType(overflow);
    } else if (auto fastmath = quarn::dyn_cast<FastMathFlagsAttr>(flags)) {
      printer << " fastmath";
      printer.printStrippedAttrOrType(fastmath);
    }
  }
  // Only discardable attributes go into the dictionary. The flags were written above with their
  // keyword and would otherwise risk appearing twice.
  printer.printOptionalAttrDict(op->getDiscardableAttrDictionary().getValue());
  // The result type alone is enough, since parseBinaryOp gives that one type to both operands and
  // the result.
  printer << " : " << op->getResult(0).getType();
}

// in attr-dict `:` type `to` type
quarn::ParseResult parseCastOp(OpAsmParser &parser, OperationState &state) {
  OpAsmParser::UnresolvedOperand in;
  Type from, to;
  // Unlike the binary form, a cast needs both types spelled out: `%x : i8 to i32` resolves the
  // operand as i8 and adds i32 as the result type.
  if (parser.parseOperand(in) || parser.parseOptionalAttrDict(state.attributes) ||
      parser.parseColonType(from) || parser.parseKeyword("to") || parser.parseType(to) ||
      parser.resolveOperand(in, from, state.operands))
    return quarn::failure();
  state.addTypes(to);
  return quarn::success();
}

void printCastOp(Operation *op, OpAsmPrinter &printer) {
  printer << ' ' << op->getOperand(0);
  printer.printOptionalAttrDict(op->getDiscardableAttrDictionary().getValue());
  printer << " : " << op->getOperand(0).getType() << " to " << op->getResult(0).getType();
}

} // namespace detail
} // namespace arith
} // namespace zolm
