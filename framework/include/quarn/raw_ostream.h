// Fast output streams
//
// `raw_ostream` is a small buffered output stream: subclasses implement
// `write_impl` and `current_pos`. Concrete streams write into a std::string,
// a SmallVector<char>, or a file descriptor. Failures of file streams are
// recorded (`error()`) instead of thrown.
//
// Integers of every width print in decimal: signed types as signed, unsigned
// types as unsigned; `char` prints as a character and bool as 1 or 0. Pointers print as 0x-prefixed hex; doubles print as the shortest
// text that reads back to the same value.

#ifndef QUARN_RAW_OSTREAM_H
#define QUARN_RAW_OSTREAM_H

#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace quarn {

class raw_ostream {
public:
  raw_ostream(const raw_ostream &) = delete;
  raw_ostream &operator=(const raw_ostream &) = delete;
  virtual ~raw_ostream();

  /// Bytes written so far, including any still in the buffer.
  uint64_t tell() const { return current_pos() + uint64_t(bufCur - bufStart); }

  raw_ostream &write(const char *data, size_t size) {
    if (size_t(bufEnd - bufCur) >= size) {
      copySmall(bufCur, data, size);
      bufCur += size;
      return *this;
    }
    return writeSlow(data, size);
  }
  raw_ostream &write(unsigned char c) {
    if (bufCur < bufEnd) {
      *bufCur++ = char(c);
      return *this;
    }
    char ch = char(c);
    return writeSlow(&ch, 1);
  }

  raw_ostream &operator<<(char c) { return write((unsigned char)c); }
  // int8_t and uint8_t are integers here: they print in decimal like every
  // other width; only `char` prints as a character.
  raw_ostream &operator<<(unsigned char v) { return writeUnsigned(v); }
  raw_ostream &operator<<(signed char v) { return writeSigned(v); }
  raw_ostream &operator<<(StringRef s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(std::string_view s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(const char *s) { return s ? write(s, std::strlen(s)) : *this; }
  raw_ostream &operator<<(const std::string &s) { return write(s.data(), s.size()); }
  raw_ostream &operator<<(const SmallVectorImpl<char> &s) { return write(s.data(), s.size()); }

  raw_ostream &operator<<(bool value) { return writeUnsigned(value ? 1 : 0); }
  raw_ostream &operator<<(short v) { return writeSigned(v); }
  raw_ostream &operator<<(int v) { return writeSigned(v); }
  raw_ostream &operator<<(long v) { return writeSigned(v); }
  raw_ostream &operator<<(long long v) { return writeSigned(v); }
  raw_ostream &operator<<(unsigned short v) { return writeUnsigned(v); }
  raw_ostream &operator<<(unsigned int v) { return writeUnsigned(v); }
  raw_ostream &operator<<(unsigned long v) { return writeUnsigned(v); }
  raw_ostream &operator<<(unsigned long long v) { return writeUnsigned(v); }
  raw_ostream &operator<<(double value);
  raw_ostream &operator<<(float value) { return *this << double(value); }
  raw_ostream &operator<<(const void *ptr);
  raw_ostream &operator<<(std::nullptr_t) { return *this << static_cast<const void *>(nullptr); }

  /// Writes n spaces.
  raw_ostream &indent(unsigned n);
  /// Writes n copies of c.
  raw_ostream &write_chars(char c, unsigned n);
  /// Lower-case hex digits of value, without prefix.
  raw_ostream &write_hex(unsigned long long value);
  /// Writes the text with `\\`, `\t`, `\n` and `"` escaped, and other
  /// non-printable bytes as a backslash and two upper-case hex digits (or
  /// three octal digits when useHexEscapes is false).
  raw_ostream &write_escaped(StringRef text, bool useHexEscapes = false);

  /// Hands buffered bytes to write_impl.
  void flush() {
    if (bufCur != bufStart) flushNonEmpty();
  }

  /// Makes the stream unbuffered: every write goes straight to write_impl.
  void SetUnbuffered();
  /// Uses a buffer of the given size (0 picks a default).
  void SetBuffered(size_t size = 0);
  size_t GetBufferSize() const { return size_t(bufEnd - bufStart); }

  /// A stream flushed before every write to this one (stderr ties to stdout
  /// so that interleaved output keeps its order).
  void tie(raw_ostream *other) { tiedStream = other; }

protected:
  explicit raw_ostream(bool unbuffered = false) : unbuffered(unbuffered) {}

  /// Writes bytes to the device; never called with buffered bytes pending.
  virtual void write_impl(const char *data, size_t size) = 0;
  /// The device position, not counting buffered bytes.
  virtual uint64_t current_pos() const = 0;
  /// Preferred buffer size for SetBuffered(0).
  virtual size_t preferred_buffer_size() const { return 4096; }

  /// The bytes written but not yet handed to write_impl.
  StringRef getBufferedBytes() const { return StringRef(bufStart, size_t(bufCur - bufStart)); }
  /// Room left in the buffer before the next write_impl.
  size_t getBufferRoom() const { return size_t(bufEnd - bufCur); }
  /// Takes back the last `count` bytes written, which are still buffered.
  void discardBufferedTail(size_t count) { bufCur -= count; }

private:
  /// Most writes are a few bytes: copying them inline (two possibly
  /// overlapping fixed-size moves) beats a call to memcpy.
  static void copySmall(char *to, const char *from, size_t size) {
    if (size >= 8 && size <= 16) {
      uint64_t head, tail;
      std::memcpy(&head, from, 8);
      std::memcpy(&tail, from + size - 8, 8);
      std::memcpy(to, &head, 8);
      std::memcpy(to + size - 8, &tail, 8);
    } else if (size >= 4 && size < 8) {
      uint32_t head, tail;
      std::memcpy(&head, from, 4);
      std::memcpy(&tail, from + size - 4, 4);
      std::memcpy(to, &head, 4);
      std::memcpy(to + size - 4, &tail, 4);
    } else if (size && size < 4) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    } else if (size) {
      std::memcpy(to, from, size);
    }
  }

  raw_ostream &writeSlow(const char *data, size_t size);
  raw_ostream &writeSigned(long long value);
  raw_ostream &writeUnsigned(unsigned long long value);
  void flushNonEmpty();
  void releaseBuffer();

  char *bufStart = nullptr, *bufCur = nullptr, *bufEnd = nullptr;
  bool unbuffered;
  bool ownsBuffer = false;
  raw_ostream *tiedStream = nullptr;
};

/// Writes into a std::string that the caller owns; unbuffered, so the string
/// is current after every write.
class raw_string_ostream : public raw_ostream {
public:
  explicit raw_string_ostream(std::string &target) : raw_ostream(/*unbuffered=*/true), target(target) {}
  ~raw_string_ostream() override;
  std::string &str() { return target; }

private:
  void write_impl(const char *data, size_t size) override { target.append(data, size); }
  uint64_t current_pos() const override { return target.size(); }
  std::string &target;
};

/// Writes into a SmallVector<char> that the caller owns; unbuffered.
class raw_svector_ostream : public raw_ostream {
public:
  explicit raw_svector_ostream(SmallVectorImpl<char> &target)
      : raw_ostream(/*unbuffered=*/true), target(target) {}
  ~raw_svector_ostream() override;
  StringRef str() const { return StringRef(target.data(), target.size()); }

private:
  void write_impl(const char *data, size_t size) override { target.append(data, data + size); }
  uint64_t current_pos() const override { return target.size(); }
  SmallVectorImpl<char> &target;
};

/// Writes to a file descriptor. Errors are recorded, never thrown: check
/// `has_error()` / `error()` after writing (and after closing).
class raw_fd_ostream : public raw_ostream {
public:
  /// Opens (creating or truncating) the file; "-" means stdout. On failure
  /// `ec` is set and writes are dropped.
  raw_fd_ostream(StringRef filename, std::error_code &ec);
  /// Wraps an open descriptor, closing it on destruction when shouldClose.
  raw_fd_ostream(int fd, bool shouldClose, bool unbuffered = false);
  ~raw_fd_ostream() override;

