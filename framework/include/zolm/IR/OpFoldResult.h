// An attribute or a value
//
// What a fold produces for one result: a constant (Attribute) or an existing
// Value; null means "nothing". One tagged pointer: bit 0 set for a Value.
// `isa`, `dyn_cast` and `cast` to Attribute (or an attribute kind) and to
// Value (or OpResult, BlockArgument) work through quarn's Casting.

#ifndef ZOLM_IR_OPFOLDRESULT_H
#define ZOLM_IR_OPFOLDRESULT_H

#include "zolm/IR/Attributes.h"
#include "zolm/IR/Value.h"

#include "quarn/Casting.h"
#include "quarn/Hashing.h"

#include <cstdint>
#include <type_traits>

namespace zolm {

class OpFoldResult {
public:
  OpFoldResult() = default;
  OpFoldResult(std::nullptr_t) {}
  OpFoldResult(Attribute attr) : bits(reinterpret_cast<uintptr_t>(attr.getAsOpaquePointer())) {
    assert((bits & kValueTag) == 0 && "attribute storage must be aligned");
  }
  OpFoldResult(Value value) : bits(reinterpret_cast<uintptr_t>(value.getAsOpaquePointer())) {
    assert((bits & kValueTag) == 0 && "value storage must be aligned");
    if (bits)
      bits |= kValueTag;
  }
  /// Handles of Attribute or Value subclasses.
  template <typename T, typename = std::enable_if_t<(std::is_base_of_v<Attribute, T> ||
                                                     std::is_base_of_v<Value, T>) &&
                                                    !std::is_same_v<T, Attribute> &&
                                                    !std::is_same_v<T, Value>>>
  OpFoldResult(T handle)
      : OpFoldResult(std::conditional_t<std::is_base_of_v<Attribute, T>, Attribute, Value>(
            handle)) {}

  explicit operator bool() const { return bits != 0; }
  bool isNull() const { return bits == 0; }
  bool isValue() const { return (bits & kValueTag) != 0; }
  bool isAttribute() const { return bits != 0 && !isValue(); }

  /// The attribute, or null when this holds a value or nothing.
  Attribute getAttribute() const {
    return isValue() ? Attribute()
                     : Attribute::getFromOpaquePointer(reinterpret_cast<const void *>(bits));
  }
  /// The value, or null when this holds an attribute or nothing.
  Value getValue() const {
    return isValue() ? Value::getFromOpaquePointer(reinterpret_cast<const void *>(bits & ~kValueTag))
                     : Value();
  }

  const void *getAsOpaquePointer() const { return reinterpret_cast<const void *>(bits); }
  static OpFoldResult getFromOpaquePointer(const void *pointer) {
    OpFoldResult result;
    result.bits = reinterpret_cast<uintptr_t>(pointer);
    return result;
  }

  friend bool operator==(OpFoldResult a, OpFoldResult b) { return a.bits == b.bits; }
  friend bool operator!=(OpFoldResult a, OpFoldResult b) { return a.bits != b.bits; }
  friend quarn::hash_code hash_value(OpFoldResult ofr) {
    return quarn::hash_value(ofr.getAsOpaquePointer());
  }
  template <typename H> friend H AbslHashValue(H h, OpFoldResult ofr) {
    return H::combine(std::move(h), ofr.bits);
  }

private:
  static constexpr uintptr_t kValueTag = 1;
  uintptr_t bits = 0;
};

} // namespace zolm

namespace quarn {
/// OpFoldResult to Attribute or an attribute kind.
template <typename To>
struct CastInfo<To, zolm::OpFoldResult, std::enable_if_t<std::is_base_of_v<zolm::Attribute, To>>> {
  static bool isPossible(const zolm::OpFoldResult &from) {
    if (!from.isAttribute())
      return false;
    if constexpr (std::is_same_v<To, zolm::Attribute>)
      return true;
    else
      return To::classof(from.getAttribute());
  }
  static To doCast(const zolm::OpFoldResult &from) {
    if constexpr (std::is_same_v<To, zolm::Attribute>)
      return from.getAttribute();
    else
      return To(from.getAttribute());
  }
  static To castFailed() { return To(); }
};
/// OpFoldResult to Value or a value kind.
template <typename To>
struct CastInfo<To, zolm::OpFoldResult, std::enable_if_t<std::is_base_of_v<zolm::Value, To>>> {
  static bool isPossible(const zolm::OpFoldResult &from) {
    if (!from.isValue())
      return false;
    if constexpr (std::is_same_v<To, zolm::Value>)
      return true;
    else
      return To::classof(from.getValue());
  }
  static To doCast(const zolm::OpFoldResult &from) {
    if constexpr (std::is_same_v<To, zolm::Value>)
      return from.getValue();
    else
      return To(from.getValue());
  }
  static To castFailed() { return To(); }
};
} // namespace quarn

#endif // ZOLM_IR_OPFOLDRESULT_H
