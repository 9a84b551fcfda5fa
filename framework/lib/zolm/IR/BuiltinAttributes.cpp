// Getters and queries of builtin attributes

#include "zolm/IR/BuiltinAttributes.h"

#include "AttributeDetail.h"
#include "ZolmContextImpl.h"

#include "zolm/IR/AffineMap.h"
#include "zolm/IR/AsmPrinter.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/OpImplementation.h"

#include "quarn/Casting.h"

#include <algorithm>
#include <bit>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;
using quarn::ArrayRef;
using quarn::cast;
using quarn::dyn_cast;
using quarn::isa;
using quarn::LogicalResult;
using quarn::StringRef;

namespace {
InFlightDiagnostic emitIfAny(EmitErrorFn emitError) {
  return emitError ? emitError() : InFlightDiagnostic();
}

/// The APInt width of values of `type`: the integer width, 64 for index,
/// none for other kinds.
std::optional<unsigned> integerStorageWidth(Type type) {
  if (auto integer = quarn::dyn_cast_or_null<IntegerType>(type)) return integer.getWidth();
  if (quarn::isa_and_nonnull<IndexType>(type)) return IndexType::kInternalStorageBitWidth;
  return std::nullopt;
}
} // namespace


// StringAttr


StringAttr StringAttr::get(ZolmContext *ctx, StringRef value) {
  if (value.empty() && ctx->getImpl().emptyString) return ctx->getImpl().emptyString;
  return Base::get(ctx, value);
}

StringRef StringAttr::getValue() const { return getImpl()->value; }


// IntegerAttr and BoolAttr


IntegerAttr IntegerAttr::get(Type type, int64_t value) {
  std::optional<unsigned> width = integerStorageWidth(type);
  if (!width) return IntegerAttr();
  return Base::getUnchecked(type.getContext(), type, APInt(*width, uint64_t(value), true));
}

LogicalResult IntegerAttr::verifyInvariants(EmitErrorFn emitError, Type type,
                                            const APInt &value) {
  std::optional<unsigned> width = integerStorageWidth(type);
  if (!width) return emitIfAny(emitError) << "integer attributes need an integer or index type";
  if (*width != value.getBitWidth())
    return emitIfAny(emitError) << "integer value of " << value.getBitWidth()
                                << " bits does not fit type " << type;
  return quarn::success();
}

IntegerAttr IntegerAttr::get(Type type, const APInt &value) {
  if (quarn::failed(verifyInvariants(EmitErrorFn(), type, value))) return IntegerAttr();
  return Base::getUnchecked(type.getContext(), type, value);
}

IntegerAttr IntegerAttr::getChecked(EmitErrorFn emitError, Type type, const APInt &value) {
  if (quarn::failed(verifyInvariants(emitError, type, value))) return IntegerAttr();
  return Base::getUnchecked(type.getContext(), type, value);
}

Type IntegerAttr::getType() const { return getImpl()->type; }
APInt IntegerAttr::getValue() const { return getImpl()->value; }

int64_t IntegerAttr::getInt() const {
  assert((getType().isIndex() || getType().isSignlessInteger()) &&
         "getInt reads signless and index values");
  return getImpl()->value.getSExtValue();
}

int64_t IntegerAttr::getSInt() const {
  assert(getType().isSignedInteger() && "getSInt reads signed values");
  return getImpl()->value.getSExtValue();
}

uint64_t IntegerAttr::getUInt() const {
  assert(getType().isUnsignedInteger() && "getUInt reads unsigned values");
  return getImpl()->value.getZExtValue();
}

bool BoolAttr::classof(Attribute attr) {
  auto integer = dyn_cast<IntegerAttr>(attr);
  return integer && integer.getType().isSignlessInteger(1);
}

BoolAttr BoolAttr::get(ZolmContext *ctx, bool value) {
  ZolmContextImpl &impl = ctx->getImpl();
  return value ? impl.trueAttr : impl.falseAttr;
}

bool BoolAttr::getValue() const { return getImpl()->value.getBoolValue(); }


// FloatAttr


FloatAttr FloatAttr::get(Type type, double value) {
  auto floatType = quarn::dyn_cast_or_null<FloatType>(type);
  if (!floatType) return FloatAttr();
  return Base::getUnchecked(type.getContext(), type,
                            APFloat::fromDouble(floatType.getFloatSemantics(), value));
}