  /// Flushes and closes the descriptor; the result is in error().
  void close();
  bool has_error() const { return bool(errorCode); }
  std::error_code error() const { return errorCode; }
  void clear_error() { errorCode = std::error_code(); }
  int getFD() const { return fd; }

private:
  void write_impl(const char *data, size_t size) override;
  uint64_t current_pos() const override { return pos; }
  size_t preferred_buffer_size() const override { return 16384; }

  int fd = -1;
  bool shouldClose = false;
  uint64_t pos = 0;
  std::error_code errorCode;
};

/// Discards everything.
class raw_null_ostream : public raw_ostream {
public:
  // Buffered: a write is a copy rather than a virtual call.
  raw_null_ostream() : raw_ostream(/*unbuffered=*/false) {}
  ~raw_null_ostream() override;

private:
  void write_impl(const char *, size_t size) override { pos += size; }
  uint64_t current_pos() const override { return pos; }
  uint64_t pos = 0;
};

/// Buffered stdout (flushed at exit), unbuffered stderr tied to it, and a
/// sink.
raw_ostream &outs();
raw_ostream &errs();
raw_ostream &nulls();

enum class HexPrintStyle { Lower, Upper, PrefixLower, PrefixUpper };
/// Hex digits of value, padded with zeros to at least minDigits digits (the
/// 0x prefix of the Prefix styles is not counted).
void write_hex(raw_ostream &os, uint64_t value, HexPrintStyle style,
               std::optional<size_t> minDigits = std::nullopt);

} // namespace quarn

#endif // QUARN_RAW_OSTREAM_H
