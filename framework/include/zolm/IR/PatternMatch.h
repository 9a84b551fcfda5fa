// Rewrite patterns, pattern sets and the rewriter that patterns act through.
//
// A pattern is rooted at an op name, at an op interface, at a trait, or at
// any op; it carries a benefit (higher is tried first), a debug name and
// labels, and the names of the ops it may create. The set that collects
// patterns owns them and keeps their insertion order, which breaks ties of
// equal benefit.
//
// Every IR change a pattern makes goes through the rewriter, whose listener
// sees it: the greedy driver learns from the listener which ops to revisit,
// and tests learn what happened. A pattern that fails must leave the IR as it
// was; `notifyMatchFailure` reports why, to the listener only.
#ifndef ZOLM_IR_PATTERNMATCH_H
#define ZOLM_IR_PATTERNMATCH_H

#include "zolm/IR/Builders.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/OperationSupport.h"
#include "zolm/IR/TypeID.h"
#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/LogicalResult.h"
#include "quarn/STLExtras.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"
#include "quarn/TypeName.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zolm {

class PatternRewriter;


// PatternBenefit


/// How much a pattern is worth when it applies; the driver tries higher
/// benefits first. A pattern that can never match is never tried.
class PatternBenefit {
public:
  PatternBenefit(unsigned benefit) : value(static_cast<uint16_t>(benefit)) {
    assert(benefit < kImpossible && "benefit out of range");
  }
  static PatternBenefit impossibleToMatch() { return PatternBenefit(); }

  bool isImpossibleToMatch() const { return value == kImpossible; }
  unsigned getBenefit() const {
    assert(!isImpossibleToMatch() && "a pattern that cannot match has no benefit");
    return value;
  }

  friend bool operator==(PatternBenefit a, PatternBenefit b) { return a.value == b.value; }
  friend bool operator!=(PatternBenefit a, PatternBenefit b) { return a.value != b.value; }
  /// Impossible is below every real benefit.
  friend bool operator<(PatternBenefit a, PatternBenefit b) { return a.rank() < b.rank(); }
  friend bool operator>(PatternBenefit a, PatternBenefit b) { return b < a; }
  friend bool operator<=(PatternBenefit a, PatternBenefit b) { return !(b < a); }
  friend bool operator>=(PatternBenefit a, PatternBenefit b) { return !(a < b); }

private:
  static constexpr uint16_t kImpossible = UINT16_MAX;
  PatternBenefit() : value(kImpossible) {}
  int rank() const { return isImpossibleToMatch() ? -1 : int(value); }

  uint16_t value;
};


// Pattern


/// What every pattern has besides its rewrite.
class Pattern {
public:
  enum class RootKind : uint8_t { OperationName, Interface, Trait, Any };

  /// Tags selecting the root kind in the constructors.
  struct MatchAnyOpTypeTag {};
  struct MatchInterfaceOpTypeTag {};
  struct MatchTraitOpTypeTag {};

  virtual ~Pattern();
  Pattern(const Pattern &) = delete;
  Pattern &operator=(const Pattern &) = delete;

  RootKind getRootKindTag() const { return rootKind; }
  /// The root op name, for patterns rooted at one.
  std::optional<OperationName> getRootKind() const {
    if (rootKind != RootKind::OperationName)
      return std::nullopt;
    return rootName;
  }
  /// The interface the root must implement, for interface-rooted patterns.
  std::optional<TypeID> getRootInterfaceID() const {
    if (rootKind != RootKind::Interface)
      return std::nullopt;
    return rootID;
  }
  /// The trait the root must have, for trait-rooted patterns.
  std::optional<TypeID> getRootTraitID() const {
    if (rootKind != RootKind::Trait)
      return std::nullopt;
    return rootID;
  }
  bool matchesAnyOp() const { return rootKind == RootKind::Any; }

  PatternBenefit getBenefit() const { return benefit; }
  ZolmContext *getContext() const { return context; }
  /// The ops the rewrite may create (possibly empty: not known).
  quarn::ArrayRef<OperationName> getGeneratedOps() const { return generatedOps; }

