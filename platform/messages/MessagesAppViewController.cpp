/*
 * Records a requested style before calling the handler, so requests made with no host are kept
 * too; style_ stays unchanged.
 */
#include "messages/MessagesAppViewController.h"

#include "foundation/Log.h"

namespace messages {

void MSMessagesAppViewController::requestPresentationStyle(MSMessagesAppPresentationStyle style) {
  requests_.push_back(style);
  if (requestHandler_)
    requestHandler_(style);
  else
    foundation::Log::diagnostic("messages: presentation style " + std::to_string(style) + " requested with no host");
}

}  // namespace messages
