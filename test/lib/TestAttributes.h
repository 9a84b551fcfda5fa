// Attribute kinds of the test dialect
//
// `TagAttrInterface` shows the attribute-interface pattern dialects follow
// (the ub dialect's poison interface is one): a concept, a model per kind,
// and the interface's Trait listed by the kinds that implement it.

#ifndef ZOLM_TEST_TESTATTRIBUTES_H
#define ZOLM_TEST_TESTATTRIBUTES_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Attributes.h"

#include <cstdint>

namespace zolm {
namespace test {

struct TagAttrInterfaceTraits {
  struct Concept {
    int64_t (*getTag)(const Concept *impl, Attribute attr);
  };
  template <typename ConcreteAttr> struct Model : Concept {
    Model() : Concept{&getTagImpl} {}
    static int64_t getTagImpl(const Concept *, Attribute attr) {
      return quarn::cast<ConcreteAttr>(attr).getTag();
    }
  };
};

/// Attributes that carry a small integer tag.
class TagAttrInterface : public AttrInterface<TagAttrInterface, TagAttrInterfaceTraits> {
public:
  using AttrInterface::AttrInterface;
  int64_t getTag() const { return getImpl()->getTag(getImpl(), *this); }
};

/// A parameterless kind implementing the interface with tag 7.
class SevenAttr : public AttrBase<SevenAttr, Attribute, AttributeStorage, TagAttrInterface::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "test.seven";
  static SevenAttr get(ZolmContext *ctx) { return Base::get(ctx); }
  int64_t getTag() const { return 7; }
};

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_TESTATTRIBUTES_H
