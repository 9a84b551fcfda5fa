// SmallVector, ArrayRef, SetVector, bit vectors
//
// Element lifetimes are tracked with a counting type so that leaks, double
// destruction and use of moved-from storage show up (also under ASan).

#include "quarn/ArrayRef.h"
#include "quarn/BitVector.h"
#include "quarn/SetVector.h"
#include "quarn/SmallVector.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace quarn;

namespace {

/// A string-holding element that counts live instances.
struct Tracked {
  // Constructors add one, the destructor takes one away, and assignment leaves the count alone
  // because it creates no object. It is shared by all tests, so each must bring it back to zero.
  static inline int live = 0;
  std::string text;
  Tracked() : text("default") { ++live; }
  Tracked(const char *t) : text(t) { ++live; }
  Tracked(std::string t) : text(std::move(t)) { ++live; }
  Tracked(const Tracked &o) : text(o.text) { ++live; }
  // A moved-from element is still alive and counted until it is destroyed. The marker text makes a
  // container that reads it afterwards fail a comparison, where std::string alone would leave an
  // unspecified value.
  Tracked(Tracked &&o) noexcept : text(std::move(o.text)) { ++live; o.text = "moved-from"; }
  Tracked &operator=(const Tracked &) = default;
  // Moving an element onto itself ends with the text "moved-from", so a container that shifts an
  // element into its own slot is caught as well.
  Tracked &operator=(Tracked &&o) noexcept {
    text = std::move(o.text);
    o.text = "moved-from";
    return *this;
  }
  ~Tracked() { --live; }
  bool operator==(const Tracked &o) const { return text == o.text; }
};

// Copies the strings out, so the result adds nothing to Tracked::live and stays valid when the
// vector changes or dies.
template <typename Vec> std::vector<std::string> texts(const Vec &v) {
  std::vector<std::string> out;
  for (const auto &e : v) out.push_back(e.text);
  return out;
}
using Strings = std::vector<std::string>;

class SmallVectorTest : public ::testing::Test {
protected:
  // Runs after the test body's locals are destroyed. A positive count means elements were leaked,
  // a negative one that some were destroyed twice.
  void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "elements leaked or destroyed twice"; }
};

TEST_F(SmallVectorTest, GrowsFromInlineToHeapKeepingElements) {
  SmallVector<Tracked, 2> v;
  EXPECT_EQ(v.capacity(), 2u);
  for (int i = 0; i < 40; ++i) v.emplace_back(std::to_string(i));
  ASSERT_EQ(v.size(), 40u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v[i].text, std::to_string(i));
  // Each reallocation on the way to 40 must have destroyed the elements it moved out of the old
  // buffer, or the count would be higher.
  EXPECT_EQ(Tracked::live, 40);
}

TEST_F(SmallVectorTest, AppendingOwnElementsSurvivesReallocation) {
  // Two elements fill the inline capacity, so the next push_back has to reallocate.
  SmallVector<Tracked, 2> v = {"a", "b"};
  v.push_back(v[0]);           // grows while reading from the old buffer
  v.emplace_back(v.back());
  // The vector is {a, b, a, a} here, so v[3] is "a". Inserting at the front shifts the very
  // element being read, so its value must be secured before the shift.
  v.insert(v.begin(), v[3]);   // insert an element of the vector itself
  EXPECT_EQ(texts(v), (Strings{"a", "a", "b", "a", "a"}));
  v.append(v.begin(), v.end()); // append a copy of itself
  EXPECT_EQ(texts(v), (Strings{"a", "a", "b", "a", "a", "a", "a", "b", "a", "a"}));
  // Five copies of v[2], which is "b", on top of the ten elements make 15.
  v.append(5, v[2]);
  EXPECT_EQ(v.size(), 15u);
  EXPECT_EQ(v.back().text, "b");
  SmallVector<int, 1> ints = {7};
  // Both calls take their fill value by reference from inside the vector: resize outgrows the
  // single inline slot, and assign overwrites the storage that ints[1] lives in.
  ints.resize(3, ints[0]);
  ints.assign(40, ints[1]);
  EXPECT_EQ(ints.size(), 40u);
  EXPECT_EQ(ints[39], 7);
}

