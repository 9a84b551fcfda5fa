// The ops of the func dialect.
//  - `func.func @f(%a: T {attrs}) -> U attributes {...} { ... }`: a named
//    function of a function type with one body region isolated from above,
//    whose entry block takes the inputs; a declaration has no body and must
//    not be public (`func.func private @g(i32) -> i32`).
//  - `func.return %x : U`: ends a function body, returning values of the
//    function's result types.
//  - `func.call @f(%a) : (T) -> U`: calls a function of the enclosing
//    module with operands and results of its type.
#ifndef ZOLM_DIALECT_FUNC_FUNCOPS_H
#define ZOLM_DIALECT_FUNC_FUNCOPS_H

#include "zolm/Dialect/Func/FuncDialect.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/ControlFlowInterfaces.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "quarn/ArrayRef.h"

#include <optional>
#include <tuple>

namespace zolm {
namespace func {

extern const AttrConstraint kFunctionTypeAttr;    // "type attribute of function type"
extern const AttrConstraint kDictionaryArrayAttr; // "Array of dictionary attributes"
extern const AttrConstraint kSymbolNameAttr;      // "string attribute"
extern const AttrConstraint kFlatSymbolRefAttr;   // "flat symbol reference attribute"

// func.func

struct FuncOpProperties {
  ArrayAttr arg_attrs;
  TypeAttr function_type;
  ArrayAttr res_attrs;
  StringAttr sym_name;
  StringAttr sym_visibility;
  static constexpr auto kFields = std::tuple(
      prop::optional<&FuncOpProperties::arg_attrs>("arg_attrs", &kDictionaryArrayAttr),
      prop::required<&FuncOpProperties::function_type>("function_type", &kFunctionTypeAttr),
      prop::optional<&FuncOpProperties::res_attrs>("res_attrs", &kDictionaryArrayAttr),
      prop::required<&FuncOpProperties::sym_name, prop::AsString>("sym_name", &kSymbolNameAttr),
      prop::optional<&FuncOpProperties::sym_visibility, prop::AsString>("sym_visibility",
                                                                        &kSymbolNameAttr));
  static constexpr quarn::StringRef kDeclarationOrder[] = {
      "sym_name", "function_type", "sym_visibility", "arg_attrs", "res_attrs"};
};

class FuncOp : public Op<FuncOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroOperands, OpTrait::OpInvariants, OpTrait::IsolatedFromAbove,
                         BytecodeOpInterface::Trait> {
public:
  using Op::build;
  using Op::Op;
  using Properties = FuncOpProperties;

  static constexpr quarn::StringRef getOperationName() { return "func.func"; }
  static constexpr OpHooks kHooks = OpHook::Assembly | OpHook::Verify;

  /// A function without a body (add one with `addEntryBlock`). `argAttrs`,
  /// when given, holds one dictionary per input.
  static void build(OpBuilder &builder, OperationState &state, quarn::StringRef name,
                    FunctionType type, quarn::ArrayRef<NamedAttribute> attrs = {},
                    quarn::ArrayRef<DictionaryAttr> argAttrs = {});

  /// Empty (and a null type) only on ops that fail verification.
  quarn::StringRef getSymName() const;
  quarn::StringRef getName() const { return getSymName(); }
  FunctionType getFunctionType() const;
  quarn::ArrayRef<Type> getArgumentTypes() const { return getFunctionType().getInputs(); }
  quarn::ArrayRef<Type> getResultTypes() const { return getFunctionType().getResults(); }
  /// "public" unless a visibility is stored.
  quarn::StringRef getVisibility() const;
  bool isPrivate() const { return getVisibility() == "private"; }
  void setPrivate() const;

  /// Has no body.
  bool isDeclaration() const { return getOperation()->getRegion(0).empty(); }
  bool isExternal() const { return isDeclaration(); }
  Region &getBody() const { return getOperation()->getRegion(0); }
  /// Adds the entry block, with one argument per input, and returns it.
  Block *addEntryBlock() const;

  /// The attributes of input `index` / result `index` (null when none).
  DictionaryAttr getArgAttrDict(unsigned index) const;
  DictionaryAttr getResultAttrDict(unsigned index) const;

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};

// func.return

class ReturnOp
    : public Op<ReturnOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::HasParent<FuncOp>::Impl, OpTrait::OpInvariants,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, RegionBranchTerminatorOpInterface::Trait,
                OpTrait::ReturnLike, OpTrait::IsTerminator> {
public:
  using Op::build;
  using Op::Op;

  static constexpr quarn::StringRef getOperationName() { return "func.return"; }
  static constexpr OpHooks kHooks = OpHook::Assembly | OpHook::Verify;

  static void build(OpBuilder &, OperationState &state, ValueRange operands = {}) {
    state.addOperands(operands);
  }

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(quarn::SmallVectorImpl<MemoryEffects::EffectInstance> &) const {}
};

// func.call

struct CallOpProperties {
  FlatSymbolRefAttr callee;
  static constexpr auto kFields =
      std::tuple(prop::required<&CallOpProperties::callee>("callee", &kFlatSymbolRefAttr));
};

class CallOp
    : public Op<CallOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, BytecodeOpInterface::Trait> {
public:
  using Op::build;
  using Op::Op;
  using Properties = CallOpProperties;

  static constexpr quarn::StringRef getOperationName() { return "func.call"; }
  static constexpr OpHooks kHooks = OpHook::Assembly | OpHook::Verify;

  /// A call of `callee` with its result types.
  static void build(OpBuilder &builder, OperationState &state, FuncOp callee, ValueRange operands);
  static void build(OpBuilder &builder, OperationState &state, quarn::StringRef callee,
                    TypeRange resultTypes, ValueRange operands);

  quarn::StringRef getCallee() const { return getProperties().callee.getValue(); }
  FlatSymbolRefAttr getCalleeAttr() const { return getProperties().callee; }

  /// The called function in the nearest enclosing module, or null.
  FuncOp resolveCallee() const;

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};

} // namespace func
} // namespace zolm

#endif // ZOLM_DIALECT_FUNC_FUNCOPS_H
