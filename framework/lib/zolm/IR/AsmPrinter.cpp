// Textual form of types and attributes
//
// The syntax here is the one the parser reads; a change on either side needs
// the same change on the other.


#include "zolm/IR/AsmPrinter.h"

#include "AttributeDetail.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/DenseElementsAttr.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/Location.h"

#include "quarn/Casting.h"
#include "quarn/raw_ostream.h"

#include <array>
#include <cctype>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;
using quarn::ArrayRef;
using quarn::dyn_cast;
using quarn::isa;
using quarn::StringRef;

// Writes types and attributes as assembly text on a raw_ostream. printType and printAttribute
// first offer a value to printAlias and write its full form just when that fails, going back
// through the printer for nested values so that those can be aliased as well. Attributes pass
// through a short-lived AttributePrinter, which shares the printer and its stream and knows
// whether to drop the trailing type. A value that no builtin case matches goes to its dialect,
// which writes through a DialectAsmPrinter that forwards to the outer printer. The print methods
// of the handles start from a plain AsmPrinter and so get no aliases.
AsmPrinter::~AsmPrinter() = default;
DialectAsmPrinter::~DialectAsmPrinter() = default;

void DialectAsmPrinter::printType(Type type) {
  // The outer printer comes first because it may know aliases. Without one, the qualified call
  // runs the base version directly instead of coming back into this method.
  if (parent) parent->printType(type);
  else AsmPrinter::printType(type);
}

void DialectAsmPrinter::printAttribute(Attribute attr) {
  if (parent) parent->printAttribute(attr);
  else AsmPrinter::printAttribute(attr);
}

void DialectAsmPrinter::printAttributeWithoutType(Attribute attr) {
  if (parent) parent->printAttributeWithoutType(attr);
  else AsmPrinter::printAttributeWithoutType(attr);
}

quarn::LogicalResult DialectAsmPrinter::printAlias(Attribute attr) {
  // Without an outer printer there is no alias to find, and failure sends the caller on to the
  // full form.
  return parent ? parent->printAlias(attr) : quarn::failure();
}

quarn::LogicalResult DialectAsmPrinter::printAlias(Type type) {
  return parent ? parent->printAlias(type) : quarn::failure();
}

// The plain printer has no aliases. Callers return at once on success, so an override must have
// written the complete name before it succeeds, and must have written nothing when it fails.
quarn::LogicalResult AsmPrinter::printAlias(Attribute) { return quarn::failure(); }
quarn::LogicalResult AsmPrinter::printAlias(Type) { return quarn::failure(); }


// Pieces


namespace {
/// Bit 0: may start a bare identifier; bit 1: may continue one. ASCII only,
/// as the lexer reads identifiers.
constexpr std::array<uint8_t, 256> kIdentifierChars = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (letter || c == '_') table[c] |= 1;
    // A letter or underscore ends up with both bits (3), a digit, dollar sign or dot with bit 1
    // alone (2), and every other byte with 0. So x.1 is a bare identifier and 1x is not.
    if (letter || digit || c == '_' || c == '$' || c == '.') table[c] |= 2;
  }
  return table;
}();
} // namespace

bool AsmPrinter::isBareIdentifier(StringRef name) {
  if (name.empty()) return false;
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed. Their
  // table entries are 0, so a name with UTF-8 letters is not bare.
  if (!(kIdentifierChars[static_cast<unsigned char>(name.front())] & 1)) return false;
  for (char c : name.drop_front())
    if (!(kIdentifierChars[static_cast<unsigned char>(c)] & 2)) return false;
  return true;
}

void AsmPrinter::printString(StringRef string) {
  // Printable ASCII stays as it is, apart from the quote and the backslash;
  // every other byte (newlines too) becomes a backslash and two hex digits.
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Runs of plain bytes go out in one write rather than byte by byte.
  os << '"';
  const char *run = string.begin();
  for (const char *cur = run, *end = string.end(); cur != end; ++cur) {
    char c = *cur;
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '"' && c != '\\')
      continue;
    // Writes the plain run before the special byte, then starts the next run just after it. For
    // the bytes a, newline, b this writes a, then \0A (0x0A gives the digits 0 and A), and leaves
    // b for the write after the loop.
    os << StringRef(run, size_t(cur - run));
    run = cur + 1;
    if (c == '"' || c == '\\')
      os << '\\' << c;
    else
      os << '\\' << kHex[u >> 4] << kHex[u & 15];
  }
  os << StringRef(run, size_t(string.end() - run));
  os << '"';
}

