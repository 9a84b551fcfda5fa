// Ops a mask can apply to
//
// `MaskableOpInterface`: an op that a masking op (such as `vector.mask`) can
// wrap; it names the mask type it expects and whether it accepts a
// pass-through value. `MaskingOpInterface`: the wrapping op, with its mask,
// the op it masks and the optional pass-through value. They refer to each
// other, so both live here.

#ifndef ZOLM_INTERFACES_MASKABLEOPINTERFACE_H
#define ZOLM_INTERFACES_MASKABLEOPINTERFACE_H

#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/Value.h"

namespace zolm {
namespace vector {

struct MaskingOpInterfaceTraits {
  struct Concept {
    Value (*getMask)(const Concept *, Operation *);
    Operation *(*getMaskableOp)(const Concept *, Operation *);
    bool (*hasPassthru)(const Concept *, Operation *);
    Value (*getPassthru)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&mask, &maskable, &hasPassthruImpl, &passthru} {}
    static Value mask(const Concept *, Operation *op) { return quarn::cast<ConcreteOp>(op).getMask(); }
    static Operation *maskable(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getMaskableOp();
    }
    static bool hasPassthruImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).hasPassthru();
    }
    static Value passthru(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getPassthru();
    }
  };
};

class MaskableOpInterface;

/// An op that applies its mask to the one op of its body.
class MaskingOpInterface : public OpInterface<MaskingOpInterface, MaskingOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  Value getMask() const { return getImpl()->getMask(getImpl(), getOperation()); }
  /// The masked op, or a null handle when the body holds none.
  MaskableOpInterface getMaskableOp() const;
  bool hasPassthru() const { return getImpl()->hasPassthru(getImpl(), getOperation()); }
  /// The pass-through value, or null.
  Value getPassthru() const { return getImpl()->getPassthru(getImpl(), getOperation()); }
};

struct MaskableOpInterfaceTraits {
  struct Concept {
    Type (*getExpectedMaskType)(const Concept *, Operation *);
    bool (*supportsPassthru)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&expectedMaskType, &supportsPassthruImpl} {}
    static Type expectedMaskType(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getExpectedMaskType();
    }
    static bool supportsPassthruImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).supportsPassthru();
    }
  };
};

/// An op that a masking op may wrap.
class MaskableOpInterface : public OpInterface<MaskableOpInterface, MaskableOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  /// The type of the mask the op needs.
  Type getExpectedMaskType() const { return getImpl()->getExpectedMaskType(getImpl(), getOperation()); }
  bool supportsPassthru() const { return getImpl()->supportsPassthru(getImpl(), getOperation()); }
  /// Whether the op's parent op is a masking op.
  bool isMasked() const { return static_cast<bool>(getMaskingOp()); }
  /// The parent op as a masking op, or a null handle.
  MaskingOpInterface getMaskingOp() const {
    Operation *parent = getOperation()->getParentOp();
    return parent ? quarn::dyn_cast<MaskingOpInterface>(parent) : MaskingOpInterface();
  }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    bool supportsPassthru() const { return false; }
    bool isMasked() const { return static_cast<bool>(getMaskingOp()); }
    MaskingOpInterface getMaskingOp() const {
      Operation *parent = this->getOperation()->getParentOp();
      return parent ? quarn::dyn_cast<MaskingOpInterface>(parent) : MaskingOpInterface();
    }
  };
};

inline MaskableOpInterface MaskingOpInterface::getMaskableOp() const {
  Operation *op = getImpl()->getMaskableOp(getImpl(), getOperation());
  return op ? quarn::dyn_cast<MaskableOpInterface>(op) : MaskableOpInterface();
}

} // namespace vector
} // namespace zolm

#endif // ZOLM_INTERFACES_MASKABLEOPINTERFACE_H
