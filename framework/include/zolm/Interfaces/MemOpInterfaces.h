// Alignment and memory-space casts
//
// `AlignmentAttrOpInterface`: an op's alignment, by default read from its
// inherent "alignment" attribute (none when absent or not a positive power
// of two). `MemorySpaceCastConsumerOpInterface`: an op that can take the
// source of a memory-space cast in place of the cast's result.

#ifndef ZOLM_INTERFACES_MEMOPINTERFACES_H
#define ZOLM_INTERFACES_MEMOPINTERFACES_H

#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/Alignment.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"

#include <optional>

namespace zolm {

class OpBuilder;

namespace detail {
/// The op's "alignment" attribute as an alignment.
quarn::MaybeAlign getAlignmentAttrValue(Operation *op);
} // namespace detail

struct AlignmentAttrOpInterfaceTraits {
  struct Concept {
    quarn::MaybeAlign (*getMaybeAlign)(const Concept *, Operation *);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&alignImpl} {}
    static quarn::MaybeAlign alignImpl(const Concept *, Operation *op) {
      return quarn::cast<ConcreteOp>(op).getMaybeAlign();
    }
  };
};

class AlignmentAttrOpInterface
    : public OpInterface<AlignmentAttrOpInterface, AlignmentAttrOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  quarn::MaybeAlign getMaybeAlign() const { return getImpl()->getMaybeAlign(getImpl(), getOperation()); }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    quarn::MaybeAlign getMaybeAlign() const {
      return detail::getAlignmentAttrValue(this->getOperation());
    }
  };
};

/// What bubbling a memory-space cast into its consumer gives: failure when
/// nothing changed; success without values when the op was changed in
/// place; success with values that replace the op's results.
using MemorySpaceCastBubbleResult = quarn::FailureOr<std::optional<quarn::SmallVector<Value>>>;

struct MemorySpaceCastConsumerOpInterfaceTraits {
  struct Concept {
    MemorySpaceCastBubbleResult (*bubbleDownCasts)(const Concept *, Operation *, OpBuilder &);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&bubbleImpl} {}
    static MemorySpaceCastBubbleResult bubbleImpl(const Concept *, Operation *op, OpBuilder &builder) {
      return quarn::cast<ConcreteOp>(op).bubbleDownCasts(builder);
    }
  };
};

class MemorySpaceCastConsumerOpInterface
    : public OpInterface<MemorySpaceCastConsumerOpInterface, MemorySpaceCastConsumerOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  MemorySpaceCastBubbleResult bubbleDownCasts(OpBuilder &builder) const {
    return getImpl()->bubbleDownCasts(getImpl(), getOperation(), builder);
  }
};

} // namespace zolm

#endif // ZOLM_INTERFACES_MEMOPINTERFACES_H
