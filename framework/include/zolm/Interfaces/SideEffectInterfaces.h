// Memory effects and speculation
//
// Effects are process-wide singletons (`MemoryEffects::Read::get()`), each
// naming what happens (read, write, allocate, free); an `EffectInstance`
// says to which value and on which resource. An op lists its effects
// through `MemoryEffectOpInterface::getEffects`; a pure op adds none. Ops
// whose effects are those of the ops in their regions carry
// `OpTrait::HasRecursiveMemoryEffects` instead.
//
// `ConditionallySpeculatable` says whether an op may be executed where it
// was not (hoisted); `OpTrait::AlwaysSpeculatableImplTrait` answers yes.

#ifndef ZOLM_INTERFACES_SIDEEFFECTINTERFACES_H
#define ZOLM_INTERFACES_SIDEEFFECTINTERFACES_H

#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/Value.h"

#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <optional>

namespace zolm {

namespace SideEffects {

/// What an effect does; the base of the effect singletons.
class Effect {
public:
  virtual ~Effect();
  TypeID getEffectID() const { return id; }

  /// The base of concrete effects: `struct Read : Effect::Base<Read, MemoryEffects::Effect>`.
  template <typename DerivedEffect, typename BaseEffect = Effect> class Base : public BaseEffect {
  public:
    static bool classof(const Effect *effect) {
      return effect->getEffectID() == TypeID::get<DerivedEffect>();
    }

  protected:
    Base() : BaseEffect(TypeID::get<DerivedEffect>()) {}
  };

protected:
  explicit Effect(TypeID id) : id(id) {}

private:
  TypeID id;
};

/// What an effect acts on; the base of the resource singletons.
class Resource {
public:
  virtual ~Resource();
  TypeID getResourceID() const { return id; }
  virtual quarn::StringRef getName() const = 0;

protected:
  explicit Resource(TypeID id) : id(id) {}

private:
  TypeID id;
};

/// Any memory not named by a more specific resource.
class DefaultResource final : public Resource {
public:
  static DefaultResource *get();
  quarn::StringRef getName() const override { return "<Default>"; }

private:
  DefaultResource() : Resource(TypeID::get<DefaultResource>()) {}
};

/// The stack of the nearest automatic allocation scope.
class AutomaticAllocationScopeResource final : public Resource {
public:
  static AutomaticAllocationScopeResource *get();
  quarn::StringRef getName() const override { return "AutomaticAllocationScope"; }

private:
  AutomaticAllocationScopeResource() : Resource(TypeID::get<AutomaticAllocationScopeResource>()) {}
};

/// One effect of an op: on a value (an operand or a result) or on nothing
/// in particular, at a stage (0 first), on the whole of a region's memory or
/// not, on a resource.
template <typename EffectT> class EffectInstance {
public:
  explicit EffectInstance(EffectT *effect, Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource) {}
  EffectInstance(EffectT *effect, int stage, bool effectOnFullRegion,
                 Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource), stage(stage), effectOnFullRegion(effectOnFullRegion) {}
  EffectInstance(EffectT *effect, OpOperand *operand, Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource), operand(operand) {}
  EffectInstance(EffectT *effect, OpOperand *operand, int stage, bool effectOnFullRegion,
                 Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource), operand(operand), stage(stage),
        effectOnFullRegion(effectOnFullRegion) {}
  EffectInstance(EffectT *effect, Value value, Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource), value(value) {}
  EffectInstance(EffectT *effect, Value value, int stage, bool effectOnFullRegion,
                 Resource *resource = DefaultResource::get())
      : effect(effect), resource(resource), value(value), stage(stage),
        effectOnFullRegion(effectOnFullRegion) {}

  EffectT *getEffect() const { return effect; }
  Resource *getResource() const { return resource; }
  /// The value acted on: the operand's value or the given value; null when
  /// the effect names none.
  Value getValue() const { return operand ? operand->get() : value; }
  /// The operand acted on, when the effect was given one.
  OpOperand *getOpOperand() const { return operand; }
  int getStage() const { return stage; }
  bool getEffectOnFullRegion() const { return effectOnFullRegion; }

private:
  EffectT *effect;
  Resource *resource;
  OpOperand *operand = nullptr;
  Value value;
  int stage = 0;
  bool effectOnFullRegion = false;
};

} // namespace SideEffects

namespace MemoryEffects {

/// The base of memory effects.
class Effect : public SideEffects::Effect {
public:
  template <typename DerivedEffect> using Base = SideEffects::Effect::Base<DerivedEffect, Effect>;
  static bool classof(const SideEffects::Effect *) { return true; }

protected:
  using SideEffects::Effect::Effect;
};

class Allocate final : public Effect::Base<Allocate> {
public:
  static Allocate *get();

private:
  Allocate() = default;
};
class Free final : public Effect::Base<Free> {
public:
  static Free *get();

private:
  Free() = default;
};
class Read final : public Effect::Base<Read> {
public:
  static Read *get();

private:
  Read() = default;
};
class Write final : public Effect::Base<Write> {
public:
  static Write *get();

private:
  Write() = default;
};

using EffectInstance = SideEffects::EffectInstance<Effect>;

} // namespace MemoryEffects

struct MemoryEffectOpInterfaceTraits {
  using Effects = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;
  struct Concept {
    void (*getEffects)(const Concept *impl, Operation *op, Effects &effects);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&getEffectsImpl} {}
    static void getEffectsImpl(const Concept *, Operation *op, Effects &effects) {
      quarn::cast<ConcreteOp>(op).getEffects(effects);
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&getEffectsImpl} {}
    static void getEffectsImpl(const Concept *impl, Operation *op, Effects &effects) {
      static_cast<const ExtModel *>(impl)->getEffects(op, effects);
    }
  };
};

