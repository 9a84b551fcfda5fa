// Shared helpers of the ir-types tests
#ifndef ZOLM_TEST_UNIT_IR_TYPES_TESTHELPERS_H
#define ZOLM_TEST_UNIT_IR_TYPES_TESTHELPERS_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Types.h"

#include "quarn/raw_ostream.h"

#include <string>

namespace zolm::test {
// Returns what a type or attribute writes through its print method, flushing the stream before the
// string is handed back.
template <typename T> std::string printed(T value) {
  std::string text;
  quarn::raw_string_ostream os(text);
  value.print(os);
  os.flush();
  return text;
}
} // namespace zolm::test

#endif
