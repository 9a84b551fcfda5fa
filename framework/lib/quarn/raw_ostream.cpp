// Fast output streams
#include "quarn/raw_ostream.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quarn {

// Collects output between bufStart and bufEnd, with bufCur marking the fill point, and hands it to
// the subclass's write_impl when the buffer overflows or is flushed. The formatting methods turn
// values into characters and pass them to write or, for integers with enough room, straight into
// the buffer. The descriptor stream's write_impl loops over the system call and records failures
// in errorCode instead of reporting them to the caller. The standard streams are function-local
// statics, built on first use.
raw_ostream::~raw_ostream() {
  // Subclasses flush in their own destructors (write_impl is gone by now);
  // anything left means a subclass forgot to.
  releaseBuffer();
}

// Pending bytes are dropped here, so SetBuffered and SetUnbuffered flush first. With all three
// pointers null the free room is zero and writeSlow sees that there is no buffer.
void raw_ostream::releaseBuffer() {
  if (ownsBuffer) delete[] bufStart;
  bufStart = bufCur = bufEnd = nullptr;
  ownsBuffer = false;
}

void raw_ostream::SetUnbuffered() {
  flush();
  releaseBuffer();
  unbuffered = true;
}

void raw_ostream::SetBuffered(size_t size) {
  flush();
  releaseBuffer();
  if (size == 0) size = preferred_buffer_size();
  bufStart = new char[size];
  bufCur = bufStart;
  bufEnd = bufStart + size;
  ownsBuffer = true;
  unbuffered = false;
}

void raw_ostream::flushNonEmpty() {
  size_t length = size_t(bufCur - bufStart);
  // The length is taken before this reset, which would lose it; the bytes themselves stay in place
  // for write_impl.
  bufCur = bufStart;
  write_impl(bufStart, length);
}

raw_ostream &raw_ostream::writeSlow(const char *data, size_t size) {
  // The tied stream goes first, so that text written to it earlier appears before this text.
  if (tiedStream) tiedStream->flush();
  if (!bufStart) {
    if (unbuffered) {
      write_impl(data, size);
      return *this;
    }
    // The buffer is allocated only at the first write that needs it; the write is then retried
    // with it in place.
    SetBuffered();
    return write(data, size);
  }
  // Fill the buffer, flush it, and hand large remainders over directly.
  size_t room = size_t(bufEnd - bufCur);
  // Nothing is pending and the data would fill the whole buffer, so copying it would gain nothing.
  if (bufCur == bufStart && size >= size_t(bufEnd - bufStart)) {
    write_impl(data, size);
    return *this;
  }
  // This copies room bytes unconditionally, so size must be at least room on entry. With a 16-byte
  // buffer holding 10 bytes and 30 more arriving, 6 fill it, 16 are flushed, and the other 24 go
  // directly to write_impl; had 12 arrived, the last 6 would be buffered.
  std::memcpy(bufCur, data, room);
  bufCur += room;
  flushNonEmpty();
  data += room;
  size -= room;
  if (size >= size_t(bufEnd - bufStart)) {
    write_impl(data, size);
  } else {
    std::memcpy(bufCur, data, size);
    bufCur += size;
  }
  return *this;
}

raw_ostream &raw_ostream::writeSigned(long long value) {
  // Digits go straight into the buffer when they fit: copying them from a
  // local array reloads bytes just stored one by one, which stalls.
  if (size_t(bufEnd - bufCur) >= 20) {
    bufCur = std::to_chars(bufCur, bufEnd, value).ptr;
    return *this;
  }
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return write(buffer, size_t(result.ptr - buffer));
}

// Twenty bytes are enough for both integer writers: 18446744073709551615 has 20 digits, and
// -9223372036854775808 has 20 characters with its sign. That is why the to_chars error code is not
// examined.
raw_ostream &raw_ostream::writeUnsigned(unsigned long long value) {
  if (size_t(bufEnd - bufCur) >= 20) {
    bufCur = std::to_chars(bufCur, bufEnd, value).ptr;
    return *this;
  }
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return write(buffer, size_t(result.ptr - buffer));
}

// Without a precision, to_chars yields the shortest text that reads back as the same double, so
// 0.1 prints as 0.1. It needs at most 24 characters.
raw_ostream &raw_ostream::operator<<(double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return write(buffer, size_t(result.ptr - buffer));
}

raw_ostream &raw_ostream::operator<<(const void *ptr) {
  write("0x", 2);
  return write_hex(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ptr)));
}

// Works in chunks to avoid one write per character: n = 150 gives writes of 64, 64 and 22, and n =
// 0 writes nothing.
raw_ostream &raw_ostream::write_chars(char c, unsigned n) {
  char chunk[64];
  std::memset(chunk, c, sizeof(chunk));
  while (n) {
    unsigned step = n < sizeof(chunk) ? n : unsigned(sizeof(chunk));
    write(chunk, step);
    n -= step;
  }
  return *this;
}

