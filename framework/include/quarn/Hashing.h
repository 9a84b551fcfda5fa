// 64-bit XXH3-based hashing
//
// `hash_value(x)` hashes one value, `hash_combine(a, b, ...)` hashes a
// sequence in order, `hash_combine_range` a range. All are XXH3-64 based and
// deterministic within a build; only "equal inputs hash equal" is promised.
//
// A type becomes hashable by providing `hash_code hash_value(const T &)` in
// its own namespace (found by argument-dependent lookup). `quarn::Hasher<T>`
// adapts that to the std/absl hasher protocol, so such types can key
// `absl::flat_hash_map` and `std::unordered_map`.

#ifndef QUARN_HASHING_H
#define QUARN_HASHING_H

#include "quarn/ArrayRef.h"
#include "quarn/StringRef.h"

#include <absl/hash/hash.h>
#include <xxhash.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quarn {

class hash_code {
public:
  constexpr hash_code() = default;
  constexpr hash_code(uint64_t value) : value_(value) {}
  constexpr operator uint64_t() const { return value_; }
  constexpr uint64_t value() const { return value_; }
  friend constexpr bool operator==(hash_code a, hash_code b) { return a.value_ == b.value_; }
  friend constexpr bool operator!=(hash_code a, hash_code b) { return a.value_ != b.value_; }
  friend constexpr hash_code hash_value(hash_code code) { return code; }
  template <typename H> friend H AbslHashValue(H h, hash_code code) {
    return H::combine(std::move(h), code.value_);
  }

private:
  uint64_t value_ = 0;
};

inline hash_code hash_bytes(const void *data, size_t size) {
  return hash_code(XXH3_64bits(data, size));
}

template <typename T>
std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, hash_code> hash_value(T value) {
  uint64_t v = uint64_t(value);
  return hash_bytes(&v, sizeof(v));
}
/// Floating-point values hash by bit pattern, so +0.0 and -0.0 differ.
template <typename T>
std::enable_if_t<std::is_floating_point_v<T>, hash_code> hash_value(T value) {
  unsigned char bytes[sizeof(T)] = {};
  std::memcpy(bytes, &value, sizeof(T) > 10 ? 10 : sizeof(T)); // skip long double padding
  return hash_bytes(bytes, sizeof(T) > 10 ? 10 : sizeof(T));
}
template <typename T> hash_code hash_value(const T *ptr) {
  uintptr_t v = reinterpret_cast<uintptr_t>(ptr);
  return hash_bytes(&v, sizeof(v));
}
inline hash_code hash_value(std::nullptr_t) { return hash_value(uintptr_t(0)); }
inline hash_code hash_value(StringRef s) { return hash_bytes(s.data(), s.size()); }
inline hash_code hash_value(const std::string &s) { return hash_bytes(s.data(), s.size()); }
template <typename T> hash_code hash_value(ArrayRef<T> values);
template <typename T> hash_code hash_value(const SmallVectorImpl<T> &values);
template <typename T, typename U> hash_code hash_value(const std::pair<T, U> &pair);
template <typename... Ts> hash_code hash_value(const std::tuple<Ts...> &tuple);
template <typename T> hash_code hash_value(const std::optional<T> &value);

namespace detail {
/// The 64-bit word a value contributes to a combination: integers and
/// pointers contribute themselves (XXH3 mixes them), everything else its
/// hash_value.
template <typename T> uint64_t hashWord(const T &value) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return uint64_t(value);
  else if constexpr (std::is_floating_point_v<T>)
    return uint64_t(hash_value(value));
  else if constexpr (std::is_pointer_v<T>)
    return uint64_t(reinterpret_cast<uintptr_t>(value));
  else if constexpr (std::is_same_v<T, hash_code>)
    return value.value();
  else {
    using quarn::hash_value;
    return uint64_t(hash_value(value));
  }
}

template <typename It> hash_code hashRangeWords(It first, It last) {
  // Hash in chunks, chaining each chunk's hash as the next seed, so any range
  // is hashed without allocating.
  constexpr size_t chunk = 32;
  uint64_t words[chunk];
  uint64_t seed = 0;
  size_t n = 0, total = 0;
  for (; first != last; ++first) {
    words[n++] = hashWord(*first);
    if (n == chunk) {
      seed = XXH3_64bits_withSeed(words, sizeof(words), seed);
      total += n;
      n = 0;
    }
  }
  total += n;
  if (n || total == 0) seed = XXH3_64bits_withSeed(words, n * sizeof(uint64_t), seed);
  return hash_code(seed);
}
} // namespace detail

/// Hashes the values in order. The empty combination is a fixed value.
template <typename... Ts> hash_code hash_combine(const Ts &...values) {
  if constexpr (sizeof...(Ts) == 0) {
    return hash_code(XXH3_64bits(nullptr, 0));
  } else {
    const uint64_t words[] = {detail::hashWord(values)...};
    return hash_bytes(words, sizeof(words));
  }
}

/// Hashes [first, last). Contiguous ranges of integers are hashed as bytes.
template <typename It> hash_code hash_combine_range(It first, It last) {
  using V = std::remove_cv_t<std::remove_reference_t<decltype(*first)>>;
  if constexpr (std::is_pointer_v<It> && std::is_integral_v<V> && !std::is_same_v<V, bool>) {
    return hash_bytes(first, size_t(last - first) * sizeof(V));
  } else {
    return detail::hashRangeWords(first, last);
  }
}
template <typename Range> hash_code hash_combine_range(const Range &range) {
  return hash_combine_range(std::begin(range), std::end(range));
}

template <typename T> hash_code hash_value(ArrayRef<T> values) {
  return hash_combine_range(values.begin(), values.end());
}
template <typename T> hash_code hash_value(const SmallVectorImpl<T> &values) {
  return hash_combine_range(values.begin(), values.end());
}
template <typename T, typename U> hash_code hash_value(const std::pair<T, U> &pair) {
  return hash_combine(pair.first, pair.second);
}
template <typename... Ts> hash_code hash_value(const std::tuple<Ts...> &tuple) {
  return std::apply([](const auto &...v) { return hash_combine(v...); }, tuple);
}
template <typename T> hash_code hash_value(const std::optional<T> &value) {
  return value ? hash_combine(true, *value) : hash_combine(false);
}

namespace detail {
template <typename T>
concept HasHashValue = requires(const T &value) { hash_value(value); };
} // namespace detail

/// std/absl hasher over `hash_value`: `absl::flat_hash_map<K, V, Hasher<K>>`.
/// Types without a `hash_value` fall back to absl's own hashing.
template <typename T = void> struct Hasher {
  size_t operator()(const T &value) const {
    if constexpr (detail::HasHashValue<T>) {
      using quarn::hash_value;
      return size_t(hash_value(value));
    } else {
      return absl::Hash<T>()(value);
    }
  }
};
/// Transparent form, for heterogeneous lookup (for example a map keyed by
/// std::string looked up with StringRef). Everything string-like, C strings
/// and literals included, hashes by its characters so that equal keys of
/// different types hash equal.
template <> struct Hasher<void> {
  using is_transparent = void;
  template <typename T> size_t operator()(const T &value) const {
    if constexpr (std::is_convertible_v<const T &, StringRef>) {
      return size_t(hash_value(StringRef(value)));
    } else {
      using quarn::hash_value;
      return size_t(hash_value(value));
    }
  }
};

} // namespace quarn

template <> struct std::hash<quarn::hash_code> {
  size_t operator()(quarn::hash_code code) const noexcept { return size_t(code.value()); }
};

#endif // QUARN_HASHING_H
