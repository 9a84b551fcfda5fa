// --verify-diagnostics
//
// Collects the diagnostics of one input chunk and compares them with the
// expectations written in it:
//
//   // expected-error {{text}}        on this line
//   // expected-warning @+1 {{text}}  on the next line (@-N: N lines above)
//   // expected-note @-2 {{text}}
//   // expected-remark {{text}}
//
// An expectation is met by a diagnostic of its severity on its line whose
// message contains the text. Every expectation must be met and every
// diagnostic expected; `verify` reports the differences and fails.

#ifndef ZOLM_TOOLS_ZOLM_OPT_DIAGNOSTICVERIFIER_H
#define ZOLM_TOOLS_ZOLM_OPT_DIAGNOSTICVERIFIER_H

#include "zolm/IR/Diagnostics.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"
#include "quarn/raw_ostream.h"

#include <string>
#include <vector>

namespace zolm {

class DiagnosticVerifier {
public:
  struct Expectation {
    DiagnosticSeverity severity;
    std::string text;
    unsigned line;         ///< the line the diagnostic must be on
    unsigned commentLine;  ///< where the expectation is written
    unsigned commentColumn;
    bool matched = false;
  };

  /// `chunk` lies within buffer `bufferName` of `sourceMgr`; line numbers are
  /// those of the whole buffer. Malformed expectations are reported to `os`
  /// and make `verify` fail.
  DiagnosticVerifier(SourceMgr &sourceMgr, quarn::StringRef bufferName, quarn::StringRef chunk,
                     ZolmContext *ctx, quarn::raw_ostream &os);

  /// Reports unmet expectations and unexpected diagnostics; fails when there
  /// is any (or an expectation was malformed).
  quarn::LogicalResult verify();

  const std::vector<Expectation> &getExpectations() const { return expectations; }

private:
  void handle(const Diagnostic &diag);
  void report(unsigned line, unsigned column, quarn::StringRef message);
  /// `file:line:col: error: message`, then the source line and a caret.
  std::string render(unsigned line, unsigned column, quarn::StringRef message) const;

  SourceMgr &sourceMgr;
  std::string bufferName;
  quarn::raw_ostream &os;
  std::vector<Expectation> expectations;
  /// Diagnostics no expectation accounts for, already rendered.
  std::vector<std::string> unexpected;
  bool malformed = false;
  ScopedDiagnosticHandler handler;
};

} // namespace zolm

#endif // ZOLM_TOOLS_ZOLM_OPT_DIAGNOSTICVERIFIER_H
