// Identity of uniqued storage, TypeIDs, interfaces

#include "TestHelpers.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/StorageUniquer.h"
#include "zolm/IR/ZolmContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace zolm;

namespace {

// Checks that asking again with equal parameters gives back the same object, also when several
// threads ask at once. The first tests use the getters of a context; later ones drive a
// StorageUniquer directly with small storage kinds, each registered under its TypeID before the
// first get. A get compares the key with what is stored and constructs a new object only if
// nothing matches. Other tests cover TypeIDs made from names and interfaces attached to an
// attribute kind at run time.
TEST(UniquingTest, EqualParametersGiveTheSameObject) {
  ZolmContext ctx;
  Type f32 = Float32Type::get(&ctx);
  EXPECT_EQ(VectorType::get({4, 4}, f32), VectorType::get({4, 4}, f32));
  EXPECT_NE(VectorType::get({4, 4}, f32), VectorType::get({4, 5}, f32));
  EXPECT_EQ(IntegerType::get(&ctx, 77), IntegerType::get(&ctx, 77));
  // The key is the text and not its address, so a literal and a temporary string meet in one
  // attribute.
  EXPECT_EQ(StringAttr::get(&ctx, "abc"), StringAttr::get(&ctx, std::string("abc")));
  EXPECT_EQ(ArrayAttr::get(&ctx, {UnitAttr::get(&ctx)}), ArrayAttr::get(&ctx, {UnitAttr::get(&ctx)}));
  // Another context owns other objects.
  ZolmContext other;
  EXPECT_NE(Type(Float32Type::get(&other)), f32);
  EXPECT_EQ(Float32Type::get(&other).getContext(), &other);
}

TEST(UniquingTest, ConcurrentGetsAgreeOnIdentity) {
  ZolmContext ctx;
  Type f32 = Float32Type::get(&ctx);
  constexpr int kThreads = 8, kShapes = 200;
  // One row per thread, with the vector types in slots 0 to 199 and the strings in 200 to 399. A
  // thread writes only to its own row, so the rows need no lock.
  std::vector<std::vector<const void *>> seen(kThreads, std::vector<const void *>(2 * kShapes));
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Counts this thread in and then waits for the others, so that the requests overlap instead
      // of running one thread after another.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Each thread walks the shapes in its own order so that misses race.
      for (int k = 0; k < kShapes; ++k) {
        // 7 and 200 share no factor, so k * 7 reaches each index exactly once and no slot stays
        // empty. Thread 0 visits 0, 7, 14 and so on, while thread 1 starts at 31.
        int i = (k * 7 + t * 31) % kShapes;
        seen[t][i] = VectorType::get({i + 1, 3}, f32).getAsOpaquePointer();
        seen[t][kShapes + i] =
            StringAttr::get(&ctx, "name" + std::to_string(i)).getAsOpaquePointer();
      }
    });
  }
  // The rows may be read only after the joins, which make the writes of the threads visible here.
  for (std::thread &thread : threads) thread.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  for (int i = 0; i < kShapes; ++i)
    EXPECT_EQ(seen[0][i], VectorType::get({i + 1, 3}, f32).getAsOpaquePointer());
}

TEST(UniquingTest, TypeIDsFromNames) {
  TypeID a = TypeID::getFromName("zolm::SubsetOpInterface");
  // The name is put together at run time, so the match must come from its characters and not from
  // a shared literal.
  EXPECT_EQ(a, TypeID::getFromName(std::string("zolm::") + "SubsetOpInterface"));
  EXPECT_NE(a, TypeID::getFromName("zolm::SubsetExtractionOpInterface"));
  EXPECT_NE(a, TypeID::get<int>());
  EXPECT_EQ(TypeID::get<VectorType>(), VectorType::getTypeID());
  EXPECT_EQ(TypeID::getFromOpaquePointer(a.getAsOpaquePointer()), a);
  EXPECT_FALSE(TypeID());
}

/// A storage with a destructor: the uniquer must run it exactly once.
struct CountedStorage : StorageUniquer::BaseStorage {
  using KeyTy = int;
  // Counts the living objects over all uniquers; a test can expect 0 only after its uniquer is
  // gone.
  static inline int live = 0;
  explicit CountedStorage(int value) : value(value) { ++live; }
  ~CountedStorage() { --live; }
  bool operator==(int key) const { return key == value; }
  static CountedStorage *construct(StorageUniquer::StorageAllocator &allocator, int key) {
    // The memory belongs to the allocator, so the destructor has to be called separately from
    // freeing it.
    return new (allocator.allocate<CountedStorage>()) CountedStorage(key);
  }
  int value;
};

