// Diagnostics, the engine and scoped handlers

#include "zolm/IR/Diagnostics.h"

#include "zolm/IR/Attributes.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <algorithm>

using namespace zolm;

// Builds diagnostics, routes them to handlers and renders them as text. A free emitter asks the
// context's engine for an in-flight diagnostic, callers stream text and notes into it, and
// report() moves the finished message into the engine. The engine offers it to its handlers,
// newest first, until one succeeds, and otherwise prints it to the error stream. Scoped handlers
// tie a registration to an object's lifetime, and the capturing one keeps copies that it can print
// later in the same format.
quarn::StringRef zolm::getSeverityName(DiagnosticSeverity severity) {
  switch (severity) {
  case DiagnosticSeverity::Note:
    return "note";
  case DiagnosticSeverity::Warning:
    return "warning";
  case DiagnosticSeverity::Error:
    return "error";
  case DiagnosticSeverity::Remark:
    return "remark";
  }
  // Reached when the value matches none of the cases above; it is then labelled as an error.
  return "error";
}


// Diagnostic


Diagnostic &Diagnostic::appendSigned(int64_t value) {
  quarn::raw_string_ostream os(message);
  // The cast picks the long long overload whatever type int64_t stands for on the platform.
  os << static_cast<long long>(value);
  return *this;
}

Diagnostic &Diagnostic::appendUnsigned(uint64_t value) {
  quarn::raw_string_ostream os(message);
  os << static_cast<unsigned long long>(value);
  return *this;
}

Diagnostic &Diagnostic::operator<<(double value) {
  quarn::raw_string_ostream os(message);
  os << value;
  return *this;
}

Diagnostic &Diagnostic::operator<<(Type type) {
  quarn::raw_string_ostream os(message);
  // A null type prints a placeholder, so a message about a missing type can still be built.
  if (type)
    type.print(os);
  else
    os << "<<NULL TYPE>>";
  return *this;
}

Diagnostic &Diagnostic::operator<<(Attribute attr) {
  quarn::raw_string_ostream os(message);
  if (attr)
    attr.print(os);
  else
    os << "<<NULL ATTRIBUTE>>";
  return *this;
}

Diagnostic &Diagnostic::operator<<(Location location) {
  quarn::raw_string_ostream os(message);
  location.print(os);
  return *this;
}

Diagnostic &Diagnostic::operator<<(OperationName name) { return *this << name.getStringRef(); }

Diagnostic &Diagnostic::attachNote(std::optional<Location> noteLoc) {
  // Without a location of its own, the note takes the parent's. Each note is a separate heap
  // object, so the returned reference stays valid when later notes make the vector grow.
  notes.push_back(std::make_unique<Diagnostic>(noteLoc.value_or(loc), DiagnosticSeverity::Note));
  return *notes.back();
}


// InFlightDiagnostic


InFlightDiagnostic &InFlightDiagnostic::operator=(InFlightDiagnostic &&other) {
  if (this != &other) {
    // A diagnostic still pending here is reported before it is overwritten; otherwise its message
    // would be lost.
    if (isActive())
      report();
    owner = other.owner;
    impl = std::move(other.impl);
    // The source is emptied explicitly so that only one of the two objects can report the message.
    other.impl.reset();
  }
  return *this;
}

void InFlightDiagnostic::report() {
  if (!isActive())
    return;
  // The diagnostic is moved out and the object made inactive before the engine runs, so a second
  // report() does nothing. With no owner the message is dropped.
  Diagnostic diag = std::move(*impl);
  impl.reset();
  if (owner)
    owner->emit(std::move(diag));
}


// DiagnosticEngine


DiagnosticEngine::DiagnosticEngine() = default;
DiagnosticEngine::~DiagnosticEngine() = default;

DiagnosticEngine::HandlerID DiagnosticEngine::registerHandler(HandlerTy handler) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Ids only grow and entries are appended, so the list stays ordered by id. emit() depends on
  // that order.
  HandlerID id = nextID++;
  handlers.emplace_back(id, std::move(handler));
  return id;
}

void DiagnosticEngine::eraseHandler(HandlerID id) {
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto it = std::find_if(handlers.begin(), handlers.end(),
                         [id](const auto &entry) { return entry.first == id; });
  // An id that is no longer registered is ignored.
  if (it != handlers.end())
    handlers.erase(it);
}

void DiagnosticEngine::emit(Diagnostic &&diag) {
  // The lock is held while handlers run. Being recursive, it lets a handler register, erase or
  // emit on the same thread, while other threads wait.
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Newest first. A handler may register or erase handlers, so find each
  // next one by id rather than by position.
  HandlerID bound = nextID;
  while (true) {
    // With handlers 0, 1 and 2 the bound starts at 3 and the visits go 2, 1, 0. If handler 2
    // erases 1, the next search finds 0. A handler registered during the walk gets id 3 or more
    // and is not visited for this diagnostic.
    auto it = std::find_if(handlers.rbegin(), handlers.rend(),
                           [bound](const auto &entry) { return entry.first < bound; });
    if (it == handlers.rend())
      break;
    bound = it->first;
    // Calling a copy keeps the function object alive even if the handler erases its own
    // registration.
    HandlerTy handler = it->second;
    // Success ends the walk; failure passes the same diagnostic, with any changes made to it, to
    // the next older handler.
    if (quarn::succeeded(handler(diag)))
      return;
  }
  quarn::raw_ostream &os = quarn::errs();
  printDiagnostic(os, diag);
  os.flush();
}


