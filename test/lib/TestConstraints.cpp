// Checkers of the test ops

#include "TestConstraints.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"

#include "quarn/MathExtras.h"

namespace zolm {
namespace test {

namespace {

// Builds the one error text shared by the type constraints. The diagnostic converts to failure on
// return, so checkers can return this call directly. With kind "operand", index 1 and the index
// constraint, an i32 gives "operand #1 must be index, but got i32".
quarn::LogicalResult reject(Operation *op, Type type, quarn::StringRef valueKind, unsigned index,
                            quarn::StringRef summary) {
  return op->emitOpError() << valueKind << " #" << index << " must be " << summary
                           << ", but got " << type;
}

// The predicate and summary are template arguments, so each instantiation is an ordinary function
// whose address a TypeConstraint can hold. The summary must be a named array, because a string
// literal cannot be a template argument.
template <bool (*Accepts)(Type), const char *Summary>
quarn::LogicalResult checkType(Operation *op, Type type, quarn::StringRef valueKind, unsigned index) {
  return Accepts(type) ? quarn::success() : reject(op, type, valueKind, index, Summary);
}

bool isNonToken(Type type) { return !quarn::isa<TokenType>(type); }
bool isIndex(Type type) { return quarn::isa<IndexType>(type); }
bool isVector(Type type) { return quarn::isa<VectorType>(type); }
// The element must be exactly signless i1: vector<4xi1> passes, while a bare i1 or a vector<4xi8>
// fails.
bool isI1Vector(Type type) {
  auto vector = quarn::dyn_cast<VectorType>(type);
  return vector && vector.getElementType().isSignlessInteger(1);
}
bool isShaped(Type type) { return quarn::isa<ShapedType>(type); }

constexpr char kNonTokenSummary[] = "any non-token type";
constexpr char kIndexSummary[] = "index";
constexpr char kVectorSummary[] = "vector of any type values";
constexpr char kI1VectorSummary[] = "vector of 1-bit signless integer values";
constexpr char kShapedSummary[] = "shaped of any type values";

quarn::LogicalResult rejectAttr(quarn::StringRef name, quarn::StringRef summary,
                                quarn::function_ref<InFlightDiagnostic()> emitError) {
  // A caller may pass no emitter to test an attribute quietly; the result is failure either way.
  if (emitError)
    emitError() << "attribute '" << name << "' failed to satisfy constraint: " << summary;
  return quarn::failure();
}

// The attribute counterpart of checkType, with the field name in place of a kind and index.
template <bool (*Accepts)(Attribute), const char *Summary>
quarn::LogicalResult checkAttr(Attribute attr, quarn::StringRef name,
                               quarn::function_ref<InFlightDiagnostic()> emitError) {
  // A null attribute passes, so this check constrains only values that are present and says
  // nothing about whether the field is required.
  if (!attr || Accepts(attr)) return quarn::success();
  return rejectAttr(name, Summary, emitError);
}

bool isI64(Attribute attr) {
  auto integer = quarn::dyn_cast<IntegerAttr>(attr);
  // Index-typed attributes fail here, since index is not a signless integer type.
  return integer && integer.getType().isSignlessInteger(64);
}
bool isPowerOfTwoI64(Attribute attr) {
  // This must come first: the cast below needs an IntegerAttr, and getSExtValue needs a value that
  // fits in 64 bits.
  if (!isI64(attr)) return false;
  int64_t value = quarn::cast<IntegerAttr>(attr).getValue().getSExtValue();
  // The sign is tested before the conversion to unsigned. Without it the minimum int64_t would
  // become 2^63 and count as a power of two. 16 passes; 0, 12 and -8 fail.
  return value > 0 && quarn::isPowerOf2_64(uint64_t(value));
}
bool isBool(Attribute attr) { return quarn::isa<BoolAttr>(attr); }
bool isString(Attribute attr) { return quarn::isa<StringAttr>(attr); }
bool isI64Array(Attribute attr) { return quarn::isa<DenseI64ArrayAttr>(attr); }
bool isBoolArray(Attribute attr) {
  auto array = quarn::dyn_cast<ArrayAttr>(attr);
  if (!array) return false;
  // An empty array passes, and one element of another kind rejects the whole array.
  for (Attribute element : array)
    if (!quarn::isa<BoolAttr>(element)) return false;
  return true;
}
bool isAffineMap(Attribute attr) { return quarn::isa<AffineMapAttr>(attr); }
bool isAffineMapArray(Attribute attr) {
  auto array = quarn::dyn_cast<ArrayAttr>(attr);
  if (!array) return false;
  for (Attribute element : array)
    if (!quarn::isa<AffineMapAttr>(element)) return false;
  return true;
}

// These texts end up in diagnostics, so changing one changes the messages users and tests see.
constexpr char kI64Summary[] = "64-bit signless integer attribute";
constexpr char kPowerOfTwoSummary[] =
    "64-bit signless integer attribute whose value is positive and whose value is a power of two > 0";
constexpr char kBoolSummary[] = "bool attribute";
constexpr char kStringSummary[] = "string attribute";
constexpr char kI64ArraySummary[] = "i64 dense array attribute";
constexpr char kBoolArraySummary[] = "1-bit boolean array attribute";
constexpr char kAffineMapSummary[] = "AffineMap attribute";
constexpr char kAffineMapArraySummary[] = "AffineMap array attribute";

} // namespace

// The extern declarations in the header give these const objects external linkage; a const at
// namespace scope would otherwise be local to its source file.
const TypeConstraint kAnyNonToken{&checkType<isNonToken, kNonTokenSummary>};
const TypeConstraint kIndex{&checkType<isIndex, kIndexSummary>};
const TypeConstraint kAnyVector{&checkType<isVector, kVectorSummary>};
const TypeConstraint kI1Vector{&checkType<isI1Vector, kI1VectorSummary>};
const TypeConstraint kShaped{&checkType<isShaped, kShapedSummary>};

const AttrConstraint kI64Attr{&checkAttr<isI64, kI64Summary>};
const AttrConstraint kPowerOfTwoI64Attr{&checkAttr<isPowerOfTwoI64, kPowerOfTwoSummary>};
const AttrConstraint kBoolAttr{&checkAttr<isBool, kBoolSummary>};
const AttrConstraint kStringAttr{&checkAttr<isString, kStringSummary>};
const AttrConstraint kI64ArrayAttr{&checkAttr<isI64Array, kI64ArraySummary>};
const AttrConstraint kBoolArrayAttr{&checkAttr<isBoolArray, kBoolArraySummary>};
const AttrConstraint kAffineMapAttr{&checkAttr<isAffineMap, kAffineMapSummary>};
const AttrConstraint kAffineMapArrayAttr{&checkAttr<isAffineMapArray, kAffineMapArraySummary>};

} // namespace test
} // namespace zolm
