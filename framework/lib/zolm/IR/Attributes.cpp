// Attribute handle and NamedAttribute

#include "zolm/IR/Attributes.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Dialect.h"

using namespace zolm;


// Pairs a name with a value and orders such pairs by the text of the name, relying on the name
// never being null.
NamedAttribute::NamedAttribute(StringAttr name, Attribute value) : name(name), value(value) {
  assert(name && "a named attribute needs a name");
}

StringAttr NamedAttribute::getName() const { return StringAttr(name); }

quarn::StringRef NamedAttribute::getNameStr() const { return StringAttr(name).getValue(); }

void NamedAttribute::setName(StringAttr newName) {
  assert(newName && "a named attribute needs a name");
  name = newName;
}

bool NamedAttribute::operator<(const NamedAttribute &rhs) const {
  // Values take no part, so entries with the same name are equivalent in a sort whatever they
  // hold.
  return getNameStr().compare(rhs.getNameStr()) < 0;
}

bool NamedAttribute::operator<(quarn::StringRef rhs) const {
  return getNameStr().compare(rhs) < 0;
}
