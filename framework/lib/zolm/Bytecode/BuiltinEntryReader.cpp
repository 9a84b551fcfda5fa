// The decoders of the builtin attribute and type kinds, the mirror of
// BuiltinEntryWriter.cpp. Every value goes through the kind's checked
// constructor (or an equivalent check here), so a corrupt entry is reported
// instead of building an invalid or non-canonical attribute or type.

#include "TableReader.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"

#include "quarn/APFloat.h"
#include "quarn/Casting.h"
#include "quarn/SmallVector.h"

#include <cstring>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace zolm {
namespace bytecode {
namespace {

using R = EntryReader;

/// Affine maps with more inputs than this are refused: a map's inputs cost
/// the writer nothing, but printing and most map algorithms visit each.
constexpr uint64_t kMaxAffineMapInputs = 1u << 16;

/// The null result of a failed read; the diagnostic reports as it dies.
Attribute nullAttr(const InFlightDiagnostic &) { return {}; }
// The same for a type. The argument is a finished expression, so the whole message has been
// streamed before the call.
Type nullType(const InFlightDiagnostic &) { return {}; }

/// The emitter of the checked constructors; a temporary at each call, so
/// that it outlives the function_ref made from it.
struct ErrorsOf {
  // Borrowed, so the emitter must not outlive the reader.
  R &r;
  InFlightDiagnostic operator()() const { return r.emitError(); }
};

// Reads a type that must be a `T`. `what` opens the message: with "expected a float type" and an
// i32, it reads "expected a float type, but got i32". `result` is null after a failed cast, so
// callers have to test the returned status before using it.
template <typename T> quarn::LogicalResult readAs(R &r, T &result, const char *what) {
  Type type;
  if (quarn::failed(r.readType(type))) return quarn::failure();
  result = quarn::dyn_cast<T>(type);
  if (!result) return r.emitError() << what << ", but got " << type;
  return quarn::success();
}

quarn::LogicalResult readLocation(R &r, Attribute &result, bool optional = false) {
  if (quarn::failed(optional ? r.readOptionalAttribute(result) : r.readAttribute(result)))
    return quarn::failure();
  // This check is what lets readNameLoc and readFusedLoc cast to LocationAttr without testing
  // again.
  if (result && !quarn::isa<LocationAttr>(result))
    return r.emitError() << "expected a location, but got " << result;
  return quarn::success();
}

/// Sizes of ranked tensors and memrefs: 0 is the dynamic size, n + 1 is n.
quarn::LogicalResult readShapedDims(R &r, quarn::SmallVectorImpl<int64_t> &shape) {
  uint64_t rank;
  if (quarn::failed(r.getCursor().readCount(rank, "dimension"))) return quarn::failure();
  shape.reserve(rank);
  for (uint64_t i = 0; i < rank; ++i) {
    uint64_t raw;
    if (quarn::failed(r.readVarInt(raw))) return quarn::failure();
    // Zero is tested first because `raw - 1` would wrap to the largest uint64_t and the dynamic
    // size would be refused. A raw 1 is the size 0 and a raw 5 the size 4.
    if (raw != 0 && raw - 1 > uint64_t(std::numeric_limits<int64_t>::max()))
      return r.emitError() << "dimension size " << raw - 1 << " is too large";
    shape.push_back(raw == 0 ? ShapedType::kDynamic : int64_t(raw - 1));
  }
  return quarn::success();
}

// Attributes

Attribute readStringAttr(R &r) {
  StringAttr value;
  if (quarn::failed(r.readStringAttr(value))) return {};
  return value;
}

/// The width of the values of an integer attribute of `type`.
std::optional<unsigned> integerWidth(Type type) {
  if (auto integer = quarn::dyn_cast<IntegerType>(type)) return integer.getWidth();
  if (quarn::isa<IndexType>(type)) return IndexType::kInternalStorageBitWidth;
  return std::nullopt;
}

// The type comes first in the entry because the value cannot be decoded without its width.
Attribute readIntegerAttr(R &r) {
  Type type;
  if (quarn::failed(r.readType(type))) return {};
  std::optional<unsigned> width = integerWidth(type);
  // Floats and other types have no width here, so they stop before any value is read.
  if (!width) return nullAttr(r.emitError() << "integer attribute of non-integer type " << type);
  quarn::FailureOr<quarn::APInt> value = r.readAPIntWithKnownWidth(*width);
  if (quarn::failed(value)) return {};
  return IntegerAttr::getChecked(ErrorsOf{r}, type, *value);
}

// As with integers, the type precedes the value, since its semantics decide how the value is read.
Attribute readFloatAttr(R &r) {
  FloatType type;
  if (quarn::failed(readAs(r, type, "expected a float type"))) return {};
  quarn::FailureOr<quarn::APFloat> value = r.readAPFloatWithKnownSemantics(type.getFloatSemantics());
  if (quarn::failed(value)) return {};
  return FloatAttr::getChecked(ErrorsOf{r}, type, *value);
}

// The kind is the whole value, so nothing is read from the entry.
Attribute readUnitAttr(R &r) { return UnitAttr::get(r.getContext()); }

Attribute readTypeAttr(R &r) {
  Type type;
  if (quarn::failed(r.readType(type))) return {};
  return TypeAttr::get(type);
}

Attribute readArrayAttr(R &r) {
  uint64_t count;
  if (quarn::failed(r.getCursor().readCount(count, "array element"))) return {};
  quarn::SmallVector<Attribute, 8> elements;
  elements.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    Attribute element;
    if (quarn::failed(r.readAttribute(element))) return {};
    elements.push_back(element);
  }
  return ArrayAttr::get(r.getContext(), elements);
}

Attribute readDictionaryAttr(R &r) {
  uint64_t count;
  if (quarn::failed(r.getCursor().readCount(count, "dictionary entry", 2))) return {};
  quarn::SmallVector<NamedAttribute, 8> entries;
  entries.reserve(count);
  // Views the last key's text, held through its StringAttr, and is only compared from the second
  // entry on.
  quarn::StringRef previous;
  for (uint64_t i = 0; i < count; ++i) {
    StringAttr name;
    Attribute value;
    if (quarn::failed(r.readStringAttr(name))) return {};
    // Dictionaries are stored sorted, which the reader relies on.
    if (i && previous.compare(name.getValue()) >= 0)
      return nullAttr(r.emitError() << "dictionary key '" << name.getValue()
                                    << "' is out of order or repeated");
    if (quarn::failed(r.readAttribute(value))) return {};
    entries.push_back(NamedAttribute(name, value));
    previous = name.getValue();
  }
  // Takes the entries as already sorted, which the strict comparison in the loop has established:
  // keys `a`, `b` pass, while `b`, `a` and `a`, `a` are refused.
  return DictionaryAttr::getWithSorted(r.getContext(), entries);
}

// The root comes first, then the nested names from the outside in, each wrapped as a flat
// reference.
Attribute readSymbolRefAttr(R &r) {
  quarn::StringRef root;
  uint64_t count;
  if (quarn::failed(r.readString(root)) ||
      quarn::failed(r.getCursor().readCount(count, "nested reference")))
    return {};
  quarn::SmallVector<Attribute, 4> nested;
  nested.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    quarn::StringRef name;
    if (quarn::failed(r.readString(name))) return {};
    nested.push_back(FlatSymbolRefAttr::get(r.getContext(), name));
  }
  return SymbolRefAttr::get(r.getContext(), root, nested);
}