void AsmPrinter::printKeywordOrString(StringRef keyword) {
  // An empty name is not bare, so it comes out as a pair of quotes and still leaves a token for
  // the parser.
  if (isBareIdentifier(keyword)) os << keyword;
  else printString(keyword);
}

void AsmPrinter::printSymbolName(StringRef name) {
  os << '@';
  printKeywordOrString(name);
}

void AsmPrinter::printFloat(const APFloat &value) {
  if (value.isNaN() || value.isInfinity()) {
    // Exact bits: the payload of a NaN and the sign of an infinity survive.
    APInt bits = value.bitcastToAPInt();
    std::string hex = bits.toString(16, /*isSigned=*/false);
    for (char &c : hex) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Rounds up to whole hex digits: 16 bits give (16 + 3) / 4 = 4 and 19 bits give 22 / 4 = 5.
    // Missing leading zeros are filled in below, so the digit count depends on the width alone. An
    // f16 infinity prints as 0x7C00 and its negative as 0xFC00.
    size_t digits = (bits.getBitWidth() + 3) / 4;
    os << "0x";
    for (size_t i = hex.size(); i < digits; ++i) os << '0';
    os << hex;
    return;
  }
  std::string text = value.toString();
  os << text;
  // Keeps a whole number from looking like an integer: the text 3 becomes 3.0, while 2.5 and 1e10
  // already show that they are floats.
  if (text.find_first_of(".eE") == std::string::npos) os << ".0";
}

// Writes only the separators between dimensions, so callers add the x before the element type
// themselves. A scalable list shorter than the shape counts as false for the remaining dimensions.
// Shape {4, 8} with flags {false, true} gives 4x[8].
void AsmPrinter::printDimensionList(ArrayRef<int64_t> shape, ArrayRef<bool> scalable) {
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i) os << 'x';
    bool isScalable = i < scalable.size() && scalable[i];
    if (isScalable) os << '[';
    if (ShapedType::isDynamic(shape[i])) os << '?';
    else os << shape[i];
    if (isScalable) os << ']';
  }
}


// Types


namespace {
void printMemorySpace(AsmPrinter &printer, Attribute memorySpace) {
  // An i64 integer space prints bare (`memref<4xf32, 1>`), as the parser
  // reads a bare integer as i64.
  if (auto integer = dyn_cast<IntegerAttr>(memorySpace); integer && integer.getType().isInteger(64))
    printer.printAttributeWithoutType(memorySpace);
  else
    printer.printAttribute(memorySpace);
}
} // namespace

