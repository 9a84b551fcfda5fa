// The fold of vector.shuffle: identity selections, poison inputs and constant 1-D inputs.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

namespace {

// Folds a shuffle to one of its inputs, to itself with a simpler mask, or to a constant. The fold
// first looks for a mask that copies a whole input, then turns lanes that read poison into -1 in
// place, and only then evaluates constant operands through the 1-D helper. Both functions count a
// 0-D vector as one leading element, and both read a mask entry below n1 as an index into v1 and
// any larger one as n1 plus an index into v2.
int64_t leadingSize(VectorType type) { return type.getRank() == 0 ? 1 : type.getDimSize(0); }

/// The elements of constant 1-D inputs picked by the mask. A poison lane, or a lane of a poison input,
/// takes the first element of `v1` (of `v2` when `v1` is poison); with no such element there is no fold.
Attribute foldShuffleConstantInputs(ShuffleOp op, Attribute v1Constant, Attribute v2Constant) {
  // Each mask entry adds one element to the result, which is right only for 1-D inputs; at a
  // higher rank an entry picks a whole slice.
  if (op.getV1VectorType().getRank() != 1) return {};
  quarn::SmallVector<Attribute, 16> v1Elements, v2Elements;
  Attribute filler;
  auto readInput = [&](Attribute constant, quarn::SmallVectorImpl<Attribute> &elements,
                       bool &isPoison) -> bool {
    isPoison = quarn::isa<ub::PoisonAttrInterface>(constant);
    if (isPoison) return true;
    auto dense = quarn::dyn_cast<DenseElementsAttr>(constant);
    if (!dense) return false;
    for (Attribute element : dense.getValues<Attribute>()) elements.push_back(element);
    if (!elements.empty()) filler = elements.front();
    return true;
  };
  bool v1Poison = false, v2Poison = false;
  // v2 is read first so that the first element of v1, when there is one, overwrites the filler.
  if (!readInput(v2Constant, v2Elements, v2Poison) || !readInput(v1Constant, v1Elements, v1Poison))
    return {};

  int64_t n1 = leadingSize(op.getV1VectorType());
  quarn::SmallVector<Attribute, 16> results;
  // With v1 = [5, 6], v2 = [7, 8] and mask [3, -1, 0], n1 is 2: entry 3 reads v2[1] = 8, -1 takes
  // the filler 5, and 0 reads v1[0] = 5.
  for (int64_t entry : op.getMask()) {
    Attribute element;
    if (entry == -1 || (entry < n1 ? v1Poison : v2Poison)) element = filler;
    else if (entry < n1) element = entry < int64_t(v1Elements.size()) ? v1Elements[entry] : Attribute();
    else element = entry - n1 < int64_t(v2Elements.size()) ? v2Elements[entry - n1] : Attribute();
    if (!element) return {};
    results.push_back(element);
  }
  return DenseElementsAttr::get(op.getResultVectorType(), results);
}

} // namespace

OpFoldResult ShuffleOp::fold(FoldAdaptor adaptor) const {
  VectorType v1Type = getV1VectorType();
  if (v1Type.getRank() == 0) return {};
  quarn::ArrayRef<int64_t> mask = getMask();
  int64_t n1 = leadingSize(v1Type);
  int64_t n2 = leadingSize(getV2VectorType());

  auto isSequence = [&](int64_t length, int64_t first) {
    if (int64_t(mask.size()) != length) return false;
    for (int64_t i = 0; i < length; ++i)
      if (mask[i] != first + i) return false;
    return true;
  };
  // With n1 = 2 and n2 = 3, mask [0, 1] is v1 and [2, 3, 4] is v2. A -1 entry breaks the sequence.
  if (isSequence(n1, 0)) return getV1();
  if (isSequence(n2, n1)) return getV2();

  bool v1Poison = detail::isPoisonDefined(getV1());
  bool v2Poison = detail::isPoisonDefined(getV2());
  if (v1Poison || v2Poison) {
    quarn::SmallVector<int64_t, 16> newMask(mask.begin(), mask.end());
    bool changed = false;
    for (int64_t &entry : newMask) {
      if (entry == -1 || !(entry < n1 ? v1Poison : v2Poison)) continue;
      entry = -1;
      changed = true;
    }
    // Returning the op's own result reports an in-place change, so it must happen only when the
    // mask did change. On the next run the new -1 entries are skipped, and folding goes on to the
    // constants.
    if (changed) {
      setMask(newMask);
      return getResult();
    }
  }

  Attribute v1Constant = adaptor.getV1(), v2Constant = adaptor.getV2();
  if (!v1Constant || !v2Constant) return {};
  if (quarn::isa<ub::PoisonAttrInterface>(v1Constant) && quarn::isa<ub::PoisonAttrInterface>(v2Constant))
    return ub::PoisonAttr::get(getContext());
  return foldShuffleConstantInputs(*this, v1Constant, v2Constant);
}

} // namespace vector
} // namespace zolm
