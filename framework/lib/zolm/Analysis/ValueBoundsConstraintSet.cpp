// Columns, bounds and projection

#include "zolm/Analysis/ValueBoundsConstraintSet.h"

#include "zolm/Analysis/Presburger/CheckedArith.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypeInterfaces.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Matchers.h"

#include "quarn/raw_ostream.h"

using namespace zolm;
using presburger::BoundType;
using presburger::VarKind;
using quarn::failure;
using quarn::FailureOr;
using quarn::LogicalResult;
using quarn::SmallVector;
using quarn::success;

// Keeps facts about index values and shaped-value dimensions as linear integer rows in `relation`,
// one column per value dim. `insertColumn` grows the relation together with the two maps between
// columns and value dims, and `projectOut` shrinks them together, so the three agree between
// calls. A bound arrives as an affine expression, which `ExprFlattener` turns into rows, adding a
// local column for each distinct division. Expressions name columns by position, so they must be
// built after the columns they mention and used before those columns are projected out.
char ValueBoundsConstraintSet::ID = 0;

ValueBoundsConstraintSet::ValueBoundsConstraintSet(ZolmContext *ctx,
                                                   StopConditionFn stopCondition,
                                                   ValueBoundsOptions options,
                                                   bool allowConservativeBounds)
    : context(ctx), stopCondition(std::move(stopCondition)), options(options),
      allowConservative(allowConservativeBounds) {}

ValueBoundsConstraintSet::~ValueBoundsConstraintSet() = default;

// With conservative bounds allowed, a dropped constraint only makes the answer looser, so it goes
// unrecorded; otherwise the flag stays set from the first loss on.
void ValueBoundsConstraintSet::addLostConstraint() {
  if (!allowConservative)
    lostConstraints = true;
}


// Columns


unsigned ValueBoundsConstraintSet::insertColumn(VarKind kind, std::optional<ValueDim> valueDim) {
  // Columns are ordered dims, symbols, locals. With 2 dims and 1 symbol, a new dim takes column 2
  // and the symbol moves from 2 to 3.
  unsigned pos = relation.appendVar(kind);
  // Anonymous and local columns get an empty entry too: the vector needs one entry per relation
  // variable, or every later index would be off.
  positionToValueDim.insert(positionToValueDim.begin() + pos, valueDim);
  // Columns after the new one moved by one.
  for (unsigned i = pos + 1, e = unsigned(positionToValueDim.size()); i < e; ++i)
    if (positionToValueDim[i])
      valueDimToPosition[*positionToValueDim[i]] = i;
  if (valueDim)
    valueDimToPosition[*valueDim] = pos;
  return pos;
}

// Starts from an empty map because a column that has just been erased would otherwise keep its old
// entry.
void ValueBoundsConstraintSet::rebuildPositions() {
  valueDimToPosition.clear();
  for (unsigned i = 0, e = unsigned(positionToValueDim.size()); i < e; ++i)
    if (positionToValueDim[i])
      valueDimToPosition[*positionToValueDim[i]] = i;
}

// Records what the type alone says about a dimension: a size is at least 0, and a static size is
// also an equality. Index values, unranked types and out-of-range dims add no row.
void ValueBoundsConstraintSet::addStructuralBounds(Value value, std::optional<int64_t> dim,
                                                   unsigned pos) {
  if (!dim)
    return;
  auto shaped = quarn::dyn_cast<ShapedType>(value.getType());
  if (!shaped || !shaped.hasRank() || *dim < 0 || *dim >= shaped.getRank())
    return;
  relation.addBound(BoundType::LB, pos, 0);
  if (!shaped.isDynamicDim(unsigned(*dim)))
    relation.addBound(BoundType::EQ, pos, shaped.getDimSize(unsigned(*dim)));
}

