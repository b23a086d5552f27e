#pragma once
// Value: a dynamic value as the object runtime passes it: null, Bool, integer, number,
// string, array, dictionary or object (images are objects of class "UIImage"), or an error
// that names what went wrong. Values are immutable; copies share objects.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "foundation/Export.h"
#include "foundation/Object.h"

namespace foundation {

class VELORA_EXPORT Value {
 public:
  enum class Kind { null, boolean, integer, number, string, array, dictionary, object, error };
  using Array = std::vector<Value>;
  using Dictionary = std::map<std::string, Value>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool value);
  Value(int value);
  Value(std::int64_t value);
  Value(double value);
  Value(const char* value);
  Value(std::string value);
  Value(Array value);
  Value(Dictionary value);
  Value(std::shared_ptr<Object> value);
  Value(std::vector<std::string> texts);
  Value(std::map<std::string, std::string> texts);
  static Value error(std::string message);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isError() const { return kind_ == Kind::error; }

  // Each accessor gives the value when it is of that kind (integers also read as numbers,
  // whole numbers as integers), else nullptr or nothing.
  const bool* asBool() const;
  const std::int64_t* asInteger() const;
  const double* asNumber() const;
  const std::string* asString() const;
  const Array* asArray() const;
  const Dictionary* asDictionary() const;
  std::shared_ptr<Object> asObject() const { return object_; }
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(object_);
  }
  // The message of an error value, else empty.
  const std::string& errorMessage() const;

  // JSON form: null, true, 12, 1.5, "text", [...], {...}; an object becomes
  // {"class": name, "description": ...}; an error {"error": message}.
  nlohmann::json toJson() const;
  // From JSON as a person types it on a command line (objects are dictionaries). JSON whose
  // arrays and objects nest more than 512 levels deep gives an error value.
  static Value fromJson(const nlohmann::json& json);
  // Parses a command-line argument: JSON when it parses (4, true, "x", [1]) within the depth
  // fromJson reads, else the text.
  static Value fromArgument(const std::string& text);

 private:
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  std::int64_t integer_ = 0;
  double number_ = 0;
  std::string text_;  // string value or error message
  std::shared_ptr<const Array> array_;
  std::shared_ptr<const Dictionary> dictionary_;
  std::shared_ptr<Object> object_;
};

}  // namespace foundation
