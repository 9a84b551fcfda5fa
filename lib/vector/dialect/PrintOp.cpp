// vector.print: builders, the string-literal rule, effects and assembly.
#include "vector/VectorOps.h"

#include "VectorInternal.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace vector {


// Builders


void PrintOp::build(OpBuilder &builder, OperationState &state, PrintPunctuation punctuation) {
  // A null Value and a null StringAttr mean absent; the overload called here then adds neither
  // operand nor literal.
  build(builder, state, Value(), punctuation, StringAttr());
}

void PrintOp::build(OpBuilder &builder, OperationState &state, Value source) {
  build(builder, state, source, PrintPunctuation::NewLine, StringAttr());
}

void PrintOp::build(OpBuilder &builder, OperationState &state, Value source,
                    PrintPunctuation punctuation) {
  build(builder, state, source, punctuation, StringAttr());
}

void PrintOp::build(OpBuilder &builder, OperationState &state, quarn::StringRef text) {
  // Newline is the one punctuation that hasNoSourceOrPunctuationWithString allows next to a
  // literal, and the source must be absent for the same reason.
  build(builder, state, Value(), PrintPunctuation::NewLine, builder.getStringAttr(text));
}

// The enum form always stores a punctuation attribute, even for newline. The overload below, which
// takes the attribute itself, leaves the property unset when given null.
void PrintOp::build(OpBuilder &, OperationState &state, Value source, PrintPunctuation punctuation,
                    StringAttr stringLiteral) {
  // A null operand must not be added, since getSource() is tested for null to see whether there is
  // a source.
  if (source) state.addOperands(source);
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.punctuation = PrintPunctuationAttr::get(state.getContext(), punctuation);
  if (stringLiteral) properties.stringLiteral = stringLiteral;
}

void PrintOp::build(OpBuilder &, OperationState &state, Value source,
                    PrintPunctuationAttr punctuation, StringAttr stringLiteral) {
  if (source) state.addOperands(source);
  Properties &properties = state.getOrAddProperties<Properties>();
  if (punctuation) properties.punctuation = punctuation;
  if (stringLiteral) properties.stringLiteral = stringLiteral;
}

// Result types are added as given, after the work common to the overload without them.
void PrintOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    PrintPunctuation punctuation, StringAttr stringLiteral) {
  build(builder, state, source, punctuation, stringLiteral);
  state.addTypes(resultTypes);
}

void PrintOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    PrintPunctuationAttr punctuation, StringAttr stringLiteral) {
  build(builder, state, source, punctuation, stringLiteral);
  state.addTypes(resultTypes);
}


// Verification and effects


bool PrintOp::hasNoSourceOrPunctuationWithString(PrintOp op) {
  // Without a literal there is nothing to restrict. With one, a source or any punctuation other
  // than newline breaks the rule: a literal with a comma is refused, a literal alone is accepted.
  if (!op.getStringLiteralAttr()) return true;
  return !op.getSource() && op.getPunctuation() == PrintPunctuation::NewLine;
}

// The write on the default resource tells passes that the op acts on the outside, so it is not
// removed as dead or moved across conflicting effects merely because it yields no value.
void PrintOp::getEffects(EffectList &effects) const {
  effects.push_back(MemoryEffects::EffectInstance(MemoryEffects::Write::get(), /*stage=*/0,
                                                  /*effectOnFullRegion=*/false,
                                                  SideEffects::DefaultResource::get()));
}


// Assembly: [source `:` type] (`str` literal | `punctuation` punctuation)* attr-dict


quarn::ParseResult PrintOp::parse(OpAsmParser &parser, OperationState &state) {
  SMLoc operandsLoc = parser.getCurrentLocation();
  OpAsmParser::UnresolvedOperand source;
  quarn::SmallVector<Type, 1> sourceTypes;
  // Three outcomes: no value means the text has no operand, which is allowed; a value may hold
  // failure, after an operand that began but did not parse; or success.
  quarn::OptionalParseResult sourceParsed = parser.parseOptionalOperand(source);
  const bool hasSource = sourceParsed.has_value();
  if (hasSource) {
    if (quarn::failed(*sourceParsed) || parser.parseColon()) return quarn::failure();
    Type type;
    quarn::OptionalParseResult typeParsed = parser.parseOptionalType(type);
    // If no type follows the colon, sourceTypes stays empty and resolveOperands below is handed
    // one operand with no types.
    if (typeParsed.has_value()) {
      if (quarn::failed(*typeParsed)) return quarn::failure();
      sourceTypes.push_back(type);
    }
  }

  // The clauses come in any order, each at most once.
  bool seenStr = false, seenPunctuation = false;
  // Each round consumes one keyword or leaves the loop. The seen flags allow one clause of each
  // kind, so a third round can only end in an error or the break.
  while (true) {
    if (quarn::succeeded(parser.parseOptionalKeyword("str"))) {
      if (seenStr)
        return parser.emitError(parser.getNameLoc())
               << "`str` clause can appear at most once in the expansion of the oilist directive";
      seenStr = true;
      StringAttr literal;
      quarn::OptionalParseResult literalParsed = parser.parseOptionalAttribute(literal);
      if (literalParsed.has_value()) {
        if (quarn::failed(*literalParsed)) return quarn::failure();
        state.getOrAddProperties<Properties>().stringLiteral = literal;
      }
      continue;
    }
    if (quarn::succeeded(parser.parseOptionalKeyword("punctuation"))) {
      if (seenPunctuation)
        return parser.emitError(parser.getNameLoc())
               << "`punctuation` clause can appear at most once in the expansion of the oilist "
                  "directive";
      seenPunctuation = true;
      PrintPunctuationAttr punctuation;
      // Fallback lets the clause be written as the bare form that print() produces by stripping
      // the attribute.
      if (parser.parseCustomAttributeWithFallback(punctuation)) return quarn::failure();
      state.getOrAddProperties<Properties>().punctuation = punctuation;
      continue;
    }
    break;
  }

  if (detail::parseOptionalAttrDictChecked<PrintOp>(parser, state)) return quarn::failure();
  // Deferred until the whole op is read. operandsLoc was taken before the operand, so an error
  // here points back to it and not to the end of the text.
  if (hasSource &&
      parser.resolveOperands(quarn::ArrayRef<OpAsmParser::UnresolvedOperand>(source), sourceTypes,
                             operandsLoc, state.operands))
    return quarn::failure();
  return quarn::success();
}

// Prints the literal before the punctuation, though parse() takes them in either order. Leaving
// out a newline loses nothing, since an unset punctuation is read as newline again.
void PrintOp::print(OpAsmPrinter &printer) const {
  if (Value source = getSource()) printer << ' ' << source << " : " << source.getType();
  if (StringAttr literal = getStringLiteralAttr()) {
    printer << " str ";
    printer.printAttribute(literal);
  }
  // A cleared punctuation reads as newline, the default, and so prints nothing.
  if (getPunctuation() != PrintPunctuation::NewLine) {
    printer << " punctuation ";
    // The attribute is present here, because an unset one would have read as newline and skipped
    // this branch.
    printer.printStrippedAttrOrType(getPunctuationAttr());
  }
  // Both names are left out of the dictionary because they have clauses of their own. That
  // includes a stored newline, which would otherwise show up here.
  printer.printOptionalAttrDict(getOperation()->getAttrDictionary().getValue(),
                                {"stringLiteral", "punctuation"});
}

} // namespace vector
} // namespace zolm
