// State shared by the parsers of one buffer
//
// One `ParserState` exists per parsed buffer: the lexer and current token,
// the aliases defined at the top level, the map from buffer positions to
// lines, and the nesting depth. Every parser object of the buffer (types,
// attributes, ops, the custom-syntax adaptors) works on it.

#ifndef ZOLM_LIB_ASMPARSER_PARSERSTATE_H
#define ZOLM_LIB_ASMPARSER_PARSERSTATE_H

#include "zolm/AsmParser/Lexer.h"
#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Location.h"

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace zolm::detail {

/// Names and the line fragments the parser caches are short: mixing eight
/// bytes at a time, with a final mix so that hash tables see well-spread low
/// and high bits, is cheaper than a general string hash.
struct NameHash {
  static uint64_t load64(const char *p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
  }
  static uint64_t load32(const char *p) {
    uint32_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
  }
  size_t operator()(quarn::StringRef name) const {
    const char *p = name.data();
    size_t n = name.size();
    uint64_t hash = 0xcbf29ce484222325ull ^ (n * 0x9e3779b97f4a7c15ull);
    for (; n >= 8; p += 8, n -= 8) {
      hash = (hash ^ load64(p)) * 0xff51afd7ed558ccdull;
      hash ^= hash >> 29;
    }
    // The tail: two overlapping words, or its first, middle and last byte.
    uint64_t tail = 0;
    if (n >= 4)
      tail = load32(p) | (load32(p + n - 4) << 32);
    else if (n)
      tail = uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[n / 2])) << 8) |
             (uint64_t(uint8_t(p[n - 1])) << 16);
    hash = (hash ^ tail ^ n) * 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return size_t(hash);
  }
};

/// Whether `a` and `b` hold the same `n` bytes. Names, signatures and
/// dictionaries are short: overlapping word loads instead of a library call.
inline bool equalBytes(const char *a, const char *b, size_t n) {
  if (n >= 8 && n <= 16)
    return NameHash::load64(a) == NameHash::load64(b) &&
           NameHash::load64(a + n - 8) == NameHash::load64(b + n - 8);
  if (n >= 4 && n < 8)
    return NameHash::load32(a) == NameHash::load32(b) &&
           NameHash::load32(a + n - 4) == NameHash::load32(b + n - 4);
  if (n < 4) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

/// The text of a one-line attribute dictionary with its hash, computed once
/// for both the lookup and the insertion of a new dictionary.
struct DictionaryKey {
  quarn::StringRef text;
  size_t hash = 0;

  /// Dictionaries are a few dozen bytes read in full: one wide product per
  /// sixteen bytes and one to finish keep the dependency chain short.
  static size_t hashText(quarn::StringRef text) {
    const char *p = text.data();
    size_t n = text.size();
    uint64_t state = n * 0x9e3779b97f4a7c15ull;
    for (; n > 16; p += 16, n -= 16)
      state = mix(NameHash::load64(p) ^ 0xa0761d6478bd642full,
                  NameHash::load64(p + 8) ^ state);
    uint64_t first, last;
    if (n >= 8) {
      first = NameHash::load64(p);
      last = NameHash::load64(p + n - 8);
    } else if (n >= 4) {
      first = NameHash::load32(p);
      last = NameHash::load32(p + n - 4);
    } else {
      first = n ? uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[n / 2])) << 8) : 0;
      last = n ? uint64_t(uint8_t(p[n - 1])) : 0;
    }
    return size_t(mix(first ^ 0xe7037ed1a0b428dbull, last ^ state ^ 0x8ebc6af09c88c6e3ull));
  }

  static uint64_t mix(uint64_t a, uint64_t b) {
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return uint64_t(product) ^ uint64_t(product >> 64);
  }
};

struct DictionaryKeyHash {
  size_t operator()(const DictionaryKey &key) const { return key.hash; }
  /// A key's hash, already well mixed.
  size_t operator()(size_t hash) const { return hash; }
};

struct DictionaryKeyEqual {
  bool operator()(const DictionaryKey &a, const DictionaryKey &b) const {
    return a.hash == b.hash && a.text.size() == b.text.size() &&
           equalBytes(a.text.data(), b.text.data(), a.text.size());
  }
};

