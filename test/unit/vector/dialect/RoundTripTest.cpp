// Every op of VectorOps.def round-trips: its sample parses and verifies, and its custom form, its generic
// form and its bytecode (both versions) all read back to the same print. An op added to the list brings
// its sample along, so none escapes the test.
#include "VectorTestSupport.h"

#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"

#include <ostream>
#include <string>
#include <vector>

namespace zolm {
namespace vector {
namespace {

struct Sample {
  const char *opName;
  const char *arguments;
  const char *body;
};

void PrintTo(const Sample &sample, std::ostream *os) { *os << sample.opName; }

std::vector<Sample> samples() {
  return {
#define VECTOR_OP(Class, Arguments, Body) {Class::getOperationName().data(), Arguments, Body},
#include "vector/VectorOps.def"
  };
}

class RoundTripTest : public VectorTest, public ::testing::WithParamInterface<Sample> {
protected:
  /// The module printed from `text`, or "" after a failure (reported as a test failure).
  std::string reprint(const std::string &text, bool generic = false) {
    OwnedModule module(parse(text));
    EXPECT_TRUE(module.op) << takeDiagnostics() << "\n" << text;
    return module.op ? print(module.op, generic) : std::string();
  }
};

TEST_P(RoundTripTest, TextGenericFormAndBytecodeAgree) {
  const Sample &sample = GetParam();
  std::string source = std::string("func.func @sample(") + sample.arguments + ") {\n" + sample.body +
                       "\n  func.return\n}\n";
  OwnedModule module(parse(source));
  ASSERT_TRUE(module.op) << takeDiagnostics() << "\n" << source;
  bool seen = false;
  module.op->walk([&](Operation *op) { seen = seen || op->getName().getStringRef() == sample.opName; });
  EXPECT_TRUE(seen) << "the sample of " << sample.opName << " does not use it";

  std::string printed = print(module.op);
  EXPECT_EQ(reprint(printed), printed);
  EXPECT_EQ(reprint(print(module.op, /*generic=*/true)), printed);

  for (int64_t version : {5, 6}) {
    std::string bytes;
    quarn::raw_string_ostream os(bytes);
    ASSERT_TRUE(quarn::succeeded(writeBytecodeToFile(module.op, os, BytecodeWriterConfig(version))));
    OwnedModule read(readBytecodeFile(bytes, &ctx));
    ASSERT_TRUE(read.op) << takeDiagnostics();
    EXPECT_TRUE(quarn::succeeded(zolm::verify(read.op))) << takeDiagnostics();
    EXPECT_EQ(print(read.op), printed) << "bytecode version " << version;
  }
  EXPECT_EQ(takeDiagnostics(), "");
}

INSTANTIATE_TEST_SUITE_P(VectorOps, RoundTripTest, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample> &info) {
                           std::string name = info.param.opName;
                           for (char &c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

using PrintBytecodeTest = VectorTest;

TEST_F(PrintBytecodeTest, AnAbsentPunctuationReadsBackAsTheDefault) {
  // Clearing the punctuation on a live op leaves nothing to write; the reader's op gets the default.
  OwnedModule module(parse("vector.print str \"x\""));
  ASSERT_TRUE(module.op);
  Operation *print = nullptr;
  module.op->walk([&](Operation *op) {
    if (quarn::isa<PrintOp>(op)) print = op;
  });
  ASSERT_TRUE(print);
  print->setInherentAttr(builder.getStringAttr("punctuation"), Attribute());
  ASSERT_FALSE(quarn::cast<PrintOp>(print).getPunctuationAttr());

  std::string bytes;
  quarn::raw_string_ostream os(bytes);
  ASSERT_TRUE(quarn::succeeded(writeBytecodeToFile(module.op, os)));
  OwnedModule read(readBytecodeFile(bytes, &ctx));
  ASSERT_TRUE(read.op) << takeDiagnostics();
  PrintOp readPrint;
  read.op->walk([&](Operation *op) {
    if (auto p = quarn::dyn_cast<PrintOp>(op)) readPrint = p;
  });
  ASSERT_TRUE(readPrint);
  EXPECT_EQ(readPrint.getPunctuationAttr(), PrintPunctuationAttr::get(&ctx, PrintPunctuation::NewLine));
  EXPECT_EQ(readPrint.getStringLiteral(), std::optional<quarn::StringRef>("x"));
}

} // namespace
} // namespace vector
} // namespace zolm
