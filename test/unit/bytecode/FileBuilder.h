// Builds bytecode files by hand, section by section, for the tests of what
// the writer never produces: bad indices, wrong kinds, scoping violations,
// hostile counts. Uses the library's own encoder and codes (Encoding.h).
#ifndef ZOLM_TEST_UNIT_BYTECODE_FILEBUILDER_H
#define ZOLM_TEST_UNIT_BYTECODE_FILEBUILDER_H

#include "Encoding.h"

#include "zolm/Bytecode/BytecodeFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zolm {
namespace test {

using bytecode::EncodingWriter;
using bytecode::EntryCode;

class FileBuilder {
public:
  explicit FileBuilder(uint64_t version = kCurrentBytecodeVersion) : version(version) {}

  uint64_t string(const std::string &s) {
    for (size_t i = 0; i < strings.size(); ++i)
      if (strings[i] == s) return i;
    strings.push_back(s);
    return strings.size() - 1;
  }
  /// An op name `ns.rest` (its dialect entry added as needed).
  uint64_t opName(const std::string &ns, const std::string &rest) {
    uint64_t nsIndex = string(ns);
    uint64_t dialect = 0;
    while (dialect < dialects.size() && dialects[dialect] != nsIndex) ++dialect;
    if (dialect == dialects.size()) dialects.push_back(nsIndex);
    opNames.push_back({dialect, string(rest)});
    return opNames.size() - 1;
  }
  /// An entry of the attribute and type table with `payload` written by
  /// `fill`; the index in its table.
  uint64_t attr(EntryCode code, const std::function<void(EncodingWriter &)> &fill = {}) {
    entry(code, false, fill);
    return numAttrs++;
  }
  uint64_t type(EntryCode code, const std::function<void(EncodingWriter &)> &fill = {}) {
    entry(code, true, fill);
    return numTypes++;
  }
  uint64_t properties(const std::function<void(EncodingWriter &)> &fill) {
    EncodingWriter blob;
    fill(blob);
    propertyBlobs.push_back(std::move(blob));
    return propertyBlobs.size() - 1;
  }

  // Common entries.
  uint64_t unknownLoc() { return attr(EntryCode::UnknownLoc); }
  uint64_t integerType(unsigned width) {
    return type(EntryCode::IntegerType, [&](EncodingWriter &w) { w.writeVarInt(uint64_t(width) << 2); });
  }

  /// The IR section's payload (value count, root op) is the caller's.
  EncodingWriter ir;

  std::string finish() const {
    EncodingWriter file;
    file.writeBytes(kBytecodeMagic, kBytecodeMagicSize);
    file.writeVarInt(version);
    EncodingWriter section;
    section.writeVarInt(strings.size());
    for (const std::string &s : strings) section.writeVarInt(s.size());
    for (const std::string &s : strings) section.writeBytes(s.data(), s.size());
    append(file, 0, section);
    section.clear();
    section.writeVarInt(dialects.size());
    for (uint64_t d : dialects) section.writeVarInt(d);
    section.writeVarInt(opNames.size());
    for (const auto &[dialect, name] : opNames) {
      section.writeVarInt(dialect);
      section.writeVarInt(name);
    }
    append(file, 1, section);
    section.clear();
    section.writeVarInt(numAttrs);
    section.writeVarInt(numTypes);
    section.append(entries);
    append(file, 2, section);
    section.clear();
    section.writeVarInt(propertyBlobs.size());
    for (const EncodingWriter &blob : propertyBlobs) {
      section.writeVarInt(blob.size());
      section.append(blob);
    }
    append(file, 3, section);
    append(file, 4, ir);
    return file.str().str();
  }

private:
  void entry(EntryCode code, bool isType, const std::function<void(EncodingWriter &)> &fill) {
    entries.writeVarInt(uint64_t(code) << 1 | (isType ? 1 : 0));
    if (fill) fill(entries);
  }
  static void append(EncodingWriter &file, uint8_t id, const EncodingWriter &payload) {
    file.writeByte(id);
    file.writeVarInt(payload.size());
    file.append(payload);
  }

  uint64_t version;
  std::vector<std::string> strings;
  std::vector<uint64_t> dialects;
  std::vector<std::pair<uint64_t, uint64_t>> opNames;
  EncodingWriter entries;
  uint64_t numAttrs = 0, numTypes = 0;
  std::vector<EncodingWriter> propertyBlobs;
};

/// Reads a varint of a well-formed file at `pos`, advancing it.
inline uint64_t decodeVarInt(const std::string &bytes, size_t &pos) {
  uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    auto byte = uint8_t(bytes.at(pos++));
    value |= uint64_t(byte & 0x7f) << shift;
    if (!(byte & 0x80)) return value;
  }
}

/// The payloads of the five sections of a well-formed file.
inline std::vector<std::string> splitSections(const std::string &file) {
  size_t pos = kBytecodeMagicSize;
  decodeVarInt(file, pos);
  std::vector<std::string> sections;
  while (pos < file.size()) {
    ++pos;
    uint64_t size = decodeVarInt(file, pos);
    sections.push_back(file.substr(pos, size));
    pos += size;
  }
  return sections;
}

/// The properties encodings of a well-formed file.
inline std::vector<std::string> propertiesOf(const std::string &file) {
  std::string section = splitSections(file).at(3);
  size_t pos = 0;
  uint64_t count = decodeVarInt(section, pos);
  std::vector<std::string> result;
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t size = decodeVarInt(section, pos);
    result.push_back(section.substr(pos, size));
    pos += size;
  }
  return result;
}

/// An op header: name index and mask bits.
inline uint64_t opHeader(uint64_t name, uint64_t mask) { return name << bytecode::kOpMaskBits | mask; }

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_UNIT_BYTECODE_FILEBUILDER_H
