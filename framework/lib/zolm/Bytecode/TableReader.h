// The reader's tables (strings, dialects and op names, attributes and types,
// properties encodings) and the dialect-facing reader that resolves
// references into them. Every index read from the file is checked against
// what the tables hold at that point, so an entry can only refer to entries
// before it and the IR to entries that exist.
#ifndef ZOLM_LIB_BYTECODE_TABLEREADER_H
#define ZOLM_LIB_BYTECODE_TABLEREADER_H

#include "Encoding.h"

#include "zolm/Bytecode/BytecodeImplementation.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"

#include "quarn/StringRef.h"

#include <cstdint>
#include <vector>

namespace zolm {

class Dialect;
class ZolmContext;

namespace bytecode {

struct FileTables {
  FileTables(ZolmContext *context, uint64_t version) : context(context), version(version) {}

  struct DialectEntry {
    quarn::StringRef name;
    Dialect *dialect = nullptr;
    bool loadTried = false;
  };
  /// A properties encoding: a run of the file's bytes.
  struct PropertiesEntry {
    const uint8_t *begin;
    const uint8_t *end;
  };

  /// The loaded dialect of entry `index`, or null after reporting.
  Dialect *getDialect(uint64_t index, const EncodingReader &at);
  /// String `index` (in range) as an attribute, uniqued once per file.
  StringAttr getStringAttr(uint64_t index);

  ZolmContext *context;
  uint64_t version;
  std::vector<quarn::StringRef> strings;
  std::vector<StringAttr> stringAttrs;
  std::vector<DialectEntry> dialects;
  std::vector<OperationName> opNames;
  std::vector<Attribute> attrs;
  std::vector<Type> types;
  /// Nesting depth of each entry, kept below kMaxNestingDepth.
  std::vector<uint8_t> attrDepths, typeDepths;
  std::vector<PropertiesEntry> properties;
};

/// The dialect-facing reader over one cursor. It tracks how deep the
/// entries it hands out nest, so a new entry can be given its own depth.
class EntryReader final : public DialectBytecodeReader {
public:
  EntryReader(EncodingReader &cursor, FileTables &tables)
      : cursor(cursor), tables(tables), errorsBefore(cursor.getSink().numErrors) {}

  InFlightDiagnostic emitError(quarn::StringRef message = {}) const override;
  uint64_t getBytecodeVersion() const override { return tables.version; }

  quarn::LogicalResult readAttribute(Attribute &result) override;
  quarn::LogicalResult readOptionalAttribute(Attribute &result) override;
  quarn::LogicalResult readType(Type &result) override;
  quarn::LogicalResult readVarInt(uint64_t &result) override { return cursor.readVarInt(result); }
  quarn::FailureOr<quarn::APInt> readAPIntWithKnownWidth(unsigned bitWidth) override;
  quarn::FailureOr<quarn::APFloat>
  readAPFloatWithKnownSemantics(const quarn::fltSemantics &semantics) override;
  quarn::LogicalResult readString(quarn::StringRef &result) override;
  /// A string as a uniqued attribute (names, file names).
  quarn::LogicalResult readStringAttr(StringAttr &result);

  using DialectBytecodeReader::readAttribute;
  using DialectBytecodeReader::readOptionalAttribute;
  using DialectBytecodeReader::readType;

  EncodingReader &getCursor() { return cursor; }
  FileTables &getTables() { return tables; }
  ZolmContext *getContext() const { return tables.context; }
  /// The deepest entry read so far.
  unsigned getChildDepth() const { return childDepth; }
  /// Records nesting inside the entry being read (affine expressions).
  void noteDepth(unsigned depth) { childDepth = depth > childDepth ? depth : childDepth; }
  /// Whether an error was reported since this reader was made.
  bool hasReported() const { return cursor.getSink().numErrors != errorsBefore; }

private:
  EncodingReader &cursor;
  FileTables &tables;
  unsigned childDepth = 0;
  unsigned errorsBefore;
};

/// The sections before the IR, each read whole.
quarn::LogicalResult readStringSection(EncodingReader &section, FileTables &tables);
quarn::LogicalResult readDialectSection(EncodingReader &section, FileTables &tables);
quarn::LogicalResult readAttrTypeSection(EncodingReader &section, FileTables &tables);
quarn::LogicalResult readPropertiesSection(EncodingReader &section, FileTables &tables);

/// The builtin kinds' decoders (BuiltinEntryReader.cpp): null after
/// reporting, also for a code no builtin kind has.
Attribute readBuiltinAttribute(EntryCode code, EntryReader &reader);
Type readBuiltinType(EntryCode code, EntryReader &reader);

} // namespace bytecode
} // namespace zolm

#endif // ZOLM_LIB_BYTECODE_TABLEREADER_H
