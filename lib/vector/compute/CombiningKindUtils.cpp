// The element-type rule of the combining kinds and the arithmetic combiner.
#include "vector/CombiningKindUtils.h"

#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Arith/SelectOp.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"

#include <cstdint>

namespace zolm {
namespace vector {

namespace {
// Bits over the kind's number: minui, minsi, maxui, maxsi, and, or, xor.
constexpr uint32_t kIntegerOnlyKinds = 0x76C;
// minnumf, maxnumf, minimumf, maximumf.
constexpr uint32_t kFloatOnlyKinds = 0x1890;
// The highest kind number that has a rule, bit 12 of the float mask. A kind with a larger number
// needs this bound raised and, unless it takes both element classes, a bit in one of the two
// masks.
constexpr uint32_t kLastKind = 12;
} // namespace

bool detail::isSupportedCombiningKind(CombiningKind kind, Type elementType) {
  auto number = static_cast<uint32_t>(kind);
  // Must come before the shift: shifting a 32-bit value by 32 or more is undefined, and an unknown
  // number has no rule to look up.
  if (number > kLastKind) return false;
  uint32_t bit = uint32_t{1} << number;
  if (bit & kIntegerOnlyKinds) return elementType.isIntOrIndex();
  if (bit & kFloatOnlyKinds) return quarn::isa<FloatType>(elementType);
  // Numbers 0 and 1 (add, mul) are in neither mask, so they end here and take integers, index and
  // floats alike.
  return elementType.isIntOrIndexOrFloat();
}

// Folding may hand back an existing value or a constant instead of a new op. The kind is not
// checked against the element type here; `isSupportedCombiningKind` answers that. `fastmath`
// reaches the float ops alone, and a null `mask` means an unmasked combination.
Value makeArithReduction(OpBuilder &builder, Location loc, CombiningKind kind, Value value, Value acc,
                         arith::FastMathFlagsAttr fastmath, Value mask) {
  // Add and mul are the kinds that must choose between an integer and a float op. Looking through
  // vectors to the element type lets scalars and vectors share this test.
  bool bothIntegers = getElementTypeOrSelf(value.getType()).isIntOrIndex() &&
                      getElementTypeOrSelf(acc.getType()).isIntOrIndex();
  Value combined;
  switch (kind) {
  case CombiningKind::Add:
    combined = bothIntegers ? builder.createOrFold<arith::AddIOp>(loc, value, acc)
                            : builder.createOrFold<arith::AddFOp>(loc, value, acc, fastmath);
    break;
  case CombiningKind::Mul:
    combined = bothIntegers ? builder.createOrFold<arith::MulIOp>(loc, value, acc)
                            : builder.createOrFold<arith::MulFOp>(loc, value, acc, fastmath);
    break;
  case CombiningKind::MinUI: combined = builder.createOrFold<arith::MinUIOp>(loc, value, acc); break;
  case CombiningKind::MinSI: combined = builder.createOrFold<arith::MinSIOp>(loc, value, acc); break;
  case CombiningKind::MaxUI: combined = builder.createOrFold<arith::MaxUIOp>(loc, value, acc); break;
  case CombiningKind::MaxSI: combined = builder.createOrFold<arith::MaxSIOp>(loc, value, acc); break;
  case CombiningKind::And: combined = builder.createOrFold<arith::AndIOp>(loc, value, acc); break;
  case CombiningKind::Or: combined = builder.createOrFold<arith::OrIOp>(loc, value, acc); break;
  case CombiningKind::Xor: combined = builder.createOrFold<arith::XOrIOp>(loc, value, acc); break;
  case CombiningKind::MinNumF:
    combined = builder.createOrFold<arith::MinNumFOp>(loc, value, acc, fastmath);
    break;
  case CombiningKind::MaxNumF:
    combined = builder.createOrFold<arith::MaxNumFOp>(loc, value, acc, fastmath);
    break;
  case CombiningKind::MinimumF:
    combined = builder.createOrFold<arith::MinimumFOp>(loc, value, acc, fastmath);
    break;
  case CombiningKind::MaximumF:
    combined = builder.createOrFold<arith::MaximumFOp>(loc, value, acc, fastmath);
    break;
  }
  // An unknown kind has nothing to select from, masked or not.
  if (!combined || !mask) return combined;
  // A set lane takes the combination and a clear lane keeps the accumulator: with add, value 3 and
  // acc 5, the lane gives 8 when set and 5 when clear.
  return builder.create<arith::SelectOp>(combined.getLoc(), combined.getType(), mask, combined, acc)
      .getResult();
}

} // namespace vector
} // namespace zolm
