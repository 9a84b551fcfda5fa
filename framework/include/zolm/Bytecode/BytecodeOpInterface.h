// An op's properties are encoded as its fields in record order: required
// fields with the writer's attribute write, the others with its optional
// write (null is absent). Operand-segment sizes depend on the version: below
// 6 they are a dense i32 array at the place their name sorts among the
// fields; from 6 on a sparse array after the last field.
//
// Ops list `BytecodeOpInterface::Trait`, whose `readProperties` and
// `writeProperties` run that encoding from the op's field table; an op with
// another encoding defines its own (they hide the trait's). An op with
// properties but without the interface is written with its properties as one
// dictionary attribute.
#ifndef ZOLM_BYTECODE_BYTECODEOPINTERFACE_H
#define ZOLM_BYTECODE_BYTECODEOPINTERFACE_H

#include "zolm/Bytecode/BytecodeImplementation.h"
#include "zolm/IR/Adaptor.h"
#include "zolm/IR/OpInterfaceSupport.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Properties.h"

namespace zolm {

/// The first bytecode version that writes operand-segment sizes as a sparse
/// array after the other fields.
inline constexpr uint64_t kSparseSegmentSizesVersion = 6;

namespace detail {
/// How many attribute fields sort before "operandSegmentSizes".
template <typename Props> constexpr size_t legacySegmentPosition() {
  size_t position = 0;
  constexpr quarn::StringRef segments = "operandSegmentSizes";
  for (size_t i = 0; i < numAttrFields<Props>(); ++i)
    position += FieldNames<Props>::kNames[i].compare(segments) < 0;
  return position;
}
} // namespace detail

/// Reads the fields of `props` in record order (see the file comment).
template <typename Props>
quarn::LogicalResult readPropertiesRecord(DialectBytecodeReader &reader, Props &props) {
  const bool sparseSegments = reader.getBytecodeVersion() >= kSparseSegmentSizesVersion;
  auto readSegments = [&](bool sparse) -> quarn::LogicalResult {
    if constexpr (detail::hasSegmentSizes<Props>()) {
      using F = detail::FieldType<Props, detail::numFields<Props> - 1>;
      auto &sizes = F::ref(props);
      if (sparse) return reader.readSparseArray(quarn::MutableArrayRef<int32_t>(sizes.data(), sizes.size()));
      DenseI32ArrayAttr array;
      if (quarn::failed(reader.readAttribute(array))) return quarn::failure();
      if (array.size() > sizes.size())
        return reader.emitError() << "size mismatch for operand/result_segment_size";
      quarn::ArrayRef<int32_t> values = array.asArrayRef();
      std::copy(values.begin(), values.end(), sizes.begin());
    }
    (void)sparse;
    return quarn::success();
  };
  constexpr size_t legacy = detail::legacySegmentPosition<Props>();
  quarn::LogicalResult result = detail::forEachFieldUntilFailure<Props>(
      [&](const auto &f, auto index) -> quarn::LogicalResult {
        using F = std::remove_cvref_t<decltype(f)>;
        if constexpr (F::kIsSegmentSizes) {
          return sparseSegments ? readSegments(true) : quarn::success();
        } else {
          if (!sparseSegments && detail::hasSegmentSizes<Props>() && index() == legacy &&
              quarn::failed(readSegments(false)))
            return quarn::failure();
          if constexpr (F::isRequired()) return reader.readAttribute(F::ref(props));
          else return reader.readOptionalAttribute(F::ref(props));
        }
      });
  if (quarn::failed(result)) return quarn::failure();
  // Sizes that sort after every field come last in the older versions too.
  if (!sparseSegments && detail::hasSegmentSizes<Props>() &&
      legacy == detail::numAttrFields<Props>())
    return readSegments(false);
  return quarn::success();
}

/// Writes the fields of `props` in record order; `ctx` builds the dense
/// array of segment sizes that versions below 6 write.
template <typename Props>
void writePropertiesRecord(DialectBytecodeWriter &writer, ZolmContext *ctx, const Props &props) {
  const bool sparseSegments = writer.getBytecodeVersion() >= kSparseSegmentSizesVersion;
  auto writeSegments = [&](bool sparse) {
    if constexpr (detail::hasSegmentSizes<Props>()) {
      using F = detail::FieldType<Props, detail::numFields<Props> - 1>;
      const auto &sizes = F::ref(props);
      if (sparse) writer.writeSparseArray(quarn::ArrayRef<int32_t>(sizes.data(), sizes.size()));
      else writer.writeAttribute(detail::segmentSizesAttr(ctx, sizes));
    }
    (void)sparse;
    (void)ctx;
  };
  constexpr size_t legacy = detail::legacySegmentPosition<Props>();
  detail::forEachField<Props>([&](const auto &f, auto index) {
    using F = std::remove_cvref_t<decltype(f)>;
    if constexpr (F::kIsSegmentSizes) {
      if (sparseSegments) writeSegments(true);
    } else {
      if (!sparseSegments && detail::hasSegmentSizes<Props>() && index() == legacy)
        writeSegments(false);
      if constexpr (F::isRequired()) writer.writeAttribute(F::ref(props));
      else writer.writeOptionalAttribute(F::ref(props));
    }
  });
  if (!sparseSegments && detail::hasSegmentSizes<Props>() &&
      legacy == detail::numAttrFields<Props>())
    writeSegments(false);
}

struct BytecodeOpInterfaceTraits {
  struct Concept {
    quarn::LogicalResult (*readProperties)(DialectBytecodeReader &reader, OperationState &state);
    void (*writeProperties)(const Concept *impl, Operation *op, DialectBytecodeWriter &writer);
  };
  template <typename ConcreteOp> struct Model : Concept {
    Model() : Concept{&readPropertiesImpl, &writePropertiesImpl} {}
    static quarn::LogicalResult readPropertiesImpl(DialectBytecodeReader &reader,
                                                   OperationState &state) {
      return ConcreteOp::readProperties(reader, state);
    }
    static void writePropertiesImpl(const Concept *, Operation *op, DialectBytecodeWriter &writer) {
      quarn::cast<ConcreteOp>(op).writeProperties(writer);
    }
  };
  template <typename ExtModel, typename ConcreteOp> struct ExternalModel : Concept {
    ExternalModel() : Concept{&readPropertiesImpl, &writePropertiesImpl} {}
    static quarn::LogicalResult readPropertiesImpl(DialectBytecodeReader &reader,
                                                   OperationState &state) {
      return ExtModel::readProperties(reader, state);
    }
    static void writePropertiesImpl(const Concept *impl, Operation *op,
                                    DialectBytecodeWriter &writer) {
      static_cast<const ExtModel *>(impl)->writeProperties(op, writer);
    }
  };
};

class BytecodeOpInterface : public OpInterface<BytecodeOpInterface, BytecodeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;

