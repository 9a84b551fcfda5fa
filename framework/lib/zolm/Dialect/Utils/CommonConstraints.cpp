// Checkers behind the shared constraint objects.

#include "zolm/Dialect/Utils/CommonConstraints.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Operation.h"

namespace zolm {
namespace constraint {

namespace {

// Builds each shared constraint object from one predicate and one summary text, joined at compile
// time by the checkType and checkAttr templates. An instantiation is an ordinary function whose
// address the object stores, so a check carries no captured state. A new constraint needs a
// predicate, a summary and an instantiation of the matching template. Type checks report on the
// operation itself, while attribute checks report through a callback given by the caller.
template <bool (*Accepts)(Type), const char *Summary>
quarn::LogicalResult checkType(Operation *op, Type type, quarn::StringRef valueKind, unsigned index) {
  if (Accepts(type)) return quarn::success();
  return op->emitOpError() << valueKind << " #" << index << " must be " << Summary << ", but got "
                           << type;
}

template <bool (*Accepts)(Attribute), const char *Summary>
quarn::LogicalResult checkAttr(Attribute attr, quarn::StringRef name,
                               quarn::function_ref<InFlightDiagnostic()> emitError) {
  // A null attribute passes, so the predicates never see null here; whether the attribute has to
  // be present is not decided by this check.
  if (!attr || Accepts(attr)) return quarn::success();
  // The callback may be null, in which case the check fails without a message.
  if (emitError)
    emitError() << "attribute '" << name << "' failed to satisfy constraint: " << Summary;
  return quarn::failure();
}

bool isIndex(Type type) { return quarn::isa<IndexType>(type); }
bool isAnyMemRef(Type type) { return quarn::isa<BaseMemRefType>(type); }
bool isRankedMemRef(Type type) { return quarn::isa<MemRefType>(type); }
bool isAnyTensor(Type type) { return quarn::isa<TensorType>(type); }
bool isRankedTensor(Type type) { return quarn::isa<RankedTensorType>(type); }

bool isNonNegativeI64(Attribute attr) {
  auto integer = quarn::dyn_cast<IntegerAttr>(attr);
  // Both type and value count: a 5 of type index or i32 is refused, while a 0 of type i64 is
  // accepted.
  return integer && integer.getType().isSignlessInteger(64) && !integer.getValue().isNegative();
}
bool isBool(Attribute attr) { return quarn::isa<BoolAttr>(attr); }
bool isI64Array(Attribute attr) { return quarn::isa<DenseI64ArrayAttr>(attr); }
bool isAffineMap(Attribute attr) { return quarn::isa<AffineMapAttr>(attr); }

// The summaries are named arrays because a string literal cannot be a template argument. They
// complete the diagnostic's "must be ..." text, so they are worded as noun phrases.
constexpr char kIndexSummary[] = "index";
constexpr char kAnyMemRefSummary[] = "ranked or unranked memref of any type values";
constexpr char kRankedMemRefSummary[] = "memref of any type values";
constexpr char kAnyTensorSummary[] = "tensor of any type values";
constexpr char kRankedTensorSummary[] = "ranked tensor of any type values";
constexpr char kNonNegativeI64Summary[] = "64-bit signless integer attribute whose minimum value is 0";
constexpr char kBoolSummary[] = "bool attribute";
constexpr char kI64ArraySummary[] = "i64 dense array attribute";
constexpr char kAffineMapSummary[] = "AffineMap attribute";

} // namespace

const TypeConstraint kIndex{&checkType<&isIndex, kIndexSummary>};
const TypeConstraint kAnyMemRef{&checkType<&isAnyMemRef, kAnyMemRefSummary>};
const TypeConstraint kRankedMemRef{&checkType<&isRankedMemRef, kRankedMemRefSummary>};
const TypeConstraint kAnyTensor{&checkType<&isAnyTensor, kAnyTensorSummary>};
const TypeConstraint kRankedTensor{&checkType<&isRankedTensor, kRankedTensorSummary>};

const AttrConstraint kNonNegativeI64Attr{&checkAttr<&isNonNegativeI64, kNonNegativeI64Summary>};
const AttrConstraint kBoolAttr{&checkAttr<&isBool, kBoolSummary>};
const AttrConstraint kI64ArrayAttr{&checkAttr<&isI64Array, kI64ArraySummary>};
const AttrConstraint kAffineMapAttr{&checkAttr<&isAffineMap, kAffineMapSummary>};

} // namespace constraint
} // namespace zolm
