// Must not compile
//
// Built only by the compile-failure tests of CMakeLists.txt: registering an
// op whose hook claims disagree with what it defines is a build error.


#include "zolm/IR/OpDefinition.h"

namespace zolm {

class ClaimsVerifyOp : public Op<ClaimsVerifyOp, OpTrait::ZeroRegions> {
public:
  using Op::Op;
  static constexpr quarn::StringRef getOperationName() { return "test.claims"; }
#ifdef CLAIMED_BUT_MISSING
  // Claims a verifier it does not have (the name is misspelt).
  static constexpr OpHooks kHooks = OpHook::Verify;
  quarn::LogicalResult verfy() const { return quarn::success(); }
#else
  // Defines a verifier it does not claim.
  quarn::LogicalResult verify() const { return quarn::success(); }
#endif
};

void registerIt(Dialect &dialect) { detail::registerOperation<ClaimsVerifyOp>(dialect); }

} // namespace zolm
