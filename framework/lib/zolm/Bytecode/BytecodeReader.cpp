// The file reader: checks the header, splits the file into its sections,
// reads the tables and then the IR. Ops are created as soon as their header
// is read and placed at once, so on failure the whole partial tree goes with
// its root; forward references are placeholders until their definition.

#include "zolm/Bytecode/BytecodeReader.h"

#include "TableReader.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/Block.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/SmallVector.h"

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <vector>

namespace zolm {
namespace bytecode {
namespace {

/// More regions than an operation can hold.
constexpr uint64_t kMaxRegionsPerOp = (uint64_t(1) << 23) - 1;

// Builds the op tree in one pass over the IR section. Values are numbered in the order they are
// defined: the results of an op, then, region by region, the arguments of each block followed by
// what its ops define. Operands refer to these numbers relative to the current position, so
// changing the order of definition changes what every later operand means.
class IRReader {
public:
  explicit IRReader(FileTables &tables)
      : tables(tables), placeholderName("builtin.unresolved_value", tables.context) {}
  // The destructor destroys the tree and the placeholders, so a copy would destroy them twice.
  IRReader(const IRReader &) = delete;
  IRReader &operator=(const IRReader &) = delete;
  /// A read that failed leaves nothing behind.
  ~IRReader() { discard(); }

  /// The root op, owned by the caller from then on, or null after reporting.
  Operation *read(EncodingReader &section);

private:
  /// A value's scope is the region that defines it; a use may see values of
  /// its own region and of the regions around it, up to the first region
  /// isolated from above. Scope 0 holds the root op.
  struct Scope {
    // Index into scopes. A region is added after the scope around it, so the parent has the
    // smaller index, except for scope 0, which is its own parent.
    uint32_t parent;
    bool isolated;
  };
  struct ForwardRef {
    // A one-result op outside any block, owned by this entry; its result stands in for the value
    // until that is defined.
    Operation *placeholder;
    // One scope for each use, kept because visibility can be checked only once the defining scope
    // is known.
    quarn::SmallVector<uint32_t, 2> useScopes;
  };

  quarn::LogicalResult readOp(EncodingReader &cur, Block *block, uint32_t scope, unsigned depth);
  quarn::LogicalResult readRegions(EncodingReader &cur, Operation *op, uint64_t numRegions,
                                   uint32_t scope, unsigned depth);
  quarn::LogicalResult readProperties(EncodingReader &cur, uint64_t index, OperationState &state);
  quarn::LogicalResult readOperand(EncodingReader &cur, uint32_t scope, Value &result);
  quarn::LogicalResult defineValue(EncodingReader &cur, Value value, uint32_t scope);
  quarn::LogicalResult readAttrRef(EncodingReader &cur, Attribute &result);
  quarn::LogicalResult readTypeRef(EncodingReader &cur, Type &result);
  quarn::LogicalResult readLocationRef(EncodingReader &cur, LocationAttr &result);
  bool isVisible(uint32_t defScope, uint32_t useScope) const;
  void discard();