void AsmPrinter::printType(Type type) {
  // Has to come before the alias lookup and the casts, which expect a real type. The marker lets a
  // half-built type be dumped without crashing.
  if (!type) {
    os << "<<NULL TYPE>>";
    return;
  }
  if (quarn::succeeded(printAlias(type))) return;

  if (auto integer = dyn_cast<IntegerType>(type)) {
    // A signless integer gets no prefix, so width 32 prints as i32, si32 or ui32.
    if (integer.isSigned()) os << 's';
    else if (integer.isUnsigned()) os << 'u';
    os << 'i' << integer.getWidth();
    return;
  }
  if (isa<IndexType>(type)) { os << "index"; return; }
  if (isa<Float16Type>(type)) { os << "f16"; return; }
  if (isa<BFloat16Type>(type)) { os << "bf16"; return; }
  if (isa<FloatTF32Type>(type)) { os << "tf32"; return; }
  if (isa<Float32Type>(type)) { os << "f32"; return; }
  if (isa<Float64Type>(type)) { os << "f64"; return; }
  if (isa<NoneType>(type)) { os << "none"; return; }
  if (isa<TokenType>(type)) { os << "token"; return; }
  if (auto complex = dyn_cast<ComplexType>(type)) {
    os << "complex<";
    printType(complex.getElementType());
    os << '>';
    return;
  }
  if (auto function = dyn_cast<FunctionType>(type)) {
    os << '(';
    printStrippedAttrOrType(function.getInputs());
    os << ") -> ";
    ArrayRef<Type> results = function.getResults();
    // No results print as (), and the size test comes first so that front() is not called on an
    // empty list. A single result that is itself a function needs parentheses, as in () -> (() ->
    // i32), because a second bare arrow would be ambiguous.
    bool wrap = results.size() != 1 || isa<FunctionType>(results.front());
    if (wrap) os << '(';
    printStrippedAttrOrType(results);
    if (wrap) os << ')';
    return;
  }
  if (auto vector = dyn_cast<VectorType>(type)) {
    os << "vector<";
    printDimensionList(vector.getShape(), vector.getScalableDims());
    // Rank 0 has no dimensions and so no separator: vector<f32>, not vector<xf32>. The tensor and
    // memref cases follow the same rule.
    if (vector.getRank()) os << 'x';
    printType(vector.getElementType());
    os << '>';
    return;
  }
  if (auto tensor = dyn_cast<RankedTensorType>(type)) {
    os << "tensor<";
    printDimensionList(tensor.getShape());
    if (tensor.getRank()) os << 'x';
    printType(tensor.getElementType());
    if (Attribute encoding = tensor.getEncoding()) {
      os << ", ";
      printAttribute(encoding);
    }
    os << '>';
    return;
  }
  if (auto tensor = dyn_cast<UnrankedTensorType>(type)) {
    os << "tensor<*x";
    printType(tensor.getElementType());
    os << '>';
    return;
  }
  if (auto memref = dyn_cast<MemRefType>(type)) {
    os << "memref<";
    printDimensionList(memref.getShape());
    if (memref.getRank()) os << 'x';
    printType(memref.getElementType());
    // Layout and memory space are both optional and appear in this order. A null handle adds
    // neither text nor comma, so a plain buffer stays memref<4xf32>.
    if (MemRefLayoutAttr layout = memref.getLayout()) {
      os << ", ";
      printAttribute(layout);
    }
    if (Attribute space = memref.getMemorySpace()) {
      os << ", ";
      printMemorySpace(*this, space);
    }
    os << '>';
    return;
  }
  if (auto memref = dyn_cast<UnrankedMemRefType>(type)) {
    os << "memref<*x";
    printType(memref.getElementType());
    if (Attribute space = memref.getMemorySpace()) {
      os << ", ";
      printMemorySpace(*this, space);
    }
    os << '>';
    return;
  }

  Dialect &dialect = type.getDialect();
  // The namespace prefix is written here, so the dialect hook writes just what follows the dot.
  // Passing this printer as the parent keeps its aliases available for types nested in the
  // dialect's own syntax.
  os << '!' << dialect.getNamespace() << '.';
  DialectAsmPrinter nested(*this);
  dialect.printType(type, nested);
}


// Attributes


namespace {
/// The printer of one attribute; `elideType` drops the trailing `: type`.
class AttributePrinter {
public:
  AttributePrinter(AsmPrinter &printer) : printer(printer), os(printer.getStream()) {}

  // Does no alias lookup for `attr` itself; the entry points of AsmPrinter do that first.
  // elideType affects integers, floats and dense elements, and applies to the outermost value, not
  // to values nested inside it.
  void print(Attribute attr, bool elideType);

private:
  void printInteger(const APInt &value, Type type);
  void printDenseElements(DenseElementsAttr attr);
  void printDenseElement(DenseElementsAttr attr, int64_t index);
  /// Row-major, one bracket level per dimension.
  void printNested(DenseElementsAttr attr, ArrayRef<int64_t> shape, size_t dim, int64_t &index);
  void printDictionary(DictionaryAttr dictionary);