/// The hash of SSA value names. Names usually end in a number (`%12`,
/// `%v12`, `%arg3`) and are defined and used in order, so the number goes
/// into the part of the hash that picks the table slot: consecutive names
/// land in neighbouring slots, and a large file's value table is walked
/// nearly in order instead of at random. The low seven bits, which the
/// table compares before the keys, stay well mixed.
struct ValueNameHash {
  size_t operator()(quarn::StringRef name) const {
    // The trailing number (at most nine digits), read from its end.
    const char *begin = name.data();
    const char *p = begin + name.size();
    uint64_t number = 0, scale = 1;
    for (unsigned digits = 0; p != begin && digits < 9; ++digits) {
      unsigned digit = unsigned(uint8_t(p[-1])) - unsigned('0');
      if (digit > 9)
        break;
      number += digit * scale;
      scale *= 10;
      --p;
    }
    uint64_t prefix = NameHash()(quarn::StringRef(begin, size_t(p - begin)));
    uint64_t slot = (prefix >> 7) + number;
    uint64_t tag = ((prefix ^ (number * 0x9e3779b97f4a7c15ull)) >> 57) & 0x7f;
    return size_t((slot << 7) | tag);
  }
};

/// Aliases defined by `#name = ...` and `!name = ...`, keyed by the name
/// without its sigil.
struct SymbolState {
  absl::flat_hash_map<std::string, Attribute> attributeAliases;
  absl::flat_hash_map<std::string, Type> typeAliases;
};

/// Maps positions in a buffer to 1-based lines and columns. Queries that
/// move forward (nearly all of them while parsing) count the newlines from the
/// previous answer; only a query behind the current line needs a table of line
/// starts, which covers no more of the buffer than queries have passed.
class LineTable {
public:
  explicit LineTable(quarn::StringRef buffer) : buffer(buffer) {}

  std::pair<unsigned, unsigned> getLineAndColumn(const char *ptr);
  /// Whether any position has been looked up yet.
  bool hasQueried() const { return queried; }
  /// About one line per 64 bytes: near enough to size tables by without
  /// reading the buffer ahead of the parser.
  size_t estimateNumLines() const { return buffer.size() / 64; }

private:
  std::pair<unsigned, unsigned> lookBack(size_t offset);

  quarn::StringRef buffer;
  /// The newlines before `cursor` are counted: `cursorLine` of them, the last
  /// one just before `cursorLineStart`.
  size_t cursor = 0;
  size_t cursorLine = 0;
  size_t cursorLineStart = 0;
  bool queried = false;
  /// Starts of the lines before the cursor's, for backward queries.
  std::vector<size_t> lineStarts;
};

struct ParserState {
  ParserState(quarn::StringRef text, quarn::StringRef locationBuffer, quarn::StringRef sourceName,
              const ParserConfig &config, SymbolState &symbols)
      : config(config), context(config.getContext()), lex(text), symbols(symbols),
        lines(locationBuffer.empty() ? text : locationBuffer),
        sourceName(StringAttr::get(config.getContext(), sourceName)) {
    curToken = lex.lexToken();
  }

  const ParserConfig &config;
  ZolmContext *context;
  Lexer lex;
  Token curToken;
  /// The end of the last token consumed, where errors about a missing token
  /// are reported when the next token is on a later line.
  const char *prevTokenEnd = nullptr;
  SymbolState &symbols;
  LineTable lines;
  StringAttr sourceName;
  /// Current nesting of regions, brackets and expressions.
  unsigned depth = 0;
  /// Errors emitted through the parser (a dialect hook that fails without
  /// adding one gets a generic error).
  unsigned numErrors = 0;
  /// Uniqued names of attribute-dictionary keys, by their text in the
  /// buffer: most keys repeat, and a local lookup is cheaper than uniquing.
  absl::flat_hash_map<quarn::StringRef, StringAttr, NameHash> identifiers;
  /// Types written as one token (`i32`, `index`, `f32`), by spelling.
  absl::flat_hash_map<quarn::StringRef, Type, NameHash> simpleTypes;
  /// The entries of attribute dictionaries written on one line, by their
  /// text: ops repeat their dictionaries, and the text determines the
  /// entries (aliases never change once defined). A dictionary seen twice
  /// also keeps its uniqued form, handed to an empty list as it is.
  struct CachedDictionary {
    quarn::SmallVector<NamedAttribute, 2> entries;
    DictionaryAttr uniqued;
  };
  absl::flat_hash_map<DictionaryKey, CachedDictionary, DictionaryKeyHash, DictionaryKeyEqual>
      dictionaries;
  /// The hashes of the dictionaries seen once. Only a dictionary seen again
  /// enters the cache: one written once (a constant's value, a counter)
  /// costs a hash in a small table rather than a copy of its entries.
  absl::flat_hash_set<size_t, DictionaryKeyHash> dictionariesSeenOnce;

  StringAttr getIdentifier(quarn::StringRef spelling) {
    auto [it, inserted] = identifiers.try_emplace(spelling);
    if (inserted)
      it->second = StringAttr::get(context, spelling);
    return it->second;
  }
};

} // namespace zolm::detail

#endif // ZOLM_LIB_ASMPARSER_PARSERSTATE_H
