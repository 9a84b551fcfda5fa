// Adders for the shape patterns that the cross-op collector also applies.
#ifndef VECTOR_SHAPE_SHAPEPATTERNS_H
#define VECTOR_SHAPE_SHAPEPATTERNS_H

#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

/// transpose(transpose(x)) -> one transpose of x with the composed permutation.
void populateTransposeFolder(RewritePatternSet &patterns, PatternBenefit benefit);

} // namespace vector
} // namespace zolm

#endif // VECTOR_SHAPE_SHAPEPATTERNS_H
