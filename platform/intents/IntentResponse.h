#pragma once
// INIntentResponse: the base of intent responses. It carries an optional user activity for the
// containing app. Responses are made and read on one thread at a time (no internal lock).
//
// Archiving: encodeWithCoder() writes the class name and the user activity; decodeWithCoder()
// reads them back and fails (false) when the archive holds no response of this class.
#include <memory>
#include <string>

#include "foundation/Export.h"
#include "foundation/Object.h"
#include "intents/Coder.h"
#include "intents/UserActivity.h"

namespace intents {

class VELORA_EXPORT INIntentResponse : public foundation::Object {
 public:
  INIntentResponse() = default;
  static std::shared_ptr<INIntentResponse> init() { return std::make_shared<INIntentResponse>(); }
  static std::shared_ptr<INIntentResponse> initWithCoder(const NSCoder& coder);

  std::string className() const override { return "INIntentResponse"; }
  std::string description() const override;

  const std::shared_ptr<NSUserActivity>& userActivity() const { return userActivity_; }
  void setUserActivity(std::shared_ptr<NSUserActivity> activity) { userActivity_ = std::move(activity); }

  virtual void encodeWithCoder(NSCoder& coder) const;
  std::string archivedData() const;

 protected:
  bool decodeWithCoder(const NSCoder& coder);
  // Extra text for description() ("code=5").
  virtual std::string describeFields() const { return ""; }

 private:
  std::shared_ptr<NSUserActivity> userActivity_;
};

}  // namespace intents
