// Packed constant elements
//
// Elements are packed in the fewest whole bytes that hold their width,
// little-endian, so i1 takes one byte, i32 four and i65 nine. Every getter
// funnels into `getFromBits`, which checks the values, detects splats and
// uniques the packed bytes.


#include "zolm/IR/DenseElementsAttr.h"

#include "AttributeDetail.h"

#include "quarn/Casting.h"
#include "quarn/SmallVector.h"

#include <algorithm>

using namespace zolm;
using quarn::APFloat;
using quarn::APInt;
using quarn::ArrayRef;
using quarn::dyn_cast;
using quarn::isa;
using detail::DenseElementKind;
using detail::DenseIntOrFPElementsAttrStorage;

namespace {
/// The bit width of elements of `elementType` (int, index or float).
unsigned elementBitWidth(Type elementType) {
  if (auto integer = dyn_cast<IntegerType>(elementType)) return integer.getWidth();
  if (isa<IndexType>(elementType)) return IndexType::kInternalStorageBitWidth;
  // Uses the size of the semantics rather than FloatType::getWidth(), because getFromBits()
  // compares this width with that of the values produced by bitcastToAPInt().
  return quarn::APFloat::getSizeInBits(quarn::cast<FloatType>(elementType).getFloatSemantics());
}

// Rounds up to whole bytes: 1 bit gives (1 + 7) / 8 = 1, and 65 bits give 72 / 8 = 9.
unsigned bytesFor(unsigned bitWidth) { return std::max(1u, (bitWidth + 7) / 8); }

void writeBits(char *out, unsigned bytes, const APInt &value) {
  const uint64_t *words = value.getRawData();
  unsigned numWords = value.getNumWords();
  for (unsigned b = 0; b < bytes; ++b) {
    unsigned word = b / 8;
    // Bytes past the last word are written as zero. Shifting whole words, instead of copying
    // memory, keeps the layout little-endian on any host.
    uint64_t bits = word < numWords ? words[word] : 0;
    out[b] = char((bits >> (8 * (b % 8))) & 0xFF);
  }
}

/// Whether `type` is a statically shaped vector or ranked tensor of int,
/// index or float elements.
bool isDenseType(ShapedType type) {
  // The null test comes first because the later ones query the type. Complex elements are not
  // supported.
  if (!type || !isa<VectorType, RankedTensorType>(type) || !type.hasStaticShape()) return false;
  return isa<IntegerType, IndexType, FloatType>(type.getElementType());
}

/// The common end of every getter: `bits` holds one value (a splat) or one
/// per element, each of the element width.
DenseElementsAttr getFromBits(ShapedType type, ArrayRef<APInt> bits) {
  if (!isDenseType(type)) return DenseElementsAttr();
  int64_t numElements = type.getNumElements();
  unsigned width = elementBitWidth(type.getElementType());
  // A single value is accepted for any element count and stands for a splat. An empty list fits
  // just a type with zero elements.
  if (bits.size() != 1 && int64_t(bits.size()) != numElements) return DenseElementsAttr();
  for (const APInt &value : bits)
    if (value.getBitWidth() != width) return DenseElementsAttr();

  // Compares bit patterns, so +0.0 and -0.0 are different values. For an empty list the result is
  // true and front() is not called.
  bool allEqual = std::all_of(bits.begin(), bits.end(),
                              [&](const APInt &value) { return value == bits.front(); });
  // Scalable vectors have no fixed element count: only splats describe them.
  if (auto vector = dyn_cast<VectorType>(type); vector && vector.isScalable() && !allEqual)
    return DenseElementsAttr();

  unsigned bytes = bytesFor(width);
  quarn::SmallVector<char, 64> data;
  // Equal values are folded to a splat, so four equal values and one value for a 4-element type
  // give the same attribute; a one-element type is a splat too. With zero elements the flag stays
  // false and no bytes are stored, even if a value was passed.
  bool isSplat = numElements != 0 && allEqual;
  if (isSplat) {
    data.resize(bytes);
    writeBits(data.data(), bytes, bits.front());
  } else if (numElements != 0) {
    // Reached just with one value per element, since a single value is a splat: three i32 values
    // take 12 bytes, with element 2 starting at byte 8.
    data.resize(size_t(bytes) * bits.size());
    for (size_t i = 0; i < bits.size(); ++i) writeBits(data.data() + i * bytes, bytes, bits[i]);
  }
  ZolmContext *ctx = type.getContext();
  return DenseIntOrFPElementsAttr::get(ctx, type, ArrayRef<char>(data), isSplat);
}
} // namespace


// Storage