// Returns the existing column if the value dim is already mapped. In that case `isSymbol` and
// `addToWorklist` have no effect: the column keeps its first kind and is not queued again.
unsigned ValueBoundsConstraintSet::insert(Value value, std::optional<int64_t> dim, bool isSymbol,
                                          bool addToWorklist) {
  assert(value && "inserting a null value");
  // `kIndexValue` stands in for a missing dim, so an index value and a shaped dimension share one
  // key type.
  ValueDim valueDim(value, dim.value_or(kIndexValue));
  if (auto it = valueDimToPosition.find(valueDim); it != valueDimToPosition.end())
    return it->second;
  unsigned pos = insertColumn(isSymbol ? VarKind::Symbol : VarKind::Dimension, valueDim);
  addStructuralBounds(value, dim, pos);
  if (addToWorklist)
    worklist.push_back(valueDim);
  return pos;
}

// An anonymous column has no key, so each call makes a new one and only the returned position
// leads back to it.
unsigned ValueBoundsConstraintSet::insert(bool isSymbol) {
  return insertColumn(isSymbol ? VarKind::Symbol : VarKind::Dimension, std::nullopt);
}

// Adds a column equal to the map's single result over `operands`. The operand count must match the
// map's inputs, dims first and then symbols. On failure after the checks, the columns already
// inserted stay in the set.
FailureOr<unsigned> ValueBoundsConstraintSet::insert(AffineMap map, const ValueDimList &operands,
                                                     bool isSymbol) {
  if (!map || map.getNumResults() != 1 || map.getNumInputs() != operands.size())
    return failure();
  AffineExpr result = map.getResult(0);
  // A bare input is that operand's own column.
  if (operands.size() == 1 &&
      (result == getAffineDimExpr(0, context) || result == getAffineSymbolExpr(0, context)))
    return insert(operands[0].first, operands[0].second, isSymbol);

  // The new column goes first: operands are appended as symbols after it,
  // so neither insertion moves the other's column.
  unsigned pos = insert(isSymbol);
  SmallVector<AffineExpr, 4> replacements;
  for (const auto &[value, dim] : operands)
    replacements.push_back(getPosExpr(insert(value, dim)));
  // Splits the replacements as the map orders its inputs: with 1 dim and 2 symbols, operand 0
  // replaces d0 and operands 1 and 2 replace s0 and s1.
  quarn::ArrayRef<AffineExpr> all(replacements);
  AffineExpr expr = result.replaceDimsAndSymbols(all.take_front(map.getNumDims()),
                                                 all.drop_front(map.getNumDims()));
  if (failed(addBoundImpl(BoundType::EQ, pos, expr)))
    return failure();
  return pos;
}

FailureOr<unsigned> ValueBoundsConstraintSet::insertVariable(const Variable &var, bool isSymbol) {
  return insert(var.map, var.mapOperands, isSymbol);
}

std::optional<unsigned> ValueBoundsConstraintSet::lookupPos(Value value,
                                                            std::optional<int64_t> dim) const {
  auto it = valueDimToPosition.find(ValueDim(value, dim.value_or(kIndexValue)));
  if (it == valueDimToPosition.end())
    return std::nullopt;
  return it->second;
}

unsigned ValueBoundsConstraintSet::getPos(Value value, std::optional<int64_t> dim) const {
  std::optional<unsigned> pos = lookupPos(value, dim);
  assert(pos && "value dim is not mapped");
  return *pos;
}

std::optional<ValueBoundsConstraintSet::ValueDim>
ValueBoundsConstraintSet::getValueDim(unsigned pos) const {
  assert(pos < positionToValueDim.size() && "column out of range");
  return positionToValueDim[pos];
}

// Symbols are numbered from the end of the dims: with 2 dims, column 3 is s1. Appending a dim
// therefore moves a symbol's column but leaves its expression valid.
AffineExpr ValueBoundsConstraintSet::getPosExpr(unsigned pos) const {
  assert(pos < getFirstLocalPos() && "locals have no expression");
  unsigned numDims = getNumDimVars();
  return pos < numDims ? getAffineDimExpr(pos, context)
                       : getAffineSymbolExpr(pos - numDims, context);
}

