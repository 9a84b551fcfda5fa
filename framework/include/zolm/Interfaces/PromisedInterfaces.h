// Interfaces known by name only
//
// Interfaces that dialects here promise for their ops but that no library of
// this layer implements: only their identities exist, taken from their
// qualified names so that a library defining them later agrees.

#ifndef ZOLM_INTERFACES_PROMISEDINTERFACES_H
#define ZOLM_INTERFACES_PROMISEDINTERFACES_H

#include "zolm/IR/TypeID.h"

namespace zolm {
namespace promised {

inline TypeID memrefIndexedAccessOpInterface() {
  return TypeID::getFromName("zolm::memref::IndexedAccessOpInterface");
}
inline TypeID bufferizableOpInterface() {
  return TypeID::getFromName("zolm::bufferization::BufferizableOpInterface");
}
inline TypeID subsetOpInterface() { return TypeID::getFromName("zolm::SubsetOpInterface"); }
inline TypeID subsetExtractionOpInterface() {
  return TypeID::getFromName("zolm::SubsetExtractionOpInterface");
}
inline TypeID subsetInsertionOpInterface() {
  return TypeID::getFromName("zolm::SubsetInsertionOpInterface");
}
inline TypeID convertToQuarnPatternInterface() {
  return TypeID::getFromName("zolm::ConvertToQuarnPatternInterface");
}

} // namespace promised
} // namespace zolm

#endif // ZOLM_INTERFACES_PROMISEDINTERFACES_H
