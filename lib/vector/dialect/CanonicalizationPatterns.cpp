// The collector of folding patterns that passes apply across ops. The patterns themselves live with
// their ops; each subsystem exports an adder for the ones listed here.
#include "vector/VectorOps.h"

#include "masking/MaskingPatterns.h"
#include "memory/MemoryPatterns.h"
#include "shape/StridedSliceInternal.h"
#include "shape/ShapePatterns.h"

namespace zolm {
namespace vector {

void populateVectorToVectorCanonicalizationPatterns(RewritePatternSet &patterns,
                                                    PatternBenefit benefit) {
  // The order is part of the contract: passes see the patterns in it.
  populateCreateMaskFolder(patterns, benefit);
  populateMaskedMemoryFolders(patterns, benefit);
  populateStridedSliceConstantMaskFolder(patterns, benefit);
  populateTransposeFolder(patterns, benefit);
}

} // namespace vector
} // namespace zolm
