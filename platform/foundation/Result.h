#pragma once
// Result<T>: a value or an Error with a message a person can act on. No exception leaves a
// component; fallible calls return one of these instead. A Result cannot be dropped unseen: a
// caller that has nothing to do with a failure says so where it calls.
#include <string>
#include <utility>
#include <variant>

namespace foundation {

struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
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

// Propagating errors from a function that returns a Result or a Status:
//
//   VELORA_TRY(expr);          a statement: when `expr` (a Status or any Result) failed,
//                              returns its Error; its value, if any, is not used.
//   VELORA_TRY(decl, expr);    unwraps a Result into a new variable, `decl` (as in
//                              "auto image"), or returns its Error.
//
// The second form declares a variable for the rest of the block, so it stands directly in a
// block, never as the body of an if or a loop (written there, it does not compile).
#define VELORA_TRY_CONCAT_(a, b) a##b
#define VELORA_TRY_NAME_(line) VELORA_TRY_CONCAT_(velora_try_result_, line)
#define VELORA_TRY_STATUS_(expr)                                \
  do {                                                          \
    auto velora_try_status_ = (expr);                           \
    if (!velora_try_status_) return velora_try_status_.error(); \
  } while (false)
#define VELORA_TRY_VALUE_(decl, expr)                                         \
  auto VELORA_TRY_NAME_(__LINE__) = (expr);                                   \
  if (!VELORA_TRY_NAME_(__LINE__)) return VELORA_TRY_NAME_(__LINE__).error(); \
  decl = std::move(*VELORA_TRY_NAME_(__LINE__))
#define VELORA_TRY_PICK_(first, second, form, ...) form
#define VELORA_TRY(...) VELORA_TRY_PICK_(__VA_ARGS__, VELORA_TRY_VALUE_, VELORA_TRY_STATUS_, unused)(__VA_ARGS__)