// Rendering


namespace {
/// `file:line:col` for a location holding a file location, else the
/// location's textual form.
void printLocationPrefix(quarn::raw_ostream &os, Location loc) {
  if (std::optional<FileLineColLoc> file = loc.findFileLineColLoc()) {
    os << file->getFilename().getValue() << ':' << file->getLine() << ':' << file->getColumn();
    return;
  }
  loc.print(os);
}

void printOne(quarn::raw_ostream &os, Location loc, DiagnosticSeverity severity,
              quarn::StringRef message) {
  printLocationPrefix(os, loc);
  os << ": " << getSeverityName(severity) << ": " << message << '\n';
}
} // namespace

// Notes follow their parent, each on its own line with its own location and severity, and the
// recursion covers notes attached to notes.
void zolm::printDiagnostic(quarn::raw_ostream &os, const Diagnostic &diag) {
  printOne(os, diag.getLocation(), diag.getSeverity(), diag.str());
  for (const std::unique_ptr<Diagnostic> &note : diag.getNotes())
    printDiagnostic(os, *note);
}


// Free emitters


static InFlightDiagnostic emitAt(Location loc, DiagnosticSeverity severity,
                                 quarn::StringRef message) {
  // The engine is found through the location's context, so emitting needs no other handle.
  InFlightDiagnostic diag = loc.getContext()->getDiagEngine().emit(loc, severity);
  if (!message.empty())
    diag << message;
  return diag;
}

InFlightDiagnostic zolm::emitError(Location loc) {
  return emitAt(loc, DiagnosticSeverity::Error, {});
}
InFlightDiagnostic zolm::emitError(Location loc, quarn::StringRef message) {
  return emitAt(loc, DiagnosticSeverity::Error, message);
}
InFlightDiagnostic zolm::emitWarning(Location loc) {
  return emitAt(loc, DiagnosticSeverity::Warning, {});
}
InFlightDiagnostic zolm::emitWarning(Location loc, quarn::StringRef message) {
  return emitAt(loc, DiagnosticSeverity::Warning, message);
}
InFlightDiagnostic zolm::emitRemark(Location loc) {
  return emitAt(loc, DiagnosticSeverity::Remark, {});
}
InFlightDiagnostic zolm::emitRemark(Location loc, quarn::StringRef message) {
  return emitAt(loc, DiagnosticSeverity::Remark, message);
}


// Scoped handlers


ScopedDiagnosticHandler::~ScopedDiagnosticHandler() {
  // The id is unset if no handler was ever installed, and then there is nothing to erase.
  if (handlerID)
    ctx->getDiagEngine().eraseHandler(*handlerID);
}

void ScopedDiagnosticHandler::installHandler(DiagnosticEngine::HandlerTy handler) {
  DiagnosticEngine &engine = ctx->getDiagEngine();
  // Replacing a handler erases the old registration first. The new one gets a fresh id and so
  // becomes the newest in the engine.
  if (handlerID)
    engine.eraseHandler(*handlerID);
  handlerID = engine.registerHandler(std::move(handler));
}

namespace {
// Copies the diagnostic and, recursively, its notes into plain values, because the diagnostic
// itself does not outlive its emission.
CapturingDiagnosticHandler::Record makeRecord(const Diagnostic &diag) {
  CapturingDiagnosticHandler::Record record{diag.getLocation(), diag.getSeverity(), diag.str(),
                                            {}};
  for (const std::unique_ptr<Diagnostic> &note : diag.getNotes())
    record.notes.push_back(makeRecord(*note));
  return record;
}

void printRecord(quarn::raw_ostream &os, const CapturingDiagnosticHandler::Record &record) {
  printOne(os, record.loc, record.severity, record.message);
  for (const CapturingDiagnosticHandler::Record &note : record.notes)
    printRecord(os, note);
}
} // namespace

CapturingDiagnosticHandler::CapturingDiagnosticHandler(ZolmContext *ctx)
    : ScopedDiagnosticHandler(ctx) {
  // The lambda holds this object's address, so the object must stay in place while the handler is
  // registered.
  setHandler([this](Diagnostic &diag) { records.push_back(makeRecord(diag)); });
}

std::string CapturingDiagnosticHandler::str() const {
  std::string text;
  quarn::raw_string_ostream os(text);
  for (const Record &record : records)
    printRecord(os, record);
  return text;
}
