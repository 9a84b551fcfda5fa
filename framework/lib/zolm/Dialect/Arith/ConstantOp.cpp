// arith.constant and its views.

#include "zolm/Dialect/Arith/ConstantOps.h"

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <string>

namespace zolm {
namespace arith {

namespace {
/// The kinds of value a constant can hold.
bool isConstantValueKind(Attribute value) {
  return quarn::isa<IntegerAttr, FloatAttr, DenseIntOrFPElementsAttr>(value);
}
bool hasSignlessIntegers(Type type) {
  // Looks through vectors and tensors, so a vector of si32 is rejected like si32 itself. Index and
  // float elements are not IntegerType and pass.
  Type element = getElementTypeOrSelf(type);
  return !quarn::isa<IntegerType>(element) || quarn::cast<IntegerType>(element).isSignless();
}
} // namespace

void ConstantOp::build(OpBuilder &builder, OperationState &state, TypedAttr value) {
  // The result type is taken from the value, so the two agree by construction.
  build(builder, state, value.getType(), value);
}

void ConstantOp::build(OpBuilder &, OperationState &state, Type type, TypedAttr value) {
  // Type and value are stored as given, with no comparison here. A mismatch only comes to light in
  // verify, so callers unsure of the pair can ask isBuildableWith first.
  state.getOrAddProperties<Properties>().value = value;
  state.addTypes(type);
}

bool ConstantOp::isBuildableWith(Attribute value, Type type) {
  auto typed = quarn::dyn_cast_or_null<TypedAttr>(value);
  // Covers the conditions that verify enforces, but answers with a bool and emits no error. A null
  // value or type gives false.
  if (!typed || !type || typed.getType() != type) return false;
  return isConstantValueKind(value) && hasSignlessIntegers(type);
}

ConstantOp ConstantOp::materialize(OpBuilder &builder, Attribute value, Type type, Location loc) {
  // Returns a null op when the value can't be held, so callers must test the result. The cast
  // below relies on this check having found a TypedAttr.
  if (!isBuildableWith(value, type)) return ConstantOp();
  return create(builder, loc, type, quarn::cast<TypedAttr>(value));
}

quarn::LogicalResult ConstantOp::verify() const {
  TypedAttr value = getValue();
  Type type = getType();
  if (!isConstantValueKind(value))
    return emitOpError() << "value must be an integer, float, or elements attribute";
  // The type is kept twice, in the value and as the result type of the op, and the two must be
  // identical: an i32 value with an i64 result is rejected.
  if (value.getType() != type)
    return emitOpError() << "requires attribute's type (" << value.getType()
                         << ") to match op's return type (" << type << ")";
  if (!hasSignlessIntegers(type)) return emitOpError() << "integer return type must be signless";
  return quarn::success();
}

// arith.constant attr-dict value
quarn::ParseResult ConstantOp::parse(OpAsmParser &parser, OperationState &state) {
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();
  // Recorded before the value is read, so the error below points at the value itself.
  SMLoc loc = parser.getCurrentLocation();
  Attribute value;
  if (parser.parseAttribute(value)) return quarn::failure();
  auto typed = quarn::dyn_cast<TypedAttr>(value);
  if (!typed) return parser.emitError(loc) << "expected a typed attribute as the constant's value";
  state.getOrAddProperties<Properties>().value = typed;
  // The result type is not written separately: `1 : i32` supplies both the value and the i32
  // result.
  state.addTypes(typed.getType());
  return quarn::success();
}

void ConstantOp::print(OpAsmPrinter &printer) const {
  DictionaryAttr attrs = getOperation()->getDiscardableAttrDictionary();
  // The dictionary comes before the value, in the order parse reads them. The value is a property
  // and is not among the discardable attributes.
  printer.printOptionalAttrDict(attrs.getValue());
  printer << ' ' << Attribute(getValue());
}

// Suggests readable names: 42 : i32 becomes c42_i32, 7 as index becomes c7, and floats and dense
// constants all become cst.
void ConstantOp::getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
  Type type = getType();
  if (auto integer = quarn::dyn_cast<IntegerAttr>(getValue())) {
    // Booleans are handled before the general integer case, which would otherwise name them by
    // number and type.
    if (type.isSignlessInteger(1)) {
      setNameFn(getResult(), integer.getValue().isZero() ? "false" : "true");
      return;
    }
    // The number is printed as signed, so an i8 holding 255 is named c-1_i8.
    std::string name = "c" + integer.getValue().toString(10, /*isSigned=*/true);
    // Index constants go without a suffix, which tells c7 as index apart from c7_i32.
    if (!type.isIndex()) {
      std::string typeText;
      quarn::raw_string_ostream os(typeText);
      os << type;
      os.flush();
      name += "_" + typeText;
    }
    setNameFn(getResult(), name);
    return;
  }
  setNameFn(getResult(), "cst");
}

void ConstantOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges>,
                                   SetIntRangeFn setResultRange) const {
  Attribute value = getValue();
  if (auto integer = quarn::dyn_cast<IntegerAttr>(value)) {
    // A scalar integer is known exactly, so its range is the single value.
    setResultRange(getResult(), ConstantIntRanges::constant(integer.getValue()));
    return;
  }
  auto dense = quarn::dyn_cast<DenseIntElementsAttr>(value);
  // Float constants get no range. An empty dense constant has no element to start from, and
  // leaving here also guarantees that the optional dereferenced at the end is set.
  if (!dense || dense.empty()) return;
  if (dense.isSplat()) {
    setResultRange(getResult(), ConstantIntRanges::constant(dense.getSplatValue<quarn::APInt>()));
    return;
  }
  // One range has to describe every element, so the single-value ranges are merged: [3, 7, 5] ends
  // as a range covering 3 to 7. The first element seeds the union, since there is no empty range
  // to begin with.
  std::optional<ConstantIntRanges> ranges;
  for (const quarn::APInt &element : dense) {
    ConstantIntRanges one = ConstantIntRanges::constant(element);
    ranges = ranges ? ranges->rangeUnion(one) : one;
  }
  setResultRange(getResult(), *ranges);
}


