// Loading and registration of the dialect, constant materialisation and the inliner hook.
#include "VectorTestSupport.h"

#include "zolm/Dialect/Arith/ConstantOps.h"
#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/Dialect/UB/UBDialect.h"
#include "zolm/Dialect/UB/UBOps.h"
#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/Region.h"
#include "zolm/Interfaces/InlinerInterface.h"
#include "zolm/Interfaces/PromisedInterfaces.h"

#include <iterator>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

using VectorDialectTest = VectorTest;

TEST_F(VectorDialectTest, RegistersTheOpsOfTheListInItsOrder) {
  // The expected names come from expanding the op list itself, so a new entry needs no edit here.
  // What is tested is that registration follows the list, in content and in order.
  std::vector<std::string> expected = {
#define VECTOR_OP(Class, Arguments, Body) Class::getOperationName().str(),
#include "vector/VectorOps.def"
  };
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(expected.front(), "vector.vscale");
  std::vector<std::string> registered;
  // The context also holds ops of other dialects, so the names are filtered by prefix. Comparing
  // the two vectors then checks order as well as membership.
  for (OperationName::Impl *impl : ctx.getRegisteredOperations())
    if (impl->getName().getValue().starts_with("vector."))
      registered.push_back(impl->getName().getValue().str());
  EXPECT_EQ(registered, expected);
  // After vscale, the classes stand in byte order of their names.
  std::vector<std::string> classes = {
#define VECTOR_OP(Class, Arguments, Body) #Class,
#include "vector/VectorOps.def"
  };
  // Entry 0 is vscale, which stands outside the sorted part, so the first pair compared is 1 and
  // 2. The strict comparison also rules out a class listed twice.
  for (size_t i = 2; i < classes.size(); ++i)
    EXPECT_LT(classes[i - 1], classes[i]) << "the list is out of order at " << classes[i];
}

TEST_F(VectorDialectTest, RegistersTheThreeAttributeKinds) {
  struct Row {
    TypeID id;
    const char *name;
  } rows[] = {{CombiningKindAttr::getTypeID(), "vector.kind"},
              {IteratorTypeAttr::getTypeID(), "vector.iterator_type"},
              {PrintPunctuationAttr::getTypeID(), "vector.punctuation"}};
  for (const Row &row : rows) {
    // The lookup goes by type ID and gives null for a kind that is not registered, hence the
    // ASSERT before the name is read.
    const AbstractAttribute *kind = ctx.lookupAbstractAttribute(row.id);
    ASSERT_TRUE(kind) << row.name;
    EXPECT_EQ(kind->getName(), quarn::StringRef(row.name));
    EXPECT_EQ(kind->getDialect().getNamespace(), "vector");
  }
}

TEST_F(VectorDialectTest, LoadsArithAndUB) {
  EXPECT_TRUE(ctx.getLoadedDialect("arith"));
  EXPECT_TRUE(ctx.getLoadedDialect("ub"));
}

TEST_F(VectorDialectTest, PromisesTheConversionInterfaceForItself) {
  auto *dialect = ctx.getLoadedDialect<VectorDialect>();
  // The dialect's own type ID takes the place where an op's ID stands for op promises. The second
  // query keeps that ID and changes the interface, which shows that the answer depends on both.
  EXPECT_TRUE(dialect->hasPromisedInterface(dialect->getTypeID(),
                                            promised::convertToQuarnPatternInterface()));
  EXPECT_FALSE(dialect->hasPromisedInterface(dialect->getTypeID(),
                                             promised::subsetOpInterface()));
}

TEST_F(VectorDialectTest, PromisesAreDeclaredGroupedByInterface) {
  // Lines of later subsystems join the list; the declaration order must stay grouped in this order.
  const TypeID interfaceOrder[] = {
      promised::memrefIndexedAccessOpInterface(), promised::bufferizableOpInterface(),
      promised::subsetOpInterface(),              promised::subsetExtractionOpInterface(),
      promised::subsetInsertionOpInterface(),     promised::convertToQuarnPatternInterface()};
  // Turns an interface into its position in the list above. An unknown one is reported as a
  // failure and ranked after all the others.
  auto rank = [&](TypeID id) {
    for (size_t i = 0; i < std::size(interfaceOrder); ++i)
      if (interfaceOrder[i] == id) return i;
    ADD_FAILURE() << "a promise of an interface outside the list";
    return std::size(interfaceOrder);
  };
  auto *dialect = ctx.getLoadedDialect<VectorDialect>();
  quarn::ArrayRef<std::pair<TypeID, TypeID>> promises = dialect->getPromisedInterfaces();
  ASSERT_FALSE(promises.empty());
  // Equal ranks are allowed, since many classes may promise one interface. Ranks that never fall
  // between neighbours mean that the promises of each interface stand together.
  for (size_t i = 1; i < promises.size(); ++i)
    EXPECT_LE(rank(promises[i - 1].second), rank(promises[i].second)) << "promise " << i;
  // The conversion interface ranks last and the dialect promises it for itself, so that promise
  // closes the list.
  EXPECT_EQ(promises.back().first, dialect->getTypeID());
  size_t declared = 0;
// The op list is expanded once more, here into statements: each promise line, for a class or for
// the dialect, becomes one increment. A promise that is declared but not recorded, or recorded
// twice, makes the totals differ.
#define VECTOR_PROMISE(Interface, Class) ++declared;
#define VECTOR_DIALECT_PROMISE(Interface) ++declared;
#include "vector/VectorOps.def"
  EXPECT_EQ(promises.size(), declared);
}