  AsmPrinter &printer;
  // The same stream the printer writes to, so direct writes and calls through `printer` come out
  // in call order.
  quarn::raw_ostream &os;
};

void AttributePrinter::printInteger(const APInt &value, Type type) {
  // Signless integers and index values print as signed. The 8-bit pattern 0xFF is 255 for ui8 but
  // -1 for i8 and si8.
  value.print(os, /*isSigned=*/!type.isUnsignedInteger());
}

void AttributePrinter::printDictionary(DictionaryAttr dictionary) {
  os << '{';
  bool first = true;
  for (const NamedAttribute &entry : dictionary) {
    if (!first) os << ", ";
    first = false;
    printer.printKeywordOrString(entry.getNameStr());
    // A unit value carries nothing beyond its presence, so the name stands alone: {a, b = 1 : i32}
    // has a unit entry a.
    if (!isa<UnitAttr>(entry.getValue())) {
      os << " = ";
      printer.printAttribute(entry.getValue());
    }
  }
  os << '}';
}

void AttributePrinter::printDenseElement(DenseElementsAttr attr, int64_t index) {
  // Every element is fetched as raw bits first, floats included, and the element type then decides
  // how the bits are read.
  auto it = attr.value_begin<APInt>() + index;
  APInt bits = *it;
  Type elementType = attr.getElementType();
  if (auto floatType = dyn_cast<FloatType>(elementType)) {
    printer.printFloat(APFloat(floatType.getFloatSemantics(), bits));
    return;
  }
  // Only signless i1 prints as a word. The signed and unsigned one-bit types go on to the integer
  // form, where a set bit reads as -1 or 1.
  if (elementType.isInteger(1) && !elementType.isUnsignedInteger() &&
      !elementType.isSignedInteger()) {
    os << (bits.getBoolValue() ? "true" : "false");
    return;
  }
  printInteger(bits, elementType);
}

// Needs dim < shape.size(), so rank 0 must be handled by the caller. `index` is shared by
// reference across the recursion and moves on once per element, which gives row-major order: shape
// 2x2 reads elements 0 to 3 and prints [[a, b], [c, d]].
void AttributePrinter::printNested(DenseElementsAttr attr, ArrayRef<int64_t> shape, size_t dim,
                                   int64_t &index) {
  os << '[';
  for (int64_t i = 0; i < shape[dim]; ++i) {
    if (i) os << ", ";
    if (dim + 1 == shape.size()) printDenseElement(attr, index++);
    else printNested(attr, shape, dim + 1, index);
  }
  os << ']';
}

void AttributePrinter::printDenseElements(DenseElementsAttr attr) {
  os << "dense<";
  ShapedType type = attr.getType();
  int64_t numElements = attr.getNumElements();
  // Must come before the splat and rank tests, since there is no element 0 to read. The brackets
  // stay empty, and the shape, say 2x0, is found in the type printed after them.
  if (numElements == 0) {
    os << '>';
    return;
  }
  // A splat prints its one value without brackets, and the shape in the trailing type says how
  // often it repeats. Rank 0 takes the same path because printNested would read shape[0].
  if (attr.isSplat() || type.getRank() == 0) {
    printDenseElement(attr, 0);
    os << '>';
    return;
  }
  int64_t index = 0;
  printNested(attr, type.getShape(), 0, index);
  os << '>';
}

void AttributePrinter::print(Attribute attr, bool elideType) {
  if (!attr) {
    os << "<<NULL ATTRIBUTE>>";
    return;
  }
  // Location::print is handed just the stream, so it writes without the help of this printer or
  // its aliases.
  if (auto loc = dyn_cast<LocationAttr>(attr)) {
    Location(loc).print(os);
    return;
  }
  if (isa<UnitAttr>(attr)) {
    os << "unit";
    return;
  }
  // Tested ahead of the integer case, so an attribute that matches both prints as true or false
  // rather than as a number.
  if (auto boolean = dyn_cast<BoolAttr>(attr)) {
    os << (boolean.getValue() ? "true" : "false");
    return;
  }
  if (auto integer = dyn_cast<IntegerAttr>(attr)) {
    printInteger(integer.getValue(), integer.getType());
    if (!elideType) {
      os << " : ";
      printer.printType(integer.getType());
    }
    return;
  }
  if (auto floating = dyn_cast<FloatAttr>(attr)) {
    printer.printFloat(floating.getValue());
    if (!elideType) {
      os << " : ";
      printer.printType(floating.getType());
    }
    return;
  }
  if (auto string = dyn_cast<StringAttr>(attr)) {
    printer.printString(string.getValue());
    return;
  }
  if (auto type = dyn_cast<TypeAttr>(attr)) {
    printer.printType(type.getValue());
    return;
  }
  if (auto array = dyn_cast<ArrayAttr>(attr)) {
    os << '[';
    for (size_t i = 0; i < array.size(); ++i) {
      if (i) os << ", ";
      // An element i64 integer is written bare (`[0, 2]`): a bare integer reads back as i64.
      auto integer = dyn_cast<IntegerAttr>(array[i]);
      // Calls print directly because the type has to be dropped for this element, which
      // printAttribute would not do. Other widths keep theirs, as in [1 : i32, 2].
      if (integer && integer.getType().isSignlessInteger(64))
        print(integer, /*elideType=*/true);
      else
        printer.printAttribute(array[i]);
    }
    os << ']';
    return;
  }
  if (auto dictionary = dyn_cast<DictionaryAttr>(attr)) {
    printDictionary(dictionary);
    return;
  }
  if (auto symbol = dyn_cast<SymbolRefAttr>(attr)) {
    printer.printSymbolName(symbol.getRootReference().getValue());
    // Each nested reference gets its own @ and its own quoting, so root a with nested b prints as
    // @a::@b.
    for (Attribute nested : symbol.getNestedReferences()) {
      os << "::";
      printer.printSymbolName(FlatSymbolRefAttr(nested).getValue());
    }
    return;
  }
  if (auto map = dyn_cast<AffineMapAttr>(attr)) {
    os << "affine_map<";
    map.getValue().print(os);
    os << '>';
    return;
  }
  if (auto strided = dyn_cast<StridedLayoutAttr>(attr)) {
    os << "strided<[";
    ArrayRef<int64_t> strides = strided.getStrides();
    for (size_t i = 0; i < strides.size(); ++i) {
      if (i) os << ", ";
      if (ShapedType::isDynamic(strides[i])) os << '?';
      else os << strides[i];
    }
    os << ']';
    // An offset of 0 is the default and is left out: strides {8, 1} print as strided<[8, 1]>, and
    // with offset 4 as strided<[8, 1], offset: 4>.
    if (strided.getOffset() != 0) {
      os << ", offset: ";
      if (ShapedType::isDynamic(strided.getOffset())) os << '?';
      else os << strided.getOffset();
    }
    os << '>';
    return;
  }
  if (auto array = dyn_cast<DenseArrayAttr>(attr)) {
    os << "array<";
    printer.printType(array.getElementType());
    // An empty array has no colon: array<i32> against array<i32: 1, 2>.
    if (!array.empty()) {
      os << ": ";
      Type elementType = array.getElementType();
      ArrayRef<char> raw = array.getRawData();
      // The argument is used for its type alone, which picks the element type of the view. The
      // bytes are read in place, which relies on the alignment that DenseArrayAttrStorage gives
      // its copy, and getSize() counts elements rather than bytes.
      auto printAs = [&](auto tag) {
        using T = decltype(tag);
        detail::printDenseArrayElements(
            printer, ArrayRef<T>(reinterpret_cast<const T *>(raw.data()), size_t(array.getSize())));
      };
      // The last branch takes whatever was not matched before it and reads it as 8-byte doubles. A
      // new element type therefore needs its own branch above, or its bytes would be read at the
      // wrong width.
      if (elementType.isInteger(1)) printAs(bool());
      else if (elementType.isInteger(8)) printAs(int8_t());
      else if (elementType.isInteger(16)) printAs(int16_t());
      else if (elementType.isInteger(32)) printAs(int32_t());
      else if (elementType.isInteger(64)) printAs(int64_t());
      else if (elementType.isF32()) printAs(float());
      else printAs(double());
    }
    os << '>';
    return;
  }
  if (auto dense = dyn_cast<DenseElementsAttr>(attr)) {
    printDenseElements(dense);
    if (!elideType) {
      os << " : ";
      printer.printType(dense.getType());
    }
    return;
  }

  Dialect &dialect = attr.getDialect();
  os << '#' << dialect.getNamespace() << '.';
  DialectAsmPrinter nested(printer);
  dialect.printAttribute(attr, nested);
}
} // namespace

