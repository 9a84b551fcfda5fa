// XXH3-based hashing
#include "quarn/Hashing.h"
#include "quarn/StringMap.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

using namespace quarn;

namespace {

// A namespace that defines its own hash_value hides quarn's for unqualified
// calls, as in any library that adds overloads; bring them back.
using quarn::hash_value;

/// A handle hashed by identity through its own hash_value, as IR handles are.
struct Handle {
  const void *impl = nullptr;
  // Compares the same pointer that hash_value feeds to the hash. The two must change together,
  // since equal handles have to hash equal.
  bool operator==(const Handle &o) const { return impl == o.impl; }
};
// A const void * has no associated namespace, so argument-dependent lookup finds nothing for the
// inner call; it reaches quarn's overload through the using-declaration above.
hash_code hash_value(Handle h) { return hash_value(h.impl); }

TEST(Hashing, EqualInputsHashEqual) {
  std::string a = "vector", b = "vec";
  b += "tor"; // equal contents, different storage
  EXPECT_EQ(hash_value(StringRef(a)), hash_value(StringRef(b)));
  // An owning string and a view must agree, or looking up a std::string key by StringRef would
  // miss.
  EXPECT_EQ(hash_value(a), hash_value(StringRef(b)));
  std::vector<int64_t> v1 = {1, 2, 3}, v2 = {1, 2, 3};
  EXPECT_EQ(hash_value(ArrayRef<int64_t>(v1)), hash_value(ArrayRef<int64_t>(v2)));
  EXPECT_EQ(hash_combine_range(v1.begin(), v1.end()), hash_combine_range(v2.begin(), v2.end()));
  int x = 0, y = 0;
  EXPECT_EQ(hash_combine(1, &x, StringRef("s")), hash_combine(1, &x, StringRef("s")));
  // x and y are both 0, so a difference shows that pointers are hashed by address and not by what
  // they point to.
  EXPECT_NE(hash_combine(1, &x), hash_combine(1, &y));
  EXPECT_EQ(hash_combine(), hash_combine()); // the empty combination is fixed
  EXPECT_EQ(hash_value(std::make_pair(1, std::string("p"))), hash_value(std::make_pair(1, std::string("p"))));
  EXPECT_EQ(hash_value(std::optional<int>()), hash_value(std::optional<int>()));
}

TEST(Hashing, OrderAndNullsMatter) {
  // Each handle uses its own address as its identity, which gives distinct non-null pointers
  // without further objects.
  Handle h1{&h1}, h2{&h2}, null{};
  EXPECT_NE(hash_combine(h1, h2), hash_combine(h2, h1));
  EXPECT_NE(hash_combine(h1, null), hash_combine(null, h1));
  EXPECT_NE(hash_combine(h1), hash_combine(h1, null)); // a trailing null still counts
  std::vector<Handle> list = {h1, null, h2};
  std::vector<Handle> swapped = {h2, null, h1};
  EXPECT_NE(hash_combine_range(list.begin(), list.end()), hash_combine_range(swapped.begin(), swapped.end()));
  // Four int32 segment sizes hashed as 16 bytes.
  int32_t seg1[4] = {1, 0, 2, 1}, seg2[4] = {1, 0, 2, 1}, seg3[4] = {1, 2, 0, 1};
  // seg1 and seg2 are separate arrays, so the match comes from content. seg3 holds the same
  // numbers with the middle two swapped and must differ.
  EXPECT_EQ(hash_bytes(seg1, sizeof(seg1)), hash_bytes(seg2, sizeof(seg2)));
  EXPECT_NE(hash_bytes(seg1, sizeof(seg1)), hash_bytes(seg3, sizeof(seg3)));
  EXPECT_NE(hash_value(uint32_t(1)), hash_value(uint32_t(2)));
}

TEST(Hashing, LongRangesHashInChunksWithoutCollidingOnPrefixes) {
  std::vector<Handle> many;
  // Sized up front, so the 100 addresses stay valid while the handles refer to them.
  std::vector<int> anchors(100);
  for (int &a : anchors) many.push_back(Handle{&a});
  // Receives the hashes of 101 prefixes, from length 0 to 100; insert reports false as soon as one
  // repeats an earlier value.
  std::unordered_set<uint64_t> seen;
  // Every prefix length across the 32-element chunk boundaries hashes
  // differently.
  for (size_t n = 0; n <= many.size(); ++n)
    EXPECT_TRUE(seen.insert(hash_combine_range(many.begin(), many.begin() + ptrdiff_t(n))).second) << n;
}

TEST(Hashing, AdaptsToAbseilAndStdContainers) {
  absl::flat_hash_map<StringRef, int> byAbsl; // StringRef's own AbslHashValue
  std::string key = "key";
  byAbsl[StringRef(key)] = 1;
  EXPECT_EQ(byAbsl.count(StringRef("key")), 1u);
  // Handle has no AbslHashValue, so the hasher has to be named.
  absl::flat_hash_set<Handle, Hasher<Handle>> handles;
  Handle h{&key};
  handles.insert(h);
  EXPECT_TRUE(handles.contains(Handle{&key}));
  // Abseil accepts a lookup by another key type when both the hasher and the equality are
  // transparent, which is why std::equal_to<> is given as well. The find below then needs no
  // temporary std::string.
  absl::flat_hash_map<std::string, int, Hasher<>, std::equal_to<>> transparent;
  transparent["name"] = 3;
  EXPECT_EQ(transparent.find(StringRef("name"))->second, 3);
  absl::flat_hash_set<ArrayRef<int64_t>> shapes;
  std::vector<int64_t> s1 = {4, 8}, s2 = {4, 8};
  // The set stores a view of s1, not a copy, so s1 must outlive its use. The lookup through s2
  // matches by content.
  shapes.insert(ArrayRef<int64_t>(s1));
  EXPECT_TRUE(shapes.contains(ArrayRef<int64_t>(s2)));
  // No hasher is given, so this relies on std::hash being specialized for StringRef; the next set
  // does the same for hash_code.
  std::unordered_set<StringRef> stdSet = {StringRef("a")};
  EXPECT_EQ(stdSet.count(StringRef("a")), 1u);
  std::unordered_set<hash_code> codes = {hash_value(1)};
  EXPECT_EQ(codes.count(hash_value(1)), 1u);
}

/// A type hashable only through absl's protocol.
struct AbslOnly {
  int v;
  bool operator==(const AbslOnly &o) const { return v == o.v; }
  // Must combine the field that operator== compares. The state is moved in because combine
  // consumes it and returns the new one.
  template <typename H> friend H AbslHashValue(H h, const AbslOnly &a) { return H::combine(std::move(h), a.v); }
};

TEST(Hashing, FloatsByBitPatternAndAbslFallback) {
  EXPECT_EQ(hash_value(1.5), hash_value(1.5));
  // 0.0 == -0.0 is true although the sign bits differ. A table hashed this way needs bitwise key
  // equality too, or equal keys would land on different hashes.
  EXPECT_NE(hash_value(0.0), hash_value(-0.0));
  EXPECT_NE(hash_combine(0.0f), hash_combine(-0.0f));
  absl::flat_hash_set<AbslOnly, Hasher<AbslOnly>> set;
  set.insert(AbslOnly{3});
  EXPECT_TRUE(set.contains(AbslOnly{3}));
  EXPECT_EQ(Hasher<AbslOnly>()(AbslOnly{4}), Hasher<AbslOnly>()(AbslOnly{4}));
}

TEST(Hashing, StringMapsTakeAnyStringLikeKey) {
  StringMap<int> names;
  names["alias"] = 1;
  names.try_emplace(StringRef("map"), 2);
  std::string lookup = "map";
  EXPECT_EQ(names.find(StringRef(lookup))->second, 2);
  EXPECT_EQ(names.find(std::string_view("alias"))->second, 1);
  EXPECT_TRUE(names.contains("alias"));
  // A proper prefix of a stored key must not match, so the length counts as well.
  EXPECT_FALSE(names.contains(StringRef("alia")));
  StringSet used;
  EXPECT_TRUE(used.insert(std::string("x")).second);
  // The same text in another string type finds the existing entry, so nothing is inserted.
  EXPECT_FALSE(used.insert("x").second);
  EXPECT_TRUE(used.contains(StringRef("x")));
  EXPECT_EQ(used.count(std::string_view("y")), 0u);
}

} // namespace
