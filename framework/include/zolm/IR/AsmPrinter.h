// Printing types and attributes
//
// `AsmPrinter` writes types and attributes in their textual syntax, which
// the parser reads back exactly. It holds no SSA state; the op printer
// derives from it and adds values, regions and aliases (nested types and
// attributes go through the virtual `printType`/`printAttribute`, so an
// alias-aware printer sees every one of them).
//
// `DialectAsmPrinter` is what a dialect's `printAttribute`/`printType` hooks
// receive: the framework has already written "#<dialect>." (or "!<dialect>.")
// and the dialect writes the rest (`kind<add>`).

#ifndef ZOLM_IR_ASMPRINTER_H
#define ZOLM_IR_ASMPRINTER_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Types.h"

#include "quarn/APFloat.h"
#include "quarn/ArrayRef.h"
#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"
#include "quarn/raw_ostream.h"

#include <cstdint>
#include <type_traits>

namespace zolm {

class AsmPrinter {
public:
  explicit AsmPrinter(quarn::raw_ostream &os) : os(os) {}
  virtual ~AsmPrinter();

  quarn::raw_ostream &getStream() const { return os; }

  /// Full forms (`vector<4xf32>`, `4 : i64`), through the alias hooks.
  virtual void printType(Type type);
  virtual void printAttribute(Attribute attr);
  /// Without the trailing `: type` of typed attributes (`4`, `1.5`,
  /// `dense<[1, 2]>`); other attributes print in full.
  virtual void printAttributeWithoutType(Attribute attr);

  /// Print an alias for the value if there is one; failure (the default)
  /// means the caller prints the value itself.
  virtual quarn::LogicalResult printAlias(Attribute attr);
  virtual quarn::LogicalResult printAlias(Type type);

  /// The alias if any, else the kind's short form (its own `print`), else
  /// the full form when the short form writes nothing.
  template <typename AttrOrType> void printStrippedAttrOrType(AttrOrType value) {
    if (quarn::succeeded(printAlias(value))) return;
    if constexpr (requires(const AttrOrType &v, AsmPrinter &p) { v.print(p); }) {
      uint64_t before = os.tell();
      value.print(*this);
      if (os.tell() != before) return;
    }
    if constexpr (std::is_convertible_v<AttrOrType, Attribute>)
      printAttribute(value);
    else
      printType(value);
  }
  template <typename AttrOrType>
  void printStrippedAttrOrType(quarn::ArrayRef<AttrOrType> values) {
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) os << ", ";
      printStrippedAttrOrType(values[i]);
    }
  }

  /// A bare identifier when it is one, else a quoted, escaped string.
  void printKeywordOrString(quarn::StringRef keyword);
  /// A quoted string with escapes.
  void printString(quarn::StringRef string);
  /// `@name`, quoted after the `@` when not a bare identifier.
  void printSymbolName(quarn::StringRef name);
  /// Shortest round-trip decimal, always with '.' or 'e'; inf and NaN as
  /// the hex bit pattern.
  void printFloat(const quarn::APFloat &value);
  /// `4x?x[8]` without the trailing `x`; scalable flags may be empty.
  void printDimensionList(quarn::ArrayRef<int64_t> shape, quarn::ArrayRef<bool> scalable = {});

  AsmPrinter &operator<<(Type type) { printType(type); return *this; }
  AsmPrinter &operator<<(Attribute attr) { printAttribute(attr); return *this; }
  AsmPrinter &operator<<(quarn::StringRef text) { os << text; return *this; }
  AsmPrinter &operator<<(const char *text) { os << text; return *this; }
  AsmPrinter &operator<<(char c) { os << c; return *this; }
  template <typename IntT, typename = std::enable_if_t<std::is_integral_v<IntT> &&
                                                       !std::is_same_v<IntT, char> &&
                                                       !std::is_same_v<IntT, bool>>>
  AsmPrinter &operator<<(IntT value) {
    os << value;
    return *this;
  }

  /// Whether `name` needs no quotes as a keyword / dictionary key.
  static bool isBareIdentifier(quarn::StringRef name);

private:
  quarn::raw_ostream &os;
};

class DialectAsmPrinter : public AsmPrinter {
public:
  /// Prints on its own.
  explicit DialectAsmPrinter(quarn::raw_ostream &os) : AsmPrinter(os) {}
  /// Prints nested types and attributes through `parent` (its aliases too).
  explicit DialectAsmPrinter(AsmPrinter &parent)
      : AsmPrinter(parent.getStream()), parent(&parent) {}
  ~DialectAsmPrinter() override;

  void printType(Type type) override;
  void printAttribute(Attribute attr) override;
  void printAttributeWithoutType(Attribute attr) override;
  quarn::LogicalResult printAlias(Attribute attr) override;
  quarn::LogicalResult printAlias(Type type) override;

private:
  AsmPrinter *parent = nullptr;
};

} // namespace zolm

#endif // ZOLM_IR_ASMPRINTER_H
