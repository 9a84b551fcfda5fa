// What the writer refuses, and how it stores properties: through the op's
// own encoding when it has one, as its dictionary otherwise, each distinct
// encoding once.

#include "BytecodeTestSupport.h"
#include "FileBuilder.h"
#include "RoundTrip.h"

#include "zolm/IR/Block.h"

#include <string>

namespace zolm {
namespace test {
namespace {

class WriterTest : public BytecodeTest {};

TEST_F(WriterTest, UnsupportedVersions) {
  OwningOp module = parse("\"test.a\"() : () -> ()");
  ASSERT_TRUE(module);
  for (int64_t version : {-1, 0, 4, 7}) {
    std::string bytes;
    quarn::raw_string_ostream os(bytes);
    EXPECT_TRUE(failed(writeBytecodeToFile(module.get(), os, BytecodeWriterConfig(version))));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(takeDiagnostics(), "cannot write bytecode version " + std::to_string(version) +
                                     ": versions 5 to 6 are supported");
  }
}

TEST_F(WriterTest, OperandFromOutside) {
  OwningOp module = parse(R"(
    %0 = "test.def"() : () -> i32
    "test.use"(%0) : (i32) -> ()
  )");
  ASSERT_TRUE(module);
  Operation *use = &module->getRegion(0).front().back();
  std::string bytes;
  quarn::raw_string_ostream os(bytes);
  EXPECT_TRUE(failed(writeBytecodeToFile(use, os)));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(takeDiagnostics(),
            "'test.use' op cannot be written as bytecode: operand #0 is defined outside the "
            "written operation");
}

TEST_F(WriterTest, EqualPropertiesAreStoredOnce) {
  std::string text;
  for (int i = 0; i < 50; ++i)
    text += "\"test.holder\"() ({\n^bb0(%v: vector<4xf32>, %i: index):\n"
            "  %p = \"test.prop_forms\"(%v, %i) <{pos = " + std::to_string(i % 2) +
            " : i64}> : (vector<4xf32>, index) -> vector<4xf32>\n}) : () -> ()\n";
  OwningOp module = parse(text);
  ASSERT_TRUE(module);
  EXPECT_EQ(propertiesOf(write(module.get())).size(), 2u);
}

TEST_F(WriterTest, PropertiesWithoutOwnEncoding) {
  // test.aligned and test.indexing have properties but no encoding of
  // their own; builtin.module neither.
  const char *text = R"(
    module @named {
      "test.aligned"() <{alignment = 16 : i64, fastmath = #arith.fastmath<nnan>}> : () -> ()
      "test.aligned"() : () -> ()
      "test.indexing"(%a) <{indexing_maps = [affine_map<(d0) -> (d0)>]}> : (memref<4xf32>) -> ()
      %a = "test.src"() : () -> memref<4xf32>
    }
  )";
  RoundTripResult result = roundTripText(text, getAllDialectsRegistry());
  EXPECT_EQ(result.kind, RoundTripResult::Passed) << result.message;
  // The module, the first test.aligned and test.indexing each have a
  // dictionary (one reference); the second test.aligned has no properties
  // to write.
  std::vector<std::string> props = propertiesOf(result.bytecode);
  ASSERT_EQ(props.size(), 3u);
  for (const std::string &encoding : props) EXPECT_EQ(encoding.size(), 1u);
}

} // namespace
} // namespace test
} // namespace zolm
