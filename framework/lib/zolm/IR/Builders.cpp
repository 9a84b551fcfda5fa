// Type, attribute and op builders

#include "zolm/IR/Builders.h"

#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/IRMapping.h"
#include "zolm/IR/OpFoldResult.h"

#include <string>

using namespace zolm;


// Types


IndexType Builder::getIndexType() { return IndexType::get(context); }
IntegerType Builder::getI1Type() { return IntegerType::get(context, 1); }
IntegerType Builder::getI8Type() { return IntegerType::get(context, 8); }
IntegerType Builder::getI16Type() { return IntegerType::get(context, 16); }
IntegerType Builder::getI32Type() { return IntegerType::get(context, 32); }
IntegerType Builder::getI64Type() { return IntegerType::get(context, 64); }
IntegerType Builder::getIntegerType(unsigned width) { return IntegerType::get(context, width); }
IntegerType Builder::getIntegerType(unsigned width, bool isSigned) {
  return IntegerType::get(context, width,
                          isSigned ? IntegerType::Signed : IntegerType::Unsigned);
}
FloatType Builder::getF16Type() { return Float16Type::get(context); }
FloatType Builder::getBF16Type() { return BFloat16Type::get(context); }
FloatType Builder::getF32Type() { return Float32Type::get(context); }
FloatType Builder::getF64Type() { return Float64Type::get(context); }
NoneType Builder::getNoneType() { return NoneType::get(context); }

FunctionType Builder::getFunctionType(TypeRange inputs, TypeRange results) {
  quarn::SmallVector<Type, 4> inputList(inputs.begin(), inputs.end());
  quarn::SmallVector<Type, 4> resultList(results.begin(), results.end());
  return FunctionType::get(context, inputList, resultList);
}


// Attributes


IntegerAttr Builder::getI64IntegerAttr(int64_t value) {
  return IntegerAttr::get(getI64Type(), value);
}
IntegerAttr Builder::getI32IntegerAttr(int32_t value) {
  return IntegerAttr::get(getI32Type(), value);
}
IntegerAttr Builder::getI16IntegerAttr(int16_t value) {
  return IntegerAttr::get(getI16Type(), value);
}
IntegerAttr Builder::getI8IntegerAttr(int8_t value) { return IntegerAttr::get(getI8Type(), value); }
IntegerAttr Builder::getIntegerAttr(Type type, int64_t value) {
  return IntegerAttr::get(type, value);
}
IntegerAttr Builder::getIntegerAttr(Type type, const quarn::APInt &value) {
  return IntegerAttr::get(type, value);
}
IntegerAttr Builder::getIndexAttr(int64_t value) { return IntegerAttr::get(getIndexType(), value); }
BoolAttr Builder::getBoolAttr(bool value) { return BoolAttr::get(context, value); }
StringAttr Builder::getStringAttr(quarn::StringRef value) { return StringAttr::get(context, value); }
UnitAttr Builder::getUnitAttr() { return UnitAttr::get(context); }
FloatAttr Builder::getFloatAttr(Type type, double value) { return FloatAttr::get(type, value); }
FloatAttr Builder::getFloatAttr(Type type, const quarn::APFloat &value) {
  return FloatAttr::get(type, value);
}
FloatAttr Builder::getF32FloatAttr(float value) {
  return FloatAttr::get(getF32Type(), quarn::APFloat(value));
}
FloatAttr Builder::getF64FloatAttr(double value) { return FloatAttr::get(getF64Type(), value); }
TypeAttr Builder::getTypeAttr(Type type) { return TypeAttr::get(type); }
ArrayAttr Builder::getArrayAttr(quarn::ArrayRef<Attribute> values) {
  return ArrayAttr::get(context, values);
}

ArrayAttr Builder::getI64ArrayAttr(quarn::ArrayRef<int64_t> values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (int64_t value : values)
    attrs.push_back(getI64IntegerAttr(value));
  return getArrayAttr(attrs);
}

ArrayAttr Builder::getI32ArrayAttr(quarn::ArrayRef<int32_t> values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (int32_t value : values)
    attrs.push_back(getI32IntegerAttr(value));
  return getArrayAttr(attrs);
}

