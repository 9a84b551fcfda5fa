// Text -> bytecode -> text for one piece of IR, shared by the corpus
// round-trip test and the unit tests. A round trip passes when the IR read
// back verifies, prints exactly as the original in every printing mode, and
// writes back to the same bytes, for every version the writer emits.
#ifndef ZOLM_TEST_UNIT_BYTECODE_ROUNDTRIP_H
#define ZOLM_TEST_UNIT_BYTECODE_ROUNDTRIP_H

#include "quarn/StringRef.h"

#include <string>

namespace zolm {

class DialectRegistry;
class Operation;

namespace test {

struct RoundTripResult {
  enum Kind {
    /// The text does not parse or verify: nothing to round-trip.
    Skipped,
    Passed,
    Failed,
  };
  Kind kind = Skipped;
  /// What differed or failed.
  std::string message;
  /// The current version's bytecode of a text that parsed.
  std::string bytecode;
};

/// The printed form of `op` as the driver prints it, in generic form and
/// with locations as asked.
std::string printForComparison(Operation *op, bool generic, bool debugInfo);

/// Round-trips `text`; unregistered ops are accepted.
RoundTripResult roundTripText(quarn::StringRef text, const DialectRegistry &registry);

} // namespace test
} // namespace zolm

#endif // ZOLM_TEST_UNIT_BYTECODE_ROUNDTRIP_H