// Rebuilds a map from its expressions in postfix order: a leaf pushes itself, an operator pops two
// operands and pushes its result, and what remains on the stack is the map's results. For `d0 * 4
// + s0` the nodes are d0, 4, Mul, s0, Add; the stack grows to two entries, Mul leaves one, s0
// makes two again and Add leaves the single result.
Attribute readAffineMapAttr(R &r) {
  EncodingReader &cur = r.getCursor();
  uint64_t numDims, numSymbols, numResults, numNodes;
  if (quarn::failed(r.readVarInt(numDims)) || quarn::failed(r.readVarInt(numSymbols)))
    return {};
  // Subtracting instead of adding keeps the sum from wrapping, and the first test keeps the
  // subtraction from going below zero. With 65000 dimensions, 536 symbols still fit.
  if (numDims > kMaxAffineMapInputs || numSymbols > kMaxAffineMapInputs - numDims)
    return nullAttr(r.emitError() << "affine map with " << numDims << " dimensions and " << numSymbols
                         << " symbols has more than " << kMaxAffineMapInputs << " inputs");
  if (quarn::failed(cur.readCount(numResults, "affine map result")) ||
      quarn::failed(cur.readCount(numNodes, "affine expression node")))
    return {};

  ZolmContext *ctx = r.getContext();
  // An expression with its height, a leaf counting 1, so that the depth limit is checked without
  // walking the tree again.
  struct Node {
    AffineExpr expr;
    unsigned depth;
  };
  quarn::SmallVector<Node, 16> stack;
  unsigned maxDepth = 0;
  for (uint64_t i = 0; i < numNodes; ++i) {
    uint64_t raw;
    if (quarn::failed(r.readVarInt(raw))) return {};
    // The low kAffineNodeBits bits hold the kind and the rest the payload, which is the position
    // of a dimension or symbol.
    auto kind = AffineNode(raw & ((1u << kAffineNodeBits) - 1));
    uint64_t payload = raw >> kAffineNodeBits;
    if (kind == AffineNode::Dim || kind == AffineNode::Symbol) {
      // Also makes the narrowing to `unsigned` below lossless, since both counts are at most
      // kMaxAffineMapInputs.
      if (payload >= (kind == AffineNode::Dim ? numDims : numSymbols))
        return nullAttr(r.emitError() << (kind == AffineNode::Dim ? "dimension d" : "symbol s") << payload
                             << " is out of range in an affine map of " << numDims
                             << " dimensions and " << numSymbols << " symbols");
      AffineExpr expr = kind == AffineNode::Dim ? getAffineDimExpr(unsigned(payload), ctx)
                                                : getAffineSymbolExpr(unsigned(payload), ctx);
      stack.push_back({expr, 1});
      continue;
    }
    // Only dimensions and symbols use the payload. Requiring zero elsewhere leaves a single node
    // encoding for each constant marker and operator.
    if (payload != 0) return nullAttr(r.emitError() << "invalid affine expression node " << raw);
    // A constant's value follows its node as a separate signed number, so it may be negative and
    // is not limited by the payload bits.
    if (kind == AffineNode::Constant) {
      int64_t value;
      if (quarn::failed(r.getCursor().readSignedVarInt(value))) return {};
      stack.push_back({getAffineConstantExpr(value, ctx), 1});
      continue;
    }
    if (stack.size() < 2)
      return nullAttr(r.emitError() << "affine operator without two operands");
    // The right operand was pushed last and so comes off first; swapping these two lines would
    // turn `d0 mod 4` into `4 mod d0`.
    Node rhs = stack.pop_back_val();
    Node lhs = stack.pop_back_val();
    unsigned depth = std::max(lhs.depth, rhs.depth) + 1;
    // Checked for each operator before its expression is built, so a deep chain stops at the
    // limit.
    if (depth > kMaxNestingDepth)
      return nullAttr(r.emitError() << "affine expression nests deeper than " << kMaxNestingDepth
                           << " levels");
    // Indexed by the node kind, so the order must follow the values of the operators in
    // AffineNode.
    static constexpr AffineExprKind kKinds[] = {AffineExprKind::Add, AffineExprKind::Mul,
                                                AffineExprKind::Mod, AffineExprKind::FloorDiv,
                                                AffineExprKind::CeilDiv};
    stack.push_back({getAffineBinaryOpExpr(kKinds[unsigned(kind)], lhs.expr, rhs.expr), depth});
    maxDepth = std::max(maxDepth, depth);
  }
  // Leftover operands and missing results both show up here: nodes d0, d1 without an operator
  // leave two entries, which is right only for a map of two results.
  if (stack.size() != numResults)
    return nullAttr(r.emitError() << "affine map expects " << numResults << " results, but its nodes give "
                         << uint64_t(stack.size()));
  quarn::SmallVector<AffineExpr, 4> results;
  // From the bottom up, which is the order in which the results were encoded.
  for (const Node &node : stack) results.push_back(node.expr);
  // The expressions are nested inside this one entry, so their height has to be passed to the
  // reader separately.
  r.noteDepth(maxDepth);
  AffineMap map = AffineMap::getChecked(ErrorsOf{r}, unsigned(numDims), unsigned(numSymbols),
                                        results, ctx);
  if (!map) return {};
  return AffineMapAttr::get(map);
}

