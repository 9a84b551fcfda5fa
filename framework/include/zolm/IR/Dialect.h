// The base of every dialect
//
// A dialect is a namespace of op, type and attribute kinds, owned by one
// context. A concrete dialect provides `static StringRef
// getDialectNamespace()` and a constructor from `ZolmContext *` that calls
// `Dialect(namespace, ctx, TypeID::get<Concrete>())` and then registers its
// kinds with `addAttributes`, `addTypes`, `addOperations` (ops in a fixed
// order that tests can observe) and `addInterfaces`.
//
// Promised interfaces: a dialect may declare that some other library will
// implement an interface for one of its ops (or for the dialect itself);
// the pair is kept until a model is attached, which settles the promise.

#ifndef ZOLM_IR_DIALECT_H
#define ZOLM_IR_DIALECT_H

#include "zolm/IR/DialectInterface.h"
#include "zolm/IR/TypeID.h"

#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zolm {

class Attribute;
class DialectAsmParser;
class DialectAsmPrinter;
class Location;
class NamedAttribute;
class OpAsmParser;
class OpAsmPrinter;
class OpBuilder;
class Operation;
class OperationName;
class OperationState;
class RewritePatternSet;
class Type;
class ZolmContext;

class Dialect;
namespace detail {
/// Registration of one kind with a dialect. Declared here, defined next to
/// the kind machinery: TypeSupport.h, AttributeSupport.h, and OpDefinition.h
/// (ops), which a dialect's source file includes.
template <typename T> void registerTypeKind(Dialect &dialect);
template <typename T> void registerAttributeKind(Dialect &dialect);
template <typename OpT> void registerOperation(Dialect &dialect);
} // namespace detail

class Dialect {
public:
  using ParseOpHook = std::function<quarn::ParseResult(OpAsmParser &, OperationState &)>;
  using OpPrinterHook = std::function<void(Operation *, OpAsmPrinter &)>;

  virtual ~Dialect();

  quarn::StringRef getNamespace() const { return name; }
  ZolmContext *getContext() const { return context; }
  TypeID getTypeID() const { return dialectID; }

  /// Whether ops of this namespace that are not registered are accepted.
  bool allowsUnknownOperations() const { return unknownOpsAllowed; }
  bool allowsUnknownTypes() const { return unknownTypesAllowed; }

  //===--------------------------------------------------------------------===//
  // Hooks with framework defaults
  //===--------------------------------------------------------------------===//

  /// Dialect-wide canonicalization patterns; none by default.
  virtual void getCanonicalizationPatterns(RewritePatternSet &results) const;

