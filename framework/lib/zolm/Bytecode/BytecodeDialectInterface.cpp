/*
 * Gives the defaults for a dialect that defines no bytecode encoding of its own: reading reports
 * an error and yields null, while writing just fails.
 */
#include "zolm/Bytecode/BytecodeImplementation.h"

#include "zolm/IR/Dialect.h"

namespace zolm {

BytecodeDialectInterface::~BytecodeDialectInterface() = default;

// The error names the dialect, as the null result cannot say why the read failed.
Attribute BytecodeDialectInterface::readAttribute(DialectBytecodeReader &reader) const {
  reader.emitError() << "dialect '" << getDialect()->getNamespace()
                     << "' has no bytecode encoding of its attributes";
  return Attribute();
}

Type BytecodeDialectInterface::readType(DialectBytecodeReader &reader) const {
  reader.emitError() << "dialect '" << getDialect()->getNamespace()
                     << "' has no bytecode encoding of its types";
  return Type();
}

// Fails without a diagnostic, unlike the read side, so a caller that wants a message has to give
// its own.
quarn::LogicalResult BytecodeDialectInterface::writeAttribute(Attribute,
                                                              DialectBytecodeWriter &) const {
  return quarn::failure();
}

quarn::LogicalResult BytecodeDialectInterface::writeType(Type, DialectBytecodeWriter &) const {
  return quarn::failure();
}

} // namespace zolm
