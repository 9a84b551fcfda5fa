// Element access and construction: `vector.broadcast` with the broadcast check, `vector.insert`,
// `vector.step`, `vector.shuffle`, `vector.from_elements` and `vector.to_elements`. Include VectorOps.h.
#ifndef VECTOR_ELEMENTOPS_H
#define VECTOR_ELEMENTOPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/SetVector.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>

namespace zolm {
namespace vector {

using ElementEffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;


// The broadcast check


/// Whether a source type broadcasts to a vector type, and if not, why.
enum class BroadcastCheck : uint32_t { Ok = 0, SourceRankTooHigh = 1, DimMismatch = 2, SourceNotVector = 3 };

/// One dimension of a vector type.
struct VectorDim {
  int64_t size;
  bool scalable;
};

/// Source dimensions align with the trailing destination dimensions; each must equal its partner or be a
/// fixed 1 (which may also stretch to a scalable dimension). A scalar of the destination's element type
/// always broadcasts. On `DimMismatch` the first mismatching pair (source first) goes to
/// `mismatchingDims` when it is not null. A null `dstVectorType` is allowed only with a non-vector source.
BroadcastCheck isBroadcastableTo(Type srcType, VectorType dstVectorType,
                                 std::pair<VectorDim, VectorDim> *mismatchingDims = nullptr);


// vector.broadcast


class BroadcastOp;

template <typename Self> class BroadcastOpAccessors : public OpAccessors<Self> {
public:
  auto getSource() const { return this->operandValue(0); }
};

template <typename RangeT>
class BroadcastOpGenericAdaptor : public OpGenericAdaptor<BroadcastOp, RangeT>,
                                  public BroadcastOpAccessors<BroadcastOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<BroadcastOp, RangeT>::OpGenericAdaptor;
};
using BroadcastOpAdaptor = BroadcastOpGenericAdaptor<ValueRange>;

/// `vector.broadcast %s : vector<4xf32> to vector<2x4xf32>`: replicates a scalar or a vector along new
/// leading dimensions and along fixed unit dimensions. Verified by `isBroadcastableTo`. Folds constants
/// and poison; a broadcast of a broadcast becomes one, and one that adds only unit dimensions a shape cast.
class BroadcastOp
    : public Op<BroadcastOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::OneOperand, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait, InferIntRangeInterface::Trait>,
      public BroadcastOpAccessors<BroadcastOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = BroadcastOpAdaptor;
  using FoldAdaptor = BroadcastOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.broadcast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType3}};
  static constexpr ValueGroup kResultGroups[] = {
      {"vector", GroupKind::Single, &constraints::kType4}};
  static bool hasSameElementType(BroadcastOp op);
  static constexpr OpPredicate<BroadcastOp> kPredicates[] = {
      {&hasSameElementType, "source operand and result have same element type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// The form other subsystems build.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);

  Type getSourceType() const { return getSource().getType(); }
  VectorType getResultVectorType() const { return getType(); }

  /// The result dimensions in which a source dimension of size 1 was stretched (ascending; the new
  /// leading dimensions are not included); empty for a scalar source.
  quarn::SetVector<int64_t> computeBroadcastedUnitDims() const;

  /// A broadcast of `value` to `dstShape` in which the dimensions `broadcastedDims` are the new ones;
  /// where they are not leading, a `vector.transpose` moves them into place. The caller guarantees the
  /// dimensions are in range and that `dstShape` without them is `value`'s shape.
  static Value createOrFoldBroadcastOp(OpBuilder &builder, Value value, quarn::ArrayRef<int64_t> dstShape,
                                       const quarn::SetVector<int64_t> &broadcastedDims);

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};


// vector.insert


class InsertOp;

struct InsertOpProperties {
  DenseI64ArrayAttr static_position;
  static constexpr auto kFields =
      std::tuple(prop::required<&InsertOpProperties::static_position, prop::AsI64Array>(
          "static_position", &constraints::kAttr2));
};

template <typename Self> class InsertOpAccessors : public OpAccessors<Self> {
  using P = InsertOpProperties;

public:
  auto getValueToStore() const { return this->operandValue(0); }
  auto getDest() const { return this->operandValue(1); }
  auto getDynamicPosition() const { return this->operandValues(2); }
  DenseI64ArrayAttr getStaticPositionAttr() const { return this->template attr<&P::static_position>(); }
  quarn::ArrayRef<int64_t> getStaticPosition() const {
    return this->template value<&P::static_position>();
  }
};

template <typename RangeT>
class InsertOpGenericAdaptor : public OpGenericAdaptor<InsertOp, RangeT>,
                               public InsertOpAccessors<InsertOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<InsertOp, RangeT>::OpGenericAdaptor;
};
using InsertOpAdaptor = InsertOpGenericAdaptor<ValueRange>;

