// Poison attributes. `PoisonAttrInterface` marks every attribute kind that
// stands for a poison value (it has no methods: folds test for the kind);
// `#ub.poison` is the plain poison of any type.
#ifndef ZOLM_DIALECT_UB_UBATTRIBUTES_H
#define ZOLM_DIALECT_UB_UBATTRIBUTES_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Attributes.h"

namespace zolm {

class AsmParser;

namespace ub {

struct PoisonAttrInterfaceTraits {
  struct Concept {};
  template <typename ConcreteAttr> struct Model : Concept {};
  template <typename ExtModel, typename ConcreteAttr> struct ExternalModel : Concept {};
};

class PoisonAttrInterface : public AttrInterface<PoisonAttrInterface, PoisonAttrInterfaceTraits> {
public:
  using AttrInterface::AttrInterface;
};

/// `#ub.poison`: one uniqued attribute per context, without a type.
class PoisonAttr
    : public AttrBase<PoisonAttr, Attribute, AttributeStorage, PoisonAttrInterface::Trait> {
public:
  using Base::Base;
  static constexpr const char *name = "ub.poison";
  static quarn::StringRef getMnemonic() { return "poison"; }

  static PoisonAttr get(ZolmContext *ctx);
  /// The mnemonic is the whole syntax: nothing follows it.
  static Attribute parse(AsmParser &parser, Type type);
};

} // namespace ub
} // namespace zolm

#endif // ZOLM_DIALECT_UB_UBATTRIBUTES_H