ArrayAttr Builder::getBoolArrayAttr(quarn::ArrayRef<bool> values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (bool value : values)
    attrs.push_back(getBoolAttr(value));
  return getArrayAttr(attrs);
}

ArrayAttr Builder::getStrArrayAttr(quarn::ArrayRef<quarn::StringRef> values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (quarn::StringRef value : values)
    attrs.push_back(getStringAttr(value));
  return getArrayAttr(attrs);
}

ArrayAttr Builder::getTypeArrayAttr(TypeRange values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (Type value : values)
    attrs.push_back(getTypeAttr(value));
  return getArrayAttr(attrs);
}

ArrayAttr Builder::getAffineMapArrayAttr(quarn::ArrayRef<AffineMap> values) {
  quarn::SmallVector<Attribute, 8> attrs;
  attrs.reserve(values.size());
  for (AffineMap value : values)
    attrs.push_back(getAffineMapAttr(value));
  return getArrayAttr(attrs);
}

DenseI64ArrayAttr Builder::getDenseI64ArrayAttr(quarn::ArrayRef<int64_t> values) {
  return DenseI64ArrayAttr::get(context, values);
}
DenseI32ArrayAttr Builder::getDenseI32ArrayAttr(quarn::ArrayRef<int32_t> values) {
  return DenseI32ArrayAttr::get(context, values);
}
DenseBoolArrayAttr Builder::getDenseBoolArrayAttr(quarn::ArrayRef<bool> values) {
  return DenseBoolArrayAttr::get(context, values);
}
AffineMapAttr Builder::getAffineMapAttr(AffineMap map) { return AffineMapAttr::get(map); }
DictionaryAttr Builder::getDictionaryAttr(quarn::ArrayRef<NamedAttribute> values) {
  return DictionaryAttr::get(context, values);
}
NamedAttribute Builder::getNamedAttr(quarn::StringRef name, Attribute value) {
  return NamedAttribute(getStringAttr(name), value);
}

/// The scalar `value` (0 or 1) of an integer, index or float type, or null.
static TypedAttr getScalarConstant(Type type, int64_t value) {
  if (quarn::isa<IndexType, IntegerType>(type))
    return IntegerAttr::get(type, value);
  if (auto floatType = quarn::dyn_cast<FloatType>(type))
    return FloatAttr::get(type, static_cast<double>(value));
  return TypedAttr();
}

static TypedAttr getSplatConstant(Type type, int64_t value) {
  if (TypedAttr scalar = getScalarConstant(type, value))
    return scalar;
  // Splats need a static shape of int, index or float elements.
  if (!quarn::isa<VectorType, RankedTensorType>(type))
    return TypedAttr();
  auto shaped = quarn::cast<ShapedType>(type);
  TypedAttr element = getScalarConstant(shaped.getElementType(), value);
  if (!element)
    return TypedAttr();
  DenseElementsAttr splat = DenseElementsAttr::get(shaped, Attribute(element));
  return splat ? quarn::cast<TypedAttr>(Attribute(splat)) : TypedAttr();
}

TypedAttr Builder::getZeroAttr(Type type) { return getSplatConstant(type, 0); }
TypedAttr Builder::getOneAttr(Type type) { return getSplatConstant(type, 1); }


// Locations, affine expressions and maps


Location Builder::getUnknownLoc() { return UnknownLoc::get(context); }
Location Builder::getFileLineColLoc(StringAttr filename, unsigned line, unsigned column) {
  return FileLineColLoc::get(filename, line, column);
}
Location Builder::getFusedLoc(quarn::ArrayRef<Location> locations, Attribute metadata) {
  return FusedLoc::get(locations, metadata, context);
}
Location Builder::getNameLoc(quarn::StringRef name) { return NameLoc::get(getStringAttr(name)); }

