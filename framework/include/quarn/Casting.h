// isa, cast and dyn_cast
//
// Kind tests and checked conversions for two sorts of argument:
//
//  * Pointers into a class hierarchy (and references to such objects). The
//    target class provides `static bool classof(const Base *)`; `cast<To>(p)`
//    gives a `To *` (keeping const), `dyn_cast` gives nullptr on mismatch.
//
//  * Value handles (types, attributes, op classes, interfaces): small classes
//    that wrap a pointer and test false when null. The target handle class
//    provides `static bool classof(Source)` and a constructor from the source
//    (`VectorType(Type)`, `ExtractOp(Operation *)`); `cast<To>(x)` returns
//    `To(x)` by value and `dyn_cast` returns a null `To` (`To()`, or
//    `To(nullptr)` when there is no default constructor) on mismatch.
//
// A pointer argument whose target is not related to the pointee by
// inheritance but is constructible from the pointer (`ExtractOp` from
// `Operation *`) takes the value-handle route.
//
// `isa`, `cast` and `dyn_cast` assert a non-null argument; the `_or_null`,
// `_and_nonnull` and `_if_present` forms accept null. Upcasts (the target is
// the source type or one of its bases) always succeed.
//
// Other pairings can be added by specialising `quarn::CastInfo<To, From>`
// with `static bool isPossible(const From &)`, `static To doCast(const From
// &)` and `static To castFailed()`.

#ifndef QUARN_CASTING_H
#define QUARN_CASTING_H

#include <cassert>
#include <memory>
#include <type_traits>

namespace quarn {

namespace detail {
template <typename T>
inline constexpr bool isNullTestable = std::is_constructible_v<bool, const T &>;

template <typename T> bool isPresent(const T &value) {
  if constexpr (isNullTestable<T>) return static_cast<bool>(value);
  else return true;
}

template <typename To> To nullHandle() {
  if constexpr (std::is_default_constructible_v<To>) return To();
  else return To(nullptr);
}

/// Whether From is a pointer that takes the class-hierarchy route to To.
template <typename To, typename From> constexpr bool isHierarchyPointer() {
  if constexpr (!std::is_pointer_v<From>) {
    return false;
  } else {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<From>>;
    using Target = std::remove_cv_t<To>;
    if constexpr (!std::is_class_v<Pointee> || !std::is_class_v<Target>)
      return false;
    else
      return std::is_base_of_v<Pointee, Target> || std::is_base_of_v<Target, Pointee>;
  }
}

/// Whether From is a reference to an object that takes the hierarchy route:
/// To derives from it and cannot simply be constructed from it.
template <typename To, typename From> constexpr bool isHierarchyReference() {
  if constexpr (std::is_pointer_v<From> || !std::is_class_v<From> || !std::is_class_v<To>)
    return false;
  else
    return !std::is_constructible_v<To, const From &> && std::is_base_of_v<From, To>;
}
} // namespace detail

/// The default cast protocol; see the file comment.
template <typename To, typename From, typename Enable = void> struct CastInfo {
  static constexpr bool isPointer = detail::isHierarchyPointer<To, From>();
  static constexpr bool isReference = detail::isHierarchyReference<To, From>();
  using Pointee = std::remove_pointer_t<From>;
  using PointerResult =
      std::conditional_t<std::is_const_v<Pointee>, const To *, To *>;
  using CastResult = std::conditional_t<
      isPointer, PointerResult,
      std::conditional_t<isReference, To &, To>>;

  static bool isPossible(const From &from) {
    if constexpr (isPointer) {
      if constexpr (std::is_base_of_v<To, std::remove_cv_t<Pointee>>) return true;
      else return To::classof(from);
    } else if constexpr (isReference) {
      return To::classof(&from);
    } else {
      if constexpr (std::is_same_v<To, From> || std::is_base_of_v<To, From>) return true;
      else return To::classof(from);
    }
  }

  static CastResult doCast(const From &from) {
    if constexpr (isPointer) {
      return static_cast<PointerResult>(from);
    } else if constexpr (isReference) {
      return static_cast<To &>(const_cast<From &>(from));
    } else {
      static_assert(std::is_constructible_v<To, const From &>,
                    "a handle class needs a constructor from the cast source");
      return To(from);
    }
  }

  static CastResult castFailed() {
    if constexpr (isPointer) return nullptr;
    else return detail::nullHandle<To>();
  }
};

namespace detail {
template <typename To, typename From>
using CastResultT = decltype(CastInfo<To, From>::doCast(std::declval<const From &>()));
} // namespace detail

/// True when `from` is one of the given kinds. `from` must not be null.
template <typename... To, typename From> bool isa(const From &from) {
  static_assert(sizeof...(To) > 0, "isa needs a target kind");
  assert(detail::isPresent(from) && "isa<> used on a null value");
  return (CastInfo<To, From>::isPossible(from) || ...);
}
template <typename... To, typename From> bool isa_and_nonnull(const From &from) {
  return detail::isPresent(from) && (CastInfo<To, From>::isPossible(from) || ...);
}
template <typename... To, typename From> bool isa_and_present(const From &from) {
  return isa_and_nonnull<To...>(from);
}

/// Converts `from` to To, which it must be.
template <typename To, typename From> detail::CastResultT<To, From> cast(const From &from) {
  assert(detail::isPresent(from) && "cast<> used on a null value");
  assert((CastInfo<To, From>::isPossible(from)) && "cast<> to an incompatible kind");
  return CastInfo<To, From>::doCast(from);
}
template <typename To, typename From> detail::CastResultT<To, From> cast_or_null(const From &from) {
  if (!detail::isPresent(from)) return CastInfo<To, From>::castFailed();
  return cast<To>(from);
}
template <typename To, typename From>
detail::CastResultT<To, From> cast_if_present(const From &from) {
  return cast_or_null<To>(from);
}

/// `from` as a To, or a null To when it is another kind.
template <typename To, typename From> detail::CastResultT<To, From> dyn_cast(const From &from) {
  assert(detail::isPresent(from) && "dyn_cast<> used on a null value");
  if (!CastInfo<To, From>::isPossible(from)) return CastInfo<To, From>::castFailed();
  return CastInfo<To, From>::doCast(from);
}
template <typename To, typename From>
detail::CastResultT<To, From> dyn_cast_or_null(const From &from) {
  if (!detail::isPresent(from)) return CastInfo<To, From>::castFailed();
  return dyn_cast<To>(from);
}
template <typename To, typename From>
detail::CastResultT<To, From> dyn_cast_if_present(const From &from) {
  return dyn_cast_or_null<To>(from);
}

} // namespace quarn

#endif // QUARN_CASTING_H
