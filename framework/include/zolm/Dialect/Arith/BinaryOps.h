// The two-operand arith ops (see ArithOpBase.h for what they share). The
// integer ops take signless integers or index; addi, subi and muli carry
// overflow flags (`nsw`, `nuw`: the result is poison when the signed or
// unsigned operation overflows). The float ops take floats and fast-math
// flags. All fold constant operands (scalars, splats and dense constants)
// and the identities of their algebra.
#ifndef ZOLM_DIALECT_ARITH_BINARYOPS_H
#define ZOLM_DIALECT_ARITH_BINARYOPS_H

#include "zolm/Dialect/Arith/ArithOpBase.h"

namespace zolm {

// Each class here supplies only what differs between two-operand ops: a name, a hook mask, its
// folding and, for integers, range inference. The rest comes from ArithBinaryOp, whose BinaryFlags
// argument picks the property struct, the operand constraint (floats for FastMath, signless
// integers or index otherwise) and which flag accessors and builders exist. Text goes through the
// inherited parse and print, which hand the same argument to shared helpers. The classes add no
// data members; overflow and fast-math flags live in the op's properties. The trait list states
// algebra as well as interfaces, so IsCommutative is absent from subtraction and division.
class RewritePatternSet;

namespace arith {
/// arith.addi: `lhs + rhs`, wrapping modulo 2^width.
class AddIOp : public ArithBinaryOp<AddIOp, BinaryFlags::Overflow, OpTrait::IsCommutative,
                                    BytecodeOpInterface::Trait, InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.addi"; }
  // The mask goes with the members the class offers: Fold with fold, Assembly with the inherited
  // parse and print, Canonicalize with getCanonicalizationPatterns. Keep the two in step when
  // adding or removing a member.
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;
  // The adaptor presents the operands as attributes, while the op itself still gives access to the
  // operand values and flags. Flags matter to the answer: in i8, 200 + 100 is 300, which wraps to
  // 44. Under nuw that sum is poison; under nsw alone it is 44, because the signed reading is -56
  // + 100 with no overflow.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  // Reports through setResultRange instead of returning a range. Adding the interval ends is valid
  // only while nothing wraps: in unsigned i8, [0, 10] + [5, 20] gives [5, 30], but [200, 250] +
  // [10, 20] reaches 270, which wraps to 14, below the low end of 210.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.subi: `lhs - rhs`, wrapping modulo 2^width.
class SubIOp : public ArithBinaryOp<SubIOp, BinaryFlags::Overflow, BytecodeOpInterface::Trait,
                                    InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.subi"; }
  // No Canonicalize here, in contrast to addi and muli, and so no pattern member either.
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Operand order counts, so an identity valid on one side need not hold on the other: x - 0 is x,
  // but 0 - x is the negation of x. In i8, 3 - 5 wraps to 254 unsigned, which is poison under nuw,
  // yet is a plain -2 under nsw.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // The ends cross over: without wrapping, the low end is the lhs minimum minus the rhs maximum.
  // For [10, 20] - [1, 5] that gives [5, 19].
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.muli: `lhs * rhs`, the low width bits of the product.
class MulIOp : public ArithBinaryOp<MulIOp, BinaryFlags::Overflow, OpTrait::IsCommutative,
                                    BytecodeOpInterface::Trait, InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.muli"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;
  // Keeping the low bits makes the result the same for signed and unsigned operands, so one op
  // serves both; the readings differ only in when a flag makes it poison. In i8, 20 * 20 is 400,
  // kept as 144 (or -112 signed), and overflows under nsw and nuw alike.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  // With signed operands any pair of ends may give an extreme. For [-2, 3] * [-4, 5] the end
  // products are 8, -10, -12 and 15, so the range is [-12, 15].
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.andi: Bitwise and.
class AndIOp : public ArithBinaryOp<AndIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                    InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.andi"; }
  // BinaryFlags::None leaves the op with EmptyProperties, and printing passes a null flags
  // attribute marked as default.
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Two constants meet bit by bit, as in 12 & 10 = 8. All ones is the neutral operand and zero the
  // absorbing one, at whatever width the type has.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // Read unsigned, the result cannot exceed either operand, since and only clears bits.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.ori: Bitwise or.
class OrIOp : public ArithBinaryOp<OrIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                   InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.ori"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // The neutral and absorbing operands are the reverse of those of andi: x | 0 is x, and x | all
  // ones is all ones.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // Read unsigned, the result is at least as large as either operand, since or only sets bits: 12
  // | 10 = 14.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.xori: Bitwise exclusive or.
class XOrIOp : public ArithBinaryOp<XOrIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                    InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.xori"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly | OpHook::Canonicalize;
  // Equal operands cancel to zero whatever their value, and zero is neutral. Applying the same
  // mask twice restores the input: 12 ^ 10 = 6 and 6 ^ 10 = 12.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  static void getCanonicalizationPatterns(RewritePatternSet &patterns, ZolmContext *context);
  // Unlike and and or, neither operand bounds the result: 12 ^ 10 = 6 lies below both, while 4 ^ 3
  // = 7 lies above both.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.maxsi: The larger operand, read signed.
class MaxSIOp : public ArithBinaryOp<MaxSIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                     InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.maxsi"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Signedness is part of the op, not of the signless type. For the i8 bit patterns 0xFF and 0x01
  // this picks 0x01, since 0xFF reads as -1; maxui picks 0xFF.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // Both ends are signed maxima of the matching operand ends: [-5, 3] with [0, 2] gives [0, 3].
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.maxui: The larger operand, read unsigned.
class MaxUIOp : public ArithBinaryOp<MaxUIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                     InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.maxui"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // Works on unsigned ends, so an i8 value of -5 counts as 251 here.
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.minsi: The smaller operand, read signed.
class MinSIOp : public ArithBinaryOp<MinSIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                     InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.minsi"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // The neutral operand is the largest signed value, 127 in i8, and the absorbing one is -128.
  OpFoldResult fold(FoldAdaptor adaptor) const;
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.minui: The smaller operand, read unsigned.
class MinUIOp : public ArithBinaryOp<MinUIOp, BinaryFlags::None, OpTrait::IsCommutative,
                                     InferIntRangeInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.minui"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  OpFoldResult fold(FoldAdaptor adaptor) const;
  // Both ends are unsigned minima of the matching ends: [0, 10] with [5, 7] gives [0, 7].
  void inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                         SetIntRangeFn setResultRange) const;
};

