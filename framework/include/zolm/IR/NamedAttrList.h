// A mutable list of named attributes
//
// The builder-side counterpart of DictionaryAttr: entries keep the order in
// which they were added until a dictionary is requested, which sorts them
// (stably) and caches the result until the next change. Lookups are a
// binary search on a sorted list and a scan otherwise.

#ifndef ZOLM_IR_NAMEDATTRLIST_H
#define ZOLM_IR_NAMEDATTRLIST_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/BuiltinAttributes.h"

#include "quarn/ArrayRef.h"
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"

#include <algorithm>
#include <optional>

namespace zolm {

class NamedAttrList {
public:
  using iterator = NamedAttribute *;
  using const_iterator = const NamedAttribute *;

  NamedAttrList() = default;
  NamedAttrList(quarn::ArrayRef<NamedAttribute> attributes);
  /// The entries of `dictionary` (nothing for null).
  NamedAttrList(DictionaryAttr dictionary);
  template <typename It> NamedAttrList(It first, It last) { assign(first, last); }

  void append(quarn::StringRef name, Attribute value);
  void append(StringAttr name, Attribute value);
  void append(NamedAttribute attr);
  void push_back(NamedAttribute attr) { append(attr); }
  template <typename It> void append(It first, It last) {
    for (; first != last; ++first) append(NamedAttribute(*first));
  }
  void append(quarn::ArrayRef<NamedAttribute> attributes) {
    append(attributes.begin(), attributes.end());
  }

  /// Replaces the contents.
  void assign(quarn::ArrayRef<NamedAttribute> attributes);
  template <typename It> void assign(It first, It last) {
    clear();
    append(first, last);
  }
  void clear();
  void reserve(size_t n) { attrs.reserve(n); }

  bool empty() const { return attrs.empty(); }
  size_t size() const { return attrs.size(); }
  iterator begin() { return attrs.begin(); }
  iterator end() { return attrs.end(); }
  const_iterator begin() const { return attrs.begin(); }
  const_iterator end() const { return attrs.end(); }
  quarn::ArrayRef<NamedAttribute> getAttrs() const { return attrs; }
  operator quarn::ArrayRef<NamedAttribute>() const { return attrs; }

  /// The value of the first entry of that name, or null.
  Attribute get(quarn::StringRef name) const;
  Attribute get(StringAttr name) const;
  std::optional<NamedAttribute> getNamed(quarn::StringRef name) const;
  std::optional<NamedAttribute> getNamed(StringAttr name) const;

  /// Replaces the value of the first entry of that name, or appends one.
  /// Returns the previous value (null when there was none).
  Attribute set(StringAttr name, Attribute value);
  Attribute set(quarn::StringRef name, Attribute value);

  /// Removes the first entry of that name; returns its value or null.
  Attribute erase(StringAttr name);
  Attribute erase(quarn::StringRef name);
  iterator erase(iterator position);

  /// The entries as a dictionary (sorting them in place; a later entry wins
  /// over an earlier one of the same name). Cached until the next change.
  DictionaryAttr getDictionary(ZolmContext *ctx) const;

  /// The dictionary of the entries when one is at hand (not changed since
  /// the last request, or given at construction), else null.
  DictionaryAttr getKnownDictionary() const { return dictionary; }

  /// The first entry whose name repeats (sorts the entries), or none.
  std::optional<NamedAttribute> findDuplicate() const;

  bool isSorted() const { return sorted; }

  friend bool operator==(const NamedAttrList &a, const NamedAttrList &b) {
    return a.attrs.size() == b.attrs.size() &&
           std::equal(a.attrs.begin(), a.attrs.end(), b.attrs.begin());
  }
  friend bool operator!=(const NamedAttrList &a, const NamedAttrList &b) { return !(a == b); }

private:
  void changed() { dictionary = DictionaryAttr(); }
  const NamedAttribute *findEntry(quarn::StringRef name) const;
  const NamedAttribute *findEntry(StringAttr name) const;

  mutable quarn::SmallVector<NamedAttribute, 4> attrs;
  /// Whether `attrs` is sorted by name (duplicates allowed).
  mutable bool sorted = true;
  mutable DictionaryAttr dictionary;
};

} // namespace zolm

#endif // ZOLM_IR_NAMEDATTRLIST_H
