// The structural checks of the op traits
//
// Texts are this layer's own: "expected <n> <things>, but found <m>" for
// counts, "expects ..." for shapes of regions and blocks.


#include "zolm/IR/OpTraits.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Region.h"

#include "quarn/Casting.h"

namespace zolm {
namespace OpTrait {
namespace impl {

// Checks the structural rules that op traits state, and words their diagnostics. The verifiers
// stop at the first violation, emit one error on the op and return failure; a passing op costs no
// diagnostic. They look at operand counts and types, at the blocks and arguments of regions, at
// the parent op and at values crossing a region boundary. The last function is no check: it adds
// missing terminators, so that regions built without one can satisfy the terminator rule.
quarn::LogicalResult reportCount(Operation *op, unsigned expected, unsigned found,
                                 const char *noun, bool atLeast) {
  InFlightDiagnostic diag = op->emitOpError();
  diag << "expected " << expected << (atLeast ? " or more " : " ") << noun;
  if (atLeast || expected != 1) diag << "s";
  diag << ", but found " << found;
  return diag;
}

quarn::LogicalResult verifyOperandSegments(Operation *op, quarn::ArrayRef<int32_t> sizes) {
  // Summed in 64 bits, so that large 32-bit sizes cannot overflow the total.
  int64_t total = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Tested per segment because the total alone can hide it: sizes 3 and -1 add up to 2 and would
    // match an op with 2 operands.
    if (sizes[i] < 0)
      return op->emitOpError() << "expected operand segment #" << uint64_t(i)
                               << " to have a non-negative size, but found " << sizes[i];
    total += sizes[i];
  }
  if (total != int64_t(op->getNumOperands()))
    return op->emitOpError() << "expected operand segment sizes to add up to the "
                             << op->getNumOperands() << " operands, but they add up to " << total;
  return quarn::success();
}

quarn::LogicalResult verifyAtMostOneBlock(Operation *op) {
  for (unsigned i = 0; i < op->getNumRegions(); ++i) {
    Region &region = op->getRegion(i);
    // The empty test lets a region without blocks pass; the full block count is needed only for
    // the message.
    if (!region.empty() && !region.hasOneBlock())
      return op->emitOpError() << "expects region #" << i << " to have 0 or 1 blocks, but found "
                               << uint64_t(region.getNumBlocks());
  }
  return quarn::success();
}

quarn::LogicalResult verifyNoRegionArguments(Operation *op) {
  for (unsigned i = 0; i < op->getNumRegions(); ++i) {
    Region &region = op->getRegion(i);
    // An empty region has no entry block, so `front()` must not be reached for it.
    if (region.empty()) continue;
    // Looks at the entry block only; arguments of later blocks are not restricted here.
    unsigned numArgs = region.front().getNumArguments();
    if (numArgs != 0)
      return op->emitOpError() << "expects region #" << i << " to have no arguments, but found "
                               << numArgs;
  }
  return quarn::success();
}

quarn::LogicalResult reportNotLastInBlock(Operation *op) {
  return op->emitOpError() << "must be the last operation of its block";
}

// Compares the direct parent only, so a match further up does not help, and an op without a parent
// fails. The type ids decide; `names` serves the message and should list the same ops.
quarn::LogicalResult verifyParentOneOf(Operation *op, quarn::ArrayRef<quarn::StringRef> names,
                                       quarn::ArrayRef<TypeID> parentIDs) {
  if (Operation *parent = op->getParentOp()) {
    TypeID id = parent->getName().getTypeID();
    for (TypeID candidate : parentIDs)
      if (candidate == id) return quarn::success();
  }
  InFlightDiagnostic diag = op->emitOpError();
  diag << "must be nested directly in ";
  for (size_t i = 0; i < names.size(); ++i) {
    // Joins the names as `'a', 'b' or 'c'`: only the last one is preceded by "or".
    if (i) diag << (i + 1 == names.size() ? " or " : ", ");
    diag << "'" << names[i] << "'";
  }
  return diag;
}

quarn::LogicalResult verifyImplicitTerminator(Operation *op, quarn::StringRef terminatorName,
                                              TypeID terminatorID) {
  for (unsigned i = 0; i < op->getNumRegions(); ++i) {
    Region &region = op->getRegion(i);
    // Each block is checked, not just the last one. A region without blocks passes, since there is
    // nothing to end.
    for (Block &block : region) {
      // `back()` needs at least one op, so the empty block has to be reported first.
      if (block.empty())
        return op->emitOpError() << "expects region #" << i << " to end with '" << terminatorName
                                 << "', but its block is empty";
      Operation &last = block.back();
      if (last.getName().getTypeID() != terminatorID)
        return op->emitOpError() << "expects region #" << i << " to end with '" << terminatorName
                                 << "', but found '" << last.getName().getStringRef() << "'";
    }
  }
  return quarn::success();
}

namespace {
/// Vectors and ranked tensors: the kinds whose shapes the element-wise rule
/// compares.
bool isNonScalar(Type type) { return quarn::isa<VectorType, RankedTensorType>(type); }

// Compares dimensions but not element types, so `vector<4xf32>` and `vector<4xi1>` match. A vector
// never matches a tensor, and vectors must also agree on which dimensions are scalable.
bool haveSameShape(Type a, Type b) {
  if (auto va = quarn::dyn_cast<VectorType>(a)) {
    auto vb = quarn::dyn_cast<VectorType>(b);
    return vb && va.getShape().equals(vb.getShape()) &&
           va.getScalableDims().equals(vb.getScalableDims());
  }
  auto ta = quarn::dyn_cast<RankedTensorType>(a);
  auto tb = quarn::dyn_cast<RankedTensorType>(b);
  return ta && tb && ta.getShape().equals(tb.getShape());
}
} // namespace

// Accepts an op whose operands and results are all scalar, or one whose operands and results are
// all vectors or ranked tensors of one shape. Mixing the two is rejected.
quarn::LogicalResult verifyElementwise(Operation *op) {
  Type reference;
  bool anyNonScalarResult = false;
  // Results go first because the operand checks depend on whether a non-scalar result exists. The
  // first such result also becomes the reference shape.
  for (Value result : op->getResults()) {
    Type type = result.getType();
    if (!isNonScalar(type)) continue;
    anyNonScalarResult = true;
    if (!reference) reference = type;
    else if (!haveSameShape(reference, type))
      return op->emitOpError() << "expects all non-scalar operands and results to have the same "
                                  "shape, but found "
                               << reference << " and " << type;
  }
  for (unsigned i = 0; i < op->getNumOperands(); ++i) {
    Type type = op->getOperand(i).getType();
    // For example, a scalar `i1` operand beside a `vector<4xf32>` result is rejected here.
    if (!isNonScalar(type)) {
      if (anyNonScalarResult)
        return op->emitOpError() << "expects every operand to be non-scalar when a result is, "
                                    "but operand #"
                                 << i << " is " << type;
      continue;
    }
    // This also guarantees that `reference` is set before the shape comparison below.
    if (!anyNonScalarResult)
      return op->emitOpError() << "expects a non-scalar result when operand #" << i
                               << " is non-scalar";
    if (!haveSameShape(reference, type))
      return op->emitOpError() << "expects all non-scalar operands and results to have the same "
                                  "shape, but found "
                               << reference << " and " << type;
  }
  return quarn::success();
}

namespace {
/// The first op of `block` and the ops nested in it, in post-order, that uses a value defined outside
/// `region`, which holds `block`. Most operands are defined in the block of their user, which is
/// answered without walking up.
Operation *findUseFromAbove(Block &block, Region &region) {
  for (Operation &op : block) {
    // Nested ops are searched against the same outer `region`, so a deep op may use values from
    // levels in between, as long as they lie inside that region.
    for (Region &nested : op.getRegions())
      for (Block &nestedBlock : nested)
        if (Operation *offender = findUseFromAbove(nestedBlock, region)) return offender;
    for (Value operand : op.getOperands()) {
      Block *defBlock = operand.getParentBlock();
      if (defBlock == &block) continue;
      // A value whose block or region is missing has no place inside `region`, so its user counts
      // as an offender.
      Region *defRegion = defBlock ? defBlock->getParent() : nullptr;
      if (!defRegion || !region.isAncestor(defRegion)) return &op;
    }
  }
  return nullptr;
}
} // namespace

quarn::LogicalResult verifyIsolatedFromAbove(Operation *op) {
  for (unsigned i = 0; i < op->getNumRegions(); ++i) {
    Region &region = op->getRegion(i);
    Operation *offender = nullptr;
    // Stops at the first offender, so one error is emitted even when several ops reach outside.
    for (Block &block : region)
      if ((offender = findUseFromAbove(block, region))) break;
    if (offender)
      return op->emitOpError() << "expects region #" << i
                               << " to be isolated from above, but '"
                               << offender->getName().getStringRef()
                               << "' uses a value defined outside it";
  }
  return quarn::success();
}

quarn::LogicalResult verifySameTypeOperands(Operation *op) {
  // With fewer than two operands there is nothing to compare.
  if (op->getNumOperands() < 2) return quarn::success();
  Type first = op->getOperand(0).getType();
  for (unsigned i = 1; i < op->getNumOperands(); ++i)
    if (op->getOperand(i).getType() != first)
      return op->emitOpError() << "expects all operands to have the same type, but operand #" << i
                               << " is " << op->getOperand(i).getType() << " and operand #0 is "
                               << first;
  return quarn::success();
}

quarn::LogicalResult verifySameOperandsAndResultType(Operation *op) {
  Type first;
  // The reference type comes from operand #0, or from result #0 when there are no operands. An op
  // with neither satisfies the rule trivially.
  if (op->getNumOperands()) first = op->getOperand(0).getType();
  else if (op->getNumResults()) first = op->getResult(0).getType();
  else return quarn::success();
  for (unsigned i = 0; i < op->getNumOperands(); ++i)
    if (op->getOperand(i).getType() != first)
      return op->emitOpError() << "expects all operands and results to have the same type, but "
                                  "operand #"
                               << i << " is " << op->getOperand(i).getType();
  for (unsigned i = 0; i < op->getNumResults(); ++i)
    if (op->getResult(i).getType() != first)
      return op->emitOpError() << "expects all operands and results to have the same type, but "
                                  "result #"
                               << i << " is " << op->getResult(i).getType();
  return quarn::success();
}

void ensureRegionTerminator(Region &region, OpBuilder &builder, Location loc,
                            quarn::function_ref<Operation *(OpBuilder &, Location)> build,
                            TypeID terminatorID) {
  (void)terminatorID;
  // The region takes over the new block. Creating it first means that the loop below also gives an
  // empty region its terminator.
  if (region.empty()) region.push_back(new Block());
  for (Block &block : region) {
    // A block already ending in an op that may be a terminator keeps it.
    if (!block.empty() && block.back().mightHaveTrait<IsTerminator>()) continue;
    // Restores the caller's insertion point after each block, since the next line moves it.
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointToEnd(&block);
    // `build` creates the op and `insert` places it at the end of the block, so `build` is
    // expected to return an op that is in no block yet.
    builder.insert(build(builder, loc));
  }
}

} // namespace impl
} // namespace OpTrait
} // namespace zolm