/// `vector.insert %f, %v [1, %i] : f32 into vector<2x4xf32>`: `dest` with the sub-vector at the position
/// replaced by `valueToStore` (a scalar for a full position, else a vector of the remaining rank). Each
/// position entry is a constant, -1 (poison) or `kDynamic` for the next `dynamic_position` operand.
class InsertOp
    : public Op<InsertOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferIntRangeInterface::Trait,
                InferTypeOpInterface::Trait>,
      public InsertOpAccessors<InsertOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = InsertOpProperties;
  using Adaptor = InsertOpAdaptor;
  using FoldAdaptor = InsertOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.insert"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"valueToStore", GroupKind::Single, &constraints::kType3},
      {"dest", GroupKind::Single, &constraints::kType4},
      {"dynamic_position", GroupKind::Variadic, &constraints::kType6}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType4}};
  static bool hasSameElementType(InsertOp op);
  static bool destMatchesResult(InsertOp op);
  static constexpr OpPredicate<InsertOp> kPredicates[] = {
      {&hasSameElementType, "source operand and result have same element type"},
      {&destMatchesResult, "all of {dest, result} have same type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// Position: one 0 per dimension of `dest` (which must be a vector).
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    quarn::ArrayRef<int64_t> position);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    int64_t position);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    OpFoldResult position);
  /// Attribute entries go into `static_position`, values become `kDynamic` entries and operands.
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    quarn::ArrayRef<OpFoldResult> position);
  /// The main builder; the result type is `dest`'s.
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value dest, ValueRange dynamicPosition, DenseI64ArrayAttr staticPosition);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value dest, ValueRange dynamicPosition,
                    DenseI64ArrayAttr staticPosition);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value dest, ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    ValueRange dynamicPosition, quarn::ArrayRef<int64_t> staticPosition);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value dest, ValueRange dynamicPosition,
                    quarn::ArrayRef<int64_t> staticPosition);

  void setStaticPosition(quarn::ArrayRef<int64_t> position) const {
    setPropValue<&Properties::static_position>(position);
  }
  void setStaticPositionAttr(DenseI64ArrayAttr position) const {
    setPropAttr<&Properties::static_position>(position);
  }
  MutableOperandRange getValueToStoreMutable() const { return getODSOperandsMutable(0); }
  MutableOperandRange getDestMutable() const { return getODSOperandsMutable(1); }
  MutableOperandRange getDynamicPositionMutable() const { return getODSOperandsMutable(2); }
  Type getValueToStoreType() const { return getValueToStore().getType(); }
  VectorType getDestVectorType() const { return quarn::cast<VectorType>(getDest().getType()); }
  /// One entry per position entry: the next dynamic operand for `kDynamic`, else an i64 attribute.
  quarn::SmallVector<OpFoldResult> getMixedPosition() const;
  bool hasDynamicPosition() const;

  /// The type of operand 1; fails without a message with fewer than two operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *context, std::optional<Location> location,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &inferredReturnTypes);

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};


// vector.step


/// `vector.step : vector<4xindex>`: the index vector 0, 1, 2, ... of the result's length (times the
/// multiplier for a scalable dimension). `StepCompareFolder` decides unsigned and equality comparisons
/// against a constant at or beyond the length.
class StepOp
    : public Op<StepOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::ZeroOperands, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait, InferIntRangeInterface::Trait> {
public:
  using Op::Op;
  using Op::build;

  static constexpr quarn::StringRef getOperationName() { return "vector.step"; }
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kStepResult}};
  static constexpr OpHooks kHooks = OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Type resultType);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes);

  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
  /// [0, n - 1] for a fixed length n > 0; nothing for a scalable or empty one.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};


