// The flag attributes of the arith dialect: `#arith.fastmath<nnan,contract>`
// and `#arith.overflow<nsw,nuw>`. Each is uniqued by its bits. Ops print
// them in their short form after a keyword (`fastmath<fast>`); dictionaries
// and the generic form use the full form.
#ifndef ZOLM_DIALECT_ARITH_ARITHATTRIBUTES_H
#define ZOLM_DIALECT_ARITH_ARITHATTRIBUTES_H

#include "zolm/Dialect/Arith/ArithEnums.h"

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Attributes.h"

#include <cstdint>

namespace zolm {

class AsmParser;
class AsmPrinter;

namespace arith {

namespace detail {
/// The storage of both flag kinds: their bits.
struct FlagsAttrStorage : AttributeStorage {
  using KeyTy = uint32_t;
  explicit FlagsAttrStorage(uint32_t bits) : bits(bits) {}
  bool operator==(KeyTy key) const { return key == bits; }
  static FlagsAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, KeyTy key) {
    return new (allocator.allocate<FlagsAttrStorage>()) FlagsAttrStorage(key);
  }
  uint32_t bits;
};
} // namespace detail

class FastMathFlagsAttr : public AttrBase<FastMathFlagsAttr, Attribute, detail::FlagsAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "arith.fastmath";
  static quarn::StringRef getMnemonic() { return "fastmath"; }

  static FastMathFlagsAttr get(ZolmContext *ctx, FastMathFlags flags);
  FastMathFlags getValue() const;

  /// `<nnan,contract>`, `<none>`, `<fast>`.
  void print(AsmPrinter &printer) const;
  /// Reads the short form; null after a reported error.
  static Attribute parse(AsmParser &parser, Type type);
};

class IntegerOverflowFlagsAttr
    : public AttrBase<IntegerOverflowFlagsAttr, Attribute, detail::FlagsAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "arith.overflow";
  static quarn::StringRef getMnemonic() { return "overflow"; }

  static IntegerOverflowFlagsAttr get(ZolmContext *ctx, IntegerOverflowFlags flags);
  IntegerOverflowFlags getValue() const;

  /// `<nsw,nuw>`, `<none>`.
  void print(AsmPrinter &printer) const;
  static Attribute parse(AsmParser &parser, Type type);
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_ARITHATTRIBUTES_H
