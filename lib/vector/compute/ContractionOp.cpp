// vector.contract: builders and the assembly form, whose leading dictionary carries the maps, the
// iterator types (as strings), the kind and non-default flags.
#include "vector/VectorOps.h"

#include "zolm/IR/OpImplementation.h"

#include <array>

namespace zolm {
namespace vector {

namespace {
// The names that `print` moves into the leading dictionary and leaves out of the trailing one.
// Using one list for both keeps an attribute from being printed twice.
constexpr std::array<quarn::StringRef, 4> kTraitAttrNames = {"indexing_maps", "iterator_types", "kind",
                                                             "fastmath"};

bool isTraitAttrName(quarn::StringRef name) {
  for (quarn::StringRef traitName : kTraitAttrNames)
    if (traitName == name) return true;
  return false;
}
} // namespace

// The view stays valid for the whole run because the array has static storage.
quarn::ArrayRef<quarn::StringRef> ContractionOp::getTraitAttrNames() { return kTraitAttrNames; }


// Builders


void ContractionOp::build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                          quarn::ArrayRef<quarn::SmallVector<AffineExpr, 4>> indexingExprs,
                          quarn::ArrayRef<IteratorType> iteratorTypes) {
  // The operand order lhs, rhs, acc is fixed; `parse` adds its operands the same way, with masks
  // after them.
  state.addOperands({lhs, rhs, acc});
  Properties &props = state.getOrAddProperties<Properties>();
  // For a matrix product the lists are {i, k}, {k, j}, {i, j}: one per operand, in operand order.
  // This overload sets neither kind nor fastmath, so both keep what the fresh properties hold.
  props.indexing_maps = builder.getAffineMapArrayAttr(
      AffineMap::inferFromExprList(indexingExprs, builder.getContext()));
  quarn::SmallVector<Attribute, 4> types;
  types.reserve(iteratorTypes.size());
  for (IteratorType type : iteratorTypes) types.push_back(IteratorTypeAttr::get(builder.getContext(), type));
  props.iterator_types = builder.getArrayAttr(types);
  // The result is the updated accumulator, so it takes the accumulator's type.
  state.addTypes(acc.getType());
}

void ContractionOp::build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                          ArrayAttr indexingMaps, ArrayAttr iteratorTypes) {
  // Callers that name no kind get a plain sum without fast-math flags.
  build(builder, state, lhs, rhs, acc, indexingMaps, iteratorTypes, CombiningKind::Add,
        arith::FastMathFlags::none);
}

void ContractionOp::build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs, Value acc,
                          ArrayAttr indexingMaps, ArrayAttr iteratorTypes, CombiningKind kind,
                          arith::FastMathFlags fastmath) {
  state.addOperands({lhs, rhs, acc});
  Properties &props = state.getOrAddProperties<Properties>();
  props.indexing_maps = indexingMaps;
  props.iterator_types = iteratorTypes;
  props.kind = CombiningKindAttr::get(builder.getContext(), kind);
  // Default flags leave the property untouched here, while the overloads that take result types
  // store an explicit `none`. `print` omits an explicit `none`, so both read alike in the
  // assembly.
  if (fastmath != arith::FastMathFlags::none)
    props.fastmath = arith::FastMathFlagsAttr::get(builder.getContext(), fastmath);
  state.addTypes(acc.getType());
}

void ContractionOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs,
                          Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                          CombiningKindAttr kind, arith::FastMathFlagsAttr fastmath) {
  build(builder, state, TypeRange(resultType), lhs, rhs, acc, indexingMaps, iteratorTypes, kind,
        fastmath);
}

// The result types are taken as given and not compared with the accumulator here; `verify` does
// that.
void ContractionOp::build(OpBuilder &, OperationState &state, TypeRange resultTypes, Value lhs,
                          Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                          CombiningKindAttr kind, arith::FastMathFlagsAttr fastmath) {
  state.addOperands({lhs, rhs, acc});
  Properties &props = state.getOrAddProperties<Properties>();
  props.indexing_maps = indexingMaps;
  props.iterator_types = iteratorTypes;
  // A null attribute means "not given" and leaves the property as the record was created.
  if (kind) props.kind = kind;
  if (fastmath) props.fastmath = fastmath;
  state.addTypes(resultTypes);
}