  /// The name shown in rewrite logs: `getDefaultPatternName` of the class
  /// unless the pattern set its own.
  quarn::StringRef getDebugName() const { return debugName; }
  void setDebugName(quarn::StringRef name) { debugName = name.str(); }
  quarn::ArrayRef<std::string> getDebugLabels() const { return debugLabels; }
  void addDebugLabels(quarn::ArrayRef<quarn::StringRef> labels);
  void addDebugLabels(quarn::StringRef label) { debugLabels.push_back(label.str()); }

protected:
  /// Rooted at the op named `rootName`.
  Pattern(quarn::StringRef rootName, PatternBenefit benefit, ZolmContext *context,
          quarn::ArrayRef<quarn::StringRef> generatedNames = {});
  Pattern(MatchAnyOpTypeTag, PatternBenefit benefit, ZolmContext *context,
          quarn::ArrayRef<quarn::StringRef> generatedNames = {});
  Pattern(MatchInterfaceOpTypeTag, TypeID interfaceID, PatternBenefit benefit,
          ZolmContext *context, quarn::ArrayRef<quarn::StringRef> generatedNames = {});
  Pattern(MatchTraitOpTypeTag, TypeID traitID, PatternBenefit benefit, ZolmContext *context,
          quarn::ArrayRef<quarn::StringRef> generatedNames = {});

private:
  Pattern(RootKind kind, OperationName name, TypeID id, PatternBenefit benefit,
          ZolmContext *context, quarn::ArrayRef<quarn::StringRef> generatedNames);

  OperationName rootName;
  TypeID rootID;
  RootKind rootKind;
  PatternBenefit benefit;
  ZolmContext *context;
  quarn::SmallVector<OperationName, 0> generatedOps;
  std::string debugName;
  quarn::SmallVector<std::string, 0> debugLabels;
};

namespace detail {
/// The default debug name of a pattern class named `typeName` (qualified):
/// from its unnamed namespace on, so that a class in an unnamed namespace
/// is "(anonymous namespace)::ClassName" whatever namespaces enclose it.
inline quarn::StringRef trimPatternTypeName(quarn::StringRef typeName) {
  size_t unnamed = typeName.find("(anonymous namespace)::");
  return unnamed == quarn::StringRef::npos ? typeName : typeName.substr(unnamed);
}
} // namespace detail

/// The debug name a pattern of class T gets unless it names itself.
template <typename T> quarn::StringRef getDefaultPatternName() {
  return detail::trimPatternTypeName(quarn::getTypeName<T>());
}


// RewritePattern


/// A pattern with its rewrite. `matchAndRewrite` checks everything first and
/// only then changes the IR, through the rewriter; on failure nothing changed.
class RewritePattern : public Pattern {
public:
  ~RewritePattern() override;

  virtual quarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const = 0;

  /// Creates a pattern of class T, naming it after T unless T named itself.
  template <typename T, typename... Args> static std::unique_ptr<T> create(Args &&...args) {
    auto pattern = std::make_unique<T>(std::forward<Args>(args)...);
    if (pattern->getDebugName().empty())
      pattern->setDebugName(getDefaultPatternName<T>());
    return pattern;
  }

protected:
  using Pattern::Pattern;
};

namespace detail {
/// The shared part of the typed pattern bases: the root `matchAndRewrite`
/// casts the op and forwards to the typed one.
template <typename SourceOp> class OpOrInterfaceRewritePatternBase : public RewritePattern {
public:
  quarn::LogicalResult matchAndRewrite(Operation *op, PatternRewriter &rewriter) const final {
    return matchAndRewrite(quarn::cast<SourceOp>(op), rewriter);
  }
  virtual quarn::LogicalResult matchAndRewrite(SourceOp op, PatternRewriter &rewriter) const = 0;

protected:
  using RewritePattern::RewritePattern;
};
} // namespace detail