TEST_F(SmallVectorTest, InsertAndErase) {
  SmallVector<Tracked, 4> v = {"a", "b", "c"};
  // The three single-position inserts give {a, x, b, c}, then {a, x, b, c, z}, then {n, n, a, x,
  // b, c, z}; the fifth element already exceeds the inline capacity of 4.
  v.insert(v.begin() + 1, "x");
  v.insert(v.end(), "z");
  v.insert(v.begin(), 2, Tracked("n"));
  Strings more = {"p", "q", "r", "s"};
  SmallVector<Tracked> extra(more.begin(), more.end());
  // Index 3 is just after "a", so p to s land between "a" and "x".
  v.insert(v.begin() + 3, extra.begin(), extra.end());
  v.insert(v.begin() + 2, {Tracked("i"), Tracked("j")});
  EXPECT_EQ(texts(v), (Strings{"n", "n", "i", "j", "a", "p", "q", "r", "s", "x", "b", "c", "z"}));
  EXPECT_EQ(v.erase(v.begin())->text, "n");
  // After the first erase the vector is {n, i, j, a, p, q, r, s, x, b, c, z}. The range [3, 8)
  // removes a to s, and the returned iterator points at the element that followed them, "x".
  auto it = v.erase(v.begin() + 3, v.begin() + 8);
  EXPECT_EQ(it->text, "x");
  EXPECT_EQ(texts(v), (Strings{"n", "i", "j", "x", "b", "c", "z"}));
  EXPECT_EQ(v.pop_back_val().text, "z");
  v.erase(v.begin(), v.end());
  EXPECT_TRUE(v.empty());
}

TEST_F(SmallVectorTest, ResizeAssignAndTruncate) {
  SmallVector<Tracked, 2> v;
  v.resize(5);
  EXPECT_EQ(texts(v), Strings(5, "default"));
  v.resize(2);
  // The fill value applies to new slots alone: the two survivors of the shrink keep "default".
  v.resize(4, Tracked("f"));
  EXPECT_EQ(texts(v), (Strings{"default", "default", "f", "f"}));
  v.assign(3, Tracked("g"));
  EXPECT_EQ(texts(v), Strings(3, "g"));
  v.assign({Tracked("h")});
  EXPECT_EQ(texts(v), Strings{"h"});
  v.truncate(0);
  EXPECT_TRUE(v.empty());
  v.reserve(100);
  EXPECT_GE(v.capacity(), 100u);
  v.clear();
}

TEST_F(SmallVectorTest, CopyMoveAndSwapAcrossInlineAndHeap) {
  auto make = [](int n) {
    SmallVector<Tracked, 3> v;
    for (int i = 0; i < n; ++i) v.emplace_back(std::to_string(i));
    return v;
  };
  // The sizes sit around the inline capacity of 3: empty, partly filled, exactly full and on the
  // heap. The 16 pairs thus mix inline and heap storage on both sides.
  for (int n : {0, 2, 3, 10}) {
    for (int m : {0, 1, 3, 12}) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(m));
      SmallVector<Tracked, 3> a = make(n), b = make(m);
      Strings ta = texts(a), tb = texts(b);
      // From here on a holds tb and b holds ta, which is why the later checks compare with tb.
      a.swap(b);
      EXPECT_EQ(texts(a), tb);
      EXPECT_EQ(texts(b), ta);
      SmallVector<Tracked, 3> c(a); // copy
      EXPECT_EQ(texts(c), tb);
      // With m = 3 the elements fit inline in c but not in d, so d needs a heap buffer of its own
      // although c has none to give.
      SmallVector<Tracked, 1> d(std::move(c)); // move into a different N
      EXPECT_EQ(texts(d), tb);
      EXPECT_TRUE(c.empty());
      c.emplace_back("reuse"); // a moved-from vector is usable
      EXPECT_EQ(texts(c), Strings{"reuse"});
      b = a;
      EXPECT_EQ(texts(b), tb);
      b = std::move(d);
      EXPECT_EQ(texts(b), tb);
      // SmallVectorImpl leaves out the inline count, so code can assign through it without knowing
      // N.
      SmallVectorImpl<Tracked> &impl = a;
      impl = std::move(b);
      EXPECT_EQ(texts(a), tb);
      SmallVector<Tracked, 3> &alias = a;
      // An assignment that cleared the destination before copying would lose the elements here.
      a = alias; // self-assignment keeps the contents
      EXPECT_EQ(texts(a), tb);
    }
  }
}

