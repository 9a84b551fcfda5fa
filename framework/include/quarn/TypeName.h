// Qualified class names
//
// `getTypeName<T>()` gives the fully qualified name of T, derived from the
// compiler's function signature string and normalised so that both GCC and
// Clang spell it the same way; an unnamed namespace reads
// "(anonymous namespace)::".

#ifndef QUARN_TYPENAME_H
#define QUARN_TYPENAME_H

#include "quarn/StringRef.h"

#include <string>

namespace quarn {

namespace detail {
/// Extracts and normalises the type name from a signature string that holds
/// "DesiredTypeName = <name>" (followed by ']' or ';').
std::string extractTypeName(StringRef signature);

template <typename DesiredTypeName> const char *typeNameSignature() {
  return __PRETTY_FUNCTION__;
}
} // namespace detail

/// The qualified name of T, e.g. "zolm::vector::ExtractOp" or
/// "(anonymous namespace)::CreateMaskFolder". Computed once per type.
template <typename T> StringRef getTypeName() {
  static const std::string name = detail::extractTypeName(detail::typeNameSignature<T>());
  return name;
}

} // namespace quarn

#endif // QUARN_TYPENAME_H
