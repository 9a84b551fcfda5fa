// Value-bounds models of the index-valued arith ops: a constant is its
// value, and sums, differences and products are the expressions of their
// operands (the analysis keeps what is linear and drops the rest).

#include "ArithInternal.h"

#include "zolm/Dialect/Arith/ArithOps.h"

#include "zolm/Analysis/ValueBoundsConstraintSet.h"
#include "zolm/Interfaces/ValueBoundsOpInterface.h"

namespace zolm {
namespace arith {

namespace {

// Supplies the value-bounds analysis with one equality for each index-typed result of the arith
// constant, add, subtract and multiply ops. The models are external, so attachValueBoundsModels
// has to join them to their ops in a context before a bounds query can reach them. Asked about a
// value, a model first turns away non-index types, then ties the value to a literal or to an
// expression over the op's operands. The models hold no state; what they find goes into the
// constraint set passed in.
struct ConstantOpBounds
    : public ValueBoundsOpInterface::ExternalModel<ConstantOpBounds, ConstantOp> {
  void populateBoundsForIndexValue(Operation *op, Value value,
                                   ValueBoundsConstraintSet &cstr) const {
    // dyn_cast gives null for a constant that is not an integer, such as a float, and the value
    // then gets no bound.
    auto integer = quarn::dyn_cast<IntegerAttr>(quarn::cast<ConstantOp>(op).getValue());
    if (!integer || !value.getType().isIndex()) return;
    // The == is an overloaded operator that records the equality in cstr, not a comparison whose
    // result is dropped. The value is read as signed, so a constant -1 is bounded by -1 and not by
    // a huge unsigned number.
    cstr.bound(value) == integer.getValue().getSExtValue();
  }
};

struct AddIOpBounds : public ValueBoundsOpInterface::ExternalModel<AddIOpBounds, AddIOp> {
  void populateBoundsForIndexValue(Operation *op, Value value,
                                   ValueBoundsConstraintSet &cstr) const {
    if (!value.getType().isIndex()) return;
    cstr.bound(value) == cstr.getExpr(op->getOperand(0)) + cstr.getExpr(op->getOperand(1));
  }
};

struct SubIOpBounds : public ValueBoundsOpInterface::ExternalModel<SubIOpBounds, SubIOp> {
  void populateBoundsForIndexValue(Operation *op, Value value,
                                   ValueBoundsConstraintSet &cstr) const {
    if (!value.getType().isIndex()) return;
    // Operand order matters here, unlike in the sum: for 10 - 3 operand 0 is the 10.
    cstr.bound(value) == cstr.getExpr(op->getOperand(0)) - cstr.getExpr(op->getOperand(1));
  }
};

struct MulIOpBounds : public ValueBoundsOpInterface::ExternalModel<MulIOpBounds, MulIOp> {
  void populateBoundsForIndexValue(Operation *op, Value value,
                                   ValueBoundsConstraintSet &cstr) const {
    if (!value.getType().isIndex()) return;
    cstr.bound(value) == cstr.getExpr(op->getOperand(0)) * cstr.getExpr(op->getOperand(1));
  }
};

} // namespace

void detail::attachValueBoundsModels(ZolmContext &context) {
  ConstantOp::attachInterface<ConstantOpBounds>(context);
  AddIOp::attachInterface<AddIOpBounds>(context);
  SubIOp::attachInterface<SubIOpBounds>(context);
  MulIOp::attachInterface<MulIOpBounds>(context);
}

} // namespace arith
} // namespace zolm
