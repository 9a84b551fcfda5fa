// The passes that print what the framework's analyses infer for marked values.
#ifndef ZOLM_TEST_TESTANALYSISPASSES_H
#define ZOLM_TEST_TESTANALYSISPASSES_H

#include "quarn/LogicalResult.h"

namespace zolm {
class Operation;

namespace test {

/// `--test-value-bounds`: for every op carrying `test.bound = "EQ" | "LB" | "UB"`, computes that bound of
/// its result 0 (of dimension `test.dim` of a shaped result) with ValueBoundsConstraintSet::computeBound,
/// stopping at block arguments, and reports it as a remark on the op: the map, then one "; sN = <value>"
/// per map symbol naming where the analysis stopped, or "no bound" on failure. With `test.constant`
/// the constant bound is reported instead ("<n>" or "no constant bound"). Markers are removed afterwards.
quarn::LogicalResult runTestValueBoundsPass(Operation *root);

/// `--test-int-range-inference`: runs IntRangeAnalysis over the root and reports, as a remark on every op
/// carrying `test.ranges`, the ranges of each result ("result N: unsigned(..) signed(..)" or
/// "result N: unknown"). The marker is removed afterwards.
quarn::LogicalResult runTestIntRangeInferencePass(Operation *root);

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTANALYSISPASSES_H
