// The encodings of the builtin attribute and type kinds; the reader's side
// is BuiltinEntryReader.cpp, and docs/bytecode.md lists every layout. A kind
// whose value falls outside its compact encoding answers false and is
// written as text instead.

#include "TableWriter.h"

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"

#include "quarn/Casting.h"

namespace zolm {
namespace bytecode {
namespace {

using W = EntryWriter;

/// Sizes of shaped types: the dynamic size as 0, any other as size + 1.
bool writeShapedDims(quarn::ArrayRef<int64_t> shape, W &w) {
  // Checked in a pass of its own before anything is written, so a refused shape leaves no partial
  // entry behind; the callers put this helper first for the same reason.
  for (int64_t size : shape)
    if (size < 0 && size != ShapedType::kDynamic) return false;
  w.writeVarInt(shape.size());
  // The + 1 keeps a static size of 0 apart from the dynamic mark: shape 4 x ? x 0 is written as
  // rank 3, then 5, 0, 1.
  for (int64_t size : shape) w.writeVarInt(size == ShapedType::kDynamic ? 0 : uint64_t(size) + 1);
  return true;
}

// Attributes

bool write(StringAttr attr, W &w) {
  w.writeOwnedString(attr.getValue());
  return true;
}

bool write(IntegerAttr attr, W &w) {
  w.writeType(attr.getType());
  // The known-width form stores the value without its width, so the type has to be written first.
  w.writeAPIntWithKnownWidth(attr.getValue());
  return true;
}

bool write(FloatAttr attr, W &w) {
  w.writeType(attr.getType());
  w.writeAPFloatWithKnownSemantics(attr.getValue());
  return true;
}

bool write(UnitAttr, W &) { return true; }

bool write(TypeAttr attr, W &w) {
  w.writeType(attr.getValue());
  return true;
}

bool write(ArrayAttr attr, W &w) {
  w.writeVarInt(attr.size());
  for (Attribute element : attr) w.writeAttribute(element);
  return true;
}

bool write(DictionaryAttr attr, W &w) {
  w.writeVarInt(attr.size());
  for (const NamedAttribute &entry : attr) {
    w.writeOwnedString(entry.getNameStr());
    w.writeAttribute(entry.getValue());
  }
  return true;
}

// The root name, the number of nested names, then each of those: @a::@b::@c gives "a", 2, "b",
// "c", and a flat reference ends with a count of 0.
bool write(SymbolRefAttr attr, W &w) {
  w.writeOwnedString(attr.getRootReference().getValue());
  quarn::ArrayRef<Attribute> nested = attr.getNestedReferences();
  w.writeVarInt(nested.size());
  // The cast has no failure path, so it relies on each nested reference being flat itself.
  for (Attribute ref : nested) w.writeOwnedString(quarn::cast<FlatSymbolRefAttr>(ref).getValue());
  return true;
}

/// Post-order, so the reader rebuilds each node from the two before it.
void writeAffineExpr(AffineExpr expr, EncodingWriter &out, uint64_t &numNodes) {
  // Counts this node before its operands are visited, so inner and leaf nodes all add one. A
  // constant takes two varints but still counts once, hence the number is not a count of varints.
  ++numNodes;
  switch (expr.getKind()) {
  case AffineExprKind::DimId:
    // The position sits above the kAffineNodeBits low bits, which hold the node kind, so a
    // dimension or a symbol fits in one varint.
    out.writeVarInt(uint64_t(quarn::cast<AffineDimExpr>(expr).getPosition()) << kAffineNodeBits |
                    uint64_t(AffineNode::Dim));
    return;
  case AffineExprKind::SymbolId:
    out.writeVarInt(uint64_t(quarn::cast<AffineSymbolExpr>(expr).getPosition()) << kAffineNodeBits |
                    uint64_t(AffineNode::Symbol));
    return;
  case AffineExprKind::Constant:
    out.writeVarInt(uint64_t(AffineNode::Constant));
    // Kept out of the tagged varint because the constant may be negative.
    out.writeSignedVarInt(quarn::cast<AffineConstantExpr>(expr).getValue());
    return;
  default:
    break;
  }
  // Only binary operators get here, since the three leaf kinds have returned above.
  auto binary = quarn::cast<AffineBinaryOpExpr>(expr);
  writeAffineExpr(binary.getLHS(), out, numNodes);
  writeAffineExpr(binary.getRHS(), out, numNodes);
  AffineNode node = AffineNode::Add;
  switch (expr.getKind()) {
  case AffineExprKind::Add: node = AffineNode::Add; break;
  case AffineExprKind::Mul: node = AffineNode::Mul; break;
  case AffineExprKind::Mod: node = AffineNode::Mod; break;
  case AffineExprKind::FloorDiv: node = AffineNode::FloorDiv; break;
  case AffineExprKind::CeilDiv: node = AffineNode::CeilDiv; break;
  default: break;
  }
  // The operator follows both operands: d0 + 3 is written as the dim node with position 0, the
  // constant tag, 3 and the add tag, with numNodes at 3.
  out.writeVarInt(uint64_t(node));
}

bool write(AffineMapAttr attr, W &w) {
  AffineMap map = attr.getValue();
  // The nodes go to a buffer of their own because their number has to precede them and is known
  // only after the walk. All results share the one count and the one buffer, in result order.
  EncodingWriter nodes;
  uint64_t numNodes = 0;
  for (AffineExpr result : map.getResults()) writeAffineExpr(result, nodes, numNodes);
  w.writeVarInt(map.getNumDims());
  w.writeVarInt(map.getNumSymbols());
  w.writeVarInt(map.getNumResults());
  w.writeVarInt(numNodes);
  w.getBuffer().append(nodes);
  return true;
}

bool write(StridedLayoutAttr attr, W &w) {
  // Offset and strides use the signed form, which keeps the sign of a negative stride.
  w.getBuffer().writeSignedVarInt(attr.getOffset());
  w.writeVarInt(attr.getStrides().size());
  for (int64_t stride : attr.getStrides()) w.getBuffer().writeSignedVarInt(stride);
  return true;
}

// Tries a single element type. A mismatch returns before the first write, which is what lets the
// caller go on to the next type with the same writer.
template <typename T> bool writeDenseArray(DenseArrayAttr attr, W &w) {
  auto typed = quarn::dyn_cast<detail::DenseArrayAttrImpl<T>>(attr);
  if (!typed) return false;
  w.writeType(attr.getElementType());
  w.writeVarInt(typed.size());
  if constexpr (std::is_floating_point_v<T>) {
    // Floating-point elements are copied as raw bytes, so their bit patterns are kept. The count
    // written above is in elements, not bytes: three floats give 3 and then 12 bytes.
    quarn::ArrayRef<char> raw = attr.getRawData();
    w.getBuffer().writeBytes(raw.data(), raw.size());
  } else {
    for (T value : typed.asArrayRef()) w.getBuffer().writeSignedVarInt(int64_t(value));
  }
  return true;
}

bool write(DenseArrayAttr attr, W &w) {
  // The || chain stops at the first type that matches. If none does, the result is false and the
  // attribute becomes text.
  return writeDenseArray<bool>(attr, w) || writeDenseArray<int8_t>(attr, w) ||
         writeDenseArray<int16_t>(attr, w) || writeDenseArray<int32_t>(attr, w) ||
         writeDenseArray<int64_t>(attr, w) || writeDenseArray<float>(attr, w) ||
         writeDenseArray<double>(attr, w);
}

bool write(DenseIntOrFPElementsAttr attr, W &w) {
  Type elementType = attr.getElementType();
  // Refused before any output, so an element type such as a complex one falls back to text with
  // nothing half written.
  if (!elementType.isIntOrIndexOrFloat()) return false;
  w.writeType(attr.getType());
  quarn::ArrayRef<char> raw = attr.getRawData();
  w.writeVarInt(attr.isSplat() ? 1 : 0);
  // This is the length of the raw buffer in bytes; the element count is not written, as the shaped
  // type already gives it.
  w.writeVarInt(raw.size());
  w.getBuffer().writeBytes(raw.data(), raw.size());
  return true;
}

bool write(UnknownLoc, W &) { return true; }

bool write(FileLineColLoc loc, W &w) {
  w.writeOwnedString(loc.getFilename().getValue());
  w.writeVarInt(loc.getLine());
  w.writeVarInt(loc.getColumn());
  return true;
}

bool write(NameLoc loc, W &w) {
  w.writeOwnedString(loc.getName().getValue());
  w.writeAttribute(LocationAttr(loc.getChildLoc()));
  return true;
}

bool write(FusedLoc loc, W &w) {
  w.writeVarInt(loc.getLocations().size());
  for (Location child : loc.getLocations()) w.writeAttribute(LocationAttr(child));
  // The metadata may be absent, so it takes the optional form, after the counted child locations.
  w.writeOptionalAttribute(loc.getMetadata());
  return true;
}

// Types

bool write(IntegerType type, W &w) {
  // The signedness takes the low two bits and the width the rest: width 32 gives 128 plus the
  // signedness value.
  w.writeVarInt(uint64_t(type.getWidth()) << 2 | uint64_t(type.getSignedness()));
  return true;
}

// These types have no parameters, so the entry code alone identifies them. They still answer true,
// as false would turn them into text.
bool write(IndexType, W &) { return true; }
bool write(Float16Type, W &) { return true; }
bool write(BFloat16Type, W &) { return true; }
bool write(FloatTF32Type, W &) { return true; }
bool write(Float32Type, W &) { return true; }
bool write(Float64Type, W &) { return true; }
bool write(NoneType, W &) { return true; }
bool write(TokenType, W &) { return true; }

bool write(ComplexType type, W &w) {
  w.writeType(type.getElementType());
  return true;
}

bool write(FunctionType type, W &w) {
  // Each list has its own count in front: (i32, f32) -> i1 becomes 2, i32, f32, 1, i1.
  w.writeVarInt(type.getNumInputs());
  for (Type input : type.getInputs()) w.writeType(input);
  w.writeVarInt(type.getNumResults());
  for (Type result : type.getResults()) w.writeType(result);
  return true;
}

bool write(VectorType type, W &w) {
  quarn::ArrayRef<int64_t> shape = type.getShape();
  quarn::ArrayRef<bool> scalable = type.getScalableDims();
  // Unlike the shaped types above, vectors have no mark for a dynamic size, so any negative size
  // is refused, again before the first write.
  for (int64_t size : shape)
    if (size < 0) return false;
  w.writeVarInt(shape.size());
  for (size_t i = 0; i < shape.size(); ++i)
    w.writeVarInt(uint64_t(shape[i]) << 1 | (i < scalable.size() && scalable[i] ? 1 : 0));
  w.writeType(type.getElementType());
  return true;
}

bool write(RankedTensorType type, W &w) {
  if (!writeShapedDims(type.getShape(), w)) return false;
  w.writeType(type.getElementType());
  w.writeOptionalAttribute(type.getEncoding());
  return true;
}

bool write(UnrankedTensorType type, W &w) {
  w.writeType(type.getElementType());
  return true;
}

bool write(MemRefType type, W &w) {
  if (!writeShapedDims(type.getShape(), w)) return false;
  w.writeType(type.getElementType());
  w.writeOptionalAttribute(type.getLayout());
  w.writeOptionalAttribute(type.getMemorySpace());
  return true;
}

bool write(UnrankedMemRefType type, W &w) {
  w.writeType(type.getElementType());
  w.writeOptionalAttribute(type.getMemorySpace());
  return true;
}

} // namespace

// The included list expands to a chain of casts, and the first class that matches decides the
// result. Each class listed there therefore needs a write overload above and an EntryCode
// enumerator of the same name.
EntryCode writeBuiltinAttribute(Attribute attr, EntryWriter &writer) {
#define ZOLM_BYTECODE_ATTR(Class, Code)                                                        \
  if (auto typed = quarn::dyn_cast<Class>(attr))                                              \
    return write(typed, writer) ? EntryCode::Class : EntryCode::Text;
#include "EntryKinds.def"
  return EntryCode::Text;
}

// Works like writeBuiltinAttribute, over the type lines of the same list; a type that is not
// listed ends as text too.
EntryCode writeBuiltinType(Type type, EntryWriter &writer) {
#define ZOLM_BYTECODE_TYPE(Class, Code)                                                        \
  if (auto typed = quarn::dyn_cast<Class>(type))                                              \
    return write(typed, writer) ? EntryCode::Class : EntryCode::Text;
#include "EntryKinds.def"
  return EntryCode::Text;
}

} // namespace bytecode
} // namespace zolm
