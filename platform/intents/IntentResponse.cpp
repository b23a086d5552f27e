/*
 * Turns a response into an archive and back. archivedData() fills a fresh coder through the
 * virtual encodeWithCoder(), so an override can add fields, and initWithCoder() fills a new object
 * and returns null when decoding fails.
 */
#include "intents/IntentResponse.h"

namespace intents {

std::shared_ptr<INIntentResponse> INIntentResponse::initWithCoder(const NSCoder& coder) {
  auto response = std::make_shared<INIntentResponse>();
  if (!response->decodeWithCoder(coder)) return nullptr;
  return response;
}

std::string INIntentResponse::description() const {
  std::string fields = describeFields();
  return "<" + className() + (fields.empty() ? "" : " " + fields) +
         " userActivity=" + (userActivity_ ? userActivity_->description() : std::string("nil")) + ">";
}

void INIntentResponse::encodeWithCoder(NSCoder& coder) const {
  coder.encode("class", foundation::Value(className()));
  coder.encode("userActivity", userActivity_ ? userActivity_->toValue() : foundation::Value());
}

std::string INIntentResponse::archivedData() const {
  NSCoder coder;
  encodeWithCoder(coder);
  return coder.archivedData();
}

bool INIntentResponse::decodeWithCoder(const NSCoder& coder) {
  auto name = coder.decode("class");
  // An archive of another class is refused here, before userActivity_ is touched.
  if (!name || !name->asString() || *name->asString() != className()) return false;
  // A missing key counts as null, which gives an empty pointer, so a response without an activity
  // still decodes.
  auto activity = NSUserActivity::fromValue(coder.decode("userActivity").value_or(foundation::Value()));
  if (!activity) return false;
  userActivity_ = *activity;
  return true;
}

}  // namespace intents