raw_ostream &raw_ostream::indent(unsigned n) { return write_chars(' ', n); }

raw_ostream &raw_ostream::write_hex(unsigned long long value) {
  char buffer[20];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, 16);
  return write(buffer, size_t(result.ptr - buffer));
}

raw_ostream &raw_ostream::write_escaped(StringRef text, bool useHexEscapes) {
  static const char hexDigits[] = "0123456789ABCDEF";
  // The unsigned type matters: a byte of 0x80 or above in a signed char would give a negative
  // index into hexDigits.
  for (unsigned char c : text) {
    switch (c) {
    case '\\': write("\\\\", 2); continue;
    case '\t': write("\\t", 2); continue;
    case '\n': write("\\n", 2); continue;
    case '"': write("\\\"", 2); continue;
    default: break;
    }
    if (c >= 0x20 && c < 0x7f) {
      write(c);
      continue;
    }
    if (useHexEscapes) {
      char escape[3] = {'\\', hexDigits[c >> 4], hexDigits[c & 15]};
      write(escape, 3);
    } else {
      // Octal escapes have a fixed three digits, so a digit that follows in the text is not
      // absorbed: byte 7 becomes \007 and byte 255 becomes \377.
      char escape[4] = {'\\', char('0' + ((c >> 6) & 7)), char('0' + ((c >> 3) & 7)),
                        char('0' + (c & 7))};
      write(escape, 4);
    }
  }
  return *this;
}

void write_hex(raw_ostream &os, uint64_t value, HexPrintStyle style, std::optional<size_t> minDigits) {
  bool upper = style == HexPrintStyle::Upper || style == HexPrintStyle::PrefixUpper;
  bool prefix = style == HexPrintStyle::PrefixLower || style == HexPrintStyle::PrefixUpper;
  const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buffer[16];
  size_t n = 0;
  // Digits are stored from the right end of the buffer, lowest first. The body runs at least once,
  // so zero prints as 0.
  do {
    buffer[15 - n++] = digits[value & 15];
    value >>= 4;
  } while (value);
  if (prefix) os.write("0x", 2);
  // The prefix does not count towards minDigits: 0x2A with PrefixUpper and a minimum of 4 prints
  // 0x002A.
  if (minDigits && *minDigits > n) os.write_chars('0', unsigned(*minDigits - n));
  // Byte by byte: rare, and GCC's bounds analysis misreads the inline copy of
  // a tail of a local array under the sanitizers.
  for (size_t i = 16 - n; i < 16; ++i) os.write((unsigned char)buffer[i]);
}

raw_string_ostream::~raw_string_ostream() { flush(); }
raw_svector_ostream::~raw_svector_ostream() { flush(); }
raw_null_ostream::~raw_null_ostream() { flush(); }


// raw_fd_ostream


raw_fd_ostream::raw_fd_ostream(StringRef filename, std::error_code &ec) {
  ec = std::error_code();
  if (filename == "-") {
    fd = STDOUT_FILENO;
    shouldClose = false;
    return;
  }
  std::string path = filename.str();
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    errorCode = ec;
    fd = -1;
    return;
  }
  shouldClose = true;
}

raw_fd_ostream::raw_fd_ostream(int fd, bool shouldClose, bool unbuffered)
    : raw_ostream(unbuffered), fd(fd), shouldClose(shouldClose) {
  if (fd < 0) errorCode = std::make_error_code(std::errc::bad_file_descriptor);
}

raw_fd_ostream::~raw_fd_ostream() {
  if (fd >= 0) {
    flush();
    if (shouldClose) ::close(fd);
  }
}

void raw_fd_ostream::close() {
  if (fd < 0) return;
  flush();
  // The descriptor is closed before errorCode is tested, so it is released even after a failed
  // write, and the earlier error is kept.
  if (shouldClose && ::close(fd) < 0 && !errorCode)
    errorCode = std::error_code(errno, std::generic_category());
  fd = -1;
}

void raw_fd_ostream::write_impl(const char *data, size_t size) {
  // Counts bytes handed over, including those that are discarded or fail to be written.
  pos += size;
  if (fd < 0) return; // failed to open or closed: the error is recorded
  while (size) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      errorCode = std::error_code(errno, std::generic_category());
      return;
    }
    // The system call may accept only part of the data; the loop goes on with the rest.
    data += n;
    size -= size_t(n);
  }
}

raw_ostream &outs() {
  static raw_fd_ostream stream(STDOUT_FILENO, /*shouldClose=*/false);
  return stream;
}

raw_ostream &errs() {
  // Construct stdout first so that it outlives stderr's tie to it.
  raw_ostream &out = outs();
  static raw_fd_ostream stream(STDERR_FILENO, /*shouldClose=*/false, /*unbuffered=*/true);
  static const bool tied = (stream.tie(&out), true);
  (void)tied;
  return stream;
}

raw_ostream &nulls() {
  static raw_null_ostream stream;
  return stream;
}

} // namespace quarn