/// A pattern rooted at the op class SourceOp.
template <typename SourceOp>
class OpRewritePattern : public detail::OpOrInterfaceRewritePatternBase<SourceOp> {
public:
  using OpType = SourceOp;
  OpRewritePattern(ZolmContext *context, PatternBenefit benefit = 1,
                   quarn::ArrayRef<quarn::StringRef> generatedNames = {})
      : detail::OpOrInterfaceRewritePatternBase<SourceOp>(SourceOp::getOperationName(), benefit,
                                                          context, generatedNames) {}
};

/// A pattern rooted at every op that implements the interface SourceOp.
template <typename SourceOp>
class OpInterfaceRewritePattern : public detail::OpOrInterfaceRewritePatternBase<SourceOp> {
public:
  OpInterfaceRewritePattern(ZolmContext *context, PatternBenefit benefit = 1)
      : detail::OpOrInterfaceRewritePatternBase<SourceOp>(
            Pattern::MatchInterfaceOpTypeTag(), SourceOp::getInterfaceID(), benefit, context) {}
};

/// A pattern rooted at every op with the trait `TraitType`.
template <template <typename> class TraitType>
class OpTraitRewritePattern : public RewritePattern {
public:
  OpTraitRewritePattern(ZolmContext *context, PatternBenefit benefit = 1)
      : RewritePattern(Pattern::MatchTraitOpTypeTag(), getTraitTypeID<TraitType>(), benefit,
                       context) {}
};

namespace detail {
/// A function `LogicalResult (OpTy, PatternRewriter &)` as a pattern.
template <typename OpTy> class FunctionRewritePattern final : public OpRewritePattern<OpTy> {
public:
  using FnT = quarn::LogicalResult (*)(OpTy, PatternRewriter &);
  FunctionRewritePattern(ZolmContext *context, FnT fn, PatternBenefit benefit)
      : OpRewritePattern<OpTy>(context, benefit), fn(fn) {}
  quarn::LogicalResult matchAndRewrite(OpTy op, PatternRewriter &rewriter) const override {
    return fn(op, rewriter);
  }

private:
  FnT fn;
};
} // namespace detail


// RewriterBase


/// An OpBuilder whose every IR change is reported to its listener. Ops are
/// erased only through it so that the listener sees them go while they are
/// still intact.
class RewriterBase : public OpBuilder {
public:
  /// Told about every change the rewriter makes. All hooks default to
  /// nothing.
  class Listener : public OpBuilder::Listener {
  public:
    ~Listener() override;
    /// `op` was changed in place (operands, attributes, properties, regions).
    virtual void notifyOperationModified(Operation *op);
    /// The results of `op` are about to be replaced by `replacement`'s (the
    /// default forwards to the ValueRange form).
    virtual void notifyOperationReplaced(Operation *op, Operation *replacement);
    /// The results of `op` are about to be replaced by `replacement`.
    virtual void notifyOperationReplaced(Operation *op, ValueRange replacement);
    /// `op` is about to be erased; it is still intact, its results unused.
    void notifyOperationErased(Operation *op) override;
    /// `block` is about to be erased; it is empty.
    virtual void notifyBlockErased(Block *block);
    /// A pattern is about to be tried on `op`, and has finished.
    virtual void notifyPatternBegin(const Pattern &pattern, Operation *op);
    virtual void notifyPatternEnd(const Pattern &pattern, quarn::LogicalResult status);
    /// A pattern declined; `reasonCallback` streams the reason.
    virtual void notifyMatchFailure(Location loc,
                                    quarn::function_ref<void(Diagnostic &)> reasonCallback);
  };

  /// Forwards every notification to another listener (which may be null);
  /// the base of listeners that add to what another one does.
  class ForwardingListener : public Listener {
  public:
    explicit ForwardingListener(OpBuilder::Listener *next);
    void notifyOperationInserted(Operation *op, InsertPoint previous) override;
    void notifyBlockInserted(Block *block, Region *previous, Region::iterator previousIt) override;
    void notifyOperationModified(Operation *op) override;
    void notifyOperationReplaced(Operation *op, Operation *replacement) override;
    void notifyOperationReplaced(Operation *op, ValueRange replacement) override;
    void notifyOperationErased(Operation *op) override;
    void notifyBlockErased(Block *block) override;
    void notifyPatternBegin(const Pattern &pattern, Operation *op) override;
    void notifyPatternEnd(const Pattern &pattern, quarn::LogicalResult status) override;
    void notifyMatchFailure(Location loc,
                            quarn::function_ref<void(Diagnostic &)> reasonCallback) override;

