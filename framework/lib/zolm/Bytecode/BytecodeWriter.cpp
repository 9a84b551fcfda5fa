// The file writer: numbers the values, writes the IR section (which fills
// the tables as it goes), then puts the sections together in file order.

#include "zolm/Bytecode/BytecodeWriter.h"

#include "TableWriter.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/Block.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"

#include "quarn/raw_ostream.h"

#include <absl/container/flat_hash_map.h>

#include <string>

namespace zolm {
namespace bytecode {
namespace {

class IRWriter {
public:
  explicit IRWriter(uint64_t version)
      : dialects(strings), table(strings, dialects, version), version(version) {}

  quarn::LogicalResult write(Operation *root, quarn::raw_ostream &os);

private:
  /// Values get their numbers in the order the reader defines them: an
  /// op's results, then for each region and block the block's arguments
  /// followed by the nested ops.
  void numberValues(Operation *op);
  quarn::LogicalResult writeOp(Operation *op, EncodingWriter &out);
  quarn::LogicalResult writeOperands(Operation *op, EncodingWriter &out);
  uint32_t getPropertiesIndex(Operation *op, bool &hasProperties);

  StringTable strings;
  DialectTable dialects;
  AttrTypeTable table;
  uint64_t version;

  absl::flat_hash_map<const void *, uint64_t> valueNumbers;
  uint64_t numValues = 0;
  /// Values defined so far while writing; an operand numbered at or above
  /// it refers forward.
  uint64_t numDefined = 0;

