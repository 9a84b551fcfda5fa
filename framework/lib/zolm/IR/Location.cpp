// Location attributes

#include "zolm/IR/Location.h"

#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <algorithm>

using namespace zolm;

// Defines the location kinds, how they are created and read, and how they print. Kinds must be
// registered with the builtin dialect before locations are created. Each get() builds a key from
// opaque pointers and numbers, the uniquer's construct functions turn a new key into storage, and
// the accessors convert the pointers back into attributes. Name and fused locations nest others,
// so printing and the search for a file position recurse through them.
void detail::registerLocationAttributes(Dialect &builtinDialect) {
  registerAttributeKind<UnknownLoc>(builtinDialect);
  registerAttributeKind<FileLineColLoc>(builtinDialect);
  registerAttributeKind<NameLoc>(builtinDialect);
  registerAttributeKind<FusedLoc>(builtinDialect);
}

bool LocationAttr::classof(Attribute attr) {
  // A new location kind has to be added here as well as in registration and printInner, or it will
  // not count as a location.
  return quarn::isa<UnknownLoc, FileLineColLoc, NameLoc, FusedLoc>(attr);
}


// Storage


detail::FileLineColLocStorage *
detail::FileLineColLocStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                         const KeyTy &key) {
  return new (allocator.allocate<FileLineColLocStorage>())
      FileLineColLocStorage(std::get<0>(key), std::get<1>(key), std::get<2>(key));
}

detail::NameLocStorage *
detail::NameLocStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                  const KeyTy &key) {
  return new (allocator.allocate<NameLocStorage>()) NameLocStorage(key.first, key.second);
}

detail::FusedLocStorage *
detail::FusedLocStorage::construct(StorageUniquer::StorageAllocator &allocator,
                                   const KeyTy &key) {
  // The key's array points into a buffer local to FusedLoc::get, so the elements are copied into
  // the uniquer's memory; the storage would otherwise keep a dangling reference.
  return new (allocator.allocate<FusedLocStorage>())
      FusedLocStorage(allocator.copyInto(key.first), key.second);
}


// Kinds


UnknownLoc UnknownLoc::get(ZolmContext *context) { return Base::get(context); }

FileLineColLoc FileLineColLoc::get(StringAttr filename, unsigned line, unsigned column) {
  // The filename is already interned, so its pointer stands for its text and the key can be
  // compared without reading the string.
  return Base::get(filename.getContext(),
                   detail::FileLineColLocStorage::KeyTy(filename.getAsOpaquePointer(), line,
                                                        column));
}

FileLineColLoc FileLineColLoc::get(ZolmContext *context, quarn::StringRef filename,
                                   unsigned line, unsigned column) {
  return get(StringAttr::get(context, filename), line, column);
}

StringAttr FileLineColLoc::getFilename() const {
  return StringAttr::getFromOpaquePointer(getImpl()->filename);
}
unsigned FileLineColLoc::getLine() const { return getImpl()->line; }
unsigned FileLineColLoc::getColumn() const { return getImpl()->column; }

NameLoc NameLoc::get(StringAttr name, Location child) {
  return Base::get(name.getContext(), detail::NameLocStorage::KeyTy(name.getAsOpaquePointer(),
                                                                    child.getAsOpaquePointer()));
}

// A name without a child gets the unknown location as its child, so getChildLoc always has a
// location to return. printInner leaves such a child out.
NameLoc NameLoc::get(StringAttr name) { return get(name, UnknownLoc::get(name.getContext())); }

StringAttr NameLoc::getName() const { return StringAttr::getFromOpaquePointer(getImpl()->name); }
Location NameLoc::getChildLoc() const { return Location::getFromOpaquePointer(getImpl()->child); }

Location FusedLoc::get(ZolmContext *context, quarn::ArrayRef<Location> locations,
                       Attribute metadata) {
  return get(locations, metadata, context);
}

