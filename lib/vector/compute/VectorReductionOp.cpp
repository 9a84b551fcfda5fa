// getVectorReductionOp: a vector.reduction under the combining kind of an atomic read-modify-write.
#include "vector/VectorOps.h"

#include <optional>

namespace zolm {
namespace vector {

namespace {
// Float and integer addition share one combining kind, as do the two multiplications. Minimum and
// maximum stay split by signedness and by float variant.
std::optional<CombiningKind> combiningKindOf(arith::AtomicRMWKind kind) {
  using K = arith::AtomicRMWKind;
  switch (kind) {
  case K::addf:
  case K::addi: return CombiningKind::Add;
  case K::andi: return CombiningKind::And;
  case K::maximumf: return CombiningKind::MaximumF;
  case K::maxnumf: return CombiningKind::MaxNumF;
  case K::maxs: return CombiningKind::MaxSI;
  case K::maxu: return CombiningKind::MaxUI;
  case K::minimumf: return CombiningKind::MinimumF;
  case K::minnumf: return CombiningKind::MinNumF;
  case K::mins: return CombiningKind::MinSI;
  case K::minu: return CombiningKind::MinUI;
  case K::mulf:
  case K::muli: return CombiningKind::Mul;
  case K::ori: return CombiningKind::Or;
  case K::xori: return CombiningKind::Xor;
  // An assignment combines nothing, so it falls through to the empty result. With no default
  // label, compilers that warn on incomplete switches point out a new enumerator.
  case K::assign: break;
  }
  return std::nullopt;
}
} // namespace

// Returns a null Value after emitting an error at loc when the kind has no counterpart, so callers
// must test the result.
Value getVectorReductionOp(arith::AtomicRMWKind kind, OpBuilder &builder, Location loc, Value vector) {
  std::optional<CombiningKind> combiningKind = combiningKindOf(kind);
  if (!combiningKind) {
    emitError(loc) << "Reduction operation type not supported";
    return Value();
  }
  // The cast requires a vector-typed value. Its element type becomes the result type:
  // vector<8xf32> reduces to f32.
  Type elementType = quarn::cast<VectorType>(vector.getType()).getElementType();
  // The new op takes the location of the vector; loc serves the error above only.
  ReductionOp reduction = ReductionOp::create(builder, vector.getLoc(), elementType, *combiningKind,
                                              vector, Value(), arith::FastMathFlags::none);
  return reduction.getResult();
}

} // namespace vector
} // namespace zolm
