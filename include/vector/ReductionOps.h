// The ops that combine the elements of vectors under a combining kind, besides `vector.contract`:
// `vector.reduction`, `vector.multi_reduction`, `vector.outerproduct`, `vector.fma` and `vector.scan`,
// and `getVectorReductionOp`, which builds a reduction from an `arith` atomic read-modify-write kind.
// Include VectorOps.h.
#ifndef VECTOR_REDUCTIONOPS_H
#define VECTOR_REDUCTIONOPS_H

#include "vector/VectorAttributes.h"
#include "vector/VectorConstraints.h"

#include "zolm/Bytecode/BytecodeOpInterface.h"
#include "zolm/Dialect/Arith/ArithAttributes.h"
#include "zolm/Dialect/Arith/ArithEnums.h"
#include "zolm/IR/OpDefinition.h"
#include "zolm/Interfaces/FastMathInterfaces.h"
#include "zolm/Interfaces/InferTypeOpInterface.h"
#include "zolm/Interfaces/MaskableOpInterface.h"
#include "zolm/Interfaces/OpAsmOpInterface.h"
#include "zolm/Interfaces/SideEffectInterfaces.h"
#include "zolm/Interfaces/VectorInterfaces.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zolm {
namespace vector {

using EffectList = quarn::SmallVectorImpl<MemoryEffects::EffectInstance>;
using UnrollShape = std::optional<quarn::SmallVector<int64_t, 4>>;


// vector.reduction


class ReductionOp;

/// `fastmath` defaults to none; the checks run kind first.
struct ReductionOpProperties {
  arith::FastMathFlagsAttr fastmath;
  CombiningKindAttr kind;
  static constexpr auto kFields = std::tuple(
      prop::defaultValued<&ReductionOpProperties::fastmath, prop::AsEnum<arith::FastMathFlagsAttr>>(
          "fastmath", &constraints::kAttr6, arith::FastMathFlags::none),
      prop::required<&ReductionOpProperties::kind, prop::AsEnum<CombiningKindAttr>>(
          "kind", &constraints::kAttr5));
  static constexpr quarn::StringRef kDeclarationOrder[] = {"kind", "fastmath"};
};

template <typename Self> class ReductionOpAccessors : public OpAccessors<Self> {
  using P = ReductionOpProperties;

public:
  auto getVector() const { return this->operandValue(0); }
  /// The accumulator, or null.
  auto getAcc() const { return this->operandValue(1); }
  CombiningKindAttr getKindAttr() const { return this->template attr<&P::kind>(); }
  CombiningKind getKind() const { return this->template value<&P::kind>(); }
  arith::FastMathFlagsAttr getFastmathAttr() const { return this->template attr<&P::fastmath>(); }
  /// The stored flags, none when the field was cleared.
  arith::FastMathFlags getFastmath() const { return this->template value<&P::fastmath>(); }
};

template <typename RangeT>
class ReductionOpGenericAdaptor : public OpGenericAdaptor<ReductionOp, RangeT>,
                                  public ReductionOpAccessors<ReductionOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ReductionOp, RangeT>::OpGenericAdaptor;
};
using ReductionOpAdaptor = ReductionOpGenericAdaptor<ValueRange>;

