// Constraints shared by the test ops
//
// The objects are defined next to their checker functions, which stay
// private to TestConstraints.cpp; op tables refer to the objects.

#ifndef ZOLM_TEST_TESTCONSTRAINTS_H
#define ZOLM_TEST_TESTCONSTRAINTS_H

#include "zolm/IR/OpGroups.h"
#include "zolm/IR/Properties.h"

namespace zolm {
namespace test {

// Type constraints: "<kind> #<i> must be <summary>, but got <type>".
extern const TypeConstraint kAnyNonToken;   // "any non-token type"
extern const TypeConstraint kIndex;         // "index"
extern const TypeConstraint kAnyVector;     // "vector of any type values"
extern const TypeConstraint kI1Vector;      // "vector of 1-bit signless integer values"
extern const TypeConstraint kShaped;        // "shaped of any type values"

// Attribute constraints: "attribute '<name>' failed to satisfy constraint: <summary>".
extern const AttrConstraint kI64Attr;            // "64-bit signless integer attribute"
extern const AttrConstraint kPowerOfTwoI64Attr;  // positive power of two
extern const AttrConstraint kBoolAttr;           // "bool attribute"
extern const AttrConstraint kStringAttr;         // "string attribute"
extern const AttrConstraint kI64ArrayAttr;       // "i64 dense array attribute"
extern const AttrConstraint kBoolArrayAttr;      // "1-bit boolean array attribute"
extern const AttrConstraint kAffineMapAttr;      // "AffineMap attribute"
extern const AttrConstraint kAffineMapArrayAttr; // "AffineMap array attribute"

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTCONSTRAINTS_H
