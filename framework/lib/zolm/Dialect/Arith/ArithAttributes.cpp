// The flag attributes: uniquing by bits and the `<kw,kw>` short form.

#include "zolm/Dialect/Arith/ArithAttributes.h"

#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/OpImplementation.h"

#include <string>

namespace zolm {
namespace arith {

namespace {
/// `<kw, kw, ...>`; each keyword through `symbolize`, whose bits are or-ed.
template <typename E>
std::optional<E> parseFlags(AsmParser &parser, std::optional<E> (*symbolize)(quarn::StringRef),
                            quarn::StringRef what) {
  // A ParseResult converts to true on failure, so a missing `<` ends the parse here.
  if (parser.parseLess()) return std::nullopt;
  E flags = E(0);
  // The callback runs once per list item. A keyword given twice changes nothing, since or-ing the
  // same bits again has no effect.
  quarn::ParseResult parsed = parser.parseCommaSeparatedList([&]() -> quarn::ParseResult {
    // Taken before the keyword is consumed, so that the error below points at the keyword and not
    // past it.
    SMLoc loc = parser.getCurrentLocation();
    quarn::StringRef keyword;
    if (parser.parseKeyword(&keyword)) return quarn::failure();
    std::optional<E> bits = symbolize(keyword);
    if (!bits) return parser.emitError(loc) << "unknown " << what << " flag '" << keyword << "'";
    flags = flags | *bits;
    return quarn::success();
  });
  // The closing `>` is looked for only when the whole list parsed, because `||` stops at the first
  // failure.
  if (parsed || parser.parseGreater()) return std::nullopt;
  return flags;
}
} // namespace

FastMathFlagsAttr FastMathFlagsAttr::get(ZolmContext *ctx, FastMathFlags flags) {
  // The enum is stored as its plain bits, and getValue casts them back, so both sides must keep
  // the same 32-bit layout.
  return Base::get(ctx, uint32_t(flags));
}

FastMathFlags FastMathFlagsAttr::getValue() const { return FastMathFlags(getImpl()->bits); }

void FastMathFlagsAttr::print(AsmPrinter &printer) const {
  // The stringifier returns a temporary string. It lives until the end of this statement, so the
  // StringRef over it stays valid while it is printed.
  printer << '<' << quarn::StringRef(stringifyFastMathFlags(getValue())) << '>';
}

Attribute FastMathFlagsAttr::parse(AsmParser &parser, Type) {
  std::optional<FastMathFlags> flags =
      parseFlags<FastMathFlags>(parser, &symbolizeFastMathFlag, "fast-math");
  // A null attribute tells the caller that parsing failed; a successful parse of no flags still
  // gives a real attribute.
  if (!flags) return Attribute();
  return get(parser.getContext(), *flags);
}

IntegerOverflowFlagsAttr IntegerOverflowFlagsAttr::get(ZolmContext *ctx,
                                                       IntegerOverflowFlags flags) {
  return Base::get(ctx, uint32_t(flags));
}

IntegerOverflowFlags IntegerOverflowFlagsAttr::getValue() const {
  return IntegerOverflowFlags(getImpl()->bits);
}

void IntegerOverflowFlagsAttr::print(AsmPrinter &printer) const {
  printer << '<' << quarn::StringRef(stringifyIntegerOverflowFlags(getValue())) << '>';
}

Attribute IntegerOverflowFlagsAttr::parse(AsmParser &parser, Type) {
  // The symbolizer handles one keyword at a time, as the list parser has already split at the
  // commas.
  std::optional<IntegerOverflowFlags> flags =
      parseFlags<IntegerOverflowFlags>(parser, &symbolizeIntegerOverflowFlag, "overflow");
  if (!flags) return Attribute();
  return get(parser.getContext(), *flags);
}

} // namespace arith
} // namespace zolm
