// Diagnostics, handlers and source buffers
//
// A `Diagnostic` is a location, a severity, a message built by streaming
// arguments, and attached notes. Diagnostics are emitted through the
// context's `DiagnosticEngine`, which offers them to its handlers newest
// first; a handler that answers success consumes the diagnostic, and when no
// handler does, the engine prints it to stderr.
//
// `emitError(loc) << ...` returns an `InFlightDiagnostic`: it collects the
// message and is reported when it goes out of scope (or on `report()`), unless
// abandoned. It converts to a failed `LogicalResult`, `ParseResult` or
// `FailureOr<T>`, so `return emitError(loc) << "text";` both reports and
// fails.
//
// Streamed types and attributes appear bare, in their textual form (`f32`,
// `1 : i64`, `"a"`); signed integers print as signed decimal, unsigned ones as
// unsigned decimal.
//
// Rendering (SourceMgrDiagnosticHandler): `file:line:col: error: text` with
// 1-based line and column, then the source line and a caret under the
// column; notes the same way with `note`. A location that holds no file
// location (directly, as a name location's child or inside a fused location)
// is rendered by its textual form instead: `loc("name"): error: text`,
// `loc(unknown): error: text`, without a source line.

#ifndef ZOLM_IR_DIAGNOSTICS_H
#define ZOLM_IR_DIAGNOSTICS_H

#include "zolm/IR/Location.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace quarn {
class raw_ostream;
}

namespace zolm {
class Attribute;
class DiagnosticEngine;
class OperationName;
class Type;
class ZolmContext;

enum class DiagnosticSeverity { Note, Warning, Error, Remark };

/// "note", "warning", "error" or "remark".
quarn::StringRef getSeverityName(DiagnosticSeverity severity);


// Diagnostic


class Diagnostic {
public:
  Diagnostic(Location loc, DiagnosticSeverity severity) : loc(loc), severity(severity) {}
  Diagnostic(Diagnostic &&) = default;
  Diagnostic &operator=(Diagnostic &&) = default;

  Location getLocation() const { return loc; }
  DiagnosticSeverity getSeverity() const { return severity; }
  /// The message text.
  const std::string &str() const { return message; }

  Diagnostic &operator<<(quarn::StringRef text) {
    message.append(text.data(), text.size());
    return *this;
  }
  Diagnostic &operator<<(const char *text) { return *this << quarn::StringRef(text); }
  Diagnostic &operator<<(const std::string &text) { return *this << quarn::StringRef(text); }
  Diagnostic &operator<<(char c) {
    message.push_back(c);
    return *this;
  }
  template <typename T>
  std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>, Diagnostic &>
  operator<<(T value) {
    if constexpr (std::is_signed_v<T>)
      return appendSigned(static_cast<int64_t>(value));
    else
      return appendUnsigned(static_cast<uint64_t>(value));
  }
  Diagnostic &operator<<(double value);
  Diagnostic &operator<<(Type type);
  Diagnostic &operator<<(Attribute attr);
  Diagnostic &operator<<(Location location);
  Diagnostic &operator<<(OperationName name);
  /// Elements separated by ", ".
  template <typename T> Diagnostic &operator<<(quarn::ArrayRef<T> values) {
    bool first = true;
    for (const T &value : values) {
      if (!first)
        *this << ", ";
      first = false;
      *this << value;
    }
    return *this;
  }

  /// Adds a note, at `noteLoc` or else at this diagnostic's location, and
  /// returns it for streaming.
  Diagnostic &attachNote(std::optional<Location> noteLoc = std::nullopt);
  const std::vector<std::unique_ptr<Diagnostic>> &getNotes() const { return notes; }

private:
  Diagnostic &appendSigned(int64_t value);
  Diagnostic &appendUnsigned(uint64_t value);