  FileTables &tables;
  OperationName placeholderName;
  // Set as soon as the top-level op exists and cleared when read() hands it over, so the
  // destructor frees only a tree that was not returned.
  Operation *root = nullptr;
  // The declared number of values; it bounds both the definitions and the forward references.
  uint64_t numValues = 0;
  // Indexed by value number. valueScopes runs in parallel and has to grow together with it.
  std::vector<Value> values;
  std::vector<uint32_t> valueScopes;
  std::vector<Scope> scopes;
  // Keyed by value number. An entry goes away when its value is defined, so whatever is left at
  // the end was used but not defined.
  absl::flat_hash_map<uint64_t, ForwardRef> forwardRefs;
};

// Also runs after a successful read, when the root has been handed over and the map is empty, and
// then does nothing.
void IRReader::discard() {
  // Uses inside the tree go first, so that every op and placeholder dies
  // without uses.
  if (root) root->dropAllReferences();
  // Forward references that were never resolved still have their placeholder here; resolved ones
  // were destroyed in defineValue.
  for (auto &entry : forwardRefs) entry.second.placeholder->destroy();
  forwardRefs.clear();
  if (root) root->destroy();
  root = nullptr;
}

// Walks outwards from the use. With scope 2 inside scope 1 and scope 1 isolated, a use in 2 sees
// values of 2 and 1 but not of 0.
bool IRReader::isVisible(uint32_t defScope, uint32_t useScope) const {
  for (uint32_t s = useScope;; s = scopes[s].parent) {
    // Compared before the isolation test, so that an isolated region still sees its own values.
    if (s == defScope) return true;
    // Scope 0 has itself as parent, so the loop must stop there.
    if (s == 0 || scopes[s].isolated) return false;
  }
}

quarn::LogicalResult IRReader::readAttrRef(EncodingReader &cur, Attribute &result) {
  // Taken before the index is read, so the error points at the index and not behind it.
  size_t at = cur.offset();
  uint64_t index;
  if (quarn::failed(cur.readVarInt(index))) return quarn::failure();
  if (index >= tables.attrs.size())
    return cur.emitErrorAt(at) << "attribute index " << index << " is out of range ("
                               << uint64_t(tables.attrs.size()) << " attributes)";
  result = tables.attrs[index];
  return quarn::success();
}

quarn::LogicalResult IRReader::readTypeRef(EncodingReader &cur, Type &result) {
  size_t at = cur.offset();
  uint64_t index;
  if (quarn::failed(cur.readVarInt(index))) return quarn::failure();
  if (index >= tables.types.size())
    return cur.emitErrorAt(at) << "type index " << index << " is out of range ("
                               << uint64_t(tables.types.size()) << " types)";
  result = tables.types[index];
  return quarn::success();
}

quarn::LogicalResult IRReader::readLocationRef(EncodingReader &cur, LocationAttr &result) {
  size_t at = cur.offset();
  Attribute attr;
  // The range check is done by readAttrRef; what is left to check here is that the entry is a
  // location.
  if (quarn::failed(readAttrRef(cur, attr))) return quarn::failure();
  result = quarn::dyn_cast<LocationAttr>(attr);
  if (!result) return cur.emitErrorAt(at) << "expected a location, but got " << attr;
  return quarn::success();
}

// Gives the value the next number and settles the earlier uses of that number, if there are any.
// When a check fails, the placeholder stays in forwardRefs and is destroyed by discard().
quarn::LogicalResult IRReader::defineValue(EncodingReader &cur, Value value, uint32_t scope) {
  uint64_t index = values.size();
  if (index >= numValues)
    return cur.emitError() << "more values are defined than the " << numValues << " declared";
  values.push_back(value);
  valueScopes.push_back(scope);
  if (forwardRefs.empty()) return quarn::success();
  auto it = forwardRefs.find(index);
  if (it == forwardRefs.end()) return quarn::success();
  Value placeholder = it->second.placeholder->getResult(0);
  // The uses were built against the placeholder's type, so replacing it with a value of another
  // type would change their operand types unnoticed.
  if (placeholder.getType() != value.getType())
    return cur.emitError() << "value #" << index << " has type " << value.getType()
                           << ", but an earlier use expects " << placeholder.getType();
  // Completes the check that readOperand makes at once for values already defined.
  for (uint32_t useScope : it->second.useScopes)
    if (!isVisible(scope, useScope))
      return cur.emitError() << "value #" << index << " is used where it is not visible";
  // The order matters: the uses move to the real value first, so the placeholder has none left
  // when it is destroyed, and the entry is erased last because it holds the pointer.
  placeholder.replaceAllUsesWith(value);
  it->second.placeholder->destroy();
  forwardRefs.erase(it);
  return quarn::success();
}

// Turns a signed distance into a value. Zero and above count back from the newest definition: with
// 5 values defined, 0 is value 4, 4 is value 0, and 5 is an error.
quarn::LogicalResult IRReader::readOperand(EncodingReader &cur, uint32_t scope, Value &result) {
  size_t at = cur.offset();
  int64_t distance;
  if (quarn::failed(cur.readSignedVarInt(distance))) return quarn::failure();
  uint64_t defined = values.size();
  if (distance >= 0) {
    if (uint64_t(distance) >= defined)
      return cur.emitErrorAt(at) << "operand refers " << distance << " values back, but only "
                                 << defined << " are defined";
    uint64_t index = defined - 1 - uint64_t(distance);
    if (!isVisible(valueScopes[index], scope))
      return cur.emitErrorAt(at) << "value #" << index << " is not visible here";
    result = values[index];
    return quarn::success();
  }
  // A value defined further on: -1 is the next value to be defined.
  uint64_t ahead = uint64_t(-(distance + 1));
  // The subtraction cannot wrap, as defineValue never lets the definitions exceed numValues. With
  // 5 of 8 values defined, -1 is value 5, -3 is value 7, and -4 is rejected. Adding 1 before
  // negating also keeps the smallest int64_t from overflowing.
  if (ahead >= numValues - defined)
    return cur.emitErrorAt(at) << "operand refers to a value past the " << numValues
                               << " values of the file";
  uint64_t index = defined + ahead;
  Type type;
  // Only a forward reference carries a type, since the placeholder needs one for its result; a
  // backward reference has the type of its value.
  if (quarn::failed(readTypeRef(cur, type))) return quarn::failure();
  // All uses of one number share a placeholder, so a single replacement in defineValue settles
  // them together.
  auto [it, inserted] = forwardRefs.try_emplace(index);
  if (inserted) {
    // Nothing can return between the insertion and this line, so no entry is left with a null
    // placeholder for discard() to trip over.
    it->second.placeholder = Operation::create(UnknownLoc::get(tables.context), placeholderName,
                                               TypeRange(type), {}, NamedAttrList(),
                                               OpaqueProperties(), 0);
  } else if (it->second.placeholder->getResult(0).getType() != type) {
    return cur.emitErrorAt(at) << "value #" << index << " is used with type " << type
                               << ", but an earlier use expects "
                               << it->second.placeholder->getResult(0).getType();
  }
  // Added for the first use and for every later one, as each may sit in a different region.
  it->second.useScopes.push_back(scope);
  result = it->second.placeholder->getResult(0);
  return quarn::success();
}

// Decodes one entry of the properties table into the state, through the op's own interface if it
// has one and otherwise from a dictionary attribute.
quarn::LogicalResult IRReader::readProperties(EncodingReader &cur, uint64_t index,
                                              OperationState &state) {
  if (index >= tables.properties.size())
    return cur.emitError() << "properties index " << index << " is out of range ("
                           << uint64_t(tables.properties.size()) << " encodings)";
  const FileTables::PropertiesEntry &entry = tables.properties[index];
  // A reader over just this entry's bytes, so that the check for leftover bytes below concerns
  // this entry alone. It shares the sink of the IR reader.
  EncodingReader blob(entry.begin, entry.end, cur.getSink());
  EntryReader reader(blob, tables);
  OperationName name = state.name;
  if (const auto *model = BytecodeOpInterface::getConceptFor(name)) {
    if (quarn::failed(BytecodeOpInterface::readProperties(model, reader, state))) {
      // Adds a general message only if the op's reader reported nothing, so a failure is neither
      // silent nor reported twice.
      if (!reader.hasReported())
        blob.emitError() << "cannot read the properties of '" << name << "'";
      return quarn::failure();
    }
  } else {
    // Without an encoding of its own, the properties are one dictionary;
    // creation converts it without reporting, so it is checked here.
    Attribute dict;
    if (quarn::failed(reader.readAttribute(dict))) return quarn::failure();
    OperationName::Impl *impl = name.getImpl();
    auto emitter = [&]() {
      InFlightDiagnostic diag = blob.emitError();
      diag << "properties of '" << name << "': ";
      return diag;
    };
    int size = impl->getOpPropertyByteSize();
    if (size <= 0)
      return impl->setPropertiesFromAttr(name, OpaqueProperties(), dict, emitter);
    // Allocated in units of max_align_t so that the record is aligned for any ordinary type, with
    // the size rounded up: 20 bytes in 16-byte units take 2 units.
    std::vector<std::max_align_t> storage((size_t(size) + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
    OpaqueProperties record(storage.data());
    impl->initProperties(name, record, OpaqueProperties());
    quarn::LogicalResult converted = impl->setPropertiesFromAttr(name, record, dict, emitter);
    // Deleted before the result is looked at, so the trial record is cleaned up on failure too.
    impl->deleteProperties(record);
    if (quarn::failed(converted)) return quarn::failure();
    // The trial record is gone by now; the state takes the dictionary, which has just been shown
    // to convert.
    state.propertiesAttr = dict;
  }
  // Leftover bytes mean that the reader and the encoding disagree on the layout, so they count as
  // an error even though the properties themselves were read.
  if (!blob.atEnd())
    return blob.emitError() << uint64_t(blob.remaining()) << " bytes left after the properties of '"
                            << name << "'";
  return quarn::success();
}

// Reads one op and, through readRegions, everything nested in it. The fields come in a fixed
// order: header, location, attributes, properties index, result types, operands, region count. The
// mask bits tell which of the optional ones are there, and an absent one takes no bytes.
quarn::LogicalResult IRReader::readOp(EncodingReader &cur, Block *block, uint32_t scope,
                                      unsigned depth) {
  size_t at = cur.offset();
  uint64_t header;
  if (quarn::failed(cur.readVarInt(header))) return quarn::failure();
  // The low kOpMaskBits bits are the presence mask and the bits above them the index of the op
  // name.
  uint64_t mask = header & ((uint64_t(1) << kOpMaskBits) - 1);
  uint64_t nameIndex = header >> kOpMaskBits;
  if (nameIndex >= tables.opNames.size())
    return cur.emitErrorAt(at) << "op name index " << nameIndex << " is out of range ("
                               << uint64_t(tables.opNames.size()) << " names)";
  OperationName name = tables.opNames[nameIndex];

  LocationAttr loc;
  if (quarn::failed(readLocationRef(cur, loc))) return quarn::failure();
  DictionaryAttr attrs;
  if (mask & kOpHasAttrs) {
    size_t attrsAt = cur.offset();
    Attribute attr;
    if (quarn::failed(readAttrRef(cur, attr))) return quarn::failure();
    attrs = quarn::dyn_cast<DictionaryAttr>(attr);
    if (!attrs)
      return cur.emitErrorAt(attrsAt) << "expected a dictionary of attributes, but got " << attr;
  }
  uint64_t propertiesIndex = 0;
  // Only the index is read here, to keep to the field order; the entry is decoded further down,
  // once there is a state to fill.
  if ((mask & kOpHasProperties) && quarn::failed(cur.readVarInt(propertiesIndex)))
    return quarn::failure();

  quarn::SmallVector<Type, 4> types;
  if (mask & kOpHasResults) {
    uint64_t count;
    if (quarn::failed(cur.readCount(count, "result"))) return quarn::failure();
    types.resize(count);
    for (Type &type : types)
      if (quarn::failed(readTypeRef(cur, type))) return quarn::failure();
  }
  quarn::SmallVector<Value, 4> operands;
  if (mask & kOpHasOperands) {
    uint64_t count;
    if (quarn::failed(cur.readCount(count, "operand"))) return quarn::failure();
    operands.resize(count);
    // The op's own results have no numbers yet, so distance 0 is the last value defined before the
    // op, and a use of its own first result is the forward reference -1.
    for (Value &operand : operands)
      if (quarn::failed(readOperand(cur, scope, operand))) return quarn::failure();
  }
  uint64_t numRegions = 0;
  if (mask & kOpHasRegions) {
    size_t regionsAt = cur.offset();
    if (quarn::failed(cur.readCount(numRegions, "region"))) return quarn::failure();
    // The limit also keeps the conversions of the region count and index to unsigned from losing
    // bits.
    if (numRegions > kMaxRegionsPerOp)
      return cur.emitErrorAt(regionsAt) << numRegions << " regions are more than an op can hold";
  }

  Operation *op;
  if (mask & kOpHasProperties) {
    // Types and operands are added only after the properties are read, so the op's reader sees a
    // state with just the name and the location. No op exists yet, so a failure here has none to
    // free.
    OperationState state(Location(loc), name);
    if (quarn::failed(readProperties(cur, propertiesIndex, state))) return quarn::failure();
    state.addTypes(types);
    state.addOperands(operands);
    state.attributes = NamedAttrList(attrs);
    for (uint64_t i = 0; i < numRegions; ++i) state.addRegion();
    op = Operation::create(state);
  } else {
    op = Operation::create(Location(loc), name, types, operands, NamedAttrList(attrs),
                           OpaqueProperties(), unsigned(numRegions));
  }
  // Placed at once: from here on a failure frees the op with the root.
  if (block) block->push_back(op);
  else root = op;

  // Defined before the regions are read, so the results are numbered ahead of everything nested in
  // the op. They belong to the scope around the op, not to its regions.
  for (Value result : op->getResults())
    if (quarn::failed(defineValue(cur, result, scope))) return quarn::failure();
  if (!numRegions) return quarn::success();
  return readRegions(cur, op, numRegions, scope, depth);
}

// Fills the regions that were created empty with the op. It and readOp call each other, one level
// of depth for each level of nesting.
quarn::LogicalResult IRReader::readRegions(EncodingReader &cur, Operation *op, uint64_t numRegions,
                                           uint32_t scope, unsigned depth) {
  // Bounds the recursion, so that a deeply nested file gives an error and does not exhaust the
  // stack. The root op has depth 0.
  if (depth + 1 > kMaxNestingDepth)
    return cur.emitError() << "regions nest deeper than " << kMaxNestingDepth << " levels";
  OperationName name = op->getName();
  // An unregistered op has no traits to ask for, so its regions count as not isolated and may use
  // values from outside.
  bool isolated = name.isRegistered() && name.hasTrait<OpTrait::IsolatedFromAbove>();
  for (uint64_t r = 0; r < numRegions; ++r) {
    // Each region gets a scope of its own, so sibling regions do not see each other's values.
    // Scopes are never removed, because valueScopes and waiting forward references still hold
    // their indices after the region ends.
    auto regionScope = uint32_t(scopes.size());
    scopes.push_back({scope, isolated});
    uint64_t numBlocks;
    if (quarn::failed(cur.readCount(numBlocks, "block", 2))) return quarn::failure();
    Region &region = op->getRegion(unsigned(r));
    for (uint64_t b = 0; b < numBlocks; ++b) {
      Block *block = new Block();
      // Handed to the region before anything else can fail, so the block is freed with the tree.
      region.push_back(block);
      uint64_t numArgs;
      if (quarn::failed(cur.readCount(numArgs, "block argument", 2))) return quarn::failure();
      for (uint64_t i = 0; i < numArgs; ++i) {
        Type type;
        LocationAttr loc;
        if (quarn::failed(readTypeRef(cur, type)) || quarn::failed(readLocationRef(cur, loc)))
          return quarn::failure();
        // Block arguments are numbered before the ops of their block, and they belong to the
        // region's scope, so other blocks of the region may use them.
        if (quarn::failed(defineValue(cur, block->addArgument(type, Location(loc)), regionScope)))
          return quarn::failure();
      }
      uint64_t numOps;
      if (quarn::failed(cur.readCount(numOps, "operation", 2))) return quarn::failure();
      for (uint64_t i = 0; i < numOps; ++i)
        if (quarn::failed(readOp(cur, block, regionScope, depth + 1))) return quarn::failure();
    }
  }
  return quarn::success();
}

// Reads the declared value count, then the one top-level op, and then checks that the section and
// the count both came out even. Meant for one call per reader, as the values and scopes are not
// reset.
Operation *IRReader::read(EncodingReader &section) {
  if (quarn::failed(section.readCount(numValues, "value"))) return nullptr;
  values.reserve(numValues);
  valueScopes.reserve(numValues);
  // Scope 0, for the results of the root op. It has to be there before readOp, because each
  // visibility check may walk up to it.
  scopes.push_back({0, false});
  if (quarn::failed(readOp(section, nullptr, 0, 0))) return nullptr;
  if (!section.atEnd()) {
    section.emitError() << "unexpected data after the top-level operation";
    return nullptr;
  }
  // Checked before the count: an undefined value also leaves the count short, and this message
  // names the value.
  if (!forwardRefs.empty()) {
    uint64_t first = UINT64_MAX;
    // The hash map has no fixed order, so the smallest number is looked up to give the same
    // message on each run.
    for (const auto &entry : forwardRefs) first = std::min(first, entry.first);
    section.emitError() << "value #" << first << " is used but never defined";
    return nullptr;
  }
  // Only too few values can show up here; defineValue has already rejected too many.
  if (values.size() != numValues) {
    section.emitError() << "the IR defines " << uint64_t(values.size()) << " values, but "
                        << numValues << " were declared";
    return nullptr;
  }
  Operation *result = root;
  // Cleared so that the destructor does not destroy the tree that is being returned.
  root = nullptr;
  return result;
}

// Indexed by section id, so the order here has to follow the ids; the names appear only in error
// messages.
constexpr const char *kSectionNames[kNumSections] = {"string", "dialect", "attribute and type",
                                                     "properties", "IR"};

} // namespace
} // namespace bytecode

// Checks the magic and the version, cuts the file into sections, fills the tables and then reads
// the IR. Any failure returns null, and a partial tree is destroyed along with the reader.
Operation *readBytecodeFile(quarn::StringRef buffer, ZolmContext *context,
                            quarn::StringRef sourceName) {
  using namespace bytecode;
  Location loc = FileLineColLoc::get(context, sourceName.empty() ? "<bytecode>" : sourceName, 0, 0);
  const auto *begin = reinterpret_cast<const uint8_t *>(buffer.data());
  ErrorSink sink{loc, begin};
  EncodingReader file(begin, begin + buffer.size(), sink);
  if (!isBytecode(buffer)) {
    file.emitError() << "the file does not start with the bytecode magic";
    return nullptr;
  }
  const uint8_t *magic;
  uint64_t version;
  size_t versionAt = kBytecodeMagicSize;
  // The magic has already been compared, so it is read here only to move on to the version.
  if (quarn::failed(file.readBytes(kBytecodeMagicSize, magic)) ||
      quarn::failed(file.readVarInt(version)))
    return nullptr;
  if (version < kMinBytecodeVersion || version > kCurrentBytecodeVersion) {
    file.emitErrorAt(versionAt) << "unsupported bytecode version " << version
                                << " (this reader reads versions " << kMinBytecodeVersion
                                << " to " << kCurrentBytecodeVersion << ")";
    return nullptr;
  }

  EncodingReader sections[kNumSections];
  // Every section has to be present exactly once and in id order, so a missing, repeated or
  // swapped one shows up as a wrong id. The loop only records where the sections lie; their
  // contents are read later.
  for (unsigned id = 0; id < kNumSections; ++id) {
    size_t at = file.offset();
    uint8_t found;
    if (quarn::failed(file.readByte(found))) return nullptr;
    if (found != id) {
      file.emitErrorAt(at) << "expected the " << kSectionNames[id] << " section (id " << id
                           << "), but found id " << unsigned(found);
      return nullptr;
    }
    if (quarn::failed(file.readSection(sections[id], "section"))) return nullptr;
  }
  if (!file.atEnd()) {
    file.emitError() << "unexpected data after the last section";
    return nullptr;
  }

  FileTables tables(context, version);
  // The || chain fixes the order in which the tables are filled and stops at the first one that
  // fails, so the IR is read only with complete tables.
  if (quarn::failed(readStringSection(sections[unsigned(Section::String)], tables)) ||
      quarn::failed(readDialectSection(sections[unsigned(Section::Dialect)], tables)) ||
      quarn::failed(readAttrTypeSection(sections[unsigned(Section::AttrType)], tables)) ||
      quarn::failed(readPropertiesSection(sections[unsigned(Section::Properties)], tables)))
    return nullptr;
  // Declared after the tables, so it is destroyed before them and its reference to them holds
  // through discard().
  IRReader reader(tables);
  return reader.read(sections[unsigned(Section::IR)]);
}

} // namespace zolm