  private:
    OpBuilder::Listener *next;
    Listener *rewriteNext;
  };

  //===--------------------------------------------------------------------===//
  // Creating and folding
  //===--------------------------------------------------------------------===//

  /// As OpBuilder's, with the listener told of every op that stays in the
  /// IR and of every materialised constant that is removed again.
  template <typename OpTy, typename... Args>
  void createOrFold(quarn::SmallVectorImpl<Value> &results, Location location, Args &&...args) {
    OperationState state(location, getCheckedOperationName<OpTy>(location.getContext()));
    OpTy::build(*this, state, std::forward<Args>(args)...);
    createOrFoldImpl(state, results);
  }
  template <typename OpTy, typename... Args> Value createOrFold(Location location, Args &&...args) {
    quarn::SmallVector<Value, 1> results;
    createOrFold<OpTy>(results, location, std::forward<Args>(args)...);
    assert(results.size() == 1 && "createOrFold returning a Value needs a one-result op");
    return results.front();
  }
  /// As OpBuilder's: folds `op` (which stays) into replacement values,
  /// materialising constants at the insertion point; on failure nothing new
  /// remains.
  quarn::LogicalResult tryFold(Operation *op, quarn::SmallVectorImpl<Value> &results);

  //===--------------------------------------------------------------------===//
  // Replacing and erasing
  //===--------------------------------------------------------------------===//

  /// Replaces every use of `op`'s results by `newValues` (one per result)
  /// and erases `op`.
  void replaceOp(Operation *op, ValueRange newValues);
  void replaceOp(Operation *op, Operation *newOp);

  /// Creates an OpTy from `args` at the insertion point, replaces `op` by it
  /// and returns it.
  template <typename OpTy, typename... Args>
  OpTy replaceOpWithNewOp(Operation *op, Args &&...args) {
    OpTy newOp = create<OpTy>(op->getLoc(), std::forward<Args>(args)...);
    replaceOp(op, newOp.getOperation());
    return newOp;
  }

  /// Erases `op`, whose results must be unused, with everything nested in
  /// it. The listener hears of each nested op before the op itself.
  void eraseOp(Operation *op);
  /// Erases `block` and its ops; its arguments must be unused from outside.
  void eraseBlock(Block *block);

  //===--------------------------------------------------------------------===//
  // Uses
  //===--------------------------------------------------------------------===//

  /// Each user changes in place: the listener hears `notifyOperationModified`.
  void replaceAllUsesWith(Value from, Value to);
  void replaceAllUsesWith(ValueRange from, ValueRange to);
  void replaceAllOpUsesWith(Operation *from, ValueRange to);
  /// Replaces the uses for which `shouldReplace` holds; `allUsesReplaced`
  /// (optional) tells whether none were left.
  void replaceUsesWithIf(Value from, Value to,
                         quarn::function_ref<bool(OpOperand &)> shouldReplace,
                         bool *allUsesReplaced = nullptr);
  void replaceAllUsesExcept(Value from, Value to, Operation *exceptedUser);

  //===--------------------------------------------------------------------===//
  // Changing an op in place
  //===--------------------------------------------------------------------===//

  /// Brackets an in-place change of `op`: `finalizeOpModification` tells the
  /// listener, `cancelOpModification` (the change was undone) does not.
  virtual void startOpModification(Operation *op) { (void)op; }
  virtual void finalizeOpModification(Operation *op);
  virtual void cancelOpModification(Operation *op) { (void)op; }
  /// Runs `callable` as an in-place change of `op`.
  template <typename CallableT> void modifyOpInPlace(Operation *op, CallableT &&callable) {
    startOpModification(op);
    callable();
    finalizeOpModification(op);
  }

