// Walk order and results
//
// Walks visit operations nested in an operation, region or block, in
// pre-order (an op before its regions) or post-order (after them; the
// default). A callback may return `WalkResult`: `interrupt()` stops the walk,
// `skip()` (pre-order only) skips the op's regions, `advance()` continues.
// Post-order callbacks may erase the op they visit; pre-order callbacks may
// do so only when they return `skip()`.

#ifndef ZOLM_IR_WALK_H
#define ZOLM_IR_WALK_H

#include "quarn/STLExtras.h"

#include <type_traits>

namespace zolm {
class Block;
class Operation;
class Region;

enum class WalkOrder { PreOrder, PostOrder };

class WalkResult {
public:
  static WalkResult advance() { return WalkResult(Advance); }
  static WalkResult interrupt() { return WalkResult(Interrupt); }
  static WalkResult skip() { return WalkResult(Skip); }

  bool wasInterrupted() const { return kind == Interrupt; }
  bool wasSkipped() const { return kind == Skip; }
  bool wasAdvanced() const { return kind == Advance; }
  friend bool operator==(WalkResult a, WalkResult b) { return a.kind == b.kind; }
  friend bool operator!=(WalkResult a, WalkResult b) { return a.kind != b.kind; }

private:
  enum Kind { Advance, Interrupt, Skip };
  explicit WalkResult(Kind kind) : kind(kind) {}
  Kind kind;
};

namespace detail {
/// Walks `op` and everything nested in it.
WalkResult walkOperations(Operation *op, quarn::function_ref<WalkResult(Operation *)> callback,
                          WalkOrder order);
/// Walks everything nested in `region` or `block`.
WalkResult walkOperations(Region *region,
                          quarn::function_ref<WalkResult(Operation *)> callback, WalkOrder order);
WalkResult walkOperations(Block *block, quarn::function_ref<WalkResult(Operation *)> callback,
                          WalkOrder order);

/// The parameter type of a one-argument callable.
template <typename F> struct CallbackArg : CallbackArg<decltype(&F::operator())> {};
template <typename R, typename C, typename A> struct CallbackArg<R (C::*)(A) const> {
  using type = A;
};
template <typename R, typename C, typename A> struct CallbackArg<R (C::*)(A)> {
  using type = A;
};
template <typename R, typename A> struct CallbackArg<R (*)(A)> { using type = A; };
template <typename R, typename A> struct CallbackArg<R(A)> { using type = A; };
template <typename F>
using CallbackArgT = typename CallbackArg<std::remove_cv_t<std::remove_reference_t<F>>>::type;
} // namespace detail

} // namespace zolm

#endif // ZOLM_IR_WALK_H
