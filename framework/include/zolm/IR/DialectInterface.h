// Interfaces implemented by dialects
//
// A dialect interface is an object a dialect owns that answers questions for
// all of the dialect's ops at once (the inliner asks "may this op be
// inlined"). Define one as
//   class MyInterface : public DialectInterfaceBase<MyInterface> {
//   public:
//     using DialectInterfaceBase::DialectInterfaceBase;
//     virtual bool isLegal(Operation *) const { return false; }
//   };
// and let a dialect add a subclass with `addInterfaces<MyImpl>()`.

#ifndef ZOLM_IR_DIALECTINTERFACE_H
#define ZOLM_IR_DIALECTINTERFACE_H

#include "zolm/IR/TypeID.h"

namespace zolm {

class Dialect;
class ZolmContext;

class DialectInterface {
public:
  virtual ~DialectInterface();

  Dialect *getDialect() const { return dialect; }
  ZolmContext *getContext() const;
  TypeID getID() const { return interfaceID; }

protected:
  DialectInterface(Dialect *dialect, TypeID id) : dialect(dialect), interfaceID(id) {}

private:
  Dialect *dialect;
  TypeID interfaceID;
};

/// CRTP base: the interface's TypeID is that of ConcreteType, whatever
/// subclass a dialect instantiates.
template <typename ConcreteType> class DialectInterfaceBase : public DialectInterface {
public:
  using Base = DialectInterfaceBase<ConcreteType>;
  static TypeID getInterfaceID() { return TypeID::get<ConcreteType>(); }

  explicit DialectInterfaceBase(Dialect *dialect) : DialectInterface(dialect, getInterfaceID()) {}
};

} // namespace zolm

#endif // ZOLM_IR_DIALECTINTERFACE_H
