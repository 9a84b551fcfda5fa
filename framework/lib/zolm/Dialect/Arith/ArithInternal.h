// Helpers shared by the sources of the arith library; not installed.
#ifndef ZOLM_LIB_DIALECT_ARITH_ARITHINTERNAL_H
#define ZOLM_LIB_DIALECT_ARITH_ARITHINTERNAL_H

namespace zolm {

class ZolmContext;

namespace arith {
namespace detail {

/// Attaches the value-bounds models of the index-valued ops
/// (ValueBoundsOpInterfaceImpl.cpp); runs when the dialect loads.
void attachValueBoundsModels(ZolmContext &context);

} // namespace detail
} // namespace arith
} // namespace zolm

#endif // ZOLM_LIB_DIALECT_ARITH_ARITHINTERNAL_H