TEST(UniquingTest, UniquerRunsStorageDestructorsAndCopiesKeys) {
  {
    StorageUniquer uniquer;
    TypeID kind = TypeID::get<CountedStorage>();
    uniquer.registerParametricStorageType<CountedStorage>(kind);
    int inits = 0;
    // Runs for newly constructed storage only: the keys 1, 1 and 2 lead to two calls.
    auto init = [&](CountedStorage *) { ++inits; };
    CountedStorage *a = uniquer.get<CountedStorage>(init, kind, 1);
    EXPECT_EQ(uniquer.get<CountedStorage>(init, kind, 1), a);
    EXPECT_NE(uniquer.get<CountedStorage>(init, kind, 2), a);
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(CountedStorage::live, 2);
    EXPECT_EQ(uniquer.getNumParametricStorages(), 2u);

    std::string source = "temporary";
    // The copy must live in the allocator's memory, since the source string is overwritten next.
    quarn::StringRef copy = uniquer.getAllocator().copyInto(quarn::StringRef(source));
    source.assign("overwritten");
    EXPECT_EQ(copy, "temporary");
    // The copy carries a terminating zero just past its size, which makes reading this position
    // valid.
    EXPECT_EQ(copy.data()[copy.size()], '\0');
  }
  EXPECT_EQ(CountedStorage::live, 0);
}

TEST(UniquingTest, ReserveKeepsStoredEntries) {
  StorageUniquer uniquer;
  TypeID kind = TypeID::get<CountedStorage>();
  uniquer.registerParametricStorageType<CountedStorage>(kind);
  std::vector<CountedStorage *> before;
  for (int i = 0; i < 100; ++i) before.push_back(uniquer.get<CountedStorage>({}, kind, i));
  // Making room for many more entries must leave the stored objects at their addresses, as the
  // pointers collected above are compared again below.
  uniquer.reserve<CountedStorage>(kind, 10000, 0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(uniquer.get<CountedStorage>({}, kind, i), before[i]);
  EXPECT_EQ(uniquer.getNumParametricStorages(), 100u);
}

/// Every key of a kind hashes alike: lookups must tell keys apart past an
/// equal hash (and so an equal tag), also after the table has grown.
template <int Kind> struct CollidingStorage : StorageUniquer::BaseStorage {
  using KeyTy = int;
  explicit CollidingStorage(int value) : value(value) {}
  bool operator==(int key) const { return key == value; }
  // Ignores the key on purpose, which leaves operator== as the only way to tell two entries apart.
  static quarn::hash_code hashKey(int) { return quarn::hash_code(42); }
  static CollidingStorage *construct(StorageUniquer::StorageAllocator &allocator, int key) {
    return new (allocator.allocate<CollidingStorage>()) CollidingStorage(key);
  }
  int value;
};

TEST(UniquingTest, EqualHashesStayApartThroughGrowth) {
  StorageUniquer uniquer;
  // The template argument serves only to give two distinct types, and so two TypeIDs, with the
  // same code.
  TypeID first = TypeID::get<CollidingStorage<0>>(), second = TypeID::get<CollidingStorage<1>>();
  uniquer.registerParametricStorageType<CollidingStorage<0>>(first);
  uniquer.registerParametricStorageType<CollidingStorage<1>>(second);
  constexpr int kKeys = 300;
  std::vector<const void *> made;
  for (int i = 0; i < kKeys; ++i) {
    // The two kinds alternate, so key i sits at 2 * i for the first and 2 * i + 1 for the second:
    // key 5 is found at 10 and 11.
    made.push_back(uniquer.get<CollidingStorage<0>>({}, first, i));
    made.push_back(uniquer.get<CollidingStorage<1>>({}, second, i));
  }
  for (int i = 0; i < kKeys; ++i) {
    CollidingStorage<0> *a = uniquer.get<CollidingStorage<0>>({}, first, i);
    EXPECT_EQ(a, made[2 * i]);
    EXPECT_EQ(a->value, i);
    EXPECT_EQ(uniquer.get<CollidingStorage<1>>({}, second, i), made[2 * i + 1]);
  }
  // Both were made from key 0, but different kinds never share an object.
  EXPECT_NE(made[0], made[1]);
  EXPECT_EQ(uniquer.getNumParametricStorages(), size_t(2 * kKeys));
}

TEST(UniquingTest, TypedAttrInterfaceAndExternalModels) {
  ZolmContext ctx;
  Type i32 = IntegerType::get(&ctx, 32);
  Attribute integer = IntegerAttr::get(i32, 7);
  Attribute string = StringAttr::get(&ctx, "s");
  ASSERT_TRUE(quarn::isa<TypedAttr>(integer));
  EXPECT_EQ(quarn::cast<TypedAttr>(integer).getType(), i32);
  EXPECT_FALSE(quarn::isa<TypedAttr>(string));
  EXPECT_FALSE(quarn::dyn_cast<TypedAttr>(string));

  // An external model attached at run time makes the kind implement it, in
  // this context only.
  struct StringTypeModel : TypedAttrTraits::ExternalModel<StringTypeModel, StringAttr> {
    // The attribute arrives as an argument, and its context supplies the type to return.
    Type getType(Attribute attr) const { return NoneType::get(attr.getContext()); }
  };
  StringAttr::attachInterface<TypedAttr, StringTypeModel>(ctx);
  // The attribute was created before the model was attached and still gains the interface, because
  // the lookup goes through its kind.
  ASSERT_TRUE(quarn::isa<TypedAttr>(string));
  EXPECT_EQ(quarn::cast<TypedAttr>(string).getType(), NoneType::get(&ctx));
  ZolmContext other;
  EXPECT_FALSE(quarn::isa<TypedAttr>(Attribute(StringAttr::get(&other, "s"))));
}

} // namespace
