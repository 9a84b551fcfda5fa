// Masking patterns that other parts of the library add to pattern sets. Never installed.
#ifndef VECTOR_MASKING_MASKINGPATTERNS_H
#define VECTOR_MASKING_MASKINGPATTERNS_H

#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

/// Adds `CreateMaskFolder` (vector.create_mask with known bounds to vector.constant_mask) with
/// `benefit`: the first of the patterns that `populateVectorToVectorCanonicalizationPatterns` collects.
void populateCreateMaskFolder(RewritePatternSet &patterns, PatternBenefit benefit);

} // namespace vector
} // namespace zolm

#endif // VECTOR_MASKING_MASKINGPATTERNS_H
