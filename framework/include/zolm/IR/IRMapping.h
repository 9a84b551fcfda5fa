// Maps from old to new IR objects
//
// Cloning and inlining record which new value, block or operation stands for
// which old one. Three separate hash maps keyed by identity.

#ifndef ZOLM_IR_IRMAPPING_H
#define ZOLM_IR_IRMAPPING_H

#include "zolm/IR/Value.h"
#include "zolm/IR/ValueRange.h"

#include <absl/container/flat_hash_map.h>

#include <cassert>

namespace zolm {
class Block;
class Operation;

class IRMapping {
public:
  void map(Value from, Value to) { valueMap[from] = to; }
  void map(Block *from, Block *to) { blockMap[from] = to; }
  void map(Operation *from, Operation *to) { operationMap[from] = to; }
  /// Maps each value of `from` to the matching value of `to` (equal sizes).
  void map(ValueRange from, ValueRange to) {
    assert(from.size() == to.size() && "mapping ranges of different sizes");
    for (size_t i = 0, e = from.size(); i < e; ++i)
      valueMap[from[i]] = to[i];
  }

  /// The mapped object, or null.
  Value lookupOrNull(Value from) const { return find(valueMap, from, Value()); }
  Block *lookupOrNull(Block *from) const { return find<Block *>(blockMap, from, nullptr); }
  Operation *lookupOrNull(Operation *from) const {
    return find<Operation *>(operationMap, from, nullptr);
  }

  /// The mapped object, or `from` itself.
  Value lookupOrDefault(Value from) const { return find(valueMap, from, from); }
  Block *lookupOrDefault(Block *from) const { return find(blockMap, from, from); }
  Operation *lookupOrDefault(Operation *from) const { return find(operationMap, from, from); }

  /// The mapped object, which must exist.
  Value lookup(Value from) const { return checked(lookupOrNull(from)); }
  Block *lookup(Block *from) const { return checked(lookupOrNull(from)); }
  Operation *lookup(Operation *from) const { return checked(lookupOrNull(from)); }

  bool contains(Value from) const { return valueMap.contains(from); }
  bool contains(Block *from) const { return blockMap.contains(from); }
  bool contains(Operation *from) const { return operationMap.contains(from); }

  void erase(Value from) { valueMap.erase(from); }
  void erase(Block *from) { blockMap.erase(from); }
  void erase(Operation *from) { operationMap.erase(from); }
  void clear() {
    valueMap.clear();
    blockMap.clear();
    operationMap.clear();
  }

  const absl::flat_hash_map<Value, Value> &getValueMap() const { return valueMap; }
  const absl::flat_hash_map<Block *, Block *> &getBlockMap() const { return blockMap; }
  const absl::flat_hash_map<Operation *, Operation *> &getOperationMap() const {
    return operationMap;
  }

private:
  template <typename T> static T checked(T result) {
    assert(result && "no mapping for this object");
    return result;
  }
  template <typename K, typename MapT>
  static K find(const MapT &map, K key, K fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
  }

  absl::flat_hash_map<Value, Value> valueMap;
  absl::flat_hash_map<Block *, Block *> blockMap;
  absl::flat_hash_map<Operation *, Operation *> operationMap;
};

} // namespace zolm

#endif // ZOLM_IR_IRMAPPING_H