  /// Properties encodings, each stored once and shared by the ops that
  /// encode the same bytes.
  absl::flat_hash_map<std::string, uint32_t> propertyIndices;
  EncodingWriter properties;
  uint32_t numProperties = 0;
  EncodingWriter scratch;
};

void IRWriter::numberValues(Operation *op) {
  for (Value result : op->getResults()) valueNumbers.emplace(result.getAsOpaquePointer(), numValues++);
  for (Region &region : op->getRegions()) {
    for (Block &block : region) {
      for (BlockArgument arg : block.getArguments())
        valueNumbers.emplace(arg.getAsOpaquePointer(), numValues++);
      for (Operation &nested : block) numberValues(&nested);
    }
  }
}

uint32_t IRWriter::getPropertiesIndex(Operation *op, bool &hasProperties) {
  scratch.clear();
  EntryWriter writer(scratch, table, version);
  if (auto iface = quarn::dyn_cast<BytecodeOpInterface>(op)) {
    iface.writeProperties(writer);
  } else {
    // No encoding of its own: the properties as their dictionary.
    Attribute dict = op->getPropertiesAsAttribute();
    if (!dict) {
      hasProperties = false;
      return 0;
    }
    writer.writeAttribute(dict);
  }
  hasProperties = true;
  absl::string_view bytes(scratch.str().data(), scratch.size());
  if (auto it = propertyIndices.find(bytes); it != propertyIndices.end()) return it->second;
  propertyIndices.emplace(std::string(bytes), numProperties);
  properties.writeVarInt(scratch.size());
  properties.append(scratch);
  return numProperties++;
}

quarn::LogicalResult IRWriter::writeOperands(Operation *op, EncodingWriter &out) {
  out.writeVarInt(op->getNumOperands());
  for (unsigned i = 0, e = op->getNumOperands(); i < e; ++i) {
    Value value = op->getOperand(i);
    auto it = value ? valueNumbers.find(value.getAsOpaquePointer()) : valueNumbers.end();
    if (it == valueNumbers.end())
      return op->emitOpError() << "cannot be written as bytecode: operand #" << i
                               << " is defined outside the written operation";
    // Distance back from the last defined value: small for nearby
    // definitions, negative for a value defined further on, whose type the
    // reader needs before it sees the definition.
    int64_t distance = int64_t(numDefined) - 1 - int64_t(it->second);
    out.writeSignedVarInt(distance);
    if (distance < 0) out.writeVarInt(table.getIndex(value.getType()));
  }
  return quarn::success();
}

quarn::LogicalResult IRWriter::writeOp(Operation *op, EncodingWriter &out) {
  DictionaryAttr attrs = op->getDiscardableAttrDictionary();
  bool hasAttrs = attrs && !attrs.empty();
  bool hasProperties = false;
  uint32_t propertiesIndex = op->getPropertiesStorage() ? getPropertiesIndex(op, hasProperties) : 0;
  uint64_t mask = 0;
  if (hasAttrs) mask |= kOpHasAttrs;
  if (hasProperties) mask |= kOpHasProperties;
  if (op->getNumResults()) mask |= kOpHasResults;
  if (op->getNumOperands()) mask |= kOpHasOperands;
  if (op->getNumRegions()) mask |= kOpHasRegions;
  out.writeVarInt(uint64_t(dialects.getOpNameIndex(op->getName())) << kOpMaskBits | mask);
  out.writeVarInt(table.getIndex(Attribute(LocationAttr(op->getLoc()))));
  if (hasAttrs) out.writeVarInt(table.getIndex(attrs));
  if (hasProperties) out.writeVarInt(propertiesIndex);
  if (op->getNumResults()) {
    out.writeVarInt(op->getNumResults());
    for (Type type : op->getResultTypes()) out.writeVarInt(table.getIndex(type));
  }
  if (op->getNumOperands() && quarn::failed(writeOperands(op, out))) return quarn::failure();
  numDefined += op->getNumResults();
  if (!op->getNumRegions()) return quarn::success();

  out.writeVarInt(op->getNumRegions());
  for (Region &region : op->getRegions()) {
    out.writeVarInt(region.getNumBlocks());
    for (Block &block : region) {
      out.writeVarInt(block.getNumArguments());
      for (BlockArgument arg : block.getArguments()) {
        out.writeVarInt(table.getIndex(arg.getType()));
        out.writeVarInt(table.getIndex(Attribute(LocationAttr(arg.getLoc()))));
      }
      numDefined += block.getNumArguments();
      out.writeVarInt(block.getNumOperations());
      for (Operation &nested : block)
        if (quarn::failed(writeOp(&nested, out))) return quarn::failure();
    }
  }
  return quarn::success();
}

void writeSection(EncodingWriter &file, Section id, const EncodingWriter &payload) {
  file.writeByte(uint8_t(id));
  file.writeVarInt(payload.size());
  file.append(payload);
}

quarn::LogicalResult IRWriter::write(Operation *root, quarn::raw_ostream &os) {
  numberValues(root);
  EncodingWriter ir;
  ir.writeVarInt(numValues);
  if (quarn::failed(writeOp(root, ir))) return quarn::failure();

  // The IR section filled the tables; they go first in the file.
  EncodingWriter stringSection, dialectSection, attrTypeSection, propertiesSection;
  table.write(attrTypeSection);
  dialects.write(dialectSection);
  strings.write(stringSection);
  propertiesSection.writeVarInt(numProperties);
  propertiesSection.append(properties);

  EncodingWriter file;
  file.writeBytes(kBytecodeMagic, kBytecodeMagicSize);
  file.writeVarInt(version);
  writeSection(file, Section::String, stringSection);
  writeSection(file, Section::Dialect, dialectSection);
  writeSection(file, Section::AttrType, attrTypeSection);
  writeSection(file, Section::Properties, propertiesSection);
  writeSection(file, Section::IR, ir);
  quarn::StringRef bytes = file.str();
  os.write(bytes.data(), bytes.size());
  return quarn::success();
}

} // namespace
} // namespace bytecode

quarn::LogicalResult writeBytecodeToFile(Operation *op, quarn::raw_ostream &os,
                                         const BytecodeWriterConfig &config) {
  int64_t version = config.getDesiredBytecodeVersion();
  if (version < int64_t(kMinBytecodeVersion) || version > int64_t(kCurrentBytecodeVersion))
    return op->emitError() << "cannot write bytecode version " << version << ": versions "
                           << kMinBytecodeVersion << " to " << kCurrentBytecodeVersion
                           << " are supported";
  return bytecode::IRWriter(uint64_t(version)).write(op, os);
}

} // namespace zolm
