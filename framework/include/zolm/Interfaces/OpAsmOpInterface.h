// Names an op suggests to the printer
//
// The printer asks ops that implement this interface for names of their
// results (`%vscale`), of the blocks and block arguments of their regions,
// and for the dialect whose ops may be printed without their namespace
// inside them. By default nothing is suggested. Header-only, so that the
// printer in the IR library can use it.

#ifndef ZOLM_INTERFACES_OPASMOPINTERFACE_H
#define ZOLM_INTERFACES_OPASMOPINTERFACE_H

#include "zolm/IR/OpInterfaceSupport.h"

#include "quarn/STLExtras.h"
#include "quarn/StringRef.h"

namespace zolm {

using OpAsmSetValueNameFn = quarn::function_ref<void(Value, quarn::StringRef)>;
using OpAsmSetBlockNameFn = quarn::function_ref<void(Block *, quarn::StringRef)>;

// Dispatch goes through a table of function pointers rather than virtual methods. `Model` fills
// the table for ops that declare the methods themselves, `ExternalModel` for implementations kept
// in a separate object. Adding a hook means extending the table, both models, the handle class and
// the defaults in `Trait`.
struct OpAsmOpInterfaceTraits {
  struct Concept {
    // Each entry takes the table itself as `impl`, because an external model has to get back from
    // it to its own object. Both models initialise the entries by position, so their lists must
    // keep this order.
    void (*getAsmResultNames)(const Concept *impl, Operation *op, OpAsmSetValueNameFn setNameFn);
    void (*getAsmBlockNames)(const Concept *impl, Operation *op, OpAsmSetBlockNameFn setNameFn);
    void (*getAsmBlockArgumentNames)(const Concept *impl, Operation *op, Region &region,
                                     OpAsmSetValueNameFn setNameFn);
    quarn::StringRef (*getDefaultDialect)(const Concept *impl, Operation *op);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&resultNames, &blockNames, &argumentNames, &defaultDialect} {}
    static void resultNames(const Concept *, Operation *op, OpAsmSetValueNameFn fn) {
      quarn::cast<ConcreteOp>(op).getAsmResultNames(fn);
    }
    static void blockNames(const Concept *, Operation *op, OpAsmSetBlockNameFn fn) {
      quarn::cast<ConcreteOp>(op).getAsmBlockNames(fn);
    }
    static void argumentNames(const Concept *, Operation *op, Region &region, OpAsmSetValueNameFn fn) {
      quarn::cast<ConcreteOp>(op).getAsmBlockArgumentNames(region, fn);
    }
    // Called on the type, with no op instance, so an op that declares its own `getDefaultDialect`
    // must make it static, and the answer cannot depend on the particular op.
    static quarn::StringRef defaultDialect(const Concept *, Operation *) {
      return ConcreteOp::getDefaultDialect();
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&resultNames, &blockNames, &argumentNames, &defaultDialect} {}
    static void resultNames(const Concept *impl, Operation *op, OpAsmSetValueNameFn fn) {
      // The downcast holds only if `ExtModel` derives from this struct and `impl` points into an
      // `ExtModel` object. The lookup starts in `ExtModel`, so a const method declared there hides
      // the default below without being virtual.
      static_cast<const ExtModel *>(impl)->getAsmResultNames(op, fn);
    }
    static void blockNames(const Concept *impl, Operation *op, OpAsmSetBlockNameFn fn) {
      static_cast<const ExtModel *>(impl)->getAsmBlockNames(op, fn);
    }
    static void argumentNames(const Concept *impl, Operation *op, Region &region,
                              OpAsmSetValueNameFn fn) {
      static_cast<const ExtModel *>(impl)->getAsmBlockArgumentNames(op, region, fn);
    }
    static quarn::StringRef defaultDialect(const Concept *impl, Operation *op) {
      return static_cast<const ExtModel *>(impl)->getDefaultDialect(op);
    }
    // Defaults for what `ExtModel` leaves out: the callback is never invoked, so no name is
    // suggested.
    void getAsmResultNames(Operation *, OpAsmSetValueNameFn) const {}
    void getAsmBlockNames(Operation *, OpAsmSetBlockNameFn) const {}
    void getAsmBlockArgumentNames(Operation *, Region &, OpAsmSetValueNameFn) const {}
    quarn::StringRef getDefaultDialect(Operation *) const { return {}; }
  };
};

class OpAsmOpInterface : public OpInterface<OpAsmOpInterface, OpAsmOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const {
    getImpl()->getAsmResultNames(getImpl(), getOperation(), setNameFn);
  }
  void getAsmBlockNames(OpAsmSetBlockNameFn setNameFn) const {
    getImpl()->getAsmBlockNames(getImpl(), getOperation(), setNameFn);
  }
  // Covers one region per call; `region` tells an op with several regions which one is meant.
  void getAsmBlockArgumentNames(Region &region, OpAsmSetValueNameFn setNameFn) const {
    getImpl()->getAsmBlockArgumentNames(getImpl(), getOperation(), region, setNameFn);
  }
  quarn::StringRef getDefaultDialect() const {
    return getImpl()->getDefaultDialect(getImpl(), getOperation());
  }

  // Defaults that an op inherits and hides by declaring the same name. If an op declares just
  // `getAsmResultNames`, `Model::resultNames` reaches that method, while `Model::blockNames` lands
  // in the empty body here.
  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    void getAsmResultNames(OpAsmSetValueNameFn) const {}
    void getAsmBlockNames(OpAsmSetBlockNameFn) const {}
    void getAsmBlockArgumentNames(Region &, OpAsmSetValueNameFn) const {}
    static quarn::StringRef getDefaultDialect() { return {}; }
  };
};

} // namespace zolm

#endif // ZOLM_INTERFACES_OPASMOPINTERFACE_H
