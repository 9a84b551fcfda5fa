// The checkers behind the arith constraint objects.

#include "zolm/Dialect/Arith/ArithConstraints.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/Dialect/Arith/ArithEnums.h"

#include "zolm/IR/BuiltinAttributeInterfaces.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"

namespace zolm {
namespace arith {

namespace {

// Builds the constraint objects that check operand types, result types and attributes of arith
// ops. Each object holds the address of a checkType or checkAttr instantiation, with the predicate
// and its summary text fixed as template arguments, so the checkers carry no state. Type
// predicates look through vectors and ranked tensors to the element type, while attribute
// predicates test the attribute's class or, for compare predicates, its number. A mismatch gives
// failure, with the summary placed in the error message.
template <bool (*Accepts)(Type), const char *Summary>
quarn::LogicalResult checkType(Operation *op, Type type, quarn::StringRef valueKind,
                               unsigned index) {
  if (Accepts(type)) return quarn::success();
  return op->emitOpError() << valueKind << " #" << index << " must be " << Summary << ", but got "
                           << type;
}

/// The element type of a vector or ranked tensor, or the type itself; null
/// for other shaped types (memrefs, unranked tensors), which no arith op
/// accepts.
Type elementOfLike(Type type) {
  // Vectors and ranked tensors are shaped types too, so they must be handled before the test below
  // turns the remaining shaped types away. For example, vector<4xi32> gives i32 and memref<4xi32>
  // gives null.
  if (quarn::isa<VectorType, RankedTensorType>(type))
    return quarn::cast<ShapedType>(type).getElementType();
  if (quarn::isa<ShapedType>(type)) return Type();
  return type;
}

bool isSignlessIntegerLike(Type type) {
  Type element = elementOfLike(type);
  // The null test comes first because elementOfLike gives null for shaped types it refuses, and a
  // null type must not be queried.
  return element && (element.isSignlessInteger() || element.isIndex());
}
bool isSignlessFixedWidthIntegerLike(Type type) {
  Type element = elementOfLike(type);
  // Unlike the predicate above, index is refused, since its width is not fixed by the type.
  return element && element.isSignlessInteger();
}
bool isFloatLike(Type type) {
  Type element = elementOfLike(type);
  return element && quarn::isa<FloatType>(element);
}
bool isBoolLike(Type type) {
  Type element = elementOfLike(type);
  // Only width 1 passes: i1 and vector<4xi1> are accepted, i8 is not.
  return element && element.isSignlessInteger(1);
}
bool isSignlessIntegerOrFloatLike(Type type) {
  return isSignlessIntegerLike(type) || isFloatLike(type);
}

// The summaries are named arrays because a string literal cannot be a template argument, whereas
// the address of a static array can.
constexpr char kSignlessIntegerLikeSummary[] = "signless-integer-like";
constexpr char kSignlessFixedWidthIntegerLikeSummary[] = "signless-fixed-width-integer-like";
constexpr char kFloatLikeSummary[] = "floating-point-like";
constexpr char kBoolLikeSummary[] = "bool-like";
constexpr char kSignlessIntegerOrFloatLikeSummary[] = "signless-integer-or-float-like";

template <bool (*Accepts)(Attribute), const char *Summary>
quarn::LogicalResult checkAttr(Attribute attr, quarn::StringRef name,
                               quarn::function_ref<InFlightDiagnostic()> emitError) {
  // An absent attribute passes. The check covers only the value of an attribute that is there, not
  // whether it must be there.
  if (!attr || Accepts(attr)) return quarn::success();
  // The callback may be empty, in which case the failure is reported by the return value alone.
  if (emitError)
    emitError() << "attribute '" << name << "' failed to satisfy constraint: " << Summary;
  return quarn::failure();
}

bool isFastMath(Attribute attr) { return quarn::isa<FastMathFlagsAttr>(attr); }
bool isOverflow(Attribute attr) { return quarn::isa<IntegerOverflowFlagsAttr>(attr); }
// The limit is passed as a function and called at check time, because it is computed by a function
// that is not constexpr.
template <uint64_t (*Max)()> bool isPredicate(Attribute attr) {
  auto integer = quarn::dyn_cast<IntegerAttr>(attr);
  // The type is tested before the value, and the comparison is unsigned, so a stored -1 counts as
  // a huge number and is refused.
  return integer && integer.getType().isSignlessInteger(64) && integer.getValue().ule(Max());
}
bool isTypedAttr(Attribute attr) { return quarn::isa<TypedAttr>(attr); }

constexpr char kFastMathSummary[] = "Floating point fast math flags";
constexpr char kOverflowSummary[] = "Integer overflow arith flags";
// This list is written by hand, while the limit tested comes from the predicate table, so a new
// table row needs a change here too.
constexpr char kCmpISummary[] =
    "allowed 64-bit signless integer cases: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9";
constexpr char kCmpFSummary[] = "allowed 64-bit signless integer cases: 0, 1, 2, 3, 4, 5, 6, 7, "
                                "8, 9, 10, 11, 12, 13, 14, 15";
constexpr char kTypedAttrSummary[] = "TypedAttr instance";

} // namespace

const TypeConstraint kSignlessIntegerLike{
    &checkType<isSignlessIntegerLike, kSignlessIntegerLikeSummary>};
const TypeConstraint kSignlessFixedWidthIntegerLike{
    &checkType<isSignlessFixedWidthIntegerLike, kSignlessFixedWidthIntegerLikeSummary>};
const TypeConstraint kFloatLike{&checkType<isFloatLike, kFloatLikeSummary>};
const TypeConstraint kBoolLike{&checkType<isBoolLike, kBoolLikeSummary>};
const TypeConstraint kSignlessIntegerOrFloatLike{
    &checkType<isSignlessIntegerOrFloatLike, kSignlessIntegerOrFloatLikeSummary>};

const AttrConstraint kFastMathAttr{&checkAttr<isFastMath, kFastMathSummary>};
const AttrConstraint kOverflowAttr{&checkAttr<isOverflow, kOverflowSummary>};
const AttrConstraint kCmpIPredicateAttr{
    &checkAttr<isPredicate<&getMaxEnumValForCmpIPredicate>, kCmpISummary>};
const AttrConstraint kCmpFPredicateAttr{
    &checkAttr<isPredicate<&getMaxEnumValForCmpFPredicate>, kCmpFSummary>};
const AttrConstraint kTypedAttr{&checkAttr<isTypedAttr, kTypedAttrSummary>};

} // namespace arith
} // namespace zolm
