// The C++ side of func.func, func.call and func.return: building bodies,
// attributes per argument, resolving callees, the isolation rule.

#include "DialectTestSupport.h"

#include "zolm/IR/Verifier.h"

#include "quarn/raw_ostream.h"

namespace zolm {
namespace testing {
namespace {

class FuncOpsTest : public DialectTest {
protected:
  std::string print(Operation *op) {
    std::string text;
    quarn::raw_string_ostream os(text);
    op->print(os);
    return text;
  }
};

TEST_F(FuncOpsTest, BuildDefinitionDeclarationAndCall) {
  Type i32 = builder.getI32Type();
  // A private declaration with an attribute on its argument.
  DictionaryAttr argAttrs =
      builder.getDictionaryAttr({builder.getNamedAttr("test.tag", builder.getUnitAttr())});
  builder.setInsertionPointToEnd(ModuleOp(module.get()).getBody());
  auto decl = func::FuncOp::create(builder, loc, "callee", builder.getFunctionType({i32}, {i32}),
                                   quarn::ArrayRef<NamedAttribute>(), argAttrs);
  EXPECT_TRUE(decl.isDeclaration());
  EXPECT_EQ(decl.getVisibility(), "public");
  decl.setPrivate();
  EXPECT_TRUE(decl.isPrivate());
  EXPECT_EQ(decl.getArgAttrDict(0), argAttrs);
  EXPECT_FALSE(decl.getResultAttrDict(0));

  // A definition calling it.
  func::FuncOp caller = makeFunction("caller", builder.getFunctionType({i32}, {i32}));
  Value arg = caller.getBody().front().getArgument(0);
  auto call = func::CallOp::create(builder, loc, decl, ValueRange(arg));
  EXPECT_EQ(call.getCallee(), "callee");
  EXPECT_EQ(call.resolveCallee(), decl);
  func::ReturnOp::create(builder, loc, ValueRange(call->getResult(0)));
  ASSERT_TRUE(quarn::succeeded(verify(module.get()))) << takeDiagnostics();
  EXPECT_EQ(print(module.get()), "module {\n"
                                 "  func.func private @callee(i32 {test.tag}) -> i32\n"
                                 "  func.func @caller(%arg0: i32) -> i32 {\n"
                                 "    %0 = func.call @callee(%arg0) : (i32) -> i32\n"
                                 "    func.return %0 : i32\n"
                                 "  }\n"
                                 "}");

  // A call whose callee is gone no longer verifies.
  decl.getOperation()->erase();
  EXPECT_FALSE(call.resolveCallee());
  EXPECT_TRUE(quarn::failed(verify(module.get())));
  EXPECT_EQ(takeDiagnostics(), "'func.call' op '@callee' does not reference a valid function");
}

TEST_F(FuncOpsTest, BodiesAreIsolatedFromAbove) {
  // The parser cannot express it; a builder can: an inner function using a
  // value of the outer one.
  Type i32 = builder.getI32Type();
  func::FuncOp outer = makeFunction("outer", builder.getFunctionType({i32}, {}));
  Value outerArg = outer.getBody().front().getArgument(0);
  auto inner = func::FuncOp::create(builder, loc, "inner", builder.getFunctionType({}, {i32}));
  func::ReturnOp::create(builder, loc);
  builder.setInsertionPointToEnd(inner.addEntryBlock());
  func::ReturnOp::create(builder, loc, ValueRange(outerArg));
  EXPECT_TRUE(quarn::failed(verify(module.get())));
  EXPECT_EQ(takeDiagnostics(), "'func.func' op expects region #0 to be isolated from above, but "
                               "'func.return' uses a value defined outside it");
}

TEST_F(FuncOpsTest, MissingTerminator) {
  makeFunction("f", builder.getFunctionType({}, {}));
  EXPECT_TRUE(quarn::failed(verify(module.get())));
  EXPECT_NE(takeDiagnostics().find("to end with a terminator"), std::string::npos);
}

} // namespace
} // namespace testing
} // namespace zolm