// vector.shuffle


class ShuffleOp;

struct ShuffleOpProperties {
  DenseI64ArrayAttr mask;
  static constexpr auto kFields = std::tuple(
      prop::required<&ShuffleOpProperties::mask, prop::AsI64Array>("mask", &constraints::kAttr2));
};

template <typename Self> class ShuffleOpAccessors : public OpAccessors<Self> {
  using P = ShuffleOpProperties;

public:
  auto getV1() const { return this->operandValue(0); }
  auto getV2() const { return this->operandValue(1); }
  DenseI64ArrayAttr getMaskAttr() const { return this->template attr<&P::mask>(); }
  quarn::ArrayRef<int64_t> getMask() const { return this->template value<&P::mask>(); }
};

template <typename RangeT>
class ShuffleOpGenericAdaptor : public OpGenericAdaptor<ShuffleOp, RangeT>,
                                public ShuffleOpAccessors<ShuffleOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ShuffleOp, RangeT>::OpGenericAdaptor;
};
using ShuffleOpAdaptor = ShuffleOpGenericAdaptor<ValueRange>;

/// `vector.shuffle %a, %b [0, 4, 1, 5] : vector<4xf32>, vector<4xf32>`: mask entry i picks the leading
/// slice of the concatenation of `v1` and `v2` that goes to result slice i; -1 is a poison slice. A 0-D
/// input counts as one slice.
class ShuffleOp
    : public Op<ShuffleOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferTypeOpInterface::Trait,
                OpTrait::InferTypeOpAdaptor>,
      public ShuffleOpAccessors<ShuffleOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ShuffleOpProperties;
  using Adaptor = ShuffleOpAdaptor;
  using FoldAdaptor = ShuffleOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using OpTrait::InferTypeOpAdaptor<ShuffleOp>::inferReturnTypes;

  static constexpr quarn::StringRef getOperationName() { return "vector.shuffle"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"v1", GroupKind::Single, &constraints::kType13},
      {"v2", GroupKind::Single, &constraints::kType13}};
  static constexpr ValueGroup kResultGroups[] = {
      {"vector", GroupKind::Single, &constraints::kType8}};
  static bool v1MatchesResultElements(ShuffleOp op);
  static bool v2MatchesResultElements(ShuffleOp op);
  static constexpr OpPredicate<ShuffleOp> kPredicates[] = {
      {&v1MatchesResultElements, "first operand v1 and result have same element type"},
      {&v2MatchesResultElements, "second operand v2 and result have same element type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value v1, Value v2,
                    DenseI64ArrayAttr mask);
  static void build(OpBuilder &builder, OperationState &state, Value v1, Value v2,
                    DenseI64ArrayAttr mask);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value v1,
                    Value v2, DenseI64ArrayAttr mask);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value v1, Value v2,
                    quarn::ArrayRef<int64_t> mask);
  static void build(OpBuilder &builder, OperationState &state, Value v1, Value v2,
                    quarn::ArrayRef<int64_t> mask);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value v1,
                    Value v2, quarn::ArrayRef<int64_t> mask);

  void setMask(quarn::ArrayRef<int64_t> mask) const { setPropValue<&Properties::mask>(mask); }
  void setMaskAttr(DenseI64ArrayAttr mask) const { setPropAttr<&Properties::mask>(mask); }
  VectorType getV1VectorType() const { return quarn::cast<VectorType>(getV1().getType()); }
  VectorType getV2VectorType() const { return quarn::cast<VectorType>(getV2().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  /// The mask length (1 when empty) followed by `v1`'s trailing dimensions, `v1`'s element type.
  /// "expected vector type" when `v1` is not a vector; a missing mask fails without a message.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *context, std::optional<Location> location,
                                               ShuffleOpAdaptor adaptor,
                                               quarn::SmallVectorImpl<Type> &inferredReturnTypes);

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
};


