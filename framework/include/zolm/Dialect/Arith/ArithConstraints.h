// The type and attribute constraints of the arith op tables. A rejected type
// reads "<operand|result> #<i> must be <summary>, but got <type>"; a rejected
// attribute "attribute '<name>' failed to satisfy constraint: <summary>".
// "-like" means the type itself or a vector or ranked tensor of it.
#ifndef ZOLM_DIALECT_ARITH_ARITHCONSTRAINTS_H
#define ZOLM_DIALECT_ARITH_ARITHCONSTRAINTS_H

#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Properties.h"

namespace zolm {
namespace arith {

extern const TypeConstraint kSignlessIntegerLike; // "signless-integer-like" (index included)
extern const TypeConstraint kSignlessFixedWidthIntegerLike; // "signless-fixed-width-integer-like"
extern const TypeConstraint kFloatLike;                     // "floating-point-like"
extern const TypeConstraint kBoolLike;                      // "bool-like"
extern const TypeConstraint kSignlessIntegerOrFloatLike;    // "signless-integer-or-float-like"

extern const AttrConstraint kFastMathAttr;      // "Floating point fast math flags"
extern const AttrConstraint kOverflowAttr;      // "Integer overflow arith flags"
extern const AttrConstraint kCmpIPredicateAttr; // the ten integer predicates
extern const AttrConstraint kCmpFPredicateAttr; // the sixteen float predicates
extern const AttrConstraint kTypedAttr;         // "TypedAttr instance"

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_ARITHCONSTRAINTS_H
