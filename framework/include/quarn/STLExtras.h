// Range helpers and function_ref
//
// Small range adaptors and algorithms that take whole ranges, plus
// `function_ref`, a non-owning reference to a callable.

#ifndef QUARN_STLEXTRAS_H
#define QUARN_STLEXTRAS_H

#include "quarn/SmallVector.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <numeric>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quarn {


// function_ref


template <typename Fn> class function_ref;

/// A non-owning reference to a callable: cheap to pass by value, but it must
/// not outlive the callable it was made from. A default (or nullptr) one is
/// empty and tests false; calling an empty one is a programmer error.
template <typename Ret, typename... Params> class function_ref<Ret(Params...)> {
public:
  function_ref() = default;
  function_ref(std::nullptr_t) {}

  // Leaving out function_ref itself keeps copies on the implicit copy constructor. Otherwise
  // copying a non-const function_ref would pick this template and store the address of the source
  // function_ref, which may die before the callable does. For something that can't be called with
  // Params, invoke_result_t has no type, so the constructor drops out of overload resolution.
  template <typename Callable,
            typename = std::enable_if_t<
                !std::is_same_v<std::remove_cv_t<std::remove_reference_t<Callable>>, function_ref> &&
                (std::is_void_v<Ret> ||
                 std::is_convertible_v<std::invoke_result_t<Callable &, Params...>, Ret>)>>
  function_ref(Callable &&callable)
      : callback(&callbackFn<std::remove_reference_t<Callable>>),
        callable(const_cast<void *>(static_cast<const void *>(std::addressof(callable)))) {
    // A null function or member pointer gives an empty function_ref, so the caller can test for
    // it. `callable` here is the parameter, which hides the field. For a pointer, the field holds
    // the address of the pointer variable, not its target, so that variable must also stay alive.
    if constexpr (std::is_pointer_v<std::remove_reference_t<Callable>> ||
                  std::is_member_pointer_v<std::remove_reference_t<Callable>>)
      if (!callable) callback = nullptr;
  }

  Ret operator()(Params... params) const {
    assert(callback && "calling an empty function_ref");
    // Params are the declared types, so forwarding moves by-value parameters and passes references
    // through unchanged.
    return callback(callable, std::forward<Params>(params)...);
  }
  explicit operator bool() const { return callback != nullptr; }

private:
  // One instance exists per callable type, and its address is the only record of that type once
  // the object is held as `void *`. Callable keeps its const, so the cast restores exactly what
  // the constructor was given. std::invoke also accepts member pointers.
  template <typename Callable>
  static Ret callbackFn(void *callable, Params... params) {
    return std::invoke(*static_cast<Callable *>(callable), std::forward<Params>(params)...);
  }

  // Null here is the sole mark of an empty reference; `callable` can still be non-null after
  // construction from a null pointer.
  Ret (*callback)(void *, Params...) = nullptr;
  void *callable = nullptr;
};


// Ranges


namespace detail {
using std::begin;
using std::end;
// The unqualified call finds a `begin` in the range's own namespace as well as the std one. Since
// `r` is named, it is an lvalue even for a temporary, and the returned iterator is good only while
// that range's storage lives.
template <typename Range> auto adlBegin(Range &&r) -> decltype(begin(r)) { return begin(r); }
template <typename Range> auto adlEnd(Range &&r) -> decltype(end(r)) { return end(r); }
// Constness carries through: a const container gives its const iterator type.
template <typename Range>
using RangeIterator = decltype(adlBegin(std::declval<Range &>()));
// Reference and const are stripped so the type can be stored, as to_vector does for its elements.
template <typename Range>
using RangeValue = std::remove_cv_t<std::remove_reference_t<decltype(*adlBegin(std::declval<Range &>()))>>;
} // namespace detail