DenseIntOrFPElementsAttrStorage::DenseIntOrFPElementsAttrStorage(ShapedType type,
                                                                 ArrayRef<char> data,
                                                                 bool isSplat)
    : type(type), data(data), isSplat(isSplat), isUnsigned(false), semantics(nullptr) {
  // The fields set below are derived from the type and cached, so the iterators can decode an
  // element without inspecting the type each time. The semantics pointer stays null unless the
  // elements are floats.
  Type elementType = type.getElementType();
  if (auto integer = dyn_cast<IntegerType>(elementType)) {
    kind = DenseElementKind::Integer;
    isUnsigned = integer.isUnsigned();
  } else if (isa<IndexType>(elementType)) {
    kind = DenseElementKind::Index;
  } else {
    kind = DenseElementKind::Float;
    semantics = &quarn::cast<FloatType>(elementType).getFloatSemantics();
  }
  bitWidth = elementBitWidth(elementType);
  elementBytes = bytesFor(bitWidth);
  numElements = type.getNumElements();
}

// Inverse of writeBits(). A splat stores one element, so each index reads from offset 0, but the
// index must still be below the logical element count.
APInt DenseIntOrFPElementsAttrStorage::readBits(int64_t index) const {
  assert(index >= 0 && index < numElements && "element index out of range");
  const char *in = data.data() + (isSplat ? 0 : size_t(index) * elementBytes);
  quarn::SmallVector<uint64_t, 2> words(APInt::getNumWords(bitWidth), 0);
  // The cast to uint8_t keeps a byte such as 0xFF from being sign-extended over the higher bits.
  // For i65, byte 8 lands in the low bits of the second word.
  for (unsigned b = 0; b < elementBytes; ++b)
    words[b / 8] |= uint64_t(uint8_t(in[b])) << (8 * (b % 8));
  return APInt(bitWidth, words);
}


// Element access


namespace zolm {
// Works for each element kind; for floats it yields the raw bit pattern.
template <> APInt DenseElementIterator<APInt>::operator*() const {
  return storage->readBits(index);
}

template <> APFloat DenseElementIterator<APFloat>::operator*() const {
  assert(storage->kind == DenseElementKind::Float && "float read of integer elements");
  return APFloat(*storage->semantics, storage->readBits(index));
}

// Builds an attribute for each dereference, with the element type attached, so the values can be
// passed back to the getter that takes attributes.
template <> Attribute DenseElementIterator<Attribute>::operator*() const {
  Type elementType = storage->type.getElementType();
  if (storage->kind == DenseElementKind::Float)
    return FloatAttr::get(elementType, APFloat(*storage->semantics, storage->readBits(index)));
  return IntegerAttr::get(elementType, storage->readBits(index));
}

template <> bool DenseElementIterator<bool>::operator*() const {
  // Any non-zero value reads as true, so an i8 of 2 does too.
  return storage->readBits(index).getBoolValue();
}

template <> int64_t DenseElementIterator<int64_t>::operator*() const {
  assert(storage->kind != DenseElementKind::Float && "integer read of float elements");
  APInt bits = storage->readBits(index);
  // Wider elements keep their low 64 bits. The guard is needed because trunc() cannot widen a
  // narrower value.
  if (bits.getBitWidth() > 64) bits = bits.trunc(64);
  // Signless and index elements are read as signed: 255 in i8 gives -1, and a set i1 gives -1 as
  // well, while 255 in ui8 stays 255.
  return storage->isUnsigned ? int64_t(bits.getZExtValue()) : bits.getSExtValue();
}

template <> uint64_t DenseElementIterator<uint64_t>::operator*() const {
  assert(storage->kind != DenseElementKind::Float && "integer read of float elements");
  APInt bits = storage->readBits(index);
  if (bits.getBitWidth() > 64) bits = bits.trunc(64);
  // Zero-extends whatever the signedness, so an i8 of -1 reads as 255.
  return bits.getZExtValue();
}

template <> double DenseElementIterator<double>::operator*() const {
  assert(storage->kind == DenseElementKind::Float && "float read of integer elements");
  // The supported float kinds are no wider than double, so the conversion loses no precision.
  return APFloat(*storage->semantics, storage->readBits(index)).convertToDouble();
}
} // namespace zolm


// DenseElementsAttr


bool DenseElementsAttr::classof(Attribute attr) { return isa<DenseIntOrFPElementsAttr>(attr); }

bool DenseElementsAttr::isValidType(ShapedType type) { return isDenseType(type); }

