// The conservative inlining answers

#include "zolm/Interfaces/InlinerInterface.h"

namespace zolm {

// Supplies the default answers of the inlining hooks. The legality queries all refuse, so inlining
// has to be allowed explicitly, while the hooks that would change IR do nothing or hand back the
// value they were given.
DialectInlinerInterface::~DialectInlinerInterface() = default;

bool DialectInlinerInterface::isLegalToInline(Operation *, Operation *, bool) const { return false; }
bool DialectInlinerInterface::isLegalToInline(Region *, Region *, bool, IRMapping &) const {
  return false;
}
bool DialectInlinerInterface::isLegalToInline(Operation *, Region *, bool, IRMapping &) const {
  return false;
}
// True sends the analysis into the op's regions, so nested ops are still examined.
bool DialectInlinerInterface::shouldAnalyzeRecursively(Operation *) const { return true; }
void DialectInlinerInterface::handleTerminator(Operation *, Block *) const {}
void DialectInlinerInterface::handleTerminator(Operation *, ValueRange) const {}
// Null stands for no conversion op: nothing is built when the types at a call differ.
Operation *DialectInlinerInterface::materializeCallConversion(OpBuilder &, Value, Type,
                                                              Location) const {
  return nullptr;
}
// Returning the argument itself means that no op is inserted around it; handleResult does the same
// for results.
Value DialectInlinerInterface::handleArgument(OpBuilder &, Operation *, Operation *, Value argument,
                                              DictionaryAttr) const {
  return argument;
}
Value DialectInlinerInterface::handleResult(OpBuilder &, Operation *, Operation *, Value result,
                                            DictionaryAttr) const {
  return result;
}
void DialectInlinerInterface::processInlinedCallBlocks(
    Operation *, quarn::iterator_range<Region::iterator>) const {}
bool DialectInlinerInterface::allowSingleBlockOptimization(
    quarn::iterator_range<Region::iterator>) const {
  return true;
}

} // namespace zolm