/// A pair of iterators usable in range-for.
template <typename It> class iterator_range {
public:
  iterator_range(It first, It last) : first(std::move(first)), last(std::move(last)) {}
  It begin() const { return first; }
  It end() const { return last; }
  bool empty() const { return first == last; }

private:
  It first, last;
};
template <typename It> iterator_range<It> make_range(It first, It last) {
  return iterator_range<It>(std::move(first), std::move(last));
}

template <typename Range> auto reverse(Range &&range) {
  // The ends swap roles: a reverse iterator built from `end` refers to the element before it, so
  // {1, 2, 3} yields 3, 2, 1. Needs bidirectional iterators. The result holds only iterators, so
  // the underlying storage must outlive it.
  return make_range(std::make_reverse_iterator(detail::adlEnd(range)),
                    std::make_reverse_iterator(detail::adlBegin(range)));
}
/// The range without its first n elements (which must exist).
template <typename Range> auto drop_begin(Range &&range, size_t n = 1) {
  // With n equal to the length the result is empty. The step takes n increments unless the
  // iterators are random access. Only iterators are kept, not the range.
  return make_range(std::next(detail::adlBegin(range), ptrdiff_t(n)), detail::adlEnd(range));
}

/// Integers [begin, end) as a range.
template <typename T> class seq_range {
  static_assert(std::is_integral_v<T>, "seq works on integers");

public:
  // Dereferencing returns the integer itself, not a reference, so there is no storage that could
  // dangle and an iterator may outlive its seq_range.
  class iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    iterator() = default;
    explicit iterator(T v) : value(v) {}
    T operator*() const { return value; }
    T operator[](difference_type n) const { return T(value + n); }
    iterator &operator++() { ++value; return *this; }
    iterator operator++(int) { iterator old = *this; ++value; return old; }
    iterator &operator--() { --value; return *this; }
    iterator operator--(int) { iterator old = *this; --value; return old; }
    iterator &operator+=(difference_type n) { value = T(value + n); return *this; }
    iterator &operator-=(difference_type n) { value = T(value - n); return *this; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(iterator a, iterator b) {
      // Each side is converted before subtracting so that unsigned T gives a signed distance: 2u
      // and 5u give -3, not a huge wrapped value.
      return difference_type(a.value) - difference_type(b.value);
    }
    friend bool operator==(iterator a, iterator b) { return a.value == b.value; }
    friend bool operator!=(iterator a, iterator b) { return a.value != b.value; }
    friend bool operator<(iterator a, iterator b) { return a.value < b.value; }
    friend bool operator>(iterator a, iterator b) { return a.value > b.value; }
    friend bool operator<=(iterator a, iterator b) { return a.value <= b.value; }
    friend bool operator>=(iterator a, iterator b) { return a.value >= b.value; }

  private:
    T value{};
  };

  // Clamping keeps `first <= last`. Loops stop on equality, so without it a range such as [5, 3)
  // would step past its end; here it becomes [5, 5).
  seq_range(T first, T last) : first(first), last(last < first ? first : last) {}
  iterator begin() const { return iterator(first); }
  iterator end() const { return iterator(last); }
  size_t size() const { return size_t(last - first); }
  bool empty() const { return first == last; }

private:
  T first, last;
};
/// Integers [begin, end); empty when end <= begin.
template <typename T, typename U> auto seq(T begin, U end) {
  using V = std::common_type_t<T, U>;
  // Both bounds are converted to the common type before they are compared, and that type is also
  // what the loop variable gets: an int and a uint64_t bound yield uint64_t values.
  return seq_range<V>(V(begin), V(end));
}
/// Integers [0, size).
template <typename T> auto seq(T size) { return seq_range<T>(T(0), size); }
/// Integers [begin, end], empty when end < begin.
template <typename T, typename U> auto seq_inclusive(T begin, U end) {
  using V = std::common_type_t<T, U>;
  // Turned into a half-open range: 2 and 4 become [2, 5). `end` must be below the maximum of V,
  // because end + 1 has to fit. The reversed case is handled first and gives an empty range at
  // begin.
  return V(end) < V(begin) ? seq_range<V>(V(begin), V(begin)) : seq_range<V>(V(begin), V(V(end) + 1));
}