void ContractionOp::build(OpBuilder &builder, OperationState &state, Type resultType, Value lhs,
                          Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                          CombiningKind kind, arith::FastMathFlags fastmath) {
  build(builder, state, TypeRange(resultType), lhs, rhs, acc, indexingMaps, iteratorTypes, kind,
        fastmath);
}

void ContractionOp::build(OpBuilder &builder, OperationState &state, TypeRange resultTypes, Value lhs,
                          Value rhs, Value acc, ArrayAttr indexingMaps, ArrayAttr iteratorTypes,
                          CombiningKind kind, arith::FastMathFlags fastmath) {
  build(builder, state, resultTypes, lhs, rhs, acc, indexingMaps, iteratorTypes,
        CombiningKindAttr::get(builder.getContext(), kind),
        arith::FastMathFlagsAttr::get(builder.getContext(), fastmath));
}


// Assembly


quarn::ParseResult ContractionOp::parse(OpAsmParser &parser, OperationState &state) {
  ZolmContext *ctx = parser.getContext();
  // Taken before the leading dictionary, so errors about its entries point at its start and not at
  // the operands behind it.
  SMLoc loc = parser.getCurrentLocation();
  DictionaryAttr traits;
  if (parser.parseAttribute(traits)) return quarn::failure();

  OpAsmParser::UnresolvedOperand lhs, rhs, acc;
  if (parser.parseOperand(lhs) || parser.parseComma() || parser.parseOperand(rhs) ||
      parser.parseComma() || parser.parseOperand(acc))
    return quarn::failure();
  // Masks follow the accumulator without types of their own. They can be resolved only once the
  // lhs and rhs types are known, so they wait here until the end.
  quarn::SmallVector<OpAsmParser::UnresolvedOperand, 2> masks;
  if (quarn::succeeded(parser.parseOptionalComma()) && parser.parseOperandList(masks))
    return quarn::failure();
  // Checked below, once the leading entries have joined it.
  if (parser.parseOptionalAttrDict(state.attributes)) return quarn::failure();

  if (parser.parseColon()) return quarn::failure();
  SMLoc typesLoc = parser.getCurrentLocation();
  quarn::SmallVector<Type, 2> types;
  Type resultType;
  if (parser.parseTypeList(types) || parser.parseKeyword("into") || parser.parseType(resultType))
    return quarn::failure();
  // Guards the reads of `types[0]` and `types[1]` below.
  if (types.size() < 2)
    return parser.emitError(typesLoc) << "expected the types of both lhs and rhs before 'into'";
  // The syntax writes one type after `into`, and it serves both the accumulator and the result. In
  // `%a, %b, %c : vector<2x3xf32>, vector<3x4xf32> into vector<2x4xf32>`, `%c` is resolved as
  // vector<2x4xf32>.
  if (parser.resolveOperand(lhs, types[0], state.operands) ||
      parser.resolveOperand(rhs, types[1], state.operands) ||
      parser.resolveOperand(acc, resultType, state.operands))
    return quarn::failure();
  state.addTypes(resultType);

  // The leading entries join the trailing ones; a name given in both takes the leading value.
  NamedAttrList &attrs = state.attributes;
  for (const NamedAttribute &attr : traits.getValue()) attrs.set(attr.getName(), attr.getValue());
  // The lookup runs on the merged list, so iterator types written in the trailing dictionary count
  // too. A missing entry and one that is no array get the same error.
  auto iteratorTypes = quarn::dyn_cast_or_null<ArrayAttr>(attrs.get("iterator_types"));
  if (!iteratorTypes)
    return parser.emitError(loc) << "expected " << StringAttr::get(ctx, "iterator_types")
                                 << " array attribute";
  quarn::SmallVector<Attribute, 4> iterators;
  iterators.reserve(iteratorTypes.size());
  // The assembly spells iterator types as strings, but the op stores `IteratorTypeAttr` elements,
  // which the dimension queries look for. `print` does the reverse.
  for (Attribute element : iteratorTypes) {
    auto keyword = quarn::dyn_cast<StringAttr>(element);
    if (!keyword)
      return parser.emitError(loc) << "expected iterator_type as a string, but got " << element;
    std::optional<IteratorType> type;
    if (keyword.getValue() == "parallel") type = IteratorType::Parallel;
    else if (keyword.getValue() == "reduction") type = IteratorType::Reduction;
    if (!type) return parser.emitError(loc) << "unexpected iterator_type (" << keyword.getValue() << ")";
    iterators.push_back(IteratorTypeAttr::get(ctx, *type));
  }
  // Replaces the strings before the attribute check below and before op creation reads the list.
  attrs.set("iterator_types", ArrayAttr::get(ctx, iterators));
  // A text without a kind means a sum, as in the short builder. The default is written out because
  // `verify` rejects an op whose kind is null.
  if (!attrs.get("kind")) attrs.set("kind", CombiningKindAttr::get(ctx, CombiningKind::Add));
  // A property of the wrong kind would otherwise be dropped silently when the op is created.
  auto emitError = [&]() -> InFlightDiagnostic {
    InFlightDiagnostic diag = parser.emitError(loc);
    diag << "'" << state.name.getStringRef() << "' op ";
    return diag;
  };
  if (quarn::failed(verifyInherentAttrs(state.name, attrs, emitError))) return quarn::failure();

  // Unmasked contractions are complete here with three operands.
  if (masks.empty()) return quarn::success();
  if (masks.size() != 2)
    return parser.emitError(parser.getNameLoc()) << "expected zero or exactly 2 vector mask operands";
  auto lhsType = quarn::dyn_cast<VectorType>(types[0]);
  auto rhsType = quarn::dyn_cast<VectorType>(types[1]);
  if (!lhsType || !rhsType)
    return parser.emitError(parser.getNameLoc()) << "expected vector lhs and rhs types for mask operands";
  // A mask type is derived from its operand: the shape and scalable flags stay and the element
  // becomes i1. An lhs of vector<[4]x3xf32> gives a mask of vector<[4]x3xi1>.
  Type i1 = IntegerType::get(ctx, 1);
  VectorType lhsMask = VectorType::get(lhsType.getShape(), i1, lhsType.getScalableDims());
  VectorType rhsMask = VectorType::get(rhsType.getShape(), i1, rhsType.getScalableDims());
  // The first mask belongs to lhs and the second to rhs, appended as operands 3 and 4.
  return quarn::ParseResult(quarn::success(!(parser.resolveOperand(masks[0], lhsMask, state.operands) ||
                                             parser.resolveOperand(masks[1], rhsMask, state.operands))));
}