TEST_F(SmallVectorTest, ZeroInlineCapacityAndDefaultCapacity) {
  SmallVector<Tracked, 0> v;
  EXPECT_EQ(v.capacity(), 0u);
  v.emplace_back("x");
  SmallVector<Tracked, 0> w(std::move(v));
  EXPECT_EQ(texts(w), Strings{"x"});
  SmallVector<Tracked, 0> empty;
  w = std::move(empty); // an empty source has no buffer to hand over
  EXPECT_TRUE(w.empty());
  // Giving both vectors an element afterwards shows that the move left them with separate storage.
  w.emplace_back("y");
  empty.emplace_back("z");
  EXPECT_EQ(texts(w), Strings{"y"});
  EXPECT_EQ(texts(empty), Strings{"z"});
  // The default inline count keeps the object around 64 bytes.
  EXPECT_LE(sizeof(SmallVector<int64_t>), 64u);
  EXPECT_GE(SmallVector<int64_t>().capacity(), 4u);
  // One element of 200 bytes already exceeds 64, yet one inline slot is still kept.
  EXPECT_EQ((SmallVector<std::array<char, 200>>().capacity()), 1u);
}

TEST_F(SmallVectorTest, ComparisonAndConstructionFromRanges) {
  std::vector<int64_t> src = {3, 1, 2};
  SmallVector<int64_t, 2> a(src.begin(), src.end());
  SmallVector<int64_t> b{ArrayRef<int64_t>(src)};
  EXPECT_TRUE(a == b);
  b.push_back(0);
  EXPECT_TRUE(a != b);
  // {3, 1, 2} is a proper prefix of {3, 1, 2, 0}, and lexicographic order puts the prefix first.
  EXPECT_TRUE(a < b);
  SmallVector<int64_t> c;
  c.append(ArrayRef<int64_t>(src));
  c.append({9, 8});
  EXPECT_EQ(c.size(), 5u);
  EXPECT_EQ(c[4], 8);
}

TEST(ArrayRef, ViewsOverEveryContainerAndSlices) {
  std::vector<int64_t> vec = {1, 2, 3, 4, 5};
  SmallVector<int64_t, 2> small = {1, 2, 3, 4, 5};
  std::array<int64_t, 5> arr = {1, 2, 3, 4, 5};
  int64_t carr[] = {1, 2, 3, 4, 5};
  int64_t single = 7;
  // The entries reach the same five values through different conversions. None owns its elements,
  // so the containers above must outlive the views and not reallocate meanwhile.
  ArrayRef<int64_t> views[] = {vec, small, arr, carr, ArrayRef<int64_t>(vec.data(), 5),
                               ArrayRef<int64_t>(vec.data(), vec.data() + 5)};
  for (ArrayRef<int64_t> v : views) {
    EXPECT_TRUE(v.equals({1, 2, 3, 4, 5}));
    // The arguments are start and length: skip one, keep three.
    EXPECT_EQ(v.slice(1, 3).vec(), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(v.drop_front(2).front(), 3);
    EXPECT_EQ(v.drop_back(2).back(), 3);
    EXPECT_EQ(v.take_front(2).size(), 2u);
    // Asking for more than there is gives the whole view.
    EXPECT_EQ(v.take_front(10).size(), 5u);
    EXPECT_EQ(v.take_back(1).front(), 5);
    EXPECT_TRUE(v == ArrayRef<int64_t>(small));
    EXPECT_TRUE(v == small);
  }
  ArrayRef<int64_t> one(single);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], 7);
  EXPECT_TRUE(ArrayRef<int64_t>().empty());
  EXPECT_TRUE(ArrayRef<int64_t>(std::nullopt).empty());
  auto check = [](ArrayRef<int64_t> list) { return list.size(); };
  // The array behind a braced list lives until the end of the full expression. The callee can read
  // the view, but must not keep it.
  EXPECT_EQ(check({4, 5, 6}), 3u);
  EXPECT_EQ(ArrayRef(vec).size(), 5u); // deduction guide

  MutableArrayRef<int64_t> mut(small);
  mut[0] = 10;
  // The slice covers elements 1 and 2, so its index 1 is small[2].
  mut.slice(1, 2)[1] = 30;
  // Three elements are dropped, so this zeroes indexes 3 and 4 of small.
  for (int64_t &x : mut.drop_front(3)) x = 0;
  EXPECT_EQ(small[0], 10);
  EXPECT_EQ(small[2], 30);
  EXPECT_EQ(small[4], 0);

  int64_t target = 1;
  std::vector<int64_t *> ptrs = {&target};
  // Adds const to what the pointers refer to.
  ArrayRef<const int64_t *> constPtrs = ArrayRef<int64_t *>(ptrs);
  EXPECT_EQ(constPtrs[0], &target);
}