LogicalResult FloatAttr::verifyInvariants(EmitErrorFn emitError, Type type,
                                          const APFloat &value) {
  auto floatType = quarn::dyn_cast_or_null<FloatType>(type);
  if (!floatType) return emitIfAny(emitError) << "float attributes need a float type";
  if (&floatType.getFloatSemantics() != &value.getSemantics())
    return emitIfAny(emitError) << "float value does not have the semantics of type " << type;
  return quarn::success();
}

FloatAttr FloatAttr::get(Type type, const APFloat &value) {
  if (quarn::failed(verifyInvariants(EmitErrorFn(), type, value))) return FloatAttr();
  return Base::getUnchecked(type.getContext(), type, value);
}

FloatAttr FloatAttr::getChecked(EmitErrorFn emitError, Type type, const APFloat &value) {
  if (quarn::failed(verifyInvariants(emitError, type, value))) return FloatAttr();
  return Base::getUnchecked(type.getContext(), type, value);
}

Type FloatAttr::getType() const { return getImpl()->type; }
APFloat FloatAttr::getValue() const { return getImpl()->value; }
double FloatAttr::getValueAsDouble() const { return getImpl()->value.convertToDouble(); }


// UnitAttr, TypeAttr, ArrayAttr


UnitAttr UnitAttr::get(ZolmContext *ctx) { return ctx->getImpl().unitAttr; }

TypeAttr TypeAttr::get(Type type) { return Base::get(type.getContext(), type); }
Type TypeAttr::getValue() const { return getImpl()->value; }

ArrayAttr ArrayAttr::get(ZolmContext *ctx, ArrayRef<Attribute> elements) {
  return Base::get(ctx, elements);
}
ArrayRef<Attribute> ArrayAttr::getValue() const { return getImpl()->value; }


// DictionaryAttr


namespace {
bool isStrictlySorted(ArrayRef<NamedAttribute> entries) {
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i - 1].getNameStr().compare(entries[i].getNameStr()) >= 0) return false;
  return true;
}

/// Binary search by characters; the entries are sorted with unique names.
const NamedAttribute *findSorted(ArrayRef<NamedAttribute> entries, StringRef name) {
  // Small dictionaries: equality compares lengths before characters, which
  // the ordering comparisons of a search cannot.
  if (entries.size() <= 8) {
    for (const NamedAttribute &entry : entries)
      if (entry.getNameStr() == name) return &entry;
    return nullptr;
  }
  auto it = std::lower_bound(entries.begin(), entries.end(), name,
                             [](const NamedAttribute &e, StringRef n) { return e < n; });
  return it != entries.end() && it->getNameStr() == name ? it : nullptr;
}

const NamedAttribute *findSorted(ArrayRef<NamedAttribute> entries, StringAttr name) {
  // Small dictionaries: comparing interned names is cheaper than a search.
  if (entries.size() <= 8) {
    for (const NamedAttribute &entry : entries)
      if (entry.getName() == name) return &entry;
    return nullptr;
  }
  return findSorted(entries, name.getValue());
}
} // namespace

bool DictionaryAttr::sort(quarn::SmallVectorImpl<NamedAttribute> &entries) {
  if (std::is_sorted(entries.begin(), entries.end())) return false;
  std::stable_sort(entries.begin(), entries.end());
  return true;
}

std::optional<NamedAttribute>
DictionaryAttr::findDuplicate(quarn::SmallVectorImpl<NamedAttribute> &entries, bool isSorted) {
  if (!isSorted) sort(entries);
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i - 1].getName() == entries[i].getName()) return entries[i];
  return std::nullopt;
}

DictionaryAttr DictionaryAttr::getWithSorted(ZolmContext *ctx, ArrayRef<NamedAttribute> entries) {
  assert(isStrictlySorted(entries) && "entries must be sorted with unique names");
  if (entries.empty() && ctx->getImpl().emptyDictionary) return ctx->getImpl().emptyDictionary;
  return Base::get(ctx, entries);
}

DictionaryAttr DictionaryAttr::get(ZolmContext *ctx, ArrayRef<NamedAttribute> entries) {
  if (isStrictlySorted(entries)) return getWithSorted(ctx, entries);
  quarn::SmallVector<NamedAttribute, 8> sorted(entries.begin(), entries.end());
  std::stable_sort(sorted.begin(), sorted.end());
  // Of a run of equal names the stable sort leaves the last one added last:
  // keep that one.
  quarn::SmallVector<NamedAttribute, 8> unique;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i + 1 < sorted.size() && sorted[i].getName() == sorted[i + 1].getName()) continue;
    unique.push_back(sorted[i]);
  }
  return getWithSorted(ctx, unique);
}

Attribute DictionaryAttr::get(StringRef name) const {
  const NamedAttribute *entry = findSorted(getValue(), name);
  return entry ? entry->getValue() : Attribute();
}

