// What an op's (or a dialect's) own bytecode encoding calls. The bytecode
// reader and writer implement these interfaces; a dialect sees only them.
//
// Reading never trusts the input: every read reports a failure (with a
// diagnostic from the reader that names the byte offset) instead of producing
// a bad value, and the typed reads also reject entries of another kind.
#ifndef ZOLM_BYTECODE_BYTECODEIMPLEMENTATION_H
#define ZOLM_BYTECODE_BYTECODEIMPLEMENTATION_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectInterface.h"
#include "zolm/IR/Types.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/LogicalResult.h"
#include "quarn/StringRef.h"
#include "quarn/TypeName.h"

#include <cstdint>
#include <limits>
#include <type_traits>

namespace zolm {

class DialectBytecodeReader {
public:
  virtual ~DialectBytecodeReader() = default;

  /// An error at the reader's current position, with `message` as its start.
  virtual InFlightDiagnostic emitError(quarn::StringRef message = {}) const = 0;
  /// The version of the bytecode being read.
  virtual uint64_t getBytecodeVersion() const = 0;

  /// A reference to an attribute (or type) of the file's tables.
  virtual quarn::LogicalResult readAttribute(Attribute &result) = 0;
  /// As readAttribute, where an absent entry reads as null.
  virtual quarn::LogicalResult readOptionalAttribute(Attribute &result) = 0;
  virtual quarn::LogicalResult readType(Type &result) = 0;

  virtual quarn::LogicalResult readVarInt(uint64_t &result) = 0;
  /// A zig-zag encoded varint.
  quarn::LogicalResult readSignedVarInt(int64_t &result) {
    uint64_t raw;
    if (quarn::failed(readVarInt(raw))) return quarn::failure();
    result = int64_t(raw >> 1) ^ -int64_t(raw & 1);
    return quarn::success();
  }
  virtual quarn::FailureOr<quarn::APInt> readAPIntWithKnownWidth(unsigned bitWidth) = 0;
  virtual quarn::FailureOr<quarn::APFloat>
  readAPFloatWithKnownSemantics(const quarn::fltSemantics &semantics) = 0;
  /// A string of the file's string table; it lives as long as the reader.
  virtual quarn::LogicalResult readString(quarn::StringRef &result) = 0;

  /// An entry of kind T; another kind is reported and fails.
  template <typename T> quarn::LogicalResult readAttribute(T &result) {
    Attribute attr;
    if (quarn::failed(readAttribute(attr))) return quarn::failure();
    return castEntry(attr, result, /*allowNull=*/false);
  }
  /// An entry of kind T or an absent one (null); another kind fails.
  template <typename T> quarn::LogicalResult readOptionalAttribute(T &result) {
    Attribute attr;
    if (quarn::failed(readOptionalAttribute(attr))) return quarn::failure();
    return castEntry(attr, result, /*allowNull=*/true);
  }
  template <typename T> quarn::LogicalResult readType(T &result) {
    Type type;
    if (quarn::failed(readType(type))) return quarn::failure();
    if constexpr (std::is_same_v<T, Type>) {
      result = type;
      return quarn::success();
    } else {
      if (auto typed = quarn::dyn_cast_or_null<T>(type)) {
        result = typed;
        return quarn::success();
      }
      return emitError() << "expected a type of kind " << quarn::getTypeName<T>() << ", but got "
                         << type;
    }
  }