DenseElementsAttr DenseElementsAttr::get(ShapedType type, ArrayRef<Attribute> values) {
  if (!isDenseType(type)) return DenseElementsAttr();
  Type elementType = type.getElementType();
  quarn::SmallVector<APInt, 16> bits;
  bits.reserve(values.size());
  for (Attribute value : values) {
    // A null entry matches neither branch and makes the whole result null.
    if (auto integer = quarn::dyn_cast_or_null<IntegerAttr>(value)) {
      // Types must match exactly, with no conversion. This also rejects mixed lists, since an
      // integer attribute can't carry the float element type.
      if (integer.getType() != elementType) return DenseElementsAttr();
      bits.push_back(integer.getValue());
    } else if (auto floating = quarn::dyn_cast_or_null<FloatAttr>(value)) {
      if (floating.getType() != elementType) return DenseElementsAttr();
      bits.push_back(floating.getValue().bitcastToAPInt());
    } else {
      return DenseElementsAttr();
    }
  }
  return getFromBits(type, bits);
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, Attribute value) {
  // The one-element list refers to the parameter, which outlives the call, and getFromBits()
  // treats a single value as a splat.
  return get(type, ArrayRef<Attribute>(value));
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, bool value) {
  return get(type, ArrayRef<bool>(value));
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, ArrayRef<bool> values) {
  if (!isDenseType(type) || !type.getElementType().isInteger(1)) return DenseElementsAttr();
  quarn::SmallVector<APInt, 16> bits;
  bits.reserve(values.size());
  for (bool value : values) bits.push_back(APInt(1, value ? 1 : 0));
  return getFromBits(type, bits);
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, ArrayRef<APInt> values) {
  // Float element types are refused even when the width fits, so raw bits are not silently taken
  // as floats. Count and width are checked in getFromBits().
  if (!isDenseType(type) || isa<FloatType>(type.getElementType())) return DenseElementsAttr();
  return getFromBits(type, values);
}

DenseElementsAttr DenseElementsAttr::get(ShapedType type, ArrayRef<APFloat> values) {
  if (!isDenseType(type)) return DenseElementsAttr();
  auto floatType = dyn_cast<FloatType>(type.getElementType());
  if (!floatType) return DenseElementsAttr();
  quarn::SmallVector<APInt, 16> bits;
  bits.reserve(values.size());
  for (const APFloat &value : values) {
    // Semantics are compared by address, as each format has one shared object. The width check in
    // getFromBits() would not be enough: f16 and bf16 both have 16 bits.
    if (&value.getSemantics() != &floatType.getFloatSemantics()) return DenseElementsAttr();
    bits.push_back(value.bitcastToAPInt());
  }
  return getFromBits(type, bits);
}

const DenseIntOrFPElementsAttrStorage *DenseElementsAttr::getStorage() const {
  // The cast is valid because classof() admits just DenseIntOrFPElementsAttr, whose storage this
  // is; the handle must not be null.
  return static_cast<const DenseIntOrFPElementsAttrStorage *>(getImpl());
}

ShapedType DenseElementsAttr::getType() const { return getStorage()->type; }
Type DenseElementsAttr::getElementType() const { return getStorage()->type.getElementType(); }
int64_t DenseElementsAttr::getNumElements() const { return getStorage()->numElements; }
bool DenseElementsAttr::isSplat() const { return getStorage()->isSplat; }
// For a splat this is the bytes of one element: a splat of 4xi32 has 4 bytes here, although
// getNumElements() says 4.
ArrayRef<char> DenseElementsAttr::getRawData() const { return getStorage()->data; }

DenseElementsAttr DenseElementsAttr::reshape(ShapedType newType) const {
  // With equal element type and count the packed bytes are valid as they stand, so 2x3 can become
  // 6 or 3x2 without repacking.
  if (!isDenseType(newType) || newType.getElementType() != getElementType() ||
      newType.getNumElements() != getNumElements())
    return DenseElementsAttr();
  // The same rule as in getFromBits(), repeated here because this path does not go through it.
  if (auto vector = dyn_cast<VectorType>(newType); vector && vector.isScalable() && !isSplat())
    return DenseElementsAttr();
  if (newType == getType()) return *this;
  return DenseIntOrFPElementsAttr::get(newType.getContext(), newType, getRawData(), isSplat());
}

DenseElementsAttr DenseElementsAttr::resizeSplat(ShapedType newType) const {
  // An attribute with one element is a splat and can be resized; one with zero elements is not, as
  // it holds no value to repeat.
  if (!isSplat() || !isDenseType(newType) || newType.getElementType() != getElementType())
    return DenseElementsAttr();
  // Uses the empty form that getFromBits() produces, with no bytes and the flag false, so both
  // routes give the same attribute.
  if (newType.getNumElements() == 0)
    return DenseIntOrFPElementsAttr::get(newType.getContext(), newType, ArrayRef<char>(), false);
  return DenseIntOrFPElementsAttr::get(newType.getContext(), newType, getRawData(), true);
}

bool DenseIntElementsAttr::classof(Attribute attr) {
  auto dense = dyn_cast<DenseIntOrFPElementsAttr>(attr);
  // Integer and float elements share one attribute class, so the views are told apart by element
  // type alone. The first test guards against an attribute of another kind.
  return dense && isa<IntegerType, IndexType>(dense.getElementType());
}

bool DenseFPElementsAttr::classof(Attribute attr) {
  auto dense = dyn_cast<DenseIntOrFPElementsAttr>(attr);
  return dense && isa<FloatType>(dense.getElementType());
}