/// arith.addf: IEEE `lhs + rhs`.
class AddFOp : public ArithBinaryOp<AddFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                    BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.addf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Signed zeros limit the identities: x + -0.0 is x for every number, but x + +0.0 turns -0.0
  // into +0.0.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.subf: IEEE `lhs - rhs`.
class SubFOp : public ArithBinaryOp<SubFOp, BinaryFlags::FastMath, BytecodeOpInterface::Trait,
                                    ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.subf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Here +0.0 on the right is the neutral operand, as -0.0 - +0.0 stays -0.0. x - x is not zero in
  // general: it is NaN when x is infinite or NaN.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.mulf: IEEE `lhs * rhs`.
class MulFOp : public ArithBinaryOp<MulFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                    BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.mulf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Multiplying by 1.0 keeps a number, but x * 0.0 is not a constant: it is NaN for an infinite x
  // and -0.0 for a negative finite one.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.divf: IEEE `lhs / rhs` (division by zero gives an infinity or NaN).
class DivFOp : public ArithBinaryOp<DivFOp, BinaryFlags::FastMath, BytecodeOpInterface::Trait,
                                    ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.divf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // A zero divisor yields a value and not a trap, which agrees with the always-speculatable trait
  // of the base: 1.0 / 0.0 is +infinity and 0.0 / 0.0 is NaN.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.maximumf: The larger operand; NaN if either is NaN; -0.0 < +0.0.
class MaximumFOp : public ArithBinaryOp<MaximumFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                        BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.maximumf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Negative infinity is neutral even for a NaN operand, because NaN propagates.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.minimumf: The smaller operand; NaN if either is NaN; -0.0 < +0.0.
class MinimumFOp : public ArithBinaryOp<MinimumFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                        BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.minimumf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.maxnumf: The larger operand; a NaN operand yields the other one.
class MaxNumFOp : public ArithBinaryOp<MaxNumFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                       BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.maxnumf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Here NaN is the neutral operand. Negative infinity is not, since paired with NaN it gives
  // negative infinity, not NaN.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

/// arith.minnumf: The smaller operand; a NaN operand yields the other one.
class MinNumFOp : public ArithBinaryOp<MinNumFOp, BinaryFlags::FastMath, OpTrait::IsCommutative,
                                       BytecodeOpInterface::Trait, ArithFastMathInterface::Trait> {
public:
  using ArithBinaryOp::ArithBinaryOp;
  using ArithBinaryOp::build;
  static constexpr quarn::StringRef getOperationName() { return "arith.minnumf"; }
  static constexpr OpHooks kHooks = OpHook::Fold | OpHook::Assembly;
  // Differs from minimumf just where NaN meets a number: for NaN and 2.0 this gives 2.0 and
  // minimumf gives NaN, so the two cannot share that fold.
  OpFoldResult fold(FoldAdaptor adaptor) const;
};

} // namespace arith
} // namespace zolm

#endif // ZOLM_DIALECT_ARITH_BINARYOPS_H