Attribute readStridedLayoutAttr(R &r) {
  int64_t offset;
  uint64_t count;
  EncodingReader &cur = r.getCursor();
  if (quarn::failed(cur.readSignedVarInt(offset)) || quarn::failed(cur.readCount(count, "stride")))
    return {};
  quarn::SmallVector<int64_t, 4> strides(count);
  // The list already has its full size, and each stride is decoded in place through the reference.
  for (int64_t &stride : strides)
    if (quarn::failed(cur.readSignedVarInt(stride))) return {};
  return StridedLayoutAttr::get(r.getContext(), offset, strides);
}

// Floating-point elements are copied as one block of raw bytes; bool and integer elements are
// signed variable-length numbers, each checked against the range of `T` before it is narrowed.
template <typename T> Attribute readDenseArrayOf(R &r, uint64_t size) {
  EncodingReader &cur = r.getCursor();
  quarn::SmallVector<T, 8> values;
  if constexpr (std::is_floating_point_v<T>) {
    const uint8_t *data;
    // Dividing what is left avoids the product `size * sizeof(T)`, which could wrap and make a
    // huge size look small. With 20 bytes left, at most 2 doubles are accepted.
    if (size > cur.remaining() / sizeof(T))
      return nullAttr(r.emitError() << "dense array of " << size << " elements goes past the end");
    if (quarn::failed(cur.readBytes(size * sizeof(T), data))) return {};
    values.resize(size);
    std::memcpy(values.data(), data, size * sizeof(T));
  } else {
    values.reserve(size);
    for (uint64_t i = 0; i < size; ++i) {
      int64_t value;
      if (quarn::failed(cur.readSignedVarInt(value))) return {};
      using Limits = std::numeric_limits<std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>>;
      // A bool borrows the limits of uint8_t for its minimum of 0, and its maximum is set to 1
      // here, so 2 and -1 are refused instead of both becoming true. An int8_t takes -128 to 127.
      int64_t max = std::is_same_v<T, bool> ? 1 : int64_t(Limits::max());
      if (value < int64_t(Limits::min()) || value > max)
        return nullAttr(r.emitError() << "dense array element " << value << " does not fit its type");
      values.push_back(T(value));
    }
  }
  return detail::DenseArrayAttrImpl<T>::get(r.getContext(), values);
}