AffineExpr ValueBoundsConstraintSet::getExpr(Value value, std::optional<int64_t> dim) {
  // Known constants stay constants, so that a product with them is linear.
  if (value && !dim && quarn::isa<IndexType>(value.getType()))
    if (Operation *op = value.getDefiningOp())
      if (auto attr = quarn::dyn_cast_or_null<IntegerAttr>(detail::getConstantAttr(op)))
        return getExpr(attr.getInt());
  // A static size folds to a constant as well: dim 1 of a 4x8 shape gives 8, with no column and no
  // worklist entry.
  if (value && dim && *dim >= 0)
    if (auto shaped = quarn::dyn_cast<ShapedType>(value.getType());
        shaped && shaped.hasRank() && *dim < shaped.getRank() &&
        !shaped.isDynamicDim(unsigned(*dim)))
      return getExpr(shaped.getDimSize(unsigned(*dim)));
  return getPosExpr(insert(value, dim));
}

AffineExpr ValueBoundsConstraintSet::getExpr(OpFoldResult ofr) {
  if (Value value = ofr.getValue())
    return getExpr(value);
  if (auto attr = quarn::dyn_cast_or_null<IntegerAttr>(ofr.getAttribute()))
    return getExpr(attr.getInt());
  // Not an integer: a fresh column, about which nothing is known.
  return getPosExpr(insert());
}

AffineExpr ValueBoundsConstraintSet::getExpr(int64_t constant) {
  return getAffineConstantExpr(constant, context);
}


// Bounds


namespace {
/// Turns an affine expression over the set's dims and symbols into rows of
/// the relation: divisions and remainders by positive constants become new
/// locals with their two defining inequalities. Nothing is added unless the
/// whole expression converts.
class ExprFlattener {
public:
  using Form = SmallVector<int64_t, 8>;

  // Copies the variable counts, existing locals included, so a flattener is usable only until the
  // relation gains or loses a column.
  ExprFlattener(const presburger::IntegerRelation &rel)
      : numDims(rel.getNumDimVars()), numSymbols(rel.getNumSymbolVars()),
        numVars(rel.getNumVars()) {}

  /// Pass 1: finds the divisions (inner ones first) and checks linearity.
  bool collect(AffineExpr expr) {
    switch (expr.getKind()) {
    case AffineExprKind::Constant:
      return true;
    case AffineExprKind::DimId:
      // The range checks here and for symbols keep `flatten` from writing into another kind's
      // columns or past the row.
      return quarn::cast<AffineDimExpr>(expr).getPosition() < numDims;
    case AffineExprKind::SymbolId:
      return quarn::cast<AffineSymbolExpr>(expr).getPosition() < numSymbols;
    case AffineExprKind::Add: {
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      return collect(bin.getLHS()) && collect(bin.getRHS());
    }
    case AffineExprKind::Mul: {
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      if (!quarn::isa<AffineConstantExpr>(bin.getLHS()) &&
          !quarn::isa<AffineConstantExpr>(bin.getRHS()))
        return false; // A product of two columns is not linear.
      return collect(bin.getLHS()) && collect(bin.getRHS());
    }
    case AffineExprKind::Mod:
    case AffineExprKind::FloorDiv:
    case AffineExprKind::CeilDiv: {
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      auto divisor = quarn::dyn_cast<AffineConstantExpr>(bin.getRHS());
      // The dividend is collected before this division is recorded, which puts inner divisions
      // first. A zero, negative or non-constant divisor rejects the whole expression.
      if (!divisor || divisor.getValue() <= 0 || !collect(bin.getLHS()))
        return false;
      // `x mod c` is written with the local of `x floordiv c`: both share it.
      Division division{bin.getLHS(), divisor.getValue(),
                        expr.getKind() == AffineExprKind::CeilDiv};
      // `x floordiv 4 + x mod 4` thus needs one local, while `x ceildiv 4` would need its own
      // because `isCeil` differs.
      if (!findDivision(division))
        divisions.push_back(division);
      return true;
    }
    }
    return false;
  }

  unsigned getNumLocals() const { return unsigned(divisions.size()); }
  // A row holds the existing variables, then the new locals, then the constant term in the last
  // place.
  unsigned getWidth() const { return numVars + getNumLocals() + 1; }

