// Attributes with a type
//
// `TypedAttr` is implemented by attributes that carry a type: integers,
// floats, dense elements, and dialect constants such as poison values.

#ifndef ZOLM_IR_BUILTINATTRIBUTEINTERFACES_H
#define ZOLM_IR_BUILTINATTRIBUTEINTERFACES_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Types.h"

#include "quarn/Casting.h"

namespace zolm {

struct TypedAttrTraits {
  struct Concept {
    Type (*getType)(const Concept *impl, Attribute attr);
  };
  template <typename ConcreteAttr> struct Model : Concept {
    Model() : Concept{&getTypeImpl} {}
    static Type getTypeImpl(const Concept *, Attribute attr) {
      return ConcreteAttr(attr).getType();
    }
  };
  template <typename ExtModel, typename ConcreteAttr> struct ExternalModel : Concept {
    ExternalModel() : Concept{&getTypeImpl} {}
    static Type getTypeImpl(const Concept *impl, Attribute attr) {
      return static_cast<const ExtModel *>(impl)->getType(attr);
    }
  };
};

class TypedAttr : public AttrInterface<TypedAttr, TypedAttrTraits> {
public:
  using AttrInterface::AttrInterface;
  Type getType() const { return getImpl()->getType(getImpl(), *this); }
};

} // namespace zolm

#endif // ZOLM_IR_BUILTINATTRIBUTEINTERFACES_H
