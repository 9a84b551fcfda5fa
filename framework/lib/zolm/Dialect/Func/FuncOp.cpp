// func.func and func.return.

#include "zolm/Dialect/Func/FuncOps.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Region.h"

namespace zolm {
namespace func {

namespace {
/// The per-input (or per-result) dictionaries as an array, or null when
/// every one is empty, so that plain functions store nothing.
ArrayAttr attrArrayOrNull(ZolmContext *ctx, quarn::ArrayRef<DictionaryAttr> dicts) {
  // One non-empty dictionary is enough to keep the whole array.
  bool any = false;
  for (DictionaryAttr dict : dicts) any = any || (dict && !dict.empty());
  if (!any) return ArrayAttr();
  quarn::SmallVector<Attribute, 4> elements;
  elements.reserve(dicts.size());
  // Null entries become empty dictionaries rather than being dropped, so that element i still
  // belongs to argument i: null and {x} are stored as [{}, {x}]. It also keeps each element a
  // dictionary, as the constraint on such arrays demands.
  for (DictionaryAttr dict : dicts) elements.push_back(dict ? dict : DictionaryAttr::get(ctx));
  return ArrayAttr::get(ctx, elements);
}

// The reading side of attrArrayOrNull. A null array, an index past its end, an element that is no
// dictionary and an empty dictionary all come back as null, so callers have a single case to test
// for "no attributes".
DictionaryAttr dictAt(ArrayAttr array, unsigned index) {
  if (!array || index >= array.size()) return DictionaryAttr();
  DictionaryAttr dict = quarn::dyn_cast<DictionaryAttr>(array[index]);
  return dict && !dict.empty() ? dict : DictionaryAttr();
}

// A null array fits any count, because attrArrayOrNull stores null when there is nothing to
// record. The two strings only shape the message.
quarn::LogicalResult verifyAttrArray(const FuncOp &op, ArrayAttr array, size_t expected,
                                     quarn::StringRef what, quarn::StringRef counted) {
  if (!array || array.size() == expected) return quarn::success();
  return op.emitOpError() << "expects " << what
                          << " attribute array to have the same number of elements as the number "
                             "of function "
                          << counted << ", got " << uint64_t(array.size()) << ", but expected "
                          << uint64_t(expected);
}

/// `type {attrs}?`
quarn::ParseResult parseTypeWithAttrs(OpAsmParser &parser, Type &type, DictionaryAttr &attrs) {
  NamedAttrList list;
  if (parser.parseType(type) || parser.parseOptionalAttrDict(list)) return quarn::failure();
  // No attributes are reported as null rather than as an empty dictionary, the same convention
  // that dictAt follows.
  attrs = list.empty() ? DictionaryAttr() : list.getDictionary(parser.getContext());
  return quarn::success();
}
} // namespace

// func.func

void FuncOp::build(OpBuilder &builder, OperationState &state, quarn::StringRef name,
                   FunctionType type, quarn::ArrayRef<NamedAttribute> attrs,
                   quarn::ArrayRef<DictionaryAttr> argAttrs) {
  // Visibility and result attributes are not set in the properties here. As the region added below
  // starts empty, the function is a declaration until addEntryBlock is called, and verify rejects
  // a public declaration: such a function needs a body or a call to setPrivate.
  Properties &properties = state.getOrAddProperties<Properties>();
  properties.sym_name = builder.getStringAttr(name);
  properties.function_type = TypeAttr::get(type);
  properties.arg_attrs = attrArrayOrNull(state.getContext(), argAttrs);
  state.addAttributes(attrs);
  state.addRegion();
}

quarn::StringRef FuncOp::getSymName() const {
  StringAttr name = getProperties().sym_name;
  return name ? name.getValue() : quarn::StringRef();
}

// Null both when the attribute is missing and when it holds another kind of type. The verifiers of
// func.call and func.return test for this null before they use the signature.
FunctionType FuncOp::getFunctionType() const {
  TypeAttr type = getProperties().function_type;
  return type ? quarn::dyn_cast<FunctionType>(type.getValue()) : FunctionType();
}

// A missing attribute means public, which is why print can leave that keyword out and parse can
// leave the property unset.
quarn::StringRef FuncOp::getVisibility() const {
  StringAttr visibility = getProperties().sym_visibility;
  return visibility ? visibility.getValue() : quarn::StringRef("public");
}

// Const although it changes the function: FuncOp is a handle, and the property belongs to the
// operation it refers to.
void FuncOp::setPrivate() const {
  getProperties().sym_visibility = StringAttr::get(getContext(), "private");
}

// Turns a declaration into a definition, with one block argument per input, in order, as verify
// expects. The body must still be empty; this is only asserted, so a build without asserts would
// append a second block.
Block *FuncOp::addEntryBlock() const {
  Region &body = getBody();
  assert(body.empty() && "the function already has a body");
  Block &entry = body.emplaceBlock();
  for (Type input : getArgumentTypes()) entry.addArgument(input, getLoc());
  return &entry;
}

DictionaryAttr FuncOp::getArgAttrDict(unsigned index) const {
  return dictAt(getProperties().arg_attrs, index);
}

DictionaryAttr FuncOp::getResultAttrDict(unsigned index) const {
  return dictAt(getProperties().res_attrs, index);
}

quarn::LogicalResult FuncOp::verify() const {
  FunctionType type = getFunctionType();
  quarn::StringRef visibility = getVisibility();
  if (visibility != "public" && visibility != "private" && visibility != "nested")
    return emitOpError() << "visibility expected to be one of [\"public\", \"private\", "
                            "\"nested\"], but got \""
                         << visibility << "\"";
  // Checked ahead of the early return for declarations, since those can carry argument and result
  // attributes too.
  if (quarn::failed(verifyAttrArray(*this, getProperties().arg_attrs, type.getNumInputs(),
                                    "argument", "arguments")) ||
      quarn::failed(verifyAttrArray(*this, getProperties().res_attrs, type.getNumResults(),
                                    "result", "results")))
    return quarn::failure();
  // A declaration has no entry block, so it has to leave before front() is taken below.
  if (isDeclaration()) {
    if (visibility == "public")
      return emitOpError() << "symbol declaration cannot have public visibility";
    return quarn::success();
  }
  Block &entry = getBody().front();
  // The count comes first, so that getArgument(i) in the loop cannot run past the block's
  // arguments.
  if (entry.getNumArguments() != type.getNumInputs())
    return emitOpError() << "entry block must have " << uint64_t(type.getNumInputs())
                         << " arguments to match function signature";
  for (unsigned i = 0; i < type.getNumInputs(); ++i) {
    Type argType = entry.getArgument(i).getType();
    if (argType != type.getInput(i))
      return emitOpError() << "type of entry block argument #" << uint64_t(i) << " (" << argType
                           << ") must match the type of the corresponding argument in function "
                              "signature ("
                           << type.getInput(i) << ")";
  }
  return quarn::success();
}

// (visibility)? @name `(` arguments `)` (`->` results)? (attributes {...})? region?
quarn::ParseResult FuncOp::parse(OpAsmParser &parser, OperationState &state) {
  ZolmContext *ctx = parser.getContext();
  Properties &properties = state.getOrAddProperties<Properties>();
  quarn::StringRef visibility;
  // Without a keyword the property stays null, which getVisibility reads as public.
  if (quarn::succeeded(parser.parseOptionalKeyword(&visibility, {"public", "private", "nested"})))
    properties.sym_visibility = StringAttr::get(ctx, visibility);
  StringAttr name;
  if (parser.parseSymbolName(name)) return quarn::failure();
  properties.sym_name = name;

  // Named arguments (`%a: i32`) for a definition, bare types for a declaration.
  quarn::SmallVector<OpAsmParser::Argument, 4> arguments;
  quarn::SmallVector<Type, 4> inputs;
  quarn::SmallVector<DictionaryAttr, 4> argAttrs;
  // Records which style the list uses. It stays false until a named argument is seen, so non-empty
  // inputs together with a false flag mean that the earlier arguments were bare types.
  bool named = false;
  if (parser.parseLParen()) return quarn::failure();
  // Accepts `()` at once; otherwise the list must have at least one entry.
  if (quarn::failed(parser.parseOptionalRParen())) {
    do {
      SMLoc loc = parser.getCurrentLocation();
      OpAsmParser::Argument argument;
      quarn::OptionalParseResult parsed =
          parser.parseOptionalArgument(argument, /*allowType=*/true, /*allowAttrs=*/true);
      // Three outcomes are told apart: no value means that no SSA name starts here and a bare type
      // is tried instead, a failed value is a real syntax error, and a good value is a named
      // argument.
      if (parsed.has_value()) {
        if (quarn::failed(*parsed)) return quarn::failure();
        // Mixed lists are refused in both orders: `(i32, %b: i64)` stops here, `(%a: i32, i64)` at
        // the later check of the flag.
        if (!inputs.empty() && !named)
          return parser.emitError(loc) << "expected a type, as the other arguments are types";
        named = true;
        inputs.push_back(argument.type);
        argAttrs.push_back(argument.attrs);
        arguments.push_back(argument);
        // In a do-while loop, continue jumps to the condition, so the comma after this argument is
        // still consumed.
        continue;
      }
      if (named)
        return parser.emitError(loc) << "expected an SSA name, as the other arguments are named";
      Type type;
      DictionaryAttr attrs;
      if (parseTypeWithAttrs(parser, type, attrs)) return quarn::failure();
      // inputs and argAttrs grow together in both branches, which keeps the attribute array as
      // long as the input list.
      inputs.push_back(type);
      argAttrs.push_back(attrs);
    } while (quarn::succeeded(parser.parseOptionalComma()));
    if (parser.parseRParen()) return quarn::failure();
  }

  // `-> type` or `-> (type {attrs}, ...)`
  quarn::SmallVector<Type, 2> results;
  quarn::SmallVector<DictionaryAttr, 2> resultAttrs;
  if (quarn::succeeded(parser.parseOptionalArrow())) {
    // A parenthesis after the arrow is taken as the start of a result list, never of a function
    // type. A lone function-typed result must therefore be wrapped, as in `-> ((i32) -> i32)`,
    // which is how print writes it. An empty list `-> ()` gives no results.
    if (quarn::succeeded(parser.parseOptionalLParen())) {
      if (quarn::failed(parser.parseOptionalRParen())) {
        do {
          Type type;
          DictionaryAttr attrs;
          if (parseTypeWithAttrs(parser, type, attrs)) return quarn::failure();
          results.push_back(type);
          resultAttrs.push_back(attrs);
        } while (quarn::succeeded(parser.parseOptionalComma()));
        if (parser.parseRParen()) return quarn::failure();
      }
    } else {
      Type type;
      if (parser.parseType(type)) return quarn::failure();
      results.push_back(type);
      // A bare result takes no attributes in this syntax; the null entry keeps resultAttrs in step
      // with results.
      resultAttrs.push_back(DictionaryAttr());
    }
  }
  // The signature can be formed only now, when both lists are complete.
  properties.function_type = TypeAttr::get(FunctionType::get(ctx, inputs, results));
  properties.arg_attrs = attrArrayOrNull(ctx, argAttrs);
  properties.res_attrs = attrArrayOrNull(ctx, resultAttrs);

  SMLoc attrLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(state.attributes)) return quarn::failure();
  // The dictionary is free text from the user, so entries that bear the name of one of the op's
  // own attributes are checked for their kind. The lambda places the error at the start of the
  // dictionary.
  if (quarn::failed(verifyInherentAttrs(state.name, state.attributes, [&]() {
        return parser.emitError(attrLoc) << "'" << getOperationName() << "' op ";
      })))
    return quarn::failure();

