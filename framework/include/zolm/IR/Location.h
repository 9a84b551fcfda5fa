// Source locations of operations and values
//
// Locations are uniqued attributes of the builtin dialect:
//   UnknownLoc      loc(unknown)
//   FileLineColLoc  loc("file.zir":3:7)         1-based line and column
//   NameLoc         loc("name") / loc("name"(child))
//   FusedLoc        loc(fused[l1, l2]) / loc(fused<meta>[l1, l2])
// `Location` is a non-null handle to any of them; operations, block
// arguments and diagnostics carry one.

#ifndef ZOLM_IR_LOCATION_H
#define ZOLM_IR_LOCATION_H

#include "zolm/IR/Attributes.h"

#include "quarn/ArrayRef.h"
#include "quarn/Casting.h"
#include "quarn/Hashing.h"
#include "quarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>

namespace quarn {
class raw_ostream;
}

namespace zolm {
class Dialect;
class Location;
class StringAttr;
class ZolmContext;

/// Any location attribute.
class LocationAttr : public Attribute {
public:
  LocationAttr() = default;
  LocationAttr(const ImplType *impl) : Attribute(impl) {}
  /// The caller has checked that `attr` is a location (as `cast` does).
  explicit LocationAttr(Attribute attr) : Attribute(attr) {}
  static bool classof(Attribute attr);
};

namespace detail {
struct FileLineColLocStorage;
struct NameLocStorage;
struct FusedLocStorage;
/// Registers the location kinds with `builtinDialect`; the builtin dialect
/// calls it when it loads, so locations exist in every context.
void registerLocationAttributes(Dialect &builtinDialect);
} // namespace detail

/// A location that says nothing.
class UnknownLoc : public AttrBase<UnknownLoc, LocationAttr, AttributeStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.unknown_loc";
  static UnknownLoc get(ZolmContext *context);
};

/// A file, a 1-based line and a 1-based column.
class FileLineColLoc
    : public AttrBase<FileLineColLoc, LocationAttr, detail::FileLineColLocStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.file_line_col_loc";
  static FileLineColLoc get(StringAttr filename, unsigned line, unsigned column);
  static FileLineColLoc get(ZolmContext *context, quarn::StringRef filename, unsigned line,
                            unsigned column);

  StringAttr getFilename() const;
  unsigned getLine() const;
  unsigned getColumn() const;
};

/// A name, optionally on top of a child location.
class NameLoc : public AttrBase<NameLoc, LocationAttr, detail::NameLocStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.name_loc";
  static NameLoc get(StringAttr name, Location child);
  /// With an unknown child.
  static NameLoc get(StringAttr name);

  StringAttr getName() const;
  Location getChildLoc() const;
};

/// Several locations merged, with optional metadata.
class FusedLoc : public AttrBase<FusedLoc, LocationAttr, detail::FusedLocStorage> {
public:
  using Base::Base;
  static constexpr const char *name = "builtin.fused_loc";
  /// Fuses `locations`: unknown locations and repeats are dropped and nested
  /// fused locations with the same metadata flattened. Nothing left gives an
  /// unknown location; one location without metadata is returned as is.
  static Location get(quarn::ArrayRef<Location> locations, Attribute metadata,
                      ZolmContext *context);
  static Location get(ZolmContext *context, quarn::ArrayRef<Location> locations,
                      Attribute metadata = Attribute());

  quarn::ArrayRef<Location> getLocations() const;
  /// Null when there is none.
  Attribute getMetadata() const;
};

/// A non-null location attribute.
class Location {
public:
  Location(LocationAttr loc) : impl(loc) { assert(loc && "a location cannot be null"); }

  LocationAttr operator->() const { return impl; }
  operator LocationAttr() const { return impl; }
  ZolmContext *getContext() const { return impl.getContext(); }
  TypeID getTypeID() const { return impl.getTypeID(); }

