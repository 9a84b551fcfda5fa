// Builders of types, attributes and ops
//
// `Builder` is a context plus shorthands for common types and attributes.
// `OpBuilder` adds an insertion point, a (block, iterator) pair: new ops go
// before the iterator. An insertion point stays valid while its block and the
// op it points at are alive; it does not follow that op when the op moves
// (see Operation::moveBefore). Builders own nothing.
//
// `create<OpTy>(loc, args...)` builds an OperationState for OpTy's name, runs
// `OpTy::build(builder, state, args...)`, creates the op at the insertion
// point and returns it as OpTy. It stops the process when OpTy is not
// registered in the context. `createOrFold` also folds the new op at once:
// a folded Value replaces it, an Attribute is materialised as a constant
// through the op's dialect at the insertion point (the op stays when that
// gives nothing), an in-place fold keeps it.

#ifndef ZOLM_IR_BUILDERS_H
#define ZOLM_IR_BUILDERS_H

#include "zolm/IR/AffineExpr.h"
#include "zolm/IR/AffineMap.h"
#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/Types.h"

#include "quarn/APFloat.h"
#include "quarn/APInt.h"
#include "quarn/ArrayRef.h"
#include "quarn/ErrorHandling.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <utility>

namespace zolm {
class IRMapping;


// Builder


class Builder {
public:
  explicit Builder(ZolmContext *context) : context(context) {}
  explicit Builder(Operation *op) : Builder(op->getContext()) {}

  ZolmContext *getContext() const { return context; }

  // Types.
  IndexType getIndexType();
  IntegerType getI1Type();
  IntegerType getI8Type();
  IntegerType getI16Type();
  IntegerType getI32Type();
  IntegerType getI64Type();
  /// Signless, or signed/unsigned as asked.
  IntegerType getIntegerType(unsigned width);
  IntegerType getIntegerType(unsigned width, bool isSigned);
  FloatType getF16Type();
  FloatType getBF16Type();
  FloatType getF32Type();
  FloatType getF64Type();
  NoneType getNoneType();
  FunctionType getFunctionType(TypeRange inputs, TypeRange results);

  // Attributes.
  IntegerAttr getI64IntegerAttr(int64_t value);
  IntegerAttr getI32IntegerAttr(int32_t value);
  IntegerAttr getI16IntegerAttr(int16_t value);
  IntegerAttr getI8IntegerAttr(int8_t value);
  /// Null when `value`'s width differs from the type's.
  IntegerAttr getIntegerAttr(Type type, int64_t value);
  IntegerAttr getIntegerAttr(Type type, const quarn::APInt &value);
  IntegerAttr getIndexAttr(int64_t value);
  BoolAttr getBoolAttr(bool value);
  StringAttr getStringAttr(quarn::StringRef value);
  UnitAttr getUnitAttr();
  FloatAttr getFloatAttr(Type type, double value);
  FloatAttr getFloatAttr(Type type, const quarn::APFloat &value);
  FloatAttr getF32FloatAttr(float value);
  FloatAttr getF64FloatAttr(double value);
  TypeAttr getTypeAttr(Type type);
  ArrayAttr getArrayAttr(quarn::ArrayRef<Attribute> values);
  ArrayAttr getI64ArrayAttr(quarn::ArrayRef<int64_t> values);
  ArrayAttr getI32ArrayAttr(quarn::ArrayRef<int32_t> values);
  ArrayAttr getBoolArrayAttr(quarn::ArrayRef<bool> values);
  ArrayAttr getStrArrayAttr(quarn::ArrayRef<quarn::StringRef> values);
  ArrayAttr getTypeArrayAttr(TypeRange values);
  ArrayAttr getAffineMapArrayAttr(quarn::ArrayRef<AffineMap> values);
  DenseI64ArrayAttr getDenseI64ArrayAttr(quarn::ArrayRef<int64_t> values);
  DenseI32ArrayAttr getDenseI32ArrayAttr(quarn::ArrayRef<int32_t> values);
  DenseBoolArrayAttr getDenseBoolArrayAttr(quarn::ArrayRef<bool> values);
  AffineMapAttr getAffineMapAttr(AffineMap map);
  DictionaryAttr getDictionaryAttr(quarn::ArrayRef<NamedAttribute> values);
  NamedAttribute getNamedAttr(quarn::StringRef name, Attribute value);
  /// Zero of an integer, index or float type (float zero is +0.0), or a splat
  /// of that zero for a vector or ranked tensor of such elements; null for
  /// any other type.
  TypedAttr getZeroAttr(Type type);
  /// One, likewise.
  TypedAttr getOneAttr(Type type);