  // Added even when no body follows, since a declaration is a function with an empty region, not
  // one without a region.
  Region *body = state.addRegion();
  SMLoc bodyLoc = parser.getCurrentLocation();
  // The named arguments are passed along so that the body can refer to them; for bare types the
  // list is empty.
  quarn::OptionalParseResult parsedBody = parser.parseOptionalRegion(*body, arguments);
  // No value means that no region was written, which makes this a declaration and not an error.
  if (!parsedBody.has_value()) return quarn::success();
  if (quarn::failed(*parsedBody)) return quarn::failure();
  // `@f(i32) { ... }` is refused, because the body would have no name for its argument. The test
  // runs after the region was parsed, but bodyLoc was taken before it, so the message points to
  // where the body starts.
  if (!named && !inputs.empty())
    return parser.emitError(bodyLoc) << "a function with a body needs named arguments";
  if (body->empty()) return parser.emitError(bodyLoc) << "expected non-empty function body";
  return quarn::success();
}

void FuncOp::print(OpAsmPrinter &printer) const {
  FunctionType type = getFunctionType();
  printer << ' ';
  // An explicit public is dropped in the text; parsing it back leaves the property null, which has
  // the same meaning.
  if (StringAttr visibility = getProperties().sym_visibility;
      visibility && visibility.getValue() != "public")
    printer << visibility.getValue() << ' ';
  printer.printSymbolName(getSymName());
  printer << '(';
  for (unsigned i = 0; i < type.getNumInputs(); ++i) {
    if (i) printer << ", ";
    DictionaryAttr attrs = getArgAttrDict(i);
    quarn::ArrayRef<NamedAttribute> entries =
        attrs ? attrs.getValue() : quarn::ArrayRef<NamedAttribute>();
    // A declaration has no block arguments to take names from, so only types are written, matching
    // the bare form that parse accepts.
    if (isDeclaration()) {
      printer << type.getInput(i);
      if (attrs) printer << ' ' << Attribute(attrs);
    } else {
      printer.printRegionArgument(getBody().front().getArgument(i), entries);
    }
  }
  printer << ')';
  quarn::ArrayRef<Type> results = type.getResults();
  if (!results.empty()) {
    printer << " -> ";
    bool anyAttrs = false;
    // getResultAttrDict gives null for empty dictionaries, so an array holding nothing but `{}`
    // does not force the parentheses.
    for (unsigned i = 0; i < results.size(); ++i) anyAttrs = anyAttrs || getResultAttrDict(i);
    // A lone result prints bare unless it has attributes or would read as
    // the start of a function type.
    if (results.size() == 1 && !anyAttrs && !quarn::isa<FunctionType>(results[0])) {
      printer << results[0];
    } else {
      // Two results print as `-> (i32, f32)`; a lone function type prints as `-> ((i32) -> i32)`,
      // without which parse would take its first parenthesis for a result list.
      printer << '(';
      for (unsigned i = 0; i < results.size(); ++i) {
        if (i) printer << ", ";
        printer << results[i];
        if (DictionaryAttr attrs = getResultAttrDict(i)) printer << ' ' << Attribute(attrs);
      }
      printer << ')';
    }
  }
  // Name, type, visibility and the per-argument attributes were written above, so only the
  // discardable rest is left. The keyword form keeps this dictionary from being read as the start
  // of the body.
  printer.printOptionalAttrDictWithKeyword(
      getOperation()->getDiscardableAttrDictionary().getValue());
  if (!isDeclaration()) {
    printer << ' ';
    // Entry block arguments are switched off because the signature has already named them.
    printer.printRegion(getBody(), /*printEntryBlockArgs=*/false, /*printBlockTerminators=*/true);
  }
}

// func.return

quarn::LogicalResult ReturnOp::verify() const {
  // The cast demands that the direct parent is a func.func; it does not search outwards through
  // nested ops.
  auto function = quarn::cast<FuncOp>(getOperation()->getParentOp());
  // A function without a type reports that itself.
  if (!function.getFunctionType()) return quarn::success();
  quarn::ArrayRef<Type> results = function.getResultTypes();
  // Compared before the loop, so that getOperand(i) is in range for each result.
  if (getNumOperands() != results.size())
    return emitOpError() << "has " << uint64_t(getNumOperands())
                         << " operands, but enclosing function (@" << function.getName()
                         << ") returns " << uint64_t(results.size());
  for (unsigned i = 0; i < results.size(); ++i) {
    Type operandType = getOperand(i).getType();
    if (operandType != results[i])
      return emitOpError() << "type of return operand " << uint64_t(i) << " (" << operandType
                           << ") doesn't match function result type (" << results[i]
                           << ") in function @" << function.getName();
  }
  return quarn::success();
}

// (operands `:` types)?
quarn::ParseResult ReturnOp::parse(OpAsmParser &parser, OperationState &state) {
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> operands;
  quarn::SmallVector<Type, 2> types;
  SMLoc loc = parser.getCurrentLocation();
  if (parser.parseOperandList(operands) || parser.parseOptionalAttrDict(state.attributes))
    return quarn::failure();
  // A bare `func.return` has neither colon nor types; both lists are then empty and resolving them
  // adds nothing.
  if (!operands.empty() && parser.parseColonTypeList(types)) return quarn::failure();
  return parser.resolveOperands(operands, types, loc, state.operands);
}

void ReturnOp::print(OpAsmPrinter &printer) const {
  if (getNumOperands()) printer << ' ' << getOperands();
  printer.printOptionalAttrDict(getOperation()->getDiscardableAttrDictionary().getValue());
  // Guarded by the same condition as the operands, so that the colon appears exactly when parse
  // looks for it.
  if (getNumOperands()) printer << " : " << getOperation()->getOperandTypes();
}

} // namespace func
} // namespace zolm