  /// Reads the properties of an op about to be created from `state`.
  static quarn::LogicalResult readProperties(const Concept *impl, DialectBytecodeReader &reader,
                                             OperationState &state) {
    return impl->readProperties(reader, state);
  }
  void writeProperties(DialectBytecodeWriter &writer) const {
    getImpl()->writeProperties(getImpl(), getOperation(), writer);
  }
  /// The concept of a registered op name, for reading before the op exists.
  static const Concept *getConceptFor(OperationName name) {
    return name.getInterface<BytecodeOpInterface>();
  }

  template <typename ConcreteOp> struct Trait : OpInterface::Trait<ConcreteOp> {
    static quarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state) {
      using Props = PropertiesOf<ConcreteOp>;
      if constexpr (std::is_same_v<Props, EmptyProperties>) {
        (void)reader, (void)state;
        return quarn::success();
      } else {
        return readPropertiesRecord(reader, state.getOrAddProperties<Props>());
      }
    }
    void writeProperties(DialectBytecodeWriter &writer) const {
      using Props = PropertiesOf<ConcreteOp>;
      if constexpr (!std::is_same_v<Props, EmptyProperties>) {
        const auto &op = static_cast<const ConcreteOp &>(*this);
        writePropertiesRecord(writer, op.getContext(), op.getProperties());
      }
      else
        (void)writer;
    }
  };
};

} // namespace zolm

#endif // ZOLM_BYTECODE_BYTECODEOPINTERFACE_H
