#pragma once
// NSUserActivity: what a response asks the containing app to continue with: an activity type
// and a dictionary of user info. Immutable once made; shared between threads by pointer.
#include <memory>
#include <optional>
#include <string>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "foundation/Result.h"
#include "foundation/Value.h"

namespace intents {

class VELORA_EXPORT NSUserActivity : public foundation::Object {
 public:
  NSUserActivity(std::string activityType, foundation::Value::Dictionary userInfo = {})
      : activityType_(std::move(activityType)), userInfo_(std::move(userInfo)) {}

  const std::string& activityType() const { return activityType_; }
  const foundation::Value::Dictionary& userInfo() const { return userInfo_; }

  std::string className() const override { return "NSUserActivity"; }
  std::string description() const override;

  // The dictionary form used in archives and on the runtime: {"activityType": ..., "userInfo": {...}}.
  foundation::Value toValue() const;
  // An activity from that dictionary form or from an NSUserActivity object; nothing for null;
  // an error for anything else.
  static foundation::Result<std::shared_ptr<NSUserActivity>> fromValue(const foundation::Value& value);

 private:
  std::string activityType_;
  foundation::Value::Dictionary userInfo_;
};

}  // namespace intents
