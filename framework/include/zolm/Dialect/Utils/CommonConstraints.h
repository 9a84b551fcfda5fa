// Operand, result and attribute constraints shared by the memref, tensor
// and affine ops. Types report "<kind> #<i> must be <summary>, but got
// <type>"; attributes "attribute '<name>' failed to satisfy constraint:
// <summary>". Each object's summary is in the comment beside it.
#ifndef ZOLM_DIALECT_UTILS_COMMONCONSTRAINTS_H
#define ZOLM_DIALECT_UTILS_COMMONCONSTRAINTS_H

#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Properties.h"

namespace zolm {
namespace constraint {

extern const TypeConstraint kIndex;            // "index"
extern const TypeConstraint kAnyMemRef;        // "ranked or unranked memref of any type values"
extern const TypeConstraint kRankedMemRef;     // "memref of any type values"
extern const TypeConstraint kAnyTensor;        // "tensor of any type values"
extern const TypeConstraint kRankedTensor;     // "ranked tensor of any type values"

extern const AttrConstraint kNonNegativeI64Attr; // "64-bit signless integer attribute whose minimum value is 0"
extern const AttrConstraint kBoolAttr;           // "bool attribute"
extern const AttrConstraint kI64ArrayAttr;       // "i64 dense array attribute"
extern const AttrConstraint kAffineMapAttr;      // "AffineMap attribute"

} // namespace constraint
} // namespace zolm

#endif // ZOLM_DIALECT_UTILS_COMMONCONSTRAINTS_H