// Merges the locations into one, dropping unknowns and duplicates and keeping the order of first
// appearance. Without metadata, fusing a, fused[b, a] and unknown gives fused[a, b], while fusing
// a with a gives plain a.
Location FusedLoc::get(quarn::ArrayRef<Location> locations, Attribute metadata,
                       ZolmContext *context) {
  quarn::SmallVector<const void *, 4> flat;
  // Locations are uniqued, so comparing pointers is enough to find a duplicate. The scan is
  // linear, which suits short lists.
  auto add = [&](Location loc) {
    if (quarn::isa<UnknownLoc>(loc))
      return;
    const void *pointer = loc.getAsOpaquePointer();
    if (std::find(flat.begin(), flat.end(), pointer) == flat.end())
      flat.push_back(pointer);
  };
  for (Location loc : locations) {
    auto fused = quarn::dyn_cast<FusedLoc>(loc);
    // A nested fused location is flattened only if its metadata equals the new one's; with other
    // metadata it stays a single element, so that its metadata is not lost. One level suffices,
    // because the inner location went through the same flattening when it was made.
    if (fused && fused.getMetadata() == metadata) {
      for (Location inner : fused.getLocations())
        add(inner);
      continue;
    }
    add(loc);
  }
  // Metadata keeps the fused form even for an empty or single-element list, since the simpler
  // results have nowhere to store it.
  if (flat.empty() && !metadata)
    return UnknownLoc::get(context);
  if (flat.size() == 1 && !metadata)
    return Location::getFromOpaquePointer(flat.front());
  return Base::get(context, detail::FusedLocStorage::KeyTy(quarn::ArrayRef<const void *>(flat),
                                                           metadata.getAsOpaquePointer()));
}

quarn::ArrayRef<Location> FusedLoc::getLocations() const {
  // Location is a single attribute pointer, so the stored pointers read as
  // an array of locations.
  static_assert(sizeof(Location) == sizeof(const void *));
  quarn::ArrayRef<const void *> pointers = getImpl()->locations;
  return quarn::ArrayRef<Location>(reinterpret_cast<const Location *>(pointers.data()),
                                   pointers.size());
}

Attribute FusedLoc::getMetadata() const {
  return Attribute::getFromOpaquePointer(getImpl()->metadata);
}


// Location


static void printQuoted(quarn::raw_ostream &os, quarn::StringRef text) {
  os << '"';
  // Escaping keeps quotes and unprintable characters in a name from breaking the quoted form.
  os.write_escaped(text, /*useHexEscapes=*/true);
  os << '"';
}

void Location::printInner(quarn::raw_ostream &os) const {
  if (quarn::isa<UnknownLoc>(*this)) {
    os << "unknown";
  } else if (auto file = quarn::dyn_cast<FileLineColLoc>(*this)) {
    printQuoted(os, file.getFilename().getValue());
    os << ':' << file.getLine() << ':' << file.getColumn();
  } else if (auto name = quarn::dyn_cast<NameLoc>(*this)) {
    printQuoted(os, name.getName().getValue());
    Location child = name.getChildLoc();
    // An unknown child carries no information, so the name is printed alone.
    if (!quarn::isa<UnknownLoc>(child)) {
      os << '(';
      child.printInner(os);
      os << ')';
    }
  } else if (auto fused = quarn::dyn_cast<FusedLoc>(*this)) {
    os << "fused";
    if (Attribute metadata = fused.getMetadata()) {
      os << '<';
      metadata.print(os);
      os << '>';
    }
    os << '[';
    // Tracks the first element so that separators go only between elements.
    bool first = true;
    for (Location loc : fused.getLocations()) {
      if (!first)
        os << ", ";
      first = false;
      loc.printInner(os);
    }
    os << ']';
  }
}

void Location::print(quarn::raw_ostream &os) const {
  os << "loc(";
  printInner(os);
  os << ')';
}

// Searches depth first and returns the first file position found: a name defers to its child, and
// a fused location tries its parts in order. The result is empty if there is no file position at
// all, as for an unknown location.
std::optional<FileLineColLoc> Location::findFileLineColLoc() const {
  if (auto file = quarn::dyn_cast<FileLineColLoc>(*this))
    return file;
  if (auto name = quarn::dyn_cast<NameLoc>(*this))
    return name.getChildLoc().findFileLineColLoc();
  if (auto fused = quarn::dyn_cast<FusedLoc>(*this))
    for (Location loc : fused.getLocations())
      if (std::optional<FileLineColLoc> file = loc.findFileLineColLoc())
        return file;
  return std::nullopt;
}

quarn::raw_ostream &zolm::operator<<(quarn::raw_ostream &os, Location loc) {
  loc.print(os);
  return os;
}