  // Locations.
  Location getUnknownLoc();
  Location getFileLineColLoc(StringAttr filename, unsigned line, unsigned column);
  Location getFusedLoc(quarn::ArrayRef<Location> locations, Attribute metadata = Attribute());
  Location getNameLoc(quarn::StringRef name);

  // Affine expressions and maps.
  AffineExpr getAffineDimExpr(unsigned position);
  AffineExpr getAffineSymbolExpr(unsigned position);
  AffineExpr getAffineConstantExpr(int64_t constant);
  AffineMap getEmptyAffineMap();
  AffineMap getConstantAffineMap(int64_t value);
  AffineMap getMultiDimIdentityMap(unsigned rank);
  AffineMap getDimIdentityMap();

protected:
  ZolmContext *context;
};


// OpBuilder


class OpBuilder : public Builder {
public:
  /// A place to insert: before `point` in `block`. Default: unset.
  class InsertPoint {
  public:
    InsertPoint() = default;
    InsertPoint(Block *block, Block::iterator point) : block(block), point(point) {}
    bool isSet() const { return block != nullptr; }
    Block *getBlock() const { return block; }
    Block::iterator getPoint() const { return point; }

  private:
    Block *block = nullptr;
    Block::iterator point;
  };

  /// Told about what the builder inserts.
  class Listener {
  public:
    virtual ~Listener();
    /// `op` was inserted; `previous` is where it was before (unset when it
    /// was new).
    virtual void notifyOperationInserted(Operation *op, InsertPoint previous);
    /// `block` was inserted; `previous` is the region it was in before (null
    /// when it was new).
    virtual void notifyBlockInserted(Block *block, Region *previous,
                                     Region::iterator previousIt);
    /// `op` is about to be erased; it is still intact, its results unused. The builder itself sends it
    /// only for an op it inserted and takes back (a constant of a fold that could not be completed).
    virtual void notifyOperationErased(Operation *op);
  };

  /// Restores the builder's insertion point when it goes out of scope.
  class InsertionGuard {
  public:
    explicit InsertionGuard(OpBuilder &builder)
        : builder(&builder), ip(builder.saveInsertionPoint()) {}
    ~InsertionGuard() {
      if (builder)
        builder->restoreInsertionPoint(ip);
    }
    InsertionGuard(const InsertionGuard &) = delete;
    InsertionGuard &operator=(const InsertionGuard &) = delete;
    InsertionGuard(InsertionGuard &&other) : builder(other.builder), ip(other.ip) {
      other.builder = nullptr;
    }
    InsertionGuard &operator=(InsertionGuard &&) = delete;

  private:
    OpBuilder *builder;
    InsertPoint ip;
  };

  /// No insertion point: created ops stay detached.
  explicit OpBuilder(ZolmContext *context, Listener *listener = nullptr)
      : Builder(context), listener(listener) {}
  /// At the start of the region's first block, if it has one.
  explicit OpBuilder(Region *region, Listener *listener = nullptr);
  explicit OpBuilder(Region &region, Listener *listener = nullptr)
      : OpBuilder(&region, listener) {}
  /// Before `op`.
  explicit OpBuilder(Operation *op, Listener *listener = nullptr);
  OpBuilder(Block *block, Block::iterator point, Listener *listener = nullptr);

