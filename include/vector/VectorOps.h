// The `vector` dialect: n-dimensional vector values and the ops that build, reshape, combine, mask, load
// and store them. Include this header for the dialect, its attributes, every op class and the public
// helpers.
//
// Conventions every op shares:
//  - Vector types are the framework's `VectorType`: 64-bit sizes, an element type and a scalable flag per
//    dimension. A scalable dimension of size n holds n x `vector.vscale` elements; the multiplier is fixed
//    for a run but unknown when compiling, so folds treat scalable sizes symbolically and never assume a
//    value for it. A fixed unit dimension is size 1 and not scalable; `[1]` is not a unit dimension.
//  - Rank 0 is allowed (`vector<f32>`): one element. Several ops require rank 1 or more, and some report
//    0-D vectors with their own texts.
//  - Elements are listed row-major (the last dimension varies fastest) wherever they appear one by one:
//    dense constants, linearised positions, from_elements operands, to_elements results.
//  - Masks are vectors of signless i1 with the shape of what they mask; a lane whose bit is clear is
//    neither read nor written. `vector.mask` wraps one maskable op and may supply a pass-through value.
//  - Poison: -1 in a static position list or a shuffle mask names an undefined element; folds produce
//    `#ub.poison` for such positions, and `materializeConstant` turns it into `ub.poison`.
//  - `kDynamic` (the smallest int64_t) in a static position list marks a slot whose value is the next
//    dynamic position operand; as a memref or tensor size it marks a dynamic size.
//  - Inherent attributes live in each op's properties record (field tables in the op classes); every
//    check of operands, results and attributes goes through the shared constraints (VectorConstraints.h),
//    whose texts are fixed. Diagnostics go through the op ("'vector.extract' op ..."), types printed bare.
//  - Builders never report: bad attribute kinds given to the generic builders, or result types that cannot
//    be inferred, stop the process; verification catches everything else.
#ifndef VECTOR_VECTOROPS_H
#define VECTOR_VECTOROPS_H

#include "vector/FoundationOps.h"
#include "vector/VectorAttributes.h"
#include "vector/VectorConstraints.h"
#include "vector/VectorDialect.h"

// The op classes of the later subsystems, each in its own header, join as they are written.
#if __has_include("vector/MaskingOps.h")
#include "vector/MaskingOps.h"
#endif
#if __has_include("vector/ExtractOp.h")
#include "vector/ExtractOp.h"
#endif
#if __has_include("vector/ElementOps.h")
#include "vector/ElementOps.h"
#endif
#if __has_include("vector/StridedSliceOps.h")
#include "vector/StridedSliceOps.h"
#endif
#if __has_include("vector/ShapeOps.h")
#include "vector/ShapeOps.h"
#endif
#if __has_include("vector/CombiningKindUtils.h")
#include "vector/CombiningKindUtils.h"
#endif
#if __has_include("vector/ContractionOp.h")
#include "vector/ContractionOp.h"
#endif
#if __has_include("vector/ReductionOps.h")
#include "vector/ReductionOps.h"
#endif
#if __has_include("vector/TransferOps.h")
#include "vector/TransferOps.h"
#endif
#if __has_include("vector/MemoryOps.h")
#include "vector/MemoryOps.h"
#endif

#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/IR/Value.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"

#include <cstdint>

namespace zolm {
namespace vector {


// Public helpers for passes that build vector IR


/// The values of the `arith.constant` index ops that define `values`, in order. Every value must be
/// defined by one (the caller guarantees it).
quarn::SmallVector<int64_t> getAsIntegers(quarn::ArrayRef<Value> values);
/// The signed 64-bit values of the integer attributes that `foldResults` hold, in order. Every element
/// must hold an integer attribute (the caller guarantees it).
quarn::SmallVector<int64_t> getAsIntegers(quarn::ArrayRef<OpFoldResult> foldResults);
/// Values for `foldResults`: an attribute becomes a new `arith.constant` index op at the builder's
/// insertion point (one per element, equal constants not shared); a value (or null) is kept.
quarn::SmallVector<Value> getAsValues(OpBuilder &builder, Location loc,
                                      quarn::ArrayRef<OpFoldResult> foldResults);
/// The type of vector subscripts: i64.
IntegerType getVectorSubscriptType(Builder &builder);
/// An array of i64 integer attributes of `values`.
ArrayAttr getVectorSubscriptAttr(Builder &builder, quarn::ArrayRef<int64_t> values);

/// The body builder of region ops whose body needs only a terminator: one `vector.yield` without
/// operands at the builder's insertion point.
void buildTerminatedBody(OpBuilder &builder, Location loc);

/// Adds, each with `benefit`, the folding patterns that passes collect across ops, in this order:
/// CreateMaskFolder, MaskedLoadFolder, MaskedStoreFolder, GatherFolder, ScatterFolder,
/// ExpandLoadFolder, CompressStoreFolder, StridedSliceConstantMaskFolder, TransposeFolder.
void populateVectorToVectorCanonicalizationPatterns(RewritePatternSet &patterns,
                                                    PatternBenefit benefit = 1);

} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTOROPS_H