/// A dialect named `Namespace` whose constructor loads the vector dialect, as a dialect that depends on
/// vector while vector depends on it would.
template <const char *Namespace> class LoadsVector : public Dialect {
public:
  // The load runs inside the constructor, while the context is still loading this dialect. When
  // vector then asks for the dialect of the same name, it meets one that is under way but not
  // finished.
  explicit LoadsVector(ZolmContext *ctx) : Dialect(Namespace, ctx, TypeID::get<LoadsVector>()) {
    ctx->getOrLoadDialect<VectorDialect>();
  }
  static quarn::StringRef getDialectNamespace() { return Namespace; }
};
// A string literal cannot be a template argument, but the address of an array with static storage
// can, so the names are defined as arrays.
constexpr char kArith[] = "arith";
constexpr char kUB[] = "ub";

TEST(VectorDialectLoading, DoesNotReloadADialectThatIsBeingLoaded) {
  {
    // A context of its own is needed, because the order of loading is what is tested and nothing
    // may be loaded beforehand.
    ZolmContext ctx;
    ctx.getOrLoadDialect<LoadsVector<kArith>>();
    EXPECT_TRUE(ctx.getLoadedDialect<VectorDialect>());
    // The type ID tells the two classes of that name apart: the test's class must still be in
    // place, not replaced by the real arith dialect. The ub dialect, which nothing here asks for
    // by name, must have been loaded along with vector.
    EXPECT_EQ(ctx.getLoadedDialect("arith")->getTypeID(), TypeID::get<LoadsVector<kArith>>());
    EXPECT_TRUE(ctx.getLoadedDialect<ub::UBDialect>());
  }
  {
    // The same cycle through ub, in a new context so that the first case leaves nothing behind.
    ZolmContext ctx;
    ctx.getOrLoadDialect<LoadsVector<kUB>>();
    EXPECT_TRUE(ctx.getLoadedDialect<VectorDialect>());
    EXPECT_EQ(ctx.getLoadedDialect("ub")->getTypeID(), TypeID::get<LoadsVector<kUB>>());
  }
}

class MaterializeTest : public VectorTest {
protected:
  // Calls the dialect hook with the test's builder, so a constant that is built lands in the test
  // block. A null result means that the hook declined.
  Operation *materialize(Attribute value, Type type) {
    return ctx.getLoadedDialect<VectorDialect>()->materializeConstant(builder, value, type, loc);
  }
};

TEST_F(MaterializeTest, PoisonGoesToUB) {
  // The poison attribute is created without a type, so the result type has to come from the type
  // passed to the hook.
  Operation *op = materialize(ub::PoisonAttr::get(&ctx), f32());
  ASSERT_TRUE(op);
  auto poison = quarn::dyn_cast<ub::PoisonOp>(op);
  ASSERT_TRUE(poison);
  EXPECT_EQ(poison.getType(), f32());
}

TEST_F(MaterializeTest, NumbersBecomeArithConstants) {
  // The attribute is an i32 and the requested type matches it; a mismatch is tested further down.
  Attribute scalar = builder.getI32IntegerAttr(7);
  Operation *op = materialize(scalar, builder.getI32Type());
  ASSERT_TRUE(op && quarn::isa<arith::ConstantOp>(op));
  EXPECT_EQ(Attribute(quarn::cast<arith::ConstantOp>(op).getValue()), scalar);

  Attribute splat = zolm::parseAttribute("dense<1.5> : vector<4xf32>", &ctx);
  op = materialize(splat, vec({4}));
  ASSERT_TRUE(op && quarn::isa<arith::ConstantOp>(op));
  EXPECT_EQ(op->getResult(0).getType(), Type(vec({4})));
}

TEST_F(MaterializeTest, AnythingElseBuildsNothing) {
  size_t before = block->getOperations().size();
  EXPECT_FALSE(materialize(Attribute(), f32()));
  EXPECT_FALSE(materialize(builder.getStringAttr("x"), f32()));
  // The number alone would be acceptable, but an i32 value cannot become an f32 constant, so the
  // hook must compare the types.
  EXPECT_FALSE(materialize(builder.getI32IntegerAttr(7), f32()));
  // Declining must also leave the block as it was, with no half-built op in it.
  EXPECT_EQ(block->getOperations().size(), before);
}

TEST_F(VectorDialectTest, EveryOpMayBeInlinedAnywhere) {
  auto *inliner = ctx.getLoadedDialect<VectorDialect>()
                      ->getRegisteredInterface<DialectInlinerInterface>();
  // The interface pointer is used throughout the test, so a missing registration has to end it
  // here.
  ASSERT_TRUE(inliner);
  Operation *vscale = VectorScaleOp::create(builder, loc).getOperation();
  // Printing the vscale result gives a second op, one with an operand, to set beside vscale, which
  // has none.
  Operation *print = PrintOp::create(builder, loc, Value(vscale->getResult(0))).getOperation();
  // A region of an op of another dialect.
  Region foreign;
  IRMapping mapping;
  for (Operation *op : {vscale, print})
    for (bool wouldBeCloned : {false, true}) {
      EXPECT_TRUE(inliner->isLegalToInline(op, &foreign, wouldBeCloned, mapping));
      // A null region gets the same answer, which shows that the hook does not need a destination
      // to decide.
      EXPECT_TRUE(inliner->isLegalToInline(op, nullptr, wouldBeCloned, mapping));
    }
  // The other questions keep the framework's answers.
  EXPECT_FALSE(inliner->isLegalToInline(vscale, print, false));
  // Inlining one region into another is a separate overload. Allowing single ops does not change
  // its answer, which stays no.
  EXPECT_FALSE(inliner->isLegalToInline(&foreign, &foreign, false, mapping));
}

} // namespace
} // namespace vector
} // namespace zolm