  /// Builds one constant op producing `value` of `type`; null (nothing built)
  /// by default.
  virtual Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type,
                                         Location loc);

  /// Parses what follows "#<namespace>." in an attribute. The default parses
  /// nothing and returns null (the parser then reports a generic error).
  virtual Attribute parseAttribute(DialectAsmParser &parser, Type type) const;
  /// Prints the part after "#<namespace>."; the default prints the kind's
  /// mnemonic and its own `print`, when it has them.
  virtual void printAttribute(Attribute attr, DialectAsmPrinter &printer) const;
  /// Types in the dialect's namespace ("!<namespace>." prefix). Same defaults.
  virtual Type parseType(DialectAsmParser &parser) const;
  virtual void printType(Type type, DialectAsmPrinter &printer) const;

  /// Custom parser for an op name the dialect does not register; none by default.
  virtual std::optional<ParseOpHook> getParseOperationHook(quarn::StringRef opName) const;
  /// Custom printer for such an op; empty by default.
  virtual OpPrinterHook getOperationPrinter(Operation *op) const;

  /// Checks of discardable attributes named "<namespace>.*"; success by default.
  virtual quarn::LogicalResult verifyRegionArgAttribute(Operation *op, unsigned regionIndex,
                                                        unsigned argIndex,
                                                        NamedAttribute attribute);
  virtual quarn::LogicalResult verifyRegionResultAttribute(Operation *op, unsigned regionIndex,
                                                           unsigned resultIndex,
                                                           NamedAttribute attribute);
  virtual quarn::LogicalResult verifyOperationAttribute(Operation *op, NamedAttribute attribute);

  /// A dialect-wide fallback implementation (concept) of an op interface for
  /// `opName`; null by default.
  virtual void *getRegisteredInterfaceForOp(TypeID interfaceID, OperationName opName);

  //===--------------------------------------------------------------------===//
  // Dialect interfaces
  //===--------------------------------------------------------------------===//

  DialectInterface *getRegisteredInterface(TypeID interfaceID) const;
  template <typename InterfaceT> InterfaceT *getRegisteredInterface() const {
    return static_cast<InterfaceT *>(getRegisteredInterface(InterfaceT::getInterfaceID()));
  }

  //===--------------------------------------------------------------------===//
  // Promised interfaces
  //===--------------------------------------------------------------------===//

  /// Promises `interfaceID` for the kind (op, type, attribute or this
  /// dialect) `concreteID`.
  void declarePromisedInterface(TypeID concreteID, TypeID interfaceID);
  /// Promises InterfaceT for each of ConcreteTs (op classes, or the dialect
  /// class itself). InterfaceT needs only a `getInterfaceID()` or is used by
  /// its own TypeID.
  template <typename InterfaceT, typename... ConcreteTs> void declarePromisedInterface() {
    (declarePromisedInterface(kindIDOf<ConcreteTs>(), interfaceIDOf<InterfaceT>()), ...);
  }
  template <typename InterfaceT, typename... ConcreteTs> void declarePromisedInterfaces() {
    declarePromisedInterface<InterfaceT, ConcreteTs...>();
  }
  bool hasPromisedInterface(TypeID concreteID, TypeID interfaceID) const;
  template <typename ConcreteT, typename InterfaceT> bool hasPromisedInterface() const {
    return hasPromisedInterface(kindIDOf<ConcreteT>(), interfaceIDOf<InterfaceT>());
  }
  /// Called when an interface is looked up on a kind: stops the process when
  /// the pair was promised but no implementation was ever attached.
  void handleUseOfUndefinedPromisedInterface(TypeID concreteID, TypeID interfaceID,
                                             quarn::StringRef interfaceName = "interface");
  /// Called when a model is attached: settles the promise, if any.
  void handleAdditionOfUndefinedPromisedInterface(TypeID concreteID, TypeID interfaceID);
  /// Unsettled (concrete, interface) pairs, in the order they were declared.
  quarn::ArrayRef<std::pair<TypeID, TypeID>> getPromisedInterfaces() const {
    return promisedInterfaces;
  }

protected:
  Dialect(quarn::StringRef name, ZolmContext *context, TypeID id);

  template <typename... Ts> void addAttributes() { (detail::registerAttributeKind<Ts>(*this), ...); }
  template <typename... Ts> void addTypes() { (detail::registerTypeKind<Ts>(*this), ...); }
  template <typename... Ops> void addOperations() { (detail::registerOperation<Ops>(*this), ...); }

  /// Constructs each interface with this dialect and takes ownership.
  template <typename... Is> void addInterfaces() {
    (addInterface(std::unique_ptr<DialectInterface>(new Is(this))), ...);
  }
  template <typename I, typename... Args> I &addInterface(Args &&...args) {
    I *result = new I(this, std::forward<Args>(args)...);
    addInterface(std::unique_ptr<DialectInterface>(result));
    return *result;
  }
  /// A second interface with the same ID replaces the first.
  void addInterface(std::unique_ptr<DialectInterface> interface);

  void allowUnknownOperations(bool allow = true) { unknownOpsAllowed = allow; }
  void allowUnknownTypes(bool allow = true) { unknownTypesAllowed = allow; }

private:
  template <typename T> static TypeID kindIDOf() {
    if constexpr (requires { T::getTypeID(); })
      return T::getTypeID();
    else
      return TypeID::get<T>();
  }
  template <typename T> static TypeID interfaceIDOf() {
    if constexpr (requires { T::getInterfaceID(); })
      return T::getInterfaceID();
    else
      return TypeID::get<T>();
  }

  quarn::StringRef name;
  TypeID dialectID;
  ZolmContext *context;
  bool unknownOpsAllowed = false;
  bool unknownTypesAllowed = false;
  quarn::SmallVector<std::unique_ptr<DialectInterface>, 2> interfaces;
  quarn::SmallVector<std::pair<TypeID, TypeID>, 4> promisedInterfaces;
};

} // namespace zolm

#endif // ZOLM_IR_DIALECT_H
