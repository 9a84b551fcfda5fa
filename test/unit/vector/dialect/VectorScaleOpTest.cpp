// vector.vscale through its builders, both create forms, inference and the property hooks of an op
// without properties. Syntax and verifier texts are tested as IR (test/ir/vector/dialect/vscale*.zir).
#include "VectorTestSupport.h"

#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

namespace zolm {
namespace vector {
namespace {

using VectorScaleOpTest = VectorTest;

// Creates vector.vscale ops in the fixture's free block through the op's create forms and checks
// the type, location, attributes and hooks each one ends up with. Creation and verification are
// kept apart: create accepts an explicit result type as given, and verifyText then runs the
// verifier and returns its captured diagnostics, with an empty string for success. The later tests
// ask the op about side effects and speculation, and call the static inference and property hooks
// directly. The fixture erases the leftover ops when each test ends.
TEST_F(VectorScaleOpTest, BuildersInferOrTakeTheResultType) {
  VectorScaleOp inferred = VectorScaleOp::create(builder, loc);
  ASSERT_TRUE(inferred);
  EXPECT_EQ(inferred.getType(), IndexType::get(&ctx));
  EXPECT_EQ(verifyText(inferred), "");

  // Explicit types are taken unchecked; verification catches a wrong one.
  VectorScaleOp typed = VectorScaleOp::create(builder, loc, Type(builder.getI64Type()));
  EXPECT_EQ(verifyText(typed), "'vector.vscale' op result #0 must be index, but got i64");
  VectorScaleOp ranged = VectorScaleOp::create(builder, loc, TypeRange{index()});
  EXPECT_EQ(verifyText(ranged), "");

  NamedAttribute tag(builder.getStringAttr("tag"), builder.getI64IntegerAttr(1));
  // The op has neither operands nor inherent attributes, so the generic forms get an empty
  // ValueRange and "tag" simply stays on the op, where getAttr finds it.
  VectorScaleOp generic =
      VectorScaleOp::create(builder, loc, TypeRange{index()}, ValueRange{},
                            quarn::ArrayRef<NamedAttribute>(tag));
  EXPECT_EQ(generic->getAttr("tag"), tag.getValue());
  VectorScaleOp genericInferred =
      VectorScaleOp::create(builder, loc, ValueRange{}, quarn::ArrayRef<NamedAttribute>(tag));
  EXPECT_EQ(genericInferred.getType(), IndexType::get(&ctx));
  EXPECT_EQ(genericInferred->getAttr("tag"), tag.getValue());
  VectorScaleOp withProperties = VectorScaleOp::create(builder, loc, ValueRange{}, EmptyProperties(),
                                                       quarn::ArrayRef<NamedAttribute>());
  EXPECT_EQ(withProperties.getType(), IndexType::get(&ctx));
}

TEST_F(VectorScaleOpTest, ImplicitLocationCreateUsesTheBuildersLocation) {
  Location named = NameLoc::get(builder.getStringAttr("here"));
  ImplicitLocOpBuilder implicit(named, builder);
  VectorScaleOp op = VectorScaleOp::create(implicit);
  ASSERT_TRUE(op);
  EXPECT_EQ(op->getLoc(), named);
  // The implicit builder starts from the position of `builder`, and both still stand at the end of
  // the same block after the create.
  EXPECT_EQ(&*implicit.getInsertionPoint(), &*builder.getInsertionPoint());
}

TEST_F(VectorScaleOpTest, IsPureAndInfersIndex) {
  VectorScaleOp op = VectorScaleOp::create(builder, loc);
  auto effects = quarn::dyn_cast<MemoryEffectOpInterface>(op.getOperation());
  // The cast comes first because an empty effect list means "no effects" only for an op that
  // implements the interface; without it the effects would be unknown.
  ASSERT_TRUE(effects);
  quarn::SmallVector<MemoryEffects::EffectInstance, 2> list;
  effects.getEffects(list);
  EXPECT_TRUE(list.empty());
  auto speculatable = quarn::dyn_cast<ConditionallySpeculatable>(op.getOperation());
  ASSERT_TRUE(speculatable);
  EXPECT_EQ(speculatable.getSpeculatability(), Speculation::Speculatable);

  quarn::SmallVector<Type, 1> types;
  // Inference needs nothing but the context here: location, operands, attributes, properties and
  // regions are all empty, and one index type is still appended.
  ASSERT_TRUE(quarn::succeeded(VectorScaleOp::inferReturnTypes(&ctx, std::nullopt, {}, {}, {}, {},
                                                               types)));
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0], IndexType::get(&ctx));
}

TEST_F(VectorScaleOpTest, HasEmptyProperties) {
  VectorScaleOp op = VectorScaleOp::create(builder, loc);
  EmptyProperties record;
  EXPECT_TRUE(quarn::succeeded(
      VectorScaleOp::setPropertiesFromAttr(record, DictionaryAttr::get(&ctx, {}), emitter())));
  EXPECT_TRUE(quarn::failed(
      VectorScaleOp::setPropertiesFromAttr(record, builder.getI64IntegerAttr(1), emitter())));
  EXPECT_EQ(takeDiagnostics(), "expected DictionaryAttr to set properties");
  // The registration model answers for the op itself.
  EXPECT_TRUE(quarn::failed(op->setPropertiesFromAttribute(DictionaryAttr::get(&ctx, {}), emitter())));
  EXPECT_EQ(takeDiagnostics(), "this operation has empty properties");
  EXPECT_FALSE(op->getPropertiesAsAttribute());
  EXPECT_FALSE(op->getInherentAttr("result").has_value());
  EXPECT_TRUE(VectorScaleOp::getAttributeNames().empty());
}

} // namespace
} // namespace vector
} // namespace zolm