/// One element of an `enumerate` range: its position and a reference to it.
/// Works with structured bindings: `for (auto [i, x] : enumerate(r))`.
template <typename Ref> class enumerate_result {
public:
  enumerate_result(size_t index, Ref value) : idx(index), val(value) {}
  size_t index() const { return idx; }
  Ref value() const { return val; }
  // Called by structured bindings, with the tuple specialisations at the end of the header. Index
  // 0 gives a copy of the position; index 1 gives Ref, so an lvalue reference still refers to the
  // original element.
  template <size_t I> decltype(auto) get() const {
    if constexpr (I == 0) return idx;
    else return static_cast<Ref>(val);
  }

private:
  size_t idx;
  Ref val;
};

// Range is an lvalue reference type or a plain type, as deduced by `enumerate`. In the second case
// the iterators point into this object, which must then outlive them.
template <typename Range> class enumerate_range {
  using BaseIt = detail::RangeIterator<Range>;
  using Ref = decltype(*std::declval<BaseIt &>());

public:
  class iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = enumerate_result<Ref>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = enumerate_result<Ref>;
    iterator(BaseIt it, size_t index) : it(std::move(it)), index(index) {}
    // The result is a fresh object for each dereference, so loops bind it with `auto` or `auto
    // &&`; a non-const `auto &` can't bind to it.
    enumerate_result<Ref> operator*() const { return enumerate_result<Ref>(index, *it); }
    iterator &operator++() { ++it; ++index; return *this; }
    iterator operator++(int) { iterator old = *this; ++*this; return old; }
    friend bool operator==(const iterator &a, const iterator &b) { return a.it == b.it; }
    friend bool operator!=(const iterator &a, const iterator &b) { return a.it != b.it; }

  private:
    BaseIt it;
    size_t index;
  };

  explicit enumerate_range(Range &&range) : range(std::forward<Range>(range)) {}
  iterator begin() { return iterator(detail::adlBegin(range), 0); }
  // The index 0 is never compared: equality looks at the base iterators alone, so the end needs no
  // length computed.
  iterator end() { return iterator(detail::adlEnd(range), 0); }

private:
  Range range; // a reference for lvalues, a moved-in copy for temporaries
};
template <typename Range> enumerate_range<Range> enumerate(Range &&range) {
  return enumerate_range<Range>(std::forward<Range>(range));
}

/// Walks several ranges in step, yielding a tuple of references; stops at the
/// end of the shortest.
template <typename... Ranges> class zip_range {
  using Iterators = std::tuple<detail::RangeIterator<Ranges>...>;

public:
  class iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::tuple<decltype(*std::declval<detail::RangeIterator<Ranges> &>())...>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;
    explicit iterator(Iterators its) : its(std::move(its)) {}
    value_type operator*() const {
      // Naming value_type keeps the references, whereas std::make_tuple would decay them and yield
      // copies of the elements.
      return std::apply([](auto &...it) { return value_type(*it...); }, its);
    }
    iterator &operator++() {
      std::apply([](auto &...it) { (++it, ...); }, its);
      return *this;
    }
    iterator operator++(int) { iterator old = *this; ++*this; return old; }
    /// Equal when ANY component is equal, which ends the walk at the
    /// shortest range.
    friend bool operator==(const iterator &a, const iterator &b) {
      return anyEqual(a.its, b.its, std::index_sequence_for<Ranges...>());
    }
    // True only while every component differs, so a loop against end() goes on just as long as no
    // range has run out.
    friend bool operator!=(const iterator &a, const iterator &b) { return !(a == b); }

  private:
    template <size_t... I>
    static bool anyEqual(const Iterators &a, const Iterators &b, std::index_sequence<I...>) {
      // For lengths 2 and 3, two increments bring the first component to its end; the fold turns
      // true and the third element of the longer range is never visited. No component is advanced
      // past its end this way.
      return ((std::get<I>(a) == std::get<I>(b)) || ...);
    }
    Iterators its;
  };

  explicit zip_range(Ranges &&...ranges) : ranges(std::forward<Ranges>(ranges)...) {}
  iterator begin() {
    // The iterators point into the ranges held or referenced by `ranges`, so a zip_range that took
    // temporaries must outlive them.
    return iterator(std::apply([](auto &...r) { return Iterators(detail::adlBegin(r)...); }, ranges));
  }
  iterator end() {
    return iterator(std::apply([](auto &...r) { return Iterators(detail::adlEnd(r)...); }, ranges));
  }

