// What zolm-opt knows about
//
// Each library adds its line to the lists below (dialects, passes, bytecode),
// guarded by the ZOLM_HAS_<library> definition that tools/zolm-opt/
// CMakeLists.txt sets for every library target that exists.


#include "Registration.h"

#include "PassRegistry.h"

#include "zolm/IR/BuiltinDialect.h"
#include "zolm/IR/DialectRegistry.h"

// Headers of the registered libraries
#ifdef ZOLM_HAS_ZolmTestDialect
#include "TestDialect.h"
#include "TestRewriteDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmRewrite
#include "zolm/Rewrite/Canonicalizer.h"
#endif
// End of headers

using namespace zolm;

void zolm::registerAllDialects(DialectRegistry &registry) {
  //===--- Dialect list: one line per dialect ------------------------------===//
  registry.insert<BuiltinDialect>();
#ifdef ZOLM_HAS_ZolmTestDialect
  registry.insert<test::TestDialect>();
  test::registerTestRewriteDialect(registry);
#endif
  //===--- End of dialect list ----------------------------------------------===//
}

void zolm::registerAllPasses() {
  //===--- Pass list: one registerPass call (or registration function) each -===//
#ifdef ZOLM_HAS_ZolmRewrite
  registerPass("canonicalize",
               "fold and apply the canonicalization patterns of every loaded op; options: "
               "max-iterations=N, max-rewrites=N, top-down=B, fold=B, debug-rewrites (test log "
               "on stderr)",
               [](Operation *root, quarn::StringRef options) {
                 return runCanonicalizerPass(root, options, quarn::errs());
               });
#endif
  //===--- End of pass list -------------------------------------------------===//
}

const BytecodeHooks &zolm::getBytecodeHooks() {
  static const BytecodeHooks hooks = [] {
    BytecodeHooks result;
    //===--- Bytecode hooks: set isBytecode, read and write -------------------===//
    //===--- End of bytecode hooks --------------------------------------------===//
    return result;
  }();
  return hooks;
}