void AsmPrinter::printAttribute(Attribute attr) {
  // Null skips the alias lookup and is left to print, which writes a marker for it.
  if (attr && quarn::succeeded(printAlias(attr))) return;
  AttributePrinter(*this).print(attr, /*elideType=*/false);
}

void AsmPrinter::printAttributeWithoutType(Attribute attr) {
  // An alias wins here too, and then the alias name is all that is written.
  if (attr && quarn::succeeded(printAlias(attr))) return;
  AttributePrinter(*this).print(attr, /*elideType=*/true);
}


// Handle printing


void Type::print(quarn::raw_ostream &os) const { AsmPrinter(os).printType(*this); }

void Type::dump() const {
  print(quarn::errs());
  quarn::errs() << '\n';
  // Pushes out anything still buffered, so the text is visible even if the process stops right
  // afterwards.
  quarn::errs().flush();
}

void Attribute::print(quarn::raw_ostream &os) const { AsmPrinter(os).printAttribute(*this); }

void Attribute::printStripped(quarn::raw_ostream &os) const {
  AsmPrinter(os).printAttributeWithoutType(*this);
}

void Attribute::dump() const {
  print(quarn::errs());
  quarn::errs() << '\n';
  quarn::errs().flush();
}

quarn::raw_ostream &zolm::operator<<(quarn::raw_ostream &os, Type type) {
  type.print(os);
  return os;
}

quarn::raw_ostream &zolm::operator<<(quarn::raw_ostream &os, Attribute attr) {
  attr.print(os);
  return os;
}