/// `vector.reduction <add>, %v, %acc fastmath<fast> : vector<16xf32> into f32`: combines every element
/// of a 0-D or 1-D vector (and the optional accumulator) into one scalar of the element type. Verified:
/// rank at most 1, a kind that suits the result type. A single-element reduction canonicalizes to an
/// extraction (and the kind's arith op when there is an accumulator).
class ReductionOp
    : public Op<ReductionOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<Type>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<1>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, arith::ArithFastMathInterface::Trait,
                MaskableOpInterface::Trait, VectorUnrollOpInterface::Trait>,
      public ReductionOpAccessors<ReductionOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ReductionOpProperties;
  using Adaptor = ReductionOpAdaptor;
  using FoldAdaptor = ReductionOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.reduction"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"vector", GroupKind::Single, &constraints::kType2},
      {"acc", GroupKind::Optional, &constraints::kType3}};
  static constexpr ValueGroup kResultGroups[] = {{"dest", GroupKind::Single, &constraints::kType3}};
  static bool hasSourceElementType(ReductionOp op);
  static bool hasAccOfDestType(ReductionOp op);
  static constexpr OpPredicate<ReductionOp> kPredicates[] = {
      {&hasSourceElementType, "source operand and result have same element type"},
      {&hasAccOfDestType, "dest and acc have the same type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// Result type: the element type of `vector`, which must be a vector.
  static void build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value vector,
                    arith::FastMathFlags fastmath = arith::FastMathFlags::none);
  static void build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value vector,
                    Value acc, arith::FastMathFlags fastmath = arith::FastMathFlags::none);
  /// The main builder: a null `acc` is left out; both properties are always stored.
  static void build(OpBuilder &builder, OperationState &state, Type dest, CombiningKind kind,
                    Value vector, Value acc, arith::FastMathFlags fastmath);
  /// A null `fastmath` leaves the default to op creation.
  static void build(OpBuilder &builder, OperationState &state, Type dest, CombiningKindAttr kind,
                    Value vector, Value acc, arith::FastMathFlagsAttr fastmath);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKindAttr kind, Value vector, Value acc,
                    arith::FastMathFlagsAttr fastmath);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKind kind, Value vector, Value acc, arith::FastMathFlags fastmath);

  Value getDest() const { return getResult(); }
  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getVector().getType()); }
  MutableOperandRange getAccMutable() const { return getODSOperandsMutable(1); }
  void setKind(CombiningKind kind) const { setPropValue<&Properties::kind>(kind); }
  void setKindAttr(CombiningKindAttr kind) const { setPropAttr<&Properties::kind>(kind); }
  void setFastmath(arith::FastMathFlags flags) const { setPropValue<&Properties::fastmath>(flags); }
  void setFastmathAttr(arith::FastMathFlagsAttr flags) const {
    setPropAttr<&Properties::fastmath>(flags);
  }

  // Interface answers.
  static quarn::StringRef getFastMathAttrName() { return "fastmath"; }
  Attribute getFastMathFlagsAttr() const { return getFastmathAttr(); }
  /// An i1 vector of the reduced vector's shape (0-D for a 0-D vector).
  Type getExpectedMaskType() const;
  UnrollShape getShapeForUnroll() const;
  void getEffects(EffectList &) const {}

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.multi_reduction


class MultiDimReductionOp;

struct MultiDimReductionOpProperties {
  CombiningKindAttr kind;
  DenseI64ArrayAttr reduction_dims;
  static constexpr auto kFields = std::tuple(
      prop::required<&MultiDimReductionOpProperties::kind, prop::AsEnum<CombiningKindAttr>>(
          "kind", &constraints::kAttr5),
      prop::required<&MultiDimReductionOpProperties::reduction_dims, prop::AsI64Array>(
          "reduction_dims", &constraints::kAttr2));
};

template <typename Self> class MultiDimReductionOpAccessors : public OpAccessors<Self> {
  using P = MultiDimReductionOpProperties;

public:
  auto getSource() const { return this->operandValue(0); }
  auto getAcc() const { return this->operandValue(1); }
  CombiningKindAttr getKindAttr() const { return this->template attr<&P::kind>(); }
  CombiningKind getKind() const { return this->template value<&P::kind>(); }
  DenseI64ArrayAttr getReductionDimsAttr() const { return this->template attr<&P::reduction_dims>(); }
  quarn::ArrayRef<int64_t> getReductionDims() const {
    return this->template value<&P::reduction_dims>();
  }
};

template <typename RangeT>
class MultiDimReductionOpGenericAdaptor
    : public OpGenericAdaptor<MultiDimReductionOp, RangeT>,
      public MultiDimReductionOpAccessors<MultiDimReductionOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<MultiDimReductionOp, RangeT>::OpGenericAdaptor;
};
using MultiDimReductionOpAdaptor = MultiDimReductionOpGenericAdaptor<ValueRange>;