  //===--------------------------------------------------------------------===//
  // Moving ops and blocks
  //===--------------------------------------------------------------------===//

  /// Moves `op` before `existingOp` / before `where` in `block`. An
  /// insertion point of this rewriter anchored at `op` is re-anchored to
  /// where `op` stood, so new ops still go there.
  void moveOpBefore(Operation *op, Operation *existingOp);
  void moveOpBefore(Operation *op, Block *block, Block::iterator where);
  void moveOpAfter(Operation *op, Operation *existingOp);

  /// Moves the ops of `source` before `before` in `dest`, replacing the uses
  /// of `source`'s arguments by `argValues` (one per argument), and erases
  /// `source`, which must not be `dest`.
  void inlineBlockBefore(Block *source, Block *dest, Block::iterator before,
                         ValueRange argValues = {});
  void inlineBlockBefore(Block *source, Operation *op, ValueRange argValues = {});
  /// Appends the ops of `source` to `dest`, as inlineBlockBefore.
  void mergeBlocks(Block *source, Block *dest, ValueRange argValues = {});
  /// Moves the blocks of `region` before `before` in `parent`.
  void inlineRegionBefore(Region &region, Region &parent, Region::iterator before);

  //===--------------------------------------------------------------------===//
  // Match failures
  //===--------------------------------------------------------------------===//

  /// Reports why a pattern declined, to the listener only, and returns
  /// failure. The callback form streams into a Diagnostic and runs only when
  /// a listener listens.
  template <typename CallbackT>
    requires std::is_invocable_v<CallbackT &, Diagnostic &>
  quarn::LogicalResult notifyMatchFailure(Location loc, CallbackT &&reasonCallback) {
    if (Listener *rewriteListener = getRewriteListener())
      rewriteListener->notifyMatchFailure(
          loc, quarn::function_ref<void(Diagnostic &)>(reasonCallback));
    return quarn::failure();
  }
  template <typename CallbackT>
    requires std::is_invocable_v<CallbackT &, Diagnostic &>
  quarn::LogicalResult notifyMatchFailure(Operation *op, CallbackT &&reasonCallback) {
    return notifyMatchFailure(op->getLoc(), std::forward<CallbackT>(reasonCallback));
  }
  quarn::LogicalResult notifyMatchFailure(Location loc, quarn::StringRef reason);
  quarn::LogicalResult notifyMatchFailure(Operation *op, quarn::StringRef reason) {
    return notifyMatchFailure(op->getLoc(), reason);
  }

  /// The listener as a rewrite listener, or null when there is none or it
  /// only listens to insertions.
  Listener *getRewriteListener() const;

  virtual ~RewriterBase();

protected:
  explicit RewriterBase(ZolmContext *context, OpBuilder::Listener *listener = nullptr)
      : OpBuilder(context, listener) {}
  explicit RewriterBase(const OpBuilder &builder) : OpBuilder(builder) {}
  RewriterBase(const RewriterBase &) = default;

private:
  void createOrFoldImpl(OperationState &state, quarn::SmallVectorImpl<Value> &results);
  void eraseSingleOp(Operation *op);
  void eraseTree(Operation *op);
  /// Moves the insertion point off `op` before `op` moves.
  void reanchorInsertionPoint(Operation *op);

  // The rewrite view of `listener`, recomputed when `listener` changes
  // (OpBuilder::setListener is not virtual).
  mutable OpBuilder::Listener *castFrom = nullptr;
  mutable Listener *castListener = nullptr;
};

/// The rewriter handed to patterns.
class PatternRewriter : public RewriterBase {
public:
  explicit PatternRewriter(ZolmContext *context, OpBuilder::Listener *listener = nullptr)
      : RewriterBase(context, listener) {}
  explicit PatternRewriter(const OpBuilder &builder) : RewriterBase(builder) {}
};

