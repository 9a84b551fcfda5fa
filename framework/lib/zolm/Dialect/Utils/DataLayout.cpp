// The default data layout.

#include "zolm/Dialect/Utils/DataLayout.h"

#include "zolm/IR/BuiltinTypes.h"

#include "quarn/MathExtras.h"

namespace zolm {

namespace {
/// Bits of storage a scalar takes: its size rounded up to whole bytes,
/// tf32 to the 32 bits it is stored in.
uint64_t scalarStorageBits(Type type, uint64_t sizeInBits) {
  if (quarn::isa<FloatTF32Type>(type)) return 32;
  return quarn::alignTo(sizeInBits, 8);
}
} // namespace

// The operation is not looked at, so every caller gets the same default layout.
DataLayout DataLayout::closest(Operation *) { return DataLayout(); }

quarn::TypeSize DataLayout::getTypeSizeInBits(Type type) const {
  if (!type) return quarn::TypeSize::getZero();
  if (auto integer = quarn::dyn_cast<IntegerType>(type))
    return quarn::TypeSize::getFixed(integer.getWidth());
  if (quarn::isa<IndexType>(type)) return quarn::TypeSize::getFixed(IndexType::kInternalStorageBitWidth);
  if (auto floatType = quarn::dyn_cast<FloatType>(type))
    return quarn::TypeSize::getFixed(floatType.getWidth());
  // Each half takes whole bytes: complex<i1> is 2 * 1 * 8 = 16 bits, not 2.
  if (auto complex = quarn::dyn_cast<ComplexType>(type))
    return quarn::TypeSize::getFixed(2 * getTypeSize(complex.getElementType()).getKnownMinValue() * 8);
  if (auto vector = quarn::dyn_cast<VectorType>(type)) {
    // Elements are packed here, so vector<3xi1> has 3 bits. For a scalable vector this is the
    // minimum, and the flag on the result says so.
    uint64_t bits = uint64_t(vector.getNumElements()) *
                    getTypeSizeInBits(vector.getElementType()).getKnownMinValue();
    return quarn::TypeSize(bits, vector.isScalable());
  }
  // Types without a size in this layout report zero rather than fail.
  return quarn::TypeSize::getZero();
}

quarn::TypeSize DataLayout::getTypeSize(Type type) const {
  if (!type) return quarn::TypeSize::getZero();
  quarn::TypeSize bits = getTypeSizeInBits(type);
  // Scalars round up to bytes but are not padded to their alignment: i17 takes 24 bits, hence 3
  // bytes.
  if (quarn::isa<IntegerType, IndexType, FloatType>(type))
    return quarn::TypeSize::getFixed(scalarStorageBits(type, bits.getKnownMinValue()) / 8);
  if (auto vector = quarn::dyn_cast<VectorType>(type)) {
    // Unlike the bit size, the byte size gives each element its own whole bytes, so vector<3xi1>
    // takes 3 bytes and not 1.
    uint64_t elementBytes = getTypeSize(vector.getElementType()).getKnownMinValue();
    return quarn::TypeSize(uint64_t(vector.getNumElements()) * elementBytes, vector.isScalable());
  }
  return quarn::TypeSize(quarn::divideCeil(bits.getKnownMinValue(), 8), bits.isScalable());
}

uint64_t DataLayout::getTypeABIAlignment(Type type) const {
  if (!type) return 1;
  // Vectors and complex numbers align like one element, whatever their total size.
  if (auto vector = quarn::dyn_cast<VectorType>(type))
    return getTypeABIAlignment(vector.getElementType());
  if (auto complex = quarn::dyn_cast<ComplexType>(type))
    return getTypeABIAlignment(complex.getElementType());
  // A scalar of 3 bytes, such as i24, is aligned to 4.
  return quarn::PowerOf2Ceil(getTypeSize(type).getKnownMinValue());
}

} // namespace zolm
