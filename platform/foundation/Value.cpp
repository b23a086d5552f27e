/*
 * Holds one value of a tagged kind and converts it to and from JSON. The constructors fix the
 * kind; the as... accessors return a pointer into the Value when the kind fits and null otherwise,
 * so such a pointer must not outlive the Value. Containers are built once and then held as const.
 * The JSON form is not fully reversible: objects and errors turn into plain dictionaries.
 */
#include "foundation/Value.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace foundation {

Value::Value(bool value) : kind_(Kind::boolean), boolean_(value) {}
Value::Value(int value) : Value(static_cast<std::int64_t>(value)) {}
// Fills number_ as well, so asNumber works on integers: 7 also reads as 7.0. Above 2^53 that
// double may be rounded, while integer_ stays exact.
Value::Value(std::int64_t value) : kind_(Kind::integer), integer_(value), number_(static_cast<double>(value)) {}
Value::Value(double value) : kind_(Kind::number), number_(value) {
  // A whole number such as 3.0 can also be read through asInteger, 2.5 cannot. Casting a double
  // outside the int64 range is undefined, and 9.0e18 lies just below its limit of about 9.22e18.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e18)
    integer_ = static_cast<std::int64_t>(value);
}
// Building a std::string from a null pointer is undefined, so null is taken as the empty text.
Value::Value(const char* value) : Value(std::string(value ? value : "")) {}
Value::Value(std::string value) : kind_(Kind::string), text_(std::move(value)) {}
Value::Value(Array value) : kind_(Kind::array), array_(std::make_shared<const Array>(std::move(value))) {}
Value::Value(Dictionary value)
    : kind_(Kind::dictionary), dictionary_(std::make_shared<const Dictionary>(std::move(value))) {}
// An empty pointer gives the null kind, which lets toJson call through object_ without a check.
Value::Value(std::shared_ptr<Object> value) : kind_(value ? Kind::object : Kind::null), object_(std::move(value)) {}
Value::Value(std::vector<std::string> texts) : kind_(Kind::array) {
  Array items(texts.begin(), texts.end());
  array_ = std::make_shared<const Array>(std::move(items));
}
Value::Value(std::map<std::string, std::string> texts) : kind_(Kind::dictionary) {
  Dictionary items;
  for (auto& [key, text] : texts) items.emplace(key, Value(text));
  dictionary_ = std::make_shared<const Dictionary>(std::move(items));
}

Value Value::error(std::string message) {
  Value v;
  v.kind_ = Kind::error;
  v.text_ = std::move(message);
  return v;
}

const bool* Value::asBool() const { return kind_ == Kind::boolean ? &boolean_ : nullptr; }
const std::int64_t* Value::asInteger() const {
  if (kind_ == Kind::integer) return &integer_;
  if (kind_ == Kind::number && std::isfinite(number_) && std::trunc(number_) == number_) return &integer_;
  return nullptr;
}
const double* Value::asNumber() const { return kind_ == Kind::number || kind_ == Kind::integer ? &number_ : nullptr; }
const std::string* Value::asString() const { return kind_ == Kind::string ? &text_ : nullptr; }
const Value::Array* Value::asArray() const { return kind_ == Kind::array ? array_.get() : nullptr; }
const Value::Dictionary* Value::asDictionary() const { return kind_ == Kind::dictionary ? dictionary_.get() : nullptr; }
const std::string& Value::errorMessage() const {
  // A static, so the returned reference stays valid after the call for values that are no error.
  static const std::string none;
  return kind_ == Kind::error ? text_ : none;
}

nlohmann::json Value::toJson() const {
  switch (kind_) {
    case Kind::null:
      return nullptr;
    case Kind::boolean:
      return boolean_;
    case Kind::integer:
      return integer_;
    case Kind::number:
      // JSON has no form for infinity or NaN, so both become null.
      return std::isfinite(number_) ? nlohmann::json(number_) : nlohmann::json(nullptr);
    case Kind::string:
      return text_;
    case Kind::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const Value& item : *array_) out.push_back(item.toJson());
      return out;
    }
    case Kind::dictionary: {
      nlohmann::json out = nlohmann::json::object();
      for (const auto& [key, item] : *dictionary_) out[key] = item.toJson();
      return out;
    }
    case Kind::object:
      // One way only: read back, this is a dictionary with two strings and not an object.
      return {{"class", object_->className()}, {"description", object_->description()}};
    case Kind::error:
      return {{"error", text_}};
  }
  return nullptr;
}

namespace {

// Arrays and dictionaries nest at most this deep in a value read from JSON.
constexpr int kDeepestValue = 512;

Value fromJsonAtDepth(const nlohmann::json& json, int depth) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return Value(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_float:
      return Value(json.get<double>());
    case nlohmann::json::value_t::string:
      return Value(json.get<std::string>());
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      break;
    default:
      return Value();
  }
  // Scalars have returned by now, so only containers are limited. The outermost has depth 0, so
  // one at depth 511 is read and one at 512 is refused, which also bounds this function's
  // recursion.
  if (depth >= kDeepestValue) return Value::error("the value nests more than 512 levels deep");
  if (json.is_array()) {
    Value::Array items;
    for (const auto& item : json) {
      items.push_back(fromJsonAtDepth(item, depth + 1));
      // An error from any level replaces the whole result, so a caller never gets a container with
      // an error hidden inside.
      if (items.back().isError()) return items.back();
    }
    return Value(std::move(items));
  }
  Value::Dictionary items;
  for (const auto& [key, item] : json.items()) {
    auto read = fromJsonAtDepth(item, depth + 1);
    if (read.isError()) return read;
    items.emplace(key, std::move(read));
  }
  return Value(std::move(items));
}

}  // namespace

Value Value::fromJson(const nlohmann::json& json) { return fromJsonAtDepth(json, 0); }

Value Value::fromArgument(const std::string& text) {
  // Text that parses as JSON takes its JSON type: 42 becomes an integer and [1,2] an array, while
  // hello does not parse and stays a string. Quotes force a string, so "42" with its quotes gives
  // the text 42.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return Value(text);
  Value value = fromJson(parsed);
  // Text that is valid JSON but nested too deep is kept as plain text, so the caller gets no error
  // Value.
  return value.isError() ? Value(text) : value;
}

}  // namespace foundation
