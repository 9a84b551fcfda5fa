// What the direct memory ops share in their sources: the alignment builder argument, the one memory
// effect on the base, the shape checks of their verifiers and the pieces of their assembly syntax.
// Never installed.
#ifndef VECTOR_MEMORY_DIRECTMEMORYCOMMON_H
#define VECTOR_MEMORY_DIRECTMEMORYCOMMON_H

#include "vector/MemoryOps.h"

#include "zolm/IR/OpImplementation.h"

#include "quarn/Alignment.h"
#include "quarn/SmallVector.h"

namespace zolm {
namespace vector {
namespace detail {

/// A set alignment as a signless i64 attribute of its value in bytes; null for none.
IntegerAttr alignmentAttrFor(Builder &builder, quarn::MaybeAlign alignment);

/// Appends the op's one effect: `EffectT` on operand `baseIndex`, stage 0, on the default resource.
template <typename EffectT>
void addBaseEffect(Operation *op, unsigned baseIndex, MemoryEffectList &effects) {
  effects.emplace_back(EffectT::get(), &op->getOpOperand(baseIndex), /*stage=*/0,
                       /*effectOnFullRegion=*/false, SideEffects::DefaultResource::get());
}

/// The layout rule of `vector.load` and `vector.store`: a unit-stride innermost memref dimension, unless
/// the vector is fixed and holds one element (a scalar-like access).
bool hasLoadStoreLayout(VectorType vectorType, MemRefType memRefType);

/// Whether two shapes have the same sizes, scalable flags aside.
bool haveSameSizes(ShapedType lhs, ShapedType rhs);

/// Reads `[%i, %j, ...]`, any number of operands, into `operands`.
quarn::ParseResult parseBracketedOperands(OpAsmParser &parser,
                                          quarn::SmallVectorImpl<OpAsmParser::UnresolvedOperand> &operands);
/// Writes `[%i, %j]`.
void printBracketedOperands(OpAsmPrinter &printer, OperandRange operands);

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_MEMORY_DIRECTMEMORYCOMMON_H
