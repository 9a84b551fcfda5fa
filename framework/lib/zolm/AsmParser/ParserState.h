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

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zolm::detail {

/// Aliases defined by `#name = ...` and `!name = ...`, keyed by the name
/// without its sigil.
struct SymbolState {
  absl::flat_hash_map<std::string, Attribute> attributeAliases;
  absl::flat_hash_map<std::string, Type> typeAliases;
};

/// Maps positions in a buffer to 1-based lines and columns. The table of
/// line starts is built once, on the first query; queries that move forward
/// (the common case while parsing) start from the previous answer.
class LineTable {
public:
  explicit LineTable(quarn::StringRef buffer) : buffer(buffer) {}

  std::pair<unsigned, unsigned> getLineAndColumn(const char *ptr);

private:
  quarn::StringRef buffer;
  std::vector<size_t> lineStarts;
  size_t lastLine = 0;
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
};

} // namespace zolm::detail

#endif // ZOLM_LIB_ASMPARSER_PARSERSTATE_H
