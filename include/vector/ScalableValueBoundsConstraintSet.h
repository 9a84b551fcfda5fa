// Bounds of index values in terms of the scalable multiplier (`vector.vscale`). The set carries the
// multiplier's range and the one `vector.vscale` result that stands for it: the first one the analysis
// meets gets the range, every later one is tied to it by equality (the model of `vector.vscale`,
// ValueBoundsOpInterfaceImpl.h). A bound is an affine map over that one symbol, read back by `getSize`
// as a constant or a constant times the multiplier.
#ifndef VECTOR_SCALABLEVALUEBOUNDSCONSTRAINTSET_H
#define VECTOR_SCALABLEVALUEBOUNDSCONSTRAINTSET_H

#include "zolm/Analysis/Presburger/IntegerRelation.h"
#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Value.h"

#include "quarn/LogicalResult.h"
#include "quarn/RTTI.h"

#include <cstdint>
#include <optional>

namespace zolm {
namespace vector {

/// The answer of `getSize`: `size`, times the multiplier when `scalable`.
struct ScalableBoundSize {
  int64_t size;
  bool scalable;
};

class ScalableValueBoundsConstraintSet
    : public quarn::RTTIExtends<ScalableValueBoundsConstraintSet, ValueBoundsConstraintSet> {
public:
  static char ID;

  /// One affine map over the multiplier (no input, or one symbol).
  struct ConstantOrScalableBound {
    AffineMap map;

    /// A constant map gives its constant, not scalable; a one-result, one-input map whose result is
    /// `c * s0` or `s0 * c` gives c, scalable; anything else (the bare `s0` included) gives none.
    std::optional<ScalableBoundSize> getSize() const;
  };

  ScalableValueBoundsConstraintSet(ZolmContext *ctx, StopConditionFn stopCondition,
                                   uint32_t minVscale, uint32_t maxVscale,
                                   ValueBoundsOptions options = {})
      : RTTIExtends(ctx, std::move(stopCondition), options, /*allowConservativeBounds=*/true),
        minVscale(minVscale), maxVscale(maxVscale) {}

  /// The bound of `value` (of dimension `dim` of a shaped value) of kind `boundType` as a map over the
  /// multiplier, whose values range over [minVscale, maxVscale] (not checked against each other). Fails
  /// when the facts have no integer solution, depend on anything but the value and the multiplier, give
  /// no single bound of that kind, or for an equality whose lower and upper bounds differ. With an open
  /// upper bound (`options` without the closed choice) the upper bound is one more than the lower, so an
  /// equality can only succeed when the closed choice is set: callers wanting equality ask for it.
  /// An empty `stopCondition` follows every value until the worklist is empty.
  static quarn::FailureOr<ConstantOrScalableBound>
  computeScalableBound(Value value, std::optional<int64_t> dim, uint32_t minVscale,
                       uint32_t maxVscale, presburger::BoundType boundType,
                       ValueBoundsOptions options = {}, StopConditionFn stopCondition = nullptr);

  /// The least and greatest value of the multiplier.
  const uint32_t minVscale;
  const uint32_t maxVscale;
  /// The first `vector.vscale` result met, standing for the multiplier; null until then.
  Value vscaleValue;
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_SCALABLEVALUEBOUNDSCONSTRAINTSET_H
