// Tokens of the textual IR
//
// Splits a buffer into tokens. The lexer never owns the buffer and never reads
// past its end (the buffer need not be NUL-terminated). Malformed input gives
// an `error` token; `getErrorMessage` says why, and the parser reports it at
// the token's location.

#ifndef ZOLM_ASMPARSER_LEXER_H
#define ZOLM_ASMPARSER_LEXER_H

#include "zolm/AsmParser/Token.h"

namespace zolm {

class Lexer {
public:
  explicit Lexer(quarn::StringRef buffer)
      : buffer(buffer), curPtr(buffer.begin()) {}

  Token lexToken();

  /// Continue lexing at `ptr`, which must lie within the buffer. The parser
  /// uses it to split tokens that the grammar reads in parts (`4x8` dimension
  /// lists, the body of a dialect attribute after `#dialect.`).
  void resetPointer(const char *ptr) { curPtr = ptr; }
  const char *getCurrentPointer() const { return curPtr; }
  quarn::StringRef getBuffer() const { return buffer; }
  /// Why the last `error` token was produced.
  quarn::StringRef getErrorMessage() const { return errorMessage; }

private:
  Token formToken(Token::Kind kind, const char *start) {
    return Token(kind, quarn::StringRef(start, size_t(curPtr - start)));
  }
  Token emitError(const char *start, const char *message) {
    errorMessage = message;
    return formToken(Token::error, start);
  }
  bool atEnd() const { return curPtr == buffer.end(); }
  char peek(size_t ahead = 0) const {
    return size_t(buffer.end() - curPtr) > ahead ? curPtr[ahead] : '\0';
  }

  Token lexBareIdentifierOrKeyword(const char *start);
  Token lexNumber(const char *start);
  Token lexPrefixedIdentifier(const char *start);
  Token lexAtIdentifier(const char *start);
  Token lexString(const char *start);
  void skipComment();

  quarn::StringRef buffer;
  const char *curPtr;
  const char *errorMessage = "";
};

} // namespace zolm

#endif // ZOLM_ASMPARSER_LEXER_H
