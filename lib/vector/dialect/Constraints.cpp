// The shared checkers of the vector ops, expanded from TypeConstraints.def and AttrConstraints.def. Each
// checker tests one kind and, on rejection, emits its one fixed text and fails; the checkers themselves
// have internal linkage and are reached through the objects of VectorConstraints.h.
#include "vector/VectorConstraints.h"

#include "vector/VectorAttributes.h"

#include "VectorInternal.h"

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"

#include "quarn/MathExtras.h"

namespace zolm {
namespace vector {

namespace {


// Type predicates


bool isToken(Type type) { return quarn::isa<TokenType>(type); }
// A type that is not an integer gives a null cast result and so counts as not zero-width.
bool isZeroWidthInteger(Type type) {
  auto integer = quarn::dyn_cast<IntegerType>(type);
  return integer && integer.getWidth() == 0;
}
// Signed and unsigned one-bit integers are refused; only the signless form counts as a mask
// element.
bool isSignlessI1(Type type) { return type.isSignlessInteger(1); }

/// The vector of `type` when it is one of at least `minRank` dimensions.
VectorType vectorOfRank(Type type, int64_t minRank = 0) {
  // With the default minRank of 0, a vector without dimensions is accepted too. A null VectorType
  // stands for rejection, which lets the predicates below test it and then read the element type
  // in one && chain.
  auto vector = quarn::dyn_cast<VectorType>(type);
  return vector && vector.getRank() >= minRank ? vector : VectorType();
}

bool isNonToken(Type type) { return !isToken(type); }
bool isIndex(Type type) { return quarn::isa<IndexType>(type); }
// Only integers can have zero width in this test, so float and index elements pass.
bool isNonZeroBitwidthVector(Type type) {
  VectorType vector = vectorOfRank(type);
  return vector && !isZeroWidthInteger(vector.getElementType());
}
bool isNonZeroBitwidthVectorOfRankAtLeast1(Type type) {
  VectorType vector = vectorOfRank(type, 1);
  return vector && !isZeroWidthInteger(vector.getElementType());
}
bool isNonTokenVector(Type type) {
  VectorType vector = vectorOfRank(type);
  return vector && !isToken(vector.getElementType());
}
bool isNonTokenVectorOfRankAtLeast1(Type type) {
  VectorType vector = vectorOfRank(type, 1);
  return vector && !isToken(vector.getElementType());
}
bool isFixedLengthNonTokenVector(Type type) {
  VectorType vector = vectorOfRank(type);
  return vector && !vector.isScalable() && !isToken(vector.getElementType());
}
bool isI1Vector(Type type) {
  VectorType vector = vectorOfRank(type);
  return vector && isSignlessI1(vector.getElementType());
}
bool isI1VectorOfRankAtLeast1(Type type) {
  VectorType vector = vectorOfRank(type, 1);
  return vector && isSignlessI1(vector.getElementType());
}
bool isFixedLengthI1VectorOfRankAtLeast1(Type type) {
  VectorType vector = vectorOfRank(type, 1);
  return vector && !vector.isScalable() && isSignlessI1(vector.getElementType());
}
bool isFloatVector(Type type) {
  VectorType vector = vectorOfRank(type);
  return vector && quarn::isa<FloatType>(vector.getElementType());
}
bool isIntOrIndexVectorOfRankAtLeast1(Type type) {
  VectorType vector = vectorOfRank(type, 1);
  return vector && quarn::isa<IntegerType, IndexType>(vector.getElementType());
}
bool isVectorOfRank1(Type type) {
  auto vector = quarn::dyn_cast<VectorType>(type);
  return vector && vector.getRank() == 1;
}
// The rank test must come first: it makes the cast valid and guarantees that the list of scalable
// flags has an entry 0 to read.
bool isScalableVectorOfRank1(Type type) {
  return isVectorOfRank1(type) && quarn::cast<VectorType>(type).getScalableDims()[0];
}
bool isNonTokenMemRef(Type type) {
  auto memref = quarn::dyn_cast<MemRefType>(type);
  return memref && !isToken(memref.getElementType());
}
bool isNonTokenRankedTensor(Type type) {
  auto tensor = quarn::dyn_cast<RankedTensorType>(type);
  return tensor && !isToken(tensor.getElementType());
}
// Unranked tensors are accepted, but vectors and unranked memrefs are not, unlike in
// isNonTokenShaped, which takes any shaped type. The isa test also makes the cast to ShapedType
// valid.
bool isNonTokenTensorOrMemRef(Type type) {
  if (!quarn::isa<MemRefType, RankedTensorType, UnrankedTensorType>(type)) return false;
  return !isToken(quarn::cast<ShapedType>(type).getElementType());
}
bool isNonTokenShaped(Type type) {
  auto shaped = quarn::dyn_cast<ShapedType>(type);
  return shaped && !isToken(shaped.getElementType());
}

// The single-use constraints.
bool isPrintable(Type type) {
  // A vector is decided here by its element type alone and never reaches the scalar list, so a
  // vector of tokens is refused and a vector of any other element is accepted.
  if (auto vector = quarn::dyn_cast<VectorType>(type)) return !isToken(vector.getElementType());
  return quarn::isa<IntegerType, IndexType, FloatType>(type);
}
// The && order matters, since the cast is valid only once isVectorOfRank1 has confirmed a vector.
bool isIndexVectorOfRank1(Type type) {
  return isVectorOfRank1(type) && isIndex(quarn::cast<VectorType>(type).getElementType());
}
bool isStaticNonTokenMemRef(Type type) {
  auto memref = quarn::dyn_cast<MemRefType>(type);
  return memref && !isToken(memref.getElementType()) && memref.hasStaticShape();
}


// Attribute predicates


bool isI64(Attribute attr) {
  // The type of the attribute counts, not the size of its value: 5 stored as a signless i64
  // passes, while 5 stored as an i32 or an index fails.
  auto integer = quarn::dyn_cast<IntegerAttr>(attr);
  return integer && integer.getType().isSignlessInteger(64);
}
// Accepts 1, 2, 4, 8 and so on; 0 and 6 fail.
bool isPositivePowerOfTwoI64(Attribute attr) {
  if (!isI64(attr)) return false;
  int64_t value = quarn::cast<IntegerAttr>(attr).getValue().getSExtValue();
  // The sign test is needed before the conversion. The smallest int64_t becomes 2 to the power 63
  // as an unsigned number, which would pass as a power of two.
  return value > 0 && quarn::isPowerOf2_64(uint64_t(value));
}
bool isDenseI64Array(Attribute attr) { return quarn::isa<DenseI64ArrayAttr>(attr); }
bool isArray(Attribute attr) { return quarn::isa<ArrayAttr>(attr); }
// The element test is a template argument, so each instance is an ordinary function of one
// Attribute. An empty array passes, as no element can fail.
template <bool (*ElementTest)(Attribute)> bool isArrayOf(Attribute attr) {
  auto array = quarn::dyn_cast<ArrayAttr>(attr);
  if (!array) return false;
  // Null elements are refused before ElementTest runs, because the tests use isa, which needs a
  // non-null attribute.
  for (Attribute element : array.getValue())
    if (!element || !ElementTest(element)) return false;
  return true;
}
bool isIteratorType(Attribute attr) { return quarn::isa<IteratorTypeAttr>(attr); }
bool isIteratorTypeArray(Attribute attr) { return isArrayOf<&isIteratorType>(attr); }
bool isCombiningKind(Attribute attr) { return quarn::isa<CombiningKindAttr>(attr); }
bool isFastMathFlags(Attribute attr) { return quarn::isa<arith::FastMathFlagsAttr>(attr); }
bool isI64Array(Attribute attr) { return isArrayOf<&isI64>(attr); }
bool isBool(Attribute attr) { return quarn::isa<BoolAttr>(attr); }
bool isPrintPunctuation(Attribute attr) { return quarn::isa<PrintPunctuationAttr>(attr); }
bool isString(Attribute attr) { return quarn::isa<StringAttr>(attr); }
bool isAffineMap(Attribute attr) { return quarn::isa<AffineMapAttr>(attr); }
bool isBoolArray(Attribute attr) { return isArrayOf<&isBool>(attr); }


// The checkers


quarn::LogicalResult rejectType(Operation *op, Type type, quarn::StringRef valueKind,
                                unsigned valueIndex, quarn::StringRef summary) {
  // With value kind "operand", index 1 and summary "index", an f32 gives "operand #1 must be
  // index, but got f32" behind the op's usual prefix. The streamed diagnostic converts to failure,
  // which is what the callers return.
  return op->emitOpError() << valueKind << " #" << valueIndex << " must be " << summary
                           << ", but got " << type;
}

// Fails whether or not there is an emitter, so a caller can pass an empty emitError to test an
// attribute silently.
quarn::LogicalResult rejectAttr(quarn::StringRef attrName, quarn::StringRef summary,
                                quarn::function_ref<InFlightDiagnostic()> emitError) {
  if (emitError)
    emitError() << "attribute '" << attrName << "' failed to satisfy constraint: " << summary;
  return quarn::failure();
}

// Expands to one checker function per table row, with the row number pasted into its name. The
// macro gets another body further down with no #undef in between here, so the table itself has to
// undefine it after use.
#define TYPE_CONSTRAINT(Number, Predicate, Summary)                                                \
  quarn::LogicalResult __zolm_vosk_local_type_constraint_VectorOps##Number(                        \
      Operation *op, Type type, quarn::StringRef valueKind, unsigned valueIndex) {                 \
    if (Predicate(type)) return quarn::success();                                                  \
    return rejectType(op, type, valueKind, valueIndex, Summary);                                   \
  }
#include "vector/TypeConstraints.def"

// A null attribute passes: these checkers judge only a value that is present, and whether the
// attribute is required has to be decided by the caller. The null test also keeps isa in the
// predicates from seeing a null attribute.
#define ATTR_CONSTRAINT(Number, Predicate, Summary)                                                \
  quarn::LogicalResult __zolm_vosk_local_attr_constraint_VectorOps##Number(                        \
      Attribute attr, quarn::StringRef attrName,                                                   \
      quarn::function_ref<InFlightDiagnostic()> emitError) {                                       \
    if (!attr || Predicate(attr)) return quarn::success();                                         \
    return rejectAttr(attrName, Summary, emitError);                                               \
  }
#include "vector/AttrConstraints.def"

// The checker for constraints outside the numbered table. Predicate and summary are template
// arguments, so each instance has the same signature as the table's checkers and its address fits
// a TypeConstraint.
template <bool (*Predicate)(Type), const char *Summary>
quarn::LogicalResult checkSingleUse(Operation *op, Type type, quarn::StringRef valueKind,
                                    unsigned valueIndex) {
  if (Predicate(type)) return quarn::success();
  return rejectType(op, type, valueKind, valueIndex, Summary);
}

// Named arrays are needed because a string literal cannot be a template argument, while the
// address of an array with static storage can.
constexpr char kIndexSummary[] = "index";
constexpr char kPrintableSummary[] = "";
constexpr char kStepResultSummary[] = "vector of index values of ranks 1";
constexpr char kTypeCastSourceSummary[] = "statically shaped memref of any non-token type values";

} // namespace

