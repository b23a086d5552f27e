/*
 * Turns a user activity into its dictionary form and back: fromValue accepts what toValue
 * produces, so an activity keeps its type and user info on the way through a Value.
 */
#include "intents/UserActivity.h"

#include <nlohmann/json.hpp>

#include "foundation/JsonText.h"

namespace intents {

std::string NSUserActivity::description() const {
  return "<NSUserActivity activityType=" + activityType_ +
         " userInfo=" + foundation::jsonText(foundation::Value(userInfo_).toJson()) + ">";
}

foundation::Value NSUserActivity::toValue() const {
  return foundation::Value(foundation::Value::Dictionary{{"activityType", foundation::Value(activityType_)},
                                                         {"userInfo", foundation::Value(userInfo_)}});
}

// Success can still hold a null pointer, for a null value, so a caller checks for an error first
// and then the pointer. An existing activity object is handed back shared, not copied, which works
// because activities do not change once made.
foundation::Result<std::shared_ptr<NSUserActivity>> NSUserActivity::fromValue(const foundation::Value& value) {
  if (value.isNull()) return std::shared_ptr<NSUserActivity>();
  if (auto object = value.as<NSUserActivity>()) return object;
  const auto* dictionary = value.asDictionary();
  if (!dictionary) return foundation::Error{"a user activity is a dictionary with an \"activityType\" text"};
  auto type = dictionary->find("activityType");
  if (type == dictionary->end() || !type->second.asString())
    return foundation::Error{"a user activity needs an \"activityType\" text"};
  foundation::Value::Dictionary userInfo;
  // A missing or null userInfo counts as empty, so {"activityType": "view"} is enough; another
  // kind of value is an error, not dropped.
  if (auto info = dictionary->find("userInfo"); info != dictionary->end() && !info->second.isNull()) {
    if (!info->second.asDictionary()) return foundation::Error{"the \"userInfo\" of a user activity is a dictionary"};
    userInfo = *info->second.asDictionary();
  }
  return std::make_shared<NSUserActivity>(*type->second.asString(), std::move(userInfo));
}

}  // namespace intents