void ContractionOp::print(OpAsmPrinter &printer) const {
  ZolmContext *ctx = getContext();
  quarn::ArrayRef<NamedAttribute> attrs = getOperation()->getAttrs();
  quarn::SmallVector<NamedAttribute, 4> leading;
  for (const NamedAttribute &attr : attrs) {
    quarn::StringRef name = attr.getNameStr();
    // Other attributes stay in `attrs` and are printed in the trailing dictionary.
    if (!isTraitAttrName(name)) continue;
    if (name == "iterator_types") {
      auto types = quarn::dyn_cast<ArrayAttr>(attr.getValue());
      // An op that has not passed verification may hold something else here. It is printed as it
      // stands so that such an op can still be dumped.
      if (!types) {
        leading.push_back(attr);
        continue;
      }
      quarn::SmallVector<Attribute, 4> keywords;
      keywords.reserve(types.size());
      // Turns the stored elements back into the strings that `parse` expects, such as ["parallel",
      // "reduction"]. An element of another kind is kept unchanged.
      for (Attribute element : types) {
        auto type = quarn::dyn_cast_or_null<IteratorTypeAttr>(element);
        keywords.push_back(type ? Attribute(StringAttr::get(ctx, stringifyIteratorType(type.getValue())))
                                : element);
      }
      leading.emplace_back(attr.getName(), ArrayAttr::get(ctx, keywords));
    } else if (name == "fastmath") {
      auto flags = quarn::dyn_cast<arith::FastMathFlagsAttr>(attr.getValue());
      // Flags of `none` are skipped here and are also elided from the trailing dictionary, so the
      // default appears nowhere in the text. A value of the wrong kind stays visible.
      if (!flags || flags.getValue() != arith::FastMathFlags::none) leading.push_back(attr);
    } else {
      leading.push_back(attr);
    }
  }
  // Printed even when empty, because `parse` requires a dictionary before the operands.
  printer << ' ' << Attribute(DictionaryAttr::get(ctx, leading)) << ' ';
  printer << getLhs() << ", " << getRhs() << ", " << getAcc();
  // Elides by name, whether or not the entry was put into `leading`.
  printer.printOptionalAttrDict(attrs, kTraitAttrNames);
  printer << " : " << getLhs().getType() << ", " << getRhs().getType() << " into " << getType();
}

} // namespace vector
} // namespace zolm