// vector.from_elements


class FromElementsOp;

template <typename Self> class FromElementsOpAccessors : public OpAccessors<Self> {
public:
  auto getElements() const { return this->operandValues(0); }
};

template <typename RangeT>
class FromElementsOpGenericAdaptor
    : public OpGenericAdaptor<FromElementsOp, RangeT>,
      public FromElementsOpAccessors<FromElementsOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<FromElementsOp, RangeT>::OpGenericAdaptor;
};
using FromElementsOpAdaptor = FromElementsOpGenericAdaptor<ValueRange>;

/// `vector.from_elements %a, %b, %c, %d : vector<2x2xf32>`: a fixed-length vector from one scalar per
/// element, in row-major order.
class FromElementsOp
    : public Op<FromElementsOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::VariadicOperands, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait>,
      public FromElementsOpAccessors<FromElementsOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = FromElementsOpAdaptor;
  using FoldAdaptor = FromElementsOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.from_elements"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"elements", GroupKind::Variadic, &constraints::kType12}};
  static constexpr ValueGroup kResultGroups[] = {
      {"dest", GroupKind::Single, &constraints::kType13}};
  static bool elementsMatchDest(FromElementsOp op);
  static constexpr OpPredicate<FromElementsOp> kPredicates[] = {
      {&elementsMatchDest, "shaped type 'dest' matches 'elements' element count and types"}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// The form other subsystems build.
  static void build(OpBuilder &builder, OperationState &state, Type resultType, ValueRange elements);

  MutableOperandRange getElementsMutable() const { return getODSOperandsMutable(0); }
  Value getDest() const { return getResult(); }

  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
};


// vector.to_elements


class ToElementsOp;

template <typename Self> class ToElementsOpAccessors : public OpAccessors<Self> {
public:
  auto getSource() const { return this->operandValue(0); }
};

template <typename RangeT>
class ToElementsOpGenericAdaptor : public OpGenericAdaptor<ToElementsOp, RangeT>,
                                   public ToElementsOpAccessors<ToElementsOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ToElementsOp, RangeT>::OpGenericAdaptor;
};
using ToElementsOpAdaptor = ToElementsOpGenericAdaptor<ValueRange>;

/// `%a, %b = vector.to_elements %v : vector<2xf32>`: one scalar result per element of `source`, in
/// row-major order.
class ToElementsOp
    : public Op<ToElementsOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                OpTrait::OneOperand, OpTrait::OpInvariants, InferTypeOpInterface::Trait,
                OpTrait::InferTypeOpAdaptor, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait>,
      public ToElementsOpAccessors<ToElementsOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = ToElementsOpAdaptor;
  using FoldAdaptor = ToElementsOpGenericAdaptor<quarn::ArrayRef<Attribute>>;
  using OpTrait::InferTypeOpAdaptor<ToElementsOp>::inferReturnTypes;

  static constexpr quarn::StringRef getOperationName() { return "vector.to_elements"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType4}};
  static constexpr ValueGroup kResultGroups[] = {
      {"elements", GroupKind::Variadic, &constraints::kType12}};
  static bool sourceMatchesElements(ToElementsOp op);
  static constexpr OpPredicate<ToElementsOp> kPredicates[] = {
      {&sourceMatchesElements, "shaped type 'source' matches 'elements' element count and types"}};
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);
  /// One result of the element type per element of `source`.
  static void build(OpBuilder &builder, OperationState &state, Value source);

  ResultRange getElements() const { return getOperation()->getResults(); }
  MutableOperandRange getSourceMutable() const { return getODSOperandsMutable(0); }

  /// The element type of operand 0, once per element; fails (and reports when given a location) when
  /// operand 0 is missing or not a vector.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *context, std::optional<Location> location,
                                               ToElementsOpAdaptor adaptor,
                                               quarn::SmallVectorImpl<Type> &inferredReturnTypes);

  quarn::LogicalResult fold(FoldAdaptor adaptor, quarn::SmallVectorImpl<OpFoldResult> &results) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ElementEffectList &) const {}
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_ELEMENTOPS_H
