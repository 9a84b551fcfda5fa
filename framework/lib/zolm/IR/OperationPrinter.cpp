// Printing operations
//
// Prints ops in the syntax the parser reads. Before printing, one walk over
// the IR assigns SSA names (per isolated scope: `%0`, `%arg0`, result-name
// hints made unique with a suffix) and block names, and counts the affine
// maps in attributes and types; a map used more than once prints through an
// alias (`#map`, `#map1`, ...) defined above a top-level op.


#include "zolm/IR/OpImplementation.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/Verifier.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/node_hash_map.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zolm;
using quarn::ArrayRef;
using quarn::StringRef;

namespace {


// Repeated text


/// Things IR repeats many times (property records, attribute dictionaries)
/// with the text printed for them, so that a repeat copies the text instead
/// of printing it again. Keys are hashes; a candidate entry is confirmed by
/// comparing its witness (the first thing seen) with the thing at hand.
/// Stops growing at a bound, and stops being used when most lookups miss.
class RepeatMemo {
public:
  bool isEnabled() const { return enabled; }

  /// The text of a thing with `key` whose witness passes `matches`, or
  /// null.
  template <typename MatchFn> const StringRef *find(uint64_t key, MatchFn &&matches) {
    auto it = entries.find(key);
    if (it != entries.end() && matches(it->second.witness)) {
      ++hits;
      return &it->second.text;
    }
    if (++misses >= kMinMissesToGiveUp && misses > hits)
      enabled = false;
    return nullptr;
  }

  void insert(uint64_t key, const void *witness, StringRef text) {
    if (entries.size() >= kMaxEntries || textSize + text.size() > kMaxTextSize)
      return;
    auto [it, inserted] = entries.try_emplace(key);
    if (!inserted)
      return;
    // Text lives in chunks that never move, so entries may point into them.
    if (chunkRoom < text.size()) {
      chunkRoom = std::max(kChunkSize, text.size());
      chunks.push_back(std::make_unique<char[]>(chunkRoom));
      chunkCursor = chunks.back().get();
    }
    if (!text.empty())
      std::memcpy(chunkCursor, text.data(), text.size());
    it->second = Entry{witness, StringRef(chunkCursor, text.size())};
    chunkCursor += text.size();
    chunkRoom -= text.size();
    textSize += text.size();
  }

private:
  struct Entry {
    const void *witness = nullptr;
    StringRef text;
  };
  static constexpr size_t kMaxEntries = 4096;
  static constexpr size_t kMaxTextSize = size_t(1) << 20;
  static constexpr size_t kChunkSize = 16384;
  static constexpr uint64_t kMinMissesToGiveUp = 1024;

  absl::flat_hash_map<uint64_t, Entry> entries;
  std::vector<std::unique_ptr<char[]>> chunks;
  char *chunkCursor = nullptr;
  size_t chunkRoom = 0;
  size_t textSize = 0;
  uint64_t hits = 0, misses = 0;
  bool enabled = true;
};


/// The key of `op`'s properties record in a RepeatMemo.
uint64_t getRecordKey(Operation *op, OpaqueProperties storage) {
  OperationName::Impl *impl = op->getName().getImpl();
  return uint64_t(size_t(impl->hashProperties(storage))) ^
         (uint64_t(reinterpret_cast<uintptr_t>(impl)) * 0x9e3779b97f4a7c15ull);
}

/// Whether `witness` (a `Operation *`) has the kind and record of `op`.
bool hasSameRecord(const void *witness, Operation *op, OpaqueProperties storage) {
  auto *seen = static_cast<Operation *>(const_cast<void *>(witness));
  OperationName::Impl *impl = op->getName().getImpl();
  return seen->getName().getImpl() == impl &&
         impl->compareProperties(seen->getPropertiesStorage(), storage);
}


// Aliases


/// The affine maps (as attributes) to print through aliases, in order of
/// first use.
class AliasState {
public:
  /// Makes every map the walk sees at least twice a candidate, unnamed.
  void collect(Operation *root);
  /// `#mapN` for an aliased map attribute, which is noted as used.
  const std::string *use(Attribute attr) {
    auto it = aliases.find(attr);
    if (it == aliases.end())
      return nullptr;
    it->second.used = true;
    return &it->second.name;
  }
  /// Keeps the candidates `use` was asked for and names them in order.
  void nameUsed();
  /// `#map = affine_map<...>` lines.
  void printDefinitions(AsmPrinter &printer) const;
  bool empty() const { return aliases.empty(); }
  /// The results and block arguments seen by `collect`.
  size_t getNumValues() const { return numValues; }

private:
  void visitOp(Operation *op);
  void visitInherentAttrs(Operation *op);
  void visit(Attribute attr);
  void visit(Type type);

  NamedAttrList inherent;
  /// Records whose attributes were visited and hold no map themselves:
  /// visiting an equal record again would change nothing.
  RepeatMemo visitedRecords;
  absl::flat_hash_map<Attribute, unsigned> counts;
  std::vector<Attribute> order;
  absl::flat_hash_set<Type> visitedTypes;
  absl::flat_hash_set<Attribute> visitedContainers;
  struct Alias {
    std::string name;
    bool used = false;
  };
  absl::flat_hash_map<Attribute, Alias> aliases;
  size_t numValues = 0;
};

void AliasState::visit(Attribute attr) {
  if (!attr)
    return;
  if (quarn::isa<AffineMapAttr>(attr)) {
    if (counts[attr]++ == 0)
      order.push_back(attr);
    return;
  }
  // Containers are walked once: a map inside counts once per distinct
  // container, not once per use of that container.
  if (auto array = quarn::dyn_cast<ArrayAttr>(attr)) {
    if (visitedContainers.insert(attr).second)
      for (Attribute element : array)
        visit(element);
  } else if (auto dict = quarn::dyn_cast<DictionaryAttr>(attr)) {
    if (visitedContainers.insert(attr).second)
      for (const NamedAttribute &entry : dict)
        visit(entry.getValue());
  } else if (auto typeAttr = quarn::dyn_cast<TypeAttr>(attr)) {
    visit(typeAttr.getValue());
  } else if (auto dense = quarn::dyn_cast<DenseElementsAttr>(attr)) {
    visit(Type(dense.getType()));
  }
}

void AliasState::visit(Type type) {
  // Integers and indices hold nothing: they need no entry in the set.
  if (!type || quarn::isa<IndexType>(type) || quarn::isa<IntegerType>(type) ||
      !visitedTypes.insert(type).second)
    return;
  if (auto memref = quarn::dyn_cast<MemRefType>(type)) {
    visit(memref.getElementType());
    visit(Attribute(memref.getLayout()));
    visit(memref.getMemorySpace());
  } else if (auto vector = quarn::dyn_cast<VectorType>(type)) {
    visit(vector.getElementType());
  } else if (auto tensor = quarn::dyn_cast<RankedTensorType>(type)) {
    visit(tensor.getElementType());
    visit(tensor.getEncoding());
  } else if (auto function = quarn::dyn_cast<FunctionType>(type)) {
    for (Type input : function.getInputs())
      visit(input);
    for (Type result : function.getResults())
      visit(result);
  } else if (auto complex = quarn::dyn_cast<ComplexType>(type)) {
    visit(complex.getElementType());
  } else if (auto shaped = quarn::dyn_cast<ShapedType>(type)) {
    visit(shaped.getElementType());
  }
}

void AliasState::visitInherentAttrs(Operation *op) {
  OpaqueProperties storage = op->getPropertiesStorage();
  uint64_t key = 0;
  bool memoize = storage && visitedRecords.isEnabled();
  if (memoize) {
    key = getRecordKey(op, storage);
    if (visitedRecords.find(key, [&](const void *witness) {
          return hasSameRecord(witness, op, storage);
        }))
      return;
  }
  inherent.clear();
  op->getName().getImpl()->populateInherentAttrs(op, inherent);
  bool holdsMap = false;
  for (const NamedAttribute &attr : inherent) {
    holdsMap |= quarn::isa_and_nonnull<AffineMapAttr>(attr.getValue());
    visit(attr.getValue());
  }
  // A map held directly counts once per use, so such records are visited
  // every time.
  if (memoize && !holdsMap)
    visitedRecords.insert(key, op, StringRef());
}

void AliasState::visitOp(Operation *op) {
  // Nested ops first, as in a post-order walk.
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (Operation &nested : block)
        visitOp(&nested);
  visitInherentAttrs(op);
  for (const NamedAttribute &attr : op->getDiscardableAttrDictionary())
    visit(attr.getValue());
  numValues += op->getNumResults();
  for (Type type : op->getResultTypes())
    visit(type);
  for (Region &region : op->getRegions())
    for (Block &block : region) {
      numValues += block.getNumArguments();
      for (BlockArgument arg : block.getArguments())
        visit(arg.getType());
    }
}

static std::string getAliasName(unsigned index) {
  return index ? "#map" + std::to_string(index) : std::string("#map");
}

void AliasState::collect(Operation *root) {
  visitOp(root);
  for (Attribute attr : order)
    if (counts[attr] >= 2)
      aliases.emplace(attr, Alias());
}

void AliasState::nameUsed() {
  unsigned next = 0;
  for (Attribute attr : order) {
    auto it = aliases.find(attr);
    if (it == aliases.end())
      continue;
    if (it->second.used)
      it->second.name = getAliasName(next++);
    else
      aliases.erase(it);
  }
}

void AliasState::printDefinitions(AsmPrinter &printer) const {
  for (Attribute attr : order) {
    auto it = aliases.find(attr);
    if (it == aliases.end())
      continue;
    quarn::raw_ostream &os = printer.getStream();
    os << it->second.name << " = affine_map<";
    quarn::cast<AffineMapAttr>(attr).getValue().print(os);
    os << ">\n";
  }
}


// Per op name


/// What printing asks of every op about its name, looked up once per name:
/// IR holds few distinct names, and the lookups walk interface tables.
struct OpNameInfo {
  const OpAsmOpInterface::Concept *asmInterface = nullptr;
  bool isolated = false;
  /// The name as the generic form prints it.
  std::string quotedName;
};

class OpNameInfoCache {
public:
  const OpNameInfo &get(Operation *op) {
    const void *key = op->getName().getAsOpaquePointer();
    uintptr_t address = reinterpret_cast<uintptr_t>(key);
    Slot &slot = slots[((address >> 4) ^ (address >> 10)) & (kSlots - 1)];
    if (slot.key != key) {
      slot.key = key;
      slot.info = &lookup(op);
    }
    return *slot.info;
  }

private:
  const OpNameInfo &lookup(Operation *op) {
    auto [it, inserted] = infos.try_emplace(op->getName().getAsOpaquePointer());
    OpNameInfo &info = it->second;
    if (!inserted)
      return info;
    if (op->isRegistered()) {
      info.asmInterface = OpAsmOpInterface::getInterfaceFor(op);
      info.isolated = op->hasTrait<OpTrait::IsolatedFromAbove>();
    }
    quarn::raw_string_ostream os(info.quotedName);
    AsmPrinter(os).printString(op->getName().getStringRef());
    return info;
  }

  struct Slot {
    const void *key = nullptr;
    const OpNameInfo *info = nullptr;
  };
  static constexpr size_t kSlots = 16;
  /// The last name seen per slot, in front of the table.
  std::array<Slot, kSlots> slots{};
  /// Node-based: slots point at the entries.
  absl::node_hash_map<const void *, OpNameInfo> infos;
};


// SSA names


/// How a value prints: a number or a name, and its position within a result
/// group printed as `#N` (none for a group of one).
struct ValueName {
  static constexpr uint32_t kNamedBit = 1u << 31;
  static constexpr uint32_t kNoGroupIndex = ~0u;
  uint32_t id = 0;
  uint32_t groupIndex = kNoGroupIndex;
};

/// Values live in their ops, which are allocated roughly in program order:
/// hashing by address order keeps the name table's accesses close together
/// for large IR (the low seven bits, compared first by the table, are mixed).
struct ValueAddressHash {
  size_t operator()(const void *pointer) const {
    uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    uint64_t tag = ((address * 0x9e3779b97f4a7c15ull) >> 57) & 0x7f;
    return size_t(((address >> 4) << 7) | tag);
  }
};

class SSANameState {
public:
  /// `expectedValues` sizes the name table up front (0: unknown).
  SSANameState(Operation *root, bool localScope, size_t expectedValues, OpNameInfoCache &opInfo);

  void printValueID(Value value, bool printResultNumber, quarn::raw_ostream &os) const;
  void printBlockName(Block *block, quarn::raw_ostream &os) const;
  /// Indices of the first result of each result group of `op`.
  void getResultGroups(Operation *op, quarn::SmallVectorImpl<unsigned> &starts) const;

private:
  struct Scope {
    uint32_t nextValueID = 0;
    uint32_t nextArgumentID = 0;
    absl::flat_hash_set<std::string> usedNames;
  };

  void numberRegion(Region &region, Scope &scope);
  void numberOp(Operation *op, Scope &scope);
  uint32_t internName(StringRef hint, Scope &scope);

  void setName(const void *value, ValueName name);
  /// The name of `value`, or null when it was never numbered.
  const ValueName *lookup(const void *value) const;

  /// Names in numbering order, which is also the order in which the printer
  /// meets definitions: a lookup first tries the entry after the last one
  /// found, then a small cache of recent values and the entries just before
  /// (most uses are near their definitions), and only then the table, whose
  /// accesses miss the cache on large IR. The table is built on the first
  /// lookup that needs it: often none does.
  std::vector<std::pair<const void *, ValueName>> ordered;
  mutable absl::flat_hash_map<const void *, uint32_t, ValueAddressHash> names;
  mutable bool namesBuilt = false;
  mutable size_t cursor = 0;
  static constexpr size_t kNearby = 64;
  static constexpr size_t kRecent = 256;
  mutable std::array<std::pair<const void *, uint32_t>, kRecent> recent{};
  absl::flat_hash_map<const Block *, uint32_t> blockIDs;
  /// Ops whose results form several groups: their group starts.
  absl::flat_hash_map<const Operation *, quarn::SmallVector<unsigned, 2>> resultGroups;
  std::vector<std::string> nameStrings;
  OpNameInfoCache &opInfo;
};

/// The dialect whose ops print without prefix inside `op`.
StringRef getDefaultDialect(Operation *op, const OpNameInfo &info) {
  if (const OpAsmOpInterface::Concept *iface = info.asmInterface)
    return iface->getDefaultDialect(iface, op);
  return StringRef();
}

bool isIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '.' || c == '-';
}

SSANameState::SSANameState(Operation *root, bool localScope, size_t expectedValues,
                           OpNameInfoCache &opInfo)
    : opInfo(opInfo) {
  (void)localScope;
  // Growing a table of a million names rehashes it twenty times.
  ordered.reserve(expectedValues);
  Scope scope;
  numberOp(root, scope);
}

uint32_t SSANameState::internName(StringRef hint, Scope &scope) {
  std::string base;
  base.reserve(hint.size() + 1);
  for (char c : hint)
    base.push_back(isIdentifierChar(c) ? c : '_');
  // An all-digit name would read as a number.
  if (base.empty() || (base[0] >= '0' && base[0] <= '9'))
    base.insert(base.begin(), '_');
  std::string name = base;
  for (unsigned suffix = 0; !scope.usedNames.insert(name).second; ++suffix)
    name = base + "_" + std::to_string(suffix);
  nameStrings.push_back(std::move(name));
  return uint32_t(nameStrings.size() - 1) | ValueName::kNamedBit;
}

void SSANameState::numberOp(Operation *op, Scope &scope) {
  const OpNameInfo &info = opInfo.get(op);
  const OpAsmOpInterface::Concept *iface = info.asmInterface;
  bool isolated = info.isolated;
  unsigned numResults = op->getNumResults();
  if (numResults && !iface) {
    // No hints: the results form one group.
    uint32_t id = scope.nextValueID++;
    for (unsigned i = 0; i < numResults; ++i) {
      ValueName valueName;
      valueName.id = id;
      if (numResults > 1)
        valueName.groupIndex = i;
      setName(op->getResult(i).getAsOpaquePointer(), valueName);
    }
  } else if (numResults) {
    // Hints may name any result; each named result starts a group that runs
    // to the next named one.
    quarn::SmallVector<std::pair<unsigned, std::string>, 2> hinted;
    iface->getAsmResultNames(iface, op, [&](Value value, StringRef name) {
      auto result = quarn::dyn_cast<OpResult>(value);
      if (!result || result.getOwner() != op || name.empty())
        return;
      for (auto &entry : hinted)
        if (entry.first == result.getResultNumber()) {
          entry.second = name.str();
          return;
        }
      hinted.push_back({result.getResultNumber(), name.str()});
    });
    std::sort(hinted.begin(), hinted.end());

    quarn::SmallVector<unsigned, 2> starts;
    quarn::SmallVector<uint32_t, 2> ids;
    if (hinted.empty() || hinted.front().first != 0) {
      starts.push_back(0);
      ids.push_back(scope.nextValueID++);
    }
    for (auto &entry : hinted) {
      starts.push_back(entry.first);
      ids.push_back(internName(entry.second, scope));
    }
    for (size_t group = 0; group < starts.size(); ++group) {
      unsigned begin = starts[group];
      unsigned end = group + 1 < starts.size() ? starts[group + 1] : numResults;
      for (unsigned i = begin; i < end; ++i) {
        ValueName valueName;
        valueName.id = ids[group];
        if (end - begin > 1)
          valueName.groupIndex = i - begin;
        setName(op->getResult(i).getAsOpaquePointer(), valueName);
      }
    }
    if (starts.size() > 1)
      resultGroups[op] = starts;
  }

  for (Region &region : op->getRegions()) {
    if (isolated) {
      Scope inner;
      numberRegion(region, inner);
    } else {
      numberRegion(region, scope);
    }
  }
}

void SSANameState::numberRegion(Region &region, Scope &scope) {
  // The op may suggest names for the arguments of its blocks.
  absl::flat_hash_map<const void *, std::string> argumentHints;
  if (Operation *parent = region.getParentOp())
    if (const OpAsmOpInterface::Concept *iface = opInfo.get(parent).asmInterface)
      iface->getAsmBlockArgumentNames(iface, parent, region, [&](Value value, StringRef name) {
        if (!name.empty())
          argumentHints[value.getAsOpaquePointer()] = name.str();
      });

  uint32_t nextBlockID = 0;
  for (Block &block : region) {
    blockIDs[&block] = nextBlockID++;
    for (BlockArgument arg : block.getArguments()) {
      ValueName valueName;
      auto hint = argumentHints.find(arg.getAsOpaquePointer());
      if (hint != argumentHints.end()) {
        valueName.id = internName(hint->second, scope);
      } else {
        std::string name = "arg" + std::to_string(scope.nextArgumentID++);
        // A hint may already have taken the name.
        if (scope.usedNames.insert(name).second) {
          nameStrings.push_back(std::move(name));
          valueName.id = uint32_t(nameStrings.size() - 1) | ValueName::kNamedBit;
        } else {
          valueName.id = internName(name, scope);
        }
      }
      setName(arg.getAsOpaquePointer(), valueName);
    }
    for (Operation &op : block)
      numberOp(&op, scope);
  }
}

void SSANameState::setName(const void *value, ValueName name) {
  // The walk numbers each value once.
  ordered.emplace_back(value, name);
}

const ValueName *SSANameState::lookup(const void *value) const {
  uintptr_t address = reinterpret_cast<uintptr_t>(value);
  auto &memo = recent[((address >> 4) ^ (address >> 12)) & (kRecent - 1)];
  uint32_t index;
  if (cursor < ordered.size() && ordered[cursor].first == value) {
    index = uint32_t(cursor++);
  } else if (memo.first == value) {
    return &ordered[memo.second].second;
  } else {
    size_t nearbyEnd = std::min(cursor, ordered.size());
    size_t nearbyBegin = nearbyEnd > kNearby ? nearbyEnd - kNearby : 0;
    size_t i = nearbyEnd;
    while (i > nearbyBegin && ordered[i - 1].first != value)
      --i;
    if (i > nearbyBegin) {
      index = uint32_t(i - 1);
    } else {
      if (!namesBuilt) {
        names.reserve(ordered.size());
        for (size_t k = 0; k < ordered.size(); ++k)
          names.try_emplace(ordered[k].first, uint32_t(k));
        namesBuilt = true;
      }
      auto it = names.find(value);
      if (it == names.end())
        return nullptr;
      index = it->second;
      cursor = size_t(index) + 1;
    }
  }
  memo = {value, index};
  return &ordered[index].second;
}

void SSANameState::printValueID(Value value, bool printResultNumber,
                                quarn::raw_ostream &os) const {
  if (!value) {
    os << "<<NULL VALUE>>";
    return;
  }
  const ValueName *found = lookup(value.getAsOpaquePointer());
  if (!found) {
    os << "<<UNKNOWN SSA VALUE>>";
    return;
  }
  const ValueName &name = *found;
  os << '%';
  if (name.id & ValueName::kNamedBit)
    os << nameStrings[name.id & ~ValueName::kNamedBit];
  else
    os << name.id;
  if (printResultNumber && name.groupIndex != ValueName::kNoGroupIndex)
    os << '#' << name.groupIndex;
}

void SSANameState::printBlockName(Block *block, quarn::raw_ostream &os) const {
  auto it = blockIDs.find(block);
  if (it == blockIDs.end()) {
    os << "^<<UNKNOWN BLOCK>>";
    return;
  }
  os << "^bb" << it->second;
}

void SSANameState::getResultGroups(Operation *op, quarn::SmallVectorImpl<unsigned> &starts) const {
  auto it = resultGroups.find(op);
  if (it == resultGroups.end()) {
    starts.push_back(0);
    return;
  }
  starts.append(it->second.begin(), it->second.end());
}


// The output stream


/// Forwards to the real stream, except that the op name printed ahead of a
/// registered op's hook can be taken back: an op without custom syntax has
/// its hook print the generic form (with the name in quotes) instead. The
/// held name stays the last bytes of the buffer until more output follows,
/// so holding and taking back cost no flush; only a flush of the buffer
/// while the name is last moves it aside (to `pending`).
class NameHoldingStream : public quarn::raw_ostream {
public:
  explicit NameHoldingStream(quarn::raw_ostream &target) : target(target) { SetBuffered(); }
  ~NameHoldingStream() override {
    release();
    flush();
  }

  /// Holds `name`; a name still held becomes ordinary output.
  void holdName(StringRef name) {
    release();
    if (getBufferRoom() < name.size())
      flush();
    if (getBufferRoom() < name.size()) {
      // Longer than the whole buffer: keep it aside from the start.
      flush();
      pending.assign(name.data(), name.size());
    } else {
      write(name.data(), name.size());
    }
    holding = true;
    heldSize = name.size();
    heldEnd = tell();
  }
  /// Drops the held name when nothing else was printed since; true if so.
  bool retractName() {
    if (!holding)
      return false;
    holding = false;
    if (tell() != heldEnd)
      return false;
    if (!pending.empty())
      pending.clear();
    else
      discardBufferedTail(heldSize);
    return true;
  }
  /// Makes the held name ordinary output.
  void release() {
    holding = false;
    writePending();
  }

  /// Changes whenever bytes leave the buffer.
  uint64_t getNumHandOffs() const { return handOffs; }
  /// The last `size` bytes written, which must still be buffered.
  StringRef getBufferedTail(size_t size) const {
    StringRef buffered = getBufferedBytes();
    return buffered.drop_front(buffered.size() - size);
  }

private:
  void write_impl(const char *data, size_t size) override {
    ++handOffs;
    // While held, the name ends the buffer until more output follows.
    if (holding && pending.empty() && position + size == heldEnd) {
      size -= heldSize;
      pending.assign(data + size, heldSize);
    } else {
      holding = false;
      writePending();
    }
    target.write(data, size);
    position += size;
  }
  uint64_t current_pos() const override { return position + pending.size(); }

  void writePending() {
    if (pending.empty())
      return;
    ++handOffs;
    target.write(pending.data(), pending.size());
    position += pending.size();
    pending.clear();
  }

  quarn::raw_ostream &target;
  /// The held name once flushed out of the buffer.
  std::string pending;
  bool holding = false;
  size_t heldSize = 0;
  /// The stream position just after the held name.
  uint64_t heldEnd = 0;
  /// Bytes handed to `target`.
  uint64_t position = 0;
  uint64_t handOffs = 0;
};

/// Owns the stream so that it exists before the printer base is built.
struct StreamOwner {
  explicit StreamOwner(quarn::raw_ostream &target) : stream(target) {}
  NameHoldingStream stream;
};


// The printer


class OperationPrinter : private StreamOwner, public OpAsmPrinter {
public:
  OperationPrinter(quarn::raw_ostream &os, Operation *root, const OpPrintingFlags &flags,
                   bool forceGeneric, AliasState *aliases)
      : StreamOwner(os), OpAsmPrinter(stream), flags(flags),
        forceGeneric(forceGeneric || flags.shouldPrintGenericOpForm()),
        names(root, flags.shouldUseLocalScope(), aliases ? aliases->getNumValues() : 0, opInfo),
        aliases(aliases) {}

  /// One op with its results and trailing location (no indentation).
  void printFullOperation(Operation *op);

  //===--- OpAsmPrinter --------------------------------------------------===//

  void printOperand(Value value) override { names.printValueID(value, true, getStream()); }
  void printOperand(Value value, quarn::raw_ostream &os) override {
    names.printValueID(value, true, os);
  }
  void printOptionalAttrDict(ArrayRef<NamedAttribute> attrs,
                             ArrayRef<StringRef> elidedAttrs = {}) override {
    printAttrDict(attrs, elidedAttrs, /*withKeyword=*/false);
  }
  void printOptionalAttrDictWithKeyword(ArrayRef<NamedAttribute> attrs,
                                        ArrayRef<StringRef> elidedAttrs = {}) override {
    printAttrDict(attrs, elidedAttrs, /*withKeyword=*/true);
  }
  void printRegion(Region &region, bool printEntryBlockArgs = true,
                   bool printBlockTerminators = true, bool printEmptyBlock = false) override;
  void printRegionArgument(BlockArgument arg, ArrayRef<NamedAttribute> argAttrs = {},
                           bool omitType = false) override;
  void printCustomOrGenericOp(Operation *op) override { printFullOperation(op); }
  void printGenericOp(Operation *op, bool printOpName = true) override;
  void printOptionalLocationSpecifier(Location loc) override {
    if (!flags.shouldPrintDebugInfo())
      return;
    getStream() << ' ';
    loc.print(getStream());
  }
  void printNewline() override {
    getStream() << '\n';
    getStream().indent(indent);
  }
  void increaseIndent() override { indent += 2; }
  void decreaseIndent() override { indent -= 2; }

  quarn::LogicalResult printAlias(Attribute attr) override {
    if (!aliases || aliases->empty())
      return quarn::failure();
    const std::string *alias = aliases->use(attr);
    if (!alias)
      return quarn::failure();
    getStream() << *alias;
    return quarn::success();
  }
  using OpAsmPrinter::printAlias;

private:
  void printAttrDict(ArrayRef<NamedAttribute> attrs, ArrayRef<StringRef> elidedAttrs,
                     bool withKeyword);
  /// ` <{...}>` of the generic form; nothing without properties.
  void printProperties(Operation *op);
  void printPropertiesUncached(Operation *op);
  /// ` {...}` of the generic form; nothing without attributes.
  void printDiscardableAttrs(Operation *op);
  /// Runs `print` and stores what it printed under `key` (unless that
  /// output already left the buffer).
  template <typename PrintFn>
  void printAndRemember(RepeatMemo &memo, uint64_t key, const void *witness, PrintFn &&print);
  void printBlock(Block &block, bool printHeader, bool printTerminator);
  void printResults(Operation *op);

  const OpPrintingFlags &flags;
  bool forceGeneric;
  OpNameInfoCache opInfo;
  SSANameState names;
  AliasState *aliases;
  unsigned indent = 0;
  /// The op whose bare name is held in the stream.
  Operation *heldOp = nullptr;
  /// Default dialects of the enclosing ops, innermost last.
  std::vector<StringRef> defaultDialects{StringRef()};
  RepeatMemo propertiesText;
  RepeatMemo discardableText;
};

template <typename PrintFn>
void OperationPrinter::printAndRemember(RepeatMemo &memo, uint64_t key, const void *witness,
                                        PrintFn &&print) {
  uint64_t begin = stream.tell();
  uint64_t handOffs = stream.getNumHandOffs();
  print();
  if (memo.isEnabled() && stream.getNumHandOffs() == handOffs)
    memo.insert(key, witness, stream.getBufferedTail(size_t(stream.tell() - begin)));
}

void OperationPrinter::printPropertiesUncached(Operation *op) {
  if (Attribute properties = op->getPropertiesAsAttribute()) {
    quarn::raw_ostream &os = getStream();
    os << " <";
    printAttribute(properties);
    os << '>';
  }
}

void OperationPrinter::printProperties(Operation *op) {
  // Converting a record to a dictionary uniques one; records that compare
  // equal convert to the same dictionary, so their text is reused.
  OpaqueProperties storage = op->getPropertiesStorage();
  if (!storage || !propertiesText.isEnabled()) {
    printPropertiesUncached(op);
    return;
  }
  uint64_t key = getRecordKey(op, storage);
  const StringRef *text = propertiesText.find(
      key, [&](const void *witness) { return hasSameRecord(witness, op, storage); });
  if (text) {
    getStream() << *text;
    return;
  }
  printAndRemember(propertiesText, key, op, [&] { printPropertiesUncached(op); });
}

void OperationPrinter::printDiscardableAttrs(Operation *op) {
  DictionaryAttr attrs = op->getDiscardableAttrDictionary();
  if (!attrs || attrs.empty())
    return;
  if (!discardableText.isEnabled()) {
    printOptionalAttrDict(attrs.getValue());
    return;
  }
  const void *identity = attrs.getAsOpaquePointer();
  uint64_t key = uint64_t(reinterpret_cast<uintptr_t>(identity));
  const StringRef *text =
      discardableText.find(key, [&](const void *witness) { return witness == identity; });
  if (text) {
    getStream() << *text;
    return;
  }
  printAndRemember(discardableText, key, identity,
                   [&] { printOptionalAttrDict(attrs.getValue()); });
}

void OperationPrinter::printAttrDict(ArrayRef<NamedAttribute> attrs,
                                     ArrayRef<StringRef> elidedAttrs, bool withKeyword) {
  auto isElided = [&](const NamedAttribute &attr) {
    StringRef name = attr.getNameStr();
    for (StringRef elided : elidedAttrs)
      if (elided == name)
        return true;
    return false;
  };
  bool any = false;
  for (const NamedAttribute &attr : attrs)
    any |= !isElided(attr);
  if (!any)
    return;
  quarn::raw_ostream &os = getStream();
  os << (withKeyword ? " attributes {" : " {");
  bool first = true;
  for (const NamedAttribute &attr : attrs) {
    if (isElided(attr))
      continue;
    if (!first)
      os << ", ";
    first = false;
    printKeywordOrString(attr.getNameStr());
    if (!quarn::isa<UnitAttr>(attr.getValue())) {
      os << " = ";
      printAttribute(attr.getValue());
    }
  }
  os << '}';
}

void OperationPrinter::printResults(Operation *op) {
  unsigned numResults = op->getNumResults();
  if (!numResults)
    return;
  quarn::raw_ostream &os = getStream();
  quarn::SmallVector<unsigned, 2> starts;
  names.getResultGroups(op, starts);
  for (size_t group = 0; group < starts.size(); ++group) {
    if (group)
      os << ", ";
    unsigned begin = starts[group];
    unsigned end = group + 1 < starts.size() ? starts[group + 1] : numResults;
    names.printValueID(op->getResult(begin), /*printResultNumber=*/false, os);
    if (end - begin > 1)
      os << ':' << (end - begin);
  }
  os << " = ";
}

void OperationPrinter::printFullOperation(Operation *op) {
  printResults(op);
  // Unregistered ops have a custom form only through their dialect's hook.
  Dialect::OpPrinterHook dialectPrinter;
  if (!forceGeneric && !op->isRegistered())
    if (Dialect *dialect = op->getDialect())
      dialectPrinter = dialect->getOperationPrinter(op);
  if (dialectPrinter) {
    getStream() << op->getName().getStringRef();
    defaultDialects.push_back(StringRef());
    dialectPrinter(op, *this);
    defaultDialects.pop_back();
  } else if (forceGeneric || !op->isRegistered()) {
    printGenericOp(op);
  } else {
    StringRef name = op->getName().getStringRef();
    StringRef defaultDialect = defaultDialects.back();
    // Ops of the default dialect and of builtin drop their prefix.
    if (!defaultDialect.empty() && name.starts_with(defaultDialect) &&
        name.size() > defaultDialect.size() && name[defaultDialect.size()] == '.')
      name = name.drop_front(defaultDialect.size() + 1);
    else if (name.starts_with("builtin."))
      name = name.drop_front(8);
    stream.holdName(name);
    heldOp = op;
    defaultDialects.push_back(getDefaultDialect(op, opInfo.get(op)));
    op->getName().getImpl()->printAssembly(op, *this, defaultDialect);
    defaultDialects.pop_back();
    if (heldOp == op) {
      heldOp = nullptr;
      stream.release();
    }
  }
  printOptionalLocationSpecifier(op->getLoc());
}

void OperationPrinter::printGenericOp(Operation *op, bool printOpName) {
  // An op without custom syntax: its hook asks for the generic form right
  // after the framework printed the bare name, which is taken back.
  if (heldOp == op) {
    heldOp = nullptr;
    stream.retractName();
  } else if (heldOp) {
    heldOp = nullptr;
    stream.release();
  }
  quarn::raw_ostream &os = getStream();
  if (printOpName)
    os << opInfo.get(op).quotedName;
  os << '(';
  printOperands(op->getOperands());
  os << ')';
  printProperties(op);
  if (op->getNumRegions()) {
    os << " (";
    bool first = true;
    for (Region &region : op->getRegions()) {
      if (!first)
        os << ", ";
      first = false;
      printRegion(region, /*printEntryBlockArgs=*/true, /*printBlockTerminators=*/true,
                  /*printEmptyBlock=*/true);
    }
    os << ')';
  }
  printDiscardableAttrs(op);
  os << " : ";
  printFunctionalType(TypeRange(op->getOperands()), TypeRange(op->getResults()));
}

void OperationPrinter::printRegion(Region &region, bool printEntryBlockArgs,
                                   bool printBlockTerminators, bool printEmptyBlock) {
  quarn::raw_ostream &os = getStream();
  os << '{';
  increaseIndent();
  bool isEntry = true;
  for (Block &block : region) {
    bool printHeader = !isEntry || (printEntryBlockArgs && block.getNumArguments() != 0) ||
                       (printEmptyBlock && block.empty());
    printBlock(block, printHeader, printBlockTerminators);
    isEntry = false;
  }
  decreaseIndent();
  os << '\n';
  os.indent(indent);
  os << '}';
}

void OperationPrinter::printBlock(Block &block, bool printHeader, bool printTerminator) {
  quarn::raw_ostream &os = getStream();
  if (printHeader) {
    os << '\n';
    os.indent(indent - 2);
    names.printBlockName(&block, os);
    if (block.getNumArguments()) {
      os << '(';
      bool first = true;
      for (BlockArgument arg : block.getArguments()) {
        if (!first)
          os << ", ";
        first = false;
        printRegionArgument(arg);
      }
      os << ')';
    }
    os << ':';
  }
  for (Operation &op : block) {
    // A terminator the op's syntax implies stays implicit.
    if (!printTerminator && &op == &block.back() && op.isRegistered() &&
        op.hasTrait<OpTrait::IsTerminator>())
      continue;
    os << '\n';
    os.indent(indent);
    printFullOperation(&op);
  }
}

void OperationPrinter::printRegionArgument(BlockArgument arg, ArrayRef<NamedAttribute> argAttrs,
                                           bool omitType) {
  printOperand(arg);
  if (!omitType) {
    getStream() << ": ";
    printType(arg.getType());
  }
  if (!argAttrs.empty()) {
    getStream() << ' ';
    printAttribute(DictionaryAttr::get(arg.getContext(), argAttrs));
  }
  printOptionalLocationSpecifier(arg.getLoc());
}

} // namespace


// Entry points


void zolm::printOperation(Operation *op, quarn::raw_ostream &os, const OpPrintingFlags &flags,
                          bool assumeVerified) {
  bool forceGeneric = false;
  if (!assumeVerified && !flags.shouldPrintGenericOpForm()) {
    // Custom printers may rely on invariants: print invalid IR generically.
    ScopedDiagnosticHandler silence(op->getContext(), [](Diagnostic &) {});
    forceGeneric = failed(zolm::verify(op));
  }
  bool topLevel = !op->getBlock();
  AliasState aliases;
  if (topLevel) {
    aliases.collect(op);
    // The walk counts maps a custom printer may leave out: a silent first
    // print shows which aliases the text really uses.
    if (!aliases.empty()) {
      quarn::raw_null_ostream sink;
      OperationPrinter(sink, op, flags, forceGeneric, &aliases).printFullOperation(op);
      aliases.nameUsed();
    }
  }
  OperationPrinter printer(os, op, flags, forceGeneric, topLevel ? &aliases : nullptr);
  if (topLevel)
    aliases.printDefinitions(printer);
  printer.printFullOperation(op);
}

void Operation::print(quarn::raw_ostream &os, const OpPrintingFlags &flags) {
  printOperation(this, os, flags, /*assumeVerified=*/false);
}

void Operation::dump() {
  print(quarn::errs());
  quarn::errs() << '\n';
  quarn::errs().flush();
}