  Location loc;
  DiagnosticSeverity severity;
  std::string message;
  std::vector<std::unique_ptr<Diagnostic>> notes;
};


// InFlightDiagnostic


/// A diagnostic being built; reported on destruction unless abandoned.
/// Move-only. A default-constructed one is inactive and streams nowhere.
class InFlightDiagnostic {
public:
  InFlightDiagnostic() = default;
  InFlightDiagnostic(DiagnosticEngine *owner, Diagnostic &&diag)
      : owner(owner), impl(std::move(diag)) {}
  InFlightDiagnostic(InFlightDiagnostic &&other) : owner(other.owner), impl(std::move(other.impl)) {
    other.impl.reset();
  }
  InFlightDiagnostic &operator=(InFlightDiagnostic &&other);
  InFlightDiagnostic(const InFlightDiagnostic &) = delete;
  InFlightDiagnostic &operator=(const InFlightDiagnostic &) = delete;
  ~InFlightDiagnostic() {
    if (isActive())
      report();
  }

  template <typename Arg> InFlightDiagnostic &operator<<(Arg &&arg) & {
    if (isActive())
      *impl << std::forward<Arg>(arg);
    return *this;
  }
  template <typename Arg> InFlightDiagnostic &&operator<<(Arg &&arg) && {
    return std::move(*this << std::forward<Arg>(arg));
  }

  /// Adds a note to the diagnostic; must be active.
  Diagnostic &attachNote(std::optional<Location> noteLoc = std::nullopt) {
    assert(isActive() && "attaching a note to an inactive diagnostic");
    return impl->attachNote(noteLoc);
  }
  /// The diagnostic under construction, or null when inactive.
  Diagnostic *getUnderlyingDiagnostic() { return impl ? &*impl : nullptr; }

  /// Hands the diagnostic to the engine now.
  void report();
  /// Drops the diagnostic without reporting it.
  void abandon() { impl.reset(); }
  bool isActive() const { return impl.has_value(); }

  operator quarn::LogicalResult() const { return quarn::failure(); }
  operator quarn::ParseResult() const { return quarn::ParseResult(quarn::failure()); }
  template <typename T> operator quarn::FailureOr<T>() const {
    return quarn::FailureOr<T>(quarn::failure());
  }

private:
  DiagnosticEngine *owner = nullptr;
  std::optional<Diagnostic> impl;
};


// DiagnosticEngine


/// Dispatches diagnostics to handlers. Thread-safe; a handler may emit
/// further diagnostics or register and erase handlers.
class DiagnosticEngine {
public:
  using HandlerID = uint64_t;
  /// Answers success to consume the diagnostic, failure to pass it on.
  using HandlerTy = std::function<quarn::LogicalResult(Diagnostic &)>;

  DiagnosticEngine();
  ~DiagnosticEngine();
  DiagnosticEngine(const DiagnosticEngine &) = delete;
  DiagnosticEngine &operator=(const DiagnosticEngine &) = delete;

  HandlerID registerHandler(HandlerTy handler);
  void eraseHandler(HandlerID id);

  /// Starts a diagnostic at `loc`.
  InFlightDiagnostic emit(Location loc, DiagnosticSeverity severity) {
    return InFlightDiagnostic(this, Diagnostic(loc, severity));
  }
  /// Offers `diag` to the handlers, newest first, then prints it to stderr
  /// when none consumed it.
  void emit(Diagnostic &&diag);

private:
  std::recursive_mutex mutex;
  std::vector<std::pair<HandlerID, HandlerTy>> handlers;
  HandlerID nextID = 1;
};

/// Start an error, warning or remark at `loc` through its context's engine.
InFlightDiagnostic emitError(Location loc);
InFlightDiagnostic emitError(Location loc, quarn::StringRef message);
InFlightDiagnostic emitWarning(Location loc);
InFlightDiagnostic emitWarning(Location loc, quarn::StringRef message);
InFlightDiagnostic emitRemark(Location loc);
InFlightDiagnostic emitRemark(Location loc, quarn::StringRef message);

/// Writes `diag` and its notes in the documented form, without source lines.
void printDiagnostic(quarn::raw_ostream &os, const Diagnostic &diag);


// Scoped handlers


/// Registers a handler on construction and erases it on destruction.
class ScopedDiagnosticHandler {
public:
  explicit ScopedDiagnosticHandler(ZolmContext *ctx) : ctx(ctx) {}
  /// `handler` takes a `Diagnostic &` and returns LogicalResult (success
  /// consumes) or void (always consumes).
  template <typename FuncTy>
  ScopedDiagnosticHandler(ZolmContext *ctx, FuncTy &&handler) : ctx(ctx) {
    setHandler(std::forward<FuncTy>(handler));
  }
  ~ScopedDiagnosticHandler();
  ScopedDiagnosticHandler(const ScopedDiagnosticHandler &) = delete;
  ScopedDiagnosticHandler &operator=(const ScopedDiagnosticHandler &) = delete;