/// `vector.multi_reduction <add>, %src, %acc [1] : vector<4x8xf32> to vector<4xf32>`: reduces the listed
/// dimensions of a vector of rank 1 or more into the accumulator, whose type is the result's: the
/// dimensions that remain, or the element type when none does. Only membership in `reduction_dims`
/// counts. Canonicalizes to a shape cast (or extraction) and the kind's arith op when every reduced
/// dimension has size 1.
class MultiDimReductionOp
    : public Op<MultiDimReductionOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<Type>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferTypeOpInterface::Trait,
                MaskableOpInterface::Trait, VectorUnrollOpInterface::Trait>,
      public MultiDimReductionOpAccessors<MultiDimReductionOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = MultiDimReductionOpProperties;
  using Adaptor = MultiDimReductionOpAdaptor;
  using FoldAdaptor = MultiDimReductionOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.multi_reduction"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType10},
      {"acc", GroupKind::Single, &constraints::kType3}};
  static constexpr ValueGroup kResultGroups[] = {{"dest", GroupKind::Single, &constraints::kType3}};
  static bool hasDestOfAccType(MultiDimReductionOp op);
  static bool hasSourceElementType(MultiDimReductionOp op);
  static constexpr OpPredicate<MultiDimReductionOp> kPredicates[] = {
      {&hasDestOfAccType, "all of {dest, acc} have same type"},
      {&hasSourceElementType, "source operand and result have same element type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly | OpHook::Canonicalize;

  /// The reduced dimensions are the indices whose `reductionMask` entry is true.
  static void build(OpBuilder &builder, OperationState &state, Value source, Value acc,
                    quarn::ArrayRef<bool> reductionMask, CombiningKind kind);
  static void build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value source,
                    Value acc, quarn::ArrayRef<int64_t> reductionDims);
  static void build(OpBuilder &builder, OperationState &state, Type dest, CombiningKindAttr kind,
                    Value source, Value acc, DenseI64ArrayAttr reductionDims);
  static void build(OpBuilder &builder, OperationState &state, CombiningKindAttr kind, Value source,
                    Value acc, DenseI64ArrayAttr reductionDims);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKindAttr kind, Value source, Value acc,
                    DenseI64ArrayAttr reductionDims);
  static void build(OpBuilder &builder, OperationState &state, Type dest, CombiningKind kind,
                    Value source, Value acc, quarn::ArrayRef<int64_t> reductionDims);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKind kind, Value source, Value acc,
                    quarn::ArrayRef<int64_t> reductionDims);

  /// The accumulator's type; fails (silently) with fewer than two operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);
  static bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) { return lhs == rhs; }

  Value getDest() const { return getResult(); }
  VectorType getSourceVectorType() const { return quarn::cast<VectorType>(getSource().getType()); }
  void setKind(CombiningKind kind) const { setPropValue<&Properties::kind>(kind); }
  void setKindAttr(CombiningKindAttr kind) const { setPropAttr<&Properties::kind>(kind); }
  void setReductionDims(quarn::ArrayRef<int64_t> dims) const {
    setPropValue<&Properties::reduction_dims>(dims);
  }
  void setReductionDimsAttr(DenseI64ArrayAttr dims) const {
    setPropAttr<&Properties::reduction_dims>(dims);
  }
  /// One flag per source dimension, set for the reduced ones; entries naming no dimension are ignored.
  quarn::SmallVector<bool> getReductionMask() const;

  /// An i1 vector of the source's shape.
  Type getExpectedMaskType() const;
  UnrollShape getShapeForUnroll() const;
  void getEffects(EffectList &) const {}

  quarn::LogicalResult verify() const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.outerproduct


class OuterProductOp;

/// `kind` defaults to add.
struct OuterProductOpProperties {
  CombiningKindAttr kind;
  static constexpr auto kFields = std::tuple(
      prop::defaultValued<&OuterProductOpProperties::kind, prop::AsEnum<CombiningKindAttr>>(
          "kind", &constraints::kAttr5, CombiningKind::Add));
};

