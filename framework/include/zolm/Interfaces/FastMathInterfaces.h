// Ops with fast-math flags
//
// `arith::ArithFastMathInterface`: an op that carries fast-math flags in an
// inherent attribute, by default named "fastmath". The flags' attribute
// class belongs to the arith dialect; here it is a plain Attribute.

#ifndef ZOLM_INTERFACES_FASTMATHINTERFACES_H
#define ZOLM_INTERFACES_FASTMATHINTERFACES_H

#include "zolm/IR/Operation.h"
#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/StringRef.h"

namespace zolm {
namespace arith {

struct ArithFastMathInterfaceTraits {
  struct Concept {
    Attribute (*getFastMathFlagsAttr)(const Concept *, Operation *);
    quarn::StringRef (*getFastMathAttrName)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&flags, &name} {}
    static Attribute flags(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getFastMathFlagsAttr();
    }
    static quarn::StringRef name(const Concept *, Operation *) {
      return ConcreteOp::getFastMathAttrName();
    }
  };
};

class ArithFastMathInterface
    : public OpInterface<ArithFastMathInterface, ArithFastMathInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  /// The flags attribute (null when absent).
  Attribute getFastMathFlagsAttr() const { return getImpl()->getFastMathFlagsAttr(getImpl(), getOperation()); }
  quarn::StringRef getFastMathAttrName() const { return getImpl()->getFastMathAttrName(getImpl(), getOperation()); }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    static quarn::StringRef getFastMathAttrName() { return "fastmath"; }
    Attribute getFastMathFlagsAttr() const {
      return this->getOperation()->getAttr(ConcreteOp::getFastMathAttrName());
    }
  };
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_INTERFACES_FASTMATHINTERFACES_H
