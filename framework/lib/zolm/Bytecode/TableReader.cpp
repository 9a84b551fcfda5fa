/*
 * Turns the raw sections of a bytecode file into the lookup tables that later reads index into.
 * Strings come first, because dialect and op names are string indices; attribute and type entries
 * then use the strings, the dialects and the entries read before them. The section functions fill
 * a shared FileTables, and EntryReader resolves the references inside one entry against it,
 * tracking how deeply its children nest. Errors are reported at a file offset and passed up as
 * failure or a null result, leaving the tables partly filled.
 */
#include "TableReader.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"

#include <algorithm>
#include <string>

namespace zolm {
namespace bytecode {

// `index` is not checked here, so callers compare it with `dialects.size()` first, as readEntry
// does. A null return has already been reported through `at`.
Dialect *FileTables::getDialect(uint64_t index, const EncodingReader &at) {
  DialectEntry &entry = dialects[index];
  // `loadTried` also remembers a failed load, so a dialect that is missing is looked up once. The
  // error below is still emitted on each call.
  if (!entry.loadTried) {
    entry.loadTried = true;
    entry.dialect = context->getOrLoadDialect(entry.name);
  }
  if (!entry.dialect) at.emitError() << "dialect '" << entry.name << "' is not registered";
  return entry.dialect;
}

// `index` must already be in range, and the string section must be complete before the first call:
// the cache is sized once, from the number of strings at that moment.
StringAttr FileTables::getStringAttr(uint64_t index) {
  // Most strings name files and attributes many times over: unique once.
  if (stringAttrs.empty()) stringAttrs.resize(strings.size());
  StringAttr &attr = stringAttrs[index];
  if (!attr) attr = StringAttr::get(context, strings[index]);
  return attr;
}

// EntryReader

InFlightDiagnostic EntryReader::emitError(quarn::StringRef message) const {
  // The offset named is where the cursor stands now, after whatever the entry has read so far, not
  // where the entry began.
  InFlightDiagnostic diag = cursor.emitError();
  diag << message;
  return diag;
}

quarn::LogicalResult EntryReader::readOptionalAttribute(Attribute &result) {
  // Taken before the read, so an out-of-range error points at the reference itself and not at the
  // byte after it.
  size_t at = cursor.offset();
  uint64_t ref;
  if (quarn::failed(cursor.readVarInt(ref))) return quarn::failure();
  // References are shifted by one to leave 0 for "absent": 1 is attribute 0, and with two
  // attributes in the table 3 means index 2 and is rejected.
  if (ref == 0) {
    result = Attribute();
    return quarn::success();
  }
  // While the table is being filled, its size is the number of attributes read so far. An entry
  // can therefore refer only to earlier ones, which rules out cycles and references to itself.
  if (ref - 1 >= tables.attrs.size()) {
    return cursor.emitErrorAt(at) << "attribute index " << ref - 1 << " is out of range ("
                                  << uint64_t(tables.attrs.size()) << " attributes available)";
  }
  result = tables.attrs[ref - 1];
  // Keeps the deepest child seen; readEntry adds one for the entry itself. Reading a child any
  // other way would leave its depth out of the nesting limit.
  childDepth = std::max<unsigned>(childDepth, tables.attrDepths[ref - 1]);
  return quarn::success();
}

quarn::LogicalResult EntryReader::readAttribute(Attribute &result) {
  size_t at = cursor.offset();
  if (quarn::failed(readOptionalAttribute(result))) return quarn::failure();
  if (!result) {
    return cursor.emitErrorAt(at) << "expected an attribute, but the entry is absent";
  }
  return quarn::success();
}

// Unlike an optional attribute, a type reference is the plain index, with no value set aside for
// "absent".
quarn::LogicalResult EntryReader::readType(Type &result) {
  size_t at = cursor.offset();
  uint64_t index;
  if (quarn::failed(cursor.readVarInt(index))) return quarn::failure();
  if (index >= tables.types.size()) {
    return cursor.emitErrorAt(at) << "type index " << index << " is out of range ("
                                  << uint64_t(tables.types.size()) << " types available)";
  }
  result = tables.types[index];
  childDepth = std::max<unsigned>(childDepth, tables.typeDepths[index]);
  return quarn::success();
}

quarn::FailureOr<quarn::APInt> EntryReader::readAPIntWithKnownWidth(unsigned bitWidth) {
  size_t at = cursor.offset();
  auto doesNotFit = [&]() -> quarn::FailureOr<quarn::APInt> {
    return cursor.emitErrorAt(at) << "integer does not fit in " << bitWidth << " bits";
  };
  // Up to 8 bits, the value is one raw byte, not a varint. Unused high bits must be zero: for 4
  // bits, 0x1F leaves 1 after the shift and is refused.
  if (bitWidth <= 8) {
    uint8_t byte;
    if (quarn::failed(cursor.readByte(byte))) return quarn::failure();
    if (bitWidth < 8 && (byte >> bitWidth) != 0) return doesNotFit();
    return quarn::APInt(bitWidth, byte);
  }
  if (bitWidth <= 64) {
    int64_t value;
    if (quarn::failed(cursor.readSignedVarInt(value))) return quarn::failure();
    // Written sign-extended from the width.
    if (bitWidth < 64) {
      // For 16 bits the limit is 32768, so -32768 to 32767 pass. The all-ones pattern has to
      // arrive as -1; 65535 is refused. At 64 bits every value fits, and the check is skipped
      // because the limit itself would not fit in int64_t.
      int64_t limit = int64_t(1) << (bitWidth - 1);
      if (value < -limit || value >= limit) return doesNotFit();
    }
    return quarn::APInt(bitWidth, uint64_t(value));
  }
  unsigned numWords = quarn::APInt::getNumWords(bitWidth);
  // Each word is a varint of at least one byte, so a width the remaining data cannot hold is
  // refused before the vector is allocated.
  if (numWords > cursor.remaining()) {
    return cursor.emitErrorAt(at) << "a " << bitWidth << "-bit integer needs " << numWords
                                  << " words, but only " << uint64_t(cursor.remaining())
                                  << " bytes are left";
  }
  std::vector<uint64_t> words(numWords);
  for (uint64_t &word : words)
    if (quarn::failed(cursor.readVarInt(word))) return quarn::failure();
  // Words run from least to most significant, so only the last can have excess bits. 100 bits take
  // two words and leave topBits at 36, so the second must be below 2^36. A multiple of 64 gives 0
  // and fills its last word completely.
  unsigned topBits = bitWidth % 64;
  if (topBits && (words.back() >> topBits) != 0) return doesNotFit();
  return quarn::APInt(bitWidth, quarn::ArrayRef<uint64_t>(words));
}

quarn::FailureOr<quarn::APFloat>
EntryReader::readAPFloatWithKnownSemantics(const quarn::fltSemantics &semantics) {
  // A float is stored as its bit pattern, in the same form as an integer of that width, so range
  // errors speak of an integer.
  quarn::FailureOr<quarn::APInt> bits =
      readAPIntWithKnownWidth(quarn::APFloat::getSizeInBits(semantics));
  if (quarn::failed(bits)) return quarn::failure();
  return quarn::APFloat(semantics, *bits);
}

namespace {
// On success `index` is within `tables.strings`, which is what lets the callers subscript without
// a check of their own.
quarn::LogicalResult readStringIndex(EncodingReader &cursor, const FileTables &tables,
                                     uint64_t &index) {
  size_t at = cursor.offset();
  if (quarn::failed(cursor.readVarInt(index))) return quarn::failure();
  if (index >= tables.strings.size())
    return cursor.emitErrorAt(at) << "string index " << index << " is out of range ("
                                  << uint64_t(tables.strings.size()) << " strings available)";
  return quarn::success();
}
} // namespace

quarn::LogicalResult EntryReader::readString(quarn::StringRef &result) {
  uint64_t index;
  if (quarn::failed(readStringIndex(cursor, tables, index))) return quarn::failure();
  result = tables.strings[index];
  return quarn::success();
}

quarn::LogicalResult EntryReader::readStringAttr(StringAttr &result) {
  uint64_t index;
  if (quarn::failed(readStringIndex(cursor, tables, index))) return quarn::failure();
  result = tables.getStringAttr(index);
  return quarn::success();
}

// Strings, dialects and op names, properties

quarn::LogicalResult readStringSection(EncodingReader &section, FileTables &tables) {
  uint64_t count;
  if (quarn::failed(section.readCount(count, "string"))) return quarn::failure();
  // All lengths come before any string data, and the bytes then follow without separators: lengths
  // 3 and 2 followed by `abcde` give `abc` and `de`. `count` is already bounded by the bytes left,
  // which bounds this allocation too.
  std::vector<uint64_t> lengths(count);
  for (uint64_t &length : lengths)
    if (quarn::failed(section.readVarInt(length))) return quarn::failure();
  tables.strings.reserve(count);
  for (uint64_t length : lengths) {
    const uint8_t *data;
    if (quarn::failed(section.readBytes(length, data))) return quarn::failure();
    tables.strings.emplace_back(reinterpret_cast<const char *>(data), size_t(length));
  }
  if (!section.atEnd()) return section.emitError() << "unexpected data after the strings";
  return quarn::success();
}

namespace {
quarn::LogicalResult readStringRef(EncodingReader &section, const FileTables &tables,
                                   quarn::StringRef &result) {
  uint64_t index;
  if (quarn::failed(readStringIndex(section, tables, index))) return quarn::failure();
  result = tables.strings[index];
  return quarn::success();
}
} // namespace

// Needs the string table filled, since both dialect names and op names are stored as string
// indices. Dialects are only named here; loading waits until an op name or an entry needs one.
quarn::LogicalResult readDialectSection(EncodingReader &section, FileTables &tables) {
  uint64_t numDialects;
  if (quarn::failed(section.readCount(numDialects, "dialect"))) return quarn::failure();
  tables.dialects.resize(numDialects);
  for (FileTables::DialectEntry &entry : tables.dialects)
    if (quarn::failed(readStringRef(section, tables, entry.name))) return quarn::failure();

  uint64_t numOpNames;
  // An op name is two varints, a dialect index and a string index, hence at least 2 bytes each.
  if (quarn::failed(section.readCount(numOpNames, "op name", 2))) return quarn::failure();
  tables.opNames.reserve(numOpNames);
  ZolmContext *ctx = tables.context;
  for (uint64_t i = 0; i < numOpNames; ++i) {
    size_t at = section.offset();
    uint64_t dialectIndex;
    quarn::StringRef rest;
    if (quarn::failed(section.readVarInt(dialectIndex))) return quarn::failure();
    if (dialectIndex >= numDialects)
      return section.emitErrorAt(at) << "dialect index " << dialectIndex << " is out of range ("
                                     << numDialects << " dialects)";
    if (quarn::failed(readStringRef(section, tables, rest))) return quarn::failure();
    FileTables::DialectEntry &entry = tables.dialects[dialectIndex];
    // Dialect `a` and rest `b` give `a.b`; under a dialect with an empty name the rest is the
    // whole op name, with no leading dot.
    std::string name = entry.name.empty() ? rest.str() : entry.name.str() + "." + rest.str();
    if (name.empty()) return section.emitErrorAt(at) << "empty operation name";

    // The same rule as the text parser: unregistered ops only where their
    // dialect or the context accepts them.
    Dialect *dialect = nullptr;
    // Shares the `loadTried` cache with getDialect but does not call it, because getDialect
    // reports a missing dialect, and here that may be acceptable. The load comes before the
    // OperationName is built, so that ops the dialect registers are known when isRegistered() is
    // asked.
    if (!entry.name.empty()) {
      if (!entry.loadTried) {
        entry.loadTried = true;
        entry.dialect = ctx->getOrLoadDialect(entry.name);
      }
      dialect = entry.dialect;
    }
    OperationName opName(name, ctx);
    if (!opName.isRegistered() && !ctx->allowsUnregisteredDialects() &&
        !(dialect && dialect->allowsUnknownOperations())) {
      if (!dialect)
        return section.emitErrorAt(at) << "unregistered operation '" << name
                                       << "' of unknown dialect '" << entry.name << "'";
      return section.emitErrorAt(at) << "unregistered operation '" << name << "' of dialect '"
                                     << entry.name << "'";
    }
    tables.opNames.push_back(opName);
  }
  if (!section.atEnd()) return section.emitError() << "unexpected data after the op names";
  return quarn::success();
}

// Only marks where each encoding begins and ends; nothing inside is decoded. The stored pointers
// refer to the file's bytes, so that buffer must outlive the table.
quarn::LogicalResult readPropertiesSection(EncodingReader &section, FileTables &tables) {
  uint64_t count;
  if (quarn::failed(section.readCount(count, "properties"))) return quarn::failure();
  tables.properties.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    EncodingReader blob;
    if (quarn::failed(section.readSection(blob, "properties encoding"))) return quarn::failure();
    tables.properties.push_back({blob.position(), blob.position() + blob.remaining()});
  }
  if (!section.atEnd()) return section.emitError() << "unexpected data after the properties";
  return quarn::success();
}

// Attributes and types

namespace {

/// Parses the text of an entry; the parser's own message becomes part of
/// the error, which names the offset.
template <typename T>
T parseEntryText(quarn::StringRef text, ZolmContext *ctx, const EncodingReader &at) {
  std::string parserMessage;
  T result;
  size_t numRead = 0;
  {
    // The handler lives only in this block. The errors below are emitted after it is gone; inside
    // the block they would be captured as parser messages. Only the first message is kept.
    ScopedDiagnosticHandler capture(ctx, [&](Diagnostic &diag) {
      if (parserMessage.empty()) parserMessage = diag.str();
    });
    if constexpr (std::is_same_v<T, Attribute>) result = parseAttribute(text, ctx, Type(), &numRead);
    else result = parseType(text, ctx, &numRead);
  }
  const char *kind = std::is_same_v<T, Attribute> ? "attribute" : "type";
  if (!result) {
    at.emitError() << "cannot parse " << kind << " '" << text << "': " << parserMessage;
    return T();
  }
  // The parser may stop early with a valid result, so the whole text must have been consumed for
  // the entry to count.
  if (numRead != text.size()) {
    at.emitError() << "unexpected characters after the " << kind << " in '" << text << "'";
    return T();
  }
  return result;
}

/// One entry: the value, or null after reporting; `depth` receives its
/// nesting depth.
template <typename T>
T readEntry(EncodingReader &section, FileTables &tables, EntryCode code, unsigned &depth) {
  constexpr bool isType = std::is_same_v<T, Type>;
  // `reader` advances `section` itself, so the next entry starts where this one stopped reading.
  EntryReader reader(section, tables);
  T result;
  if (code == EntryCode::Text) {
    quarn::StringRef text;
    if (quarn::failed(reader.readString(text))) return T();
    result = parseEntryText<T>(text, tables.context, section);
  } else if (code == EntryCode::Dialect) {
    size_t at = section.offset();
    uint64_t dialectIndex;
    if (quarn::failed(section.readVarInt(dialectIndex))) return T();
    if (dialectIndex >= tables.dialects.size()) {
      section.emitErrorAt(at) << "dialect index " << dialectIndex << " is out of range ("
                              << uint64_t(tables.dialects.size()) << " dialects)";
      return T();
    }
    // The payload gets a cursor of its own that ends at the declared length, so a dialect's reader
    // cannot run into the next entry.
    EncodingReader payload;
    if (quarn::failed(section.readSection(payload, "dialect encoding"))) return T();
    Dialect *dialect = tables.getDialect(dialectIndex, section);
    if (!dialect) return T();
    auto *iface = dialect->getRegisteredInterface<BytecodeDialectInterface>();
    if (!iface) {
      section.emitErrorAt(at) << "dialect '" << dialect->getNamespace()
                              << "' has no bytecode encoding of its " << (isType ? "types" : "attributes");
      return T();
    }
    EntryReader payloadReader(payload, tables);
    if constexpr (isType) result = iface->readType(payloadReader);
    else result = iface->readAttribute(payloadReader);
    if (!result) {
      // Adds a general message only if the dialect reported nothing, so a failure neither goes
      // unexplained nor is reported twice.
      if (!payloadReader.hasReported())
        payload.emitError() << "dialect '" << dialect->getNamespace() << "' could not read its "
                            << (isType ? "type" : "attribute");
      return T();
    }
    // Leftover bytes mean that the dialect and the file disagree about the encoding, so the value
    // is dropped even though it was built.
    if (!payload.atEnd()) {
      payload.emitError() << uint64_t(payload.remaining()) << " bytes left unread by dialect '"
                          << dialect->getNamespace() << "'";
      return T();
    }
    // The children were read through `payloadReader`, so their depth is there and not in `reader`.
    // An entry without children has depth 1.
    depth = payloadReader.getChildDepth() + 1;
    return result;
  } else {
    // Every code other than Text and Dialect lands here, including numbers EntryCode does not
    // name, as the caller casts the header without checking it.
    if constexpr (isType) result = readBuiltinType(code, reader);
    else result = readBuiltinAttribute(code, reader);
  }
  depth = reader.getChildDepth() + 1;
  return result;
}

} // namespace

quarn::LogicalResult readAttrTypeSection(EncodingReader &section, FileTables &tables) {
  uint64_t numAttrs, numTypes;
  if (quarn::failed(section.readCount(numAttrs, "attribute")) ||
      quarn::failed(section.readCount(numTypes, "type")))
    return quarn::failure();
  // Each entry takes at least its header byte. The counts were checked one at a time: with 10
  // bytes left, 6 attributes and 6 types each pass, but together need 12.
  if (numAttrs + numTypes > section.remaining())
    return section.emitError() << uint64_t(numAttrs + numTypes) << " entries cannot fit in the "
                               << uint64_t(section.remaining()) << " bytes left";
  tables.attrs.reserve(numAttrs);
  tables.attrDepths.reserve(numAttrs);
  tables.types.reserve(numTypes);
  tables.typeDepths.reserve(numTypes);

  for (uint64_t i = 0, e = numAttrs + numTypes; i < e; ++i) {
    size_t at = section.offset();
    uint64_t header;
    if (quarn::failed(section.readVarInt(header))) return quarn::failure();
    // The low bit picks the table and the rest is the code: header 3 is a type with code 1, a
    // dialect encoding, and header 0 an attribute given as text. The two kinds may be mixed
    // freely, each numbered in its own order of appearance.
    bool isType = header & 1;
    auto code = EntryCode(header >> 1);
    unsigned depth = 0;
    if (isType) {
      // The loop runs exactly numAttrs + numTypes times, so refusing a surplus of either kind also
      // ensures that neither falls short.
      if (tables.types.size() == numTypes)
        return section.emitErrorAt(at) << "more type entries than the " << numTypes << " declared";
      Type type = readEntry<Type>(section, tables, code, depth);
      if (!type) return quarn::failure();
      // Must come before the cast to uint8_t below, where a depth of 256 would turn into 0. Stored
      // depths stay at or below 128, so a parent's depth is at most 129 when tested.
      if (depth > kMaxNestingDepth)
        return section.emitErrorAt(at) << "type nests deeper than " << kMaxNestingDepth << " levels";
      tables.types.push_back(type);
      tables.typeDepths.push_back(uint8_t(depth));
    } else {
      if (tables.attrs.size() == numAttrs)
        return section.emitErrorAt(at) << "more attribute entries than the " << numAttrs
                                       << " declared";
      Attribute attr = readEntry<Attribute>(section, tables, code, depth);
      if (!attr) return quarn::failure();
      if (depth > kMaxNestingDepth)
        return section.emitErrorAt(at) << "attribute nests deeper than " << kMaxNestingDepth
                                       << " levels";
      tables.attrs.push_back(attr);
      tables.attrDepths.push_back(uint8_t(depth));
    }
  }
  if (!section.atEnd()) return section.emitError() << "unexpected data after the attributes and types";
  return quarn::success();
}

} // namespace bytecode
} // namespace zolm
