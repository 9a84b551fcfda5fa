// The reshaping and permuting ops: `vector.shape_cast`, `vector.transpose`, `vector.bitcast`,
// `vector.type_cast`, `vector.scalable.extract` / `vector.scalable.insert`, and `vector.interleave` /
// `vector.deinterleave`. Include VectorOps.h.
#ifndef VECTOR_SHAPEOPS_H
#define VECTOR_SHAPEOPS_H

#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/InferIntRangeInterface.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"
#include "zolm/Interfaces/ViewLikeInterface.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
namespace vector {

using ShapeEffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;

/// Whether `permutation`, applied to `inputType`, keeps the relative order of the dimensions that are not
/// fixed unit dimensions (size 1, not scalable), so that the row-major order of the elements is unchanged.
/// An empty permutation keeps it.
bool keepsNonUnitDimOrder(quarn::ArrayRef<int64_t> permutation, VectorType inputType);


// vector.shape_cast


class ShapeCastOp;

template <typename Self> class ShapeCastOpAccessors : public OpAccessors<Self> {
public:
  auto getSource() const { return this->operandValue(0); }
};

template <typename RangeT>
class ShapeCastOpGenericAdaptor : public OpGenericAdaptor<ShapeCastOp, RangeT>,
                                  public ShapeCastOpAccessors<ShapeCastOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ShapeCastOp, RangeT>::OpGenericAdaptor;
};
using ShapeCastOpAdaptor = ShapeCastOpGenericAdaptor<ValueRange>;

/// `vector.shape_cast %v : vector<4x3xf32> to vector<12xf32>`: the same elements in the same row-major
/// order under another shape. Verified: same element type, element count and number of scalable
/// dimensions (which may move). Folds chains of reshapes, order-keeping transposes and constants.
class ShapeCastOp
    : public Op<ShapeCastOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors, OpTrait::OneOperand,
                OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait, InferIntRangeInterface::Trait>,
      public ShapeCastOpAccessors<ShapeCastOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = ShapeCastOpAdaptor;
  using FoldAdaptor = ShapeCastOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.shape_cast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType4}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType4}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.transpose


class TransposeOp;

struct TransposeOpProperties {
  DenseI64ArrayAttr permutation;
  static constexpr auto kFields = std::tuple(
      prop::required<&TransposeOpProperties::permutation, prop::AsI64Array>("permutation",
                                                                            &constraints::kAttr2));
};

template <typename Self> class TransposeOpAccessors : public OpAccessors<Self> {
  using P = TransposeOpProperties;

public:
  auto getVector() const { return this->operandValue(0); }
  DenseI64ArrayAttr getPermutationAttr() const { return this->template attr<&P::permutation>(); }
  quarn::ArrayRef<int64_t> getPermutation() const { return this->template value<&P::permutation>(); }
};

template <typename RangeT>
class TransposeOpGenericAdaptor : public OpGenericAdaptor<TransposeOp, RangeT>,
                                  public TransposeOpAccessors<TransposeOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<TransposeOp, RangeT>::OpGenericAdaptor;
};
using TransposeOpAdaptor = TransposeOpGenericAdaptor<ValueRange>;

/// `vector.transpose %v, [1, 0] : vector<2x3xf32> to vector<3x2xf32>`: result dimension i is operand
/// dimension permutation[i]. Verified: same rank, a permutation of the dimensions, sizes that match
/// (scalable flags are not compared). Folds splat and poison constants and permutations that only move
/// unit dimensions; its patterns push it into the op producing its operand.
class TransposeOp
    : public Op<TransposeOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors, OpTrait::OneOperand,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                InferIntRangeInterface::Trait, VectorUnrollOpInterface::Trait>,
      public TransposeOpAccessors<TransposeOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = TransposeOpProperties;
  using Adaptor = TransposeOpAdaptor;
  using FoldAdaptor = TransposeOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.transpose"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"vector", GroupKind::Single, &constraints::kType4}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType4}};
  static bool hasSameElementType(TransposeOp op);
  static constexpr OpPredicate<TransposeOp> kPredicates[] = {
      {&hasSameElementType, "operand and result have same element type"}};
  static constexpr OpHooks kHooks =
      OpHook::Verify | OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;

  /// Infers the result: dimension i takes the size and scalable flag of operand dimension
  /// permutation[i]. The permutation must name one valid dimension per entry (not checked).
  static void build(OpBuilder &builder, OperationState &state, Value vector,
                    quarn::ArrayRef<int64_t> permutation);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value vector,
                    DenseI64ArrayAttr permutation);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value vector,
                    DenseI64ArrayAttr permutation);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value vector,
                    quarn::ArrayRef<int64_t> permutation);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value vector,
                    quarn::ArrayRef<int64_t> permutation);

  void setPermutation(quarn::ArrayRef<int64_t> permutation) const {
    setPropValue<&Properties::permutation>(permutation);
  }
  void setPermutationAttr(DenseI64ArrayAttr permutation) const {
    setPropAttr<&Properties::permutation>(permutation);
  }

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getVector().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.bitcast


