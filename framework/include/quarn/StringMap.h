// Maps and sets keyed by strings
//
// Hash containers that own std::string keys and accept any string-like key
// for lookup (StringRef, std::string_view, C strings) without building a
// temporary std::string. (The system's absl::string_view is a separate type
// from std::string_view, so absl's own heterogeneous string hashing does not
// take StringRef.)

#ifndef QUARN_STRINGMAP_H
#define QUARN_STRINGMAP_H

#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <functional>
#include <string>

namespace quarn {

/// Hashes every string-like type by its characters.
struct StringHasher {
  using is_transparent = void;
  size_t operator()(StringRef s) const { return size_t(hash_value(s)); }
};
/// Compares every string-like type by its characters.
struct StringEqual {
  using is_transparent = void;
  bool operator()(StringRef a, StringRef b) const { return a == b; }
};

template <typename V> using StringMap = absl::flat_hash_map<std::string, V, StringHasher, StringEqual>;
using StringSet = absl::flat_hash_set<std::string, StringHasher, StringEqual>;

} // namespace quarn

#endif // QUARN_STRINGMAP_H
