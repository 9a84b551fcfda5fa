// Compile-time classification of a mask value, shared by the folds and patterns that read masks
// (vector.mask, the extract of a create_mask, the transfer and masked memory ops). Never installed.
#ifndef VECTOR_MASKING_MASKFORMAT_H
#define VECTOR_MASKING_MASKFORMAT_H

#include "zolm/IR/Value.h"

#include <cstdint>

namespace zolm {
namespace vector {

enum class MaskState : uint8_t {
  /// Every lane is set.
  AllSet = 0,
  /// No lane is set.
  NoneSet = 1,
  /// Mixed, known only at run time, or made by an op that is not recognised.
  Undecided = 2,
};

/// Classifies `mask` (a vector of i1) by its producer: an `arith.constant` of dense integers, a
/// `vector.constant_mask` or a `vector.create_mask`; anything else is Undecided. Reads the IR only.
MaskState getMaskFormat(Value mask);

} // namespace vector
} // namespace zolm

#endif // VECTOR_MASKING_MASKFORMAT_H