  static OpBuilder atBlockBegin(Block *block, Listener *listener = nullptr);
  static OpBuilder atBlockEnd(Block *block, Listener *listener = nullptr);
  /// Before the block's terminator.
  static OpBuilder atBlockTerminator(Block *block, Listener *listener = nullptr);

  //===--------------------------------------------------------------------===//
  // Insertion point
  //===--------------------------------------------------------------------===//

  void clearInsertionPoint() {
    block = nullptr;
    insertPoint = Block::iterator();
  }
  InsertPoint saveInsertionPoint() const { return InsertPoint(block, insertPoint); }
  void restoreInsertionPoint(InsertPoint ip) {
    if (ip.isSet())
      setInsertionPoint(ip.getBlock(), ip.getPoint());
    else
      clearInsertionPoint();
  }
  void setInsertionPoint(Block *newBlock, Block::iterator newPoint) {
    block = newBlock;
    insertPoint = newPoint;
  }
  /// Before `op`.
  void setInsertionPoint(Operation *op) { setInsertionPoint(op->getBlock(), op->getIterator()); }
  /// After `op`.
  void setInsertionPointAfter(Operation *op) {
    setInsertionPoint(op->getBlock(), std::next(op->getIterator()));
  }
  /// After the definition of `value`: after its op, or at the start of the
  /// block of a block argument.
  void setInsertionPointAfterValue(Value value);
  void setInsertionPointAfter(Value value) { setInsertionPointAfterValue(value); }
  void setInsertionPointToStart(Block *newBlock) { setInsertionPoint(newBlock, newBlock->begin()); }
  void setInsertionPointToEnd(Block *newBlock) { setInsertionPoint(newBlock, newBlock->end()); }

  Block *getInsertionBlock() const { return block; }
  Block::iterator getInsertionPoint() const { return insertPoint; }
  Block *getBlock() const { return block; }

  Listener *getListener() const { return listener; }
  void setListener(Listener *newListener) { listener = newListener; }

  //===--------------------------------------------------------------------===//
  // Blocks
  //===--------------------------------------------------------------------===//

  /// Adds a block with the given arguments before `insertPt` of `parent`
  /// (its end when unset) and moves the insertion point to the block's end.
  /// `locs` holds one location per argument, or is empty (unknown locations).
  Block *createBlock(Region *parent, Region::iterator insertPt = Region::iterator(),
                     TypeRange argTypes = {}, quarn::ArrayRef<Location> locs = {});
  /// The same, before `insertBefore` in its region.
  Block *createBlock(Block *insertBefore, TypeRange argTypes = {},
                     quarn::ArrayRef<Location> locs = {});

  //===--------------------------------------------------------------------===//
  // Operations
  //===--------------------------------------------------------------------===//

  /// Inserts a detached `op` at the insertion point (if any) and returns it.
  Operation *insert(Operation *op);
  /// Creates an op from `state` and inserts it; no registration check.
  Operation *create(const OperationState &state);
  Operation *create(Location loc, StringAttr opName, ValueRange operands, TypeRange types = {},
                    quarn::ArrayRef<NamedAttribute> attributes = {});

  /// Creates an op of class OpTy; see the file comment.
  template <typename OpTy, typename... Args> OpTy create(Location location, Args &&...args) {
    OperationState state(location, getCheckedOperationName<OpTy>(location.getContext()));
    OpTy::build(*this, state, std::forward<Args>(args)...);
    Operation *op = create(state);
    return quarn::dyn_cast<OpTy>(op);
  }

  /// Creates an op of class OpTy and folds it; `results` receives the op's
  /// results or the folded values.
  template <typename OpTy, typename... Args>
  void createOrFold(quarn::SmallVectorImpl<Value> &results, Location location, Args &&...args) {
    OperationState state(location, getCheckedOperationName<OpTy>(location.getContext()));
    OpTy::build(*this, state, std::forward<Args>(args)...);
    createOrFoldImpl(state, results);
  }
  /// As above for a one-result op: the result or the folded value.
  template <typename OpTy, typename... Args> Value createOrFold(Location location, Args &&...args) {
    quarn::SmallVector<Value, 1> results;
    createOrFold<OpTy>(results, location, std::forward<Args>(args)...);
    assert(results.size() == 1 && "createOrFold returning a Value needs a one-result op");
    return results.front();
  }

