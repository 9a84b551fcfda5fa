// Verification of operations
//
// `verify(op)` checks `op` and everything nested in it, stopping at the first
// failure, whose diagnostic has then been reported:
//  1. the op's own checks through its registration model: trait checks in
//     trait-list order (the generated invariant check at `OpInvariants`),
//     then the op's `verify`;
//  2. the ops of its regions, recursively, in block order;
//  3. region-level checks: each block of a registered op without
//     `NoTerminator` ends in an op that may be a terminator, then the
//     region-level trait checks (inferred result types, destination style,
//     implicit terminators) and the op's `verifyRegions`.
// Unregistered ops are not checked themselves; their regions are.

#ifndef ZOLM_IR_VERIFIER_H
#define ZOLM_IR_VERIFIER_H

#include "quarn/LogicalResult.h"

namespace zolm {

class Operation;

quarn::LogicalResult verify(Operation *op);

} // namespace zolm

#endif // ZOLM_IR_VERIFIER_H
