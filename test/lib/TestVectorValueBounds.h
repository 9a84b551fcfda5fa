// The pass that queries scalable bounds of marked values (vector::ScalableValueBoundsConstraintSet).
#ifndef ZOLM_TEST_TESTVECTORVALUEBOUNDS_H
#define ZOLM_TEST_TESTVECTORVALUEBOUNDS_H

#include "quarn/LogicalResult.h"

namespace zolm {
class Operation;

namespace test {

/// `--test-scalable-bounds`: for every op carrying `test.bound = "EQ" | "LB" | "UB"` (or any string, to
/// exercise an unknown bound type), computes the scalable bound of its result 0 (of dimension
/// `test.dim` of a shaped result) with the multiplier in [`test.vscale_min`, `test.vscale_max`]
/// (default [1, 16]), closed upper bounds when `test.closed_ub` is present, and reports it as a remark
/// on the op: "<map>: <size>" where size reads "4", "4 x vscale" or "none", or "no bound" on failure.
/// The marker attributes are removed afterwards.
quarn::LogicalResult runTestScalableValueBoundsPass(Operation *root);

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTVECTORVALUEBOUNDS_H
