// Operations, values, blocks and regions
//
// Values are named per isolated scope (the top level, and each region of an
// op isolated from above): a use before its definition gets a placeholder
// value that the definition replaces; a placeholder left at the end of its
// scope is an undeclared value. Names defined in a region go out of scope
// with the region.
//
// Ops are parsed into detached blocks first; only a fully parsed (and, when
// asked, verified) result reaches the caller's block.


#include "AsmParserImpl.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/BuiltinOps.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpTraits.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"

#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zolm;
using namespace zolm::detail;

using UnresolvedOperand = OpAsmParser::UnresolvedOperand;
using Argument = OpAsmParser::Argument;

namespace {

/// A group of results an op's text binds: `%name` or `%name:count`.
struct ResultRecord {
  StringRef name;
  unsigned count;
  SMLoc loc;
};

struct ValueDefinition {
  Value value;
  SMLoc loc;
};

/// A use of a value before its definition.
struct ForwardRef {
  StringRef name;
  unsigned number;
  SMLoc loc;
  /// The serial of the region the use is in (see OperationParser::openRegions).
  unsigned region;
};

struct NameEq {
  bool operator()(StringRef a, StringRef b) const {
    return a.size() == b.size() && equalBytes(a.data(), b.data(), a.size());
  }
};

/// The value names of one isolated scope. A name's entry holds result 0
/// inline; the further results of `%x:3` or `%x#1` are rare and live in a
/// side map. Entries are 32 bytes: in a large file the table is a good part
/// of the memory the parser touches.
///
/// The table is open-addressed. ValueNameHash puts names that differ in
/// their trailing number into neighbouring home slots, so a run of `%vN`
/// fills a contiguous stretch that is walked nearly in order; a name whose
/// home lies inside such a stretch leaves it by a step derived from its
/// whole hash (double hashing), not one slot at a time.
class ValueTable {
public:
  struct Entry {
    /// Null in an empty or erased slot.
    const char *name;
    uint32_t size;
    /// The hash's low bits, which the lookup compares before the name,
    /// and kHasMoreResults.
    uint32_t bits;
    ValueDefinition first;

    StringRef getName() const { return StringRef(name, size); }
    bool hasMoreResults() const { return bits & kHasMoreResults; }
  };
  static_assert(sizeof(Entry) == 32, "value table entries are meant to stay compact");

  ValueTable() = default;
  ValueTable(ValueTable &&other) noexcept { *this = std::move(other); }
  ValueTable &operator=(ValueTable &&other) noexcept {
    std::swap(slots, other.slots);
    std::swap(mask, other.mask);
    std::swap(numLive, other.numLive);
    std::swap(numUsed, other.numUsed);
    std::swap(moreResults, other.moreResults);
    return *this;
  }
  ~ValueTable() { std::free(slots); }

  /// Room for `count` names without growing. Untouched slots cost no
  /// memory: the slots come zeroed from the allocator.
  void reserve(size_t count) {
    if (count * 4 > capacity() * 3)
      rehash(capacityFor(count));
  }

  Entry *find(StringRef name) const {
    if (!slots)
      return nullptr;
    size_t hash = ValueNameHash()(name);
    uint32_t tag = uint32_t(hash) & ~kFlagMask;
    size_t step = probeStep(hash);
    for (size_t i = size_t(hash >> 7);; i += step) {
      Entry &entry = slots[i & mask];
      if (!entry.name) {
        if (!entry.size)
          return nullptr;
      } else if ((entry.bits & ~kFlagMask) == tag && sameName(entry, name)) {
        return &entry;
      }
    }
  }

  /// The entry of `name`, new and empty when it had none. Invalidates other
  /// entries when the table grows.
  Entry &insert(StringRef name) {
    if ((numUsed + 1) * 4 > capacity() * 3)
      // At most half full afterwards, so that growing stays amortised even
      // when most used slots were erased ones.
      rehash(capacityFor(2 * (numLive + 1)));
    size_t hash = ValueNameHash()(name);
    uint32_t tag = uint32_t(hash) & ~kFlagMask;
    size_t step = probeStep(hash);
    Entry *erased = nullptr;
    for (size_t i = size_t(hash >> 7);; i += step) {
      Entry &entry = slots[i & mask];
      if (!entry.name) {
        if (entry.size) {
          if (!erased)
            erased = &entry;
          continue;
        }
        Entry *target = &entry;
        if (erased)
          target = erased;
        else
          ++numUsed;
        ++numLive;
        // Empty names may come without a pointer; the slot needs one.
        *target = Entry{name.data() ? name.data() : "", uint32_t(name.size()), tag,
                        ValueDefinition()};
        return *target;
      }
      if ((entry.bits & ~kFlagMask) == tag && sameName(entry, name))
        return entry;
    }
  }

  void erase(Entry &entry) {
    if (entry.hasMoreResults())
      moreResults.erase(entry.getName());
    // An erased slot keeps later names of its probe sequences reachable.
    entry = Entry{nullptr, 1, 0, ValueDefinition()};
    --numLive;
  }

  /// Result `number` of `entry`'s name; null when it has none.
  ValueDefinition *lookup(Entry &entry, unsigned number) {
    if (number == 0)
      return &entry.first;
    if (!entry.hasMoreResults())
      return nullptr;
    auto &more = moreResults.find(entry.getName())->second;
    return number - 1 < more.size() ? &more[number - 1] : nullptr;
  }
  /// Result `number` of `entry`'s name, added (empty) when missing.
  ValueDefinition &getOrAdd(Entry &entry, unsigned number) {
    if (number == 0)
      return entry.first;
    entry.bits |= kHasMoreResults;
    auto &more = moreResults[entry.getName()];
    if (more.size() < number)
      more.resize(number);
    return more[number - 1];
  }
  /// The results of `entry`'s name other than result 0.
  quarn::ArrayRef<ValueDefinition> getMoreResults(Entry &entry) const {
    if (!entry.hasMoreResults())
      return {};
    return moreResults.find(entry.getName())->second;
  }

private:
  static constexpr uint32_t kHasMoreResults = 1;
  static constexpr uint32_t kFlagMask = 1;

  size_t capacity() const { return slots ? mask + 1 : 0; }
  /// An odd step visits every slot of the power-of-two table.
  static size_t probeStep(size_t hash) {
    return size_t((uint64_t(hash) * 0x9e3779b97f4a7c15ull) >> 40) | 1;
  }

  static bool sameName(const Entry &entry, StringRef name) {
    return entry.size == name.size() && equalBytes(entry.name, name.data(), name.size());
  }

  /// The power of two that holds `count` names within the load limit.
  static size_t capacityFor(size_t count) {
    size_t result = 16;
    while (result * 3 < count * 4)
      result *= 2;
    return result;
  }

  void rehash(size_t newCapacity) {
    Entry *old = slots;
    size_t oldCapacity = capacity();
    slots = static_cast<Entry *>(std::calloc(newCapacity, sizeof(Entry)));
    if (!slots)
      std::abort();
    mask = newCapacity - 1;
    numUsed = 0;
    numLive = 0;
    for (size_t i = 0; i < oldCapacity; ++i) {
      Entry &entry = old[i];
      if (!entry.name)
        continue;
      size_t hash = ValueNameHash()(entry.getName());
      size_t step = probeStep(hash);
      size_t j = size_t(hash >> 7);
      while (slots[j & mask].name || slots[j & mask].size)
        j += step;
      slots[j & mask] = entry;
      ++numUsed;
      ++numLive;
    }
    std::free(old);
  }

  Entry *slots = nullptr;
  size_t mask = 0;
  /// Names in the table, and slots that are not empty (names and erased
  /// slots): a lookup ends only at an empty slot.
  size_t numLive = 0;
  size_t numUsed = 0;
  absl::flat_hash_map<StringRef, quarn::SmallVector<ValueDefinition, 2>, ValueNameHash>
      moreResults;
};

/// The names of one isolated scope.
struct IsolatedNameScope {
  ValueTable values;
  /// The names defined in each open region, erased when it closes.
  std::vector<std::vector<StringRef>> definitionsPerRegion;
  /// Placeholder ops of pending forward references.
  absl::flat_hash_map<Operation *, ForwardRef> forwardRefs;
};

/// The dialect whose ops an op's regions may name without prefix. The op
/// does not exist yet, so only the op kind's answer is asked.
StringRef getDefaultDialectOf(OperationName name) {
  if (!name.isRegistered())
    return StringRef();
  const OpAsmOpInterface::Concept *iface = name.getInterface<OpAsmOpInterface>();
  return iface ? iface->getDefaultDialect(iface, nullptr) : StringRef();
}

/// The name of the detached ops that stand for values used before their
/// definition; never inserted anywhere.
constexpr const char *kPlaceholderOpName = "builtin.unresolved_value";

class OperationParser : public Parser {
public:
  explicit OperationParser(ParserState &state) : Parser(state) {}
  ~OperationParser();

  /// Alias definitions and ops up to the end of the buffer, into `block`.
  ParseResult parseTopLevel(Block *block);

  /// An op that defines `defined` results where the text binds `bound`.
  InFlightDiagnostic emitBindingMismatch(SMLoc loc, uint64_t defined, uint64_t bound) {
    return emitError(loc) << "operation defines " << defined << " results but was provided "
                          << bound << " to bind";
  }

  //===--------------------------------------------------------------------===//
  // Values
  //===--------------------------------------------------------------------===//

  ParseResult parseSSAUse(UnresolvedOperand &result, bool allowResultNumber = true);
  /// The value of `use`, which must have `type`; null after an error.
  Value resolveSSAUse(const UnresolvedOperand &use, Type type);
  ParseResult addDefinition(const UnresolvedOperand &def, Value value);

  void pushRegionScope(bool isIsolated);
  ParseResult popRegionScope(bool isIsolated);

  //===--------------------------------------------------------------------===//
  // Operations and regions
  //===--------------------------------------------------------------------===//

  ParseResult parseOperation();
  ParseResult parseRegion(Region &region, quarn::ArrayRef<Argument> entryArguments,
                          bool isIsolated);
  ParseResult parseArgument(Argument &result, bool allowType, bool allowAttrs);
  bool isIsolated(OperationName name) const {
    return name.isRegistered() && name.hasTrait<OpTrait::IsolatedFromAbove>();
  }
  StringRef getDefaultDialect() const { return defaultDialects.back(); }

private:
  /// A properties record of a generic op, converted from its dictionary
  /// while the emitter can still report where it was written; the op is then
  /// created from the record instead of converting the dictionary again.
  class PropertiesRecord {
  public:
    PropertiesRecord() = default;
    PropertiesRecord(const PropertiesRecord &) = delete;
    PropertiesRecord &operator=(const PropertiesRecord &) = delete;
    ~PropertiesRecord() {
      if (impl)
        impl->deleteProperties(get());
    }
    /// Default-initialised storage for `name`'s properties.
    OpaqueProperties init(OperationName name) {
      impl = name.getImpl();
      size_t words = (size_t(impl->getOpPropertyByteSize()) + sizeof(std::max_align_t) - 1) /
                     sizeof(std::max_align_t);
      if (words > kInlineWords)
        heap.resize(words);
      impl->initProperties(name, get(), OpaqueProperties());
      return get();
    }
    OpaqueProperties get() { return heap.empty() ? inlineWords : heap.data(); }

  private:
    static constexpr size_t kInlineWords = 8;
    OperationName::Impl *impl = nullptr;
    std::max_align_t inlineWords[kInlineWords];
    std::vector<std::max_align_t> heap;
  };

  /// A generic op name resolved before, and the signature it had last: ops
  /// of one name tend to repeat their signature, which is then recognised
  /// by comparing the text instead of looking up the whole line.
  struct GenericOpName {
    OperationName name;
    /// A key of `signatureCache` and its entry.
    StringRef signatureLine;
    Type signature;
    size_t signatureLength = 0;
  };

  Operation *parseGenericOperation(SMLoc opLoc);
  Operation *parseCustomOperation(SMLoc opLoc, quarn::ArrayRef<ResultRecord> results);
  ParseResult parseGenericOperationAfterOpName(OperationState &state, SMLoc nameLoc,
                                               PropertiesRecord &record, GenericOpName *cached);
  ParseResult checkProperties(OperationState &state, SMLoc loc, PropertiesRecord &record);
  /// The function type after the colon of a generic op; `cached` (if any)
  /// remembers it.
  Type parseOpSignature(GenericOpName *cached);
  /// The op name to create for `name`, or none after an error.
  std::optional<OperationName> resolveGenericOpName(StringRef name, SMLoc loc);
  ParseResult parseBlockHeader(Block *block);
  ParseResult parseBlockBody(Block *block, SMLoc regionLoc);
  /// Creates the op, applies a trailing `loc(...)` and appends it.
  Operation *createOperation(OperationState &state);

  bool isPlaceholder(Value value) const {
    Operation *def = value.getDefiningOp();
    return def && !def->getBlock() && def->getName().getStringRef() == kPlaceholderOpName &&
           scopes.back().forwardRefs.contains(def);
  }

  std::vector<IsolatedNameScope> scopes;
  /// Serials of the open regions, innermost last, numbered in the order they
  /// open. A region still open encloses exactly the regions opened after it,
  /// so a definition may resolve a forward use only if the use's serial is at
  /// least its own: a value of a region never reaches a use outside it.
  std::vector<unsigned> openRegions{0};
  unsigned nextRegionSerial = 1;
  /// Block names of each open region.
  std::vector<absl::flat_hash_map<StringRef, SMLoc, NameHash>> blockNames;
  /// The dialect whose ops may be named without prefix, per open op.
  std::vector<StringRef> defaultDialects{StringRef()};
  /// The block ops are appended to.
  Block *insertionBlock = nullptr;
  /// Generic op signatures already parsed, by the rest of their line: the
  /// type and the length of its text.
  absl::flat_hash_map<StringRef, std::pair<Type, size_t>, NameHash, NameEq> signatureCache;
  /// Generic op names already resolved, by their text. The entries stay in
  /// place while the ops of regions add names.
  absl::node_hash_map<StringRef, GenericOpName, NameHash, NameEq> opNameCache;
};


// CustomOpAsmParser


class CustomOpAsmParser : public AsmParserImpl<OpAsmParser> {
public:
  CustomOpAsmParser(SMLoc nameLoc, quarn::ArrayRef<ResultRecord> results, OperationName opName,
                    OperationParser &parser)
      : AsmParserImpl<OpAsmParser>(nameLoc, parser), results(results), opName(opName),
        opParser(parser) {}

  size_t getNumResults() const override {
    size_t count = 0;
    for (const ResultRecord &record : results)
      count += record.count;
    return count;
  }
  quarn::ParseResult checkNumResultsBound(uint64_t count) override {
    size_t bound = getNumResults();
    if (!bound || bound == count)
      return success();
    // The results start the op: where the parser reports a mismatch after it.
    return opParser.emitBindingMismatch(results.front().loc, count, bound);
  }
  std::pair<StringRef, unsigned> getResultName(unsigned resultNo) const override {
    for (const ResultRecord &record : results) {
      if (resultNo < record.count)
        return {record.name, resultNo};
      resultNo -= record.count;
    }
    return {StringRef(), 0};
  }

  ParseResult parseOperand(UnresolvedOperand &result, bool allowResultNumber = true) override {
    return opParser.parseSSAUse(result, allowResultNumber);
  }
  quarn::OptionalParseResult parseOptionalOperand(UnresolvedOperand &result,
                                                  bool allowResultNumber = true) override {
    if (parser.getToken().isNot(Token::percent_identifier))
      return std::nullopt;
    return ParseResult(opParser.parseSSAUse(result, allowResultNumber));
  }
  ParseResult parseOperandList(quarn::SmallVectorImpl<UnresolvedOperand> &result,
                               Delimiter delimiter = Delimiter::None, bool allowResultNumber = true,
                               int requiredOperandCount = -1) override {
    SMLoc loc = getCurrentLocation();
    size_t before = result.size();
    auto parseOne = [&]() -> ParseResult {
      UnresolvedOperand operand;
      if (opParser.parseSSAUse(operand, allowResultNumber))
        return failure();
      result.push_back(operand);
      return success();
    };
    // Without delimiters the list may be empty.
    if (delimiter != Delimiter::None || parser.getToken().is(Token::percent_identifier))
      if (parser.parseCommaSeparatedList(delimiter, parseOne, " in operand list"))
        return failure();
    size_t count = result.size() - before;
    if (requiredOperandCount >= 0 && count != size_t(requiredOperandCount))
      return emitError(loc) << "expected " << requiredOperandCount << " operands, but found "
                            << count;
    return success();
  }
  ParseResult resolveOperand(const UnresolvedOperand &operand, Type type,
                             quarn::SmallVectorImpl<Value> &result) override {
    Value value = opParser.resolveSSAUse(operand, type);
    if (!value)
      return failure();
    result.push_back(value);
    return success();
  }

  ParseResult parseArgument(Argument &result, bool allowType = false,
                            bool allowAttrs = false) override {
    return opParser.parseArgument(result, allowType, allowAttrs);
  }
  quarn::OptionalParseResult parseOptionalArgument(Argument &result, bool allowType = false,
                                                   bool allowAttrs = false) override {
    if (parser.getToken().isNot(Token::percent_identifier))
      return std::nullopt;
    return ParseResult(opParser.parseArgument(result, allowType, allowAttrs));
  }
  ParseResult parseArgumentList(quarn::SmallVectorImpl<Argument> &result,
                                Delimiter delimiter = Delimiter::None, bool allowType = false,
                                bool allowAttrs = false) override {
    auto parseOne = [&]() -> ParseResult {
      Argument argument;
      if (opParser.parseArgument(argument, allowType, allowAttrs))
        return failure();
      result.push_back(argument);
      return success();
    };
    if (delimiter == Delimiter::None && parser.getToken().isNot(Token::percent_identifier))
      return success();
    return parser.parseCommaSeparatedList(delimiter, parseOne, " in argument list");
  }

  ParseResult parseRegion(Region &region, quarn::ArrayRef<Argument> arguments = {},
                          bool enableNameShadowing = false) override {
    // Shadowing arguments get a scope of their own.
    return opParser.parseRegion(region, arguments,
                                enableNameShadowing || opParser.isIsolated(opName));
  }
  quarn::OptionalParseResult parseOptionalRegion(Region &region,
                                                 quarn::ArrayRef<Argument> arguments = {},
                                                 bool enableNameShadowing = false) override {
    if (parser.getToken().isNot(Token::l_brace))
      return std::nullopt;
    return ParseResult(parseRegion(region, arguments, enableNameShadowing));
  }

  ParseResult parseOptionalLocationSpecifier(std::optional<Location> &result) override {
    return parser.parseOptionalLocationSpecifier(result);
  }

private:
  quarn::ArrayRef<ResultRecord> results;
  OperationName opName;
  OperationParser &opParser;
};

} // namespace


// Values


OperationParser::~OperationParser() {
  // Placeholders of a failed parse: their users are destroyed with the
  // partial IR later, so drop those uses first.
  for (IsolatedNameScope &scope : scopes)
    for (auto &entry : scope.forwardRefs) {
      entry.first->getResult(0).dropAllUses();
      entry.first->destroy();
    }
}

ParseResult OperationParser::parseSSAUse(UnresolvedOperand &result, bool allowResultNumber) {
  const Token &tok = getToken();
  if (tok.isNot(Token::percent_identifier))
    return emitWrongTokenError("expected SSA operand");
  result.location = getCurrentLocation();
  result.name = tok.getSpelling().drop_front();
  result.number = 0;
  const char *end = tok.getSpelling().end();
  consumeToken();
  // `%x#1`: a result number, written without blanks.
  if (getToken().is(Token::hash_identifier) && getToken().getLoc() == end &&
      getToken().getHashIdentifierNumber().has_value()) {
    if (!allowResultNumber)
      return emitError("result number not allowed in argument list");
    std::optional<unsigned> number = getToken().getHashIdentifierNumber();
    result.number = *number;
    consumeToken();
  } else if (getToken().is(Token::hash_identifier) && getToken().getLoc() == end) {
    return emitError("invalid SSA value result number");
  }
  return success();
}

Value OperationParser::resolveSSAUse(const UnresolvedOperand &use, Type type) {
  IsolatedNameScope &scope = scopes.back();
  ValueTable::Entry &entry = scope.values.insert(use.name);
  ValueDefinition *known = scope.values.lookup(entry, use.number);
  if (known && known->value) {
    Value value = known->value;
    if (value.getType() == type)
      return value;
    InFlightDiagnostic diag = emitError(use.location);
    diag << "use of value '%" << use.name << "' expects type " << type;
    if (isPlaceholder(value))
      diag << ", but an earlier use expects " << value.getType();
    else
      diag << ", but it has type " << value.getType();
    return Value();
  }
  // A defined name without that result number.
  if (entry.first.value && !isPlaceholder(entry.first.value)) {
    emitError(use.location) << "reference to invalid result number " << use.number
                            << " of '%" << use.name << "'";
    return Value();
  }

  OperationState placeholderState(UnknownLoc::get(getContext()),
                                  OperationName(kPlaceholderOpName, getContext()));
  placeholderState.types.push_back(type);
  Operation *placeholder = Operation::create(placeholderState);
  scope.forwardRefs.emplace(placeholder,
                            ForwardRef{use.name, use.number, use.location, openRegions.back()});
  scope.values.getOrAdd(entry, use.number) =
      ValueDefinition{placeholder->getResult(0), use.location};
  return placeholder->getResult(0);
}

ParseResult OperationParser::addDefinition(const UnresolvedOperand &def, Value value) {
  IsolatedNameScope &scope = scopes.back();
  ValueDefinition &entry = scope.values.getOrAdd(scope.values.insert(def.name), def.number);
  if (entry.value) {
    if (!isPlaceholder(entry.value)) {
      InFlightDiagnostic diag = emitError(def.location);
      diag << "redefinition of SSA value '%" << def.name << "'";
      diag.attachNote(getEncodedSourceLocation(entry.loc)) << "previously defined here";
      return failure();
    }
    Value placeholder = entry.value;
    if (placeholder.getType() != value.getType()) {
      InFlightDiagnostic diag = emitError(def.location);
      diag << "definition of value '%" << def.name << "' has type " << value.getType()
           << ", but an earlier use expects " << placeholder.getType();
      diag.attachNote(getEncodedSourceLocation(entry.loc)) << "earlier use here";
      return failure();
    }
    Operation *placeholderOp = placeholder.getDefiningOp();
    const ForwardRef &ref = scope.forwardRefs.find(placeholderOp)->second;
    if (ref.region < openRegions.back()) {
      InFlightDiagnostic diag = emitError(def.location);
      diag << "value '%" << def.name << "' is defined in a region that does not enclose its earlier use";
      diag.attachNote(getEncodedSourceLocation(ref.loc)) << "earlier use here";
      return failure();
    }
    placeholder.replaceAllUsesWith(value);
    scope.forwardRefs.erase(placeholderOp);
    placeholderOp->destroy();
  }
  entry = ValueDefinition{value, def.location};
  // Names of the isolated scope's own region die with the scope; only nested
  // regions need to forget theirs when they close.
  if (def.number == 0 && scope.definitionsPerRegion.size() > 1)
    scope.definitionsPerRegion.back().push_back(def.name);
  return success();
}

void OperationParser::pushRegionScope(bool isIsolated) {
  if (isIsolated)
    scopes.emplace_back();
  scopes.back().definitionsPerRegion.emplace_back();
  blockNames.emplace_back();
  openRegions.push_back(nextRegionSerial++);
}

ParseResult OperationParser::popRegionScope(bool isIsolated) {
  IsolatedNameScope &scope = scopes.back();
  // The names of a nested region go out of scope with it (an isolated
  // scope's own names go with the whole scope below).
  if (!isIsolated) {
    for (StringRef name : scope.definitionsPerRegion.back()) {
      // Keep the entry when it still holds a pending forward reference.
      ValueTable::Entry *entry = scope.values.find(name);
      if (!entry)
        continue;
      bool pending = entry->first.value && isPlaceholder(entry->first.value);
      for (const ValueDefinition &def : scope.values.getMoreResults(*entry))
        pending |= def.value && isPlaceholder(def.value);
      if (!pending)
        scope.values.erase(*entry);
    }
  }
  scope.definitionsPerRegion.pop_back();
  blockNames.pop_back();
  openRegions.pop_back();
  if (!isIsolated)
    return success();

  ParseResult result = success();
  if (!scope.forwardRefs.empty()) {
    // Report the earliest undeclared use.
    const ForwardRef *first = nullptr;
    for (auto &entry : scope.forwardRefs)
      if (!first || entry.second.loc.getPointer() < first->loc.getPointer())
        first = &entry.second;
    InFlightDiagnostic diag = emitError(first->loc);
    diag << "use of undeclared SSA value name '%" << first->name;
    if (first->number)
      diag << "#" << first->number;
    diag << "'";
    result = failure();
    for (auto &entry : scope.forwardRefs) {
      entry.first->getResult(0).dropAllUses();
      entry.first->destroy();
    }
  }
  scopes.pop_back();
  return result;
}


// Top level


ParseResult OperationParser::parseTopLevel(Block *block) {
  pushRegionScope(/*isIsolated=*/true);
  // Room for about one value per line (64 bytes) saves the rehashing of a
  // growing table.
  scopes.back().values.reserve(state.lex.getBuffer().size() / 64);
  insertionBlock = block;
  while (true) {
    switch (getToken().getKind()) {
    case Token::eof:
      return popRegionScope(/*isIsolated=*/true);
    case Token::hash_identifier:
    case Token::exclamation_identifier:
      if (parseAliasDefinition())
        return failure();
      break;
    default:
      if (parseOperation())
        return failure();
      break;
    }
  }
}


// Operations


ParseResult OperationParser::parseOperation() {
  SMLoc opLoc = getCurrentLocation();
  quarn::SmallVector<ResultRecord, 1> results;
  size_t numBoundResults = 0;
  if (getToken().is(Token::percent_identifier)) {
    // A comma-separated list, read in place: one group per op in practice.
    do {
      if (getToken().isNot(Token::percent_identifier))
        return emitWrongTokenError("expected SSA value name");
      // Filled in place: a record built aside and copied in as a whole is
      // loaded before its field stores can be forwarded.
      ResultRecord &record = results.emplace_back();
      record.name = getTokenSpelling().drop_front();
      record.count = 1;
      record.loc = getCurrentLocation();
      consumeToken();
      if (consumeIf(Token::colon)) {
        std::optional<uint64_t> count;
        if (getToken().is(Token::integer))
          count = getToken().getUInt64IntegerValue();
        if (!count || *count == 0 || *count > (1u << 20))
          return emitWrongTokenError("expected a positive number of results after ':'");
        record.count = unsigned(*count);
        consumeToken();
      }
      numBoundResults += record.count;
    } while (consumeIf(Token::comma));
    if (parseToken(Token::equal, "expected '=' after the result names"))
      return failure();
  }

  Operation *op;
  if (getToken().is(Token::string))
    op = parseGenericOperation(opLoc);
  else if (getToken().isWord())
    op = parseCustomOperation(opLoc, results);
  else
    return emitWrongTokenError(results.empty() ? "expected operation name"
                                               : "expected operation name after '='");
  if (!op)
    return failure();

  if (!results.empty()) {
    if (op->getNumResults() != numBoundResults)
      return emitBindingMismatch(opLoc, op->getNumResults(), numBoundResults);
    unsigned resultIndex = 0;
    for (const ResultRecord &record : results)
      for (unsigned i = 0; i < record.count; ++i)
        if (addDefinition(UnresolvedOperand{record.loc, record.name, i},
                          op->getResult(resultIndex++)))
          return failure();
  }
  return success();
}

Type OperationParser::parseOpSignature(GenericOpName *cached) {
  // Generic ops repeat their signatures: the text from the type to the end
  // of its line identifies the type (aliases cannot change once defined), so
  // a repeat costs a lookup and a jump past the known type text.
  const char *start = getToken().getLoc();
  StringRef buffer = state.lex.getBuffer();
  size_t remaining = size_t(buffer.end() - start);
  // The line the op name had last: the same key of the cache as the lookup
  // below would find, when the text is followed by the line's end.
  if (cached && cached->signature) {
    size_t size = cached->signatureLine.size();
    if (size < remaining && start[size] == '\n' &&
        equalBytes(start, cached->signatureLine.data(), size)) {
      state.prevTokenEnd = start + cached->signatureLength;
      resetToken(state.prevTokenEnd);
      return cached->signature;
    }
  }
  const void *newline = std::memchr(start, '\n', std::min<size_t>(remaining, 256));
  if (!newline) {
    // Long or last lines are parsed as usual.
    return parseType();
  }
  StringRef restOfLine(start, size_t(static_cast<const char *>(newline) - start));
  auto it = signatureCache.find(restOfLine);
  if (it != signatureCache.end()) {
    if (cached)
      *cached = GenericOpName{cached->name, it->first, it->second.first, it->second.second};
    state.prevTokenEnd = start + it->second.second;
    resetToken(state.prevTokenEnd);
    return it->second.first;
  }
  Type type = parseType();
  // Only a type whose text lies within the line is remembered.
  size_t length = size_t(state.prevTokenEnd - start);
  if (type && state.prevTokenEnd > start && length <= restOfLine.size()) {
    signatureCache.emplace(restOfLine, std::make_pair(type, length));
    if (cached)
      *cached = GenericOpName{cached->name, restOfLine, type, length};
  }
  return type;
}

Operation *OperationParser::createOperation(OperationState &opState) {
  std::optional<Location> trailingLoc;
  if (parseOptionalLocationSpecifier(trailingLoc))
    return nullptr;
  if (trailingLoc)
    opState.location = *trailingLoc;
  Operation *op = Operation::create(opState);
  insertionBlock->push_back(op);
  return op;
}

std::optional<OperationName> OperationParser::resolveGenericOpName(StringRef name, SMLoc loc) {
  ZolmContext *ctx = getContext();
  StringRef dialectName = name.split('.').first;
  Dialect *dialect = name.contains('.') ? ctx->getOrLoadDialect(dialectName) : nullptr;
  OperationName opName(name, ctx);
  if (opName.isRegistered() || ctx->allowsUnregisteredDialects() ||
      (dialect && dialect->allowsUnknownOperations()))
    return opName;
  if (!dialect)
    emitError(loc) << "unregistered operation '" << name << "' of unknown dialect '"
                   << dialectName << "'";
  else
    emitError(loc) << "unregistered operation '" << name << "' of dialect '" << dialectName
                   << "'";
  return std::nullopt;
}

Operation *OperationParser::parseGenericOperation(SMLoc opLoc) {
  SMLoc nameLoc = getCurrentLocation();
  // Names without escapes (all in practice) are looked up by their text in
  // the buffer, once per distinct name.
  StringRef quoted = getTokenSpelling();
  StringRef raw = quoted.drop_front().drop_back();
  std::optional<OperationName> opName;
  GenericOpName *cached = nullptr;
  // Keys have no escapes, so a name with escapes finds none: no need to
  // look for them before the lookup.
  auto it = opNameCache.find(raw);
  if (it != opNameCache.end()) {
    cached = &it->second;
    opName = cached->name;
  }
  if (!opName) {
    std::string name = getToken().getStringValue();
    if (name.empty()) {
      emitError(nameLoc, "empty operation name is invalid");
      return nullptr;
    }
    opName = resolveGenericOpName(name, nameLoc);
    if (!opName)
      return nullptr;
    if (!raw.contains('\\'))
      cached = &opNameCache.emplace(raw, GenericOpName{*opName, StringRef(), Type(), 0})
                    .first->second;
  }
  consumeToken(Token::string);
  OperationState opState(getEncodedSourceLocation(opLoc), *opName);
  // Outlives the state, which may point at it.
  PropertiesRecord record;
  if (failed(parseGenericOperationAfterOpName(opState, nameLoc, record, cached)))
    return nullptr;
  return createOperation(opState);
}

ParseResult OperationParser::parseGenericOperationAfterOpName(OperationState &opState,
                                                               SMLoc nameLoc,
                                                               PropertiesRecord &record,
                                                               GenericOpName *cached) {
  (void)nameLoc;
  quarn::SmallVector<UnresolvedOperand, 8> operands;
  if (parseToken(Token::l_paren, "expected '(' to start the operand list") ||
      parseCommaSeparatedListUntil(Token::r_paren,
                                   [&]() { return parseSSAUse(operands.emplace_back()); }))
    return failure();

  SMLoc propertiesLoc;
  if (getToken().is(Token::less)) {
    propertiesLoc = getCurrentLocation();
    consumeToken();
    if (getToken().isNot(Token::l_brace))
      return emitWrongTokenError("expected '{' to start the properties");
    Attribute properties = parseAttribute();
    if (!properties || parseToken(Token::greater, "expected '>' to end the properties"))
      return failure();
    opState.propertiesAttr = properties;
  }

  if (getToken().is(Token::l_paren)) {
    SMLoc regionsLoc = getCurrentLocation();
    NestingGuard nesting(*this, regionsLoc);
    if (nesting.failed())
      return failure();
    consumeToken();
    bool isolated = isIsolated(opState.name);
    // Only the ops of the regions see the op's default dialect.
    defaultDialects.push_back(getDefaultDialectOf(opState.name));
    ParseResult parsed = success();
    do {
      parsed = parseRegion(*opState.addRegion(), {}, isolated);
    } while (succeeded(parsed) && consumeIf(Token::comma));
    defaultDialects.pop_back();
    if (failed(parsed) || parseToken(Token::r_paren, "expected ')' to end the region list"))
      return failure();
  }

  if (getToken().is(Token::l_brace)) {
    SMLoc dictLoc = getCurrentLocation();
    if (parseAttributeDict(opState.attributes))
      return failure();
    // Inherent entries move into the properties when the op is created, where one of the wrong kind
    // would be dropped without a word: check them here, as the custom parsers do.
    if (opState.name.isRegistered() && !opState.attributes.empty() &&
        failed(opState.name.getImpl()->verifyInherentAttrs(opState.name, opState.attributes, [&]() {
          InFlightDiagnostic diag = emitError(dictLoc);
          diag << "'" << opState.name.getStringRef() << "' op ";
          return diag;
        })))
      return failure();
  }

  if (parseToken(Token::colon, "expected ':' followed by the operation type"))
    return failure();
  SMLoc typeLoc = getCurrentLocation();
  Type type = parseOpSignature(cached);
  if (!type)
    return failure();
  auto fnType = quarn::dyn_cast<FunctionType>(type);
  if (!fnType)
    return emitError(typeLoc, "expected a function type for the operation");
  if (fnType.getNumInputs() != operands.size())
    return emitError(typeLoc) << "expected " << operands.size() << " operand types but had "
                              << fnType.getNumInputs();
  opState.addTypes(fnType.getResults());
  for (size_t i = 0; i < operands.size(); ++i) {
    Value value = resolveSSAUse(operands[i], fnType.getInput(unsigned(i)));
    if (!value)
      return failure();
    opState.operands.push_back(value);
  }
  if (opState.propertiesAttr)
    return checkProperties(opState, propertiesLoc, record);
  return success();
}

ParseResult OperationParser::checkProperties(OperationState &opState, SMLoc loc,
                                             PropertiesRecord &record) {
  // Creation converts `propertiesAttr` without reporting; convert here with
  // the parser's emitter so that a bad entry is reported where it was
  // written, and create the op from the converted record.
  OperationName name = opState.name;
  OperationName::Impl *impl = name.getImpl();
  auto emitter = [&]() { return emitError(loc); };
  if (impl->getOpPropertyByteSize() <= 0)
    return impl->setPropertiesFromAttr(name, OpaqueProperties(), opState.propertiesAttr, emitter);
  OpaqueProperties converted = record.init(name);
  if (failed(impl->setPropertiesFromAttr(name, converted, opState.propertiesAttr, emitter)))
    return failure();
  opState.useRawProperties(converted);
  opState.propertiesAttr = Attribute();
  return success();
}

Operation *OperationParser::parseCustomOperation(SMLoc opLoc,
                                                 quarn::ArrayRef<ResultRecord> results) {
  ZolmContext *ctx = getContext();
  SMLoc nameLoc = getCurrentLocation();
  StringRef spelling = getTokenSpelling();

  // A name without a dialect prefix is looked up in the default dialect of
  // the enclosing op, then in builtin.
  std::optional<RegisteredOperationName> info;
  std::optional<Dialect::ParseOpHook> dialectHook;
  std::string fullName = spelling.str();
  if (!spelling.contains('.')) {
    for (StringRef dialectName : {getDefaultDialect(), StringRef("builtin")}) {
      if (dialectName.empty() || !ctx->getOrLoadDialect(dialectName))
        continue;
      std::string candidate = dialectName.str() + "." + spelling.str();
      if ((info = RegisteredOperationName::lookup(candidate, ctx))) {
        fullName = candidate;
        break;
      }
    }
  } else {
    StringRef dialectName = spelling.split('.').first;
    Dialect *dialect = ctx->getOrLoadDialect(dialectName);
    info = RegisteredOperationName::lookup(spelling, ctx);
    if (!info && dialect)
      dialectHook = dialect->getParseOperationHook(spelling);
  }
  if (!info && !dialectHook) {
    emitError(nameLoc) << "custom op '" << spelling << "' is unknown";
    return nullptr;
  }
  consumeToken();

  OperationName opName = info ? OperationName(*info) : OperationName(fullName, ctx);
  OperationState opState(getEncodedSourceLocation(opLoc), opName);
  CustomOpAsmParser opAsmParser(nameLoc, results, opName, *this);
  unsigned errorsBefore = getState().numErrors;
  defaultDialects.push_back(getDefaultDialectOf(opName));
  ParseResult parsed = info ? info->getImpl()->parseAssembly(opAsmParser, opState)
                            : (*dialectHook)(opAsmParser, opState);
  defaultDialects.pop_back();
  if (parsed) {
    if (getState().numErrors == errorsBefore)
      emitError(nameLoc) << "failed to parse operation '" << opName.getStringRef() << "'";
    return nullptr;
  }
  return createOperation(opState);
}


// Regions and blocks


ParseResult OperationParser::parseArgument(Argument &result, bool allowType, bool allowAttrs) {
  if (parseSSAUse(result.ssaName, /*allowResultNumber=*/false))
    return failure();
  if (allowType) {
    if (parseToken(Token::colon, "expected ':' and the argument type"))
      return failure();
    result.type = parseType();
    if (!result.type)
      return failure();
  }
  if (allowAttrs && getToken().is(Token::l_brace)) {
    NamedAttrList attrs;
    if (parseAttributeDict(attrs))
      return failure();
    result.attrs = attrs.getDictionary(getContext());
  }
  return parseOptionalLocationSpecifier(result.sourceLoc);
}

ParseResult OperationParser::parseRegion(Region &region, quarn::ArrayRef<Argument> entryArguments,
                                         bool isIsolated) {
  SMLoc regionLoc = getCurrentLocation();
  NestingGuard nesting(*this, regionLoc);
  if (nesting.failed())
    return failure();
  if (parseToken(Token::l_brace, "expected '{' to begin a region"))
    return failure();
  if (entryArguments.empty() && consumeIf(Token::r_brace))
    return success();

  // After a failure the parse stops: the scopes are left to the destructor.
  Block *savedInsertion = insertionBlock;
  pushRegionScope(isIsolated);
  Block *block = &region.emplaceBlock();
  for (const Argument &arg : entryArguments) {
    if (!arg.type)
      return emitError(arg.ssaName.location, "region argument is missing its type");
    Location loc = arg.sourceLoc ? *arg.sourceLoc : getEncodedSourceLocation(arg.ssaName.location);
    if (addDefinition(arg.ssaName, block->addArgument(arg.type, loc)))
      return failure();
  }
  if (getToken().is(Token::caret_identifier)) {
    if (!entryArguments.empty())
      return emitError("a region with named arguments cannot label its entry block");
    if (parseBlockHeader(block))
      return failure();
  }
  if (parseBlockBody(block, regionLoc))
    return failure();
  while (!consumeIf(Token::r_brace)) {
    block = &region.emplaceBlock();
    if (parseBlockHeader(block) || parseBlockBody(block, regionLoc))
      return failure();
  }
  insertionBlock = savedInsertion;
  return popRegionScope(isIsolated);
}

ParseResult OperationParser::parseBlockHeader(Block *block) {
  // Block bodies end only at a block name or `}`.
  assert(getToken().is(Token::caret_identifier) && "a block header starts with its name");
  SMLoc loc = getCurrentLocation();
  StringRef name = getTokenSpelling();
  auto [it, inserted] = blockNames.back().emplace(name, loc);
  if (!inserted) {
    InFlightDiagnostic diag = emitError(loc);
    diag << "redefinition of block '" << name << "'";
    diag.attachNote(getEncodedSourceLocation(it->second)) << "previously defined here";
    return failure();
  }
  consumeToken();
  if (getToken().is(Token::l_paren)) {
    auto parseBlockArgument = [&]() -> ParseResult {
      Argument arg;
      if (parseArgument(arg, /*allowType=*/true, /*allowAttrs=*/false))
        return failure();
      Location argLoc = arg.sourceLoc ? *arg.sourceLoc
                                      : getEncodedSourceLocation(arg.ssaName.location);
      return addDefinition(arg.ssaName, block->addArgument(arg.type, argLoc));
    };
    if (parseCommaSeparatedList(Delimiter::Paren, parseBlockArgument, " in block argument list"))
      return failure();
  }
  return parseToken(Token::colon, "expected ':' after the block name");
}

ParseResult OperationParser::parseBlockBody(Block *block, SMLoc regionLoc) {
  insertionBlock = block;
  while (true) {
    switch (getToken().getKind()) {
    case Token::caret_identifier:
    case Token::r_brace:
      return success();
    case Token::eof: {
      InFlightDiagnostic diag = emitWrongTokenError("expected '}' to end the region");
      diag.attachNote(getEncodedSourceLocation(regionLoc)) << "the region starts here";
      return failure();
    }
    default:
      if (parseOperation())
        return failure();
      break;
    }
  }
}


// Entry points


/// Parses the top level of `text` into `block`, verifying nothing.
static quarn::LogicalResult parseTopLevelInto(StringRef text, StringRef locationBuffer,
                                              StringRef sourceName, Block *block,
                                              const ParserConfig &config) {
  registerBuiltinOperations(config.getContext());
  SymbolState symbols;
  ParserState state(text, locationBuffer, sourceName, config, symbols);
  OperationParser parser(state);
  return parser.parseTopLevel(block);
}

/// Parses into a detached block; on success the ops are verified (when asked)
/// and moved to `block`.
static quarn::LogicalResult parseIntoBlock(StringRef text, StringRef locationBuffer,
                                           StringRef sourceName, Block *block,
                                           const ParserConfig &config, bool verify) {
  Block parsed;
  if (failed(parseTopLevelInto(text, locationBuffer, sourceName, &parsed, config)))
    return failure();
  if (verify)
    for (Operation &op : parsed)
      if (failed(zolm::verify(&op)))
        return failure();
  block->splice(block->end(), parsed);
  return success();
}

quarn::LogicalResult zolm::parseSourceString(StringRef text, Block *block,
                                             const ParserConfig &config, StringRef sourceName,
                                             StringRef enclosingBuffer) {
  return parseIntoBlock(text, enclosingBuffer, sourceName, block, config,
                        config.shouldVerifyAfterParse());
}

quarn::LogicalResult zolm::parseSourceFile(const SourceMgr &sourceMgr, unsigned bufferId,
                                           Block *block, const ParserConfig &config) {
  StringRef buffer = sourceMgr.getBufferContents(bufferId);
  return parseSourceString(buffer, block, config, sourceMgr.getBufferName(bufferId));
}

Operation *zolm::parseSourceStringAsModule(StringRef text, const ParserConfig &config,
                                           StringRef sourceName, StringRef enclosingBuffer) {
  ZolmContext *ctx = config.getContext();
  // The ops go straight into the body of the module that will hold them, so
  // they are never moved; the module gets its location once it is kept.
  Operation *module = ModuleOp::create(UnknownLoc::get(ctx)).getOperation();
  Block &body = module->getRegion(0).front();
  if (failed(parseTopLevelInto(text, enclosingBuffer, sourceName, &body, config))) {
    module->destroy();
    return nullptr;
  }

  if (!body.empty() && &body.front() == &body.back() &&
      body.front().getName().getStringRef() == "builtin.module" &&
      body.front().getNumRegions() == 1) {
    Operation *parsedModule = &body.front();
    parsedModule->remove();
    module->destroy();
    module = parsedModule;
  } else {
    // Only the lines before the text decide where it starts.
    StringRef locationBuffer = enclosingBuffer.empty() ? text : enclosingBuffer;
    size_t offset =
        std::min(size_t(text.begin() - locationBuffer.begin()), locationBuffer.size());
    detail::LineTable lines(locationBuffer.take_front(offset));
    auto [line, column] = lines.getLineAndColumn(text.begin());
    module->setLoc(FileLineColLoc::get(ctx, sourceName, line, column));
  }
  if (config.shouldVerifyAfterParse() && failed(zolm::verify(module))) {
    module->destroy();
    return nullptr;
  }
  return module;
}
