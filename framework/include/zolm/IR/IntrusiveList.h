// Circular intrusive list with a sentinel
//
// Blocks keep their operations and regions keep their blocks in these lists.
// Each element embeds its links (it derives from `IListNode`), so inserting or
// unlinking is O(1) and never allocates. The list is circular through a
// sentinel owned by the container: `end()` is the sentinel, so `--end()` is
// the last element and no step needs a null check. An iterator stays valid
// while the element it points at is alive, wherever that element moves.

#ifndef ZOLM_IR_INTRUSIVELIST_H
#define ZOLM_IR_INTRUSIVELIST_H

#include <cassert>
#include <cstddef>
#include <iterator>

namespace zolm::detail {

/// The links every list element (and the sentinel) carries.
struct IListNode {
  IListNode *prev = nullptr;
  IListNode *next = nullptr;

  bool isLinked() const { return next != nullptr; }
};

/// A bidirectional iterator over elements of type T, which derives from
/// IListNode. Dereferencing the sentinel is a programmer error.
template <typename T> class IListIterator {
public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = T *;
  using reference = T &;

  IListIterator() = default;
  explicit IListIterator(IListNode *node) : node(node) {}
  /// The iterator of an element.
  IListIterator(T *element) : node(static_cast<IListNode *>(element)) {}

  T &operator*() const { return *static_cast<T *>(node); }
  T *operator->() const { return static_cast<T *>(node); }
  IListIterator &operator++() {
    node = node->next;
    return *this;
  }
  IListIterator operator++(int) {
    IListIterator old = *this;
    node = node->next;
    return old;
  }
  IListIterator &operator--() {
    node = node->prev;
    return *this;
  }
  IListIterator operator--(int) {
    IListIterator old = *this;
    node = node->prev;
    return old;
  }
  friend bool operator==(IListIterator a, IListIterator b) { return a.node == b.node; }
  friend bool operator!=(IListIterator a, IListIterator b) { return a.node != b.node; }

  IListNode *getNode() const { return node; }

private:
  IListNode *node = nullptr;
};

/// The sentinel and the list operations. Ownership of the elements is the
/// container's business; the list only links them.
template <typename T> class IList {
public:
  using iterator = IListIterator<T>;
  using reverse_iterator = std::reverse_iterator<iterator>;

  IList() { sentinel.prev = sentinel.next = &sentinel; }
  IList(const IList &) = delete;
  IList &operator=(const IList &) = delete;

  iterator begin() const { return iterator(sentinel.next); }
  iterator end() const { return iterator(const_cast<IListNode *>(&sentinel)); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  bool empty() const { return sentinel.next == &sentinel; }
  T &front() const {
    assert(!empty() && "front() of an empty list");
    return *begin();
  }
  T &back() const {
    assert(!empty() && "back() of an empty list");
    return *std::prev(end());
  }
  /// O(n): lists do not keep a count.
  size_t size() const { return static_cast<size_t>(std::distance(begin(), end())); }

  /// Links `element` before `where`.
  static void insertBefore(iterator where, T *element) {
    IListNode *node = static_cast<IListNode *>(element);
    assert(!node->isLinked() && "element is already in a list");
    IListNode *next = where.getNode();
    node->prev = next->prev;
    node->next = next;
    next->prev->next = node;
    next->prev = node;
  }
  /// Unlinks `element`; it must be in a list.
  static void unlink(T *element) {
    IListNode *node = static_cast<IListNode *>(element);
    assert(node->isLinked() && "element is not in a list");
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = node->next = nullptr;
  }
  bool isSentinel(iterator it) const { return it.getNode() == &sentinel; }

private:
  IListNode sentinel;
};

} // namespace zolm::detail

#endif // ZOLM_IR_INTRUSIVELIST_H