template <typename Self> class OuterProductOpAccessors : public OpAccessors<Self> {
  using P = OuterProductOpProperties;

public:
  auto getLhs() const { return this->operandValue(0); }
  auto getRhs() const { return this->operandValue(1); }
  /// The accumulator, or null.
  auto getAcc() const { return this->operandValue(2); }
  CombiningKindAttr getKindAttr() const { return this->template attr<&P::kind>(); }
  /// Requires the field to be set (verification guarantees it).
  CombiningKind getKind() const { return this->template value<&P::kind>(); }
};

template <typename RangeT>
class OuterProductOpGenericAdaptor
    : public OpGenericAdaptor<OuterProductOp, RangeT>,
      public OuterProductOpAccessors<OuterProductOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<OuterProductOp, RangeT>::OpGenericAdaptor;
};
using OuterProductOpAdaptor = OuterProductOpGenericAdaptor<ValueRange>;

/// `vector.outerproduct %a, %b, %acc {kind = #vector.kind<add>} : vector<4xf32>, vector<8xf32>`: the
/// outer product of two 1-D vectors (a 2-D result), or of a 1-D vector and a scalar (a 1-D result),
/// combined with the optional accumulator of the result's type under `kind`. A scalable `lhs` needs a
/// scalable `rhs`.
class OuterProductOp
    : public Op<OuterProductOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::AtLeastNOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, MaskableOpInterface::Trait>,
      public OuterProductOpAccessors<OuterProductOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = OuterProductOpProperties;
  using Adaptor = OuterProductOpAdaptor;
  using FoldAdaptor = OuterProductOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.outerproduct"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"lhs", GroupKind::Single, &constraints::kType10},
      {"rhs", GroupKind::Single, &constraints::kType3},
      {"acc", GroupKind::Optional, &constraints::kType10}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType10}};
  static bool hasLhsElementType(OuterProductOp op);
  static bool hasRhsElementType(OuterProductOp op);
  static constexpr OpPredicate<OuterProductOp> kPredicates[] = {
      {&hasLhsElementType, "lhs operand and result have same element type"},
      {&hasRhsElementType, "rhs operand and result have same element type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly;

  /// All three operands; the result type is `acc`'s and the kind the default.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc);
  /// A null `acc` or `kind` is left out (the kind then defaults to add).
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                    Value acc, CombiningKindAttr kind);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs, Value acc, CombiningKindAttr kind);
  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                    Value acc, CombiningKind kind);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs, Value acc, CombiningKind kind);

  VectorType getOperandVectorTypeLHS() const { return quarn::cast<VectorType>(getLhs().getType()); }
  Type getOperandTypeRHS() const { return getRhs().getType(); }
  VectorType getResultVectorType() const { return getType(); }
  MutableOperandRange getAccMutable() const { return getODSOperandsMutable(2); }
  void setKind(CombiningKind kind) const { setPropValue<&Properties::kind>(kind); }
  void setKindAttr(CombiningKindAttr kind) const { setPropAttr<&Properties::kind>(kind); }

  /// An i1 vector of the result's shape.
  Type getExpectedMaskType() const;
  void getEffects(EffectList &) const {}

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.fma


class FMAOp;

template <typename Self> class FMAOpAccessors : public OpAccessors<Self> {
public:
  auto getLhs() const { return this->operandValue(0); }
  auto getRhs() const { return this->operandValue(1); }
  auto getAcc() const { return this->operandValue(2); }
};

template <typename RangeT>
class FMAOpGenericAdaptor : public OpGenericAdaptor<FMAOp, RangeT>,
                            public FMAOpAccessors<FMAOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<FMAOp, RangeT>::OpGenericAdaptor;
};
using FMAOpAdaptor = FMAOpGenericAdaptor<ValueRange>;