private:
  std::tuple<Ranges...> ranges;
};
template <typename... Ranges> zip_range<Ranges...> zip(Ranges &&...ranges) {
  // With no ranges the `||` fold in anyEqual would be false for every pair of iterators, and the
  // walk would never end.
  static_assert(sizeof...(Ranges) >= 1, "zip needs a range");
  return zip_range<Ranges...>(std::forward<Ranges>(ranges)...);
}
/// Like zip, for ranges that must have the same length.
template <typename... Ranges> zip_range<Ranges...> zip_equal(Ranges &&...ranges) {
  // Each length is compared with that of the first range, which takes a full walk for iterators
  // that aren't random access. With NDEBUG the check vanishes and the result behaves like zip,
  // stopping at the shortest.
  assert(((size_t(std::distance(detail::adlBegin(ranges), detail::adlEnd(ranges))) ==
           size_t(std::distance(detail::adlBegin(std::get<0>(std::forward_as_tuple(ranges...))),
                                detail::adlEnd(std::get<0>(std::forward_as_tuple(ranges...)))))) &&
          ...) &&
         "zip_equal of ranges of different lengths");
  return zip_range<Ranges...>(std::forward<Ranges>(ranges)...);
}

/// Applies fn to each element lazily.
template <typename Range, typename Fn> class mapped_range {
  using BaseIt = detail::RangeIterator<Range>;

public:
  class iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_cv_t<std::remove_reference_t<
        std::invoke_result_t<const Fn &, decltype(*std::declval<BaseIt &>())>>>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::invoke_result_t<const Fn &, decltype(*std::declval<BaseIt &>())>;
    iterator(BaseIt it, const Fn *fn) : it(std::move(it)), fn(fn) {}
    // fn runs again on each dereference and nothing is cached, so reading an element twice calls
    // it twice. It is called through a const pointer, which rules out mutable lambdas.
    reference operator*() const { return std::invoke(*fn, *it); }
    iterator &operator++() { ++it; return *this; }
    iterator operator++(int) { iterator old = *this; ++it; return old; }
    friend bool operator==(const iterator &a, const iterator &b) { return a.it == b.it; }
    friend bool operator!=(const iterator &a, const iterator &b) { return a.it != b.it; }

  private:
    BaseIt it;
    // Points at the `fn` stored in the mapped_range, so iterators don't survive that object, nor
    // follow it when it is copied or moved.
    const Fn *fn;
  };

  mapped_range(Range &&range, Fn fn) : range(std::forward<Range>(range)), fn(std::move(fn)) {}
  iterator begin() { return iterator(detail::adlBegin(range), &fn); }
  iterator end() { return iterator(detail::adlEnd(range), &fn); }
  // Counts without calling fn; linear unless the base iterators are random access.
  size_t size() { return size_t(std::distance(detail::adlBegin(range), detail::adlEnd(range))); }

private:
  Range range;
  Fn fn;
};
template <typename Range, typename Fn> mapped_range<Range, Fn> map_range(Range &&range, Fn fn) {
  return mapped_range<Range, Fn>(std::forward<Range>(range), std::move(fn));
}


// Algorithms over whole ranges


