#pragma once
// What the two configuration-intent responses share: a `code` field of their own code
// enumeration next to the base response's user activity. The code is not archived: decoding
// starts from code 0 and hands over to the base decoding. Derived classes only give their
// class name (Self is the derived class, so the factories return it).
#include <memory>
#include <string>

#include "Intents/ResponseCodes.h"
#include "intents/IntentResponse.h"

template <class Self, class Code>
class CodedResponse : public intents::INIntentResponse {
 public:
  // Code 0, then the base initialisation.
  static std::shared_ptr<Self> init() { return std::make_shared<Self>(); }
  // Code 0, then the base decoding; null when that gives none.
  static std::shared_ptr<Self> initWithCoder(const intents::NSCoder& coder) {
    auto response = std::make_shared<Self>();
    if (!response->decodeWithCoder(coder)) return nullptr;
    return response;
  }
  // init, then the code, then the base's user activity (which may be null).
  static std::shared_ptr<Self> initWithCode(Code code, std::shared_ptr<intents::NSUserActivity> userActivity) {
    auto response = init();
    response->setCode(code);
    response->setUserActivity(std::move(userActivity));
    return response;
  }

  Code code() const { return code_; }
  void setCode(Code code) { code_ = code; }

 protected:
  std::string describeFields() const override { return "code=" + std::to_string(rawValue(code_)); }

 private:
  Code code_ = Code::unspecified;
};
