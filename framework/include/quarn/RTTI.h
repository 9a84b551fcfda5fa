// Open class hierarchies with their own RTTI
//
// For hierarchies that any library may extend. Each class has a one-byte
// static `ID` whose address is its identity:
//
//   class MyBase : public RTTIExtends<MyBase, RTTIRoot> { public: static char ID; };
//   class MyDerived : public RTTIExtends<MyDerived, MyBase> { public: static char ID; };
//   char MyBase::ID = 0; char MyDerived::ID = 0;   // in one source file
//
// `isA(id)` holds for the object's own class, every base up to the root, and
// the root; `isa`/`dyn_cast` from Casting.h work through `classof`.

#ifndef QUARN_RTTI_H
#define QUARN_RTTI_H

namespace quarn {

class RTTIRoot {
public:
  virtual ~RTTIRoot() = default;

  static const void *classID() { return &ID; }
  /// The identity of the object's most derived class.
  virtual const void *dynamicClassID() const = 0;
  virtual bool isA(const void *classID) const { return classID == RTTIRoot::classID(); }
  template <typename QueryT> bool isA() const { return isA(QueryT::classID()); }
  static bool classof(const RTTIRoot *) { return true; }

private:
  /// Pins the vtable to one object file.
  virtual void anchor();
  static char ID;
};

template <typename ThisT, typename ParentT> class RTTIExtends : public ParentT {
public:
  using ParentT::ParentT;

  static const void *classID() { return &ThisT::ID; }
  const void *dynamicClassID() const override { return &ThisT::ID; }
  bool isA(const void *classID) const override {
    return classID == RTTIExtends::classID() || ParentT::isA(classID);
  }
  using ParentT::isA;
  static bool classof(const RTTIRoot *object) { return object->isA<ThisT>(); }
};

} // namespace quarn

#endif // QUARN_RTTI_H
