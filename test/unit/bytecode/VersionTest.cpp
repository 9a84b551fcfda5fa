// The one encoding that depends on the version: the operand segment sizes of
// a segment-sized op (test.segments, shaped like the transfer ops). Version
// 5 puts them as a dense i32 array between `in_bounds` and
// `permutation_map`; version 6 as a sparse array after `permutation_map`.

#include "BytecodeTestSupport.h"
#include "FileBuilder.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"

#include <string>
#include <vector>

namespace zolm {
namespace test {
namespace {

const char *const kSegments = R"(
  "test.outer"() ({
  ^bb0(%m: memref<4x?xf32>, %i: index, %f: f32):
    "test.segments"(%m, %i, %i, %f) <{in_bounds = [false], permutation_map = affine_map<(d0, d1) -> (d1)>, operandSegmentSizes = array<i32: 1, 2, 1, 0>}> : (memref<4x?xf32>, index, index, f32) -> ()
  }) : () -> ()
)";

class VersionTest : public BytecodeTest {
protected:
  /// The segment sizes of the test.segments op in `module`.
  static Attribute sizesOf(Operation *module) {
    Operation &outer = module->getRegion(0).front().front();
    return outer.getRegion(0).front().front().getAttr("operandSegmentSizes");
  }

  /// A file whose root is a test.segments op with `in_bounds` [false],
  /// `permutation_map` (d0, d1) -> (d1) and `sizes`, laid out as version 5
  /// does (a dense array between the two) or as version 6 does (a sparse
  /// array after them), whatever `version` the file claims.
  std::string segmentsFile(uint64_t version, const std::vector<int32_t> &sizes,
                           bool sizesAsSparseArray) {
    FileBuilder b(version);
    uint64_t segments = b.opName("test", "segments");
    uint64_t loc = b.unknownLoc();
    uint64_t i1 = b.integerType(1), i32 = b.integerType(32);
    uint64_t falseAttr = b.attr(EntryCode::IntegerAttr, [&](EncodingWriter &w) {
      w.writeVarInt(i1);
      w.writeByte(0);
    });
    uint64_t inBounds = b.attr(EntryCode::ArrayAttr, [&](EncodingWriter &w) {
      w.writeVarInt(1);
      w.writeVarInt(falseAttr + 1);
    });
    uint64_t map = b.attr(EntryCode::AffineMapAttr, [&](EncodingWriter &w) {
      for (uint64_t field : {2, 0, 1, 1}) w.writeVarInt(field); // dims, symbols, results, nodes
      w.writeVarInt(uint64_t(1) << bytecode::kAffineNodeBits | uint64_t(bytecode::AffineNode::Dim));
    });
    uint64_t array = b.attr(EntryCode::DenseArrayAttr, [&](EncodingWriter &w) {
      w.writeVarInt(i32);
      w.writeVarInt(sizes.size());
      for (int32_t size : sizes) w.writeSignedVarInt(size);
    });
    uint64_t props = b.properties([&](EncodingWriter &w) {
      w.writeVarInt(inBounds + 1);
      if (!sizesAsSparseArray) w.writeVarInt(array + 1);
      w.writeVarInt(map + 1);
      if (sizesAsSparseArray) {
        w.writeVarInt(sizes.size() << 1);
        for (int32_t size : sizes) w.writeSignedVarInt(size);
      }
    });
    b.ir.writeVarInt(0);
    b.ir.writeVarInt(opHeader(segments, bytecode::kOpHasProperties));
    b.ir.writeVarInt(loc);
    b.ir.writeVarInt(props);
    return b.finish();
  }
};

TEST_F(VersionTest, BothVersionsRoundTrip) {
  OwningOp module = parse(kSegments);
  ASSERT_TRUE(module);
  Attribute sizes = sizesOf(module.get());
  ASSERT_TRUE(sizes);
  for (int64_t version : {5, 6}) {
    OwningOp back = read(write(module.get(), version));
    ASSERT_TRUE(back) << takeDiagnostics();
    EXPECT_EQ(sizesOf(back.get()), sizes) << "version " << version;
  }
}

TEST_F(VersionTest, WriterLayoutFollowsTheVersion) {
  OwningOp module = parse(kSegments);
  ASSERT_TRUE(module);
  std::vector<std::string> v5 = propertiesOf(write(module.get(), 5));
  std::vector<std::string> v6 = propertiesOf(write(module.get(), 6));
  ASSERT_EQ(v5.size(), 1u);
  ASSERT_EQ(v6.size(), 1u);
  // Version 5: three attribute references (one-byte indices here).
  EXPECT_EQ(v5[0].size(), 3u);
  // Version 6: two references, then the sizes 1, 2, 1, 0 as a dense
  // sparse array: the header 4 << 1 and the zig-zag values.
  EXPECT_EQ(v6[0].size(), 7u);
  EXPECT_EQ(v6[0].substr(2), std::string("\x08\x02\x04\x02\x00", 5));
  // in_bounds comes first in both.
  EXPECT_EQ(v5[0][0], v6[0][0]);
}

TEST_F(VersionTest, ReaderFollowsTheVersion) {
  // Each layout reads in its own version and not in the other.
  for (uint64_t version : {5, 6}) {
    OwningOp op = read(segmentsFile(version, {1, 2, 1, 0}, version >= 6));
    ASSERT_TRUE(op) << takeDiagnostics();
    EXPECT_EQ(op->getAttr("operandSegmentSizes"),
              Attribute(DenseI32ArrayAttr::get(&ctx, {1, 2, 1, 0})));
  }
  EXPECT_NE(readError(segmentsFile(6, {1, 2, 1, 0}, false)).find("expected an attribute of kind"),
            std::string::npos);
  EXPECT_NE(readError(segmentsFile(5, {1, 2, 1, 0}, true)).find("expected an attribute of kind"),
            std::string::npos);
}

TEST_F(VersionTest, Version5SizeArrays) {
  // More sizes than segments fail; fewer fill the leading sizes.
  EXPECT_NE(readError(segmentsFile(5, {1, 1, 1, 0, 0}, false))
                .find("size mismatch for operand/result_segment_size"),
            std::string::npos);
  OwningOp op = read(segmentsFile(5, {1, 3}, false));
  ASSERT_TRUE(op) << takeDiagnostics();
  EXPECT_EQ(op->getAttr("operandSegmentSizes"),
            Attribute(DenseI32ArrayAttr::get(&ctx, {1, 3, 0, 0})));
  // Version 6 wants exactly one size per segment.
  EXPECT_NE(readError(segmentsFile(6, {1, 3}, true))
                .find("expected a sparse array of 4 entries, but found 2"),
            std::string::npos);
}

} // namespace
} // namespace test
} // namespace zolm
