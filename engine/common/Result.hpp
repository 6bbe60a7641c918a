// Expected failures cross subsystem boundaries as values: a Result holds either a value (success) or an error
// message. Exceptions are kept for bugs and are turned into results at the bridge.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace varlune {

struct Error {
  std::string message;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor): a value is a success
  Result(Error error) : state_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  static Result failure(std::string message) { return Result(Error{std::move(message)}); }

  bool success() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return success(); }

  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const T* operator->() const { return &std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T& operator*() const& { return value(); }

  const std::string& error() const { return std::get<Error>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

// A result that carries no value: success, or an error message.
struct Done {};
using Status = Result<Done>;
inline Status ok() { return Done{}; }

}  // namespace varlune
