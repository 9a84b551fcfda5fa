// The three enumerations of the vector dialect and the attribute kinds that hold one enumerator each:
// `#vector.kind<add>` (combining kind), `#vector.iterator_type<parallel>` and `#vector.punctuation<comma>`.
// Each enumeration, its keywords and numbers come from one table (CombiningKinds.def, IteratorTypes.def,
// PrintPunctuations.def). Attributes are uniqued by their 32-bit value, so they compare by identity; `get`
// does not check the number, and an enumerator outside the table prints as `<>`.
#ifndef VECTOR_VECTORATTRIBUTES_H
#define VECTOR_VECTORATTRIBUTES_H

#include "zolm/IR/AttributeSupport.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/StorageUniquer.h"

#include "quarn/ArrayRef.h"
#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>

namespace zolm {

class AsmParser;
class AsmPrinter;

namespace vector {


// Enumerations


enum class CombiningKind : uint32_t {
#define COMBINING_KIND(Name, Keyword, Number) Name = Number,
#include "vector/CombiningKinds.def"
};

enum class IteratorType : uint32_t {
#define ITERATOR_TYPE(Name, Keyword, Number) Name = Number,
#include "vector/IteratorTypes.def"
};

enum class PrintPunctuation : uint32_t {
#define PRINT_PUNCTUATION(Name, Keyword, Number) Name = Number,
#include "vector/PrintPunctuations.def"
};

/// The keyword of an enumerator; empty for a number outside the table.
quarn::StringRef stringifyCombiningKind(CombiningKind kind);
quarn::StringRef stringifyIteratorType(IteratorType type);
quarn::StringRef stringifyPrintPunctuation(PrintPunctuation punctuation);

/// The enumerator whose keyword is exactly `keyword` (case-sensitive).
std::optional<CombiningKind> symbolizeCombiningKind(quarn::StringRef keyword);
std::optional<IteratorType> symbolizeIteratorType(quarn::StringRef keyword);
std::optional<PrintPunctuation> symbolizePrintPunctuation(quarn::StringRef keyword);
/// The enumerator of `number`, when it is below the table's count.
std::optional<CombiningKind> symbolizeCombiningKind(uint32_t number);
std::optional<IteratorType> symbolizeIteratorType(uint32_t number);
std::optional<PrintPunctuation> symbolizePrintPunctuation(uint32_t number);


// Attribute kinds


namespace detail {

/// The storage of the three kinds: one 32-bit enumerator.
struct EnumAttrStorage : AttributeStorage {
  using KeyTy = uint32_t;
  explicit EnumAttrStorage(uint32_t value) : value(value) {}
  bool operator==(KeyTy key) const { return key == value; }
  static quarn::hash_code hashKey(KeyTy key) { return quarn::hash_combine(key); }
  static EnumAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, KeyTy key) {
    return new (allocator.allocate<EnumAttrStorage>()) EnumAttrStorage(key);
  }
  uint32_t value;
};

/// What the shared parser of the bracketed form needs to know of one kind.
struct EnumAttrSyntax {
  /// "::zolm::vector::CombiningKind", as the keyword-list error names it.
  quarn::StringRef qualifiedEnumName;
  /// "Vector_CombiningKindAttr", as the failed-to-parse error names it.
  quarn::StringRef attrWord;
  /// Keywords in declaration order (the order the keyword-list error uses).
  quarn::ArrayRef<quarn::StringRef> keywords;
  /// The number of a keyword, if it names an enumerator.
  std::optional<uint32_t> (*symbolize)(quarn::StringRef keyword);
};

/// Reads `<keyword>` (a bare or quoted keyword) and returns its number.
std::optional<uint32_t> parseEnumAttrBody(AsmParser &parser, const EnumAttrSyntax &syntax);
/// Writes `<keyword>`; `<>` for a number outside the table.
void printEnumAttrBody(AsmPrinter &printer, quarn::StringRef keyword);

} // namespace detail

/// `#vector.kind<add>`: the combining function of reductions and contractions.
class CombiningKindAttr : public AttrBase<CombiningKindAttr, Attribute, detail::EnumAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "vector.kind";
  static quarn::StringRef getMnemonic() { return "kind"; }

  static CombiningKindAttr get(ZolmContext *ctx, CombiningKind value) {
    return Base::get(ctx, uint32_t(value));
  }
  CombiningKind getValue() const { return CombiningKind(getImpl()->value); }

  /// The part after the mnemonic: `<add>`.
  void print(AsmPrinter &printer) const;
  /// Reads `<add>`; null after reporting an error.
  static Attribute parse(AsmParser &parser, Type type);
};

/// `#vector.iterator_type<parallel>`: whether a contraction dimension is reduced.
class IteratorTypeAttr : public AttrBase<IteratorTypeAttr, Attribute, detail::EnumAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "vector.iterator_type";
  static quarn::StringRef getMnemonic() { return "iterator_type"; }

  static IteratorTypeAttr get(ZolmContext *ctx, IteratorType value) {
    return Base::get(ctx, uint32_t(value));
  }
  IteratorType getValue() const { return IteratorType(getImpl()->value); }

  void print(AsmPrinter &printer) const;
  static Attribute parse(AsmParser &parser, Type type);
};

/// `#vector.punctuation<comma>`: what `vector.print` emits after its value.
class PrintPunctuationAttr
    : public AttrBase<PrintPunctuationAttr, Attribute, detail::EnumAttrStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "vector.punctuation";
  static quarn::StringRef getMnemonic() { return "punctuation"; }

  static PrintPunctuationAttr get(ZolmContext *ctx, PrintPunctuation value) {
    return Base::get(ctx, uint32_t(value));
  }
  PrintPunctuation getValue() const { return PrintPunctuation(getImpl()->value); }

  void print(AsmPrinter &printer) const;
  static Attribute parse(AsmParser &parser, Type type);
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_VECTORATTRIBUTES_H
