// The constraints that the vector ops' tables name for their operands, results and inherent attributes.
// The checkers behind them are private to the library; op tables and the invariant check reach them only
// through these objects, numbered as the checkers are (TypeConstraints.def, AttrConstraints.def):
//
//   static constexpr ValueGroup kOperandGroups[] = {{"source", GroupKind::Single, &constraints::kType4}};
//   prop::required<&Properties::static_position, prop::AsI64Array>("static_position", &constraints::kAttr2)
#ifndef VECTOR_VECTORCONSTRAINTS_H
#define VECTOR_VECTORCONSTRAINTS_H

#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Properties.h"

namespace zolm {
namespace vector {
namespace constraints {

#define TYPE_CONSTRAINT(Number, Predicate, Summary) extern const TypeConstraint kType##Number;
#include "vector/TypeConstraints.def"

#define ATTR_CONSTRAINT(Number, Predicate, Summary) extern const AttrConstraint kAttr##Number;
#include "vector/AttrConstraints.def"

// Four constraints serve one op each and have no checker of their own; they report with the same shape.
/// The result of `vector.vscale`: "index".
extern const TypeConstraint kVScaleResult;
/// The optional source of `vector.print`: a vector of non-token elements, an integer, index or float;
/// its summary is empty (" must be , but got ").
extern const TypeConstraint kPrintSource;
/// The result of `vector.step`: "vector of index values of ranks 1".
extern const TypeConstraint kStepResult;
/// The operand of `vector.type_cast`: "statically shaped memref of any non-token type values".
extern const TypeConstraint kTypeCastSource;

} // namespace constraints
} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTORCONSTRAINTS_H
