// Out-of-line parts of the op machinery

#include "zolm/IR/OpDefinition.h"

#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/OpTraits.h"

#include "quarn/ErrorHandling.h"
#include "quarn/raw_ostream.h"

#include <string>

namespace zolm {

// Holds the out-of-line error and conversion paths of the op classes: a fatal report for failed
// result type inference, the copy of a dense i32 array attribute into fixed storage, and the
// diagnostics for operand or result counts that do not fit an op's groups. The segment size
// conversion wraps the plain array conversion and puts a prefix on its messages. Ops without a
// custom assembly form are printed generically, and parsing them in custom form is an error.
void reportFatalInferReturnTypesError(OperationState &state) {
  std::string text;
  quarn::raw_string_ostream os(text);
  os << "failed to infer the result types of '" << state.name.getStringRef() << "' from "
     << state.operands.size() << " operand(s)";
  os.flush();
  quarn::report_fatal_error(text);
}

// Writes to `storage` only after kind and length have both matched, so a failure leaves it
// untouched. A null attribute fails like one of the wrong kind, and a null `emitError` makes the
// failure silent.
quarn::LogicalResult convertFromAttribute(quarn::MutableArrayRef<int32_t> storage, Attribute attr,
                                          quarn::function_ref<InFlightDiagnostic()> emitError) {
  auto array = quarn::dyn_cast_or_null<DenseI32ArrayAttr>(attr);
  if (!array) {
    if (emitError) emitError() << "expected a dense i32 array, but got " << attr;
    return quarn::failure();
  }
  if (array.size() != storage.size()) {
    if (emitError)
      emitError() << "expected " << uint64_t(storage.size()) << " entries, but got "
                  << uint64_t(array.size());
    return quarn::failure();
  }
  quarn::ArrayRef<int32_t> values = array.asArrayRef();
  std::copy(values.begin(), values.end(), storage.begin());
  return quarn::success();
}

namespace detail {

quarn::LogicalResult convertSegmentSizes(quarn::MutableArrayRef<int32_t> sizes, Attribute attr,
                                         quarn::function_ref<InFlightDiagnostic()> emitError) {
  // The wrapper below is never null, so without this early exit the inner null checks would pass
  // and the wrapper would call a null `emitError`.
  if (!emitError) return convertFromAttribute(sizes, attr, nullptr);
  auto prefixed = [&]() -> InFlightDiagnostic {
    InFlightDiagnostic diag = emitError();
    diag << "for `operandSegmentSizes`: ";
    return diag;
  };
  return convertFromAttribute(sizes, attr, prefixed);
}

bool hasExactlyOneBlock(Region &region) { return region.hasOneBlock(); }

quarn::LogicalResult reportGroupCount(Operation *op, quarn::ArrayRef<ValueGroup> groups,
                                      unsigned numValues, bool isOperand) {
  // Ops normally state the same through a count trait that runs first.
  const unsigned variable = countVariableGroups(groups);
  const unsigned singles = unsigned(groups.size()) - variable;
  // With no variable group, or too few values for the single ones, the plain count message fits.
  // Otherwise the remainder does not split: 4 groups, 2 of them variable, with 5 values leave 3
  // values for 2 groups.
  if (variable == 0 || numValues < singles) {
    return OpTrait::impl::reportCount(op, singles, numValues, isOperand ? "operand" : "result",
                                      /*atLeast=*/variable != 0);
  }
  return op->emitOpError() << "expects its " << (numValues - singles) << " variable "
                           << (isOperand ? "operands" : "results") << " to split evenly over "
                           << variable << " groups";
}

quarn::LogicalResult reportOptionalGroupSize(Operation *op, bool isOperand, unsigned start,
                                             unsigned length) {
  return op->emitOpError() << (isOperand ? "operand" : "result") << " group starting at #" << start
                           << " requires 0 or 1 element, but found " << length;
}

void printOpWithoutCustomAssembly(Operation *op, OpAsmPrinter &printer) {
  printer.printGenericOp(op, /*printOpName=*/true);
}

quarn::ParseResult parseOpWithoutCustomAssembly(OpAsmParser &parser, OperationState &state) {
  return parser.emitError(parser.getNameLoc())
         << "'" << state.name.getStringRef()
         << "' has no custom assembly form; write it in the generic form";
}

} // namespace detail
} // namespace zolm
