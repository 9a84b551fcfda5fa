// Structural op traits
//
// Traits are templates over the op class, listed in the op's `Op<...>` base.
// A trait may add accessors, and may check the op:
//   static LogicalResult verifyTrait(Operation *)        op level, in list order
//   static LogicalResult verifyRegionTrait(Operation *)  after nested ops verified
// The registration model runs the checks of the list in order and stops at
// the first failure; `OpInvariants` runs the op's generated invariant check
// at its place in the list. A trait may also name sub-traits in
// `using SubTraits = TraitList<...>`; `hasTrait` then answers for them too.
//
// The diagnostics of the structural checks are this layer's own texts.

#ifndef ZOLM_IR_OPTRAITS_H
#define ZOLM_IR_OPTRAITS_H

#include "zolm/IR/Builders.h"
#include "zolm/IR/OpState.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/TypeID.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <array>
#include <cstdint>
#include <tuple>

namespace zolm {

/// A list of trait templates, for `SubTraits`.
template <template <typename> class... Traits> struct TraitList {};

namespace OpTrait {

/// Out-of-line checks shared by the traits (OpTraits.cpp). The count checks
/// compare inline and report out of line: verification of valid IR stays a
/// few compares per trait.
namespace impl {
quarn::LogicalResult reportCount(Operation *op, unsigned expected, unsigned found,
                                 const char *noun, bool atLeast);
inline quarn::LogicalResult verifyNRegions(Operation *op, unsigned n) {
  unsigned found = op->getNumRegions();
  return found == n ? quarn::success() : reportCount(op, n, found, "region", false);
}
inline quarn::LogicalResult verifyAtLeastNRegions(Operation *op, unsigned n) {
  unsigned found = op->getNumRegions();
  return found >= n ? quarn::success() : reportCount(op, n, found, "region", true);
}
inline quarn::LogicalResult verifyNResults(Operation *op, unsigned n) {
  unsigned found = op->getNumResults();
  return found == n ? quarn::success() : reportCount(op, n, found, "result", false);
}
inline quarn::LogicalResult verifyAtLeastNResults(Operation *op, unsigned n) {
  unsigned found = op->getNumResults();
  return found >= n ? quarn::success() : reportCount(op, n, found, "result", true);
}
inline quarn::LogicalResult verifyNOperands(Operation *op, unsigned n) {
  unsigned found = op->getNumOperands();
  return found == n ? quarn::success() : reportCount(op, n, found, "operand", false);
}
inline quarn::LogicalResult verifyAtLeastNOperands(Operation *op, unsigned n) {
  unsigned found = op->getNumOperands();
  return found >= n ? quarn::success() : reportCount(op, n, found, "operand", true);
}
quarn::LogicalResult verifyOperandSegments(Operation *op, quarn::ArrayRef<int32_t> sizes);
quarn::LogicalResult verifyAtMostOneBlock(Operation *op);
quarn::LogicalResult verifyNoRegionArguments(Operation *op);
quarn::LogicalResult reportNotLastInBlock(Operation *op);
inline quarn::LogicalResult verifyIsTerminator(Operation *op) {
  Block *block = op->getBlock();
  return block && &block->back() == op ? quarn::success() : reportNotLastInBlock(op);
}
quarn::LogicalResult verifyParentOneOf(Operation *op, quarn::ArrayRef<quarn::StringRef> names,
                                       quarn::ArrayRef<TypeID> parentIDs);
quarn::LogicalResult verifyImplicitTerminator(Operation *op, quarn::StringRef terminatorName,
                                              TypeID terminatorID);
quarn::LogicalResult verifyElementwise(Operation *op);
quarn::LogicalResult verifyIsolatedFromAbove(Operation *op);
quarn::LogicalResult verifySameTypeOperands(Operation *op);
quarn::LogicalResult verifySameOperandsAndResultType(Operation *op);
/// Adds the terminator that `build` makes when a block of `region` lacks one
/// (an empty region gets a block first).
void ensureRegionTerminator(Region &region, OpBuilder &builder, Location loc,
                            quarn::function_ref<Operation *(OpBuilder &, Location)> build,
                            TypeID terminatorID);
} // namespace impl


// Region counts


template <typename ConcreteType> class ZeroRegions : public TraitBase<ConcreteType, ZeroRegions> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNRegions(op, 0); }
};

template <typename ConcreteType> class OneRegion : public TraitBase<ConcreteType, OneRegion> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNRegions(op, 1); }
  Region &getRegion() const { return this->getOperation()->getRegion(0); }
};

template <unsigned N> struct NRegions {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNRegions(op, N); }
    Region &getRegion(unsigned i) const { return this->getOperation()->getRegion(i); }
  };
};

template <unsigned N> struct AtLeastNRegions {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) {
      return impl::verifyAtLeastNRegions(op, N);
    }
    Region &getRegion(unsigned i) const { return this->getOperation()->getRegion(i); }
    unsigned getNumRegions() const { return this->getOperation()->getNumRegions(); }
  };
};