  ZolmContext *getContext() const { return ctx; }

protected:
  template <typename FuncTy> void setHandler(FuncTy &&handler) {
    using Result = std::invoke_result_t<FuncTy &, Diagnostic &>;
    if constexpr (std::is_void_v<Result>) {
      installHandler([fn = std::forward<FuncTy>(handler)](Diagnostic &diag) mutable {
        fn(diag);
        return quarn::success();
      });
    } else {
      installHandler(DiagnosticEngine::HandlerTy(std::forward<FuncTy>(handler)));
    }
  }

private:
  void installHandler(DiagnosticEngine::HandlerTy handler);

  ZolmContext *ctx;
  std::optional<DiagnosticEngine::HandlerID> handlerID;
};

/// Records every diagnostic instead of printing it (tests).
class CapturingDiagnosticHandler : public ScopedDiagnosticHandler {
public:
  struct Record {
    Location loc;
    DiagnosticSeverity severity;
    std::string message;
    std::vector<Record> notes;
  };

  explicit CapturingDiagnosticHandler(ZolmContext *ctx);

  const std::vector<Record> &getRecords() const { return records; }
  size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
  void clear() { records.clear(); }
  /// Every record rendered as by printDiagnostic (notes on their own lines).
  std::string str() const;

private:
  std::vector<Record> records;
};


// Source buffers


/// Owns named source buffers and maps offsets to 1-based line and column.
/// Buffer ids count from 0 in the order of addition; buffer contents never
/// move once added.
class SourceMgr {
public:
  SourceMgr();
  ~SourceMgr();
  SourceMgr(const SourceMgr &) = delete;
  SourceMgr &operator=(const SourceMgr &) = delete;

  unsigned addBuffer(std::string contents, std::string name);
  unsigned getNumBuffers() const { return static_cast<unsigned>(buffers.size()); }
  quarn::StringRef getBufferContents(unsigned id) const;
  quarn::StringRef getBufferName(unsigned id) const;
  /// The last added buffer of that name.
  std::optional<unsigned> findBufferByName(quarn::StringRef name) const;
  /// The buffer whose contents hold `ptr` (the end pointer included).
  std::optional<unsigned> findBufferContaining(const char *ptr) const;

  /// 1-based line and column of byte `offset` of a buffer; the column counts
  /// bytes. Offsets past the end clamp to the end.
  std::pair<unsigned, unsigned> getLineAndColumn(unsigned id, size_t offset) const;
  /// The same for a pointer into one of the buffers; (0, 0) when none holds it.
  std::pair<unsigned, unsigned> getLineAndColumn(const char *ptr) const;
  /// The text of 1-based `line`, without its line break; nullopt when the
  /// buffer has no such line.
  std::optional<quarn::StringRef> getLineText(unsigned id, unsigned line) const;
  /// The file location of `ptr` inside a buffer (name, line, column); an
  /// unknown location when no buffer holds it.
  Location getLocation(const char *ptr, ZolmContext *ctx) const;

private:
  struct Buffer;
  std::vector<std::unique_ptr<Buffer>> buffers;
};

/// Prints diagnostics as `file:line:col: severity: text` followed by the
/// source line and a caret line when the file is one of the manager's
/// buffers. Consumes every diagnostic while registered.
class SourceMgrDiagnosticHandler : public ScopedDiagnosticHandler {
public:
  SourceMgrDiagnosticHandler(SourceMgr &mgr, ZolmContext *ctx, quarn::raw_ostream &os);
  SourceMgrDiagnosticHandler(SourceMgr &mgr, ZolmContext *ctx);

  /// Writes `diag` and its notes.
  void emitDiagnostic(const Diagnostic &diag);
  void emitDiagnostic(Location loc, quarn::StringRef message, DiagnosticSeverity severity,
                      bool displaySourceLine = true);

private:
  SourceMgr &mgr;
  quarn::raw_ostream &os;
};

} // namespace zolm

#endif // ZOLM_IR_DIAGNOSTICS_H
