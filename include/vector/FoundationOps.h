// The two ops of the dialect foundation: `vector.vscale` and `vector.print`. Include VectorOps.h.
#ifndef VECTOR_FOUNDATIONOPS_H
#define VECTOR_FOUNDATIONOPS_H

#include "vector/VectorAttributes.h"
#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"

#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <optional>
#include <tuple>

namespace zolm {
namespace vector {

using EffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;


// vector.vscale


/// `%vscale = vector.vscale`: the run-time multiplier of scalable dimensions, as an index. Pure and always
/// speculatable, so it may be hoisted, duplicated and erased freely; no fold and no patterns. Its only
/// check is that the result is an index.
class VectorScaleOp
    : public Op<VectorScaleOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<IndexType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                OpAsmOpInterface::Trait, InferTypeOpInterface::Trait> {
public:
  using Op::Op;
  using Op::build;

  static constexpr quarn::StringRef getOperationName() { return "vector.vscale"; }
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kVScaleResult}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  /// The result type is inferred: index.
  static void build(OpBuilder &builder, OperationState &state);
  /// Result types as given, unchecked (verification rejects anything but one index).
  static void build(OpBuilder &builder, OperationState &state, Type resultType);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes);

  /// Always exactly one index type.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);

  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const;
  void getEffects(EffectList &) const {}

  /// The attribute dictionary alone.
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.print


class PrintOp;

/// `punctuation` defaults to newline; `stringLiteral` is optional.
struct PrintOpProperties {
  PrintPunctuationAttr punctuation;
  StringAttr stringLiteral;
  static constexpr auto kFields = std::tuple(
      prop::defaultValued<&PrintOpProperties::punctuation, prop::AsEnum<PrintPunctuationAttr>>(
          "punctuation", &constraints::kAttr9, PrintPunctuation::NewLine),
      prop::optional<&PrintOpProperties::stringLiteral, prop::AsString>("stringLiteral",
                                                                         &constraints::kAttr10));
};

template <typename Self> class PrintOpAccessors : public OpAccessors<Self> {
  using P = PrintOpProperties;

public:
  /// The value to print, or null.
  auto getSource() const { return this->operandValue(0); }
  PrintPunctuationAttr getPunctuationAttr() const { return this->template attr<&P::punctuation>(); }
  /// A cleared punctuation (setInherentAttr with null or another kind) reads as the default, newline.
  PrintPunctuation getPunctuation() const {
    PrintPunctuationAttr attr = getPunctuationAttr();
    return attr ? attr.getValue() : PrintPunctuation::NewLine;
  }
  StringAttr getStringLiteralAttr() const { return this->template attr<&P::stringLiteral>(); }
  std::optional<quarn::StringRef> getStringLiteral() const {
    return this->template value<&P::stringLiteral>();
  }
};

template <typename RangeT>
class PrintOpGenericAdaptor : public OpGenericAdaptor<PrintOp, RangeT>,
                              public PrintOpAccessors<PrintOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<PrintOp, RangeT>::OpGenericAdaptor;
};
using PrintOpAdaptor = PrintOpGenericAdaptor<ValueRange>;

/// `vector.print %v : vector<4xf32> punctuation <comma>`, `vector.print str "done"`: prints, at run time,
/// an optional vector, integer, index or float value, or a string literal, then a punctuation mark. Its
/// one effect, a write to the default resource, keeps it in place. A string literal goes with neither a
/// source nor a punctuation other than newline.
class PrintOp
    : public Op<PrintOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                MemoryEffectOpInterface::Trait>,
      public PrintOpAccessors<PrintOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = PrintOpProperties;
  using Adaptor = PrintOpAdaptor;
  using FoldAdaptor = PrintOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.print"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Optional, &constraints::kPrintSource}};
  static bool hasNoSourceOrPunctuationWithString(PrintOp op);
  static constexpr OpPredicate<PrintOp> kPredicates[] = {
      {&hasNoSourceOrPunctuationWithString,
       "`source` or `punctuation` are not set when printing strings"}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  // All the builders below end in the one taking (value, enumerator, string attribute); none checks the
  // source type or the string-literal rule, which verification does.
  static void build(OpBuilder &builder, OperationState &state, PrintPunctuation punctuation);
  static void build(OpBuilder &builder, OperationState &state, Value source);
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    PrintPunctuation punctuation);
  static void build(OpBuilder &builder, OperationState &state, quarn::StringRef text);
  /// A null source or string literal is left out.
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    PrintPunctuation punctuation, StringAttr stringLiteral);
  /// A null punctuation leaves the default to op creation.
  static void build(OpBuilder &builder, OperationState &state, Value source,
                    PrintPunctuationAttr punctuation, StringAttr stringLiteral);
  /// As the two above, with result types appended unchecked.
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    PrintPunctuation punctuation, StringAttr stringLiteral);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    PrintPunctuationAttr punctuation, StringAttr stringLiteral);

  MutableOperandRange getSourceMutable() const { return getODSOperandsMutable(0); }
  void setPunctuation(PrintPunctuation punctuation) const {
    setPropValue<&Properties::punctuation>(punctuation);
  }
  void setPunctuationAttr(PrintPunctuationAttr punctuation) const {
    setPropAttr<&Properties::punctuation>(punctuation);
  }
  void setStringLiteralAttr(StringAttr stringLiteral) const {
    setPropAttr<&Properties::stringLiteral>(stringLiteral);
  }

  /// A write to the default resource, on no value.
  void getEffects(EffectList &effects) const;

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_FOUNDATIONOPS_H
