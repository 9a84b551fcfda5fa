// Properties through reader and writer
//
// A writer that records what it is given and a reader that replays it stand
// in for the bytecode file, so the order and kind of every entry show.


#include "OpDefTestSupport.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"

#include <string>
#include <vector>

namespace zolm {
namespace test {
namespace {

// Checks how op properties are written and read back, using an in-memory list of entries in place
// of encoded bytes. The writer appends one entry per call; the reader walks the same list with an
// index and fails when the next entry is missing or of the wrong sort. Tests therefore see the
// exact order and form of the fields, and can also feed the reader hand-made lists that no writer
// produced. Both sides carry a version number, and it must be the same on each, because the layout
// of the segment sizes depends on it.
struct Entry {
  enum Kind { Attr, OptionalAttr, VarInt } kind;
  Attribute attr;
  uint64_t value = 0;
};

class RecordingWriter : public DialectBytecodeWriter {
public:
  explicit RecordingWriter(uint64_t version) : version(version) {}
  uint64_t getBytecodeVersion() const override { return version; }
  void writeAttribute(Attribute attr) override { entries.push_back({Entry::Attr, attr}); }
  void writeOptionalAttribute(Attribute attr) override {
    entries.push_back({Entry::OptionalAttr, attr});
  }
  // Types, wide numbers and strings are not recorded, and the matching reads fail. A property that
  // needs one of them cannot make the round trip until both classes support it.
  void writeType(Type) override {}
  // The attribute stays null for a number, and `value` stays 0 for attributes; `kind` tells which
  // of the two counts.
  void writeVarInt(uint64_t value) override { entries.push_back({Entry::VarInt, {}, value}); }
  void writeAPIntWithKnownWidth(const quarn::APInt &) override {}
  void writeAPFloatWithKnownSemantics(const quarn::APFloat &) override {}
  void writeOwnedString(quarn::StringRef) override {}

  uint64_t version;
  std::vector<Entry> entries;
};

class ReplayingReader : public DialectBytecodeReader {
public:
  // Takes its own copy of the entries, so a test can go on inspecting the writer after the replay.
  ReplayingReader(Location loc, uint64_t version, std::vector<Entry> entries)
      : loc(loc), version(version), entries(std::move(entries)) {}
  InFlightDiagnostic emitError(quarn::StringRef message) const override {
    InFlightDiagnostic diag = zolm::emitError(loc);
    diag << message;
    // The returned diagnostic converts to failure, which lets the read methods report and fail in
    // one statement.
    return diag;
  }
  uint64_t getBytecodeVersion() const override { return version; }
  quarn::LogicalResult readAttribute(Attribute &result) override {
    // Accepts required and optional entries alike and rejects only numbers. On failure the index
    // does not move.
    if (next >= entries.size() || entries[next].kind == Entry::VarInt)
      return emitError("out of entries");
    result = entries[next++].attr;
    return quarn::success();
  }
  // Shares the required form, so a null attribute passes through. Whether a field was written as
  // optional shows only in the recorded entries, not in the replay.
  quarn::LogicalResult readOptionalAttribute(Attribute &result) override { return readAttribute(result); }
  quarn::LogicalResult readType(Type &) override { return quarn::failure(); }
  quarn::LogicalResult readVarInt(uint64_t &result) override {
    if (next >= entries.size() || entries[next].kind != Entry::VarInt)
      return emitError("expected a varint");
    result = entries[next++].value;
    return quarn::success();
  }
  quarn::FailureOr<quarn::APInt> readAPIntWithKnownWidth(unsigned) override { return quarn::failure(); }
  quarn::FailureOr<quarn::APFloat> readAPFloatWithKnownSemantics(const quarn::fltSemantics &) override {
    return quarn::failure();
  }
  quarn::LogicalResult readString(quarn::StringRef &) override { return quarn::failure(); }

