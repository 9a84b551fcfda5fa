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
#include "TestAnalysisPasses.h"
#include "TestDialect.h"
#include "TestRewriteDialect.h"
#include "TestVectorMasking.h"
#include "TestVectorValueBounds.h"
#endif
#ifdef ZOLM_HAS_ZolmRewrite
#include "zolm/Rewrite/Canonicalizer.h"
#endif
#ifdef ZOLM_HAS_ZolmArithDialect
#include "zolm/Dialect/Arith/ArithDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmFuncDialect
#include "zolm/Dialect/Func/FuncDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmUBDialect
#include "zolm/Dialect/UB/UBDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmAffineDialect
#include "zolm/Dialect/Affine/AffineDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmMemRefDialect
#include "zolm/Dialect/MemRef/MemRefDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmTensorDialect
#include "zolm/Dialect/Tensor/TensorDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmVectorDialect
#include "vector/ValueBoundsOpInterfaceImpl.h"
#include "vector/VectorDialect.h"
#endif
#ifdef ZOLM_HAS_ZolmBytecode
#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"
#endif
// End of headers

using namespace zolm;

// Gathers what the linked libraries offer and hands it to the driver in three forms: dialects
// inserted into a registry, passes entered in the pass registry, and a table of bytecode hooks.
// Preprocessor guards decide which entries are compiled in, so a missing library shortens a list
// instead of breaking the build. Dialects can go into a registry of the caller's own or come from
// a shared one built on first use. Passes have to be registered before their flags are looked up.
const DialectRegistry &zolm::getAllDialectsRegistry() {
  // Never freed: a context made during static destruction may still use it.
  static const DialectRegistry *registry = [] {
    auto *result = new DialectRegistry();
    registerAllDialects(*result);
    return result;
  }();
  return *registry;
}

// Adds to a registry the caller owns; the driver fills its own this way, and the shared registry
// above is filled by the same list. Only the builtin dialect is unconditional. A new entry needs
// its header included under the same guard as its line here.
void zolm::registerAllDialects(DialectRegistry &registry) {
  //===--- Dialect list: one line per dialect ------------------------------===//
  registry.insert<BuiltinDialect>();
#ifdef ZOLM_HAS_ZolmTestDialect
  registry.insert<test::TestDialect>();
  // These two calls add to the registry beyond the dialect itself and share its guard, because
  // their headers come from the same library.
  test::registerTestRewriteDialect(registry);
  test::registerTestMaskableOps(registry);
#endif
#ifdef ZOLM_HAS_ZolmArithDialect
  registry.insert<arith::ArithDialect>();
#endif
#ifdef ZOLM_HAS_ZolmFuncDialect
  registry.insert<func::FuncDialect>();
#endif
#ifdef ZOLM_HAS_ZolmUBDialect
  registry.insert<ub::UBDialect>();
#endif
#ifdef ZOLM_HAS_ZolmAffineDialect
  registry.insert<affine::AffineDialect>();
#endif
#ifdef ZOLM_HAS_ZolmMemRefDialect
  registry.insert<memref::MemRefDialect>();
#endif
#ifdef ZOLM_HAS_ZolmTensorDialect
  registry.insert<tensor::TensorDialect>();
#endif
#ifdef ZOLM_HAS_ZolmVectorDialect
  registry.insert<vector::VectorDialect>();
  // The value bounds models are registered separately from the dialect, so inserting the dialect
  // alone would leave them out.
  vector::registerValueBoundsOpInterfaceExternalModels(registry);
#endif
  //===--- End of dialect list ----------------------------------------------===//
}

// The first argument of each call is the flag name without dashes. Registering a name again
// replaces its entry, so a repeated call leaves one entry per pass.
void zolm::registerAllPasses() {
  //===--- Pass list: one registerPass call (or registration function) each -===//
#ifdef ZOLM_HAS_ZolmRewrite
  registerPass("canonicalize",
               "fold and apply the canonicalization patterns of every loaded op; options: "
               "max-iterations=N, max-rewrites=N, top-down=B, fold=B, debug-rewrites (test log "
               "on stderr)",
               [](Operation *root, quarn::StringRef options) {
                 // The flag's value is passed on unparsed, and the log stream is stderr, which
                 // keeps the log out of IR printed to stdout.
                 return runCanonicalizerPass(root, options, quarn::errs());
               });
#endif
#if defined(ZOLM_HAS_ZolmTestDialect) && defined(ZOLM_HAS_ZolmVectorDialect)
  // Needs both libraries, since it exercises vector code on markers of the test dialect. The
  // unnamed parameter means that text after `=` is accepted and ignored, as in the test passes
  // below.
  registerPass("test-vector-masking",
               "run vector::maskOperation, selectPassthru and buildTerminatedBody at the "
               "test.mask_prev, test.select_passthru and test.terminated_mask markers",
               [](Operation *root, quarn::StringRef) { return test::runTestVectorMaskingPass(root); });
#endif
#if defined(ZOLM_HAS_ZolmTestDialect) && defined(ZOLM_HAS_ZolmVectorDialect)
  registerPass("test-scalable-bounds",
               "report, as remarks, the scalable bound of every result marked with test.bound",
               [](Operation *root, quarn::StringRef) {
                 return test::runTestScalableValueBoundsPass(root);
               });
#endif
#ifdef ZOLM_HAS_ZolmTestDialect
  // Guarded by the test library alone, so this pass and the next remain available in a build
  // without the vector dialect.
  registerPass("test-value-bounds",
               "report, as remarks, the value bound of every result marked with test.bound",
               [](Operation *root, quarn::StringRef) { return test::runTestValueBoundsPass(root); });
  registerPass("test-int-range-inference",
               "report, as remarks, the inferred integer ranges of every op marked with test.ranges",
               [](Operation *root, quarn::StringRef) { return test::runTestIntRangeInferencePass(root); });
#endif
  //===--- End of pass list -------------------------------------------------===//
}

// The table is built once, on first call, and does not change afterwards. Without the bytecode
// library the three functions stay empty, so callers have to test a hook before calling it.
const BytecodeHooks &zolm::getBytecodeHooks() {
  static const BytecodeHooks hooks = [] {
    BytecodeHooks result;
    //===--- Bytecode hooks: set isBytecode, read and write -------------------===//
#ifdef ZOLM_HAS_ZolmBytecode
    result.isBytecode = [](quarn::StringRef buffer) { return isBytecode(buffer); };
    // The reader takes the context before the name, the reverse of the hook's own parameter order.
    result.read = [](quarn::StringRef buffer, quarn::StringRef name, ZolmContext *ctx) {
      return readBytecodeFile(buffer, ctx, name);
    };
    result.write = [](Operation *root, quarn::raw_ostream &os, int64_t version) {
      BytecodeWriterConfig config;
      // A negative version means no request and leaves the configuration's default; 0 is passed on
      // as a real version.
      if (version >= 0) config.setDesiredBytecodeVersion(version);
      return writeBytecodeToFile(root, os, config);
    };
#endif
    //===--- End of bytecode hooks --------------------------------------------===//
    return result;
  }();
  return hooks;
}