template <typename ConcreteType>
class VariadicRegions : public TraitBase<ConcreteType, VariadicRegions> {
public:
  Region &getRegion(unsigned i) const { return this->getOperation()->getRegion(i); }
  unsigned getNumRegions() const { return this->getOperation()->getNumRegions(); }
};


// Result counts


template <typename ConcreteType> class ZeroResults : public TraitBase<ConcreteType, ZeroResults> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNResults(op, 0); }
};

template <typename ConcreteType> class OneResult : public TraitBase<ConcreteType, OneResult> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNResults(op, 1); }
  /// The single result; a one-result op converts to it.
  OpResult getResult() const { return this->getOperation()->getResult(0); }
  operator Value() const { return getResult(); }
  void replaceAllUsesWith(Value value) const { getResult().replaceAllUsesWith(value); }
};

template <unsigned N> struct NResults {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNResults(op, N); }
    OpResult getResult(unsigned i) const { return this->getOperation()->getResult(i); }
  };
};

template <unsigned N> struct AtLeastNResults {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) {
      return impl::verifyAtLeastNResults(op, N);
    }
    OpResult getResult(unsigned i) const { return this->getOperation()->getResult(i); }
    unsigned getNumResults() const { return this->getOperation()->getNumResults(); }
  };
};

template <typename ConcreteType>
class VariadicResults : public TraitBase<ConcreteType, VariadicResults> {
public:
  OpResult getResult(unsigned i) const { return this->getOperation()->getResult(i); }
  unsigned getNumResults() const { return this->getOperation()->getNumResults(); }
};

/// The single result has type T (the type itself is checked by the op's
/// invariant check, which runs before anything reads it).
template <typename T> struct OneTypedResult {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    T getType() const { return quarn::cast<T>(this->getOperation()->getResult(0).getType()); }
  };
};


// Successors (operations here have none; the trait records the fact)


template <typename ConcreteType>
class ZeroSuccessors : public TraitBase<ConcreteType, ZeroSuccessors> {};


// Operand counts


template <typename ConcreteType> class ZeroOperands : public TraitBase<ConcreteType, ZeroOperands> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNOperands(op, 0); }
};

template <typename ConcreteType> class OneOperand : public TraitBase<ConcreteType, OneOperand> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNOperands(op, 1); }
  Value getOperand() const { return this->getOperation()->getOperand(0); }
  void setOperand(Value value) const { this->getOperation()->setOperand(0, value); }
};

template <unsigned N> struct NOperands {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) {
      return impl::verifyNOperands(op, N);
    }
    Value getOperand(unsigned i) const { return this->getOperation()->getOperand(i); }
    void setOperand(unsigned i, Value value) const { this->getOperation()->setOperand(i, value); }
  };
};

template <unsigned N> struct AtLeastNOperands {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) {
      return impl::verifyAtLeastNOperands(op, N);
    }
    Value getOperand(unsigned i) const { return this->getOperation()->getOperand(i); }
    unsigned getNumOperands() const { return this->getOperation()->getNumOperands(); }
    OperandRange getOperands() const { return this->getOperation()->getOperands(); }
  };
};

template <typename ConcreteType>
class VariadicOperands : public TraitBase<ConcreteType, VariadicOperands> {
public:
  Value getOperand(unsigned i) const { return this->getOperation()->getOperand(i); }
  unsigned getNumOperands() const { return this->getOperation()->getNumOperands(); }
  OperandRange getOperands() const { return this->getOperation()->getOperands(); }
};

/// The op records one size per operand group in its `operandSegmentSizes`
/// property; each must be non-negative and they must add up to the operand
/// count. Checked before the invariant check reads the groups.
template <typename ConcreteType>
class AttrSizedOperandSegments : public TraitBase<ConcreteType, AttrSizedOperandSegments> {
public:
  static constexpr quarn::StringRef getOperandSegmentSizeAttr() { return "operandSegmentSizes"; }
  static quarn::LogicalResult verifyTrait(Operation *op) {
    return impl::verifyOperandSegments(op, ConcreteType(op).getOperandSegmentSizes());
  }
};


// Regions and blocks


/// Each region holds at most one block (an empty region passes; a region
/// constraint of the op may still require the block).
template <typename ConcreteType> class SingleBlock : public TraitBase<ConcreteType, SingleBlock> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyAtMostOneBlock(op); }
  Block *getBody(unsigned regionIndex = 0) const {
    Region &region = this->getOperation()->getRegion(regionIndex);
    return region.empty() ? nullptr : &region.front();
  }
};

