// Test support for `vector.mask`: maskable ops of the `test` dialect, with and without pass-through
// support, and the pass that drives the masking helpers from IR.
#ifndef ZOLM_TEST_TESTVECTORMASKING_H
#define ZOLM_TEST_TESTVECTORMASKING_H

#include "quarn/LogicalResult.h"

namespace zolm {
class DialectRegistry;
class Operation;

namespace test {

/// Adds `test.maskable` (no pass-through value) and `test.maskable_passthru` to the `test` dialect. Both
/// take any operands and results; the mask they expect is the i1 vector shaped like their first operand
/// (scalable flags included), or `i1` when that is not a vector.
void registerTestMaskableOps(DialectRegistry &registry);

/// `--test-vector-masking`: runs the masking helpers at marker ops, then erases the markers.
///  - `"test.mask_prev"(mask?, passthru?)`: `vector::maskOperation` on the op just before the marker;
///    the builder is anchored at that op, or at the marker with `{anchor = "marker"}`. Uses of the op's
///    results outside the new mask are redirected to the mask's results. Without a mask the op must
///    come back unchanged.
///  - `%r = "test.select_passthru"(new, passthru, mask?)`: `%r` becomes `vector::selectPassthru`.
///  - `"test.terminated_mask"(mask)`: a result-less `vector.mask` whose body is built by
///    `vector::buildTerminatedBody`.
quarn::LogicalResult runTestVectorMaskingPass(Operation *root);

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTVECTORMASKING_H
