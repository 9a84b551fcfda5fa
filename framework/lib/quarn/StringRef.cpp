// Non-owning string view
#include "quarn/StringRef.h"

namespace quarn {

// Compares and converts text by ASCII case alone: letters are shifted between the two cases and
// other bytes pass through unchanged, whatever the locale.
static char toLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
static char toUpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool StringRef::equals_insensitive(StringRef rhs) const {
  // Unequal lengths settle the answer before any byte is read, which also keeps the loop inside
  // rhs.
  if (len != rhs.len) return false;
  for (size_t i = 0; i < len; ++i)
    if (toLowerAscii(ptr[i]) != toLowerAscii(rhs.ptr[i])) return false;
  return true;
}

std::string StringRef::lower() const {
  std::string result(ptr ? ptr : "", len);
  for (char &c : result) c = toLowerAscii(c);
  return result;
}

std::string StringRef::upper() const {
  std::string result(ptr ? ptr : "", len);
  for (char &c : result) c = toUpperAscii(c);
  return result;
}

} // namespace quarn