/// The single block of each region ends in `TerminatorOpT` (checked at
/// region level); `ensureTerminator` adds an operand-less one where missing.
template <typename TerminatorOpT> struct SingleBlockImplicitTerminator {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyRegionTrait(Operation *op) {
      return impl::verifyImplicitTerminator(op, TerminatorOpT::getOperationName(),
                                            TypeID::get<TerminatorOpT>());
    }
    /// Gives every block of `region` (a block first, when it has none) the
    /// terminator it lacks, built from an operand-less state.
    static void ensureTerminator(Region &region, OpBuilder &builder, Location loc) {
      impl::ensureRegionTerminator(
          region, builder, loc,
          [](OpBuilder &b, Location l) -> Operation * {
            OperationState state(l, TerminatorOpT::getOperationName());
            TerminatorOpT::build(b, state);
            return Operation::create(state);
          },
          TypeID::get<TerminatorOpT>());
    }
  };
};

/// No block of the op's regions takes arguments.
template <typename ConcreteType>
class NoRegionArguments : public TraitBase<ConcreteType, NoRegionArguments> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) {
    return impl::verifyNoRegionArguments(op);
  }
};

/// The blocks of the op's regions need not end in a terminator.
template <typename ConcreteType> class NoTerminator : public TraitBase<ConcreteType, NoTerminator> {};

/// The op's regions are graph regions: their ops may use values defined later in the same block, so the
/// verifier does not check that a definition comes before its uses there.
template <typename ConcreteType>
class HasOnlyGraphRegion : public TraitBase<ConcreteType, HasOnlyGraphRegion> {};

/// Ops inside the op's regions use no value defined outside them.
template <typename ConcreteType>
class IsolatedFromAbove : public TraitBase<ConcreteType, IsolatedFromAbove> {
public:
  static quarn::LogicalResult verifyRegionTrait(Operation *op) {
    return impl::verifyIsolatedFromAbove(op);
  }
};


// Terminators and parents


/// Must be the last operation of its block.
template <typename ConcreteType> class IsTerminator : public TraitBase<ConcreteType, IsTerminator> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyIsTerminator(op); }
};

/// A terminator that returns its operands to the parent (marker).
template <typename ConcreteType> class ReturnLike : public TraitBase<ConcreteType, ReturnLike> {};

/// Must sit directly in an op of one of the given kinds.
template <typename... ParentOpTypes> struct HasParent {
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    static quarn::LogicalResult verifyTrait(Operation *op) {
      static const std::array<quarn::StringRef, sizeof...(ParentOpTypes)> names = {
          quarn::StringRef(ParentOpTypes::getOperationName())...};
      const std::array<TypeID, sizeof...(ParentOpTypes)> ids = {TypeID::get<ParentOpTypes>()...};
      return impl::verifyParentOneOf(op, names, ids);
    }
  };
};


// Op invariants, constants, element-wise ops


/// Runs the op's generated invariant check (`verifyInvariantsImpl`) at this
/// position of the trait list.
template <typename ConcreteType> class OpInvariants : public TraitBase<ConcreteType, OpInvariants> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) {
    return ConcreteType(op).verifyInvariantsImpl();
  }
};

/// The op produces a constant: no operands, and its fold gives the value.
template <typename ConcreteType> class ConstantLike : public TraitBase<ConcreteType, ConstantLike> {};

/// Markers of ops that can be applied element by element.
template <typename ConcreteType> class Scalarizable : public TraitBase<ConcreteType, Scalarizable> {};
template <typename ConcreteType> class Vectorizable : public TraitBase<ConcreteType, Vectorizable> {};
template <typename ConcreteType> class Tensorizable : public TraitBase<ConcreteType, Tensorizable> {};

/// The element-wise shape rule: every non-scalar (vector or ranked tensor)
/// operand and result has one shape; when a result is non-scalar every
/// operand is, and when an operand is non-scalar some result is. Runs where
/// it stands in the trait list (usually after OpInvariants).
template <typename ConcreteType> class Elementwise : public TraitBase<ConcreteType, Elementwise> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyElementwise(op); }
};

/// Elementwise together with the three markers.
template <typename ConcreteType>
class ElementwiseMappable : public Elementwise<ConcreteType>,
                            public Scalarizable<ConcreteType>,
                            public Vectorizable<ConcreteType>,
                            public Tensorizable<ConcreteType> {
public:
  using SubTraits = TraitList<Elementwise, Scalarizable, Vectorizable, Tensorizable>;
  using Elementwise<ConcreteType>::verifyTrait;
};

/// Operand types are all equal.
template <typename ConcreteType>
class SameTypeOperands : public TraitBase<ConcreteType, SameTypeOperands> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) { return impl::verifySameTypeOperands(op); }
};

/// Operand and result types are all equal.
template <typename ConcreteType>
class SameOperandsAndResultType : public TraitBase<ConcreteType, SameOperandsAndResultType> {
public:
  static quarn::LogicalResult verifyTrait(Operation *op) {
    return impl::verifySameOperandsAndResultType(op);
  }
};

/// The op's result does not depend on operand order (marker).
template <typename ConcreteType> class IsCommutative : public TraitBase<ConcreteType, IsCommutative> {};

} // namespace OpTrait
} // namespace zolm

#endif // ZOLM_IR_OPTRAITS_H