/// `vector.fma %a, %b, %c : vector<8xf32>`: element-wise `a * b + c`, rounded once, over float vectors
/// that share one type with the result.
class FMAOp
    : public Op<FMAOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                OpTrait::OneTypedResult<VectorType>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<3>::Impl, OpTrait::OpInvariants, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait,
                VectorUnrollOpInterface::Trait, OpTrait::Elementwise, OpTrait::Scalarizable,
                OpTrait::Vectorizable, OpTrait::Tensorizable, InferTypeOpInterface::Trait>,
      public FMAOpAccessors<FMAOp> {
public:
  using Op::Op;
  using Op::build;
  using Adaptor = FMAOpAdaptor;
  using FoldAdaptor = FMAOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.fma"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"lhs", GroupKind::Single, &constraints::kType11},
      {"rhs", GroupKind::Single, &constraints::kType11},
      {"acc", GroupKind::Single, &constraints::kType11}};
  static constexpr ValueGroup kResultGroups[] = {
      {"result", GroupKind::Single, &constraints::kType11}};
  static bool hasOneType(FMAOp op);
  static constexpr OpPredicate<FMAOp> kPredicates[] = {
      {&hasOneType, "all of {lhs, rhs, acc, result} have same type"}};
  static constexpr OpHooks kHooks = OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs, Value rhs,
                    Value acc);
  /// The result type is `acc`'s.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                    Value rhs, Value acc);

  /// The type of operand #2; fails (silently) with fewer than three operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);
  static bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) { return lhs == rhs; }

  VectorType getVectorType() const { return getType(); }
  /// The shape of `lhs`.
  UnrollShape getShapeForUnroll() const;
  void getEffects(EffectList &) const {}

  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// vector.scan


class ScanOp;

/// Checks run kind, reduction_dim, inclusive.
struct ScanOpProperties {
  BoolAttr inclusive;
  CombiningKindAttr kind;
  IntegerAttr reduction_dim;
  static constexpr auto kFields = std::tuple(
      prop::required<&ScanOpProperties::inclusive, prop::AsBool>("inclusive", &constraints::kAttr8),
      prop::required<&ScanOpProperties::kind, prop::AsEnum<CombiningKindAttr>>("kind",
                                                                             &constraints::kAttr5),
      prop::required<&ScanOpProperties::reduction_dim, prop::AsInt<uint64_t>>(
          "reduction_dim", &constraints::kAttr11));
  static constexpr quarn::StringRef kDeclarationOrder[] = {"kind", "reduction_dim", "inclusive"};
};

template <typename Self> class ScanOpAccessors : public OpAccessors<Self> {
  using P = ScanOpProperties;

public:
  auto getSource() const { return this->operandValue(0); }
  auto getInitialValue() const { return this->operandValue(1); }
  BoolAttr getInclusiveAttr() const { return this->template attr<&P::inclusive>(); }
  bool getInclusive() const { return this->template value<&P::inclusive>(); }
  CombiningKindAttr getKindAttr() const { return this->template attr<&P::kind>(); }
  CombiningKind getKind() const { return this->template value<&P::kind>(); }
  IntegerAttr getReductionDimAttr() const { return this->template attr<&P::reduction_dim>(); }
  uint64_t getReductionDim() const { return this->template value<&P::reduction_dim>(); }
};

template <typename RangeT>
class ScanOpGenericAdaptor : public OpGenericAdaptor<ScanOp, RangeT>,
                             public ScanOpAccessors<ScanOpGenericAdaptor<RangeT>> {
public:
  using OpGenericAdaptor<ScanOp, RangeT>::OpGenericAdaptor;
};
using ScanOpAdaptor = ScanOpGenericAdaptor<ValueRange>;