class BitCastOp;

template <typename Self> class BitCastOpAccessors : public OpAccessors<Self> {
public:
  auto getSource() const { return this->operandValue(0); }
};

template <typename RangeT>
class BitCastOpGenericAdaptor : public OpGenericAdaptor<BitCastOp, RangeT>,
                                public BitCastOpAccessors<BitCastOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<BitCastOp, RangeT>::OpGenericAdaptor;
};
using BitCastOpAdaptor = BitCastOpGenericAdaptor<ValueRange>;

/// `vector.bitcast %v : vector<4xi8> to vector<1xi32>`: the same bits under another element type. All
/// dimensions but the last keep their sizes; the last holds the same number of bits (for 0-D, the
/// elements have the same width). Folds chains of bitcasts and two kinds of splat constants.
class BitCastOp
    : public Op<BitCastOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors, OpTrait::OneOperand,
                OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait>,
      public BitCastOpAccessors<BitCastOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = BitCastOpAdaptor;
  using FoldAdaptor = BitCastOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.bitcast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType2}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType2}};
  static bool hasSameRank(BitCastOp op);
  static constexpr OpPredicate<BitCastOp> kPredicates[] = {
      {&hasSameRank, "all of {source, result} have same rank"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Fold | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  quarn::LogicalResult verify() const;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.type_cast


class TypeCastOp;

template <typename Self> class TypeCastOpAccessors : public OpAccessors<Self> {
public:
  auto getMemref() const { return this->operandValue(0); }
};

template <typename RangeT>
class TypeCastOpGenericAdaptor : public OpGenericAdaptor<TypeCastOp, RangeT>,
                                 public TypeCastOpAccessors<TypeCastOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<TypeCastOp, RangeT>::OpGenericAdaptor;
};
using TypeCastOpAdaptor = TypeCastOpGenericAdaptor<ValueRange>;

/// `vector.type_cast %m : memref<4x8xf32> to memref<vector<4x8xf32>>`: views a statically shaped memref
/// as one over vectors of the same buffer. Verified: identity layouts, same memory space, same scalar
/// type, and equal shapes once a vector element's shape is appended to the memref's.
class TypeCastOp
    : public Op<TypeCastOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<MemRefType>::Impl, OpTrait::ZeroSuccessors, OpTrait::OneOperand,
                OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                ViewLikeOpInterface::Trait>,
      public TypeCastOpAccessors<TypeCastOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = TypeCastOpAdaptor;

  static constexpr quarn::StringRef getOperationName() { return "vector.type_cast"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"memref", GroupKind::Single, &constraints::kTypeCastSource}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType5}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly;

  /// Infers a 0-D memref of one vector covering the whole source, in the source's memory space.
  static void build(OpBuilder &builder, OperationState &state, Value source);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);

  MemRefType getMemRefType() const { return quarn::cast<MemRefType>(getMemref().getType()); }
  MemRefType getResultMemRefType() const { return getType(); }
  Value getViewSource() const { return getMemref(); }

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.scalable.extract


class ScalableExtractOp;

struct ScalableExtractOpProperties {
  IntegerAttr pos;
  static constexpr auto kFields = std::tuple(
      prop::required<&ScalableExtractOpProperties::pos, prop::AsInt<uint64_t>>("pos",
                                                                              &constraints::kAttr11));
};

template <typename Self> class ScalableExtractOpAccessors : public OpAccessors<Self> {
  using P = ScalableExtractOpProperties;

public:
  auto getSource() const { return this->operandValue(0); }
  IntegerAttr getPosAttr() const { return this->template attr<&P::pos>(); }
  /// The position's 64 bits read as an unsigned number.
  uint64_t getPos() const { return this->template value<&P::pos>(); }
};

template <typename RangeT>
class ScalableExtractOpGenericAdaptor
    : public OpGenericAdaptor<ScalableExtractOp, RangeT>,
      public ScalableExtractOpAccessors<ScalableExtractOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ScalableExtractOp, RangeT>::OpGenericAdaptor;
};
using ScalableExtractOpAdaptor = ScalableExtractOpGenericAdaptor<ValueRange>;