/// A rewriter for code outside patterns (tests, utilities).
class IRRewriter : public RewriterBase {
public:
  explicit IRRewriter(ZolmContext *context, OpBuilder::Listener *listener = nullptr)
      : RewriterBase(context, listener) {}
  explicit IRRewriter(const OpBuilder &builder) : RewriterBase(builder) {}
};


// RewritePatternSet


/// An ordered collection of owned patterns.
class RewritePatternSet {
  using NativePatternList = std::vector<std::unique_ptr<RewritePattern>>;

public:
  explicit RewritePatternSet(ZolmContext *context) : context(context) {}
  RewritePatternSet(RewritePatternSet &&) = default;
  RewritePatternSet &operator=(RewritePatternSet &&) = default;
  RewritePatternSet(const RewritePatternSet &) = delete;
  RewritePatternSet &operator=(const RewritePatternSet &) = delete;

  ZolmContext *getContext() const { return context; }

  size_t size() const { return patterns.size(); }
  bool empty() const { return patterns.empty(); }
  void clear() { patterns.clear(); }
  /// The patterns in insertion order.
  NativePatternList &getNativePatterns() { return patterns; }
  const NativePatternList &getNativePatterns() const { return patterns; }
  auto begin() const { return patterns.begin(); }
  auto end() const { return patterns.end(); }

  /// Adds one pattern of each class Ts, each constructed from `args`
  /// (typically the context and an optional benefit).
  template <typename... Ts, typename ConstructorArg, typename... ConstructorArgs>
    requires(sizeof...(Ts) > 0)
  RewritePatternSet &add(ConstructorArg &&arg, ConstructorArgs &&...args) {
    (addImpl<Ts>({}, arg, args...), ...);
    return *this;
  }
  /// As add, giving each new pattern the debug labels `labels`.
  template <typename... Ts, typename ConstructorArg, typename... ConstructorArgs>
    requires(sizeof...(Ts) > 0)
  RewritePatternSet &addWithLabel(quarn::ArrayRef<quarn::StringRef> labels,
                                  ConstructorArg &&arg, ConstructorArgs &&...args) {
    (addImpl<Ts>(labels, arg, args...), ...);
    return *this;
  }
  /// Takes over `pattern`.
  RewritePatternSet &add(std::unique_ptr<RewritePattern> pattern) {
    patterns.push_back(std::move(pattern));
    return *this;
  }
  template <typename T>
    requires(std::is_base_of_v<RewritePattern, T> && !std::is_same_v<T, RewritePattern>)
  RewritePatternSet &add(std::unique_ptr<T> pattern) {
    if (pattern->getDebugName().empty())
      pattern->setDebugName(getDefaultPatternName<T>());
    patterns.push_back(std::move(pattern));
    return *this;
  }
  /// A function pattern rooted at OpTy, named `debugName` or, by default,
  /// after its root.
  template <typename OpTy>
  RewritePatternSet &add(quarn::LogicalResult (*implFn)(OpTy, PatternRewriter &),
                         PatternBenefit benefit = 1, quarn::StringRef debugName = {}) {
    auto pattern = std::make_unique<detail::FunctionRewritePattern<OpTy>>(context, implFn, benefit);
    pattern->setDebugName(debugName.empty()
                              ? quarn::StringRef(functionPatternName(OpTy::getOperationName()))
                              : debugName);
    patterns.push_back(std::move(pattern));
    return *this;
  }
  /// Moves every pattern of `other` to the end of this set.
  RewritePatternSet &add(RewritePatternSet &&other);

private:
  template <typename T, typename... Args>
  void addImpl(quarn::ArrayRef<quarn::StringRef> labels, Args &&...args) {
    std::unique_ptr<T> pattern = RewritePattern::create<T>(std::forward<Args>(args)...);
    pattern->addDebugLabels(labels);
    patterns.push_back(std::move(pattern));
  }
  static std::string functionPatternName(quarn::StringRef opName);

  ZolmContext *context;
  NativePatternList patterns;
};

} // namespace zolm

#endif // ZOLM_IR_PATTERNMATCH_H