  /// A list written by `DialectBytecodeWriter::writeSparseArray`: it must hold
  /// exactly `array.size()` entries, each fitting the element type.
  template <typename T> quarn::LogicalResult readSparseArray(quarn::MutableArrayRef<T> array) {
    static_assert(std::is_integral_v<T>, "sparse arrays hold integers");
    uint64_t header;
    if (quarn::failed(readVarInt(header))) return quarn::failure();
    const uint64_t size = header >> 1;
    if (size != array.size())
      return emitError() << "expected a sparse array of " << uint64_t(array.size())
                         << " entries, but found " << size;
    auto store = [&](uint64_t index, int64_t value) -> quarn::LogicalResult {
      if (value < int64_t(std::numeric_limits<T>::min()) ||
          (value > 0 && uint64_t(value) > uint64_t(std::numeric_limits<T>::max())))
        return emitError() << "sparse array entry " << value << " does not fit its element type";
      array[index] = T(value);
      return quarn::success();
    };
    if ((header & 1) == 0) {
      for (uint64_t i = 0; i < size; ++i) {
        int64_t value;
        if (quarn::failed(readSignedVarInt(value)) || quarn::failed(store(i, value)))
          return quarn::failure();
      }
      return quarn::success();
    }
    for (T &entry : array) entry = T();
    uint64_t numSet;
    if (quarn::failed(readVarInt(numSet))) return quarn::failure();
    if (numSet > size)
      return emitError() << "sparse array lists " << numSet << " entries for " << size << " slots";
    for (uint64_t i = 0; i < numSet; ++i) {
      uint64_t index;
      int64_t value;
      if (quarn::failed(readVarInt(index)) || quarn::failed(readSignedVarInt(value)))
        return quarn::failure();
      if (index >= size)
        return emitError() << "sparse array index " << index << " out of range " << size;
      if (quarn::failed(store(index, value))) return quarn::failure();
    }
    return quarn::success();
  }

private:
  template <typename T>
  quarn::LogicalResult castEntry(Attribute attr, T &result, bool allowNull) {
    if (!attr) {
      if (!allowNull) return emitError() << "expected an attribute, but the entry is absent";
      result = T();
      return quarn::success();
    }
    if constexpr (std::is_same_v<T, Attribute>) {
      result = attr;
      return quarn::success();
    } else {
      if (auto typed = quarn::dyn_cast<T>(attr)) {
        result = typed;
        return quarn::success();
      }
      return emitError() << "expected an attribute of kind " << quarn::getTypeName<T>()
                         << ", but got " << attr;
    }
  }
};

class DialectBytecodeWriter {
public:
  virtual ~DialectBytecodeWriter() = default;

  /// The version being written; encodings that changed between versions
  /// follow it.
  virtual uint64_t getBytecodeVersion() const = 0;

  virtual void writeAttribute(Attribute attr) = 0;
  /// A null attribute is written as absent.
  virtual void writeOptionalAttribute(Attribute attr) = 0;
  virtual void writeType(Type type) = 0;

  virtual void writeVarInt(uint64_t value) = 0;
  /// Zig-zag encoded, so small negative values stay small.
  void writeSignedVarInt(int64_t value) {
    writeVarInt((uint64_t(value) << 1) ^ uint64_t(value >> 63));
  }
  virtual void writeAPIntWithKnownWidth(const quarn::APInt &value) = 0;
  virtual void writeAPFloatWithKnownSemantics(const quarn::APFloat &value) = 0;
  virtual void writeOwnedString(quarn::StringRef string) = 0;

  /// A list of integers, as the non-zero entries alone when most are zero.
  template <typename T> void writeSparseArray(quarn::ArrayRef<T> array) {
    static_assert(std::is_integral_v<T>, "sparse arrays hold integers");
    uint64_t numSet = 0;
    for (T value : array) numSet += value != T();
    const bool sparse = numSet * 2 < array.size();
    writeVarInt((uint64_t(array.size()) << 1) | (sparse ? 1 : 0));
    if (!sparse) {
      for (T value : array) writeSignedVarInt(int64_t(value));
      return;
    }
    writeVarInt(numSet);
    for (size_t i = 0; i < array.size(); ++i) {
      if (array[i] == T()) continue;
      writeVarInt(uint64_t(i));
      writeSignedVarInt(int64_t(array[i]));
    }
  }
};

/// A dialect's own encoding of its attributes and types. Kinds it does not
/// encode (its write answers failure) are stored as their text and parsed
/// back, so a dialect needs no encoding at all to round-trip.
class BytecodeDialectInterface : public DialectInterfaceBase<BytecodeDialectInterface> {
public:
  using Base::Base;
  ~BytecodeDialectInterface() override;

  /// Reads what writeAttribute wrote; null on failure (a failure without a
  /// diagnostic of its own is reported by the reader).
  virtual Attribute readAttribute(DialectBytecodeReader &reader) const;
  virtual Type readType(DialectBytecodeReader &reader) const;

  /// Failure, with nothing written and nothing reported, when `attr` has no
  /// encoding here. The default encodes nothing.
  virtual quarn::LogicalResult writeAttribute(Attribute attr, DialectBytecodeWriter &writer) const;
  virtual quarn::LogicalResult writeType(Type type, DialectBytecodeWriter &writer) const;
};

} // namespace zolm

#endif // ZOLM_BYTECODE_BYTECODEIMPLEMENTATION_H
