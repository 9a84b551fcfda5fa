// Fatal errors and unreachable code
//
// Fatal errors are for states the process cannot recover from (broken
// invariants in generated code, misuse that would otherwise corrupt IR). User
// input never reaches them: bad input gets a diagnostic instead.

#ifndef QUARN_ERRORHANDLING_H
#define QUARN_ERRORHANDLING_H

#include "quarn/StringRef.h"

namespace quarn {

/// Prints "fatal error: <reason>" and a newline to stderr, then aborts.
[[noreturn]] void report_fatal_error(StringRef reason);
[[noreturn]] void report_fatal_error(const char *reason);

namespace detail {
[[noreturn]] void unreachableInternal(const char *msg, const char *file,
                                      unsigned line);
} // namespace detail
} // namespace quarn

/// Marks code that cannot be reached when the program is correct. It always
/// stops the process with the message and the location, also in release
/// builds, so a broken invariant never turns into undefined behaviour.
#define quarn_unreachable(msg)                                                 \
  ::quarn::detail::unreachableInternal(msg, __FILE__, __LINE__)

#endif // QUARN_ERRORHANDLING_H