class MemoryEffectOpInterface
    : public OpInterface<MemoryEffectOpInterface, MemoryEffectOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  /// Appends the op's effects (nothing for a pure op).
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &effects) const {
    getImpl()->getEffects(getImpl(), getOperation(), effects);
  }
  /// Whether some effect is an EffectT.
  template <typename EffectT> bool hasEffect() const {
    quarn::SmallVector<MemoryEffects::EffectInstance, 4> effects;
    getEffects(effects);
    for (const MemoryEffects::EffectInstance &e : effects)
      if (EffectT::classof(e.getEffect())) return true;
    return false;
  }
  bool hasNoEffect() const {
    quarn::SmallVector<MemoryEffects::EffectInstance, 4> effects;
    getEffects(effects);
    return effects.empty();
  }
};

namespace Speculation {
enum Speculatability {
  NotSpeculatable,
  Speculatable,
  /// Speculatable when the ops of its regions are.
  RecursivelySpeculatable,
};
} // namespace Speculation

struct ConditionallySpeculatableTraits {
  struct Concept {
    Speculation::Speculatability (*getSpeculatability)(const Concept *impl, Operation *op);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&getSpeculatabilityImpl} {}
    static Speculation::Speculatability getSpeculatabilityImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getSpeculatability();
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&getSpeculatabilityImpl} {}
    static Speculation::Speculatability getSpeculatabilityImpl(const Concept *impl, Operation *op) {
      return static_cast<const ExtModel *>(impl)->getSpeculatability(op);
    }
  };
};

class ConditionallySpeculatable
    : public OpInterface<ConditionallySpeculatable, ConditionallySpeculatableTraits> {
public:
  using OpInterface::OpInterface;
  Speculation::Speculatability getSpeculatability() const {
    return getImpl()->getSpeculatability(getImpl(), getOperation());
  }
};

namespace OpTrait {
/// Answers `getSpeculatability` with Speculatable.
template <typename ConcreteType>
class AlwaysSpeculatableImplTrait : public TraitBase<ConcreteType, AlwaysSpeculatableImplTrait> {
public:
  Speculation::Speculatability getSpeculatability() const { return Speculation::Speculatable; }
};
/// Answers `getSpeculatability` with RecursivelySpeculatable.
template <typename ConcreteType>
class RecursivelySpeculatableImplTrait
    : public TraitBase<ConcreteType, RecursivelySpeculatableImplTrait> {
public:
  Speculation::Speculatability getSpeculatability() const {
    return Speculation::RecursivelySpeculatable;
  }
};
/// The op's effects are those of the ops in its regions.
template <typename ConcreteType>
class HasRecursiveMemoryEffects : public TraitBase<ConcreteType, HasRecursiveMemoryEffects> {};
/// Another name of the same trait.
template <typename ConcreteType>
class RecursiveMemoryEffects : public HasRecursiveMemoryEffects<ConcreteType> {
public:
  using SubTraits = TraitList<HasRecursiveMemoryEffects>;
};
} // namespace OpTrait

/// The effects of `op`, its regions' ops included when it has recursive
/// effects; none when some op involved does not say what its effects are.
std::optional<quarn::SmallVector<MemoryEffects::EffectInstance>> getEffectsRecursively(Operation *op);
/// No memory effects, its regions' ops included.
bool isMemoryEffectFree(Operation *op);
/// Speculatable, its regions' ops included where it says so.
bool isSpeculatable(Operation *op);
/// Memory-effect free and speculatable.
bool isPure(Operation *op);
/// Erasing `op` would change nothing, assuming its results had no uses.
bool wouldOpBeTriviallyDead(Operation *op);
/// As above, and the results have no uses.
bool isOpTriviallyDead(Operation *op);

} // namespace zolm

#endif // ZOLM_INTERFACES_SIDEEFFECTINTERFACES_H
