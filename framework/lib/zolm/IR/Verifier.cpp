// Verification of operations

#include "zolm/IR/Verifier.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

namespace zolm {

namespace {

/// Every block of a registered op's regions ends in an op that may be a
/// terminator, unless the op declares `NoTerminator`.
quarn::LogicalResult verifyBlockTerminators(Operation *op) {
  if (op->hasTrait<OpTrait::NoTerminator>()) return quarn::success();
  for (unsigned r = 0; r < op->getNumRegions(); ++r) {
    unsigned b = 0;
    for (Block &block : op->getRegion(r)) {
      if (block.empty())
        return op->emitOpError() << "expects every block of region #" << r
                                 << " to end with a terminator, but block #" << b << " is empty";
      Operation &last = block.back();
      if (!last.mightHaveTrait<OpTrait::IsTerminator>())
        return op->emitOpError() << "expects every block of region #" << r
                                 << " to end with a terminator, but block #" << b
                                 << " ends with '" << last.getName().getStringRef() << "'";
      ++b;
    }
  }
  return quarn::success();
}

quarn::LogicalResult verifyOperation(Operation *op) {
  OperationName::Impl *impl = op->getName().getImpl();
  const bool registered = op->isRegistered();
  if (registered && quarn::failed(impl->verifyInvariants(op))) return quarn::failure();

  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (Operation &nested : block)
        if (quarn::failed(verifyOperation(&nested))) return quarn::failure();

  if (!registered) return quarn::success();
  if (op->getNumRegions() && quarn::failed(verifyBlockTerminators(op))) return quarn::failure();
  return impl->verifyRegionInvariants(op);
}

} // namespace

quarn::LogicalResult verify(Operation *op) { return verifyOperation(op); }

} // namespace zolm