Attribute readDenseArrayAttr(R &r) {
  Type elementType;
  uint64_t size;
  if (quarn::failed(r.readType(elementType)) ||
      quarn::failed(r.getCursor().readCount(size, "dense array element")))
    return {};
  // The element type picks the C++ type that decodes the values. Only signless integers of these
  // widths, f32 and f64 match; a signed `si32` or an `index` ends in the error below.
  if (elementType.isSignlessInteger(1)) return readDenseArrayOf<bool>(r, size);
  if (elementType.isSignlessInteger(8)) return readDenseArrayOf<int8_t>(r, size);
  if (elementType.isSignlessInteger(16)) return readDenseArrayOf<int16_t>(r, size);
  if (elementType.isSignlessInteger(32)) return readDenseArrayOf<int32_t>(r, size);
  if (elementType.isSignlessInteger(64)) return readDenseArrayOf<int64_t>(r, size);
  if (elementType.isF32()) return readDenseArrayOf<float>(r, size);
  if (elementType.isF64()) return readDenseArrayOf<double>(r, size);
  return nullAttr(r.emitError() << "dense arrays cannot hold " << elementType);
}

/// The packed bytes of DenseElementsAttr.h: each element in the fewest
/// whole bytes of its width, little-endian, one element for a splat. Bits
/// beyond the width must be clear; the getters then find splats again.
Attribute readDenseElementsAttr(R &r) {
  ShapedType type;
  uint64_t splat, size;
  const uint8_t *data;
  EncodingReader &cur = r.getCursor();
  if (quarn::failed(readAs(r, type, "expected a shaped type for dense elements")) ||
      quarn::failed(r.readVarInt(splat)) || quarn::failed(r.readVarInt(size)) ||
      quarn::failed(cur.readBytes(size, data)))
    return {};
  // Has to come before the width is computed: the dereference of integerWidth further down needs
  // an element type that is a float, an integer or an index.
  if (!DenseElementsAttr::isValidType(type))
    return nullAttr(r.emitError() << "dense elements cannot have type " << type);
  if (splat > 1) return nullAttr(r.emitError() << "invalid splat flag " << splat);

  // Starts at 1, so a shape of rank 0 holds one element.
  int64_t numElements = 1;
  for (int64_t dim : type.getShape())
    if (__builtin_mul_overflow(numElements, dim, &numElements))
      return nullAttr(r.emitError() << "dense elements of type " << type << " have too many elements");
  Type elementType = type.getElementType();
  auto floatType = quarn::dyn_cast<FloatType>(elementType);
  unsigned width = floatType ? quarn::APFloat::getSizeInBits(floatType.getFloatSemantics())
                             : *integerWidth(elementType);
  // Rounds up to whole bytes: i1 takes 1 byte, i12 takes 2 and i64 takes 8. The maximum gives an
  // element of width 0 a byte of its own, which also keeps the divisions below from dividing by
  // zero.
  uint64_t bytes = std::max(1u, (width + 7) / 8);
  bool isSplat = splat == 1;
  // Refused because a splat stores one element, which a type without elements cannot hold.
  if (isSplat && numElements == 0) return nullAttr(r.emitError() << "a splat of no elements");
  // Compared by division first, so that no product can overflow.
  bool sizeMatches = isSplat ? size == bytes
                             : size % bytes == 0 && size / bytes == uint64_t(numElements);
  // A type of three i12 elements, for example, needs 6 bytes, or 2 for a splat; 5 or 8 are
  // refused.
  if (!sizeMatches)
    return nullAttr(r.emitError() << "dense elements of type " << type << " with "
                                  << uint64_t(numElements) << " elements of " << bytes
                                  << " bytes cannot take " << size << " bytes");
  if (width % 8 != 0 || width == 0) {
    // The mask covers the bits above the width in an element's top byte: i12 uses 4 bits of it, so
    // the mask is 0xF0, and i1 gives 0xFE.
    auto unused = uint8_t(0xFF << (width % 8));
    // Elements are little-endian, so the last byte of each is the top one. For i12 the loop looks
    // at bytes 1, 3, 5 and so on.
    for (uint64_t i = bytes - 1; i < size; i += bytes)
      if (data[i] & unused)
        return nullAttr(r.emitError() << "dense element bits beyond the width of " << elementType);
  }

  // This is 1 for a splat, whatever the shape, so the attribute is then built from a single value.
  uint64_t count = size / bytes;
  unsigned numWords = quarn::APInt::getNumWords(width);
  quarn::SmallVector<uint64_t, 2> words(numWords);
  // Assembles one element from its bytes into 64-bit words, lowest byte first: byte 9 of a wide
  // element goes into word 1, shifted left by 8. The words are shared between calls and must be
  // cleared first, as the bytes are merged in with OR.
  auto elementAt = [&](uint64_t index) {
    std::fill(words.begin(), words.end(), 0);
    const uint8_t *element = data + index * bytes;
    for (uint64_t b = 0; b < bytes; ++b) words[b / 8] |= uint64_t(element[b]) << (8 * (b % 8));
    return quarn::APInt(width, quarn::ArrayRef<uint64_t>(words.data(), words.size()));
  };
  DenseElementsAttr result;
  // The same bits serve both cases; for a float they are reinterpreted in the type's semantics,
  // not converted from an integer value.
  if (floatType) {
    std::vector<quarn::APFloat> values;
    values.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
      values.emplace_back(floatType.getFloatSemantics(), elementAt(i));
    result = DenseElementsAttr::get(type, values);
  } else {
    std::vector<quarn::APInt> values;
    values.reserve(count);
    for (uint64_t i = 0; i < count; ++i) values.push_back(elementAt(i));
    result = DenseElementsAttr::get(type, values);
  }
  if (!result)
    return nullAttr(r.emitError() << "invalid dense elements of type " << type
                                  << " (a scalable vector constant must be a splat)");
  return result;
}

