// builtin.module
//
// `builtin.module`: the top-level container. One region holding one block
// without arguments and without a terminator; isolated from above; an
// optional symbol name. Syntax: `module @name attributes {...} { ... }`, the
// name and the attribute clause optional.

#ifndef ZOLM_IR_BUILTINOPS_H
#define ZOLM_IR_BUILTINOPS_H

#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"

#include <optional>
#include <tuple>

namespace zolm {

class ZolmContext;

/// Accepts a null attribute or a string attribute.
extern const AttrConstraint kSymbolNameAttrConstraint;

struct ModuleOpProperties {
  StringAttr sym_name;
  static constexpr auto kFields = std::tuple(
      prop::optional<&ModuleOpProperties::sym_name, prop::AsString>("sym_name",
                                                                    &kSymbolNameAttrConstraint));
};

class ModuleOp
    : public Op<ModuleOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::NoRegionArguments, OpTrait::NoTerminator,
                OpTrait::HasOnlyGraphRegion, OpTrait::SingleBlock, OpTrait::IsolatedFromAbove,
                OpTrait::OpInvariants, OpAsmOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;
  using Op::create;
  using Properties = ModuleOpProperties;

  static constexpr quarn::StringRef getOperationName() { return "builtin.module"; }
  static constexpr OpHooks kHooks = OpHook::Assembly;

  /// An empty body block; the name when given.
  static void build(OpBuilder &builder, OperationState &state,
                    std::optional<quarn::StringRef> name = std::nullopt);
  /// A detached module the caller owns (`erase()` or `destroy()` it).
  static ModuleOp create(Location loc, std::optional<quarn::StringRef> name = std::nullopt);

  Block *getBody() const;
  std::optional<quarn::StringRef> getName() const;
  StringAttr getSymNameAttr() const;

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};

/// Registers `builtin.module` with the builtin dialect of `context`, unless it
/// is registered already.
void registerBuiltinOperations(ZolmContext *context);

} // namespace zolm

#endif // ZOLM_IR_BUILTINOPS_H
