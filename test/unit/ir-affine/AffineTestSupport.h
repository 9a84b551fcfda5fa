// Shared helpers of the affine tests
//
// A fixture with d0..d3 and s0..s2 bound, printing to strings, and a small
// reader of the textual expression form. The reader follows the usual
// grammar (`+`/`-` below `*`, `floordiv`, `ceildiv`, `mod`, all left
// associative; unary minus on one operand; parentheses) and builds through
// the public operators, as the IR parser does, so tests can check that
// printed text reads back to the identical handle.

#ifndef ZOLM_TEST_UNIT_IR_AFFINE_AFFINETESTSUPPORT_H
#define ZOLM_TEST_UNIT_IR_AFFINE_AFFINETESTSUPPORT_H

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zolm {
namespace test {
template <typename T> std::string str(T value) {
  std::string text;
  quarn::raw_string_ostream os(text);
  value.print(os);
  return text;
}
} // namespace test

// GoogleTest prints failing values in their textual form.
inline void PrintTo(AffineExpr expr, std::ostream *os) { *os << test::str(expr); }
inline void PrintTo(AffineMap map, std::ostream *os) { *os << test::str(map); }
} // namespace zolm

namespace zolm::test {

/// Reads an expression over d<i> and s<i>; null on a syntax error.
class ExprReader {
public:
  ExprReader(std::string_view text, ZolmContext *ctx) : text(text), ctx(ctx) {}

  AffineExpr read() {
    AffineExpr e = readSum();
    skipSpace();
    return pos == text.size() ? e : AffineExpr();
  }

private:
  void skipSpace() {
    while (pos < text.size() && text[pos] == ' ') ++pos;
  }
  bool consume(std::string_view token) {
    skipSpace();
    if (text.substr(pos, token.size()) != token) return false;
    // A keyword must not run into an identifier.
    if (std::isalpha(static_cast<unsigned char>(token[0])) && pos + token.size() < text.size() &&
        std::isalnum(static_cast<unsigned char>(text[pos + token.size()])))
      return false;
    pos += token.size();
    return true;
  }
  AffineExpr readSum() {
    AffineExpr lhs = readProduct();
    while (lhs) {
      if (consume("+")) {
        AffineExpr rhs = readProduct();
        lhs = rhs ? lhs + rhs : AffineExpr();
      } else if (consume("-")) {
        AffineExpr rhs = readProduct();
        lhs = rhs ? lhs - rhs : AffineExpr();
      } else {
        break;
      }
    }
    return lhs;
  }
  AffineExpr readProduct() {
    AffineExpr lhs = readOperand();
    while (lhs) {
      AffineExprKind kind;
      if (consume("*")) kind = AffineExprKind::Mul;
      else if (consume("floordiv")) kind = AffineExprKind::FloorDiv;
      else if (consume("ceildiv")) kind = AffineExprKind::CeilDiv;
      else if (consume("mod")) kind = AffineExprKind::Mod;
      else break;
      AffineExpr rhs = readOperand();
      lhs = rhs ? getAffineBinaryOpExpr(kind, lhs, rhs) : AffineExpr();
    }
    return lhs;
  }
  AffineExpr readOperand() {
    skipSpace();
    if (consume("(")) {
      AffineExpr e = readSum();
      return consume(")") ? e : AffineExpr();
    }
    if (pos < text.size() && text[pos] == '-') {
      size_t next = pos + 1;
      while (next < text.size() && text[next] == ' ') ++next;
      // A negative literal is one constant (it may be INT64_MIN).
      if (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next])))
        return readNumber();
      ++pos;
      AffineExpr e = readOperand();
      return e ? -e : AffineExpr();
    }
    if (pos < text.size() && (text[pos] == 'd' || text[pos] == 's')) {
      char kind = text[pos++];
      size_t start = pos;
      unsigned position = 0;
      auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), position);
      if (ec != std::errc() || end == text.data() + start) return AffineExpr();
      pos = size_t(end - text.data());
      return kind == 'd' ? getAffineDimExpr(position, ctx) : getAffineSymbolExpr(position, ctx);
    }
    return readNumber();
  }
  AffineExpr readNumber() {
    skipSpace();
    size_t start = pos;
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) {
      ++pos;
      skipSpace();
    }
    std::string digits(negative ? "-" : "");
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
      digits += text[pos++];
    int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) {
      pos = start;
      return AffineExpr();
    }
    return getAffineConstantExpr(value, ctx);
  }

  std::string_view text;
  size_t pos = 0;
  ZolmContext *ctx;
};

class AffineTest : public ::testing::Test {
protected:
  AffineTest() {
    bindDims(&ctx, d0, d1, d2, d3);
    bindSymbols(&ctx, s0, s1, s2);
  }

  AffineExpr c(int64_t value) { return getAffineConstantExpr(value, &ctx); }
  AffineExpr parse(std::string_view text) { return ExprReader(text, &ctx).read(); }
  AffineMap map(unsigned dims, unsigned symbols, quarn::ArrayRef<AffineExpr> results) {
    return AffineMap::get(dims, symbols, results, &ctx);
  }

  ZolmContext ctx;
  AffineExpr d0, d1, d2, d3, s0, s1, s2;
};

} // namespace zolm::test

#endif // ZOLM_TEST_UNIT_IR_AFFINE_AFFINETESTSUPPORT_H