// Carries no data beyond its kind.
Attribute readUnknownLoc(R &r) { return UnknownLoc::get(r.getContext()); }

Attribute readFileLineColLoc(R &r) {
  StringAttr file;
  uint32_t line, column;
  EncodingReader &cur = r.getCursor();
  if (quarn::failed(r.readStringAttr(file)) || quarn::failed(cur.readVarInt32(line, "line")) ||
      quarn::failed(cur.readVarInt32(column, "column")))
    return {};
  return FileLineColLoc::get(file, line, column);
}

Attribute readNameLoc(R &r) {
  StringAttr name;
  Attribute child;
  if (quarn::failed(r.readStringAttr(name)) || quarn::failed(readLocation(r, child))) return {};
  // The cast cannot fail, because readLocation has refused children that are not locations.
  return NameLoc::get(name, Location(quarn::cast<LocationAttr>(child)));
}

Attribute readFusedLoc(R &r) {
  uint64_t count;
  if (quarn::failed(r.getCursor().readCount(count, "fused location"))) return {};
  quarn::SmallVector<Location, 4> locations;
  locations.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    Attribute loc;
    if (quarn::failed(readLocation(r, loc))) return {};
    locations.push_back(Location(quarn::cast<LocationAttr>(loc)));
  }
  // Follows the locations and may be absent, in which case it stays null.
  Attribute metadata;
  if (quarn::failed(r.readOptionalAttribute(metadata))) return {};
  return LocationAttr(FusedLoc::get(locations, metadata, r.getContext()));
}