  /// Pass 2: the linear form of `expr` over the widened columns.
  std::optional<Form> flatten(AffineExpr expr) const {
    // Call only after `collect` has accepted the expression: the casts and local lookups below
    // rely on its checks. An empty result means a coefficient overflowed.
    Form form(getWidth(), 0);
    switch (expr.getKind()) {
    case AffineExprKind::Constant:
      form.back() = quarn::cast<AffineConstantExpr>(expr).getValue();
      return form;
    case AffineExprKind::DimId:
      form[quarn::cast<AffineDimExpr>(expr).getPosition()] = 1;
      return form;
    case AffineExprKind::SymbolId:
      form[numDims + quarn::cast<AffineSymbolExpr>(expr).getPosition()] = 1;
      return form;
    case AffineExprKind::Add: {
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      std::optional<Form> lhs = flatten(bin.getLHS()), rhs = flatten(bin.getRHS());
      if (!lhs || !rhs || !axpy(*lhs, 1, *rhs))
        return std::nullopt;
      return lhs;
    }
    case AffineExprKind::Mul: {
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      // If both sides are constants, the right one is the factor and the left one is flattened as
      // a constant row.
      bool constantRhs = quarn::isa<AffineConstantExpr>(bin.getRHS());
      int64_t factor =
          quarn::cast<AffineConstantExpr>(constantRhs ? bin.getRHS() : bin.getLHS()).getValue();
      std::optional<Form> base = flatten(constantRhs ? bin.getLHS() : bin.getRHS());
      if (!base)
        return std::nullopt;
      for (int64_t &v : *base) {
        std::optional<int64_t> scaled = presburger::checkedMul(v, factor);
        if (!scaled)
          return std::nullopt;
        v = *scaled;
      }
      return base;
    }
    case AffineExprKind::FloorDiv:
    case AffineExprKind::CeilDiv:
      form[localColumn(expr)] = 1;
      return form;
    case AffineExprKind::Mod: {
      // x mod c == x - c * (x floordiv c), the local standing for the floor.
      auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
      std::optional<Form> lhs = flatten(bin.getLHS());
      int64_t c = quarn::cast<AffineConstantExpr>(bin.getRHS()).getValue();
      if (!lhs)
        return std::nullopt;
      unsigned local = localColumn(expr);
      // For x = 11 and c = 4 the local is 2, so the form x - 4 * 2 gives 3.
      std::optional<int64_t> coeff = presburger::checkedSub((*lhs)[local], c);
      if (!coeff)
        return std::nullopt;
      (*lhs)[local] = *coeff;
      return lhs;
    }
    }
    return std::nullopt;
  }

  /// The two rows defining each division's local q, for x op c:
  /// floor: 0 <= x - c q <= c - 1;  ceil: 0 <= c q - x <= c - 1.
  bool divisionRows(SmallVector<Form, 4> &rows) const {
    // The two rows leave one integer for q. With c = 4 and x = 11, the floor rows 0 <= 11 - 4q <=
    // 3 give q = 2, and the ceil rows 0 <= 4q - 11 <= 3 give q = 3.
    for (unsigned k = 0, e = getNumLocals(); k < e; ++k) {
      const Division &div = divisions[k];
      std::optional<Form> x = flatten(div.dividend);
      if (!x)
        return false;
      Form cq(getWidth(), 0);
      cq[numVars + k] = div.divisor;
      Form lower = div.isCeil ? cq : *x;
      if (!axpy(lower, -1, div.isCeil ? *x : cq))
        return false;
      // The upper row is (c - 1) - lower >= 0, so one subtraction serves both floor and ceil.
      Form upper(getWidth(), 0);
      upper.back() = div.divisor - 1;
      if (!axpy(upper, -1, lower))
        return false;
      rows.push_back(std::move(lower));
      rows.push_back(std::move(upper));
    }
    return true;
  }