Attribute DictionaryAttr::get(StringAttr name) const {
  const NamedAttribute *entry = findSorted(getValue(), name);
  return entry ? entry->getValue() : Attribute();
}

std::optional<NamedAttribute> DictionaryAttr::getNamed(StringRef name) const {
  const NamedAttribute *entry = findSorted(getValue(), name);
  return entry ? std::optional<NamedAttribute>(*entry) : std::nullopt;
}

std::optional<NamedAttribute> DictionaryAttr::getNamed(StringAttr name) const {
  const NamedAttribute *entry = findSorted(getValue(), name);
  return entry ? std::optional<NamedAttribute>(*entry) : std::nullopt;
}

ArrayRef<NamedAttribute> DictionaryAttr::getValue() const { return getImpl()->value; }


// Symbols


SymbolRefAttr SymbolRefAttr::get(StringAttr root, ArrayRef<Attribute> nestedReferences) {
  assert(root && "a symbol reference needs a name");
  assert(std::all_of(nestedReferences.begin(), nestedReferences.end(),
                     [](Attribute a) { return quarn::isa_and_nonnull<FlatSymbolRefAttr>(a); }) &&
         "nested references are flat symbol references");
  return Base::get(root.getContext(), Attribute(root), nestedReferences);
}

SymbolRefAttr SymbolRefAttr::get(ZolmContext *ctx, StringRef root,
                                 ArrayRef<Attribute> nestedReferences) {
  return get(StringAttr::get(ctx, root), nestedReferences);
}

StringAttr SymbolRefAttr::getRootReference() const { return StringAttr(getImpl()->root); }

StringAttr SymbolRefAttr::getLeafReference() const {
  ArrayRef<Attribute> nested = getNestedReferences();
  return nested.empty() ? getRootReference() : FlatSymbolRefAttr(nested.back()).getAttr();
}

ArrayRef<Attribute> SymbolRefAttr::getNestedReferences() const { return getImpl()->nested; }

bool FlatSymbolRefAttr::classof(Attribute attr) {
  auto symbol = dyn_cast<SymbolRefAttr>(attr);
  return symbol && symbol.getNestedReferences().empty();
}

FlatSymbolRefAttr FlatSymbolRefAttr::get(StringAttr value) {
  return FlatSymbolRefAttr(SymbolRefAttr::get(value));
}

FlatSymbolRefAttr FlatSymbolRefAttr::get(ZolmContext *ctx, StringRef value) {
  return get(StringAttr::get(ctx, value));
}


// AffineMapAttr and StridedLayoutAttr


AffineMapAttr AffineMapAttr::get(AffineMap map) {
  assert(map && "an affine map attribute needs a map");
  return Base::get(map.getContext(), map.getAsOpaquePointer());
}

AffineMap AffineMapAttr::getValue() const {
  return AffineMap::getFromOpaquePointer(getImpl()->value);
}
AffineMap AffineMapAttr::getAffineMap() const { return getValue(); }

StridedLayoutAttr StridedLayoutAttr::get(ZolmContext *ctx, int64_t offset,
                                         ArrayRef<int64_t> strides) {
  return Base::get(ctx, offset, strides);
}
int64_t StridedLayoutAttr::getOffset() const { return getImpl()->offset; }
ArrayRef<int64_t> StridedLayoutAttr::getStrides() const { return getImpl()->strides; }

bool StridedLayoutAttr::isIdentityFor(ArrayRef<int64_t> shape) const {
  if (getOffset() != 0 || getStrides().size() != shape.size()) return false;
  quarn::SmallVector<int64_t, 4> rowMajor = getRowMajorStrides(shape);
  for (size_t i = 0; i < shape.size(); ++i)
    if (rowMajor[i] == kDynamic || getStrides()[i] != rowMajor[i]) return false;
  return true;
}


// DenseArrayAttr


DenseArrayAttr DenseArrayAttr::getRaw(Type elementType, int64_t size, ArrayRef<char> rawData) {
  return Base::get(elementType.getContext(), elementType, size, rawData);
}

Type DenseArrayAttr::getElementType() const { return getImpl()->elementType; }
int64_t DenseArrayAttr::getSize() const { return getImpl()->size; }
ArrayRef<char> DenseArrayAttr::getRawData() const { return getImpl()->rawData; }