  /// Folds `op` (which stays in place) and fills `results` with its
  /// replacement values, materialising constants at the insertion point.
  /// Fails when the op did not fold, folded in place, or a constant could
  /// not be materialised (then nothing new remains in the IR).
  quarn::LogicalResult tryFold(Operation *op, quarn::SmallVectorImpl<Value> &results);

  /// Clones `op` through `mapper` and inserts the clone.
  Operation *clone(Operation &op, IRMapping &mapper);
  Operation *clone(Operation &op);
  template <typename OpT> OpT clone(OpT op) {
    return quarn::cast<OpT>(clone(*op.getOperation()));
  }
  Operation *cloneWithoutRegions(Operation &op, IRMapping &mapper);
  Operation *cloneWithoutRegions(Operation &op);

  /// The registered name of OpTy in `ctx`; stops the process when OpTy is not
  /// registered there.
  template <typename OpTy> static OperationName getCheckedOperationName(ZolmContext *ctx) {
    std::optional<RegisteredOperationName> name =
        RegisteredOperationName::lookup(TypeID::get<OpTy>(), ctx);
    if (!name)
      reportUnregisteredOp(OpTy::getOperationName());
    return *name;
  }

protected:
  Listener *listener = nullptr;

private:
  [[noreturn]] static void reportUnregisteredOp(quarn::StringRef opName);
  void createOrFoldImpl(OperationState &state, quarn::SmallVectorImpl<Value> &results);

  Block *block = nullptr;
  Block::iterator insertPoint;
};


// ImplicitLocOpBuilder


/// An OpBuilder that supplies one location to everything it creates.
class ImplicitLocOpBuilder : public OpBuilder {
public:
  ImplicitLocOpBuilder(Location loc, const OpBuilder &builder) : OpBuilder(builder), loc(loc) {}
  ImplicitLocOpBuilder(Location loc, ZolmContext *context, Listener *listener = nullptr)
      : OpBuilder(context, listener), loc(loc) {}
  /// Before `op`.
  ImplicitLocOpBuilder(Location loc, Operation *op, Listener *listener = nullptr)
      : OpBuilder(op, listener), loc(loc) {}
  ImplicitLocOpBuilder(Location loc, Block *block, Block::iterator point,
                       Listener *listener = nullptr)
      : OpBuilder(block, point, listener), loc(loc) {}

  static ImplicitLocOpBuilder atBlockBegin(Location loc, Block *block,
                                           Listener *listener = nullptr) {
    return ImplicitLocOpBuilder(loc, block, block->begin(), listener);
  }
  static ImplicitLocOpBuilder atBlockEnd(Location loc, Block *block,
                                         Listener *listener = nullptr) {
    return ImplicitLocOpBuilder(loc, block, block->end(), listener);
  }

  Location getLoc() const { return loc; }
  void setLoc(Location newLoc) { loc = newLoc; }

  template <typename OpTy, typename... Args> OpTy create(Args &&...args) {
    return OpBuilder::create<OpTy>(loc, std::forward<Args>(args)...);
  }
  template <typename OpTy, typename... Args>
  void createOrFold(quarn::SmallVectorImpl<Value> &results, Args &&...args) {
    OpBuilder::createOrFold<OpTy>(results, loc, std::forward<Args>(args)...);
  }
  template <typename OpTy, typename... Args> Value createOrFold(Args &&...args) {
    return OpBuilder::createOrFold<OpTy>(loc, std::forward<Args>(args)...);
  }
  /// The untyped creation of OpBuilder stays reachable.
  Operation *create(const OperationState &state) { return OpBuilder::create(state); }

private:
  Location loc;
};

} // namespace zolm

#endif // ZOLM_IR_BUILDERS_H