template <typename R, typename P> bool all_of(R &&range, P pred) {
  // True for an empty range, as is none_of; any_of gives false there.
  return std::all_of(detail::adlBegin(range), detail::adlEnd(range), pred);
}
template <typename R, typename P> bool any_of(R &&range, P pred) {
  return std::any_of(detail::adlBegin(range), detail::adlEnd(range), pred);
}
template <typename R, typename P> bool none_of(R &&range, P pred) {
  return std::none_of(detail::adlBegin(range), detail::adlEnd(range), pred);
}
template <typename R, typename P> auto find_if(R &&range, P pred) {
  // Gives the end iterator when nothing matches. The iterator points into the range's storage,
  // which must still exist when it is used; this holds for the other searches that return
  // iterators too.
  return std::find_if(detail::adlBegin(range), detail::adlEnd(range), pred);
}
template <typename R, typename P> auto find_if_not(R &&range, P pred) {
  return std::find_if_not(detail::adlBegin(range), detail::adlEnd(range), pred);
}
template <typename R, typename V> auto find(R &&range, const V &value) {
  return std::find(detail::adlBegin(range), detail::adlEnd(range), value);
}
template <typename R, typename V> bool is_contained(R &&range, const V &value) {
  return std::find(detail::adlBegin(range), detail::adlEnd(range), value) != detail::adlEnd(range);
}
// A braced list can't deduce R in the overload above, so `is_contained({1, 2, 3}, x)` needs this
// one.
template <typename T, typename V> bool is_contained(std::initializer_list<T> list, const V &value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}
template <typename R, typename V> size_t count(R &&range, const V &value) {
  return size_t(std::count(detail::adlBegin(range), detail::adlEnd(range), value));
}
template <typename R, typename P> size_t count_if(R &&range, P pred) {
  return size_t(std::count_if(detail::adlBegin(range), detail::adlEnd(range), pred));
}
template <typename R, typename Out> Out copy(R &&range, Out out) {
  // `out` must have room for all elements or be an inserter such as std::back_inserter. The result
  // is the position after the last one written.
  return std::copy(detail::adlBegin(range), detail::adlEnd(range), out);
}
template <typename R, typename Out, typename Fn> Out transform(R &&range, Out out, Fn fn) {
  return std::transform(detail::adlBegin(range), detail::adlEnd(range), out, fn);
}
template <typename R1, typename R2> bool equal(R1 &&a, R2 &&b) {
  // Passing both ends makes ranges of different lengths compare unequal instead of reading past
  // the shorter one.
  return std::equal(detail::adlBegin(a), detail::adlEnd(a), detail::adlBegin(b), detail::adlEnd(b));
}
template <typename R> bool is_sorted(R &&range) {
  return std::is_sorted(detail::adlBegin(range), detail::adlEnd(range));
}
// Not stable: elements that compare equal may change their relative order. Needs random access
// iterators.
template <typename R> void sort(R &&range) { std::sort(detail::adlBegin(range), detail::adlEnd(range)); }
template <typename R, typename C> void sort(R &&range, C comp) {
  std::sort(detail::adlBegin(range), detail::adlEnd(range), comp);
}
template <typename R> auto max_element(R &&range) {
  // Returns an iterator, not the value: the first of several equal maxima, or the end for an empty
  // range, so check before dereferencing.
  return std::max_element(detail::adlBegin(range), detail::adlEnd(range));
}
template <typename R> auto min_element(R &&range) {
  return std::min_element(detail::adlBegin(range), detail::adlEnd(range));
}
template <typename R, typename V> V accumulate(R &&range, V init) {
  // The running total has the type of init, not of the elements: summing {0.5, 0.5} from int 0
  // truncates at each step and gives 0. An empty range returns init.
  return std::accumulate(detail::adlBegin(range), detail::adlEnd(range), std::move(init));
}
template <typename R, typename V, typename Op> V accumulate(R &&range, V init, Op op) {
  return std::accumulate(detail::adlBegin(range), detail::adlEnd(range), std::move(init), op);
}
/// Removes from a container every element for which pred holds.
template <typename Container, typename P> void erase_if(Container &c, P pred) {
  // remove_if moves the kept elements to the front in their order, and erase then drops the
  // leftover tail in one go. Needs a sequence container whose elements can be assigned.
  c.erase(std::remove_if(c.begin(), c.end(), pred), c.end());
}
template <typename Container, typename R> void append_range(Container &c, R &&range) {
  // The range must not come from `c` itself, as inserting may move the storage its iterators point
  // into.
  c.insert(c.end(), detail::adlBegin(range), detail::adlEnd(range));
}

