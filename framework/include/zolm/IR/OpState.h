// The handle every op class derives from
//
// An op class is a value type holding one `Operation *`; it owns nothing and
// copying it copies the pointer. `OpState` is the part every op class shares
// (identity, location, diagnostics); `OpTrait::TraitBase` is the base of
// every trait an op class lists, so a trait's members reach the operation.

#ifndef ZOLM_IR_OPSTATE_H
#define ZOLM_IR_OPSTATE_H

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Operation.h"

#include "quarn/StringRef.h"

#include <cstddef>

namespace zolm {

class OpState {
public:
  /// A null handle (tests false).
  OpState() = default;
  OpState(std::nullptr_t) {}
  explicit OpState(Operation *state) : state(state) {}

  Operation *getOperation() const { return state; }
  Operation *operator->() const { return state; }
  explicit operator bool() const { return state != nullptr; }
  operator Operation *() const { return state; }

  ZolmContext *getContext() const { return state->getContext(); }
  Location getLoc() const { return state->getLoc(); }
  Block *getBlock() const { return state->getBlock(); }
  Operation *getParentOp() const { return state->getParentOp(); }
  template <typename OpTy> OpTy getParentOfType() const { return state->getParentOfType<OpTy>(); }

  /// An error prefixed with "'<op name>' op ".
  InFlightDiagnostic emitOpError(quarn::StringRef message = {}) const {
    return state->emitOpError(message);
  }
  InFlightDiagnostic emitError(quarn::StringRef message = {}) const {
    return state->emitError(message);
  }
  InFlightDiagnostic emitWarning(quarn::StringRef message = {}) const {
    return state->emitWarning(message);
  }
  InFlightDiagnostic emitRemark(quarn::StringRef message = {}) const {
    return state->emitRemark(message);
  }

  void print(quarn::raw_ostream &os, const OpPrintingFlags &flags = OpPrintingFlags()) const {
    state->print(os, flags);
  }
  void erase() { state->erase(); }

  friend bool operator==(OpState a, OpState b) { return a.state == b.state; }
  friend bool operator!=(OpState a, OpState b) { return a.state != b.state; }

protected:
  Operation *state = nullptr;
};

namespace OpTrait {

/// The base of every op trait. `TraitType` is the trait template itself, so
/// that traits of one op never share a base.
template <typename ConcreteType, template <typename> class TraitType> class TraitBase {
protected:
  Operation *getOperation() const {
    return static_cast<const ConcreteType *>(this)->getOperation();
  }
};

} // namespace OpTrait
} // namespace zolm

#endif // ZOLM_IR_OPSTATE_H
