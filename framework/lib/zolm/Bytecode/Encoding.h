// The byte level of the bytecode format, private to the library: section
// and entry codes, and the cursor types that write and read varints. The
// layout is documented in docs/bytecode.md; both ends include this header, so
// a code exists once.
#ifndef ZOLM_LIB_BYTECODE_ENCODING_H
#define ZOLM_LIB_BYTECODE_ENCODING_H

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zolm {
namespace bytecode {

/// Sections, each present once and in this order.
enum class Section : uint8_t { String, Dialect, AttrType, Properties, IR };
inline constexpr unsigned kNumSections = 5;

/// Entry codes of the attribute and type table. An entry starts with the
/// varint `code << 1 | isType`.
enum class EntryCode : uint64_t {
  /// The entry's text, a string index, parsed back.
  Text = 0,
  /// Dialect index, payload length and payload for the dialect's
  /// `BytecodeDialectInterface`.
  Dialect = 1,
#define ZOLM_BYTECODE_ATTR(Class, Code) Class = Code,
#define ZOLM_BYTECODE_TYPE(Class, Code) Class = Code,
#include "EntryKinds.def"
};

/// Bits of an op header (`opNameIndex << kOpMaskBits | mask`).
inline constexpr uint64_t kOpHasAttrs = 1;
inline constexpr uint64_t kOpHasProperties = 2;
inline constexpr uint64_t kOpHasResults = 4;
inline constexpr uint64_t kOpHasOperands = 8;
inline constexpr uint64_t kOpHasRegions = 16;
inline constexpr unsigned kOpMaskBits = 5;

/// Affine expressions are written in postfix order; one node is a varint
/// `payload << 3 | kind` (payload: position, zig-zag constant, or nothing).
enum class AffineNode : uint64_t { Add, Mul, Mod, FloorDiv, CeilDiv, Dim, Symbol, Constant };
inline constexpr unsigned kAffineNodeBits = 3;

/// Deepest nesting of attributes, types, affine expressions and regions
/// the reader builds: as deep as the text parser goes, so that whatever the
/// reader accepts the printer and verifier can walk.
inline constexpr unsigned kMaxNestingDepth = 128;

inline uint64_t zigzag(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
inline int64_t unzigzag(uint64_t raw) { return int64_t(raw >> 1) ^ -int64_t(raw & 1); }

// Writing

/// A growing byte buffer.
class EncodingWriter {
public:
  void writeByte(uint8_t byte) { bytes.push_back(byte); }
  void writeVarInt(uint64_t value) {
    while (value >= 0x80) {
      bytes.push_back(uint8_t(value) | 0x80);
      value >>= 7;
    }
    bytes.push_back(uint8_t(value));
  }
  void writeSignedVarInt(int64_t value) { writeVarInt(zigzag(value)); }
  void writeBytes(const void *data, size_t size) {
    const auto *begin = static_cast<const uint8_t *>(data);
    bytes.insert(bytes.end(), begin, begin + size);
  }
  void append(const EncodingWriter &other) { writeBytes(other.data(), other.size()); }

  const uint8_t *data() const { return bytes.data(); }
  size_t size() const { return bytes.size(); }
  bool empty() const { return bytes.empty(); }
  void clear() { bytes.clear(); }
  quarn::StringRef str() const {
    return quarn::StringRef(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  }

private:
  std::vector<uint8_t> bytes;
};

// Reading

/// Where errors go: every error is reported at `loc` and names the offset
/// of the failing read from the start of the file.
struct ErrorSink {
  Location loc;
  const uint8_t *fileStart;
  /// Errors reported so far, so callers can tell whether a failing reader
  /// reported anything.
  mutable unsigned numErrors = 0;
};

/// A bounds-checked cursor over part of the file. Every read checks what is
/// left first and reports instead of reading past the end.
class EncodingReader {
public:
  /// An empty cursor, to be assigned before use.
  EncodingReader() = default;
  EncodingReader(const uint8_t *begin, const uint8_t *end, const ErrorSink &sink)
      : cur(begin), end(end), sink(&sink) {}

  size_t offset() const { return size_t(cur - sink->fileStart); }
  size_t remaining() const { return size_t(end - cur); }
  bool atEnd() const { return cur == end; }
  const uint8_t *position() const { return cur; }
  const ErrorSink &getSink() const { return *sink; }

  /// "invalid bytecode at offset N: " and then whatever is streamed.
  InFlightDiagnostic emitError() const { return emitErrorAt(offset()); }
  InFlightDiagnostic emitErrorAt(size_t at) const {
    ++sink->numErrors;
    InFlightDiagnostic diag = zolm::emitError(sink->loc);
    diag << "invalid bytecode at offset " << uint64_t(at) << ": ";
    return diag;
  }

  quarn::LogicalResult readByte(uint8_t &result) {
    if (cur == end) return emitError() << "unexpected end of data";
    result = *cur++;
    return quarn::success();
  }
  quarn::LogicalResult readVarInt(uint64_t &result) {
    // Most values fit in one byte.
    if (cur != end && *cur < 0x80) {
      result = *cur++;
      return quarn::success();
    }
    return readVarIntSlow(result);
  }
  quarn::LogicalResult readSignedVarInt(int64_t &result) {
    uint64_t raw;
    if (quarn::failed(readVarInt(raw))) return quarn::failure();
    result = unzigzag(raw);
    return quarn::success();
  }
  /// A varint that must fit in 32 bits.
  quarn::LogicalResult readVarInt32(uint32_t &result, const char *what) {
    size_t at = offset();
    uint64_t value;
    if (quarn::failed(readVarInt(value))) return quarn::failure();
    if (value > UINT32_MAX) return emitErrorAt(at) << what << " " << value << " is too large";
    result = uint32_t(value);
    return quarn::success();
  }
  /// A count of items that take at least `minBytesEach` bytes each: a
  /// count the rest of the data cannot hold is rejected before anything is
  /// allocated for it.
  quarn::LogicalResult readCount(uint64_t &result, const char *what, size_t minBytesEach = 1) {
    size_t at = offset();
    if (quarn::failed(readVarInt(result))) return quarn::failure();
    if (minBytesEach && result > remaining() / minBytesEach)
      return emitErrorAt(at) << what << " count " << result << " exceeds the "
                             << uint64_t(remaining()) << " bytes left";
    return quarn::success();
  }
  quarn::LogicalResult readBytes(size_t size, const uint8_t *&result) {
    if (size > remaining())
      return emitError() << "a run of " << uint64_t(size) << " bytes goes past the end ("
                         << uint64_t(remaining()) << " left)";
    result = cur;
    cur += size;
    return quarn::success();
  }
  /// A varint length followed by that many bytes, as a sub-reader.
  quarn::LogicalResult readSection(EncodingReader &result, const char *what) {
    size_t at = offset();
    uint64_t size;
    if (quarn::failed(readVarInt(size))) return quarn::failure();
    if (size > remaining())
      return emitErrorAt(at) << what << " of " << size << " bytes goes past the end ("
                             << uint64_t(remaining()) << " left)";
    result = EncodingReader(cur, cur + size, *sink);
    cur += size;
    return quarn::success();
  }

private:
  quarn::LogicalResult readVarIntSlow(uint64_t &result) {
    size_t at = offset();
    uint64_t value = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      if (cur == end) return emitErrorAt(at) << "unexpected end of data inside a varint";
      uint8_t byte = *cur++;
      // The tenth byte may only carry the top bit of the value.
      if (shift == 63 && byte > 1) return emitErrorAt(at) << "varint overflows 64 bits";
      value |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80)) {
        result = value;
        return quarn::success();
      }
    }
    return emitErrorAt(at) << "varint overflows 64 bits";
  }

  const uint8_t *cur = nullptr;
  const uint8_t *end = nullptr;
  const ErrorSink *sink = nullptr;
};

} // namespace bytecode
} // namespace zolm

#endif // ZOLM_LIB_BYTECODE_ENCODING_H
