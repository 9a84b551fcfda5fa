// Success/failure results
//
// Errors are values. `LogicalResult` says whether something worked;
// `FailureOr<T>` carries a value on success; `ParseResult` is the parser's
// flavour, which converts to `true` on failure so that a chain of parse calls
// reads `if (parser.parseA() || parser.parseB()) return failure();`.

#ifndef QUARN_LOGICALRESULT_H
#define QUARN_LOGICALRESULT_H

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>

namespace quarn {

class [[nodiscard]] LogicalResult {
public:
  static constexpr LogicalResult success(bool isSuccess = true) {
    return LogicalResult(isSuccess);
  }
  static constexpr LogicalResult failure(bool isFailure = true) {
    return LogicalResult(!isFailure);
  }
  constexpr bool succeeded() const { return isSuccess; }
  constexpr bool failed() const { return !isSuccess; }

  friend constexpr bool operator==(LogicalResult a, LogicalResult b) {
    return a.isSuccess == b.isSuccess;
  }

private:
  constexpr explicit LogicalResult(bool isSuccess) : isSuccess(isSuccess) {}
  bool isSuccess;
};

constexpr LogicalResult success(bool isSuccess = true) {
  return LogicalResult::success(isSuccess);
}
constexpr LogicalResult failure(bool isFailure = true) {
  return LogicalResult::failure(isFailure);
}
constexpr bool succeeded(LogicalResult result) { return result.succeeded(); }
constexpr bool failed(LogicalResult result) { return result.failed(); }

/// A value or a failure. On failure there is no value; any diagnostic was
/// already reported by whoever failed.
template <typename T>
class [[nodiscard]] FailureOr : public std::optional<T> {
public:
  /// Only a failure may be turned into an empty FailureOr.
  FailureOr(LogicalResult result) {
    assert(result.failed() && "success must carry a value");
    (void)result;
  }
  FailureOr(const T &value) : std::optional<T>(value) {}
  FailureOr(T &&value) : std::optional<T>(std::move(value)) {}
  template <typename U,
            std::enable_if_t<std::is_constructible_v<T, U> &&
                             !std::is_same_v<T, U>> * = nullptr>
  FailureOr(const FailureOr<U> &other)
      : std::optional<T>(other ? std::optional<T>(T(*other))
                               : std::optional<T>()) {}
  template <typename U,
            std::enable_if_t<std::is_convertible_v<U, T> &&
                             !std::is_same_v<std::decay_t<U>, T> &&
                             !std::is_same_v<std::decay_t<U>, LogicalResult> &&
                             !std::is_base_of_v<LogicalResult, std::decay_t<U>>>
                * = nullptr>
  FailureOr(U &&value) : std::optional<T>(T(std::forward<U>(value))) {}

  operator LogicalResult() const { return LogicalResult::success(this->has_value()); }
  bool succeeded() const { return this->has_value(); }
  bool failed() const { return !this->has_value(); }
};

/// The result of a parse step. Converts to `true` on failure.
class [[nodiscard]] ParseResult : public LogicalResult {
public:
  constexpr ParseResult(LogicalResult result = LogicalResult::success())
      : LogicalResult(result) {}
  constexpr operator bool() const { return failed(); }
};

/// The result of an optional parse step: absent (nothing there to parse),
/// present and parsed, or present and failed.
class OptionalParseResult {
public:
  constexpr OptionalParseResult() = default;
  constexpr OptionalParseResult(LogicalResult result) : impl(result) {}
  constexpr OptionalParseResult(ParseResult result) : impl(result) {}
  constexpr OptionalParseResult(std::nullopt_t) {}
  constexpr OptionalParseResult(const std::optional<ParseResult> &result)
      : impl(result) {}

  constexpr bool has_value() const { return impl.has_value(); }
  constexpr ParseResult value() const { return *impl; }
  constexpr ParseResult operator*() const { return value(); }

private:
  std::optional<ParseResult> impl;
};

} // namespace quarn

#endif // QUARN_LOGICALRESULT_H
