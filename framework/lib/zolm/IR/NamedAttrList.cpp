// Lazily sorted attribute lists

#include "zolm/IR/NamedAttrList.h"

#include <algorithm>

using namespace zolm;
using quarn::ArrayRef;
using quarn::StringRef;

// Holds a list of named attributes that is sorted only when needed. Edits keep a flag telling
// whether the entries are in name order; lookups by string use it to choose between a binary
// search and a scan. getDictionary sorts if necessary, builds the dictionary and caches it, so
// repeated requests are cheap. The list may hold duplicate names, which findDuplicate looks for.
NamedAttrList::NamedAttrList(ArrayRef<NamedAttribute> attributes) { assign(attributes); }

NamedAttrList::NamedAttrList(DictionaryAttr dictionary) {
  if (!dictionary) return;
  // Dictionary entries are already in name order, so the list starts out sorted, and the source
  // dictionary can serve as the cached result.
  attrs.append(dictionary.begin(), dictionary.end());
  sorted = true;
  this->dictionary = dictionary;
}

void NamedAttrList::append(NamedAttribute attr) {
  // Comparing with the last entry is enough, since the earlier ones are known to be in order.
  // Appending c to a, b keeps the flag, whereas appending a to b clears it.
  if (sorted && !attrs.empty() && attr < attrs.back()) sorted = false;
  attrs.push_back(attr);
  changed();
}

void NamedAttrList::append(StringAttr name, Attribute value) {
  append(NamedAttribute(name, value));
}

void NamedAttrList::append(StringRef name, Attribute value) {
  assert(value && "named attributes need a value");
  append(NamedAttribute(StringAttr::get(value.getContext(), name), value));
}

void NamedAttrList::assign(ArrayRef<NamedAttribute> attributes) {
  attrs.assign(attributes.begin(), attributes.end());
  sorted = std::is_sorted(attrs.begin(), attrs.end());
  changed();
}

void NamedAttrList::clear() {
  attrs.clear();
  sorted = true;
  changed();
}

const NamedAttribute *NamedAttrList::findEntry(StringRef name) const {
  if (sorted) {
    auto it = std::lower_bound(attrs.begin(), attrs.end(), name,
                               [](const NamedAttribute &e, StringRef n) { return e < n; });
    // lower_bound yields the first entry not below the name, which may be a different name or the
    // end. With duplicates both this search and the scan return the first match.
    return it != attrs.end() && it->getNameStr() == name ? it : nullptr;
  }
  for (const NamedAttribute &attr : attrs)
    if (attr.getNameStr() == name) return &attr;
  return nullptr;
}

const NamedAttribute *NamedAttrList::findEntry(StringAttr name) const {
  // Interned names compare by identity; a scan beats a string search here.
  for (const NamedAttribute &attr : attrs)
    if (attr.getName() == name) return &attr;
  return nullptr;
}

Attribute NamedAttrList::get(StringRef name) const {
  const NamedAttribute *entry = findEntry(name);
  return entry ? entry->getValue() : Attribute();
}

Attribute NamedAttrList::get(StringAttr name) const {
  const NamedAttribute *entry = findEntry(name);
  return entry ? entry->getValue() : Attribute();
}

std::optional<NamedAttribute> NamedAttrList::getNamed(StringRef name) const {
  const NamedAttribute *entry = findEntry(name);
  return entry ? std::optional<NamedAttribute>(*entry) : std::nullopt;
}

std::optional<NamedAttribute> NamedAttrList::getNamed(StringAttr name) const {
  const NamedAttribute *entry = findEntry(name);
  return entry ? std::optional<NamedAttribute>(*entry) : std::nullopt;
}

Attribute NamedAttrList::set(StringAttr name, Attribute value) {
  assert(value && "named attributes need a value");
  if (const NamedAttribute *entry = findEntry(name)) {
    // The value is changed in place. The order depends on names alone, so the sorted flag remains
    // correct.
    auto *mutableEntry = const_cast<NamedAttribute *>(entry);
    Attribute previous = mutableEntry->getValue();
    // Storing an equal value leaves the list as it was and avoids the change notification.
    if (previous != value) {
      mutableEntry->setValue(value);
      changed();
    }
    return previous;
  }
  append(name, value);
  return Attribute();
}

Attribute NamedAttrList::set(StringRef name, Attribute value) {
  assert(value && "named attributes need a value");
  if (const NamedAttribute *entry = findEntry(name))
    return set(entry->getName(), value);
  append(name, value);
  return Attribute();
}

NamedAttrList::iterator NamedAttrList::erase(iterator position) {
  changed();
  // Removing keeps the order, so a sorted list stays sorted.
  return attrs.erase(position);
}

Attribute NamedAttrList::erase(StringAttr name) {
  const NamedAttribute *entry = findEntry(name);
  if (!entry) return Attribute();
  // The value is read before the erase, after which the entry pointer no longer refers to this
  // attribute.
  Attribute value = entry->getValue();
  erase(const_cast<NamedAttribute *>(entry));
  return value;
}

Attribute NamedAttrList::erase(StringRef name) {
  const NamedAttribute *entry = findEntry(name);
  if (!entry) return Attribute();
  Attribute value = entry->getValue();
  erase(const_cast<NamedAttribute *>(entry));
  return value;
}

DictionaryAttr NamedAttrList::getDictionary(ZolmContext *ctx) const {
  // Once a dictionary is cached it is returned as it is, and the context argument is not used.
  if (dictionary) return dictionary;
  if (!sorted) {
    // Sorting happens inside a const method and moves entries, so pointers from findEntry must not
    // be kept across this call. The stable sort leaves entries with equal names in insertion
    // order.
    std::stable_sort(attrs.begin(), attrs.end());
    sorted = true;
  }
  dictionary = DictionaryAttr::get(ctx, attrs);
  return dictionary;
}

std::optional<NamedAttribute> NamedAttrList::findDuplicate() const {
  std::optional<NamedAttribute> duplicate = DictionaryAttr::findDuplicate(attrs, sorted);
  // The flag is set on the basis that the call above leaves the entries sorted, so this const
  // query may also reorder the list.
  sorted = true;
  return duplicate;
}
