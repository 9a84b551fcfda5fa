// Custom syntax for the parser API tests
//
// A dialect whose unregistered ops (`asmtest.*`) parse and print through the
// dialect's op hooks, each exercising a few calls of the custom-syntax API:
//
//   asmtest.keyword <keyword or string>         value: StringAttr
//   asmtest.string_attr <attribute>             value: StringAttr (typed parse)
//   asmtest.vector_type <type>                  type: TypeAttr (parseType<VectorType>)
//   asmtest.memref_type <type>, asmtest.shaped_type <type>
//   asmtest.integer <i8 literal>                value: IntegerAttr i8
//   asmtest.array <[1, -1] or full attribute>   value: DenseI64ArrayAttr
//   asmtest.resolve %a, ... (: types)?          operands resolved against the types
//   asmtest.index [1, %j, -1]                   static: DenseI64ArrayAttr, index operands
//   asmtest.scalable_index [4, [8], %j]         the same with scalable flags
//   %r = asmtest.region (%a: T, ...) -> T {..}  one region with the arguments
//   %r = asmtest.named : T                      one result of the type
//   asmtest.bools [true, false]                 value: DenseBoolArrayAttr (short form)
//   asmtest.float <literal>                     value: FloatAttr f16 (parseFloat)
//   asmtest.symbol @name                        value: StringAttr
//   asmtest.dims 4x8                            value: DenseI64ArrayAttr (static sizes)
//   asmtest.untyped_region (%a) {...}           region arguments without types
//   asmtest.silent                              fails without a diagnostic

#ifndef ZOLM_TEST_UNIT_ASM_ASMTESTDIALECT_H
#define ZOLM_TEST_UNIT_ASM_ASMTESTDIALECT_H

#include "zolm/IR/Dialect.h"

#include "quarn/StringRef.h"

namespace zolm::asmtest {

class AsmTestDialect : public Dialect {
public:
  explicit AsmTestDialect(ZolmContext *ctx);
  static quarn::StringRef getDialectNamespace() { return "asmtest"; }

  /// Reads a keyword and fails without a diagnostic (`#asmtest.anything`).
  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;
  std::optional<ParseOpHook> getParseOperationHook(quarn::StringRef opName) const override;
  OpPrinterHook getOperationPrinter(Operation *op) const override;
};

} // namespace zolm::asmtest

#endif // ZOLM_TEST_UNIT_ASM_ASMTESTDIALECT_H