/// `%r = vector.scalable.extract %v[8] : vector<4xf32> from vector<[8]xf32>`: the rank-1 vector starting
/// at element `pos` of a rank-1 scalable vector; `pos` is a multiple of the result's length.
class ScalableExtractOp
    : public Op<ScalableExtractOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors, OpTrait::OneOperand,
                OpTrait::OpInvariants, BytecodeOpInterface::Trait, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait>,
      public ScalableExtractOpAccessors<ScalableExtractOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ScalableExtractOpProperties;
  using Adaptor = ScalableExtractOpAdaptor;
  using FoldAdaptor = ScalableExtractOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.scalable.extract"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType18}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType19}};
  static bool hasSameElementType(ScalableExtractOp op);
  static bool isPosMultipleOfLength(ScalableExtractOp op);
  static constexpr OpPredicate<ScalableExtractOp> kPredicates[] = {
      {&hasSameElementType, "all of {source, result} have same element type"},
      {&isPosMultipleOfLength, "position is a multiple of the result length."}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    IntegerAttr pos);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    IntegerAttr pos);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value source,
                    uint64_t pos);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source,
                    uint64_t pos);

  void setPos(uint64_t pos) const { setPropValue<&Properties::pos>(pos); }
  void setPosAttr(IntegerAttr pos) const { setPropAttr<&Properties::pos>(pos); }
  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.scalable.insert


class ScalableInsertOp;

struct ScalableInsertOpProperties {
  IntegerAttr pos;
  static constexpr auto kFields = std::tuple(
      prop::required<&ScalableInsertOpProperties::pos, prop::AsInt<uint64_t>>("pos",
                                                                             &constraints::kAttr11));
};

template <typename Self> class ScalableInsertOpAccessors : public OpAccessors<Self> {
  using P = ScalableInsertOpProperties;

public:
  auto getValueToStore() const { return this->operandValue(0); }
  auto getDest() const { return this->operandValue(1); }
  IntegerAttr getPosAttr() const { return this->template attr<&P::pos>(); }
  uint64_t getPos() const { return this->template value<&P::pos>(); }
};

template <typename RangeT>
class ScalableInsertOpGenericAdaptor
    : public OpGenericAdaptor<ScalableInsertOp, RangeT>,
      public ScalableInsertOpAccessors<ScalableInsertOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ScalableInsertOp, RangeT>::OpGenericAdaptor;
};
using ScalableInsertOpAdaptor = ScalableInsertOpGenericAdaptor<ValueRange>;

/// `%r = vector.scalable.insert %v, %d[0] : vector<4xf32> into vector<[4]xf32>`: `%d` with the rank-1
/// vector `%v` written from element `pos` on; `pos` is a multiple of `%v`'s length. The result has
/// `%d`'s type.
class ScalableInsertOp
    : public Op<ScalableInsertOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferTypeOpInterface::Trait>,
      public ScalableInsertOpAccessors<ScalableInsertOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ScalableInsertOpProperties;
  using Adaptor = ScalableInsertOpAdaptor;
  using FoldAdaptor = ScalableInsertOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.scalable.insert"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"valueToStore", GroupKind::Single, &constraints::kType19},
      {"dest", GroupKind::Single, &constraints::kType18}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType18}};
  static bool hasSameElementType(ScalableInsertOp op);
  static bool hasDestType(ScalableInsertOp op);
  static bool isPosMultipleOfLength(ScalableInsertOp op);
  static constexpr OpPredicate<ScalableInsertOp> kPredicates[] = {
      {&hasSameElementType, "all of {valueToStore, dest} have same element type"},
      {&hasDestType, "all of {dest, result} have same type"},
      {&isPosMultipleOfLength, "position is a multiple of the source length."}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value dest, IntegerAttr pos);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    IntegerAttr pos);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value dest, IntegerAttr pos);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value valueToStore,
                    Value dest, uint64_t pos);
  static void build(OpBuilder &builder, OperationState &state, Value valueToStore, Value dest,
                    uint64_t pos);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    Value valueToStore, Value dest, uint64_t pos);

  void setPos(uint64_t pos) const { setPropValue<&Properties::pos>(pos); }
  void setPosAttr(IntegerAttr pos) const { setPropAttr<&Properties::pos>(pos); }
  VectorType getSourceVectorType() const {
    return quarn::cast<VectorType>(getValueToStore().getType());
  }
  VectorType getDestVectorType() const { return quarn::cast<VectorType>(getDest().getType()); }

  /// The type of `dest`; fails without a message when there are fewer than two operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.interleave


class InterleaveOp;

template <typename Self> class InterleaveOpAccessors : public OpAccessors<Self> {
public:
  auto getLhs() const { return this->operandValue(0); }
  auto getRhs() const { return this->operandValue(1); }
};