  /// x += a * y, checked.
  static bool axpy(Form &x, int64_t a, const Form &y) {
    // Both rows must have the same width. An overflow can leave `x` partly updated, so callers
    // drop it when this returns false.
    for (size_t i = 0; i < x.size(); ++i) {
      std::optional<int64_t> ay = presburger::checkedMul(a, y[i]);
      std::optional<int64_t> sum = ay ? presburger::checkedAdd(x[i], *ay) : std::nullopt;
      if (!sum)
        return false;
      x[i] = *sum;
    }
    return true;
  }

private:
  // Doubles as the lookup key: two divisions share a local only if dividend, divisor and rounding
  // all match.
  struct Division {
    AffineExpr dividend;
    int64_t divisor;
    bool isCeil;
    bool operator==(const Division &) const = default;
  };

  /// Linear search: an expression holds a handful of divisions at most.
  std::optional<unsigned> findDivision(const Division &division) const {
    for (unsigned k = 0, e = getNumLocals(); k < e; ++k)
      if (divisions[k] == division)
        return k;
    return std::nullopt;
  }
  // Must build the same key as `collect`, since the lookup is dereferenced unchecked.
  unsigned localColumn(AffineExpr expr) const {
    auto bin = quarn::cast<AffineBinaryOpExpr>(expr);
    Division division{bin.getLHS(), quarn::cast<AffineConstantExpr>(bin.getRHS()).getValue(),
                      expr.getKind() == AffineExprKind::CeilDiv};
    return numVars + *findDivision(division);
  }

  unsigned numDims, numSymbols, numVars;
  // Entry k belongs to column `numVars + k`.
  SmallVector<Division, 2> divisions;
};
} // namespace

// Computes all rows before touching the relation, so a failure here leaves columns and constraints
// as they were.
LogicalResult ValueBoundsConstraintSet::addBoundImpl(BoundType type, unsigned pos,
                                                     AffineExpr expr) {
  assert(pos < getFirstLocalPos() && "bounds are on dims and symbols");
  if (!expr)
    return failure();
  ExprFlattener flattener(relation);
  if (!flattener.collect(expr))
    return failure();
  std::optional<ExprFlattener::Form> form = flattener.flatten(expr);
  SmallVector<ExprFlattener::Form, 4> divisionRows;
  if (!form || !flattener.divisionRows(divisionRows))
    return failure();
  // pos - expr (== or >= 0) for EQ and LB, expr - pos >= 0 for UB.
  ExprFlattener::Form row(flattener.getWidth(), 0);
  row[pos] = 1;
  // An upper bound needs the opposite sign: `pos <= d1 + 3` becomes the row -pos + d1 + 3 >= 0.
  if (type == BoundType::UB) {
    ExprFlattener::Form negated(flattener.getWidth(), 0);
    if (!ExprFlattener::axpy(negated, -1, row) || !ExprFlattener::axpy(negated, 1, *form))
      return failure();
    row = std::move(negated);
  } else if (!ExprFlattener::axpy(row, -1, *form)) {
    return failure();
  }

  // The locals must exist before the rows go in, because the rows are already that wide. They are
  // appended last, which gives them the column numbers the flattener assumed.
  for (unsigned i = 0, e = flattener.getNumLocals(); i < e; ++i)
    insertColumn(VarKind::Local, std::nullopt);
  for (const ExprFlattener::Form &division : divisionRows)
    relation.addInequality(division);
  if (type == BoundType::EQ)
    relation.addEquality(row);
  else
    relation.addInequality(row);
  return success();
}

// An expression that can't be converted is noted as a lost constraint rather than reported to the
// caller.
void ValueBoundsConstraintSet::addBound(BoundType type, unsigned pos, AffineExpr expr) {
  if (failed(addBoundImpl(type, pos, expr)))
    addLostConstraint();
}

// A constant needs no flattening, so this overload never loses a constraint.
void ValueBoundsConstraintSet::addBound(BoundType type, unsigned pos, int64_t constant) {
  relation.addBound(type, pos, constant);
}

unsigned ValueBoundsConstraintSet::BoundBuilder::pos() { return cstr.insert(value, dim); }

