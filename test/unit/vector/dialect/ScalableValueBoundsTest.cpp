// The scalable bound query from C++: reading maps back as sizes, the stop condition, sets of other
// classes, and the registry extension (idempotent; fatal without vector.vscale). IR-reachable queries are
// in test/ir/vector/dialect/scalable-bounds.zir.
#include "VectorTestSupport.h"

#include "vector/ScalableValueBoundsConstraintSet.h"
#include "vector/ValueBoundsOpInterfaceImpl.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/DialectRegistry.h"

#include <optional>

namespace zolm {
namespace vector {
namespace {

using Bound = ScalableValueBoundsConstraintSet::ConstantOrScalableBound;

// Builds its context from a registry that already holds the value bounds extension, so the
// extension is in place before the constructor loads the dialects. Tests parse their modules into
// this context, which, as a fixture member, outlives the modules local to a test body.
class ScalableBoundsTest : public ::testing::Test {
protected:
  ScalableBoundsTest() : ctx(makeRegistry()) {
    ctx.getOrLoadDialect<VectorDialect>();
    ctx.getOrLoadDialect<func::FuncDialect>();
  }
  // Static because the constructor calls it to initialise the context, before any member exists.
  static DialectRegistry makeRegistry() {
    DialectRegistry registry;
    registerValueBoundsOpInterfaceExternalModels(registry);
    return registry;
  }
  /// The result of the op carrying {name} in `module`.
  static Value resultNamed(Operation *module, quarn::StringRef name) {
    // If several ops carry the name, the last one visited wins, and the marked op must have a
    // result. When none matches, the expectation fails but a null value is still returned.
    Value result;
    module->walk([&](Operation *op) {
      if (op->getDiscardableAttr(name)) result = op->getResult(0);
    });
    EXPECT_TRUE(result) << name.str();
    return result;
  }
  // The optional is empty when the map has no shape that can be read as a size.
  std::optional<ScalableBoundSize> size(AffineMap map) { return Bound{map}.getSize(); }

  ZolmContext ctx;
};

TEST_F(ScalableBoundsTest, SizesOfMaps) {
  AffineExpr s0 = getAffineSymbolExpr(0, &ctx);
  AffineExpr d0 = getAffineDimExpr(0, &ctx);
  AffineExpr four = getAffineConstantExpr(4, &ctx);
  auto constant = size(AffineMap::getConstantMap(5, &ctx));
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->size, 5);
  EXPECT_FALSE(constant->scalable);
  // Either operand order must be recognised: s0 * 4 and 4 * s0 both read as size 4, scalable.
  for (AffineExpr product : {s0 * 4, four * s0}) {
    auto scalable = size(AffineMap::get(0, 1, product));
    ASSERT_TRUE(scalable);
    EXPECT_EQ(scalable->size, 4);
    EXPECT_TRUE(scalable->scalable);
  }
  // The bare symbol, a sum, a dimension in place of the symbol, two results: none.
  EXPECT_FALSE(size(AffineMap::get(0, 1, s0)));
  EXPECT_FALSE(size(AffineMap::get(0, 1, s0 * 4 + 1)));
  EXPECT_FALSE(size(AffineMap::get(1, 0, d0 * 4)));
  // Each result would be a valid size alone; it is having two that rules the map out.
  EXPECT_FALSE(size(AffineMap::get(0, 1, {s0 * 4, s0 * 4}, &ctx)));
}

TEST_F(ScalableBoundsTest, TheStopConditionLimitsWhatIsKnown) {
  OwnedModule module(parseSourceStringAsModule(R"(
    func.func @f() {
      %vs = vector.vscale
      %c4 = arith.constant 4 : index
      %m = arith.muli %vs, %c4 {query} : index
      func.return
    })", ParserConfig(&ctx)));
  ASSERT_TRUE(module.op);
  Value m = resultNamed(module.op, "query");
  ValueBoundsOptions closed;
  // Closed means that the bound is the largest value itself. An open bound here would be one
  // higher, s0 * 4 + 1, and SizesOfMaps shows that such a sum has no size.
  closed.setClosedUpperBound();
  // No dimension is given because the queried value is an index, not a shaped value. The
  // multiplier may range from 1 to 16.
  auto followed = ScalableValueBoundsConstraintSet::computeScalableBound(
      m, std::nullopt, 1, 16, presburger::BoundType::UB, closed);
  ASSERT_TRUE(quarn::succeeded(followed));
  auto followedSize = followed->getSize();
  ASSERT_TRUE(followedSize);
  // The answer stays in terms of the multiplier, 4 times vscale, instead of becoming the constant
  // 64 for the largest multiplier.
  EXPECT_EQ(followedSize->size, 4);
  EXPECT_TRUE(followedSize->scalable);

  // Stopping at every value but the queried one leaves the multiplier unknown.
  auto stopped = ScalableValueBoundsConstraintSet::computeScalableBound(
      m, std::nullopt, 1, 16, presburger::BoundType::UB, closed,
      [&](Value value, std::optional<int64_t>, ValueBoundsConstraintSet &) { return value != m; });
  // The callback returns false just for the queried value, so the multiplication is entered but
  // its operands %vs and %c4 are not followed. The call then fails instead of returning a bound in
  // terms of those operands.
  EXPECT_TRUE(quarn::failed(stopped));
}

TEST_F(ScalableBoundsTest, OtherSetsLearnNothingFromVScale) {
  OwnedModule module(parseSourceStringAsModule(R"(
    func.func @f() {
      %vs = vector.vscale {query}
      func.return
    })", ParserConfig(&ctx)));
  ASSERT_TRUE(module.op);
  Value vs = resultNamed(module.op, "query");
  // The plain set does not know the multiplier's range.
  EXPECT_TRUE(quarn::failed(
      ValueBoundsConstraintSet::computeConstantBound(presburger::BoundType::UB, vs)));
  // The lower bound is unknown as well: the plain query takes no multiplier range from which to
  // derive one.
  EXPECT_TRUE(quarn::failed(
      ValueBoundsConstraintSet::computeConstantBound(presburger::BoundType::LB, vs)));
  // The scalable one does.
  auto upper = ScalableValueBoundsConstraintSet::computeScalableBound(
      vs, std::nullopt, 2, 8, presburger::BoundType::UB,
      ValueBoundsOptions().setClosedUpperBound());
  ASSERT_TRUE(quarn::succeeded(upper));
  // The bound is the constant 8, the top of the range 2 to 8, and not the bare symbol, which would
  // have no size.
  EXPECT_EQ(upper->map, AffineMap::getConstantMap(8, &ctx));
}

TEST(ScalableBoundsRegistry, RegisteringTwiceAddsOneExtension) {
  DialectRegistry registry;
  registerValueBoundsOpInterfaceExternalModels(registry);
  registerValueBoundsOpInterfaceExternalModels(registry);
  // Stops the test if the count is wrong, because the next line indexes the first extension.
  ASSERT_EQ(registry.getExtensions().size(), 1u);
  EXPECT_EQ(registry.getExtensions()[0].dialectName, "vector");
}

// The extension is applied by hand to a plain context that was not built from the registry and has
// not loaded the vector dialect, so vector.vscale is not registered there.
TEST(ScalableBoundsRegistryDeathTest, AttachingWithoutVScaleIsFatal) {
  DialectRegistry registry;
  registerValueBoundsOpInterfaceExternalModels(registry);
  ZolmContext ctx;
  EXPECT_DEATH(registry.getExtensions()[0].apply(&ctx, nullptr),
               "Attempting to attach an interface to an unregistered operation vector\\.vscale\\.");
}

} // namespace
} // namespace vector
} // namespace zolm
