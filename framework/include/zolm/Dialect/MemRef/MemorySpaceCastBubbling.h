// The shared answer of memory ops to MemorySpaceCastConsumerOpInterface's
// `bubbleDownCasts`: a memory op may read or write through the source of a
// `memref.memory_space_cast` of its base instead of the cast's result, as
// long as nothing the op produces carries the memory space.
#ifndef ZOLM_DIALECT_MEMREF_MEMORYSPACECASTBUBBLING_H
#define ZOLM_DIALECT_MEMREF_MEMORYSPACECASTBUBBLING_H

#include "zolm/Interfaces/MemOpInterfaces.h"
#include "zolm/IR/ValueRange.h"

namespace zolm {

class OpOperand;

namespace detail {

/// When `base` is produced by a `memref.memory_space_cast` and no value of
/// `results` (the op's results that would depend on the base's type) is a
/// memref, sets `base` to the cast's source in place and succeeds with no
/// replacement values. Otherwise fails and changes nothing. The caller
/// notifies its rewriter of the in-place change.
MemorySpaceCastBubbleResult bubbleDownInPlaceMemorySpaceCastImpl(OpOperand &base,
                                                                 ValueRange results);

} // namespace detail
} // namespace zolm

#endif // ZOLM_DIALECT_MEMREF_MEMORYSPACECASTBUBBLING_H
