// Validated construction of affine maps
//
// Kept apart from AffineMap.cpp so that only this file depends on the
// diagnostics machinery.


#include "AffineDetail.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Diagnostics.h"

using namespace zolm;
using namespace zolm::detail;
using quarn::ArrayRef;

// Builds an affine map only when findInvalidAffineMapResult finds nothing wrong with the results
// for the given dimension and symbol counts. Otherwise the single problem it returns is reported
// through emitError, and the caller gets a null map.
AffineMap AffineMap::getChecked(quarn::function_ref<InFlightDiagnostic()> emitError,
                                unsigned dimCount, unsigned symbolCount,
                                ArrayRef<AffineExpr> results, ZolmContext *context) {
  InvalidAffineMapResult problem = findInvalidAffineMapResult(dimCount, symbolCount, results);
  switch (problem.kind) {
  case InvalidAffineMapResult::None:
    return detail::getAffineMapUnchecked(dimCount, symbolCount, results, context);
  // A null emitError is allowed: the message is then dropped and the null map is the only sign of
  // failure, so callers must test the result.
  case InvalidAffineMapResult::NullResult:
    if (emitError) emitError() << "affine map result is null";
    break;
  case InvalidAffineMapResult::Dim:
    if (emitError)
      emitError() << "affine map uses d" << problem.position << " beyond its dimension count "
                  << dimCount;
    break;
  case InvalidAffineMapResult::Symbol:
    if (emitError)
      emitError() << "affine map uses s" << problem.position << " beyond its symbol count "
                  << symbolCount;
    break;
  }
  return AffineMap();
}
