// A context with the test dialects, parsing into a module, printing ops, and
// a listener that records what it hears.
#ifndef ZOLM_TEST_UNIT_REWRITE_REWRITETESTSUPPORT_H
#define ZOLM_TEST_UNIT_REWRITE_REWRITETESTSUPPORT_H

#include "TestDialect.h"
#include "TestOps.h"
#include "TestRewriteDialect.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolm::rewritetest {

// Tests reach the IR through `module`, which the fixture owns from one parse to the next. Both
// members are open to derived fixtures, whose listeners and rewriters are built on `context`.
class RewriteTest : public ::testing::Test {
protected:
  RewriteTest() {
    // The dialects are loaded before any test body runs, so the parser already knows their ops
    // when parse() is called.
    context.getOrLoadDialect<test::TestDialect>();
    context.getOrLoadDialect<test::TestRewriteDialect>();
  }
  // The body of a destructor runs before the members go, so the module is destroyed while the
  // context it lives in still exists. The check covers tests that parsed nothing or whose parse
  // failed.
  ~RewriteTest() override {
    if (module)
      module->destroy();
  }

  /// Parses `text` as the module under test (replacing any earlier one).
  Operation *parse(quarn::StringRef text) {
    // Op pointers and values taken from the earlier module dangle after this, so tests must look
    // them up again after a second parse.
    if (module)
      module->destroy();
    // A failed parse leaves null here, which is why tests assert on the result before calling
    // find() or body(), both of which dereference the module.
    module = parseSourceStringAsModule(text, ParserConfig(&context), "test.zir");
    return module;
  }

  /// The first op named `name` in the module, in pre-order.
  Operation *find(quarn::StringRef name, unsigned skip = 0) {
    Operation *found = nullptr;
    module->walk<WalkOrder::PreOrder>([&](Operation *op) {
      // Testing `found` first also stops `skip` from being touched again. The walk itself goes on
      // to the end, but later matches are ignored.
      if (found || op->getName().getStringRef() != name)
        return WalkResult::advance();
      // `skip` counts the matches to pass over: with 1, the first match lowers it to 0 and the
      // second is taken. If there are too few matches, the result stays null.
      if (skip-- == 0)
        found = op;
      return WalkResult::advance();
    });
    return found;
  }

  /// The module's ops in generic form, one per line, without the module.
  std::string body() {
    std::string printed;
    quarn::raw_string_ostream os(printed);
    OpPrintingFlags flags;
    flags.printGenericOpForm();
    for (Operation &op : module->getRegion(0).front()) {
      op.print(os, flags);
      os << "\n";
    }
    return printed;
  }

  ZolmContext context;
  Operation *module = nullptr;
};

/// Records each notification as one line.
class RecordingListener : public RewriterBase::Listener {
public:
  // Kept in order of arrival and open to tests, which compare the whole list and clear it between
  // steps.
  std::vector<std::string> events;

  void notifyOperationInserted(Operation *op, OpBuilder::InsertPoint previous) override {
    // A set previous point means that the op already stood somewhere, so the same notification
    // covers both moves and fresh insertions.
    record(previous.isSet() ? "moved " : "inserted ", op);
  }
  void notifyBlockInserted(Block *, Region *previous, Region::iterator) override {
    events.push_back(previous ? "moved block" : "inserted block");
  }
  void notifyOperationModified(Operation *op) override { record("modified ", op); }
  void notifyOperationReplaced(Operation *op, ValueRange replacement) override {
    record("replaced ", op);
    (void)replacement;
  }
  void notifyOperationErased(Operation *op) override { record("erased ", op); }
  void notifyBlockErased(Block *) override { events.push_back("erased block"); }
  void notifyPatternBegin(const Pattern &pattern, Operation *) override {
    events.push_back("begin " + pattern.getDebugName().str());
  }
  void notifyPatternEnd(const Pattern &pattern, quarn::LogicalResult status) override {
    events.push_back((quarn::succeeded(status) ? "success " : "failure ") +
                     pattern.getDebugName().str());
  }
  void notifyMatchFailure(Location,
                          quarn::function_ref<void(Diagnostic &)> reasonCallback) override {
    // The reason is written into a local diagnostic and turned into text here. It is not emitted,
    // so it does not pass through the context's diagnostic handlers.
    Diagnostic reason(UnknownLoc::get(context), DiagnosticSeverity::Remark);
    reasonCallback(reason);
    events.push_back("reason " + reason.str());
  }

  explicit RecordingListener(ZolmContext *context) : context(context) {}

private:
  // Name and tag are copied at once, because an op being erased cannot be read later. An add
  // tagged "a" gives "replaced test_rewrite.add a". With no tag, or one that is not a string, the
  // line ends after the op name.
  void record(const char *what, Operation *op) {
    std::string line = what + op->getName().getStringRef().str();
    if (Attribute tag = op->getDiscardableAttr("tag"))
      if (auto text = quarn::dyn_cast<StringAttr>(tag))
        line += " " + text.getValue().str();
    events.push_back(line);
  }
  ZolmContext *context;
};

} // namespace zolm::rewritetest

#endif // ZOLM_TEST_UNIT_REWRITE_REWRITETESTSUPPORT_H
