// The default data layout and the element-type check of verifiers.

#include "CompanionTestSupport.h"

#include "zolm/Dialect/Utils/DataLayout.h"
#include "zolm/Dialect/Utils/VerificationUtils.h"

namespace zolm {
namespace testing {
namespace {

// Takes the context for parsing types and the captured diagnostics from the base fixture.
class LayoutTest : public CompanionTest {};

TEST_F(LayoutTest, DefaultSizes) {
  struct Case {
    const char *type;
    uint64_t bits;
    bool scalable;
    uint64_t bytes;
    uint64_t alignment;
  };
  // Bytes mostly round the bits up, so i65 takes 9, and integer alignment goes on to the next
  // power of two, 16. tf32 differs: 19 bits would fit in 3 bytes but it occupies 4. Complex and
  // vector types align like their element. For vector<2x[4]xi8> the numbers are minimums, 2 * 4 *
  // 8 = 64 bits, to be scaled at run time.
  Case cases[] = {
      {"i0", 0, false, 0, 1},
      {"i1", 1, false, 1, 1},
      {"i7", 7, false, 1, 1},
      {"i32", 32, false, 4, 4},
      {"i65", 65, false, 9, 16},
      {"index", 64, false, 8, 8},
      {"f16", 16, false, 2, 2},
      {"bf16", 16, false, 2, 2},
      {"tf32", 19, false, 4, 4},
      {"f32", 32, false, 4, 4},
      {"f64", 64, false, 8, 8},
      {"complex<f32>", 64, false, 8, 4},
      {"vector<4xf32>", 128, false, 16, 4},
      {"vector<2x[4]xi8>", 64, true, 8, 1},
      {"none", 0, false, 0, 1},
      {"memref<4xf32>", 0, false, 0, 1},
  };
  // With no op to start from, the lookup has to fall back to the default layout.
  Operation *anchor = nullptr;
  DataLayout layout = DataLayout::closest(anchor);
  for (const Case &c : cases) {
    Type type = zolm::parseType(c.type, &ctx);
    ASSERT_TRUE(type) << c.type;
    quarn::TypeSize bits = layout.getTypeSizeInBits(type);
    EXPECT_EQ(bits.getKnownMinValue(), c.bits) << c.type;
    EXPECT_EQ(bits.isScalable(), c.scalable) << c.type;
    EXPECT_EQ(layout.getTypeSize(type).getKnownMinValue(), c.bytes) << c.type;
    EXPECT_EQ(layout.getTypeABIAlignment(type), c.alignment) << c.type;
  }
  // A null type has size zero instead of failing.
  EXPECT_TRUE(layout.getTypeSizeInBits(Type()).isZero());
}

TEST_F(LayoutTest, ElementTypesMatch) {
  OwnedOp parsed = parse(R"(
    func.func @f(%m: memref<4xvector<4xf32>>, %v: vector<4xf32>, %w: tensor<2xf32>) {
      "test.user"(%m, %v, %w) : (memref<4xvector<4xf32>>, vector<4xf32>, tensor<2xf32>) -> ()
      func.return
    })");
  ASSERT_TRUE(parsed);
  Operation *user = firstNamed(parsed.get(), "test.user");
  auto shaped = [&](unsigned i) { return quarn::cast<ShapedType>(user->getOperand(i).getType()); };
  // The shapes and the kinds of container differ, but both hold f32, and that is all the check
  // compares.
  EXPECT_TRUE(quarn::succeeded(verifyElementTypesMatch(user, shaped(1), shaped(2), "a", "b")));
  // Taking the diagnostics also clears them, so the exact comparison below sees only the second
  // call's message.
  EXPECT_TRUE(takeDiagnostics().empty());
  // A memref of vectors does not match a vector of their elements.
  EXPECT_TRUE(quarn::failed(verifyElementTypesMatch(user, shaped(0), shaped(1), "base", "result")));
  EXPECT_EQ(takeDiagnostics(),
            "'test.user' op base and result must have the same element type, but got vector<4xf32> "
            "and f32");
}

} // namespace
} // namespace testing
} // namespace zolm
