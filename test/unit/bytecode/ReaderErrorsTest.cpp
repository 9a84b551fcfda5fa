// Bad input: every truncation and many corruptions of real files, and files
// crafted to break one rule each. Every failure is exactly one error that
// names the byte offset; nothing read before it survives (the sanitizer
// build checks for leaks).

#include "BytecodeTestSupport.h"
#include "FileBuilder.h"

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Verifier.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zolm {
namespace test {
namespace {

using bytecode::kOpHasOperands;
using bytecode::kOpHasProperties;
using bytecode::kOpHasRegions;
using bytecode::kOpHasResults;

/// Ops of many shapes: properties of each form, segment sizes, regions with
/// arguments, a forward reference, discardable and dialect attributes.
const char *const kSample = R"(
  "test.sink"(%late) : (i32) -> ()
  %late = "test.source"() {tag = "t", m = affine_map<(d0)[s0] -> (d0 floordiv 2 + s0)>} : () -> i32
  "test.region"() ({
    %c = "test.constant"() <{value = dense<[1, 2]> : vector<2xi32>}> : () -> vector<2xi32>
    "test.yield"() : () -> ()
  }) : () -> ()
  "test.outer"() ({
  ^bb0(%i: index, %v: vector<4xf32>, %m: memref<4x?xf32>):
    %p = "test.prop_forms"(%v, %i) <{pos = 3 : i64, alignment = 16 : i64}> : (vector<4xf32>, index) -> vector<4xf32>
    %f = "test.source"() {k = #vector.kind<add>} : () -> f32
    "test.segments"(%m, %i, %i, %f) <{in_bounds = [false], permutation_map = affine_map<(d0, d1) -> (d1)>, operandSegmentSizes = array<i32: 1, 2, 1, 0>}> : (memref<4x?xf32>, index, index, f32) -> ()
  }) : () -> ()
)";

/// A heap copy of exactly `size` bytes, so that reading past it is caught.
std::unique_ptr<char[]> exactCopy(const std::string &bytes, size_t size) {
  std::unique_ptr<char[]> copy(new char[size ? size : 1]);
  std::memcpy(copy.get(), bytes.data(), size);
  return copy;
}

/// The N of "invalid bytecode at offset N: ...", or -1.
long errorOffset(const std::string &message) {
  const char *prefix = "invalid bytecode at offset ";
  if (message.rfind(prefix, 0) != 0) return -1;
  return std::strtol(message.c_str() + std::strlen(prefix), nullptr, 10);
}

class ReaderErrorsTest : public BytecodeTest {
protected:
  /// The one error of reading `bytes`, which must name an offset.
  std::string expectError(const std::string &bytes) {
    std::string error = readError(bytes);
    EXPECT_GE(errorOffset(error), 0) << error;
    return error;
  }
  /// `error` mentions `text` at `offset`.
  void expectErrorAt(const std::string &bytes, long offset, const std::string &text) {
    std::string error = expectError(bytes);
    EXPECT_EQ(errorOffset(error), offset) << error;
    EXPECT_NE(error.find(text), std::string::npos) << error;
  }
  /// Reads a corrupted file: a failure must be one offset-naming error; IR
  /// that is read must survive verification and printing.
  void readCorrupted(const char *data, size_t size) {
    takeDiagnostics();
    OwningOp op = read(quarn::StringRef(data, size));
    if (!op) {
      ASSERT_EQ(diagnostics.size(), 1u) << diagnostics.str();
      EXPECT_GE(errorOffset(diagnostics.getRecords().front().message), 0) << diagnostics.str();
      return;
    }
    if (succeeded(verify(op.get()))) {
      std::string text;
      quarn::raw_string_ostream os(text);
      printOperation(op.get(), os, OpPrintingFlags(), /*assumeVerified=*/true);
    }
  }
};

TEST_F(ReaderErrorsTest, EveryTruncationFails) {
  OwningOp module = parse(kSample);
  ASSERT_TRUE(module);
  for (int64_t version : {5, 6}) {
    std::string bytes = write(module.get(), version);
    for (size_t size = 0; size < bytes.size(); ++size) {
      std::unique_ptr<char[]> prefix = exactCopy(bytes, size);
      takeDiagnostics();
      EXPECT_FALSE(read(quarn::StringRef(prefix.get(), size))) << "cut at " << size;
      ASSERT_EQ(diagnostics.size(), 1u) << "cut at " << size << ": " << diagnostics.str();
      long offset = errorOffset(diagnostics.getRecords().front().message);
      EXPECT_GE(offset, 0) << diagnostics.str();
      EXPECT_LE(offset, long(size)) << diagnostics.str();
    }
  }
}

TEST_F(ReaderErrorsTest, CorruptedBytesFailCleanly) {
  OwningOp module = parse(kSample);
  ASSERT_TRUE(module);
  for (int64_t version : {5, 6}) {
    std::string bytes = write(module.get(), version);
    for (size_t i = 0; i < bytes.size(); ++i) {
      for (unsigned char mask : {0x01, 0x02, 0x40, 0x80, 0xFF}) {
        std::unique_ptr<char[]> copy = exactCopy(bytes, bytes.size());
        copy[i] = char(copy[i] ^ mask);
        SCOPED_TRACE("byte " + std::to_string(i) + " ^ " + std::to_string(mask));
        readCorrupted(copy.get(), bytes.size());
      }
    }
  }
}

TEST_F(ReaderErrorsTest, FileHeader) {
  std::string file = FileBuilder().finish();
  expectErrorAt("", 0, "the file does not start with the bytecode magic");
  expectErrorAt("ZBC\x89", 0, "the file does not start with the bytecode magic");
  for (int version : {4, 7, 200}) {
    std::string bad = file;
    bad[4] = char(version);
    if (version >= 128) bad.insert(5, 1, '\x01');
    expectErrorAt(bad, 4,
                  "unsupported bytecode version " + std::to_string(version) +
                      " (this reader reads versions 5 to 6)");
  }
  // Sections out of order, missing, too long, and data after them.
  std::string swapped = file;
  swapped[5] = 1;
  expectErrorAt(swapped, 5, "expected the string section (id 0), but found id 1");
  expectErrorAt(file.substr(0, file.size() - 2), long(file.size() - 2),
                "unexpected end of data");
  std::string longSection = file;
  longSection[6] = 100;
  expectErrorAt(longSection, 6, "section of 100 bytes goes past the end");
  expectError(file + "x");
}

TEST_F(ReaderErrorsTest, CountsBeyondTheData) {
  // Counts are checked against what is left before anything is allocated.
  EncodingWriter file;
  file.writeBytes(kBytecodeMagic, kBytecodeMagicSize);
  file.writeVarInt(kCurrentBytecodeVersion);
  file.writeByte(0);
  file.writeVarInt(3);
  file.writeVarInt(1000000);
  for (uint8_t id = 1; id < 5; ++id) {
    file.writeByte(id);
    file.writeVarInt(0);
  }
  expectErrorAt(file.str().str(), 7, "string count 1000000 exceeds the 0 bytes left");

  FileBuilder values;
  values.ir.writeVarInt(uint64_t(1) << 40);
  EXPECT_NE(expectError(values.finish()).find("value count 1099511627776 exceeds the 0 bytes left"),
            std::string::npos);
}

/// A root op `test.root` with one region and block holding `body` ops.
struct Root {
  FileBuilder builder;
  uint64_t rootName = builder.opName("test", "root");
  uint64_t loc = builder.unknownLoc();
  uint64_t i32 = builder.integerType(32);
  uint64_t i64 = builder.integerType(64);

  /// Starts the IR: `numValues`, the root header, its block of `numArgs`
  /// i32 arguments and `numOps` ops to follow.
  void begin(uint64_t numValues, uint64_t numArgs, uint64_t numOps) {
    EncodingWriter &ir = builder.ir;
    ir.writeVarInt(numValues);
    ir.writeVarInt(opHeader(rootName, kOpHasRegions));
    ir.writeVarInt(loc);
    ir.writeVarInt(1); // regions
    ir.writeVarInt(1); // blocks
    ir.writeVarInt(numArgs);
    for (uint64_t i = 0; i < numArgs; ++i) {
      ir.writeVarInt(i32);
      ir.writeVarInt(loc);
    }
    ir.writeVarInt(numOps);
  }
  /// An op of `name` with the given result types and raw operand fields.
  void op(uint64_t name, std::initializer_list<uint64_t> results,
          std::initializer_list<int64_t> operands, uint64_t forwardType = ~uint64_t(0)) {
    EncodingWriter &ir = builder.ir;
    uint64_t mask = (results.size() ? kOpHasResults : 0) | (operands.size() ? kOpHasOperands : 0);
    ir.writeVarInt(opHeader(name, mask));
    ir.writeVarInt(loc);
    if (results.size()) {
      ir.writeVarInt(results.size());
      for (uint64_t type : results) ir.writeVarInt(type);
    }
    if (operands.size()) {
      ir.writeVarInt(operands.size());
      for (int64_t operand : operands) {
        ir.writeSignedVarInt(operand);
        if (operand < 0) ir.writeVarInt(forwardType);
      }
    }
  }
};

TEST_F(ReaderErrorsTest, ValueReferences) {
  {
    // A forward reference typed i32 whose definition is i64.
    Root root;
    uint64_t use = root.builder.opName("test", "use"), def = root.builder.opName("test", "def");
    root.begin(1, 0, 2);
    root.op(use, {}, {-1}, root.i32);
    root.op(def, {root.i64}, {});
    EXPECT_NE(expectError(root.builder.finish())
                  .find("value #0 has type i64, but an earlier use expects i32"),
              std::string::npos);
  }
  {
    // A forward reference that no definition resolves.
    Root root;
    uint64_t use = root.builder.opName("test", "use");
    root.begin(1, 0, 1);
    root.op(use, {}, {-1}, root.i32);
    EXPECT_NE(expectError(root.builder.finish()).find("value #0 is used but never defined"),
              std::string::npos);
  }
  {
    // Before the first value, and past the declared values.
    Root root;
    uint64_t use = root.builder.opName("test", "use");
    root.begin(1, 1, 2);
    root.op(use, {}, {1});
    EXPECT_NE(expectError(root.builder.finish()).find("operand refers 1 values back, but only 1"),
              std::string::npos);
    Root ahead;
    uint64_t use2 = ahead.builder.opName("test", "use");
    ahead.begin(1, 1, 1);
    ahead.op(use2, {}, {-1}, ahead.i32);
    EXPECT_NE(expectError(ahead.builder.finish()).find("past the 1 values of the file"),
              std::string::npos);
  }
  {
    // The result count must match the declared values.
    Root root;
    uint64_t def = root.builder.opName("test", "def");
    root.begin(3, 0, 1);
    root.op(def, {root.i32}, {});
    EXPECT_NE(expectError(root.builder.finish())
                  .find("the IR defines 1 values, but 3 were declared"),
              std::string::npos);
  }
}

TEST_F(ReaderErrorsTest, ScopesOfValues) {
  // %0 is a block argument inside test.inner's region; the op after
  // test.inner cannot see it.
  Root root;
  uint64_t inner = root.builder.opName("test", "inner"), use = root.builder.opName("test", "use");
  EncodingWriter &ir = root.builder.ir;
  root.begin(1, 0, 2);
  ir.writeVarInt(opHeader(inner, kOpHasRegions));
  ir.writeVarInt(root.loc);
  ir.writeVarInt(1);
  ir.writeVarInt(1);
  ir.writeVarInt(1);
  ir.writeVarInt(root.i32);
  ir.writeVarInt(root.loc);
  ir.writeVarInt(0);
  root.op(use, {}, {0});
  EXPECT_NE(expectError(root.builder.finish()).find("value #0 is not visible here"),
            std::string::npos);

  // An argument of the root's block used inside a module (isolated from
  // above) nested in it.
  Root isolated;
  uint64_t module = isolated.builder.opName("builtin", "module");
  uint64_t use2 = isolated.builder.opName("test", "use");
  EncodingWriter &ir2 = isolated.builder.ir;
  isolated.begin(1, 1, 1);
  ir2.writeVarInt(opHeader(module, kOpHasRegions));
  ir2.writeVarInt(isolated.loc);
  ir2.writeVarInt(1);
  ir2.writeVarInt(1);
  ir2.writeVarInt(0);
  ir2.writeVarInt(1);
  isolated.op(use2, {}, {0});
  EXPECT_NE(expectError(isolated.builder.finish()).find("value #0 is not visible here"),
            std::string::npos);
}

TEST_F(ReaderErrorsTest, TableReferences) {
  {
    // An array that refers to itself: entries may refer only to earlier ones.
    FileBuilder builder;
    builder.attr(EntryCode::ArrayAttr, [](EncodingWriter &w) {
      w.writeVarInt(1);
      w.writeVarInt(1);
    });
    EXPECT_NE(expectError(builder.finish())
                  .find("attribute index 0 is out of range (0 attributes available)"),
              std::string::npos);
  }
  {
    // An op located at a string attribute.
    Root root;
    uint64_t name = root.builder.string("x");
    uint64_t notLoc = root.builder.attr(EntryCode::StringAttr,
                                        [&](EncodingWriter &w) { w.writeVarInt(name); });
    root.builder.ir.writeVarInt(0);
    root.builder.ir.writeVarInt(opHeader(root.rootName, 0));
    root.builder.ir.writeVarInt(notLoc);
    EXPECT_NE(expectError(root.builder.finish()).find("expected a location, but got \"x\""),
              std::string::npos);
  }
  {
    // Unknown codes and an integer attribute of a float type.
    FileBuilder builder;
    builder.attr(EntryCode(40));
    EXPECT_NE(expectError(builder.finish()).find("unknown attribute entry code 40"),
              std::string::npos);
    FileBuilder floats;
    uint64_t f32 = floats.type(EntryCode::Float32Type);
    floats.attr(EntryCode::IntegerAttr, [&](EncodingWriter &w) {
      w.writeVarInt(f32);
      w.writeVarInt(0);
    });
    EXPECT_NE(expectError(floats.finish()).find("integer attribute of non-integer type f32"),
              std::string::npos);
  }
  {
    // A value that does not fit its width, and an invalid vector type.
    FileBuilder builder;
    uint64_t i4 = builder.integerType(4);
    builder.attr(EntryCode::IntegerAttr, [&](EncodingWriter &w) {
      w.writeVarInt(i4);
      w.writeByte(0x10);
    });
    EXPECT_NE(expectError(builder.finish()).find("integer does not fit in 4 bits"),
              std::string::npos);
    FileBuilder vectors;
    uint64_t none = vectors.type(EntryCode::NoneType);
    vectors.type(EntryCode::VectorType, [&](EncodingWriter &w) {
      w.writeVarInt(1);
      w.writeVarInt(8);
      w.writeVarInt(none);
    });
    EXPECT_NE(expectError(vectors.finish()).find("vector elements must be int/index/float type"),
              std::string::npos);
  }
}

TEST_F(ReaderErrorsTest, NestingDepth) {
  // Arrays nested 128 deep read; one more level is refused.
  for (unsigned depth : {128u, 129u}) {
    FileBuilder builder;
    uint64_t inner = builder.attr(EntryCode::UnitAttr);
    for (unsigned i = 1; i < depth; ++i)
      inner = builder.attr(EntryCode::ArrayAttr, [&](EncodingWriter &w) {
        w.writeVarInt(1);
        w.writeVarInt(inner + 1);
      });
    std::string file = builder.finish();
    if (depth == 128) {
      // The tables are fine; the empty IR section is what fails.
      EXPECT_NE(expectError(file).find("unexpected end of data"), std::string::npos);
    } else {
      EXPECT_NE(expectError(file).find("attribute nests deeper than 128 levels"),
                std::string::npos);
    }
  }

  // Regions nested 129 deep.
  Root root;
  uint64_t nest = root.builder.opName("test", "nest");
  EncodingWriter &ir = root.builder.ir;
  root.begin(0, 0, 1);
  for (unsigned i = 0; i < 129; ++i) {
    ir.writeVarInt(opHeader(nest, kOpHasRegions));
    ir.writeVarInt(root.loc);
    ir.writeVarInt(1);
    ir.writeVarInt(1);
    ir.writeVarInt(0);
    ir.writeVarInt(1);
  }
  EXPECT_NE(expectError(root.builder.finish()).find("regions nest deeper than 128 levels"),
            std::string::npos);
}

TEST_F(ReaderErrorsTest, Properties) {
  struct Case {
    const char *op;
    const char *error;
  } cases[] = {
      // The op's own encoding reads `alignment`, `mode`, `nontemporal`, `pos`.
      {"prop_forms", "expected an attribute of kind zolm::IntegerAttr, but got \"s\""},
      // Without an encoding of its own, the properties are a dictionary.
      {"aligned", "properties of 'test.aligned': expected DictionaryAttr to set properties"},
  };
  for (const Case &c : cases) {
    Root root;
    uint64_t name = root.builder.opName("test", c.op);
    uint64_t s = root.builder.string("s");
    uint64_t str = root.builder.attr(EntryCode::StringAttr, [&](EncodingWriter &w) { w.writeVarInt(s); });
    uint64_t props = root.builder.properties([&](EncodingWriter &w) {
      if (std::string(c.op) == "prop_forms") {
        w.writeVarInt(0); // alignment: absent
        w.writeVarInt(0); // mode: absent
        w.writeVarInt(0); // nontemporal: absent
      }
      w.writeVarInt(str + 1);
    });
    EncodingWriter &ir = root.builder.ir;
    root.begin(0, 0, 1);
    ir.writeVarInt(opHeader(name, kOpHasProperties));
    ir.writeVarInt(root.loc);
    ir.writeVarInt(props);
    EXPECT_NE(expectError(root.builder.finish()).find(c.error), std::string::npos) << c.op;
  }

  // Bytes the op's reader leaves unread, and an index past the encodings.
  for (bool pastTheEnd : {false, true}) {
    Root root;
    uint64_t aligned = root.builder.opName("test", "aligned");
    uint64_t empty =
        root.builder.attr(EntryCode::DictionaryAttr, [](EncodingWriter &w) { w.writeVarInt(0); });
    uint64_t props = root.builder.properties([&](EncodingWriter &w) {
      w.writeVarInt(empty + 1);
      w.writeVarInt(7);
    });
    EncodingWriter &ir = root.builder.ir;
    root.begin(0, 0, 1);
    ir.writeVarInt(opHeader(aligned, kOpHasProperties));
    ir.writeVarInt(root.loc);
    ir.writeVarInt(pastTheEnd ? props + 1 : props);
    EXPECT_NE(expectError(root.builder.finish())
                  .find(pastTheEnd ? "properties index 1 is out of range (1 encodings)"
                                   : "1 bytes left after the properties of 'test.aligned'"),
              std::string::npos);
  }
}

TEST_F(ReaderErrorsTest, UnregisteredOperations) {
  // The text parser's rule: only where the dialect (test) or the context
  // allows; the first name that breaks it is reported.
  ZolmContext strict(getAllDialectsRegistry());
  CapturingDiagnosticHandler captured(&strict);
  Root root;
  root.builder.opName("func", "bogus");
  root.builder.opName("nodialect", "op");
  std::string file = root.builder.finish();
  EXPECT_FALSE(read(file, &strict));
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_NE(captured.getRecords()[0].message.find(
                "unregistered operation 'func.bogus' of dialect 'func'"),
            std::string::npos)
      << captured.str();
}

} // namespace
} // namespace test
} // namespace zolm
