// The fold of vector.from_elements: a split vector rebuilt in order, and constant elements.
#include "vector/VectorOps.h"

#include "elements/ElementsInternal.h"

#include "zolm/Dialect/UB/UBAttributes.h"
#include "zolm/IR/DenseElementsAttr.h"

namespace zolm {
namespace vector {

OpFoldResult FromElementsOp::fold(FoldAdaptor adaptor) const {
  auto elements = getElements();
  // from_elements(to_elements(v)) with the results in order is v.
  if (!elements.empty()) {
    if (auto split = elements[0].getDefiningOp<ToElementsOp>()) {
      bool inOrder = split.getSource().getType() == Type(getType()) &&
                     elements.size() == split->getNumResults();
      for (size_t j = 0; inOrder && j < elements.size(); ++j)
        inOrder = elements[j] == split->getResult(unsigned(j));
      if (inOrder) return split.getSource();
    }
  }

  quarn::ArrayRef<Attribute> constants = adaptor.getOperands();
  for (Attribute constant : constants)
    if (!constant || quarn::isa<ub::PoisonAttrInterface>(constant)) return {};
  Type elementType = getType().getElementType();
  if (!elementType.isIntOrIndexOrFloat() && !quarn::isa<ComplexType>(elementType)) return {};
  quarn::SmallVector<Attribute, 16> values;
  values.reserve(constants.size());
  for (Attribute constant : constants) values.push_back(detail::convertNumericAttr(constant, elementType));
  return DenseElementsAttr::get(getType(), values);
}

} // namespace vector
} // namespace zolm
