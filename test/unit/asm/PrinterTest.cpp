// Printing that IR files cannot reach
//
// The driver verifies before printing, so the fallbacks for invalid IR and
// for printing single nested ops are checked here.


#include "AsmTestSupport.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/Region.h"

#include <gtest/gtest.h>

using namespace zolm;
using namespace zolm::asmtest;

namespace {

std::string print(Operation *op, OpPrintingFlags flags = OpPrintingFlags()) {
  std::string text;
  quarn::raw_string_ostream os(text);
  op->print(os, flags);
  return text;
}

struct Parsed {
  ZolmContext context;
  Operation *module = nullptr;
  explicit Parsed(quarn::StringRef text) {
    context.allowUnregisteredDialects();
    module = parseSourceStringAsModule(text, ParserConfig(&context), "p.zir");
  }
  ~Parsed() {
    if (module)
      module->destroy();
  }
};

TEST(Printer, InvalidOpsPrintInTheGenericForm) {
  Parsed parsed("module {\n}\n");
  ASSERT_TRUE(parsed.module);
  EXPECT_EQ(print(parsed.module), "module {\n}");
  // A second block breaks the module's single-block rule: the custom form
  // (which assumes it) is not used.
  parsed.module->getRegion(0).emplaceBlock();
  EXPECT_EQ(print(parsed.module), "\"builtin.module\"() ({\n^bb0:\n^bb1:\n}) : () -> ()");
}

TEST(Printer, AliasesOnlyAboveTopLevelOps) {
  Parsed parsed("\"test.a\"() {m = affine_map<(d0) -> (d0)>} : () -> ()\n"
                "\"test.b\"() {m = affine_map<(d0) -> (d0)>} : () -> ()\n");
  ASSERT_TRUE(parsed.module);
  EXPECT_EQ(print(parsed.module), "#map = affine_map<(d0) -> (d0)>\n"
                                  "module {\n"
                                  "  \"test.a\"() {m = #map} : () -> ()\n"
                                  "  \"test.b\"() {m = #map} : () -> ()\n"
                                  "}");
  // A nested op printed alone writes its maps in place.
  Operation &nested = parsed.module->getRegion(0).front().front();
  EXPECT_EQ(print(&nested), "\"test.a\"() {m = affine_map<(d0) -> (d0)>} : () -> ()");
}

TEST(Printer, GenericFlagAndDebugInfo) {
  Parsed parsed("\"test.a\"() : () -> () loc(\"x.zir\":2:3)\n");
  ASSERT_TRUE(parsed.module);
  OpPrintingFlags flags;
  flags.printGenericOpForm().enableDebugInfo();
  EXPECT_EQ(print(parsed.module, flags), "\"builtin.module\"() ({\n"
                                         "  \"test.a\"() : () -> () loc(\"x.zir\":2:3)\n"
                                         "}) : () -> () loc(\"p.zir\":1:1)");
}

TEST(Printer, ModuleOfAChunkStartsAtTheChunk) {
  // A chunk of a split file: the new module sits where the chunk starts in
  // the whole buffer.
  ZolmContext context;
  context.allowUnregisteredDialects();
  std::string buffer = "// a\n// b\n  \"test.a\"() : () -> ()\n";
  quarn::StringRef chunk = quarn::StringRef(buffer).drop_front(12);
  Operation *module = parseSourceStringAsModule(chunk, ParserConfig(&context), "s.zir", buffer);
  ASSERT_TRUE(module);
  OpPrintingFlags flags;
  flags.printGenericOpForm().enableDebugInfo();
  EXPECT_EQ(print(module, flags), "\"builtin.module\"() ({\n"
                                  "  \"test.a\"() : () -> () loc(\"s.zir\":3:3)\n"
                                  "}) : () -> () loc(\"s.zir\":3:3)");
  module->destroy();
}

TEST(Printer, FarUsesKeepTheirNames) {
  // Uses far behind the last definition, in any order, and of a block argument.
  std::string body;
  for (int i = 0; i < 300; ++i)
    body += "  %" + std::to_string(i) + " = \"test.d\"() : () -> i32\n";
  body += "  \"test.u\"(%299, %0, %150, %7, %298) : (i32, i32, i32, i32, i32) -> ()\n";
  body += "  \"test.r\"() ({\n  ^bb0(%arg0: i32):\n    \"test.u\"(%arg0, %3) : (i32, i32) -> ()\n  }) : () -> ()\n";
  Parsed parsed(body);
  ASSERT_TRUE(parsed.module);
  std::string printed = print(parsed.module);
  EXPECT_NE(printed.find("\"test.u\"(%299, %0, %150, %7, %298)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\"test.u\"(%arg0, %3)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("%150 = \"test.d\"()"), std::string::npos) << printed;
}

} // namespace
