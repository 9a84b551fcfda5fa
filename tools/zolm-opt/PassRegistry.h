// The passes zolm-opt can run
//
// A pass is a function over the top-level op, named by the command-line flag
// that runs it (`--canonicalize` runs the pass "canonicalize"; text after
// `=` is handed to the pass as its options). A failing pass has reported
// why. Passes register themselves in Registration.cpp.

#ifndef ZOLM_TOOLS_ZOLM_OPT_PASSREGISTRY_H
#define ZOLM_TOOLS_ZOLM_OPT_PASSREGISTRY_H

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <functional>
#include <string>
#include <vector>

namespace zolm {

class Operation;

using PassFunction = std::function<quarn::LogicalResult(Operation *root, quarn::StringRef options)>;

struct PassInfo {
  std::string argument;
  std::string description;
  PassFunction run;
};

/// Registers a pass; a second pass with the same argument replaces the first.
void registerPass(quarn::StringRef argument, quarn::StringRef description, PassFunction run);
/// The pass run by `--<argument>`, or null.
const PassInfo *lookupPass(quarn::StringRef argument);
/// Every registered pass, in argument order.
std::vector<const PassInfo *> getRegisteredPasses();

} // namespace zolm

#endif // ZOLM_TOOLS_ZOLM_OPT_PASSREGISTRY_H