AffineExpr Builder::getAffineDimExpr(unsigned position) {
  return zolm::getAffineDimExpr(position, context);
}
AffineExpr Builder::getAffineSymbolExpr(unsigned position) {
  return zolm::getAffineSymbolExpr(position, context);
}
AffineExpr Builder::getAffineConstantExpr(int64_t constant) {
  return zolm::getAffineConstantExpr(constant, context);
}
AffineMap Builder::getEmptyAffineMap() { return AffineMap::get(context); }
AffineMap Builder::getConstantAffineMap(int64_t value) {
  return AffineMap::getConstantMap(value, context);
}
AffineMap Builder::getMultiDimIdentityMap(unsigned rank) {
  return AffineMap::getMultiDimIdentityMap(rank, context);
}
AffineMap Builder::getDimIdentityMap() {
  return AffineMap::get(1, 0, getAffineDimExpr(0));
}


// OpBuilder


OpBuilder::Listener::~Listener() = default;
void OpBuilder::Listener::notifyOperationInserted(Operation *, InsertPoint) {}
void OpBuilder::Listener::notifyBlockInserted(Block *, Region *, Region::iterator) {}
void OpBuilder::Listener::notifyOperationErased(Operation *) {}

OpBuilder::OpBuilder(Region *region, Listener *listener)
    : OpBuilder(region->getContext(), listener) {
  if (!region->empty())
    setInsertionPointToStart(&region->front());
}

OpBuilder::OpBuilder(Operation *op, Listener *listener) : OpBuilder(op->getContext(), listener) {
  setInsertionPoint(op);
}

/// The context of a block: through its parent op, or through its ops.
static ZolmContext *getBlockContext(Block *block) {
  if (Operation *parent = block->getParentOp())
    return parent->getContext();
  assert(!block->empty() && "a detached empty block has no context");
  return block->front().getContext();
}

OpBuilder::OpBuilder(Block *block, Block::iterator point, Listener *listener)
    : OpBuilder(getBlockContext(block), listener) {
  setInsertionPoint(block, point);
}

OpBuilder OpBuilder::atBlockBegin(Block *block, Listener *listener) {
  return OpBuilder(block, block->begin(), listener);
}

OpBuilder OpBuilder::atBlockEnd(Block *block, Listener *listener) {
  return OpBuilder(block, block->end(), listener);
}

OpBuilder OpBuilder::atBlockTerminator(Block *block, Listener *listener) {
  return OpBuilder(block, block->getTerminator()->getIterator(), listener);
}

void OpBuilder::setInsertionPointAfterValue(Value value) {
  if (Operation *op = value.getDefiningOp()) {
    setInsertionPointAfter(op);
    return;
  }
  setInsertionPointToStart(BlockArgument(value).getOwner());
}

Block *OpBuilder::createBlock(Region *parent, Region::iterator insertPt, TypeRange argTypes,
                              quarn::ArrayRef<Location> locs) {
  assert((locs.empty() || locs.size() == argTypes.size()) && "one location per argument");
  if (insertPt == Region::iterator())
    insertPt = parent->end();
  Block *newBlock = new Block();
  for (size_t i = 0, e = argTypes.size(); i < e; ++i)
    newBlock->addArgument(argTypes[i], locs.empty() ? getUnknownLoc() : locs[i]);
  parent->insert(insertPt, newBlock);
  setInsertionPointToEnd(newBlock);
  if (listener)
    listener->notifyBlockInserted(newBlock, nullptr, Region::iterator());
  return newBlock;
}

Block *OpBuilder::createBlock(Block *insertBefore, TypeRange argTypes,
                              quarn::ArrayRef<Location> locs) {
  assert(insertBefore->getParent() && "the block must be in a region");
  return createBlock(insertBefore->getParent(), Region::iterator(insertBefore), argTypes, locs);
}

Operation *OpBuilder::insert(Operation *op) {
  if (block) {
    block->insert(insertPoint, op);
    if (listener)
      listener->notifyOperationInserted(op, InsertPoint());
  }
  return op;
}

Operation *OpBuilder::create(const OperationState &state) {
  return insert(Operation::create(state));
}

