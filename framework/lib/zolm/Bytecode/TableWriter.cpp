#include "TableWriter.h"

#include "zolm/IR/Dialect.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/raw_ostream.h"

#include <cassert>

namespace zolm {
namespace bytecode {

// Strings, dialects, op names

uint32_t StringTable::getIndex(quarn::StringRef string) {
  std::string_view key(string.data(), string.size());
  if (auto it = indices.find(key); it != indices.end()) return it->second;
  const std::string &stored = storage.emplace_back(key);
  uint32_t index = uint32_t(ordered.size());
  ordered.push_back(stored);
  indices.emplace(ordered.back(), index);
  return index;
}

void StringTable::write(EncodingWriter &out) const {
  // All lengths first, then the characters back to back: the reader finds
  // every string from the lengths alone.
  out.writeVarInt(ordered.size());
  for (std::string_view string : ordered) out.writeVarInt(string.size());
  for (std::string_view string : ordered) out.writeBytes(string.data(), string.size());
}

uint32_t DialectTable::getDialectIndex(quarn::StringRef dialectNamespace) {
  // Keyed by the string table's copy, which lives as long as the table.
  std::string_view key = strings.get(strings.getIndex(dialectNamespace));
  auto [it, inserted] = dialectIndices.try_emplace(key, uint32_t(dialects.size()));
  if (inserted) dialects.push_back(strings.getIndex(dialectNamespace));
  return it->second;
}

uint32_t DialectTable::getOpNameIndex(OperationName name) {
  auto [it, inserted] = opNameIndices.try_emplace(name.getAsOpaquePointer(), uint32_t(opNames.size()));
  if (!inserted) return it->second;
  // "ns.rest" is stored as (ns, "rest"); a name without a namespace as
  // ("", name), which also covers a name that starts with '.'.
  quarn::StringRef full = name.getStringRef();
  auto [ns, rest] = full.split('.');
  if (ns.empty() || !full.contains('.')) {
    ns = quarn::StringRef();
    rest = full;
  }
  opNames.push_back({getDialectIndex(ns), strings.getIndex(rest)});
  return it->second;
}

void DialectTable::write(EncodingWriter &out) const {
  out.writeVarInt(dialects.size());
  for (uint32_t dialect : dialects) out.writeVarInt(dialect);
  out.writeVarInt(opNames.size());
  for (const OpNameEntry &entry : opNames) {
    out.writeVarInt(entry.dialect);
    out.writeVarInt(entry.name);
  }
}

// EntryWriter

// Attribute references are index + 1, so that 0 can stand for an absent
// optional attribute; a required read of 0 fails.
void EntryWriter::writeAttribute(Attribute attr) { out.writeVarInt(attr ? table.getIndex(attr) + 1 : 0); }
void EntryWriter::writeOptionalAttribute(Attribute attr) { writeAttribute(attr); }

void EntryWriter::writeType(Type type) {
  assert(type && "writing a null type");
  out.writeVarInt(table.getIndex(type));
}

void EntryWriter::writeAPIntWithKnownWidth(const quarn::APInt &value) {
  unsigned width = value.getBitWidth();
  if (width <= 8) {
    out.writeByte(uint8_t(value.getZExtValue()));
  } else if (width <= 64) {
    out.writeSignedVarInt(value.getSExtValue());
  } else {
    // The reader knows the width, hence the number of words.
    const uint64_t *words = value.getRawData();
    for (unsigned i = 0, e = value.getNumWords(); i < e; ++i) out.writeVarInt(words[i]);
  }
}

void EntryWriter::writeAPFloatWithKnownSemantics(const quarn::APFloat &value) {
  writeAPIntWithKnownWidth(value.bitcastToAPInt());
}

void EntryWriter::writeOwnedString(quarn::StringRef string) {
  out.writeVarInt(table.getStrings().getIndex(string));
}

// AttrTypeTable

uint32_t AttrTypeTable::getIndex(Attribute attr) {
  assert(attr && "indexing a null attribute");
  if (auto it = attrIndices.find(attr.getAsOpaquePointer()); it != attrIndices.end())
    return it->second;
  // The payload goes to its own buffer: encoding it may add the entries it
  // refers to, which must come first.
  EncodingWriter payload;
  EntryWriter writer(payload, *this, version);
  EntryCode code = encode(attr, writer);
  appendEntry(code, /*isType=*/false, payload);
  uint32_t index = numAttrs++;
  attrIndices.emplace(attr.getAsOpaquePointer(), index);
  return index;
}

uint32_t AttrTypeTable::getIndex(Type type) {
  assert(type && "indexing a null type");
  if (auto it = typeIndices.find(type.getAsOpaquePointer()); it != typeIndices.end())
    return it->second;
  EncodingWriter payload;
  EntryWriter writer(payload, *this, version);
  EntryCode code = encode(type, writer);
  appendEntry(code, /*isType=*/true, payload);
  uint32_t index = numTypes++;
  typeIndices.emplace(type.getAsOpaquePointer(), index);
  return index;
}

namespace {
/// Tries the dialect's own encoding; on failure nothing it wrote is kept.
template <typename T>
bool writeWithDialect(T value, Dialect &dialect, EntryWriter &writer, DialectTable &dialects) {
  auto *iface = dialect.getRegisteredInterface<BytecodeDialectInterface>();
  if (!iface) return false;
  EncodingWriter payload;
  EntryWriter payloadWriter(payload, writer.getTable(), writer.getBytecodeVersion());
  quarn::LogicalResult written = [&] {
    if constexpr (std::is_same_v<T, Attribute>) return iface->writeAttribute(value, payloadWriter);
    else return iface->writeType(value, payloadWriter);
  }();
  if (quarn::failed(written)) return false;
  EncodingWriter &out = writer.getBuffer();
  out.writeVarInt(dialects.getDialectIndex(dialect.getNamespace()));
  out.writeVarInt(payload.size());
  out.append(payload);
  return true;
}

template <typename T> void writeText(T value, EntryWriter &writer, StringTable &strings) {
  std::string text;
  {
    quarn::raw_string_ostream os(text);
    value.print(os);
  }
  writer.getBuffer().writeVarInt(strings.getIndex(text));
}
} // namespace

EntryCode AttrTypeTable::encode(Attribute attr, EntryWriter &writer) {
  EntryCode code = writeBuiltinAttribute(attr, writer);
  if (code != EntryCode::Text) return code;
  writer.getBuffer().clear();
  if (writeWithDialect(attr, attr.getDialect(), writer, dialects)) return EntryCode::Dialect;
  writer.getBuffer().clear();
  writeText(attr, writer, strings);
  return EntryCode::Text;
}

EntryCode AttrTypeTable::encode(Type type, EntryWriter &writer) {
  EntryCode code = writeBuiltinType(type, writer);
  if (code != EntryCode::Text) return code;
  writer.getBuffer().clear();
  if (writeWithDialect(type, type.getDialect(), writer, dialects)) return EntryCode::Dialect;
  writer.getBuffer().clear();
  writeText(type, writer, strings);
  return EntryCode::Text;
}

void AttrTypeTable::appendEntry(EntryCode code, bool isType, const EncodingWriter &payload) {
  entries.writeVarInt(uint64_t(code) << 1 | (isType ? 1 : 0));
  entries.append(payload);
}

void AttrTypeTable::write(EncodingWriter &out) const {
  out.writeVarInt(numAttrs);
  out.writeVarInt(numTypes);
  out.append(entries);
}

} // namespace bytecode
} // namespace zolm