  /// `loc(...)` as in the textual IR.
  void print(quarn::raw_ostream &os) const;
  /// The part inside `loc(...)`.
  void printInner(quarn::raw_ostream &os) const;
  /// The first file location found in this location (itself, a name
  /// location's child, or a fused location's first file location), if any.
  std::optional<FileLineColLoc> findFileLineColLoc() const;

  const void *getAsOpaquePointer() const { return impl.getAsOpaquePointer(); }
  static Location getFromOpaquePointer(const void *pointer) {
    return Location(LocationAttr(static_cast<const AttributeStorage *>(pointer)));
  }

  friend bool operator==(Location a, Location b) { return a.impl == b.impl; }
  friend bool operator!=(Location a, Location b) { return a.impl != b.impl; }
  // Exact matches for location kinds, which would otherwise also compare as
  // Attributes.
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<LocationAttr, T>>>
  friend bool operator==(Location a, T b) {
    return a.impl == b;
  }
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<LocationAttr, T>>>
  friend bool operator==(T a, Location b) {
    return a == b.impl;
  }
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<LocationAttr, T>>>
  friend bool operator!=(Location a, T b) {
    return !(a == b);
  }
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<LocationAttr, T>>>
  friend bool operator!=(T a, Location b) {
    return !(a == b);
  }
  friend quarn::hash_code hash_value(Location loc) {
    return quarn::hash_value(loc.getAsOpaquePointer());
  }
  template <typename H> friend H AbslHashValue(H h, Location loc) {
    return H::combine(std::move(h), loc.getAsOpaquePointer());
  }

private:
  LocationAttr impl;
};

quarn::raw_ostream &operator<<(quarn::raw_ostream &os, Location loc);

namespace detail {
struct FileLineColLocStorage : public AttributeStorage {
  using KeyTy = std::tuple<const void *, unsigned, unsigned>;
  FileLineColLocStorage(const void *filename, unsigned line, unsigned column)
      : filename(filename), line(line), column(column) {}
  bool operator==(const KeyTy &key) const {
    return key == KeyTy(filename, line, column);
  }
  /// The locations of one file hash to neighbouring values in line order: a
  /// parser creates one per op, line after line, and so probes the uniquer's
  /// table sequentially instead of missing the cache at every op.
  static quarn::hash_code hashKey(const KeyTy &key) {
    uint64_t file = uint64_t(reinterpret_cast<uintptr_t>(std::get<0>(key)));
    file *= 0x9e3779b97f4a7c15ull;
    file ^= file >> 29;
    file *= 0xbf58476d1ce4e5b9ull;
    return file + 2 * uint64_t(std::get<1>(key)) + uint64_t(std::get<2>(key));
  }
  static FileLineColLocStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                          const KeyTy &key);
  const void *filename;
  unsigned line;
  unsigned column;
};

struct NameLocStorage : public AttributeStorage {
  using KeyTy = std::pair<const void *, const void *>;
  NameLocStorage(const void *name, const void *child) : name(name), child(child) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(name, child); }
  static NameLocStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                   const KeyTy &key);
  const void *name;
  const void *child;
};

struct FusedLocStorage : public AttributeStorage {
  using KeyTy = std::pair<quarn::ArrayRef<const void *>, const void *>;
  FusedLocStorage(quarn::ArrayRef<const void *> locations, const void *metadata)
      : locations(locations), metadata(metadata) {}
  bool operator==(const KeyTy &key) const {
    return key.first.equals(locations) && key.second == metadata;
  }
  static quarn::hash_code hashKey(const KeyTy &key) {
    return quarn::hash_combine(quarn::hash_value(key.first), key.second);
  }
  static FusedLocStorage *construct(StorageUniquer::StorageAllocator &allocator,
                                    const KeyTy &key);
  quarn::ArrayRef<const void *> locations;
  const void *metadata;
};
} // namespace detail

} // namespace zolm

#endif // ZOLM_IR_LOCATION_H