  Location loc;
  uint64_t version;
  std::vector<Entry> entries;
  // Index of the next unread entry. After a complete read it equals the number of entries.
  size_t next = 0;
};

class PropertiesBytecodeTest : public OpDefTest {
protected:
  /// Writes `op`'s properties at `version` and reads them into a new state.
  template <typename OpT> void roundTrip(OpT op, uint64_t version, OperationState &state) {
    // The ASSERT macros below leave only this helper, so the calling test goes on after a failure
    // here.
    RecordingWriter writer(version);
    quarn::cast<BytecodeOpInterface>(op.getOperation()).writeProperties(writer);
    ReplayingReader reader(loc, version, writer.entries);
    // Reading happens before any operation exists, so the interface is found through the op's name
    // and fills a state instead of an op.
    const auto *impl = BytecodeOpInterface::getConceptFor(op->getName());
    ASSERT_TRUE(impl);
    ASSERT_TRUE(succeeded(BytecodeOpInterface::readProperties(impl, reader, state)));
    // Leftover entries would mean that reader and writer disagree about the layout, even if each
    // read succeeded.
    EXPECT_EQ(reader.next, writer.entries.size());
  }
};

TEST_F(PropertiesBytecodeTest, FieldsInRecordOrderWithTheirForms) {
  auto op = PropFormsOp::create(builder, loc, value(builder.getF32Type()), ValueRange{}, uint64_t(5));
  RecordingWriter writer(6);
  quarn::cast<BytecodeOpInterface>(op.getOperation()).writeProperties(writer);
  // One entry per field, written even when the field is absent, so that positions stay fixed.
  ASSERT_EQ(writer.entries.size(), 4u);
  // alignment, mode, nontemporal optional; pos required.
  EXPECT_EQ(writer.entries[0].kind, Entry::OptionalAttr);
  EXPECT_FALSE(writer.entries[0].attr);
  EXPECT_EQ(writer.entries[1].attr, builder.getStringAttr("fast")) << "the default was filled";
  EXPECT_EQ(writer.entries[3].kind, Entry::Attr);
  EXPECT_EQ(writer.entries[3].attr, builder.getI64IntegerAttr(5));

  OperationState state(loc, "test.prop_forms");
  roundTrip(op, 6, state);
  // The records are compared as a whole, so the absent fields have to come back absent as well.
  EXPECT_TRUE(arePropertiesEqual(state.getOrAddProperties<PropFormsOpProperties>(), op.getProperties()));
}

TEST_F(PropertiesBytecodeTest, AbsentDefaultIsFilledWhenTheOpIsCreated) {
  // A record with neither optional field written reads back null; creation
  // then fills the default.
  std::vector<Entry> entries = {{Entry::OptionalAttr, {}},
                                {Entry::OptionalAttr, {}},
                                {Entry::OptionalAttr, {}},
                                {Entry::Attr, builder.getI64IntegerAttr(1)}};
  ReplayingReader reader(loc, 6, entries);
  OperationState state(loc, "test.prop_forms");
  // Called on the op class directly, since there is no operation yet to cast to the interface.
  ASSERT_TRUE(succeeded(PropFormsOp::readProperties(reader, state)));
  // Reading alone must not add the default; the field stays null until the op is created below.
  EXPECT_FALSE(state.getOrAddProperties<PropFormsOpProperties>().mode);
  state.addOperands(value(builder.getF32Type()));
  state.addTypes(builder.getF32Type());
  auto op = quarn::cast<PropFormsOp>(builder.create(state));
  EXPECT_EQ(op.getMode(), "fast");
}

TEST_F(PropertiesBytecodeTest, ReadFailuresReportAndStop) {
  // A required field of the wrong kind.
  std::vector<Entry> wrongKind = {{Entry::OptionalAttr, {}},
                                  {Entry::OptionalAttr, {}},
                                  {Entry::OptionalAttr, {}},
                                  {Entry::Attr, builder.getStringAttr("x")}};
  ReplayingReader reader(loc, 6, wrongKind);
  OperationState state(loc, "test.prop_forms");
  // Discards earlier diagnostics so that the exact comparison sees only this read's text.
  takeDiagnostics();
  EXPECT_TRUE(failed(PropFormsOp::readProperties(reader, state)));
  // The entry was read without trouble, and the failure comes from checking its kind; the message
  // names the expected class and prints what was found.
  EXPECT_EQ(takeDiagnostics(), "expected an attribute of kind zolm::IntegerAttr, but got \"x\"");
  // A missing required entry.
  ReplayingReader missing(loc, 6, {{Entry::OptionalAttr, {}}, {Entry::Attr, {}}});
  OperationState state2(loc, "test.prop_forms");
  EXPECT_TRUE(failed(PropFormsOp::readProperties(missing, state2)));
  // Only the presence of a diagnostic is checked, not its wording.
  EXPECT_NE(takeDiagnostics(), "");
}

TEST_F(PropertiesBytecodeTest, SegmentSizesFollowTheVersion) {
  Type f32 = builder.getF32Type();
  auto op = SegmentsOp::create(builder, loc, TypeRange{}, value(MemRefType::get({4, 4}, f32)),
                               ValueRange{value(index()), value(index())}, value(f32),
                               AffineMap::getMinorIdentityMap(2, 1, &ctx));
  // Version 5: in_bounds, the sizes as a dense array, permutation_map.
  RecordingWriter v5(5);
  op.writeProperties(v5);
  ASSERT_EQ(v5.entries.size(), 3u);
  // Base, two indices, one value and no mask. The absent mask is stored as 0, so the array keeps
  // its four entries.
  EXPECT_EQ(v5.entries[1].attr, builder.getDenseI32ArrayAttr({1, 2, 1, 0}));
  EXPECT_TRUE(quarn::isa<AffineMapAttr>(v5.entries[2].attr));
  // Version 6: the two attributes, then a sparse array.
  RecordingWriter v6(6);
  op.writeProperties(v6);
  // A lower bound, because the sparse form takes a varying number of entries. The checks below
  // cover only where it starts.
  ASSERT_GE(v6.entries.size(), 3u);
  // The map is at index 1 here and at index 2 in version 5, because the sizes moved from the
  // middle to the end.
  EXPECT_TRUE(quarn::isa<AffineMapAttr>(v6.entries[1].attr));
  EXPECT_EQ(v6.entries[2].kind, Entry::VarInt);

  for (uint64_t version : {5u, 6u}) {
    OperationState state(loc, "test.segments");
    // The layouts differ, but both versions must give the same four sizes.
    roundTrip(op, version, state);
    EXPECT_EQ(state.getOrAddProperties<SegmentsOpProperties>().operandSegmentSizes,
              (std::array<int32_t, 4>{1, 2, 1, 0}))
        << version;
  }

  // Version 5 with five sizes is refused; with three the rest keep their value.
  auto withSizes = [&](quarn::ArrayRef<int32_t> sizes) {
    // Follows the version 5 order shown above; the sizes are the only part that varies.
    return std::vector<Entry>{{Entry::Attr, op.getInBounds()},
                              {Entry::Attr, builder.getDenseI32ArrayAttr(sizes)},
                              {Entry::Attr, op.getProperties().permutation_map}};
  };
  // The record has room for four sizes, so a fifth must be refused instead of written past the
  // end.
  ReplayingReader five(loc, 5, withSizes({1, 1, 1, 1, 1}));
  OperationState refused(loc, "test.segments");
  takeDiagnostics();
  EXPECT_TRUE(failed(SegmentsOp::readProperties(five, refused)));
  EXPECT_EQ(takeDiagnostics(), "size mismatch for operand/result_segment_size");
  ReplayingReader three(loc, 5, withSizes({1, 3, 1}));
  OperationState partial(loc, "test.segments");
  ASSERT_TRUE(succeeded(SegmentsOp::readProperties(three, partial)));
  // Three sizes were stored, so the fourth keeps the 0 that the new record started with.
  EXPECT_EQ(partial.getOrAddProperties<SegmentsOpProperties>().operandSegmentSizes,
            (std::array<int32_t, 4>{1, 3, 1, 0}));
}

TEST_F(PropertiesBytecodeTest, SparseArraysCheckTheirShape) {
  // Covers a single value in the last place, an array without zeros that includes a negative
  // number, and one with nothing but zeros.
  for (const std::vector<int32_t> &values :
       {std::vector<int32_t>{0, 0, 0, 7}, std::vector<int32_t>{1, -2, 3, 4}, std::vector<int32_t>{0, 0, 0, 0}}) {
    RecordingWriter writer(6);
    writer.writeSparseArray(quarn::ArrayRef<int32_t>(values));
    ReplayingReader reader(loc, 6, writer.entries);
    // Filled with 9 so that the zeros must be written by the reader. With a zeroed array, skipped
    // positions would look right by accident.
    std::array<int32_t, 4> back{9, 9, 9, 9};
    ASSERT_TRUE(succeeded(reader.readSparseArray(quarn::MutableArrayRef<int32_t>(back.data(), 4))));
    EXPECT_EQ(std::vector<int32_t>(back.begin(), back.end()), values);
  }
  // A stored length other than the destination's is an error, not an over-read.
  RecordingWriter writer(6);
  writer.writeSparseArray(quarn::ArrayRef<int32_t>({1, 2}));
  ReplayingReader reader(loc, 6, writer.entries);
  // Room for four values, against the two that were stored.
  std::array<int32_t, 4> back{};
  takeDiagnostics();
  EXPECT_TRUE(failed(reader.readSparseArray(quarn::MutableArrayRef<int32_t>(back.data(), 4))));
  EXPECT_EQ(takeDiagnostics(), "expected a sparse array of 4 entries, but found 2");
}

} // namespace
} // namespace test
} // namespace zolm