/// `%dest, %accumulated_value = vector.scan <add>, %src, %init {inclusive = true, reduction_dim = 1 :
/// i64} : vector<4x8xf32>, vector<4xf32>`: the running combination of `source` along `reduction_dim`,
/// starting from `initial_value` (the source's shape without that dimension); also yields the last
/// accumulated value.
class ScanOp
    : public Op<ScanOp, OpTrait::ZeroRegions, OpTrait::NResults<2>::Impl, OpTrait::ZeroSuccessors,
                OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants, BytecodeOpInterface::Trait,
                ConditionallySpeculatable::Trait, OpTrait::AlwaysSpeculatableImplTrait,
                MemoryEffectOpInterface::Trait, InferTypeOpInterface::Trait, OpAsmOpInterface::Trait>,
      public ScanOpAccessors<ScanOp> {
public:
  using Op::Op;
  using Op::build;
  using Properties = ScanOpProperties;
  using Adaptor = ScanOpAdaptor;
  using FoldAdaptor = ScanOpGenericAdaptor<quarn::ArrayRef<Attribute>>;

  static constexpr quarn::StringRef getOperationName() { return "vector.scan"; }
  static constexpr ValueGroup kOperandGroups[] = {
      {"source", GroupKind::Single, &constraints::kType10},
      {"initial_value", GroupKind::Single, &constraints::kType2}};
  static constexpr ValueGroup kResultGroups[] = {
      {"dest", GroupKind::Single, &constraints::kType10},
      {"accumulated_value", GroupKind::Single, &constraints::kType2}};
  static bool hasDestOfSourceType(ScanOp op);
  static bool hasAccumulatedOfInitialType(ScanOp op);
  static constexpr OpPredicate<ScanOp> kPredicates[] = {
      {&hasDestOfSourceType, "all of {source, dest} have same type"},
      {&hasAccumulatedOfInitialType, "all of {initial_value, accumulated_value} have same type"}};
  static constexpr OpHooks kHooks = OpHook::Verify | OpHook::Assembly;

  static void build(OpBuilder &builder, OperationState &state, Type dest, Type accumulatedValue,
                    CombiningKindAttr kind, Value source, Value initialValue,
                    IntegerAttr reductionDim, BoolAttr inclusive);
  static void build(OpBuilder &builder, OperationState &state, CombiningKindAttr kind, Value source,
                    Value initialValue, IntegerAttr reductionDim, BoolAttr inclusive);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKindAttr kind, Value source, Value initialValue,
                    IntegerAttr reductionDim, BoolAttr inclusive);
  static void build(OpBuilder &builder, OperationState &state, Type dest, Type accumulatedValue,
                    CombiningKind kind, Value source, Value initialValue, uint64_t reductionDim,
                    bool inclusive);
  static void build(OpBuilder &builder, OperationState &state, CombiningKind kind, Value source,
                    Value initialValue, uint64_t reductionDim, bool inclusive);
  static void build(OpBuilder &builder, OperationState &state, TypeRange resultTypes,
                    CombiningKind kind, Value source, Value initialValue, uint64_t reductionDim,
                    bool inclusive);

  /// The types of `source` and `initial_value`; fails (silently) with fewer than two operands.
  static quarn::LogicalResult inferReturnTypes(ZolmContext *ctx, std::optional<Location> loc,
                                               ValueRange operands, DictionaryAttr attributes,
                                               PropertyRef properties, RegionRange regions,
                                               quarn::SmallVectorImpl<Type> &types);
  static bool isCompatibleReturnTypes(TypeRange lhs, TypeRange rhs) { return lhs == rhs; }

  Value getDest() const { return getOperation()->getResult(0); }
  Value getAccumulatedValue() const { return getOperation()->getResult(1); }
  VectorType getSourceType() const { return quarn::cast<VectorType>(getSource().getType()); }
  VectorType getDestType() const { return quarn::cast<VectorType>(getDest().getType()); }
  VectorType getInitialValueType() const {
    return quarn::cast<VectorType>(getInitialValue().getType());
  }
  void setInclusive(bool inclusive) const { setPropValue<&Properties::inclusive>(inclusive); }
  void setKind(CombiningKind kind) const { setPropValue<&Properties::kind>(kind); }
  void setReductionDim(uint64_t dim) const { setPropValue<&Properties::reduction_dim>(dim); }

  /// "dest" and "accumulated_value".
  void getAsmResultNames(OpAsmSetValueNameFn setNameFn) const;
  void getEffects(EffectList &) const {}

  quarn::LogicalResult verify() const;
  static quarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer) const;
};


// Building reductions for passes


/// A `vector.reduction` of `vector` (which must be a vector) under the combining kind of the atomic
/// read-modify-write `kind`, without accumulator and with no fast-math flags, created at the vector's
/// location; returns its result. For a kind without a combining kind (assign, or a number outside the
/// enumeration) it reports "Reduction operation type not supported" at `loc` and returns null.
Value getVectorReductionOp(arith::AtomicRMWKind kind, OpBuilder &builder, Location loc, Value vector);

} // namespace vector
} // namespace zolm

#endif // VECTOR_REDUCTIONOPS_H