template <typename RangeT>
class InterleaveOpGenericAdaptor : public OpGenericAdaptor<InterleaveOp, RangeT>,
                                   public InterleaveOpAccessors<InterleaveOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<InterleaveOp, RangeT>::OpGenericAdaptor;
};
using InterleaveOpAdaptor = InterleaveOpGenericAdaptor<ValueRange>;

/// `vector.interleave %a, %b : vector<4xf32> -> vector<8xf32>`: alternates the elements of two vectors of
/// one type along the trailing dimension (2i from `%a`, 2i + 1 from `%b`); 0-D inputs give vector<2xT>.
class InterleaveOp
    : public Op<InterleaveOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait, InferTypeOpInterface::Trait>,
      public InterleaveOpAccessors<InterleaveOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = InterleaveOpAdaptor;

  static constexpr quarn::StringRef getOperationName() { return "vector.interleave"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"lhs", GroupKind::Single, &constraints::kType4},
      {"rhs", GroupKind::Single, &constraints::kType4}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType8}};
  static bool hasSameOperandTypes(InterleaveOp op);
  static bool hasDoubleWidthResult(InterleaveOp op);
  static constexpr OpPredicate<InterleaveOp> kPredicates[] = {
      {&hasSameOperandTypes, "all of {lhs, rhs} have same type"},
      {&hasDoubleWidthResult, "type of 'result' is double the width of the inputs"}};
  static constexpr OpHooks kHooks = OpHook::Assembly | OpHook::Canonicalize;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs);
  /// Infers the result type; stops the process when it cannot.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs);

  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getLhs().getType()); }
  VectorType getResultVectorType() const { return getType(); }

  /// From the first operand: 0-D gives vector<2xT>, else the trailing dimension doubled.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);

  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};


// vector.deinterleave


class DeinterleaveOp;

template <typename Self> class DeinterleaveOpAccessors : public OpAccessors<Self> {
public:
  auto getSource() const { return this->operandValue(0); }
};

template <typename RangeT>
class DeinterleaveOpGenericAdaptor
    : public OpGenericAdaptor<DeinterleaveOp, RangeT>,
      public DeinterleaveOpAccessors<DeinterleaveOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<DeinterleaveOp, RangeT>::OpGenericAdaptor;
};
using DeinterleaveOpAdaptor = DeinterleaveOpGenericAdaptor<ValueRange>;

/// `%r:2 = vector.deinterleave %v : vector<8xf32> -> vector<4xf32>`: the even and the odd positions of the
/// trailing dimension, which must be even.
class DeinterleaveOp
    : public Op<DeinterleaveOp, OpTrait::ZeroRegions, OpTrait::NResults<2>::Impl,
                OpTrait::ZeroSuccessors, OpTrait::OneOperand, OpTrait::OpInvariants,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, VectorUnrollOpInterface::Trait,
                InferTypeOpInterface::Trait, OpAsmOpInterface::Trait>,
      public DeinterleaveOpAccessors<DeinterleaveOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = DeinterleaveOpAdaptor;

  static constexpr quarn::StringRef getOperationName() { return "vector.deinterleave"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType8}};
  static constexpr ValueGroup kResultGroups[] = {
      {"res1", GroupKind::Single, &constraints::kType8},
      {"res2", GroupKind::Single, &constraints::kType8}};
  static bool hasEvenTrailingDim(DeinterleaveOp op);
  static bool hasHalfWidthResult(DeinterleaveOp op);
  static bool hasSameResultTypes(DeinterleaveOp op);
  static constexpr OpPredicate<DeinterleaveOp> kPredicates[] = {
      {&hasEvenTrailingDim,
       "the trailing dimension of the source vector has an even number of elements"},
      {&hasHalfWidthResult,
       "the trailing dimension of the results is half the width of source trailing dimension"},
      {&hasSameResultTypes, "all of {res1, res2} have same type"}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type res1Type, Type res2Type,
                    Value source);
  /// Infers both result types; stops the process when it cannot.
  static void build(OpBuilder &builder, OperationState &state, Value source);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value source);

  Value getRes1() const { return getOperation()->getResult(0); }
  Value getRes2() const { return getOperation()->getResult(1); }
  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  VectorType getResultVectorType() const { return quarn::cast<VectorType>(getRes1().getType()); }
  /// The shape of `res1` (the interface's default answers only for ops with one result).
  std::optional<quarn::SmallVector<int64_t, 4>> getShapeForUnroll() const;

  /// Both results: the source with its trailing dimension halved (an odd size loses its remainder, a
  /// size of 1 or a 0-D source stays as it is).
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);
  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const;

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
  void getEffects(ShapeEffectList &) const {}
};

} // namespace vector
} // namespace zolm

#endif // VECTOR_SHAPEOPS_H
