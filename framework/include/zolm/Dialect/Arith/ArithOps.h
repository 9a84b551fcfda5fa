// Every op class of the arith dialect.
#ifndef ZOLM_DIALECT_ARITH_ARITHOPS_H
#define ZOLM_DIALECT_ARITH_ARITHOPS_H

#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/Dialect/Arith/ArithDialect.h"
#include "zolm/Dialect/Arith/ArithEnums.h"
#include "zolm/Dialect/Arith/BinaryOps.h"
#include "zolm/Dialect/Arith/CastOps.h"
#include "zolm/Dialect/Arith/CompareOps.h"
#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/Arith/SelectOp.h"

#endif // ZOLM_DIALECT_ARITH_ARITHOPS_H
