// Memory-op patterns that other parts of the library add to pattern sets. Never installed.
#ifndef VECTOR_MEMORY_MEMORYPATTERNS_H
#define VECTOR_MEMORY_MEMORYPATTERNS_H

#include "zolm/IR/PatternMatch.h"

namespace zolm {
namespace vector {

/// Adds, with `benefit` and in this order, the mask-driven folders of the direct memory ops:
/// MaskedLoadFolder, MaskedStoreFolder, GatherFolder, ScatterFolder, ExpandLoadFolder,
/// CompressStoreFolder.
void populateMaskedMemoryFolders(RewritePatternSet &patterns, PatternBenefit benefit);

} // namespace vector
} // namespace zolm

#endif // VECTOR_MEMORY_MEMORYPATTERNS_H
