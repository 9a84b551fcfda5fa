// Reading textual IR
//
// Entry points of the textual parser. Every failure is reported through the
// context's diagnostic engine (with `file:line:col` locations) and leaves
// nothing behind: a failed parse adds no op to the destination block.

#ifndef ZOLM_ASMPARSER_PARSER_H
#define ZOLM_ASMPARSER_PARSER_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Types.h"

#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"

#include <cstddef>

namespace zolm {

class Block;
class Operation;
class SourceMgr;
class ZolmContext;

/// How to parse.
class ParserConfig {
public:
  explicit ParserConfig(ZolmContext *context, bool verifyAfterParse = true)
      : context(context), verifyAfterParse(verifyAfterParse) {}

  ZolmContext *getContext() const { return context; }
  /// Whether the parsed ops are verified before the parse succeeds.
  bool shouldVerifyAfterParse() const { return verifyAfterParse; }

private:
  ZolmContext *context;
  bool verifyAfterParse;
};

/// Deepest nesting of regions, brackets and affine expressions the parser
/// accepts; deeper input is reported instead of exhausting the stack.
inline constexpr unsigned kMaxParserNestingDepth = 128;

/// Parses the operations of `text` (after any alias definitions) into
/// `block`. `sourceName` names the buffer in locations. When `text` is part of
/// a larger buffer (one case of a split file), pass that buffer as
/// `enclosingBuffer` so that locations count lines from its start.
quarn::LogicalResult parseSourceString(quarn::StringRef text, Block *block,
                                       const ParserConfig &config,
                                       quarn::StringRef sourceName = "",
                                       quarn::StringRef enclosingBuffer = {});
/// The same for buffer `bufferId` of `sourceMgr`.
quarn::LogicalResult parseSourceFile(const SourceMgr &sourceMgr, unsigned bufferId, Block *block,
                                     const ParserConfig &config);

/// Parses `text` as a whole module: the single `builtin.module` of the text,
/// or a new module holding its top-level ops. Returns the detached module (the
/// caller owns it and must `destroy()` it) or null on failure.
Operation *parseSourceStringAsModule(quarn::StringRef text, const ParserConfig &config,
                                     quarn::StringRef sourceName = "",
                                     quarn::StringRef enclosingBuffer = {});

/// Parses one attribute or type that must make up the whole text. Null on
/// failure (reported at an unknown-file location named "<attribute>" /
/// "<type>"). `numRead`, when given, receives the bytes consumed and then
/// the rest of the text may follow.
Attribute parseAttribute(quarn::StringRef text, ZolmContext *context, Type type = {},
                         size_t *numRead = nullptr);
Type parseType(quarn::StringRef text, ZolmContext *context, size_t *numRead = nullptr);

} // namespace zolm

#endif // ZOLM_ASMPARSER_PARSER_H