// Types

Type readIntegerType(R &r) {
  uint64_t raw;
  if (quarn::failed(r.readVarInt(raw))) return {};
  // The low two bits are the signedness and the rest is the width: raw 128 gives width 32 and
  // signedness 0.
  uint64_t signedness = raw & 3, width = raw >> 2;
  // Two bits can hold a value past the last enumerator, and the width is checked while still 64
  // bits wide, so that narrowing it cannot hide an excess.
  if (signedness > IntegerType::Unsigned || width > IntegerType::kMaxWidth)
    return nullType(r.emitError() << "invalid integer type encoding " << raw);
  return IntegerType::getChecked(ErrorsOf{r}, r.getContext(), unsigned(width),
                                 IntegerType::SignednessSemantics(signedness));
}

// This type and the seven after it are fully given by their kind, so these functions leave the
// reader where it is.
Type readIndexType(R &r) { return IndexType::get(r.getContext()); }
Type readFloat16Type(R &r) { return Float16Type::get(r.getContext()); }
Type readBFloat16Type(R &r) { return BFloat16Type::get(r.getContext()); }
Type readFloatTF32Type(R &r) { return FloatTF32Type::get(r.getContext()); }
Type readFloat32Type(R &r) { return Float32Type::get(r.getContext()); }
Type readFloat64Type(R &r) { return Float64Type::get(r.getContext()); }
Type readNoneType(R &r) { return NoneType::get(r.getContext()); }
Type readTokenType(R &r) { return TokenType::get(r.getContext()); }

Type readComplexType(R &r) {
  Type elementType;
  if (quarn::failed(r.readType(elementType))) return {};
  return ComplexType::getChecked(ErrorsOf{r}, elementType);
}

// Each list carries its own count, so readFunctionType can read two in a row, inputs before
// results, with no separator.
quarn::LogicalResult readTypeList(R &r, quarn::SmallVectorImpl<Type> &types) {
  uint64_t count;
  if (quarn::failed(r.getCursor().readCount(count, "type"))) return quarn::failure();
  types.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    Type type;
    if (quarn::failed(r.readType(type))) return quarn::failure();
    types.push_back(type);
  }
  return quarn::success();
}

Type readFunctionType(R &r) {
  quarn::SmallVector<Type, 4> inputs, results;
  if (quarn::failed(readTypeList(r, inputs)) || quarn::failed(readTypeList(r, results))) return {};
  return FunctionType::get(r.getContext(), inputs, results);
}

