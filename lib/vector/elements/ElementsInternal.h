// Helpers shared by the element ops' folds and patterns; never installed.
#ifndef VECTOR_ELEMENTS_ELEMENTSINTERNAL_H
#define VECTOR_ELEMENTS_ELEMENTSINTERNAL_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/PatternMatch.h"
#include "zolm/IR/Value.h"

#include "quarn/ArrayRef.h"

#include <cstdint>
#include <optional>

namespace zolm {
namespace vector {
namespace detail {

/// A constant element brought to `elementType` where the two differ in kind: an integer of another
/// integer type is rebuilt from its signed 64-bit value, a float becomes the integer of its bits. Every
/// other attribute is returned unchanged.
Attribute convertNumericAttr(Attribute value, Type elementType);

/// The row-major index of the first element that `position` (padded with zeros) selects in `type`;
/// empty when some entry is negative or not below its dimension, or the list is longer than the rank.
std::optional<int64_t> getLinearPosition(quarn::ArrayRef<int64_t> position, VectorType type);

/// Whether `value` is produced by a constant-like op holding a poison attribute.
bool isPoisonDefined(Value value);

/// Adds `BroadcastFolder` (broadcast of a broadcast), which `vector.insert` registers as well.
void addBroadcastFolder(RewritePatternSet &patterns, ZolmContext *context);

} // namespace detail
} // namespace vector
} // namespace zolm

#endif // VECTOR_ELEMENTS_ELEMENTSINTERNAL_H