// Views


bool ConstantIntOp::classof(Operation *op) {
  // The views are not ops of their own: they match a ConstantOp by its result type. The result
  // count is tested before result 0 is read. Only scalars match, so a vector<4xi32> constant does
  // not.
  return ConstantOp::classof(op) && op->getNumResults() == 1 &&
         op->getResult(0).getType().isSignlessInteger();
}

void ConstantIntOp::build(OpBuilder &builder, OperationState &state, Type type, int64_t value) {
  ConstantOp::build(builder, state, type, builder.getIntegerAttr(type, value));
}

void ConstantIntOp::build(OpBuilder &builder, OperationState &state, int64_t value,
                          unsigned width) {
  build(builder, state, builder.getIntegerType(width), value);
}

ConstantIntOp ConstantIntOp::create(OpBuilder &builder, Location loc, Type type, int64_t value) {
  // Creates an ordinary ConstantOp and wraps the same operation in the view.
  return ConstantIntOp(
      ConstantOp::create(builder, loc, type, builder.getIntegerAttr(type, value)).getOperation());
}

ConstantIntOp ConstantIntOp::create(OpBuilder &builder, Location loc, int64_t value,
                                    unsigned width) {
  return create(builder, loc, builder.getIntegerType(width), value);
}

int64_t ConstantIntOp::value() const {
  // The cast relies on classof having seen a scalar integer result and on verify having tied the
  // value to that type. The bits are sign-extended: an i8 holding 255 reads as -1, and so does a
  // true i1.
  return quarn::cast<IntegerAttr>(getValue()).getValue().getSExtValue();
}

bool ConstantIndexOp::classof(Operation *op) {
  // Index is a separate type from the signless integers, so a constant matches this view or
  // ConstantIntOp, not both.
  return ConstantOp::classof(op) && op->getNumResults() == 1 &&
         op->getResult(0).getType().isIndex();
}

void ConstantIndexOp::build(OpBuilder &builder, OperationState &state, int64_t value) {
  ConstantOp::build(builder, state, builder.getIndexType(), builder.getIndexAttr(value));
}

ConstantIndexOp ConstantIndexOp::create(OpBuilder &builder, Location loc, int64_t value) {
  return ConstantIndexOp(
      ConstantOp::create(builder, loc, builder.getIndexType(), builder.getIndexAttr(value))
          .getOperation());
}

ConstantIndexOp ConstantIndexOp::create(ImplicitLocOpBuilder &builder, int64_t value) {
  // The builder supplies the location here, and the rest is the overload above.
  return create(builder, builder.getLoc(), value);
}

int64_t ConstantIndexOp::value() const {
  return quarn::cast<IntegerAttr>(getValue()).getValue().getSExtValue();
}

bool ConstantFloatOp::classof(Operation *op) {
  // Only scalar float types match. A dense float constant has a shaped result type and is left
  // out, which lets value() cast straight to FloatAttr.
  return ConstantOp::classof(op) && op->getNumResults() == 1 &&
         quarn::isa<FloatType>(op->getResult(0).getType());
}

void ConstantFloatOp::build(OpBuilder &builder, OperationState &state, FloatType type,
                            const quarn::APFloat &value) {
  // The attribute is built from the same type that becomes the result type, as verify requires.
  ConstantOp::build(builder, state, type, builder.getFloatAttr(type, value));
}

ConstantFloatOp ConstantFloatOp::create(OpBuilder &builder, Location loc, FloatType type,
                                        const quarn::APFloat &value) {
  return ConstantFloatOp(
      ConstantOp::create(builder, loc, type, builder.getFloatAttr(type, value)).getOperation());
}

quarn::APFloat ConstantFloatOp::value() const {
  return quarn::cast<FloatAttr>(getValue()).getValue();
}

} // namespace arith
} // namespace zolm