Operation *OpBuilder::create(Location loc, StringAttr opName, ValueRange operands,
                             TypeRange types, quarn::ArrayRef<NamedAttribute> attributes) {
  OperationState state(loc, OperationName(opName.getValue(), context), operands, types,
                       attributes);
  return create(state);
}

void OpBuilder::reportUnregisteredOp(quarn::StringRef opName) {
  std::string text = "Building op `" + opName.str() +
                     "` but it isn't known in this ZolmContext: the dialect may not be loaded "
                     "or this operation hasn't been added by the dialect";
  quarn::report_fatal_error(text);
}

void OpBuilder::createOrFoldImpl(OperationState &state, quarn::SmallVectorImpl<Value> &results) {
  Operation *op = Operation::create(state);
  if (block)
    block->insert(insertPoint, op);
  size_t before = results.size();
  if (quarn::succeeded(tryFold(op, results))) {
    // The fold gave replacement values: the new op is not needed.
    op->erase();
    return;
  }
  results.resize(before);
  results.append(op->getResults().begin(), op->getResults().end());
  if (block && listener)
    listener->notifyOperationInserted(op, InsertPoint());
}

quarn::LogicalResult OpBuilder::tryFold(Operation *op, quarn::SmallVectorImpl<Value> &results) {
  quarn::SmallVector<OpFoldResult, 4> foldResults;
  if (quarn::failed(op->fold(foldResults)) || foldResults.empty())
    return quarn::failure();
  assert(foldResults.size() == op->getNumResults() && "one fold result per op result");
  // A fold that answers with the op's own results changed it in place.
  for (unsigned i = 0, e = op->getNumResults(); i < e; ++i)
    if (foldResults[i] == OpFoldResult(Value(op->getResult(i))))
      return quarn::failure();

  // Materialise attributes through the op's dialect at the insertion point;
  // if any of them cannot be, undo the ones that were and keep the op.
  Dialect *dialect = op->getDialect();
  quarn::SmallVector<Operation *, 2> materialized;
  quarn::SmallVector<Value, 4> values;
  bool ok = true;
  for (unsigned i = 0, e = op->getNumResults(); i < e && ok; ++i) {
    OpFoldResult folded = foldResults[i];
    if (Value value = folded.getValue()) {
      values.push_back(value);
      continue;
    }
    Attribute attr = folded.getAttribute();
    Type type = op->getResult(i).getType();
    Operation *constant =
        attr && dialect && block ? dialect->materializeConstant(*this, attr, type, op->getLoc())
                                 : nullptr;
    if (!constant || constant->getNumResults() != 1 ||
        constant->getResult(0).getType() != type) {
      if (constant)
        materialized.push_back(constant);
      ok = false;
      break;
    }
    materialized.push_back(constant);
    values.push_back(constant->getResult(0));
  }
  if (!ok) {
    for (Operation *constant : materialized)
      if (constant->use_empty()) {
        // The listener saw it inserted, so it must see it go.
        if (listener)
          listener->notifyOperationErased(constant);
        constant->erase();
      }
    return quarn::failure();
  }
  results.append(values.begin(), values.end());
  return quarn::success();
}

Operation *OpBuilder::clone(Operation &op, IRMapping &mapper) {
  Operation *newOp = op.clone(mapper);
  if (block) {
    block->insert(insertPoint, newOp);
    if (listener) {
      // Nested ops and blocks came into existence too.
      newOp->walk<WalkOrder::PreOrder>([&](Operation *nested) {
        for (Region &region : nested->getRegions())
          for (Block &nestedBlock : region)
            listener->notifyBlockInserted(&nestedBlock, nullptr, Region::iterator());
        listener->notifyOperationInserted(nested, InsertPoint());
      });
    }
  }
  return newOp;
}

Operation *OpBuilder::clone(Operation &op) {
  IRMapping mapper;
  return clone(op, mapper);
}

Operation *OpBuilder::cloneWithoutRegions(Operation &op, IRMapping &mapper) {
  return insert(op.cloneWithoutRegions(mapper));
}

Operation *OpBuilder::cloneWithoutRegions(Operation &op) {
  IRMapping mapper;
  return cloneWithoutRegions(op, mapper);
}
