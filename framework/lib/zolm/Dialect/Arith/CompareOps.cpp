// arith.cmpi and arith.cmpf.

#include "zolm/Dialect/Arith/CompareOps.h"

#include "ConstantFolding.h"
#include "IntRangeInference.h"

#include "zolm/IR/OpImplementation.h"

namespace zolm {
namespace arith {

// Derives the result type of a comparison from its operand type, for the builders and the parser
// alike: vector<4xi32> gives vector<4xi1> with the scalable dimensions carried over, and i32 gives
// i1. Any type that is not a vector or tensor falls through to plain i1.
Type getI1SameShape(Type type) {
  Type i1 = IntegerType::get(type.getContext(), 1);
  if (auto vector = quarn::dyn_cast<VectorType>(type))
    return VectorType::get(vector.getShape(), i1, vector.getScalableDims());
  if (auto tensor = quarn::dyn_cast<RankedTensorType>(type))
    return RankedTensorType::get(tensor.getShape(), i1);
  if (quarn::isa<UnrankedTensorType>(type)) return UnrankedTensorType::get(i1);
  return i1;
}

namespace {
/// The result of a comparison decided for every element.
Attribute boolOfType(Type type, bool value) {
  // Without a static shape the number of elements is unknown and no dense constant can be formed.
  // The null attribute then leaves the comparison unfolded, even though its answer is known.
  if (auto shaped = quarn::dyn_cast<ShapedType>(type)) {
    if (!shaped.hasRank() || !shaped.hasStaticShape()) return Attribute();
    return DenseElementsAttr::get(shaped, value);
  }
  return BoolAttr::get(type.getContext(), value);
}

/// `pred, lhs, rhs (fastmath<...>)? attr-dict : type`, the predicate a keyword.
template <typename PredT>
quarn::ParseResult parseCompare(OpAsmParser &parser, OperationState &state,
                                std::optional<PredT> (*symbolize)(quarn::StringRef),
                                bool hasFastMath) {
  // Taken before the keyword is read, so that an unknown predicate is reported at the keyword and
  // not after it.
  SMLoc loc = parser.getCurrentLocation();
  quarn::StringRef keyword;
  if (parser.parseKeyword(&keyword)) return quarn::failure();
  std::optional<PredT> predicate = symbolize(keyword);
  if (!predicate)
    return parser.emitError(loc) << "unknown comparison predicate '" << keyword << "'";
  OpAsmParser::UnresolvedOperand lhs, rhs;
  if (parser.parseComma() || parser.parseOperand(lhs) || parser.parseComma() ||
      parser.parseOperand(rhs))
    return quarn::failure();
  // Comparisons without flags never look for the keyword, so a `fastmath` written on cmpi is left
  // in the input and the steps below fail on it.
  if (hasFastMath && quarn::succeeded(parser.parseOptionalKeyword("fastmath"))) {
    FastMathFlagsAttr flags;
    if (parser.parseCustomAttributeWithFallback(flags)) return quarn::failure();
    state.addAttribute("fastmath", flags);
  }
  Type type;
  if (parser.parseOptionalAttrDict(state.attributes) || parser.parseColonType(type) ||
      parser.resolveOperand(lhs, type, state.operands) ||
      parser.resolveOperand(rhs, type, state.operands))
    return quarn::failure();
  // The predicate is stored as a 64-bit integer attribute holding the enum's value, not as the
  // keyword that was parsed.
  state.addAttribute("predicate", IntegerAttr::get(IntegerType::get(parser.getContext(), 64),
                                                   int64_t(*predicate)));
  // The text names only the operand type, and the result type follows from it: `slt, %a, %b :
  // vector<4xi32>` yields vector<4xi1>.
  state.addTypes(getI1SameShape(type));
  return quarn::success();
}

void printCompare(Operation *op, OpAsmPrinter &printer, quarn::StringRef keyword,
                  FastMathFlagsAttr flags) {
  printer << ' ' << keyword << ", " << op->getOperand(0) << ", " << op->getOperand(1);
  // cmpi passes a null attribute and cmpf may carry flags of none. Both print nothing, which the
  // parser accepts because the keyword is optional.
  if (flags && flags.getValue() != FastMathFlags::none) {
    printer << " fastmath";
    printer.printStrippedAttrOrType(flags);
  }
  printer.printOptionalAttrDict(op->getDiscardableAttrDictionary().getValue());
  // This is the operand type, not the i1 result type, because parseCompare resolves both operands
  // with it and recomputes the result.
  printer << " : " << op->getOperand(0).getType();
}
} // namespace


// cmpi


void CmpIOp::build(OpBuilder &, OperationState &state, CmpIPredicate predicate, Value lhs,
                   Value rhs) {
  state.addOperands({lhs, rhs});
  // The predicate is a property, so it is set on the typed Properties struct and not added to the
  // attribute list as the parser does.
  setPropertyValue<&Properties::predicate>(state.getOrAddProperties<Properties>(),
                                           state.getContext(), predicate);
  state.addTypes(getI1SameShape(lhs.getType()));
}

OpFoldResult CmpIOp::fold(FoldAdaptor adaptor) const {
  CmpIPredicate predicate = getPredicate();
  Type type = getResult().getType();
  // cmpi(c0, c1)
  if (Attribute folded = detail::constFoldBinaryOp<quarn::APInt, quarn::APInt>(
          adaptor.getOperands(), type, [&](const quarn::APInt &a, const quarn::APInt &b) {
            // The value is one bit wide to match the i1 elements of the result type. For dense
            // operands this runs on each pair: slt on [1, 5] and [3, 2] gives [true, false].
            return std::optional<quarn::APInt>(quarn::APInt(1, applyCmpPredicate(predicate, a, b)));
          }))
    return folded;
  // cmpi(x, x): true for the predicates that admit equality
  if (getLhs() == getRhs()) {
    // Both operands are the same value, so the answer needs no constant: only equality matters,
    // and signedness plays no part. boolOfType may still return null for a dynamic shape, in which
    // case the op remains.
    switch (predicate) {
    case CmpIPredicate::eq:
    case CmpIPredicate::sle:
    case CmpIPredicate::sge:
    case CmpIPredicate::ule:
    case CmpIPredicate::uge:
      return boolOfType(type, true);
    case CmpIPredicate::ne:
    case CmpIPredicate::slt:
    case CmpIPredicate::sgt:
    case CmpIPredicate::ult:
    case CmpIPredicate::ugt:
      return boolOfType(type, false);
    }
  }
  return {};
}

quarn::ParseResult CmpIOp::parse(OpAsmParser &parser, OperationState &state) {
  return parseCompare<CmpIPredicate>(parser, state, &symbolizeCmpIPredicate, false);
}

void CmpIOp::print(OpAsmPrinter &printer) const {
  printCompare(getOperation(), printer, stringifyCmpIPredicate(getPredicate()),
               FastMathFlagsAttr());
}

// Needs one range for each operand. When inferCmp returns no range, the result is not reported at
// all.
void CmpIOp::inferResultRanges(quarn::ArrayRef<ConstantIntRanges> argRanges,
                               SetIntRangeFn setResultRange) const {
  if (argRanges.size() != 2) return;
  if (std::optional<ConstantIntRanges> ranges =
          detail::inferCmp(getPredicate(), argRanges[0], argRanges[1]))
    setResultRange(getResult(), *ranges);
}


// cmpf


void CmpFOp::build(OpBuilder &, OperationState &state, CmpFPredicate predicate, Value lhs,
                   Value rhs, FastMathFlags flags) {
  state.addOperands({lhs, rhs});
  Properties &properties = state.getOrAddProperties<Properties>();
  setPropertyValue<&Properties::predicate>(properties, state.getContext(), predicate);
  // The flags attribute is set even when flags is none, so printCompare tests the value as well as
  // the pointer.
  properties.fastmath = FastMathFlagsAttr::get(state.getContext(), flags);
  state.addTypes(getI1SameShape(lhs.getType()));
}

OpFoldResult CmpFOp::fold(FoldAdaptor adaptor) const {
  CmpFPredicate predicate = getPredicate();
  // These predicates are decided before the operands are looked at, so they fold with non-constant
  // operands too.
  Type type = getResult().getType();
  // The two predicates that ignore their operands.
  if (predicate == CmpFPredicate::AlwaysFalse) return boolOfType(type, false);
  if (predicate == CmpFPredicate::AlwaysTrue) return boolOfType(type, true);
  // cmpf(c0, c1)
  return detail::constFoldBinaryOp<quarn::APFloat, quarn::APInt>(
      adaptor.getOperands(), type, [&](const quarn::APFloat &a, const quarn::APFloat &b) {
        // The inputs are floats but the result is a one-bit integer, hence the two different
        // element types of the helper. There is no shortcut for equal operands as in cmpi, because
        // a NaN does not compare equal to itself.
        return std::optional<quarn::APInt>(quarn::APInt(1, applyCmpPredicate(predicate, a, b)));
      });
}

quarn::ParseResult CmpFOp::parse(OpAsmParser &parser, OperationState &state) {
  return parseCompare<CmpFPredicate>(parser, state, &symbolizeCmpFPredicate, true);
}

void CmpFOp::print(OpAsmPrinter &printer) const {
  printCompare(getOperation(), printer, stringifyCmpFPredicate(getPredicate()), getFastmathAttr());
}

} // namespace arith
} // namespace zolm
