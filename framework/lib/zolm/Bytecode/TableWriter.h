// The writer's tables: strings, dialects and op names, attributes and types.
// Each hands out indices on first use; an attribute or type is encoded when
// it gets its index, after everything it refers to, so the file lists every
// entry after the entries it needs.
#ifndef ZOLM_LIB_BYTECODE_TABLEWRITER_H
#define ZOLM_LIB_BYTECODE_TABLEWRITER_H

#include "Encoding.h"

#include "zolm/Bytecode/BytecodeImplementation.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"

#include "quarn/StringRef.h"

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {
namespace bytecode {

class StringTable {
public:
  uint32_t getIndex(quarn::StringRef string);
  std::string_view get(uint32_t index) const { return ordered[index]; }
  void write(EncodingWriter &out) const;

private:
  /// Copies of the strings, which must not move once indexed.
  std::deque<std::string> storage;
  absl::flat_hash_map<std::string_view, uint32_t> indices;
  std::vector<std::string_view> ordered;
};

/// Dialect namespaces and op names.
class DialectTable {
public:
  explicit DialectTable(StringTable &strings) : strings(strings) {}
  uint32_t getDialectIndex(quarn::StringRef dialectNamespace);
  uint32_t getOpNameIndex(OperationName name);
  void write(EncodingWriter &out) const;

private:
  struct OpNameEntry {
    uint32_t dialect;
    uint32_t name;
  };
  StringTable &strings;
  absl::flat_hash_map<std::string_view, uint32_t> dialectIndices;
  std::vector<uint32_t> dialects;
  absl::flat_hash_map<const void *, uint32_t> opNameIndices;
  std::vector<OpNameEntry> opNames;
};

class AttrTypeTable;

/// The dialect-facing writer over one byte buffer: references go through
/// the tables, which encode new entries as needed.
class EntryWriter final : public DialectBytecodeWriter {
public:
  EntryWriter(EncodingWriter &out, AttrTypeTable &table, uint64_t version)
      : out(out), table(table), version(version) {}

  uint64_t getBytecodeVersion() const override { return version; }
  void writeAttribute(Attribute attr) override;
  void writeOptionalAttribute(Attribute attr) override;
  void writeType(Type type) override;
  void writeVarInt(uint64_t value) override { out.writeVarInt(value); }
  void writeAPIntWithKnownWidth(const quarn::APInt &value) override;
  void writeAPFloatWithKnownSemantics(const quarn::APFloat &value) override;
  void writeOwnedString(quarn::StringRef string) override;

  EncodingWriter &getBuffer() { return out; }
  AttrTypeTable &getTable() { return table; }

private:
  EncodingWriter &out;
  AttrTypeTable &table;
  uint64_t version;
};

class AttrTypeTable {
public:
  AttrTypeTable(StringTable &strings, DialectTable &dialects, uint64_t version)
      : strings(strings), dialects(dialects), version(version) {}

  /// The index of a non-null attribute or type, encoding it (and first
  /// what it refers to) on first use.
  uint32_t getIndex(Attribute attr);
  uint32_t getIndex(Type type);

  StringTable &getStrings() { return strings; }
  uint64_t getVersion() const { return version; }
  void write(EncodingWriter &out) const;

private:
  /// Encodes `attr` into `payload` and gives the entry code.
  EntryCode encode(Attribute attr, EntryWriter &payload);
  EntryCode encode(Type type, EntryWriter &payload);
  void appendEntry(EntryCode code, bool isType, const EncodingWriter &payload);

  StringTable &strings;
  DialectTable &dialects;
  uint64_t version;
  absl::flat_hash_map<const void *, uint32_t> attrIndices, typeIndices;
  uint32_t numAttrs = 0, numTypes = 0;
  EncodingWriter entries;
};

/// The builtin kinds' encodings (BuiltinEntryWriter.cpp): the entry code
/// of `attr` with its payload written, or Text when the kind has none.
EntryCode writeBuiltinAttribute(Attribute attr, EntryWriter &writer);
EntryCode writeBuiltinType(Type type, EntryWriter &writer);

} // namespace bytecode
} // namespace zolm

#endif // ZOLM_LIB_BYTECODE_TABLEWRITER_H
