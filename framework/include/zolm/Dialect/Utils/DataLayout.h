// Sizes and alignments of types.
//
// There is one layout, the default: no op defines a layout scope, so
// `closest` answers it for every op. Sizes in bits: iN is N (i0 is 0, so
// callers must not divide by it), fN is N (bf16 16, tf32 19 while its
// storage takes 32 bits), index 64, complex twice its element's storage, a
// vector its element count times its element's size (scalable when the
// vector is). Types that have no size of their own (none, token, tensors,
// memrefs, functions) answer 0.
#ifndef ZOLM_DIALECT_UTILS_DATALAYOUT_H
#define ZOLM_DIALECT_UTILS_DATALAYOUT_H

#include "zolm/IR/Types.h"

#include "quarn/TypeSize.h"

#include <cstdint>

namespace zolm {

class Operation;

class DataLayout {
public:
  /// The default layout.
  DataLayout() = default;
  /// The layout of the nearest enclosing layout scope of `op`.
  static DataLayout closest(Operation *op);

  quarn::TypeSize getTypeSizeInBits(Type type) const;
  /// Bytes a value of `type` occupies in memory (tf32 takes 4).
  quarn::TypeSize getTypeSize(Type type) const;
  /// The smallest power of two no less than the storage size in bytes (1
  /// for sizeless types); vectors align like their element type.
  uint64_t getTypeABIAlignment(Type type) const;
  uint64_t getTypePreferredAlignment(Type type) const { return getTypeABIAlignment(type); }
};

} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_DATALAYOUT_H
