// Non-owning string view
//
// `StringRef` is a pointer and a length: it never owns its characters, so it
// must not outlive the string it was made from. Comparison is byte-wise and
// case sensitive.

#ifndef QUARN_STRINGREF_H
#define QUARN_STRINGREF_H

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quarn {

// Two words, cheap to pass by value. The characters need not end in a NUL, since slicing only
// adjusts pointer and length, so data() must be used together with size(). A default-constructed
// view has a null pointer and length 0 and equals "".
class StringRef {
public:
  static constexpr size_t npos = std::string_view::npos;
  using iterator = const char *;
  using const_iterator = const char *;
  using size_type = size_t;
  using value_type = char;

  constexpr StringRef() = default;
  // Rejects a literal nullptr at compile time. A const char * variable that happens to be null is
  // accepted by the next constructor and gives an empty view.
  StringRef(std::nullptr_t) = delete;
  constexpr StringRef(const char *str)
      : ptr(str), len(str ? std::char_traits<char>::length(str) : 0) {}
  // Needed for text with embedded NULs, where the constructor above would stop at the first one.
  constexpr StringRef(const char *data, size_t length) : ptr(data), len(length) {}
  StringRef(const std::string &str) : ptr(str.data()), len(str.size()) {}
  constexpr StringRef(std::string_view str) : ptr(str.data()), len(str.size()) {}

  constexpr iterator begin() const { return ptr; }
  constexpr iterator end() const { return ptr + len; }
  constexpr const char *data() const { return ptr; }
  constexpr size_t size() const { return len; }
  constexpr bool empty() const { return len == 0; }
  constexpr char front() const { assert(!empty()); return ptr[0]; }
  constexpr char back() const { assert(!empty()); return ptr[len - 1]; }
  constexpr char operator[](size_t index) const {
    assert(index < len && "index out of range");
    return ptr[index];
  }

  constexpr operator std::string_view() const { return std::string_view(ptr, len); }
  // The null case is handled apart so that std::string is not constructed from a null pointer.
  std::string str() const { return ptr ? std::string(ptr, len) : std::string(); }

  constexpr bool equals(StringRef rhs) const {
    // Lengths are compared first, and empty strings skip the character comparison because either
    // pointer may be null.
    return len == rhs.len && (len == 0 || std::char_traits<char>::compare(ptr, rhs.ptr, len) == 0);
  }
  bool equals_insensitive(StringRef rhs) const;
  /// -1, 0 or 1 by byte-wise lexicographic order.
  constexpr int compare(StringRef rhs) const {
    // The shared part decides first, then the length: "abd" is greater than "abc", and "ab" is
    // less than "abc".
    size_t common = std::min(len, rhs.len);
    if (common) {
      int c = std::char_traits<char>::compare(ptr, rhs.ptr, common);
      if (c) return c < 0 ? -1 : 1;
    }
    return len == rhs.len ? 0 : (len < rhs.len ? -1 : 1);
  }

  constexpr bool starts_with(StringRef prefix) const {
    return len >= prefix.len && substr(0, prefix.len).equals(prefix);
  }
  constexpr bool starts_with(char c) const { return !empty() && front() == c; }
  constexpr bool ends_with(StringRef suffix) const {
    // The length test must come first, because len - suffix.len would wrap around for a suffix
    // longer than the string.
    return len >= suffix.len && substr(len - suffix.len).equals(suffix);
  }
  constexpr bool ends_with(char c) const { return !empty() && back() == c; }
  constexpr bool contains(StringRef other) const { return find(other) != npos; }
  constexpr bool contains(char c) const { return find(c) != npos; }

  constexpr size_t find(char c, size_t from = 0) const {
    // A `from` at or beyond the end simply finds nothing.
    for (size_t i = from; i < len; ++i)
      if (ptr[i] == c) return i;
    return npos;
  }
  constexpr size_t find(StringRef str, size_t from = 0) const {
    // An empty str is found at `from` as long as that is within the string, so contains("") is
    // true.
    return std::string_view(*this).find(std::string_view(str), from);
  }
  constexpr size_t rfind(char c, size_t from = npos) const {
    return std::string_view(*this).rfind(c, from);
  }
  constexpr size_t rfind(StringRef str) const {
    return std::string_view(*this).rfind(std::string_view(str));
  }
  constexpr size_t find_first_of(StringRef chars, size_t from = 0) const {
    return std::string_view(*this).find_first_of(std::string_view(chars), from);
  }
  constexpr size_t find_first_not_of(StringRef chars, size_t from = 0) const {
    return std::string_view(*this).find_first_not_of(std::string_view(chars), from);
  }
  constexpr size_t find_last_of(StringRef chars, size_t from = npos) const {
    return std::string_view(*this).find_last_of(std::string_view(chars), from);
  }
  constexpr size_t find_last_not_of(StringRef chars, size_t from = npos) const {
    return std::string_view(*this).find_last_not_of(std::string_view(chars), from);
  }
  template <typename Pred> size_t find_if(Pred pred, size_t from = 0) const {
    for (size_t i = from; i < len; ++i)
      if (pred(ptr[i])) return i;
    return npos;
  }
  constexpr size_t count(char c) const {
    size_t n = 0;
    for (size_t i = 0; i < len; ++i) n += ptr[i] == c;
    return n;
  }

  /// Characters [start, start + n), clamped to the string.
  constexpr StringRef substr(size_t start, size_t n = npos) const {
    // Clamping start first keeps len - start from wrapping. "hello".substr(3, 10) takes min(10, 2)
    // characters and gives "lo"; substr(9) gives an empty view at the end.
    start = std::min(start, len);
    return StringRef(ptr + start, std::min(n, len - start));
  }
  /// Characters [start, end), clamped to the string.
  constexpr StringRef slice(size_t start, size_t end) const {
    start = std::min(start, len);
    // start is already at most len, so the bounds given to clamp are in order. An end before start
    // gives an empty view: slice(4, 2) on "hello" becomes [4, 4).
    end = std::clamp(end, start, len);
    return StringRef(ptr + start, end - start);
  }
  constexpr StringRef drop_front(size_t n = 1) const {
    assert(n <= len && "dropping more than the string holds");
    return substr(n);
  }
  constexpr StringRef drop_back(size_t n = 1) const {
    assert(n <= len && "dropping more than the string holds");
    return substr(0, len - n);
  }
  constexpr StringRef take_front(size_t n = 1) const { return substr(0, n); }
  constexpr StringRef take_back(size_t n = 1) const {
    // The subtraction runs only when n is below len: "hello".take_back(2) drops 3 characters and
    // gives "lo".
    return n >= len ? *this : drop_front(len - n);
  }
  template <typename Pred> StringRef take_while(Pred pred) const {
    size_t i = 0;
    while (i < len && pred(ptr[i])) ++i;
    return substr(0, i);
  }
  template <typename Pred> StringRef drop_while(Pred pred) const {
    size_t i = 0;
    while (i < len && pred(ptr[i])) ++i;
    return substr(i);
  }

  // Advances this view only on a match and leaves it unchanged otherwise, so several prefixes can
  // be tried in turn, as detectRadix does.
  constexpr bool consume_front(StringRef prefix) {
    if (!starts_with(prefix)) return false;
    *this = substr(prefix.len);
    return true;
  }
  constexpr bool consume_back(StringRef suffix) {
    if (!ends_with(suffix)) return false;
    *this = substr(0, len - suffix.len);
    return true;
  }

  /// Splits at the first occurrence of the separator; the second part is empty
  /// when it does not occur.
  constexpr std::pair<StringRef, StringRef> split(char separator) const {
    size_t idx = find(separator);
    // "a" and "a:" both give an empty second part, but only the missing separator makes its data()
    // null.
    if (idx == npos) return {*this, StringRef()};
    return {slice(0, idx), substr(idx + 1)};
  }
  constexpr std::pair<StringRef, StringRef> split(StringRef separator) const {
    size_t idx = find(separator);
    if (idx == npos) return {*this, StringRef()};
    return {slice(0, idx), substr(idx + separator.len)};
  }
  // Splits at the last occurrence: "a:b:c" gives "a:b" and "c", where split(':') gives "a" and
  // "b:c". Without a separator the whole string is still the first part.
  constexpr std::pair<StringRef, StringRef> rsplit(char separator) const {
    size_t idx = rfind(separator);
    if (idx == npos) return {*this, StringRef()};
    return {slice(0, idx), substr(idx + 1)};
  }

  StringRef ltrim(StringRef chars = " \t\n\v\f\r") const {
    // When all characters are trimmed the search returns npos, and min turns that into len, which
    // drop_front accepts.
    return drop_front(std::min(len, find_first_not_of(chars)));
  }
  StringRef rtrim(StringRef chars = " \t\n\v\f\r") const {
    size_t last = find_last_not_of(chars);
    return last == npos ? substr(len) : substr(0, last + 1);
  }
  StringRef trim(StringRef chars = " \t\n\v\f\r") const { return ltrim(chars).rtrim(chars); }
  std::string lower() const;
  std::string upper() const;

  /// Parses the whole string as an integer in the radix (0 means: detect a
  /// 0x, 0b or 0o prefix, else decimal). Returns true on ERROR (not a number,
  /// trailing characters, or out of range for T), false on success.
  template <typename T>
  std::enable_if_t<std::is_integral_v<T>, bool> getAsInteger(unsigned radix,
                                                             T &result) const {
    // Parsing consumes a copy, so this view stays as it is. `result` is written only on success.
    StringRef text = *this;
    bool negative = false;
    // For an unsigned T the minus sign stays in the text and from_chars rejects it, so "-1" is an
    // error instead of a large number.
    if constexpr (std::is_signed_v<T>)
      negative = text.consume_front("-");
    // Runs after the sign is removed, so "-0x10" parses as -16. With an explicit radix of 16 the
    // prefix is not skipped: "0x10" stops after the 0 and fails the trailing-character check.
    if (radix == 0) radix = detectRadix(text);
    // The empty test also catches a lone "-" or "0x". from_chars requires a base from 2 to 36.
    if (text.empty() || radix < 2 || radix > 36) return true;
    unsigned long long magnitude = 0;
    auto [end, ec] = std::from_chars(text.begin(), text.end(), magnitude, int(radix));
    if (ec != std::errc() || end != text.end()) return true;
    if constexpr (std::is_signed_v<T>) {
      using U = std::make_unsigned_t<T>;
      // A negative value may be one larger in magnitude: for an 8-bit T, "-128" is accepted (limit
      // 128) but "128" is not (limit 127).
      U limit = negative ? U(std::numeric_limits<T>::max()) + 1u
                         : U(std::numeric_limits<T>::max());
      if (magnitude > limit) return true;
      // The negation is done in the unsigned type because the magnitude of the smallest value does
      // not fit in T.
      result = negative ? T(U(0) - U(magnitude)) : T(magnitude);
    } else {
      if (magnitude > std::numeric_limits<T>::max()) return true;
      result = T(magnitude);
    }
    return false;
  }

  template <typename H> friend H AbslHashValue(H h, StringRef s) {
    // Hashes the characters, not the pointer, so equal text at different addresses gets the same
    // hash.
    return H::combine(std::move(h), std::string_view(s));
  }

private:
  // Strips the prefix from the caller's view and returns the radix. "0x1F" leaves "1F" with 16. A
  // bare leading zero does not mean octal: "010" is read as decimal 10.
  static constexpr unsigned detectRadix(StringRef &text) {
    if (text.consume_front("0x") || text.consume_front("0X")) return 16;
    if (text.consume_front("0b") || text.consume_front("0B")) return 2;
    if (text.consume_front("0o")) return 8;
    return 10;
  }

  const char *ptr = nullptr;
  size_t len = 0;
};

constexpr bool operator==(StringRef a, StringRef b) { return a.equals(b); }
constexpr bool operator!=(StringRef a, StringRef b) { return !a.equals(b); }
// The ordering operators follow compare, which treats bytes as unsigned, so "Z" sorts before "a"
// and bytes above 0x7F sort after ASCII.
constexpr bool operator<(StringRef a, StringRef b) { return a.compare(b) < 0; }
constexpr bool operator<=(StringRef a, StringRef b) { return a.compare(b) <= 0; }
constexpr bool operator>(StringRef a, StringRef b) { return a.compare(b) > 0; }
constexpr bool operator>=(StringRef a, StringRef b) { return a.compare(b) >= 0; }

inline std::string &operator+=(std::string &buffer, StringRef s) {
  return buffer.append(s.data(), s.size());
}
inline std::string operator+(StringRef a, StringRef b) {
  std::string result;
  // Reserving the total length up front means the two appends do not reallocate.
  result.reserve(a.size() + b.size());
  result.append(a.data(), a.size()).append(b.data(), b.size());
  return result;
}

} // namespace quarn

// Lets StringRef be a key in standard unordered containers, with the same hash as a
// std::string_view of equal text. Such a container stores only the view, so the characters must
// outlive the entry.
template <> struct std::hash<quarn::StringRef> {
  size_t operator()(quarn::StringRef s) const noexcept {
    return std::hash<std::string_view>()(std::string_view(s));
  }
};

#endif // QUARN_STRINGREF_H
