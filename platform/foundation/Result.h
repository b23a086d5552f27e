#pragma once
// Result<T>: a value or an Error with a message a person can act on. No exception leaves a
// component; fallible calls return one of these instead.
#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  // REQUIRES: ok().
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // REQUIRES: !ok().
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

// A status without a value.
using Status = Result<std::monostate>;
inline Status okStatus() { return Status(std::monostate{}); }

}  // namespace foundation

// VELORA_TRY(auto x, expr): unwraps a Result or returns its Error from the enclosing function.
#define VELORA_TRY_CONCAT_(a, b) a##b
#define VELORA_TRY_NAME_(line) VELORA_TRY_CONCAT_(velora_try_result_, line)
#define VELORA_TRY(decl, expr)                                                \
  auto VELORA_TRY_NAME_(__LINE__) = (expr);                                   \
  if (!VELORA_TRY_NAME_(__LINE__)) return VELORA_TRY_NAME_(__LINE__).error(); \
  decl = std::move(*VELORA_TRY_NAME_(__LINE__))