void ValueBoundsConstraintSet::BoundBuilder::operator<(AffineExpr expr) {
  // Taking the column first keeps `expr` valid: insertion appends a symbol.
  unsigned p = pos();
  // Over integers `v < 8` is `v <= 7`. A null expression is passed on unchanged, so that
  // `addBoundImpl` rejects it before any arithmetic.
  cstr.addBound(BoundType::UB, p, expr ? expr - 1 : expr);
}
void ValueBoundsConstraintSet::BoundBuilder::operator<=(AffineExpr expr) {
  unsigned p = pos();
  cstr.addBound(BoundType::UB, p, expr);
}
void ValueBoundsConstraintSet::BoundBuilder::operator>(AffineExpr expr) {
  unsigned p = pos();
  // Likewise `v > 3` is stored as `v >= 4`.
  cstr.addBound(BoundType::LB, p, expr ? expr + 1 : expr);
}
void ValueBoundsConstraintSet::BoundBuilder::operator>=(AffineExpr expr) {
  unsigned p = pos();
  cstr.addBound(BoundType::LB, p, expr);
}
void ValueBoundsConstraintSet::BoundBuilder::operator==(AffineExpr expr) {
  unsigned p = pos();
  cstr.addBound(BoundType::EQ, p, expr);
}


// Projection


LogicalResult ValueBoundsConstraintSet::projectOut(unsigned pos) {
  assert(pos < getNumVars() && "column out of range");
  // Taken before projecting, to tell how many locals were appended. If 5 variables become 6,
  // erasing one entry leaves 4, and the loop adds 2 empty ones.
  unsigned before = relation.getNumVars();
  if (failed(relation.projectOut(pos)))
    return failure();
  positionToValueDim.erase(positionToValueDim.begin() + pos);
  // Projection through a non-unit equality appends locals.
  for (unsigned i = before - 1, e = relation.getNumVars(); i < e; ++i)
    positionToValueDim.push_back(std::nullopt);
  // Needed even when no local was added: the columns after `pos` have moved down, and the removed
  // value dim must no longer be found.
  rebuildPositions();
  return success();
}

LogicalResult
ValueBoundsConstraintSet::projectOut(quarn::function_ref<bool(const ValueDim &)> condition) {
  // Highest column first: projecting never moves the columns before it.
  for (unsigned pos = getFirstLocalPos(); pos-- > 0;) {
    // This reference points into the vector that `projectOut(pos)` edits, so it is read only
    // before that call.
    const std::optional<ValueDim> &valueDim = positionToValueDim[pos];
    if (valueDim && condition(*valueDim) && failed(projectOut(pos)))
      return failure();
  }
  return success();
}

// Without `except` every anonymous dim and symbol goes. The spared column still moves down by one
// for each anonymous column removed below it; `computeBound` spares column 0, which can't move.
LogicalResult ValueBoundsConstraintSet::projectOutAnonymous(std::optional<unsigned> except) {
  for (unsigned pos = getFirstLocalPos(); pos-- > 0;) {
    if (positionToValueDim[pos] || pos == except)
      continue;
    if (failed(projectOut(pos)))
      return failure();
  }
  return success();
}

LogicalResult ValueBoundsConstraintSet::projectOutLocals() {
  // The count is read again each round because projecting one local can append others.
  while (getNumLocalVars() != 0)
    if (failed(projectOut(getFirstLocalPos())))
      return failure();
  return success();
}

void ValueBoundsConstraintSet::print(quarn::raw_ostream &os) const {
  os << "value bounds: " << getNumDimVars() << " dims, " << getNumSymbolVars() << " symbols, "
     << getNumLocalVars() << " locals, " << worklist.size() << " queued\n";
  // Locals have no value to show, so they appear only in the count above and in the relation's own
  // output.
  for (unsigned pos = 0; pos < getFirstLocalPos(); ++pos) {
    os << "  column " << pos << ": ";
    if (const std::optional<ValueDim> &valueDim = positionToValueDim[pos]) {
      os << "value " << valueDim->first.getAsOpaquePointer();
      if (valueDim->second != kIndexValue)
        os << " dim " << valueDim->second;
    } else {
      os << "anonymous";
    }
    os << '\n';
  }
  relation.print(os);
}

void ValueBoundsConstraintSet::dump() const {
  print(quarn::errs());
  quarn::errs().flush();
}