Type readVectorType(R &r) {
  uint64_t rank;
  if (quarn::failed(r.getCursor().readCount(rank, "dimension"))) return {};
  quarn::SmallVector<int64_t, 4> shape;
  quarn::SmallVector<bool, 4> scalable;
  shape.reserve(rank);
  scalable.reserve(rank);
  for (uint64_t i = 0; i < rank; ++i) {
    uint64_t raw;
    if (quarn::failed(r.readVarInt(raw))) return {};
    // Vector sizes are packed differently from readShapedDims: the low bit is the scalable flag
    // and the rest is the size, so 8 is a fixed 4 and 9 a scalable 4. There is no dynamic size,
    // and the shift makes any raw value fit int64_t.
    shape.push_back(int64_t(raw >> 1));
    scalable.push_back(raw & 1);
  }
  Type elementType;
  if (quarn::failed(r.readType(elementType))) return {};
  return VectorType::getChecked(ErrorsOf{r}, shape, elementType, scalable);
}

Type readRankedTensorType(R &r) {
  quarn::SmallVector<int64_t, 4> shape;
  Type elementType;
  Attribute encoding;
  // The reads run left to right and stop at the first failure; their order is the order of the
  // fields in the entry. An absent encoding stays null.
  if (quarn::failed(readShapedDims(r, shape)) || quarn::failed(r.readType(elementType)) ||
      quarn::failed(r.readOptionalAttribute(encoding)))
    return {};
  return RankedTensorType::getChecked(ErrorsOf{r}, shape, elementType, encoding);
}

Type readUnrankedTensorType(R &r) {
  Type elementType;
  if (quarn::failed(r.readType(elementType))) return {};
  return UnrankedTensorType::getChecked(ErrorsOf{r}, elementType);
}

Type readMemRefType(R &r) {
  quarn::SmallVector<int64_t, 4> shape;
  Type elementType;
  Attribute layout, memorySpace;
  // The layout precedes the memory space, and both are optional. The entry keeps a place for each,
  // so one can be absent without the other being taken for it.
  if (quarn::failed(readShapedDims(r, shape)) || quarn::failed(r.readType(elementType)) ||
      quarn::failed(r.readOptionalAttribute(layout)) ||
      quarn::failed(r.readOptionalAttribute(memorySpace)))
    return {};
  return MemRefType::getChecked(ErrorsOf{r}, shape, elementType, layout, memorySpace);
}

Type readUnrankedMemRefType(R &r) {
  Type elementType;
  Attribute memorySpace;
  // Unlike a ranked memref, the entry has neither sizes nor a layout.
  if (quarn::failed(r.readType(elementType)) || quarn::failed(r.readOptionalAttribute(memorySpace)))
    return {};
  return UnrankedMemRefType::getChecked(ErrorsOf{r}, elementType, memorySpace);
}

// The decoders are named after their kinds, so the table below finds them.
Attribute readDenseIntOrFPElementsAttr(R &r) { return readDenseElementsAttr(r); }

} // namespace

// Each attribute line in EntryKinds.def becomes a case that calls the function named `read` plus
// its class, so a new kind must have a decoder of exactly that name or this does not compile.
// Codes without a case reach the error after the switch and give a null attribute.
Attribute readBuiltinAttribute(EntryCode code, EntryReader &reader) {
  switch (code) {
#define ZOLM_BYTECODE_ATTR(Class, Code)                                                        \
  case EntryCode::Class:                                                                       \
    return read##Class(reader);
#include "EntryKinds.def"
  default:
    break;
  }
  reader.emitError() << "unknown attribute entry code " << uint64_t(code);
  return {};
}

// Works like readBuiltinAttribute, over the type lines of the same table. An attribute's code
// passed here is reported as an unknown type code.
Type readBuiltinType(EntryCode code, EntryReader &reader) {
  switch (code) {
#define ZOLM_BYTECODE_TYPE(Class, Code)                                                        \
  case EntryCode::Class:                                                                       \
    return read##Class(reader);
#include "EntryKinds.def"
  default:
    break;
  }
  reader.emitError() << "unknown type entry code " << uint64_t(code);
  return {};
}

} // namespace bytecode
} // namespace zolm
