// Fatal errors
#include "quarn/ErrorHandling.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quarn {

[[noreturn]] void report_fatal_error(StringRef reason) {
  // Write the message in one call, bypassing any stream buffer, so it is
  // neither lost nor interleaved when the process dies.
  std::string message = "fatal error: ";
  message.append(reason.data(), reason.size());
  message += '\n';
  std::fflush(stdout);
  size_t written = 0;
  while (written < message.size()) {
    ssize_t n = ::write(2, message.data() + written, message.size() - written);
    if (n <= 0) break;
    written += size_t(n);
  }
  std::abort();
}

[[noreturn]] void report_fatal_error(const char *reason) {
  report_fatal_error(StringRef(reason));
}

namespace detail {
[[noreturn]] void unreachableInternal(const char *msg, const char *file, unsigned line) {
  std::string text = "unreachable code reached";
  if (msg) {
    text += ": ";
    text += msg;
  }
  text += " at ";
  text += file ? file : "?";
  text += ':';
  text += std::to_string(line);
  report_fatal_error(StringRef(text));
}

[[noreturn]] void reportSmallVectorOverflow() {
  report_fatal_error("SmallVector capacity exceeds 2^32 elements");
}
[[noreturn]] void reportBadAlloc() { report_fatal_error("out of memory"); }
} // namespace detail

} // namespace quarn