namespace {
template <typename T> Type denseArrayElementType(ZolmContext *ctx) {
  if constexpr (std::is_same_v<T, bool>) return IntegerType::get(ctx, 1);
  else if constexpr (std::is_same_v<T, float>) return Float32Type::get(ctx);
  else if constexpr (std::is_same_v<T, double>) return Float64Type::get(ctx);
  else return IntegerType::get(ctx, unsigned(sizeof(T) * 8));
}

} // namespace

/// Elements separated by ", ": booleans as true/false, floats in their
/// shortest round-trip form.
template <typename T>
void zolm::detail::printDenseArrayElements(AsmPrinter &printer, ArrayRef<T> values) {
  quarn::raw_ostream &os = printer.getStream();
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) os << ", ";
    if constexpr (std::is_same_v<T, bool>) {
      os << (values[i] ? "true" : "false");
    } else if constexpr (std::is_same_v<T, float>) {
      printer.printFloat(APFloat(APFloat::IEEEsingle(), APInt(32, std::bit_cast<uint32_t>(values[i]))));
    } else if constexpr (std::is_same_v<T, double>) {
      printer.printFloat(APFloat(APFloat::IEEEdouble(), APInt(64, std::bit_cast<uint64_t>(values[i]))));
    } else {
      os << int64_t(values[i]);
    }
  }
}

namespace {
template <typename T> bool isDenseArrayElementType(Type type) {
  if constexpr (std::is_same_v<T, bool>) return type.isSignlessInteger(1);
  else if constexpr (std::is_same_v<T, float>) return type.isF32();
  else if constexpr (std::is_same_v<T, double>) return type.isF64();
  else return type.isSignlessInteger(unsigned(sizeof(T) * 8));
}
} // namespace

template <typename T> bool detail::DenseArrayAttrImpl<T>::classof(Attribute attr) {
  auto array = dyn_cast<DenseArrayAttr>(attr);
  return array && isDenseArrayElementType<T>(array.getElementType());
}

template <typename T>
detail::DenseArrayAttrImpl<T> detail::DenseArrayAttrImpl<T>::get(ZolmContext *ctx,
                                                                 ArrayRef<T> values) {
  ArrayRef<char> raw(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
  return DenseArrayAttrImpl<T>(
      DenseArrayAttr::getRaw(denseArrayElementType<T>(ctx), int64_t(values.size()), raw));
}

template <typename T> void detail::DenseArrayAttrImpl<T>::print(AsmPrinter &printer) const {
  quarn::raw_ostream &os = printer.getStream();
  os << '[';
  printDenseArrayElements(printer, asArrayRef());
  os << ']';
}

template <typename T> Attribute detail::DenseArrayAttrImpl<T>::parse(AsmParser &parser, Type) {
  quarn::SmallVector<T, 8> values;
  auto parseElement = [&]() -> quarn::ParseResult {
    if constexpr (std::is_same_v<T, bool>) {
      if (succeeded(parser.parseOptionalKeyword("true"))) {
        values.push_back(true);
        return quarn::success();
      }
      if (succeeded(parser.parseOptionalKeyword("false"))) {
        values.push_back(false);
        return quarn::success();
      }
      return parser.emitError(parser.getCurrentLocation(), "expected 'true' or 'false'");
    } else if constexpr (std::is_same_v<T, float>) {
      APFloat value = APFloat::getZero(APFloat::IEEEsingle());
      if (parser.parseFloat(APFloat::IEEEsingle(), value)) return quarn::failure();
      values.push_back(std::bit_cast<float>(uint32_t(value.bitcastToAPInt().getZExtValue())));
      return quarn::success();
    } else if constexpr (std::is_same_v<T, double>) {
      double value = 0;
      if (parser.parseFloat(value)) return quarn::failure();
      values.push_back(value);
      return quarn::success();
    } else {
      T value = 0;
      if (parser.parseInteger(value)) return quarn::failure();
      values.push_back(value);
      return quarn::success();
    }
  };
  if (parser.parseCommaSeparatedList(AsmParser::Delimiter::Square, parseElement))
    return Attribute();
  return get(parser.getContext(), values);
}

namespace zolm::detail {
template void printDenseArrayElements(AsmPrinter &, ArrayRef<bool>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<int8_t>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<int16_t>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<int32_t>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<int64_t>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<float>);
template void printDenseArrayElements(AsmPrinter &, ArrayRef<double>);
template class DenseArrayAttrImpl<bool>;
template class DenseArrayAttrImpl<int8_t>;
template class DenseArrayAttrImpl<int16_t>;
template class DenseArrayAttrImpl<int32_t>;
template class DenseArrayAttrImpl<int64_t>;
template class DenseArrayAttrImpl<float>;
template class DenseArrayAttrImpl<double>;
} // namespace zolm::detail