TEST(SetVector, KeepsInsertionOrderAndUniqueness) {
  SetVector<int64_t> s;
  EXPECT_TRUE(s.insert(5));
  EXPECT_TRUE(s.insert(1));
  EXPECT_FALSE(s.insert(5));
  EXPECT_TRUE(s.insert(3));
  std::vector<int64_t> more = {1, 9, 3};
  // 1 and 3 are already present and keep their places; 9 alone is added.
  s.insert(more.begin(), more.end());
  EXPECT_EQ(s.getArrayRef().vec(), (std::vector<int64_t>{5, 1, 3, 9}));
  EXPECT_TRUE(s.contains(9));
  EXPECT_EQ(s.count(2), 0u);
  EXPECT_EQ(s[2], 3);
  EXPECT_TRUE(s.remove(1));
  EXPECT_FALSE(s.remove(1));
  EXPECT_FALSE(s.contains(1));
  EXPECT_TRUE(s.insert(1)); // re-inserted at the end
  EXPECT_EQ(s.back(), 1);
  // The set is {5, 3, 9, 1} here; 5 and 9 go and the rest keep their order. True reports that
  // something was removed.
  EXPECT_TRUE(s.remove_if([](int64_t x) { return x > 4; }));
  EXPECT_EQ(s.getArrayRef().vec(), (std::vector<int64_t>{3, 1}));
  EXPECT_FALSE(s.contains(9));
  EXPECT_EQ(s.pop_back_val(), 1);
  EXPECT_FALSE(s.contains(1));
  // One element, 3, is left to hand over. The membership part must be emptied along with the
  // order, which the contains check below confirms.
  SmallVector<int64_t, 0> taken = s.takeVector();
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(s.contains(3));
  SetVector<std::string> strings = {"b", "a", "b"};
  EXPECT_EQ(strings.size(), 2u);
  EXPECT_EQ(strings.front(), "b");
}

TEST(SmallBitVector, SetTestCountAcrossWordBoundaries) {
  // 63, 64 and 65 bits fall just short of, exactly on and just past a 64-bit word; 200 ends
  // partway through a word, and 0 has no bits.
  for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(200)}) {
    SCOPED_TRACE(n);
    SmallBitVector bits(n);
    EXPECT_EQ(bits.size(), n);
    EXPECT_FALSE(bits.any());
    EXPECT_EQ(bits.count(), 0u);
    for (size_t i = 0; i < n; i += 3) bits.set(i);
    // Rounds n / 3 up, as index 0 is set as well: for n = 65 the indexes 0, 3, ..., 63 make 22,
    // and 67 / 3 is 22.
    size_t expected = (n + 2) / 3;
    EXPECT_EQ(bits.count(), expected);
    EXPECT_EQ(bits.any(), n > 0);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(bits.test(i), i % 3 == 0);
    size_t seen = 0;
    for (size_t i : bits.set_bits()) {
      EXPECT_EQ(i % 3, 0u);
      ++seen;
    }
    EXPECT_EQ(seen, expected);
    bits.flip();
    EXPECT_EQ(bits.count(), n - expected); // flip must not set bits past the size
    bits.set();
    // Holds for n = 0 too, where all() is true because there is no bit to contradict it.
    EXPECT_EQ(bits.all(), true);
    EXPECT_EQ(bits.count(), n);
    bits.reset();
    EXPECT_TRUE(bits.none());
  }
  SmallBitVector grow(3, true);
  // Growing with true must fill the rest of the old word as well as the new one: 3 + 67 = 70.
  grow.resize(70, true);
  EXPECT_EQ(grow.count(), 70u);
  grow.resize(2);
  grow.resize(66);
  EXPECT_EQ(grow.count(), 2u); // shrinking drops bits for good
  grow[65] = true;
  EXPECT_TRUE(grow[65]);
  EXPECT_EQ(grow.find_first(), 0);
  // The search starts after the given index. Bits 0, 1 and 65 are set, so 65 is next.
  EXPECT_EQ(grow.find_next(2), 65);
  SmallBitVector other(66);
  other.set(10);
  // {0, 1, 65} joined with {10} has four bits; the intersection below leaves just bit 10.
  grow |= other;
  EXPECT_EQ(grow.count(), 4u);
  grow &= other;
  EXPECT_EQ(grow.count(), 1u);
  EXPECT_TRUE(grow == other);
}

} // namespace
