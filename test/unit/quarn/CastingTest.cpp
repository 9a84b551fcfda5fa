// isa/cast/dyn_cast and open RTTI
#include "quarn/Casting.h"
#include "quarn/RTTI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quarn;

namespace {

// A pointer hierarchy with a kind field
struct Shape {
  // Shape has no virtual functions, so this tag is the one record of an object's dynamic type;
  // each constructor must pass a value that its own classof accepts.
  enum Kind { KCircle, KSquare, KRoundedSquare } kind;
  explicit Shape(Kind k) : kind(k) {}
};
struct Circle : Shape {
  Circle() : Shape(KCircle) {}
  static bool classof(const Shape *s) { return s->kind == KCircle; }
};
struct Square : Shape {
  // The parameter lets RoundedSquare pass its own kind up through Square; a plain Square gets
  // KSquare.
  explicit Square(Kind k = KSquare) : Shape(k) {}
  // A base has to list the kinds of its subclasses too. A new kind derived from Square must be
  // added here, or isa<Square> would answer false for it.
  static bool classof(const Shape *s) { return s->kind == KSquare || s->kind == KRoundedSquare; }
};
struct RoundedSquare : Square {
  RoundedSquare() : Square(KRoundedSquare) {}
  static bool classof(const Shape *s) { return s->kind == KRoundedSquare; }
};

TEST(Casting, PointerHierarchy) {
  Circle circle;
  RoundedSquare rounded;
  // Going through Shape pointers hides the static types, so the checks below have to read kind.
  Shape *c = &circle, *r = &rounded;
  EXPECT_TRUE(isa<Circle>(c));
  EXPECT_FALSE(isa<Square>(c));
  // The extra parentheses stop the macro from splitting its argument at the template comma. With
  // several types one match is enough: Circle rejects KRoundedSquare, Square accepts it.
  EXPECT_TRUE((isa<Circle, Square>(r)));
  EXPECT_TRUE(isa<Square>(r) && isa<RoundedSquare>(r));
  EXPECT_EQ(cast<Circle>(c), &circle);
  EXPECT_EQ(dyn_cast<Square>(c), nullptr);
  Square *sq = dyn_cast<Square>(r);
  EXPECT_EQ(sq, &rounded);
  // Shape declares no classof, so this answer has to come from the static types alone.
  EXPECT_TRUE(isa<Shape>(sq)); // upcast is always true
  const Shape *constShape = r;
  const RoundedSquare *cr = cast<RoundedSquare>(constShape); // constness kept
  EXPECT_EQ(cr, &rounded);
  Shape *null = nullptr;
  EXPECT_FALSE(isa_and_nonnull<Circle>(null));
  EXPECT_EQ(dyn_cast_or_null<Circle>(null), nullptr);
  EXPECT_EQ(cast_or_null<Circle>(null), nullptr);
  EXPECT_EQ(dyn_cast_if_present<Circle>(c), &circle);
  Shape &ref = rounded;
  EXPECT_TRUE(isa<Square>(ref));
  Square &sqRef = cast<Square>(ref);
  EXPECT_EQ(&sqRef, &rounded);
}

// Value handles, as types/attributes/ops are
struct Storage {
  // 1 is accepted by IntAttr, 2 by FloatAttr, both by NumericAttr; other values match none of
  // them.
  int kind;
};
class Attr { // the base handle: nullable, compared by identity
public:
  Attr() = default;
  Attr(const Storage *impl) : impl(impl) {}
  explicit operator bool() const { return impl != nullptr; }
  bool operator==(const Attr &o) const { return impl == o.impl; }
  const Storage *impl = nullptr;
};
class IntAttr : public Attr {
public:
  using Attr::Attr;
  // Rewraps the same impl without checking its kind, so the check has to happen in classof before
  // a handle is built this way.
  IntAttr(Attr a) : Attr(a) {}
  // Reads through impl, so a null handle must be filtered out before this is called, as the
  // isa_and_nonnull and _or_null forms are expected to do.
  static bool classof(Attr a) { return a.impl->kind == 1; }
};
class FloatAttr : public Attr {
public:
  using Attr::Attr;
  FloatAttr(Attr a) : Attr(a) {}
  static bool classof(Attr a) { return a.impl->kind == 2; }
};
/// An interface handle over several kinds; no relation to IntAttr.
class NumericAttr : public Attr {
public:
  NumericAttr(Attr a) : Attr(a) {}
  // Attr's default constructor runs here, which leaves impl null.
  NumericAttr(std::nullptr_t) {}
  static bool classof(Attr a) { return a.impl->kind == 1 || a.impl->kind == 2; }
};

TEST(Casting, ValueHandles) {
  Storage intStorage{1}, floatStorage{2}, strStorage{3};
  Attr i(&intStorage), f(&floatStorage), s(&strStorage), null;
  EXPECT_TRUE(isa<IntAttr>(i));
  EXPECT_TRUE((isa<IntAttr, FloatAttr>(f)));
  EXPECT_FALSE((isa<IntAttr, FloatAttr>(s)));
  IntAttr asInt = cast<IntAttr>(i);
  EXPECT_EQ(asInt.impl, &intStorage);
  EXPECT_FALSE(dyn_cast<IntAttr>(f)); // a null handle
  EXPECT_TRUE(dyn_cast<FloatAttr>(f) == f);
  EXPECT_FALSE(isa_and_nonnull<IntAttr>(null));
  EXPECT_FALSE(dyn_cast_or_null<IntAttr>(null));
  EXPECT_FALSE(cast_or_null<IntAttr>(null));
  EXPECT_TRUE(isa<Attr>(asInt)); // upcast
  // Cast between sibling handle classes through the base.
  EXPECT_TRUE(isa<NumericAttr>(asInt));
  // IntAttr converts to its base Attr, from which NumericAttr is built. The impl pointer is copied
  // along, so the result still compares equal to i.
  NumericAttr numeric = cast<NumericAttr>(asInt);
  EXPECT_TRUE(numeric == i);
  EXPECT_FALSE(dyn_cast<NumericAttr>(s)); // null through To(nullptr)
}

// Op handles built from a raw pointer
struct Operation {
  int opcode;
};
class ExtractOp {
public:
  ExtractOp() = default;
  ExtractOp(Operation *op) : op(op) {}
  // Takes the raw pointer rather than a handle, and dereferences it, so op must not be null.
  static bool classof(Operation *op) { return op->opcode == 7; }
  explicit operator bool() const { return op != nullptr; }
  Operation *getOperation() const { return op; }

private:
  Operation *op = nullptr;
};

TEST(Casting, OpHandlesFromOperationPointers) {
  Operation extract{7}, other{8};
  Operation *p = &extract, *q = &other, *null = nullptr;
  ExtractOp e = dyn_cast<ExtractOp>(p);
  ASSERT_TRUE(e);
  EXPECT_EQ(e.getOperation(), &extract);
  EXPECT_FALSE(dyn_cast<ExtractOp>(q));
  EXPECT_TRUE(isa<ExtractOp>(p));
  EXPECT_EQ(cast<ExtractOp>(p).getOperation(), &extract);
  EXPECT_FALSE(dyn_cast_or_null<ExtractOp>(null));
  EXPECT_FALSE(isa_and_nonnull<ExtractOp>(null));
}

#ifndef NDEBUG
// Needs a build without NDEBUG, since assert() expands to nothing when that macro is defined and
// no death would follow.
TEST(CastingDeathTest, NullAndMismatchAssert) {
  Shape *null = nullptr;
  Circle circle;
  Shape *c = &circle;
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end this test. The
  // string is a pattern searched for in the child's stderr.
  EXPECT_DEATH((void)isa<Circle>(null), "isa<> used on a null value");
  EXPECT_DEATH((void)cast<Square>(c), "incompatible kind");
  EXPECT_DEATH((void)dyn_cast<Circle>(null), "null value");
}
#endif

// Open hierarchies through RTTIExtends
class Resource : public RTTIExtends<Resource, RTTIRoot> {
public:
  // The address of ID identifies the class, not its value. Each class needs its own: without one,
  // BlobResource::ID would name the member inherited from Resource and the two would share an
  // identity.
  static char ID;
};
class BlobResource : public RTTIExtends<BlobResource, Resource> {
public:
  static char ID;
};
class TextResource : public RTTIExtends<TextResource, Resource> {
public:
  static char ID;
};
char Resource::ID = 0;
char BlobResource::ID = 0;
char TextResource::ID = 0;

TEST(RTTI, IdentityAndAncestry) {
  std::unique_ptr<RTTIRoot> blob = std::make_unique<BlobResource>();
  EXPECT_EQ(blob->dynamicClassID(), BlobResource::classID());
  EXPECT_EQ(BlobResource::classID(), &BlobResource::ID);
  EXPECT_TRUE(blob->isA(BlobResource::classID()));
  // BlobResource extends Resource, which extends RTTIRoot, so both ancestors match; TextResource
  // is a sibling under the same parent and does not.
  EXPECT_TRUE(blob->isA<Resource>());
  EXPECT_TRUE(blob->isA<RTTIRoot>());
  EXPECT_FALSE(blob->isA<TextResource>());
  EXPECT_NE(Resource::classID(), RTTIRoot::classID());
  EXPECT_TRUE(isa<Resource>(blob.get()));
  EXPECT_EQ(dyn_cast<TextResource>(blob.get()), nullptr);
  EXPECT_NE(dyn_cast<BlobResource>(blob.get()), nullptr);
  Resource plain;
  // Ancestry runs one way: a plain Resource is not one of its own subclasses.
  EXPECT_FALSE(plain.isA<BlobResource>());
  EXPECT_TRUE(plain.isA<Resource>());
}

} // namespace
