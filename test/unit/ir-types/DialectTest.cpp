// Loading, registry extensions, promises

#include "zolm/IR/BuiltinDialect.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/DialectInterface.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolm;

namespace {

/// What the dialect constructors observed, in order.
std::vector<std::string> &trace() {
  // Created on first use and kept for the rest of the process, so a test that compares the trace
  // has to clear it first.
  static std::vector<std::string> events;
  return events;
}

class AlphaDialect;
// The two constructors name each other, so both classes have to be declared before either is
// defined.
class BetaDialect;

/// Loads beta unless beta is loading (beta loads alpha back).
class AlphaDialect : public Dialect {
public:
  // Only declared here: the body loads BetaDialect and therefore has to follow the full definition
  // of that class.
  explicit AlphaDialect(ZolmContext *ctx);
  static quarn::StringRef getDialectNamespace() { return "alpha"; }
};

class BetaDialect : public Dialect {
public:
  explicit BetaDialect(ZolmContext *ctx) : Dialect("beta", ctx, TypeID::get<BetaDialect>()) {
    trace().push_back(std::string("beta sees alpha loading: ") +
                      (ctx->isDialectLoading("alpha") ? "yes" : "no"));
    // The loading check breaks the cycle. If beta is loaded first, it loads alpha from here, and
    // alpha then sees that beta is loading and does not call back.
    if (!ctx->isDialectLoading("alpha")) ctx->getOrLoadDialect<AlphaDialect>();
  }
  static quarn::StringRef getDialectNamespace() { return "beta"; }
};

AlphaDialect::AlphaDialect(ZolmContext *ctx) : Dialect("alpha", ctx, TypeID::get<AlphaDialect>()) {
  trace().push_back("alpha constructing");
  // Loads beta in the middle of this constructor, so whatever beta records lands between the two
  // alpha entries of the trace.
  if (!ctx->isDialectLoading("beta")) ctx->getOrLoadDialect<BetaDialect>();
  trace().push_back("alpha done");
}

TEST(DialectTest, MutuallyDependentDialectsLoadOnce) {
  trace().clear();
  ZolmContext ctx;
  EXPECT_FALSE(ctx.isDialectLoading("alpha"));
  AlphaDialect *alpha = ctx.getOrLoadDialect<AlphaDialect>();
  ASSERT_TRUE(alpha);
  // Each constructor ran once: beta ran inside alpha, saw alpha as loading and left it alone.
  EXPECT_EQ(trace(), (std::vector<std::string>{"alpha constructing", "beta sees alpha loading: yes",
                                               "alpha done"}));
  EXPECT_EQ(ctx.getLoadedDialect<BetaDialect>()->getNamespace(), "beta");
  // A second request returns the same object without running the constructor again.
  EXPECT_EQ(ctx.getOrLoadDialect<AlphaDialect>(), alpha);
  EXPECT_FALSE(ctx.isDialectLoading("alpha"));
  std::vector<std::string> loaded;
  for (Dialect *dialect : ctx.getLoadedDialects()) loaded.push_back(dialect->getNamespace().str());
  // The builtin dialect comes last although a new context already has it, so this list is not in
  // loading order.
  EXPECT_EQ(loaded, (std::vector<std::string>{"alpha", "beta", "builtin"}));
  EXPECT_EQ(alpha->getContext(), &ctx);
  EXPECT_EQ(alpha->getTypeID(), TypeID::get<AlphaDialect>());
}

TEST(DialectTest, BuiltinIsAlwaysLoaded) {
  ZolmContext ctx;
  EXPECT_TRUE(ctx.getLoadedDialect<BuiltinDialect>());
  EXPECT_TRUE(ctx.getLoadedDialect("builtin"));
  // getLoadedDialect never loads: alpha exists in this program but was not loaded in this context,
  // so the result is null.
  EXPECT_FALSE(ctx.getLoadedDialect("alpha"));
  // Loading by name needs a registered dialect; an unknown name gives null instead of an error.
  EXPECT_FALSE(ctx.getOrLoadDialect("unknown"));
  EXPECT_FALSE(ctx.allowsUnregisteredDialects());
  ctx.allowUnregisteredDialects();
  EXPECT_TRUE(ctx.allowsUnregisteredDialects());
}

// Extensions here are plain functions with no state of their own, so they report through globals.
// Tests that use these reset them first, because the values outlive a single test.
int extensionRuns = 0;
std::vector<std::string> extensionOrder;
void countingExtension(ZolmContext *, Dialect *dialect) {
  ++extensionRuns;
  extensionOrder.push_back("first:" + dialect->getNamespace().str());
}
// Takes BetaDialect directly, so it can be registered without a name: the parameter type says
// which dialect it belongs to.
void typedExtension(ZolmContext *, BetaDialect *dialect) {
  extensionOrder.push_back("typed:" + dialect->getNamespace().str());
}

TEST(DialectTest, RegistryLoadsByNameAndRunsExtensionsOncePerContext) {
  extensionRuns = 0;
  extensionOrder.clear();
  DialectRegistry registry;
  // Makes the dialects available by name but constructs neither.
  registry.insert<BetaDialect, AlphaDialect>();
  registry.addExtension("beta", countingExtension);
  registry.addExtension("beta", countingExtension); // same identity: dropped
  registry.addExtension(typedExtension);
  // Three additions leave two extensions, because the repeated function counts as the same one.
  EXPECT_EQ(registry.getExtensions().size(), 2u);
  EXPECT_EQ(registry.getDialectNames().size(), 2u);

  ZolmContext ctx(registry);
  EXPECT_EQ(extensionRuns, 0); // nothing loaded yet
  Dialect *beta = ctx.getOrLoadDialect("beta");
  ASSERT_TRUE(beta);
  EXPECT_EQ(beta->getTypeID(), TypeID::get<BetaDialect>());
  EXPECT_EQ(extensionRuns, 1);
  // Extensions of one dialect run in the order in which they were added.
  EXPECT_EQ(extensionOrder, (std::vector<std::string>{"first:beta", "typed:beta"}));

  // Appending the same extensions again changes nothing in this context.
  ctx.appendDialectRegistry(registry);
  ctx.getOrLoadDialect<BetaDialect>();
  EXPECT_EQ(extensionRuns, 1);

  // A second context runs them again, once.
  ZolmContext other(registry);
  // The extensions are tied to beta, yet loading alpha is enough to run them, since its
  // constructor loads beta.
  other.getOrLoadDialect<AlphaDialect>(); // loads beta too
  // The counter is shared by both contexts: one run in the first plus one in the second makes 2.
  EXPECT_EQ(extensionRuns, 2);
}

void lateExtension(ZolmContext *, Dialect *) { ++extensionRuns; }

TEST(DialectTest, ExtensionForAnAlreadyLoadedDialectRunsAtOnce) {
  extensionRuns = 0;
  ZolmContext ctx;
  ctx.getOrLoadDialect<BetaDialect>();
  DialectRegistry registry;
  registry.addExtension("beta", lateExtension);
  ctx.appendDialectRegistry(registry);
  // Beta was loaded before the registry was known, so appending it is the moment when the
  // extension runs. Appending it again must leave the count at 1.
  EXPECT_EQ(extensionRuns, 1);
  ctx.appendDialectRegistry(registry);
  EXPECT_EQ(extensionRuns, 1);
}

// The interface gets its ID from this class through the template base. Subclasses share that ID,
// so a lookup for GreetingInterface can return a LoudGreeting.
class GreetingInterface : public DialectInterfaceBase<GreetingInterface> {
public:
  using DialectInterfaceBase::DialectInterfaceBase;
  virtual std::string greet() const { return "hello"; }
};

class LoudGreeting : public GreetingInterface {
public:
  using GreetingInterface::GreetingInterface;
  std::string greet() const override { return "HELLO"; }
};

// Has its own getTypeID, whereas OtherOp has none, so the promise calls are exercised with both
// kinds of class.
struct SomeOp {
  static TypeID getTypeID() { return TypeID::get<SomeOp>(); }
};
struct OtherOp {};

class PromisingDialect : public Dialect {
public:
  explicit PromisingDialect(ZolmContext *ctx)
      : Dialect("promising", ctx, TypeID::get<PromisingDialect>()) {
    // The template form names the interface first and then the promised classes, so this line
    // makes two promises. The form that takes IDs has the opposite order: class first, then
    // interface.
    declarePromisedInterface<GreetingInterface, SomeOp, OtherOp>();
    declarePromisedInterface<GreetingInterface, PromisingDialect>();
    declarePromisedInterface(SomeOp::getTypeID(), TypeID::getFromName("zolm::SubsetOpInterface"));
    declarePromisedInterface<GreetingInterface, SomeOp>(); // already promised
    // Settles the promise the dialect made for itself. Four distinct promises were declared above,
    // the repeated one adding nothing, so three remain.
    addInterfaces<LoudGreeting>();
  }
  static quarn::StringRef getDialectNamespace() { return "promising"; }
};

TEST(DialectTest, DialectInterfacesAndPromises) {
  ZolmContext ctx;
  auto *dialect = ctx.getOrLoadDialect<PromisingDialect>();
  GreetingInterface *greeting = dialect->getRegisteredInterface<GreetingInterface>();
  ASSERT_TRUE(greeting);
  // The call goes through the base pointer, so the answer shows that the registered object is the
  // LoudGreeting.
  EXPECT_EQ(greeting->greet(), "HELLO");
  EXPECT_EQ(greeting->getDialect(), dialect);
  EXPECT_EQ(greeting->getID(), GreetingInterface::getInterfaceID());

  // Adding the interface to the dialect itself settled the dialect's promise.
  EXPECT_EQ(dialect->getPromisedInterfaces().size(), 3u);
  EXPECT_FALSE((dialect->hasPromisedInterface<PromisingDialect, GreetingInterface>()));
  // Note the order of the arguments: the class comes first and the interface second, the reverse
  // of the template form of declarePromisedInterface.
  EXPECT_TRUE((dialect->hasPromisedInterface<SomeOp, GreetingInterface>()));
  EXPECT_TRUE(dialect->hasPromisedInterface(SomeOp::getTypeID(),
                                            TypeID::getFromName("zolm::SubsetOpInterface")));
  // Settles the promise for OtherOp, which takes the count from 3 to 2 and leaves the two made for
  // SomeOp.
  dialect->handleAdditionOfUndefinedPromisedInterface(TypeID::get<OtherOp>(),
                                                      GreetingInterface::getInterfaceID());
  EXPECT_EQ(dialect->getPromisedInterfaces().size(), 2u);
  // A use of a settled or never promised pair is fine.
  dialect->handleUseOfUndefinedPromisedInterface(TypeID::get<OtherOp>(),
                                                 GreetingInterface::getInterfaceID());
}

// The suite name ends in DeathTest, which makes GoogleTest run it ahead of the other suites.
TEST(DialectDeathTest, UseOfAnUnsettledPromiseIsFatal) {
  ZolmContext ctx;
  auto *dialect = ctx.getOrLoadDialect<PromisingDialect>();
  // The call runs in a child process, so the abort does not end the test run. The expected text is
  // a pattern searched for in the child's error output, so it need not be the whole message.
  EXPECT_DEATH(dialect->handleUseOfUndefinedPromisedInterface(
                   SomeOp::getTypeID(), GreetingInterface::getInterfaceID(), "GreetingInterface"),
               "interface `GreetingInterface` was promised by dialect 'promising' but never "
               "implemented");
}

} // namespace