namespace constraints {

// The second pass over the same table wraps each checker in an object with the matching number, so
// a new row yields both. These objects stand outside the unnamed namespace because other sources
// refer to them, while the functions they point to stay local.
#define TYPE_CONSTRAINT(Number, Predicate, Summary)                                                \
  const TypeConstraint kType##Number{&__zolm_vosk_local_type_constraint_VectorOps##Number};
#include "vector/TypeConstraints.def"

#define ATTR_CONSTRAINT(Number, Predicate, Summary)                                                \
  const AttrConstraint kAttr##Number{&__zolm_vosk_local_attr_constraint_VectorOps##Number};
#include "vector/AttrConstraints.def"

// These four have no number, so getTypeConstraintSummary cannot return their texts.
const TypeConstraint kVScaleResult{&checkSingleUse<&isIndex, kIndexSummary>};
const TypeConstraint kPrintSource{&checkSingleUse<&isPrintable, kPrintableSummary>};
const TypeConstraint kStepResult{&checkSingleUse<&isIndexVectorOfRank1, kStepResultSummary>};
const TypeConstraint kTypeCastSource{
    &checkSingleUse<&isStaticNonTokenMemRef, kTypeCastSourceSummary>};

} // namespace constraints

namespace detail {

// The third use of the type table, with one case per row. Two rows with the same number would not
// compile, as case labels must differ.
quarn::StringRef getTypeConstraintSummary(unsigned number) {
  switch (number) {
#define TYPE_CONSTRAINT(Number, Predicate, Summary)                                                \
  case Number:                                                                                     \
    return Summary;
#include "vector/TypeConstraints.def"
  // An unknown number stops at the assertion in builds that keep assertions; with NDEBUG the
  // caller gets an empty text.
  default:
    assert(false && "no type checker has this number");
    return {};
  }
}

} // namespace detail

} // namespace vector
} // namespace zolm