/// Calls eachFn on each element and betweenFn between consecutive ones.
template <typename R, typename EachFn, typename BetweenFn,
          typename = std::enable_if_t<std::is_invocable_v<BetweenFn &>>>
void interleave(R &&range, EachFn eachFn, BetweenFn betweenFn) {
  // Declaring both in one `auto` requires begin and end to have the same type.
  auto it = detail::adlBegin(range), e = detail::adlEnd(range);
  if (it == e) return;
  // Handling the first element before the loop makes betweenFn run one time fewer than eachFn: a,
  // b, c gives a, between, b, between, c.
  eachFn(*it);
  for (++it; it != e; ++it) {
    betweenFn();
    eachFn(*it);
  }
}
/// Prints each element with eachFn, writing the separator in between; the
/// stream is any type with `<<` of a string.
template <typename R, typename Stream, typename EachFn,
          typename = std::enable_if_t<!std::is_invocable_v<Stream &>>>
void interleave(R &&range, Stream &os, EachFn eachFn, const char *separator) {
  // Capturing by reference is enough, since the callbacks run before this call returns.
  interleave(std::forward<R>(range), eachFn, [&] { os << separator; });
}
// Three arguments could also fit the callable form; that one drops out because a `const char *`
// can't be called.
template <typename R, typename Stream, typename = std::enable_if_t<!std::is_invocable_v<Stream &>>>
void interleave(R &&range, Stream &os, const char *separator) {
  interleave(std::forward<R>(range), [&](const auto &x) { os << x; }, [&] { os << separator; });
}
template <typename R, typename Stream> void interleaveComma(R &&range, Stream &os) {
  interleave(std::forward<R>(range), [&](const auto &x) { os << x; }, [&] { os << ", "; });
}
// eachFn gets only the element, so it has to capture whatever stream it prints to; `os` here
// receives just the commas.
template <typename R, typename Stream, typename EachFn>
void interleaveComma(R &&range, Stream &os, EachFn eachFn) {
  interleave(std::forward<R>(range), eachFn, [&] { os << ", "; });
}

/// Copies a range into a SmallVector.
template <unsigned N, typename R> auto to_vector(R &&range) {
  // N is given explicitly, as in `to_vector<4>(r)`. Elements are stored by value, so the result
  // doesn't depend on the range afterwards, and a mapped_range has its function applied here.
  return SmallVector<detail::RangeValue<R>, N>(detail::adlBegin(range), detail::adlEnd(range));
}
template <typename R> auto to_vector(R &&range) {
  return SmallVector<detail::RangeValue<R>>(detail::adlBegin(range), detail::adlEnd(range));
}

} // namespace quarn

// Structured-binding support for enumerate results.
template <typename Ref>
struct std::tuple_size<quarn::enumerate_result<Ref>> : std::integral_constant<size_t, 2> {};
template <typename Ref> struct std::tuple_element<0, quarn::enumerate_result<Ref>> {
  using type = size_t;
};
// Keeping Ref as it is makes `x` in `auto [i, x]` an alias of the element when the iterator yields
// an lvalue reference, so assigning to it changes the range.
template <typename Ref> struct std::tuple_element<1, quarn::enumerate_result<Ref>> {
  using type = Ref;
};

#endif // QUARN_STLEXTRAS_H
