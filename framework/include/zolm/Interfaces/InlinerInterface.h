// What a dialect allows the inliner
//
// A dialect answers, for its own ops, whether and how they may be inlined.
// Every answer defaults to the conservative one: nothing is legal to inline,
// terminators and values pass unchanged. The virtual functions stand in the
// order the inliner's dispatch table expects them.

#ifndef ZOLM_INTERFACES_INLINERINTERFACE_H
#define ZOLM_INTERFACES_INLINERINTERFACE_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/DialectInterface.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/STLExtras.h"

namespace zolm {

class Block;
class IRMapping;
class OpBuilder;
class Operation;
class Region;

class DialectInlinerInterface : public DialectInterfaceBase<DialectInlinerInterface> {
public:
  using DialectInterfaceBase::DialectInterfaceBase;
  ~DialectInlinerInterface() override;

  /// A call of `callable` may be inlined at `call`.
  virtual bool isLegalToInline(Operation *call, Operation *callable, bool wouldBeCloned) const;
  /// `src` may be inlined into `dest`.
  virtual bool isLegalToInline(Region *dest, Region *src, bool wouldBeCloned,
                               IRMapping &valueMapping) const;
  /// The dialect's op `op` may be inlined into `dest`.
  virtual bool isLegalToInline(Operation *op, Region *dest, bool wouldBeCloned,
                               IRMapping &valueMapping) const;
  /// The inliner looks into the regions of `op`.
  virtual bool shouldAnalyzeRecursively(Operation *op) const;
  /// A terminator of an inlined block with several blocks: control goes to `newDest`.
  virtual void handleTerminator(Operation *op, Block *newDest) const;
  /// The terminator of an inlined single block: its operands replace `valuesToReplace`.
  virtual void handleTerminator(Operation *op, ValueRange valuesToReplace) const;
  /// An op turning `input` into `resultType` where a call and its callee
  /// disagree; none by default.
  virtual Operation *materializeCallConversion(OpBuilder &builder, Value input, Type resultType,
                                               Location conversionLoc) const;
  /// The value that stands for `argument` in the inlined body.
  virtual Value handleArgument(OpBuilder &builder, Operation *call, Operation *callable,
                               Value argument, DictionaryAttr argumentAttrs) const;
  /// The value that replaces the call's `result`.
  virtual Value handleResult(OpBuilder &builder, Operation *call, Operation *callable, Value result,
                             DictionaryAttr resultAttrs) const;
  /// A last look at the inlined blocks.
  virtual void processInlinedCallBlocks(Operation *call,
                                        quarn::iterator_range<Region::iterator> inlinedBlocks) const;
  /// A single-block callee may be spliced in without a block split.
  virtual bool allowSingleBlockOptimization(
      quarn::iterator_range<Region::iterator> inlinedBlocks) const;
};

} // namespace zolm

#endif // ZOLM_INTERFACES_INLINERINTERFACE_H
